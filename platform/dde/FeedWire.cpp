/*
 * Converts frames to and from bytes, moves them over a socket, and vets service names and the
 * socket folder. On the wire a frame is a four-byte length followed by a payload, whose first byte
 * is the type. FieldsOf decides which fields follow for both EncodeFrame and DecodePayload, so the
 * two directions cannot disagree on layout. Receiving takes two steps: ReadFramePayload gets the
 * bytes off the socket, then DecodePayload checks and splits them. Reading and decoding failures
 * come back as a reason in words.
 */
#include "platform/dde/FeedWire.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace zb::dde {

namespace {

// Most significant byte first, whatever the host's byte order: 0x01020304 goes out as 01 02 03 04.
void PutU32(std::string& out, uint32_t v)
{
    out += static_cast<char>(v >> 24);
    out += static_cast<char>(v >> 16);
    out += static_cast<char>(v >> 8);
    out += static_cast<char>(v);
}

void PutStr(std::string& out, const std::string& s)
{
    // The length prefix has two bytes, so longer text is cut at 65535 bytes to keep prefix and
    // content in step.
    const size_t n = s.size() > 0xFFFF ? 0xFFFF : s.size();
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    out.append(s, 0, n);
}

// Reads fields off a payload; any shortfall or bad text marks the whole payload broken.
class CReader {
public:
    explicit CReader(std::string_view data) : m_data(data) {}

    uint32_t U32()
    {
        // The subtraction cannot wrap, since m_pos never passes the end of the data.
        if (m_data.size() - m_pos < 4) {
            Fail("short field");
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
        m_pos += 4;
        return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    }
    std::string Str()
    {
        if (m_data.size() - m_pos < 2) {
            Fail("short text length");
            return {};
        }
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
        const size_t n = size_t{p[0]} << 8 | p[1];
        m_pos += 2;
        if (m_data.size() - m_pos < n) {
            Fail("text beyond the frame");
            return {};
        }
        std::string_view text = m_data.substr(m_pos, n);
        m_pos += n;
        // A zero byte is valid UTF-8, so it needs a test of its own.
        if (!IsValidUtf8(text) || text.find('\0') != std::string_view::npos) {
            Fail("text is not valid UTF-8");
            return {};
        }
        return std::string(text);
    }
    bool Done()
    {
        if (m_ok && m_pos != m_data.size())
            Fail("bytes after the last field");
        return m_ok;
    }
    // Keeps the first reason and jumps to the end of the data, so every later read fails too and
    // yields 0 or empty text. Callers can therefore read all fields and ask Done once.
    void Fail(const char* why)
    {
        if (m_ok)
            m_why = why;
        m_ok = false;
        m_pos = m_data.size();
    }
    const std::string& Why() const { return m_why; }

private:
    std::string_view m_data;
    size_t m_pos = 0;
    bool m_ok = true;
    std::string m_why;
};

bool ReadAll(int fd, char* p, size_t size)
{
    size_t done = 0;
    while (done < size) {
        // A stream socket may hand over fewer bytes than asked for, hence the loop. A result of 0
        // means the peer has closed.
        const ssize_t n = recv(fd, p + done, size - done, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WriteAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        // Without MSG_NOSIGNAL, writing to a closed connection would raise SIGPIPE, which by
        // default ends the process.
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

bool ReadFramePayload(int fd, std::string& payload, std::string& why)
{
    unsigned char head[4];
    if (!ReadAll(fd, reinterpret_cast<char*>(head), 4)) {
        why = "connection closed";
        return false;
    }
    const uint32_t size = uint32_t{head[0]} << 24 | uint32_t{head[1]} << 16 | uint32_t{head[2]} << 8 | head[3];
    // Checked before the buffer is sized, so the peer's number cannot demand more than
    // kMaxPayload. Zero is refused because the type byte is always there.
    if (size == 0 || size > kMaxPayload) {
        why = "broken frame: bad frame length";
        return false;
    }
    payload.assign(size, '\0');
    if (!ReadAll(fd, payload.data(), size)) {
        why = "connection closed inside a frame";
        return false;
    }
    return true;
}

namespace {

// The fields each frame type carries; they always follow in this order.
enum : unsigned { kReq = 1, kConv = 2, kText1 = 4, kText2 = 8 };

std::optional<unsigned> FieldsOf(FrameType type)
{
    switch (type) {
    case FrameType::Hello: return kReq | kConv | kText1;
    case FrameType::Connect: return kReq | kText1;
    case FrameType::AdvStart:
    case FrameType::AdvStop:
    case FrameType::Request: return kReq | kConv | kText1;
    case FrameType::Disconnect:
    case FrameType::Ack:
    case FrameType::Nak: return kReq | kConv;
    case FrameType::Data: return kReq | kText2;
    case FrameType::AdvData: return kConv | kText1 | kText2;
    case FrameType::ConvEnd: return kConv;
    case FrameType::Unregister: return kText1;
    }
    // Reached when a type byte off the wire matches no enumerator.
    return std::nullopt;
}

} // namespace

std::string EncodeFrame(const SFrame& f)
{
    const unsigned fields = FieldsOf(f.type).value_or(0);
    std::string payload(1, static_cast<char>(f.type));
    if (fields & kReq)
        PutU32(payload, f.req);
    if (fields & kConv)
        PutU32(payload, f.conv);
    if (fields & kText1)
        PutStr(payload, f.text1);
    if (fields & kText2)
        PutStr(payload, f.text2);
    std::string frame;
    // The length does not count its own four bytes: a ConvEnd has a payload of 1 + 4 = 5 and takes
    // 9 bytes in all.
    PutU32(frame, static_cast<uint32_t>(payload.size()));
    return frame + payload;
}

std::optional<SFrame> DecodePayload(std::string_view payload, std::string* pWhy)
{
    auto fail = [pWhy](const std::string& why) -> std::optional<SFrame> {
        if (pWhy)
            *pWhy = why;
        return std::nullopt;
    };
    if (payload.empty() || payload.size() > kMaxPayload)
        return fail("bad frame length");
    SFrame f;
    f.type = static_cast<FrameType>(static_cast<unsigned char>(payload[0]));
    const std::optional<unsigned> fields = FieldsOf(f.type);
    if (!fields)
        return fail("unknown frame type " + std::to_string(static_cast<unsigned char>(payload[0])));
    CReader r(payload.substr(1));
    if (*fields & kReq)
        f.req = r.U32();
    if (*fields & kConv)
        f.conv = r.U32();
    if (*fields & kText1)
        f.text1 = r.Str();
    if (*fields & kText2)
        f.text2 = r.Str();
    if (!r.Done())
        return fail(r.Why());
    return f;
}

bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // C0 and C1 could only start over-long forms, so two-byte leads begin at C2.
        if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // Needs n bytes after the lead; checking here keeps the loop below inside the text.
        if (s.size() - i <= n)
            return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: C3 A9 gives 3 << 6 | 0x29 = 0xE9.
            cp = cp << 6 | (cc & 0x3F);
        }
        // Over-long forms, surrogates and code points beyond U+10FFFF.
        if ((n == 2 && cp < 0x800) || (n == 3 && cp < 0x10000) || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
            return false;
        i += n + 1;
    }
    return true;
}

// The name becomes part of a file name in SocketPath; with no slash or dot allowed, it cannot lead
// out of the folder.
bool IsValidServiceName(std::string_view service)
{
    if (service.empty() || service.size() > 32)
        return false;
    for (char c : service) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        if (!ok)
            return false;
    }
    return true;
}

std::string SocketFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    return std::string(runtime) + "/zembrax-dde";
}

std::string SocketPath(const std::string& folder, const std::string& service)
{
    return folder + "/" + service + ".sock";
}

// Returns an empty string when the folder passes, otherwise the reason it does not.
std::string CheckPrivateFolder(const std::string& folder)
{
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and the symbolic link test could
    // never match.
    if (lstat(folder.c_str(), &st) != 0)
        return folder + " does not exist";
    if (S_ISLNK(st.st_mode))
        return folder + " is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return folder + " is not a folder";
    if (st.st_uid != geteuid())
        return folder + " belongs to another user";
    // No permission bit may be set for group or others: 0700 passes, 0750 leaves 0050 and fails.
    if ((st.st_mode & 0077) != 0)
        return folder + " can be entered by other users";
    return {};
}

} // namespace zb::dde
