/*
 * Keeps the tool's folder and version in the profile and supplies the small read and write steps
 * for the records of its files. ReadMSPath checks the settings silently, and GetMSPath adds a
 * message box for what is lacking. The serializing functions take their direction from the archive
 * and turn an archive exception into a report and false, so callers test a result instead of
 * catching. Texts are carried as bytes, without conversion.
 */
#include "collect/DLJShareFunc.h"

#include "core/MsArchive.h"
#include "core/ErrorReporter.h"
#include "platform/ProfileStore.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

// The caller passes its own __LINE__, so the box names the place of the failure and not this
// helper.
void ShowError(int line, const char* message)
{
    const std::string where = CErrorReporter::StripDrive(__FILE__);
    UserServices().MessageBox(
        zb::Sprintf("%s(%d) : %s %s\n", where.c_str(), line, "CDLJShareFunc::GetMSPath", message), "",
        MB_OK | MB_ICONERROR);
}

}  // namespace

bool CDLJShareFunc::GetMSPath(std::string& folder, std::string& version)
{
    switch (ReadMSPath(folder, version)) {
    case ESettings::Usable:
        return true;
    case ESettings::NoFolder:
    case ESettings::FolderMissing:
        ShowError(__LINE__, "Market Speedが見つかりません。");
        return false;
    case ESettings::NoVersion:
        ShowError(__LINE__, "MarketSpeed.exeの情報取得に失敗しました。");
        return false;
    }
    return false;
}

// Checks the folder setting, then the folder on disk, then the version, and reports the first
// lack. The folder is filled in even when it is missing on disk, so that LackText can show it;
// version is written only once the folder was found.
CDLJShareFunc::ESettings CDLJShareFunc::ReadMSPath(std::string& folder, std::string& version)
{
    CProfileStore profile;
    // Trailing slashes are cut because callers append "/" and a file name; a lone "/" is kept.
    folder = profile.GetString(kSection, "Path", "");
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder.empty())
        return ESettings::NoFolder;
    std::error_code ec;
    // With the error_code overload a failing lookup counts as a missing folder instead of
    // throwing.
    if (!std::filesystem::is_directory(folder, ec))
        return ESettings::FolderMissing;
    version = profile.GetString(kSection, "Version", "");
    return version.empty() ? ESettings::NoVersion : ESettings::Usable;
}

std::string CDLJShareFunc::LackText(ESettings settings, const std::string& folder)
{
    switch (settings) {
    case ESettings::NoFolder:
        return "MarketSpeedのデータフォルダが設定されていません。";
    case ESettings::FolderMissing:
        return "MarketSpeedのデータフォルダが見つかりません。\n" + folder;
    case ESettings::NoVersion:
        return "MarketSpeedのバージョンが設定されていません。";
    case ESettings::Usable:
        break;
    }
    return std::string();
}

bool CDLJShareFunc::SetMSPath(const std::string& folder, const std::string& version)
{
    CProfileStore profile;
    return profile.WriteString(kSection, "Path", folder) && profile.WriteString(kSection, "Version", version);
}

int CDLJShareFunc::MajorVersion(const std::string& version)
{
    // "5.2" gives the head "5.", where atoi stops at the point and returns 5. An empty version
    // gives 0.
    std::string head = version.substr(0, 2);
    head.erase(std::remove(head.begin(), head.end(), ','), head.end());
    return std::atoi(head.c_str());
}

bool CDLJShareFunc::SerializeData2(CMsArchive& ar, void* bytes, size_t count)
{
    try {
        if (ar.IsLoading())
            ar.Read(bytes, count);
        else
            ar.Write(bytes, count);
        return true;
    } catch (const CArchiveException& e) {
        ar.Reporter().ReportArchiveException(&e, ZB_HERE, "CDLJShareFunc::SerializeData2", "");
        return false;
    }
}

bool CDLJShareFunc::SerializeData2(CMsArchive& ar, int32_t& value)
{
    try {
        // If the read throws, the assignment does not happen and value keeps its old content.
        if (ar.IsLoading())
            value = ar.ReadInt32();
        else
            ar.WriteInt32(value);
        return true;
    } catch (const CArchiveException& e) {
        ar.Reporter().ReportArchiveException(&e, ZB_HERE, "CDLJShareFunc::SerializeData2", "");
        return false;
    }
}

// With a width of 4, "AB" writes three bytes, the last a zero, and leaves the fourth alone;
// "ABCDE" is cut to "ABCD" with no zero.
void CDLJShareFunc::SetFixedText(const std::string& cp932, unsigned char* field, size_t width)
{
    const size_t n = std::min(cp932.size(), width);
    std::memcpy(field, cp932.data(), n);
    if (n < width) field[n] = 0;
}

std::string CDLJShareFunc::GetFixedText(const unsigned char* field, size_t width)
{
    // The search is bounded by width, so a full field without a zero is not read past its end.
    const void* zero = std::memchr(field, 0, width);
    const size_t n = zero ? static_cast<size_t>(static_cast<const unsigned char*>(zero) - field) : width;
    return std::string(reinterpret_cast<const char*>(field), n);
}

bool CTextBuf::SerializeText2(CMsArchive& ar)
{
    try {
        if (ar.IsLoading()) {
            // Read as unsigned: a stored length of -1 becomes 4294967295, and CheckCount judges it
            // before the buffer is sized.
            const uint32_t n = static_cast<uint32_t>(ar.ReadInt32());
            if (!ar.CheckCount(n, 1, "CTextBuf::SerializeText2")) return false;
            m_text.assign(n, '\0');
            ar.Read(m_text.data(), n);
        } else {
            ar.WriteInt32(static_cast<int32_t>(Length()));
            ar.Write(m_text.data(), m_text.size());
        }
        return true;
    } catch (const CArchiveException& e) {
        ar.Reporter().ReportArchiveException(&e, ZB_HERE, "CTextBuf::SerializeText2", "");
        return false;
    }
}
