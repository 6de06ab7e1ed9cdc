/*
 * Translates stock codes into the forms other sites expect, builds the browser text the program
 * presents, measures elapsed time and looks up the versions of installed components.
 * ChangeSiteCode works from fixed tables chosen by site number. MakeFakeAgent prefers the user's
 * setting and otherwise builds a text once from the kernel and package probes, falling back to a
 * constant when they fail. The setting and the built text are shared by all instances, while the
 * index names, the reporter and the start time belong to one object. TimeMeasureStart has to run
 * before TimeMeasureEnd.
 */
#include "core/VornTool.h"

#include "core/ErrorReporter.h"
#include "core/VornWmi.h"
#include "platform/SystemInfo.h"
#include "platform/Text.h"

#include <atomic>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <deque>
#include <mutex>
#include <set>
#include <vector>

using zb::Sprintf;

namespace {

// One hit among the words is enough. Rules are tried in table order and the first hit wins, so the
// position of a rule is part of its meaning.
struct MarketRule {
    std::vector<const char*> words; // the market text contains one of them
    const char* suffix;
};

// The three index codes replace the whole code, whereas a rule only appends its suffix to it.
struct SiteRules {
    const char* nikkei;
    const char* topix;
    const char* jasdaq;
    std::vector<MarketRule> rules;
};

// Half-width and full-width forms are both listed because the search compares bytes and does not
// treat them as equal. RulesOf copies these lists into its tables on its first call, so that call
// must come after this file's static initialisation.
const std::vector<const char*> kJasdaqWords = {"J", "Ｊ", "店", "ＮＥ", "NE"};
const std::vector<const char*> kHerculesWords = {"H", "Ｈ", "ヘ"};

const SiteRules& RulesOf(int site)
{
    static const SiteRules site2{"N225", "TOPX", "JSD",
                                 {{{"東", "マ"}, ".T"}, {{"大"}, ".OS"}, {kJasdaqWords, ".T"}}};
    static const SiteRules site4{"101", "151", "190",
                                 {{{"東", "マ"}, "/T"},
                                  {{"大"}, "/O"},
                                  {{"名"}, "/M"},
                                  {{"札"}, "/S"},
                                  {{"福"}, "/FK"},
                                  {kJasdaqWords, "/JQ"},
                                  {kHerculesWords, "/NG"}}};
    // With no market rules, a stock code for this site comes back unchanged.
    static const SiteRules site5{"100000018", "TOPIX", "INDEX0000&FormatAs=Index", {}};
    // Here the "J" rule stands before the "東" rule, so a market text holding both gets "&ba=9"; in
    // the site 4 table "東" comes first and the same text gets "/T".
    static const SiteRules site6{"", "", "",
                                 {{{"J", "Ｊ"}, "&ba=9"},
                                  {{"東", "マ"}, "&ba=1"},
                                  {{"大"}, "&ba=2"},
                                  {{"名"}, "&ba=3"},
                                  {{"札"}, "&ba=8"},
                                  {{"福"}, "&ba=6"},
                                  {kHerculesWords, "&ba=7"}}};
    static const SiteRules site7{".N225", ".TOPX", ".JSD", {{{"東", "マ"}, ".T"}, {{"名"}, ".NG"}}};
    static const SiteRules site8{"n225", "topix", "jds",
                                 {{{"東", "マ"}, ".T"},
                                  {{"大"}, ".OS"},
                                  {kJasdaqWords, ".T"},
                                  {kHerculesWords, ".OJ"},
                                  {{"名"}, ".NG"}}};
    static const SiteRules portal{"998407.O", "998405.T", "23337.T",
                                  {{{"東", "マ", "プライム", "スタンダード", "グロース"}, ".T"},
                                   {{"大"}, ".O"},
                                   {{"名"}, ".N"},
                                   {{"札"}, ".S"},
                                   {{"福"}, ".F"},
                                   {kJasdaqWords, ".T"},
                                   {kHerculesWords, ".J"}}};
    switch (site) {
    case 2: return site2;
    case 4: return site4;
    case 5: return site5;
    case 6: return site6;
    case 7: return site7;
    case 8: return site8;
    // An unlisted site number gets the portal's table. Site 10 does not come here, since
    // ChangeSiteCode handles it beforehand.
    default: return portal;
    }
}

// UTF-8 never holds an ASCII byte inside a multi-byte character, so a plain search never
// matches half a character.
bool Contains(const std::string& text, const char* word) { return text.find(word) != std::string::npos; }

// Site 10 addresses a stock by a market parameter of its own.
std::string MarketLetter(const std::string& code, const std::string& market)
{
    // The codes with a parameter of their own count only within this market: "8301" gives "1108"
    // here, but "s" when the text names only "札". An empty result means that no market was
    // recognised.
    if (Contains(market, "東")) {
        if (code == "8301")
            return "1108";
        if (code == "9282" || code == "9284" || code == "9285" || code == "9286" || code == "9287")
            return "1193";
        return "t";
    }
    if (Contains(market, "札"))
        return "s";
    if (Contains(market, "名"))
        return "m";
    if (Contains(market, "福"))
        return "f";
    return {};
}

uint32_t TickCount()
{
    using namespace std::chrono;
    // The steady clock is unaffected by changes of the system time. The value wraps after 2^32 ms,
    // about 49.7 days, and unsigned subtraction still gives the right span across one wrap: from
    // 4294967290 to 4 is 10 ms.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The first two dot-separated parts; the part after the last dot is never taken.
std::string ShortVersion(const std::string& full)
{
    std::string shortForm;
    size_t pos = 0;
    // A part counts only when a dot follows it: "5.15.0-91" gives "5.15", "6.1" gives just "6",
    // and a text without a dot gives an empty result.
    for (int parts = 0; parts < 2; ++parts) {
        const size_t dot = full.find('.', pos);
        if (dot == std::string::npos)
            break;
        shortForm += (shortForm.empty() ? "" : ".") + full.substr(pos, dot - pos);
        pos = dot + 1;
    }
    return shortForm;
}

// Guards g_agentSetting, which any instance may read or change.
std::mutex g_agentMutex;
std::string g_agentSetting;

// Edge on Linux: the Debian package of Microsoft's repository.
constexpr const char* kEdgePackage = "microsoft-edge-stable";
// The WebKitGTK libraries that show web pages in the program, newest first.
constexpr const char* kWebKitPackages[] = {"libwebkitgtk-6.0-4", "libwebkit2gtk-4.1-0", "libwebkit2gtk-4.0-37"};

} // namespace

CVornTool::CVornTool(CErrorReporter* pErr) : m_pErr(pErr)
{
    // A reporter passed in is kept as a plain pointer and must outlive this object; one created
    // here is owned through m_pOwnErr.
    if (!m_pErr) {
        m_pOwnErr = std::make_unique<CErrorReporter>();
        m_pErr = m_pOwnErr.get();
        m_fOwnErr = true;
    }
    InitIndexNames();
}

CVornTool::~CVornTool() = default;

void CVornTool::InitIndexNames()
{
    m_strIdxNikkei = "NIKKEI_AVE";
    m_strIdxTopix = "TOPIX";
    m_strIdxJasdaq = "JASDAQ";
    m_strIdxJpx400 = "JPX400";
}

bool CVornTool::IsIndex(const std::string& code) const
{
    return code == m_strIdxNikkei || code == m_strIdxTopix || code == m_strIdxJasdaq || code == m_strIdxJpx400;
}

std::string CVornTool::ChangeSiteCode(const std::string& code, const std::string& market, int site)
{
    if (site == 10) {
        if (code == m_strIdxNikkei)
            return "N225";
        if (code == m_strIdxTopix)
            return "TOPX";
        const std::string letter = MarketLetter(code, market);
        if (letter.empty())
            m_pErr->Report(ZB_HERE, "CVornTool::ChangeSiteCode",
                           Sprintf("unknown 市場:%s code:%s", market.c_str(), code.c_str()), false);
        return code + "&market=" + letter;
    }
    // Index names are settled before the market is looked at, so an index never gets a market
    // suffix. For the portal, "7203" with "東証" becomes "7203.T"; an empty or unmatched market
    // leaves the code bare.
    const SiteRules& rules = RulesOf(site);
    if (code == m_strIdxNikkei)
        return rules.nikkei;
    if (code == m_strIdxTopix)
        return rules.topix;
    if (code == m_strIdxJasdaq)
        return rules.jasdaq;
    if (market.empty())
        return code;
    for (const MarketRule& rule : rules.rules)
        for (const char* word : rule.words)
            if (Contains(market, word))
                return code + rule.suffix;
    return code;
}

void CVornTool::SetUserAgentSetting(const std::string& agent)
{
    std::lock_guard lock(g_agentMutex);
    g_agentSetting = agent;
}

std::string CVornTool::GetUserAgentSetting()
{
    // The lock is held while the copy to return is made, so a concurrent change cannot disturb it.
    std::lock_guard lock(g_agentMutex);
    return g_agentSetting;
}

const char* const CVornTool::kFallbackAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Safari/605.1.15";

std::string CVornTool::MakeFakeAgent()
{
    // Read on each call and ahead of the cached text, so a changed setting takes effect at once.
    const std::string setting = GetUserAgentSetting();
    if (!setting.empty())
        return setting;
    // The text depends only on the machine: work it out once.
    static std::once_flag once;
    static std::string agent;
    // Probe failures are reported through the reporter of whichever instance gets here first. An
    // empty result is kept too, and later calls then return the fallback without probing again.
    std::call_once(once, [this] { agent = MakeDefaultAgent(); });
    return agent.empty() ? kFallbackAgent : agent;
}

std::string CVornTool::MakeDefaultAgent()
{
    std::string nt, longText;
    zb::KernelInfo kernel;
    if (!GetOSVersion(nt, longText) || !zb::GetKernelInfo(kernel))
        return {};
    const std::string start = "Mozilla/5.0 (X11; Linux " + kernel.machine + ") ";
    std::string edge;
    if (GetEdgeVersion(edge)) {
        const std::string version = edge.substr(4); // after "Edg/"
        const std::string major = version.substr(0, version.find('.'));
        return start + "AppleWebKit/537.36 (KHTML, like Gecko) Chrome/" + major + ".0.0.0 Safari/537.36 " + edge;
    }
    std::string full, shortForm;
    // Only the presence of the engine matters here; neither version text goes into the result.
    if (!GetIEVersion(full, shortForm))
        return {};
    // WebKitGTK's own text names the WebKit version its pages are compatible with.
    return start + "AppleWebKit/605.1.15 (KHTML, like Gecko) Safari/605.1.15";
}

void CVornTool::TimeMeasureStart()
{
    // Two clocks are recorded: the date for the start and end times shown, the tick for the
    // milliseconds.
    m_dtStart = CDateTime::Now();
    m_dwStartTick = TickCount();
}

void CVornTool::TimeMeasureEnd(const std::string& file, int line, const std::string& func, bool showBox)
{
    // Taken first, so that building the message does not count towards the measured time.
    const uint32_t tick = TickCount();
    const CDateTime end = CDateTime::Now();
    // The difference is in days, so 86400 turns it into seconds, rounded to absorb floating-point
    // error: 0.0423611 becomes 3660, shown as 01:01:00. The absolute value keeps it positive if
    // the system clock was set back in between.
    const long long span = std::llabs(std::llround((end - m_dtStart) * 86400.0));
    const std::string message = Sprintf("%s(%d) : %s\n", file.c_str(), line, func.c_str())
        + "開始時刻:" + m_dtStart.Format("%Y/%m/%d %H:%M:%S") + "\n"
        + "終了時刻:" + end.Format("%Y/%m/%d %H:%M:%S") + "\n"
        + Sprintf("所要時間:%02d:%02d:%02d\n", static_cast<int>(span / 3600 % 24), static_cast<int>(span / 60 % 60),
                  static_cast<int>(span % 60))
        + Sprintf("所要時間:%u(ms)\n", tick - m_dwStartTick);
    m_pErr->Report(ZB_HERE, "CVornTool::TimeMeasureEnd", message, showBox);
}

// The probes ask often (every client text, the about box); a package list that cannot be read
// is told once a run for each file.
bool CVornTool::PackageListReadable(const char* pszFunc)
{
    if (zb::CanReadPackageList())
        return true;
    static std::mutex s_mutex;
    static std::set<std::string> s_told;
    const std::string path = zb::SystemFilePaths().dpkgStatus;
    std::lock_guard lock(s_mutex);
    // insert tells whether the path is new, so only the first failure for it reports, while the
    // caller gets false each time.
    if (s_told.insert(path).second)
        m_pErr->Report(ZB_HERE, pszFunc, "インストール済みパッケージの一覧 " + path + " を読めません。", false);
    return false;
}

bool CVornTool::GetEdgeVersion(std::string& strVersion)
{
    const std::string version = zb::InstalledPackageVersion(kEdgePackage);
    if (version.empty()) {
        // A browser that is not installed is the usual answer, not a failure.
        PackageListReadable("CVornTool::GetEdgeVersion");
        return false;
    }
    // MakeDefaultAgent cuts this prefix off by its length, so the two must change together. On
    // failure strVersion is left untouched.
    strVersion = "Edg/" + version;
    return true;
}

bool CVornTool::GetIEVersion(std::string& strFull, std::string& strShort)
{
    std::string version;
    // The first package found ends the lookups, and the list order makes that the newest one.
    for (const char* package : kWebKitPackages)
        if (version.empty())
            version = zb::InstalledPackageVersion(package);
    if (version.empty()) {
        // An unreadable list says nothing about whether the engine is installed, so it returns
        // before the "not installed" message is used up.
        if (!PackageListReadable("CVornTool::GetIEVersion"))
            return false;
        // Asked by the about box and by every client text: a missing engine is told once a run,
        // in the log, not by a box each time.
        static std::atomic<bool> s_bReported{false};
        // exchange returns the previous value, so just one of several threads arriving together
        // reports.
        if (!s_bReported.exchange(true))
            m_pErr->Report(ZB_HERE, "CVornTool::GetIEVersion",
                           "WebKitGTK (libwebkit2gtk) がインストールされていません。ブラウザ表示は使えません。", false);
        return false;
    }
    strFull = version;
    strShort = "MSIE " + ShortVersion(version);
    return true;
}

bool CVornTool::GetMDACVersion(std::string& strFull, std::string& strShort)
{
    // The version is that of the SQLite library loaded at run time. "3.45.1" is shortened to
    // "3.45", a version with a single dot is kept whole, and one without a dot gives "0".
    strFull = sqlite3_libversion();
    const size_t first = strFull.find('.');
    const size_t second = first == std::string::npos ? first : strFull.find('.', first + 1);
    if (first == std::string::npos)
        strShort = "0";
    else
        strShort = second == std::string::npos ? strFull : strFull.substr(0, second);
    return true;
}

bool CVornTool::GetOSVersion(std::string& strNt, std::string& strLong)
{
    zb::KernelInfo kernel;
    if (!zb::GetKernelInfo(kernel)) {
        m_pErr->ReportLastError(ZB_HERE, "CVornTool::GetOSVersion", "err:GetVersionEx");
        return false;
    }
    // The added dot lets ShortVersion take the last part as well: release "6.1" gives "6.1"
    // instead of "6", and "5.15.0-91" still gives "5.15".
    strNt = kernel.sysname + " " + ShortVersion(kernel.release + ".");
    strLong = kernel.sysname + " " + kernel.release;
    return true;
}

bool CVornTool::GetOSVersion2(std::string& strName, std::string& strVersion)
{
    strName.clear();
    strVersion.clear();
    CVornWmi wmi(m_pErr);
    if (!wmi.Init()) {
        m_pErr->Report(ZB_HERE, "CVornTool::GetOSVersion2", "err:Init", false);
        return false;
    }
    // Each query reports its own failure and the function then returns at once. Parts already
    // stored stay in the outputs, so these are complete only when the result is true.
    auto query = [&](const char* property, std::deque<std::string>& values) {
        if (wmi.GetWbemData2("Win32_OperatingSystem", property, values))
            return true;
        m_pErr->Report(ZB_HERE, "CVornTool::GetOSVersion2", "err:GetWbemData2", false);
        return false;
    };
    std::deque<std::string> values;
    if (!query("Caption", values))
        return false;
    // With several values the last one becomes the name, whereas the architecture values below are
    // all appended to it.
    for (const std::string& value : values)
        strName = value;
    if (!query("OSArchitecture", values))
        return false;
    for (const std::string& value : values)
        strName += " " + value;
    if (!query("Version", values))
        return false;
    for (const std::string& value : values)
        strVersion = value;
    return true;
}
