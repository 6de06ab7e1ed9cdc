// Reads one property of every instance of a management class ("Win32_OperatingSystem",
// "Win32_Processor", "Win32_ComputerSystem"), answered from what Linux tells: the kernel,
// /etc/os-release, /proc/cpuinfo and /proc/meminfo.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CErrorReporter;

class CVornWmi {
public:
    // Without a reporter the object reports through a private one.
    explicit CVornWmi(CErrorReporter* pErr = nullptr);
    virtual ~CVornWmi();
    CVornWmi(const CVornWmi&) = delete;
    CVornWmi& operator=(const CVornWmi&) = delete;

    // Takes a snapshot of the machine's description; false (reported) when the kernel
    // cannot be asked.
    bool Init();
    // One value per instance of the class, in order; an instance without the property gives
    // an empty value. False (reported, connection released) for an unknown class or before Init.
    bool GetWbemData2(const std::string& className, const std::string& propName, std::deque<std::string>& values);
    // Drops the snapshot; harmless when there is none.
    void Release();

private:
    using Instance = std::map<std::string, std::string>;

    bool m_fOwnErr = false;
    CErrorReporter* m_pErr = nullptr;
    std::unique_ptr<CErrorReporter> m_pOwnErr;
    bool m_bConnected = false;
    std::map<std::string, std::vector<Instance>> m_classes;
};
