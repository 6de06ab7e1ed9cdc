// Points the system description at fixture files for one test and back afterwards.
#pragma once

#include "platform/SystemInfo.h"
#include "support/TempDir.h"

#include <fstream>

// The paths are one object for the whole process, changed in place, so of two fixtures alive
// together the later one must end first.
class CSystemFixture {
public:
    // The paths are copied before the body overwrites them.
    CSystemFixture() : m_saved(zb::SystemFilePaths())
    {
        zb::SystemFiles& files = zb::SystemFilePaths();
        files.osRelease = m_dir.File("os-release");
        files.cpuInfo = m_dir.File("cpuinfo");
        files.memInfo = m_dir.File("meminfo");
        files.dpkgStatus = m_dir.File("status");
        Write("os-release", "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
        // Three processors in two packages: the first two share physical id 0, so a list by
        // package has two names.
        Write("cpuinfo", "processor\t: 0\nmodel name\t: CPU A\nphysical id\t: 0\n\n"
                         "processor\t: 1\nmodel name\t: CPU A\nphysical id\t: 0\n\n"
                         "processor\t: 2\nmodel name\t: CPU B\nphysical id\t: 1\n\n");
        Write("meminfo", "MemTotal:       16303220 kB\nMemFree:         1000 kB\n");
        Write("status", "");
    }
    ~CSystemFixture() { zb::SystemFilePaths() = m_saved; }

    // One installed package per entry of the dpkg status file.
    void Packages(std::initializer_list<std::pair<const char*, const char*>> packages)
    {
        // A removed package whose entry remains; a reader that ignores the status line would count
        // it as installed.
        std::string text = "Package: other\nStatus: deinstall ok config-files\nVersion: 1.0\n\n";
        for (const auto& [name, version] : packages)
            text += std::string("Package: ") + name + "\nStatus: install ok installed\nDescription: x\n more\nVersion: "
                + version + "\n\n";
        // Each call replaces the whole file, so packages from an earlier call are gone.
        Write("status", text);
    }

    void Write(const std::string& name, const std::string& text) { std::ofstream(m_dir.File(name)) << text; }

private:
    zbtest::CTempDir m_dir;
    zb::SystemFiles m_saved;
};
