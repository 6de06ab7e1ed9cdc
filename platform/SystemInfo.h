// What Linux tells about the machine: kernel, distribution, processors, memory and the
// installed Debian packages. The files read are settable so that tests can supply their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb {

struct SystemFiles {
    std::string osRelease = "/etc/os-release";
    std::string cpuInfo = "/proc/cpuinfo";
    std::string memInfo = "/proc/meminfo";
    std::string dpkgStatus = "/var/lib/dpkg/status";
};

// The files in use (process-wide).
SystemFiles& SystemFilePaths();

struct KernelInfo {
    std::string sysname; // "Linux"
    std::string release; // "6.1.0-18-amd64"
    std::string machine; // "x86_64"
};
// False (errno set) when the kernel cannot be asked.
bool GetKernelInfo(KernelInfo& info);

// A value of os-release ("PRETTY_NAME", ...) without its quotes; empty when absent.
std::string OsReleaseValue(const std::string& key);
// The model name of each physical processor package, in order.
std::vector<std::string> ProcessorNames();
// Total physical memory in bytes; 0 when unknown.
uint64_t TotalMemoryBytes();
// The upstream version ("2.42.2" of "2.42.2-1~deb12u1") of an installed Debian package;
// empty when it is not installed.
std::string InstalledPackageVersion(const std::string& package);
// False when the list of installed packages cannot be read: then no package counts as installed.
bool CanReadPackageList();

} // namespace zb
