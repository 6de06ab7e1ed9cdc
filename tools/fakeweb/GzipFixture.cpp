/*
 * Builds gzip bodies in memory, writing the header and trailer by hand so that single header bytes
 * can be set or spoiled. Make picks the variant and calls Member, which lays down header, optional
 * fields, deflate data and trailer in that order, with Deflate supplying the compressed part. No
 * state is kept between calls.
 */
#include "tools/fakeweb/GzipFixture.h"

#include <zlib.h>

#include <stdexcept>

namespace {

void PutLe32(std::string& out, unsigned long value)
{
    for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

constexpr unsigned char FHCRC = 2, FEXTRA = 4, FNAME = 8, FCOMMENT = 16;

}  // namespace

std::string CGzipFixture::Deflate(const std::string& data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound makes room for the whole output, so one call with Z_FINISH is enough and the
    // resize below drops the unused tail.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string CGzipFixture::Member(const std::string& data, unsigned char flags)
{
    std::string out = {'\x1f', '\x8b', '\x08', static_cast<char>(flags), 0, 0, 0, 0, 0, '\x03'};
    if (flags & FEXTRA) out += std::string("\x04\x00" "AB\x01\x02", 6);
    if (flags & FNAME) out += std::string("page.html", 10);     // with its terminating zero
    if (flags & FCOMMENT) out += std::string("fixture", 8);
    // This checksum covers all header bytes written so far, so it has to come after the other
    // optional fields.
    if (flags & FHCRC) {
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size()));
        out += static_cast<char>(crc & 0xFF);
        out += static_cast<char>((crc >> 8) & 0xFF);
    }
    out += Deflate(data);
    PutLe32(out, crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    PutLe32(out, static_cast<unsigned long>(data.size()));
    return out;
}

std::string CGzipFixture::Make(const std::string& data, EVariant variant)
{
    switch (variant) {
    case GZ_PLAIN: return Member(data, 0);
    case GZ_ALL_FIELDS: return Member(data, FEXTRA | FNAME | FCOMMENT | FHCRC);
    case GZ_BAD_METHOD: {
        std::string out = Member(data, 0);
        out[2] = 9;
        return out;
    }
    case GZ_RESERVED_FLAG: return Member(data, 0x20);
    case GZ_TRUNCATED: {
        const std::string out = Member(data, 0);
        // The header takes 10 bytes and the trailer 8; a 40-byte member has 22 of deflate data and
        // is cut to 10 + 11 = 21.
        return out.substr(0, 10 + (out.size() - 18) / 2);
    }
    case GZ_TWO_MEMBERS: return Member(data, 0) + Member("SECOND MEMBER", 0);
    }
    return {};
}
