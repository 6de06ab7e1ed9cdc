#include "platform/ProfileStore.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wfstream.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

namespace {

wxString Wx(const std::string& s) { return wxString::FromUTF8(s.data(), s.size()); }

// '/' separates groups in the file; '%' escapes it.
std::string EscapeName(const std::string& name)
{
    std::string out;
    for (char c : name) {
        if (c == '%')
            out += "%25";
        else if (c == '/')
            out += "%2F";
        else
            out += c;
    }
    return out;
}

bool SameName(const wxString& a, const wxString& b) { return a.CmpNoCase(b) == 0; }

constexpr const char* kIntPrefix = "dword:";
constexpr const char* kTextPrefix = "sz:";

} // namespace

// One file's contents, shared by every store opened on it.
class CProfileStore::CShared {
public:
    // Reads the file; a missing or unreadable file is an empty profile.
    explicit CShared(const std::string& path) : m_strPath(path)
    {
        wxLogNull quiet;
        wxFileInputStream file(Wx(path));
        if (file.IsOk()) {
            m_config = std::make_unique<wxFileConfig>(file, wxConvUTF8);
        } else {
            wxMemoryInputStream empty("", 0);
            m_config = std::make_unique<wxFileConfig>(empty, wxConvUTF8);
        }
        m_config->SetExpandEnvVars(false);
        m_config->SetRecordDefaults(false);
    }

    // A batch left open by a store that went away still reaches the file.
    ~CShared()
    {
        if (m_bDirty)
            Flush();
    }

    std::mutex m_mutex;

    // The shared copy of the file, read when no store has it open.
    static std::shared_ptr<CShared> Open(const std::string& path)
    {
        std::lock_guard lock(s_filesMutex);
        std::weak_ptr<CShared>& slot = s_files[path];
        std::shared_ptr<CShared> shared = slot.lock();
        if (!shared) {
            shared = std::make_shared<CShared>(path);
            slot = shared;
        }
        return shared;
    }

    // Drops the store's hold; the last one forgets the file.
    static void Close(const std::string& path, std::shared_ptr<CShared>& shared)
    {
        std::lock_guard lock(s_filesMutex);
        shared.reset();
        auto it = s_files.find(path);
        if (it != s_files.end() && it->second.expired())
            s_files.erase(it);
    }

    // The stored raw value, or nothing.
    std::optional<std::string> Read(const std::string& section, const std::string& name)
    {
        const std::optional<wxString> key = FindKey(section, name);
        wxString raw;
        if (!key || !m_config->Read(*key, &raw))
            return std::nullopt;
        return std::string(raw.utf8_str());
    }

    bool Write(const std::string& section, const std::string& name, const std::string& raw)
    {
        const wxString group = "/" + FindGroup(section).value_or(Wx(EscapeName(section)));
        const wxString entry = FindEntry(group, name).value_or(Wx(EscapeName(name)));
        return m_config->Write(group + "/" + entry, Wx(raw)) && Changed();
    }

    bool Delete(const std::string& section, const std::string& name)
    {
        const std::optional<wxString> key = FindKey(section, name);
        return key && m_config->DeleteEntry(*key, false) && Changed();
    }

    void BeginBatch() { ++m_nBatch; }

    bool EndBatch()
    {
        if (m_nBatch == 0 || --m_nBatch > 0 || !m_bDirty)
            return true;
        return Flush();
    }

    // Writes the whole profile to a temporary file beside it, then renames that over it.
    bool Flush()
    {
        wxMemoryOutputStream buffer;
        m_config->SetPath("/");
        if (!m_config->Save(buffer, wxConvUTF8))
            return false;
        const std::string temp = m_strPath + ".tmp";
        const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const size_t size = buffer.GetSize();
        std::string bytes(size, '\0');
        buffer.CopyTo(bytes.data(), size);
        bool ok = true;
        for (size_t done = 0; ok && done < size;) {
            const ssize_t n = write(fd, bytes.data() + done, size - done);
            ok = n > 0 || (n < 0 && errno == EINTR);
            done += n > 0 ? static_cast<size_t>(n) : 0;
        }
        ok = fsync(fd) == 0 && ok;
        ok = close(fd) == 0 && ok;
        std::error_code ec;
        if (ok)
            std::filesystem::rename(temp, m_strPath, ec);
        if (!ok || ec) {
            std::filesystem::remove(temp, ec);
            return false;
        }
        m_bDirty = false;
        return true;
    }

private:
    // A change reaches the file at once, or when the open batch ends.
    bool Changed()
    {
        m_bDirty = true;
        return m_nBatch > 0 || Flush();
    }

    std::optional<wxString> FindGroup(const std::string& section)
    {
        const wxString wanted = Wx(EscapeName(section));
        m_config->SetPath("/");
        wxString group;
        long cookie = 0;
        for (bool more = m_config->GetFirstGroup(group, cookie); more; more = m_config->GetNextGroup(group, cookie))
            if (SameName(group, wanted))
                return group;
        return std::nullopt;
    }

    std::optional<wxString> FindEntry(const wxString& groupPath, const std::string& name)
    {
        const wxString wanted = Wx(EscapeName(name));
        m_config->SetPath(groupPath);
        std::optional<wxString> found;
        wxString entry;
        long cookie = 0;
        for (bool more = m_config->GetFirstEntry(entry, cookie); more && !found;
             more = m_config->GetNextEntry(entry, cookie))
            if (SameName(entry, wanted))
                found = entry;
        m_config->SetPath("/");
        return found;
    }

    std::optional<wxString> FindKey(const std::string& section, const std::string& name)
    {
        const std::optional<wxString> group = FindGroup(section);
        if (!group)
            return std::nullopt;
        const std::optional<wxString> entry = FindEntry("/" + *group, name);
        if (!entry)
            return std::nullopt;
        return "/" + *group + "/" + *entry;
    }

    std::string m_strPath;
    std::unique_ptr<wxFileConfig> m_config;
    int m_nBatch = 0;
    bool m_bDirty = false;
    static inline std::mutex s_filesMutex;
    static inline std::map<std::string, std::weak_ptr<CShared>> s_files;
};

namespace {

std::optional<int> ParseInt(const std::string& raw)
{
    if (raw.rfind(kIntPrefix, 0) != 0)
        return std::nullopt;
    const char* digits = raw.c_str() + std::char_traits<char>::length(kIntPrefix);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(digits, &end, 10);
    if (end == digits || *end != '\0' || errno == ERANGE || v < INT_MIN || v > UINT_MAX)
        return std::nullopt;
    return static_cast<int>(static_cast<uint32_t>(v));
}

std::optional<std::string> ParseText(const std::string& raw)
{
    if (raw.rfind(kIntPrefix, 0) == 0)
        return std::nullopt;
    if (raw.rfind(kTextPrefix, 0) == 0)
        return raw.substr(std::char_traits<char>::length(kTextPrefix));
    return raw; // a value written by hand without its kind is a text
}

} // namespace

CProfileStore::CProfileStore(const std::string& path) : m_strPath(path), m_pShared(CShared::Open(path)) {}

CProfileStore::~CProfileStore()
{
    CShared::Close(m_strPath, m_pShared);
}

int CProfileStore::GetInt(const std::string& section, const std::string& name, int def) const
{
    std::lock_guard lock(m_pShared->m_mutex);
    const std::optional<std::string> raw = m_pShared->Read(section, name);
    const std::optional<int> value = raw ? ParseInt(*raw) : std::nullopt;
    return value.value_or(def);
}

std::string CProfileStore::GetString(const std::string& section, const std::string& name,
                                     const std::string& def) const
{
    std::lock_guard lock(m_pShared->m_mutex);
    const std::optional<std::string> raw = m_pShared->Read(section, name);
    const std::optional<std::string> value = raw ? ParseText(*raw) : std::nullopt;
    return value.value_or(def);
}

bool CProfileStore::WriteInt(const std::string& section, const std::string& name, int value)
{
    std::lock_guard lock(m_pShared->m_mutex);
    return m_pShared->Write(section, name, kIntPrefix + std::to_string(value));
}

bool CProfileStore::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
    std::lock_guard lock(m_pShared->m_mutex);
    return m_pShared->Write(section, name, kTextPrefix + value);
}

bool CProfileStore::HasValue(const std::string& section, const std::string& name) const
{
    return GetKind(section, name) != Kind::None;
}

CProfileStore::Kind CProfileStore::GetKind(const std::string& section, const std::string& name) const
{
    std::lock_guard lock(m_pShared->m_mutex);
    const std::optional<std::string> raw = m_pShared->Read(section, name);
    if (!raw)
        return Kind::None;
    if (ParseInt(*raw))
        return Kind::Int;
    return ParseText(*raw) ? Kind::String : Kind::None;
}

bool CProfileStore::DeleteValue(const std::string& section, const std::string& name)
{
    std::lock_guard lock(m_pShared->m_mutex);
    return m_pShared->Delete(section, name);
}

bool CProfileStore::Flush()
{
    std::lock_guard lock(m_pShared->m_mutex);
    return m_pShared->Flush();
}

void CProfileStore::BeginBatch()
{
    std::lock_guard lock(m_pShared->m_mutex);
    m_pShared->BeginBatch();
}

bool CProfileStore::EndBatch()
{
    std::lock_guard lock(m_pShared->m_mutex);
    return m_pShared->EndBatch();
}
