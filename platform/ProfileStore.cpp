#include "platform/ProfileStore.h"

#include "platform/ReplacingFile.h"

#include "platform/Text.h"
#include "platform/UserServices.h"

#include <wx/string.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <vector>

namespace {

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

// Names compare without case, as the toolkit folds them.
std::string FoldName(const std::string& name)
{
    return std::string(wxString::FromUTF8(name.data(), name.size()).Lower().utf8_str());
}

constexpr const char* kIntPrefix = "dword:";
constexpr const char* kTextPrefix = "sz:";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Section and value names in the file: an ASCII character other than a letter, a digit or
// one of "@_/-!.*%()" carries a backslash before it.
std::string FileName(const std::string& name)
{
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x80 && !std::isalnum(c) && std::string_view("@_/-!.*%()").find(static_cast<char>(c)) == std::string_view::npos)
            out += '\\';
        out += static_cast<char>(c);
    }
    return out;
}

// True when the character at `pos` follows an odd number of backslashes.
bool Escaped(std::string_view text, size_t pos)
{
    size_t slashes = 0;
    while (pos > slashes && text[pos - slashes - 1] == '\\')
        ++slashes;
    return slashes % 2 == 1;
}

std::string NameOfFile(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Values the store wrote carry their kind and escape backslashes, quotes and line breaks;
// a value written by hand is taken exactly as it stands.
bool HasKind(std::string_view text)
{
    if (!text.empty() && text[0] == '"')
        text.remove_prefix(1);
    return text.rfind(kIntPrefix, 0) == 0 || text.rfind(kTextPrefix, 0) == 0;
}

std::string ValueOfFile(std::string_view text)
{
    if (!HasKind(text))
        return std::string(text);
    const bool quoted = text.size() >= 2 && text.front() == '"' && text.back() == '"';
    if (quoted)
        text = text.substr(1, text.size() - 2);
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        switch (text[i + 1]) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        case '"': out += '"'; break;
        default: out += '\\'; continue; // not an escape: the backslash stands for itself
        }
        ++i;
    }
    return out;
}

std::string FileValue(const std::string& value)
{
    std::string out;
    for (char c : value) {
        switch (c) {
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        default: out += c;
        }
    }
    if (!value.empty() && (IsSpace(value.front()) || IsSpace(value.back())))
        return '"' + out + '"';
    return out;
}

bool WriteAll(int fd, std::string_view bytes)
{
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Keeps the bytes under the first free "<path>.cp932[.n].bak".
bool WriteBackup(const std::string& path, std::string_view bytes)
{
    for (int n = 0; n < 100; ++n) {
        const std::string name = path + ".cp932" + (n ? "." + std::to_string(n) : "") + ".bak";
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        bool ok = WriteAll(fd, bytes);
        ok = fsync(fd) == 0 && ok;
        ok = close(fd) == 0 && ok;
        if (!ok)
            unlink(name.c_str());
        return ok;
    }
    return false;
}

// Tells the user once per file and process that a profile is left alone, and why (`why`
// empty: its content is neither UTF-8 nor CP932, or it could not be read).
void ReportUnreadable(const std::string& path, const std::string& why)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(path).second)
            return;
    }
    UserServices().MessageBox("設定ファイル '" + path + "' を読み込めませんでした（" +
                                  (why.empty() ? "UTF-8 でも CP932 でもない内容か、読み取りの失敗" : why) +
                                  "）。\n"
                                  "このファイルは書き換えずに残します。今回の設定の変更は保存されません。",
                              "", MB_OK | MB_ICONWARNING);
}

// Tells the user that settings do not reach their file, once until a write reaches it again:
// the program writes its settings from many places, and each failure is the same news.
// `err` 0: a write reached the file.
void ReportUnwritable(const std::string& path, int err)
{
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (err == 0) {
            reported.erase(path);
            return;
        }
        if (!reported.insert(path).second)
            return;
    }
    UserServices().MessageBox("設定ファイル '" + path + "' に書き込めませんでした（" + std::strerror(err) +
                                  "）。\n今回の設定の変更は保存されません。",
                              "", MB_OK | MB_ICONWARNING);
}

} // namespace

// One file's contents, shared by every store opened on it. The file is kept as its lines,
// so that comments and values nobody changed are written back exactly as they were.
class CProfileStore::CShared {
public:
    explicit CShared(const std::string& path) : m_strPath(path)
    {
        m_groups.emplace_back(); // the lines before the first section
        Load();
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
    std::optional<std::string> Read(const std::string& section, const std::string& name) const
    {
        const SGroup* group = FindGroup(section);
        const SLine* line = group ? FindEntry(*group, name) : nullptr;
        if (!line)
            return std::nullopt;
        return line->value;
    }

    bool Write(const std::string& section, const std::string& name, const std::string& raw)
    {
        SGroup* group = FindGroup(section);
        if (!group) {
            m_groups.push_back({"[" + FileName(EscapeName(section)) + "]", FoldName(EscapeName(section)), {}});
            group = &m_groups.back();
        }
        const std::string value = zb::SanitizeUtf8(raw);
        SLine* line = FindEntry(*group, name);
        if (!line) {
            auto lastEntry = std::find_if(group->lines.rbegin(), group->lines.rend(),
                                          [](const SLine& l) { return l.entry; });
            auto at = group->lines.insert(lastEntry.base(), SLine{"", "", "", true, ""});
            at->fileName = FileName(EscapeName(name));
            at->key = FoldName(EscapeName(name));
            line = &*at;
        }
        line->value = value;
        line->text = line->fileName + "=" + FileValue(value);
        return Changed();
    }

    bool Delete(const std::string& section, const std::string& name)
    {
        SGroup* group = FindGroup(section);
        SLine* line = group ? FindEntry(*group, name) : nullptr;
        if (!line)
            return false;
        group->lines.erase(group->lines.begin() + (line - group->lines.data()));
        return Changed();
    }

    void BeginBatch() { ++m_nBatch; }

    bool EndBatch()
    {
        if (m_nBatch == 0 || --m_nBatch > 0 || !m_bDirty)
            return true;
        return Flush();
    }

    // Writes the whole profile to a unique temporary beside the file, then renames that over
    // it (over a link put at the name since it was read too, never through it). A file that
    // could not be read whole is never written over.
    bool Flush()
    {
        if (m_bKeepFile)
            return false;
        if (!CReplacingFile::WriteWhole(m_strPath, Text(), CReplacingFile::ELink::Replace)) {
            ReportUnwritable(m_strPath, errno);
            return false;
        }
        ReportUnwritable(m_strPath, 0);
        m_bDirty = false;
        return true;
    }

private:
    struct SLine {
        std::string text;     // the line as it stands in the file
        std::string key;      // folded name of an entry
        std::string value;    // the entry's value
        bool entry = false;
        std::string fileName; // the entry's name as the file spells it
    };
    struct SGroup {
        std::string header; // the "[...]" line; empty for the lines before the first section
        std::string key;
        std::vector<SLine> lines;
    };

    // Reads the file: UTF-8 (a byte order mark is skipped), or CP932, which is converted and
    // written back as UTF-8 once the original is kept as a backup. A file that is neither,
    // or that cannot be read, is left alone.
    void Load()
    {
        // Without blocking: a named pipe put at the profile's name would wait for a writer.
        // Never through a link: in a folder others may write, a link at the name may be anyone's,
        // and what it names would be copied into the profile and written there over the link.
        const int fd = open(m_strPath.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            if (errno == ELOOP)
                Unreadable("シンボリックリンクです。リンクの先は読み書きしません。リンクを実際のファイルに置き換えてください");
            else if (errno != ENOENT)
                Unreadable();
            return;
        }
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            Unreadable();
            return;
        }
        std::string original;
        char buf[65536];
        ssize_t n = 0;
        while ((n = read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            original.append(buf, n > 0 ? static_cast<size_t>(n) : 0);
        close(fd);
        if (n < 0) {
            Unreadable();
            return;
        }
        std::string text = original;
        if (text.rfind(kBom, 0) == 0)
            text.erase(0, kBom.size());
        if (zb::IsValidUtf8(text)) {
            Parse(text);
            return;
        }
        const std::optional<std::string> converted = zb::Cp932ToUtf8Strict(text);
        if (!converted) {
            Unreadable();
            return;
        }
        Parse(*converted);
        if (!WriteBackup(m_strPath, original)) {
            Unreadable();
            return;
        }
        m_bDirty = !Flush();
    }

    void Unreadable(const std::string& why = {})
    {
        m_bKeepFile = true;
        ReportUnreadable(m_strPath, why);
    }

    // The lines as the toolkit's configuration files have them: "[section]", "name=value",
    // comments starting with ';' or '#'. Sections of the same name are joined.
    void Parse(std::string_view text)
    {
        SGroup* group = &m_groups.front();
        while (!text.empty()) {
            const size_t end = text.find('\n');
            const std::string_view line = text.substr(0, end); // kept with its line end as it stands
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
            std::string_view body = line;
            if (!body.empty() && body.back() == '\r')
                body.remove_suffix(1);
            while (!body.empty() && IsSpace(body.front()))
                body.remove_prefix(1);
            if (!body.empty() && body.front() == '[') {
                group = &SectionOf(line, body);
                continue;
            }
            group->lines.push_back(LineOf(line, body));
        }
    }

    SGroup& SectionOf(std::string_view line, std::string_view body)
    {
        size_t close = 1;
        while (close < body.size() && body[close] != ']')
            close += body[close] == '\\' ? 2 : 1;
        const std::string key = FoldName(NameOfFile(body.substr(1, close - 1)));
        for (SGroup& g : m_groups)
            if (!g.header.empty() && g.key == key)
                return g;
        m_groups.push_back({std::string(line), key, {}});
        return m_groups.back();
    }

    static SLine LineOf(std::string_view line, std::string_view body)
    {
        SLine out{std::string(line), "", "", false, ""};
        if (body.empty() || body.front() == ';' || body.front() == '#')
            return out;
        size_t eq = 0;
        while (eq < body.size() && body[eq] != '=')
            eq += body[eq] == '\\' ? 2 : 1;
        if (eq >= body.size())
            return out;
        std::string_view name = body.substr(0, eq);
        while (!name.empty() && IsSpace(name.back()) && !Escaped(name, name.size() - 1))
            name.remove_suffix(1);
        std::string_view value = body.substr(eq + 1);
        while (!value.empty() && IsSpace(value.front()))
            value.remove_prefix(1);
        out.entry = true;
        out.fileName = std::string(name);
        out.key = FoldName(NameOfFile(name));
        out.value = ValueOfFile(value);
        return out;
    }

    std::string Text() const
    {
        std::string out;
        for (const SGroup& g : m_groups) {
            if (!g.header.empty())
                out += g.header + "\n";
            for (const SLine& l : g.lines)
                out += l.text + "\n";
        }
        return out;
    }

    // A change reaches the file at once, or when the open batch ends.
    bool Changed()
    {
        m_bDirty = true;
        return m_nBatch > 0 || Flush();
    }

    SGroup* FindGroup(const std::string& section)
    {
        const std::string key = FoldName(EscapeName(section));
        for (SGroup& g : m_groups)
            if (!g.header.empty() && g.key == key)
                return &g;
        return nullptr;
    }
    const SGroup* FindGroup(const std::string& section) const
    {
        return const_cast<CShared*>(this)->FindGroup(section);
    }

    static SLine* FindEntry(SGroup& group, const std::string& name)
    {
        const std::string key = FoldName(EscapeName(name));
        for (SLine& l : group.lines)
            if (l.entry && l.key == key)
                return &l;
        return nullptr;
    }
    static const SLine* FindEntry(const SGroup& group, const std::string& name)
    {
        return FindEntry(const_cast<SGroup&>(group), name);
    }

    std::string m_strPath;
    std::vector<SGroup> m_groups;
    int m_nBatch = 0;
    bool m_bDirty = false;
    bool m_bKeepFile = false;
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
