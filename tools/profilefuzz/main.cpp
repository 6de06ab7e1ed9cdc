// profile-fuzz: a random-mutation fuzzer of the settings profile store. Starting from a small
// corpus of profile files (UTF-8 with and without a byte order mark, CP932, hand-written values
// with backslashes, quotes and comments) it flips bytes, inserts tricky pieces and splices
// files, then opens each result, reads, writes and deletes values and opens the file again.
// It stops at the first broken promise:
//   - a file that could not be read whole is never changed;
//   - a value written is read back, after reopening, as written (ill-formed UTF-8 as U+FFFD);
//   - every other value that could be read before a write reads the same afterwards.
// Build it with -DZB_SANITIZE=address,undefined so that memory and undefined-behaviour faults
// stop the run.
//   profile-fuzz [seconds] [seed]
#include "platform/ProfileStore.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <wx/string.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The fourth entry has both [Mine] and [mine], names that Same treats as one section.
const char* const kCorpus[] = {
    "[Config]\nCount=dword:12\nName=sz:株価\n",
    "\xEF\xBB\xBF[Path]\r\nData=C:\\dir\\new\r\n; comment\r\n# other\r\nQuoted=\"a\\tb\"\r\n",
    "[\x90\xDD\x92\xE8]\r\nName=\x8A\x94\x8E\xAE\r\nCount=dword:7\r\n",
    "[Mine]\nText=sz:C:\\\\dir\\nx\nOdd=sz:a\\qb\nLead=\" sz: x \"\n[mine]\nMore=dword:-5\n",
    "Root=1\n[Odd%2FSection]\na%2Fb=dword:9\n[Sp\\ ace]\nk\\=v=sz:1\n",
    "[A]\nx=sz:\\\"q\\\"\n[B]\n  y = dword:4294967295\n[C]\nz=sz:\n",
};

// Holds the format's own punctuation next to ill-formed UTF-8 and whole lines. RandomValue draws
// from it too, so the same troublesome bytes turn up inside values that are written.
const char* const kPieces[] = {
    "\n", "\r\n", "[", "]", "=", "\\", "\"", ";", "#", " ", "\t", "sz:", "dword:", "\xEF\xBB\xBF", "\xFF", "\x80",
    "\xF4\x90\x80\x80", "\xC0\xAF", "\xED\xA0\x80", "\x82\xA0", "\x81", "株", "%2F", "%25", "\\n", "\\\\", "[Config]\n",
    "Count=dword:1\n", "=sz:x\n",
};

// Serves for sections and value names alike, so each run asks for 24 x 24 = 576 pairs. No entry is
// empty or holds a newline, which main relies on when it joins a section and a name into one key.
const char* const kNames[] = {"Config", "config", "Path", "Mine", "設定", "A", "B", "Odd/Section", "Sp ace",
                              "k=v", "x", "Count", "Name", "Data", "a/b", "z", "[br]", "semi;", "#hash", " lead",
                              "trail ", "back\\slash", "q\"uote", "per%cent"};

std::string Mutate(std::mt19937& rng, const std::vector<std::string>& pool)
{
    std::string s = pool[rng() % pool.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < edits; ++k) {
        // The + 1 lets pos equal the size, so an insertion can also append; overwriting and
        // erasing need a byte at pos and are skipped there.
        const size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 5) {
        case 0:
            if (pos < s.size())
                s[pos] = static_cast<char>(rng() % 256);
            break;
        case 1:
            if (pos < s.size())
                s.erase(pos, 1 + rng() % 6);
            break;
        case 2:
        case 3: s.insert(pos, kPieces[rng() % std::size(kPieces)]); break;
        default: {
            const std::string& o = pool[rng() % pool.size()];
            if (!o.empty())
                s.insert(pos, o.substr(rng() % o.size(), 1 + rng() % 40));
        }
        }
    }
    if (s.size() > 4096)
        s.resize(4096);
    return s;
}

// Joins zero to three parts, each a piece from the table in about two of three draws and otherwise
// one random byte, so the result may be empty, ill-formed or contain a zero byte.
std::string RandomValue(std::mt19937& rng)
{
    std::string v;
    const int parts = static_cast<int>(rng() % 4);
    for (int i = 0; i < parts; ++i)
        v += rng() % 3 ? kPieces[rng() % std::size(kPieces)] : std::string(1, static_cast<char>(rng() % 256));
    return v;
}

// Reads in binary mode so that comparisons are byte for byte; a file that cannot be opened gives
// an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

[[noreturn]] void Fail(const std::string& what, const std::string& file)
{
    std::fprintf(stderr, "profile-fuzz: %s\nfile (%zu bytes):\n", what.c_str(), file.size());
    // Printable ASCII goes out as it is and other bytes as hex, so a line feed shows as \x0A.
    for (unsigned char c : file)
        std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "\\x%02X", c);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Compares names without regard to case, so that a write to config/Count also accounts for a
// change seen in Config/Count.
bool Same(const std::string& a, const std::string& b)
{
    return wxString::FromUTF8(a).CmpNoCase(wxString::FromUTF8(b)) == 0;
}

// Answers every message box without a window.
class CQuietServices : public IUserServices {
public:
    int MessageBox(const std::string&, const std::string&, int) override { ++m_nMessages; return IDOK; }
    int AskButtons(const std::string&, const std::string&, const std::vector<std::string>&) override { return 0; }
    void SetStatusText(const std::string&) override {}
    void SetProgress(const std::string&, long long, long long) override {}
    void PumpEvents() override {}
    void BeginBusy() override {}
    void EndBusy() override {}
    long m_nMessages = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 12345u;
    std::mt19937 rng(seed);
    CQuietServices services;
    // Installed before the first store opens, and taken out again at the end while services still
    // exists.
    SetUserServices(&services);
    std::vector<std::string> pool(std::begin(kCorpus), std::end(kCorpus));
    std::string dirPattern = (std::filesystem::temp_directory_path() / "profile-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, which is why the pattern is a modifiable
    // string.
    const std::string dir = mkdtemp(dirPattern.data());
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    long runs = 0, unreadable = 0, converted = 0, writes = 0;
    while (std::chrono::steady_clock::now() < until) {
        const std::string path = dir + "/p" + std::to_string(runs) + ".ini";
        const std::string original = Mutate(rng, pool);
        std::ofstream(path, std::ios::binary) << original;
        std::vector<std::pair<std::string, std::string>> before;
        const std::string section = kNames[rng() % std::size(kNames)];
        const std::string name = kNames[rng() % std::size(kNames)];
        const std::string value = RandomValue(rng);
        bool wrote = false, wroteText = false;
        std::pair<std::string, std::string> deleted;
        {
            // Both views of a value, text and integer, are recorded before the write. The store is
            // destroyed with this block, so the later checks go through a new one opened on the
            // same path.
            CProfileStore store(path);
            for (const char* s : kNames)
                for (const char* n : kNames)
                    if (store.HasValue(s, n))
                        before.emplace_back(std::string(s) + "\n" + n, store.GetString(s, n, "") +
                                                                           std::to_string(store.GetInt(s, n, -1)));
            // Taken after the reads, so a message shown on opening or reading is not counted; a
            // rise from here on means that the write reported once more.
            const long messages = services.m_nMessages;
            wroteText = rng() % 2;
            wrote = wroteText ? store.WriteString(section, name, value)
                              : store.WriteInt(section, name, static_cast<int>(rng()));
            if (!wrote && ReadBytes(path) != original)
                Fail("a file that could not be written over was changed", original);
            if (services.m_nMessages != messages)
                Fail("the report came twice", original);
            unreadable += !wrote;
            // One run in four also deletes a value. Otherwise both names stay empty and match
            // nothing in kNames.
            if (rng() % 4 == 0) {
                deleted = {kNames[rng() % std::size(kNames)], kNames[rng() % std::size(kNames)]};
                store.DeleteValue(deleted.first, deleted.second);
            }
        }
        converted += std::filesystem::exists(path + ".cp932.bak");
        if (wrote) {
            ++writes;
            CProfileStore again(path);
            for (const auto& [key, text] : before) {
                const std::string s = key.substr(0, key.find('\n')), n = key.substr(key.find('\n') + 1);
                if (!again.HasValue(s, n))
                    continue; // deleted on purpose, or the one written
                // The write and the deletion may each change one value, under any spelling of its
                // case; whatever else is still present must have kept both views.
                const bool touched = (Same(s, section) && Same(n, name)) ||
                                     (Same(s, deleted.first) && Same(n, deleted.second));
                if (!touched && again.GetString(s, n, "") + std::to_string(again.GetInt(s, n, -1)) != text)
                    Fail("the value " + key + " changed with a write of another", original);
            }
            // The deletion came after the write, so it may have removed the very value that was
            // written.
            const bool deletedAgain = Same(section, deleted.first) && Same(name, deleted.second);
            // The kind is checked as well as the text, so a string such as "5" may not come back
            // as an integer.
            if (wroteText && !deletedAgain && (again.GetKind(section, name) != CProfileStore::Kind::String ||
                              again.GetString(section, name, "") != zb::SanitizeUtf8(value)))
                Fail("the value written reads back otherwise: " + section + "/" + name, original);
            if (!zb::IsValidUtf8(ReadBytes(path)))
                Fail("the store wrote a file that is not UTF-8", original);
        }
        std::error_code ec;
        // Clears backups as well as the file itself. The error code form of remove does not throw,
        // so a failed removal does not end the run.
        for (const auto& e : std::filesystem::directory_iterator(dir, ec))
            std::filesystem::remove(e.path(), ec);
        ++runs;
        // About one in four originals that took a write joins the pool, so files the store refuses
        // do not crowd it.
        if (wrote && pool.size() < 300 && rng() % 4 == 0)
            pool.push_back(original);
    }
    std::filesystem::remove_all(dir);
    SetUserServices(nullptr);
    std::printf("profile-fuzz: %ld runs in %.0f s (seed %u): %ld written, %ld left alone as unreadable, "
                "%ld converted from CP932, %zu in pool\n",
                runs, seconds, seed, writes, unreadable, converted, pool.size());
    return 0;
}
