#pragma once
// Builds gzip bodies for the fake web server: well-formed members with and without the
// optional header fields, and the broken forms a client must refuse.

#include <string>

class CGzipFixture {
public:
    enum EVariant {
        GZ_PLAIN,           // a plain member
        GZ_ALL_FIELDS,      // FEXTRA, FNAME, FCOMMENT and FHCRC set
        GZ_BAD_METHOD,      // compression method 9
        GZ_RESERVED_FLAG,   // flag bit 0x20 set
        GZ_TRUNCATED,       // cut off inside the deflate data
        GZ_TWO_MEMBERS,     // the member followed by a second one holding "SECOND MEMBER"
    };

    static std::string Make(const std::string& data, EVariant variant);
    // The raw deflate data of `data` (no wrapper).
    static std::string Deflate(const std::string& data);

private:
    static std::string Member(const std::string& data, unsigned char flags);
};
