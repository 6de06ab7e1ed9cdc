#pragma once
// Decodes one gzip member (RFC 1952): the member header is parsed here, the deflate data is
// inflated raw (window bits -15). Bytes after the end of the deflate stream (the CRC-32 and
// size trailer, further members) are not read.

#include <cstddef>
#include <string>

class CGzipDecoder {
public:
    enum EResult {
        GZ_OK,          // decoded, or too short to be a member and left as it was
        GZ_FAILED,      // not a member we can decode; the body is left as it was
        GZ_TOO_LARGE,   // the decoded data would pass the size cap; the body is left as it was
    };

    // Replaces `body` by its decoded form. `maxDecoded` caps the decoded size.
    static EResult Gunzip(std::string& body, size_t maxDecoded);

private:
    static bool FindDeflateStart(const std::string& body, size_t& start);
};
