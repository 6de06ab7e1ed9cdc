// The broker tool Market Speed: where its data folder is, which version it is, and the raw
// primitives every record of its files is built from. The data folder and the version text are
// settings (section "MarketSpeed", values "Path" and "Version"), edited in the exchange dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMsArchive;

class CDLJShareFunc {
public:
    virtual ~CDLJShareFunc() = default;

    // What the settings lack for the tool's files to be found.
    enum class ESettings { Usable, NoFolder, FolderMissing, NoVersion };

    // The tool's data folder (no trailing '/') and its version text; false after the message
    // when the folder is not set or missing, or the version is not set.
    bool GetMSPath(std::string& folder, std::string& version);
    // The same settings read without a message, and what they lack.
    static ESettings ReadMSPath(std::string& folder, std::string& version);
    // What the settings lack, in the user's words (folder: the one set).
    static std::string LackText(ESettings settings, const std::string& folder);
    // Stores both settings; false when the profile cannot be written.
    static bool SetMSPath(const std::string& folder, const std::string& version);
    // The major version: the first two characters without ",", as a decimal number
    // ("5, 2, 0, 3" -> 5, "10.0.0.1" -> 10).
    static int MajorVersion(const std::string& version);

    // Read or write count bytes / one integer; archive errors are reported, giving false.
    bool SerializeData2(CMsArchive& ar, void* bytes, size_t count);
    bool SerializeData2(CMsArchive& ar, int32_t& value);

    // Copies the CP932 bytes into a field of width bytes: a shorter text is followed by a zero
    // byte (the bytes after it keep their values), a text of width bytes or more fills the field.
    static void SetFixedText(const std::string& cp932, unsigned char* field, size_t width);
    // The field's bytes up to the first zero byte, the whole field when it holds none.
    static std::string GetFixedText(const unsigned char* field, size_t width);

    static constexpr const char* kSection = "MarketSpeed";
};

// One text of the tool's files: a 32-bit length and that many bytes, no terminator. The bytes
// are carried as they stand.
class CTextBuf {
public:
    bool SerializeText2(CMsArchive& ar);
    uint32_t Length() const { return static_cast<uint32_t>(m_text.size()); }

    std::string m_text;
};
