// Frames of the live feed protocol (docs/feed-protocol.md): encoding, strict decoding, and
// the socket folder rules shared by the client layer and the bridges that serve it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zb::dde {

constexpr uint32_t kMaxPayload = 65536;
constexpr uint32_t kProtocolVersion = 1;

enum class FrameType : uint8_t {
    Hello = 0x01,
    Connect = 0x02,
    AdvStart = 0x03,
    AdvStop = 0x04,
    Request = 0x05,
    Disconnect = 0x06,
    Ack = 0x81,
    Nak = 0x82,
    Data = 0x83,
    AdvData = 0x90,
    ConvEnd = 0x91,
    Unregister = 0x92,
};

// One frame's fields; which of them a type uses is fixed by the protocol.
struct SFrame {
    FrameType type = FrameType::Ack;
    uint32_t req = 0;
    uint32_t conv = 0;     // also the version of Hello and the error number of Nak
    std::string text1;     // service, topic or item
    std::string text2;     // value
};

// The whole frame, length prefix included.
std::string EncodeFrame(const SFrame& frame);
// Writes every byte to the socket; false when the peer is gone.
bool WriteAll(int fd, const std::string& bytes);
// Reads one frame's payload; false at the end of the stream or on a bad length, with the
// reason in why.
bool ReadFramePayload(int fd, std::string& payload, std::string& why);
// Decodes one payload (without its length prefix); nullopt when it breaks the protocol,
// with the reason in *pWhy.
std::optional<SFrame> DecodePayload(std::string_view payload, std::string* pWhy);

bool IsValidUtf8(std::string_view text);
bool IsValidServiceName(std::string_view service);

// $XDG_RUNTIME_DIR/zembrax-dde, or empty when there is no runtime folder.
std::string SocketFolder();
// The socket of a service inside SocketFolder().
std::string SocketPath(const std::string& folder, const std::string& service);
// Empty when the folder belongs to this user, has mode 0700 and is no symbolic link; else why not.
std::string CheckPrivateFolder(const std::string& folder);

} // namespace zb::dde
