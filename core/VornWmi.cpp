/*
 * Answers property queries in the style of the Windows management service from a snapshot held in
 * memory. Init gathers the kernel, distribution, processor and memory facts into m_classes, a map
 * from lower-case class name to a list of instances, each a map of property names to text.
 * GetWbemData2 only looks things up there, so its answers stay as they were at Init. A failed
 * class lookup drops the snapshot, and Init must then run again before the next query.
 */
#include "core/VornWmi.h"

#include "core/ErrorReporter.h"
#include "platform/SystemInfo.h"

#include <cerrno>

namespace {

// The error of a class that does not exist, as the management service gives it.
constexpr HRESULT WBEM_E_INVALID_CLASS = static_cast<HRESULT>(0x80041010u);
// Given for a query made while no snapshot is held.
constexpr HRESULT WBEM_E_FAILED = static_cast<HRESULT>(0x80041001u);

// "x86_64" and "aarch64" contain "64"; s390x is 64-bit without saying so, hence its own test;
// "i686" gives "32-bit".
std::string Architecture(const std::string& machine)
{
    return machine.find("64") != std::string::npos || machine == "s390x" ? "64-bit" : "32-bit";
}

} // namespace

// A reporter passed in is not owned and must outlive this object.
CVornWmi::CVornWmi(CErrorReporter* pErr) : m_pErr(pErr)
{
    if (!m_pErr) {
        m_pOwnErr = std::make_unique<CErrorReporter>();
        m_pErr = m_pOwnErr.get();
        m_fOwnErr = true;
    }
}

CVornWmi::~CVornWmi() { Release(); }

bool CVornWmi::Init()
{
    // Dropped first, so a failed Init leaves no older snapshot to answer from.
    Release();
    zb::KernelInfo kernel;
    if (!zb::GetKernelInfo(kernel)) {
        m_pErr->ReportHResult(errno, ZB_HERE, "CVornWmi::Init", "err:ConnectServer");
        return false;
    }
    std::string caption = zb::OsReleaseValue("PRETTY_NAME");
    if (caption.empty())
        caption = kernel.sysname;
    // Class and property keys must be lower case, because GetWbemData2 lowers the names it is
    // asked for.
    m_classes["win32_operatingsystem"] = {{
        {"caption", caption},
        {"name", zb::OsReleaseValue("NAME")},
        {"version", kernel.release},
        {"osarchitecture", Architecture(kernel.machine)},
        {"buildnumber", zb::OsReleaseValue("VERSION_ID")},
        {"manufacturer", zb::OsReleaseValue("NAME")},
    }};
    // The lookup creates the entry even if no processor is listed, so the class stays known and a
    // query succeeds with no values.
    std::vector<Instance>& processors = m_classes["win32_processor"];
    for (const std::string& name : zb::ProcessorNames())
        processors.push_back({{"name", name}});
    const uint64_t memory = zb::TotalMemoryBytes();
    // An amount of 0 is stored as empty text, not as "0".
    m_classes["win32_computersystem"] = {{
        {"totalphysicalmemory", memory ? std::to_string(memory) : std::string()},
    }};
    m_bConnected = true;
    return true;
}

bool CVornWmi::GetWbemData2(const std::string& className, const std::string& propName,
                            std::deque<std::string>& values)
{
    // Changes ASCII letters only, whatever the locale: "Win32_Processor" becomes
    // "win32_processor".
    auto lower = [](std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return s;
    };
    const std::string note = "(" + className + ":" + propName + ")";
    if (!m_bConnected) {
        m_pErr->ReportHResult(WBEM_E_FAILED, ZB_HERE, "CVornWmi::GetWbemData2", "err:CreateInstanceEnum" + note);
        return false;
    }
    auto it = m_classes.find(lower(className));
    if (it == m_classes.end()) {
        m_pErr->ReportHResult(WBEM_E_INVALID_CLASS, ZB_HERE, "CVornWmi::GetWbemData2",
                              "err:CreateInstanceEnum" + note);
        Release();
        return false;
    }
    // Cleared only once the class is found, so a failed query leaves the caller's values
    // untouched.
    values.clear();
    const std::string prop = lower(propName);
    for (const Instance& instance : it->second) {
        auto value = instance.find(prop);
        values.push_back(value != instance.end() ? value->second : std::string());
    }
    return true;
}

void CVornWmi::Release()
{
    m_classes.clear();
    m_bConnected = false;
}
