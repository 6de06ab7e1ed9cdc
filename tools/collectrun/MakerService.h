// The maker's data service on the fake web server: the collection directive, the date file,
// a generated master list of any size, the code-check, split and version files. Tests, the
// collection driver and its benchmark start from it.
#pragma once

#include <string>

class CFakeWebServer;

class CMakerService {
public:
    explicit CMakerService(CFakeWebServer& web) : m_web(web) {}

    // Stock i: TOPIX for 0 (the newest day of the histories is read from it), else code
    // 1000 + i (i below 9000); prices around 1,000 yen.
    static std::string Code(int i);
    // One master line (28 fields); `valid` false marks the row as not holding a quote.
    static std::string MasterLine(int i, bool valid = true);
    // One code-check line (18 fields).
    static std::string Data2Line(const std::string& code);

    // A master list of `rows` stocks dated `dateLine`; rows from `valid` on are not valid.
    void ServeMaster(int rows, int valid, const std::string& dateLine, const std::string& path = kMasterPath);
    // The date file naming `dateLine` and the master list at `path`.
    void ServeDateFile(const std::string& dateLine, const std::string& path = kMasterPath);
    // The directive: the code-check list at data2, the split list and the master list to take
    // unchanged at their paths ("" leaves a key empty).
    void ServeDirective(const std::string& bunkatu = "", const std::string& master = "",
                        const std::string& data2 = kData2Path);
    // Any text of the service, sent as Shift_JIS.
    void ServeText(const std::string& path, const std::string& utf8);
    std::string Url(const std::string& path) const;

    static constexpr const char* kMasterPath = "/ZBData/ZBMaster.txt";
    static constexpr const char* kData2Path = "/ZBData/ZBData2.txt";
    static constexpr const char* kBunkatuPath = "/ZBData/ZBBunkatu.txt";

private:
    CFakeWebServer& m_web;
};
