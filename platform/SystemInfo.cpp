/*
 * Answers questions about the machine by asking uname or by scanning system text files line by
 * line for a key and its value. Each query opens its file anew at the path held in
 * SystemFilePaths, so a changed path counts from the next call. A file that cannot be opened reads
 * like an empty one and gives an empty result or 0. The paths are shared without a lock, so set
 * them before other threads query.
 */
#include "platform/SystemInfo.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <fstream>
#include <set>

namespace zb {
namespace {

std::string Trim(std::string s)
{
    const size_t b = s.find_first_not_of(" \t\r");
    const size_t e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

// Splits "key : value" at the separator; false when there is none.
bool SplitField(const std::string& line, char sep, std::string& key, std::string& value)
{
    const size_t pos = line.find(sep);
    if (pos == std::string::npos)
        return false;
    key = Trim(line.substr(0, pos));
    value = Trim(line.substr(pos + 1));
    return true;
}

// "1:2.42.2-1~deb12u1" -> "2.42.2"
std::string UpstreamVersion(std::string v)
{
    // The epoch goes first, then the revision after the last '-', as the upstream part may hold
    // hyphens itself: "1.2+dfsg-3" becomes "1.2+dfsg" and then "1.2".
    const size_t colon = v.find(':');
    if (colon != std::string::npos)
        v.erase(0, colon + 1);
    const size_t dash = v.rfind('-');
    if (dash != std::string::npos)
        v.erase(dash);
    const size_t plus = v.find_first_of("+~");
    if (plus != std::string::npos)
        v.erase(plus);
    return v;
}

} // namespace

SystemFiles& SystemFilePaths()
{
    static SystemFiles files;
    return files;
}

bool GetKernelInfo(KernelInfo& info)
{
    utsname u{};
    if (uname(&u) != 0)
        return false;
    info = {u.sysname, u.release, u.machine};
    return true;
}

std::string OsReleaseValue(const std::string& key)
{
    std::ifstream in(SystemFilePaths().osRelease);
    std::string line, k, v;
    while (std::getline(in, line)) {
        if (!SplitField(line, '=', k, v) || k != key)
            continue;
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    }
    return {};
}

std::vector<std::string> ProcessorNames()
{
    std::ifstream in(SystemFilePaths().cpuInfo);
    std::vector<std::string> names;
    std::set<std::string> packages;
    std::string line, key, value, model, package;
    // Ends the block of one logical processor. Only the first named block of each physical id adds
    // a name, so eight blocks with id 0 give one; blocks without an id share the empty one.
    auto flush = [&] {
        if (!model.empty() && packages.insert(package).second)
            names.push_back(model);
        model.clear();
        package.clear();
    };
    while (std::getline(in, line)) {
        if (Trim(line).empty()) {
            flush();
            continue;
        }
        if (!SplitField(line, ':', key, value))
            continue;
        if (key == "model name")
            model = value;
        else if (key == "physical id")
            package = value;
    }
    // The last block may lack a blank line after it; if it was already flushed, the empty model
    // adds nothing.
    flush();
    return names;
}

uint64_t TotalMemoryBytes()
{
    std::ifstream in(SystemFilePaths().memInfo);
    std::string line, key, value;
    while (std::getline(in, line))
        if (SplitField(line, ':', key, value) && key == "MemTotal")
            return std::strtoull(value.c_str(), nullptr, 10) * 1024; // "16303220 kB"
    return 0;
}

std::string InstalledPackageVersion(const std::string& package)
{
    std::ifstream in(SystemFilePaths().dpkgStatus);
    std::string line, key, value, name, status, version;
    // The space before the word matters: "install ok installed" matches, "purge ok not-installed"
    // does not.
    auto match = [&] { return name == package && status.find(" installed") != std::string::npos; };
    while (std::getline(in, line)) {
        // A blank line ends a package's paragraph; deciding only here makes the order of its
        // fields irrelevant.
        if (line.empty()) {
            if (match())
                return UpstreamVersion(version);
            name.clear();
            status.clear();
            version.clear();
            continue;
        }
        // A leading space continues the previous field, so a colon in a description line is not
        // read as a new key.
        if (line[0] == ' ' || !SplitField(line, ':', key, value))
            continue;
        if (key == "Package")
            name = value;
        else if (key == "Status")
            status = value;
        else if (key == "Version")
            version = value;
    }
    return match() ? UpstreamVersion(version) : std::string();
}

bool CanReadPackageList()
{
    return std::ifstream(SystemFilePaths().dpkgStatus).is_open();
}

} // namespace zb
