/*
 * Unpacks a gzip body in place. Gunzip lets FindDeflateStart step over the variable header,
 * inflates from there through a small window into a separate string, and swaps that in only on
 * success.
 */
#include "core/GzipDecoder.h"

#include <zlib.h>

namespace {

constexpr unsigned char FHCRC = 2;
constexpr unsigned char FEXTRA = 4;
constexpr unsigned char FNAME = 8;
constexpr unsigned char FCOMMENT = 16;
constexpr unsigned char FRESERVED = 0xE0;
constexpr size_t kWindow = 4096;

unsigned char ByteAt(const std::string& body, size_t i) { return static_cast<unsigned char>(body[i]); }

// Moves `pos` past a zero-terminated field; false when the body ends first.
bool SkipZeroTerminated(const std::string& body, size_t& pos)
{
    const size_t end = body.find('\0', pos);
    if (end == std::string::npos) return false;
    pos = end + 1;
    return true;
}

}  // namespace

bool CGzipDecoder::FindDeflateStart(const std::string& body, size_t& start)
{
    // Gunzip has already refused bodies under 8 bytes, so these four reads stay inside.
    if (ByteAt(body, 0) != 0x1F || ByteAt(body, 1) != 0x8B || ByteAt(body, 2) != 8) return false;
    const unsigned char flags = ByteAt(body, 3);
    if (flags & FRESERVED) return false;
    // The fixed header is 10 bytes, and the optional fields must be skipped in the order below.
    // pos may run past the body meanwhile; the searches and the last check catch that.
    size_t pos = 10;
    if (flags & FEXTRA) {
        if (body.size() < 12) return false;
        // The length is little-endian: bytes 05 01 give 261, so pos becomes 273.
        pos = 12 + (ByteAt(body, 10) | (ByteAt(body, 11) << 8));
    }
    if ((flags & FNAME) && !SkipZeroTerminated(body, pos)) return false;
    if ((flags & FCOMMENT) && !SkipZeroTerminated(body, pos)) return false;
    if (flags & FHCRC) pos += 2;
    if (pos > body.size()) return false;
    start = pos;
    return true;
}

CGzipDecoder::EResult CGzipDecoder::Gunzip(std::string& body, size_t maxDecoded)
{
    if (body.size() < 8) return GZ_OK;
    size_t start = 0;
    if (!FindDeflateStart(body, start)) return GZ_FAILED;

    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return GZ_FAILED;
    stream.next_in = reinterpret_cast<Bytef*>(body.data() + start);
    stream.avail_in = static_cast<uInt>(body.size() - start);

    std::string decoded;
    unsigned char window[kWindow];
    EResult result = GZ_OK;
    for (;;) {
        stream.next_out = window;
        stream.avail_out = kWindow;
        const int rc = inflate(&stream, Z_NO_FLUSH);
        // Input that ends too early also lands here, as Z_BUF_ERROR, so the loop cannot spin.
        if (rc < 0) {
            result = GZ_FAILED;
            break;
        }
        decoded.append(reinterpret_cast<char*>(window), kWindow - stream.avail_out);
        // Checked after each window, so memory passes the cap by at most 4096 bytes.
        if (decoded.size() > maxDecoded) {
            result = GZ_TOO_LARGE;
            break;
        }
        if (rc == Z_STREAM_END) break;
    }
    if (inflateEnd(&stream) != Z_OK && result == GZ_OK) result = GZ_FAILED;
    if (result == GZ_OK) body.swap(decoded);
    return result;
}
