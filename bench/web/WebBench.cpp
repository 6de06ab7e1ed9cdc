// Parsing speed of the day's quote sources: a full-size quote detail page (about 300 KB of
// markup around the landmarks, converted and parsed as the engine hands it over) and a
// 4,000-stock master list fetched from the local fake server and parsed into its buffer, and
// the same list parsed alone.

#include "core/ErrorReporter.h"
#include "core/VornHttpSettings.h"
#include "platform/Text.h"
#include "tests/web/DetailPages.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "web/ExtraDataBuf.h"
#include "web/ExtraWebData2.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// A stock page padded the way the portal's pages are: scripts and style blocks before the
// quote, a long body after it.
std::string FullSizePage(const std::string& origin)
{
    std::string page = zbtest::StockPage({}, origin);
    std::string head;
    while (head.size() < 150000) head += "<script>window.__DATA__ = {\"k\":\"値段\",\"v\":[1,2,3,4,5,6,7,8]};</script>";
    std::string tail;
    while (tail.size() < 150000) tail += "<li class=\"news\"><a href=\"/news/1\">ニュースの見出し</a></li>";
    page.insert(page.find("</head>"), head);
    page.insert(page.find("</main>"), tail);
    return page;
}

void DetailPage(CExtraWebData2& extra, CErrorReporter& reporter)
{
    CVornHttpSettings::Current().strPortalOrigin = "https://portal.test";
    const std::string page = FullSizePage("https://portal.test");
    CExtraDataBuf buf(MAX_ARRAY_J, 4, 4, &reporter);
    buf.SetData(CODE_J, 0, "7203");
    CParamHttp param;
    param.workKind = 23;
    param.m_downBuff = page;
    param.m_loadedSize = static_cast<uint32_t>(page.size());
    param.m_strConType = "text/html; charset=utf-8";
    param.m_pDataBuf = &buf;
    const int rounds = 500;
    const Clock::time_point t0 = Clock::now();
    int failures = 0;
    for (int i = 0; i < rounds; ++i) failures += extra.OnBrowseSuccess(&param) != 0;
    const double ms = MsSince(t0) / rounds;
    std::printf("detail page: %zu bytes, %.3f ms per page over %d pages (%d failed) [limit 2 ms: %s]\n",
                page.size(), ms, rounds, failures, ms < 2 && failures == 0 ? "met" : "NOT met");
}

void MasterList(CExtraWebData2& extra, CErrorReporter& reporter)
{
    CFakeWebServer web;
    CVornHttpSettings::Current().strMakerOrigin = web.Origin();
    std::string list = "2024/12/13\r\n";
    for (int i = 0; i < 4000; ++i)
        list += zb::Sprintf("%04d,x,東証PRM,銘柄名%04d,電気機器,2500,2490,2510,2480,1000000,10,0.4,A,B,100,1.1,12.5,60,"
                            "300.5,2800,電子部品の製造販売,5,1,40000000,-,-,1200,1100,\r\n",
                            1000 + i, i);
    web.AddPage("/master.csv", zb::Utf8ToCp932(list), "text/plain");
    const int rounds = 10;
    double best = 1e9, total = 0;
    for (int i = 0; i < rounds; ++i) {
        CExtraDataBuf buf(MAX_ARRAY_J, 4200, 50, &reporter);
        const Clock::time_point t0 = Clock::now();
        const bool ok = extra.BrowseZBMaster(&buf, web.Url("/master.csv"), 15, 20480, "bench");
        const double ms = MsSince(t0);
        if (!ok || buf.GetNowSize() != 4000) std::printf("master list: run %d failed\n", i);
        best = std::min(best, ms);
        total += ms;
    }
    std::printf("master list: 4000 lines, %zu bytes, download and parse %.1f ms best, %.1f ms mean of %d\n",
                list.size(), best, total / rounds, rounds);

    // The same list once its bytes arrived: the Shift_JIS text converted and parsed into the buffer.
    const std::string bytes = zb::Utf8ToCp932(list);
    std::vector<double> times;
    for (int i = 0; i < 20; ++i) {
        CExtraDataBuf buf(MAX_ARRAY_J, 4200, 50, &reporter);
        const Clock::time_point t0 = Clock::now();
        std::string text;
        const bool ok = extra.ToCharSet("shift_jis", text, bytes) && extra.ParseZBMaster(&buf, text);
        times.push_back(MsSince(t0));
        if (!ok || buf.GetNowSize() != 4000) std::printf("master list parse: run %d failed\n", i);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("master list: 4000 lines, parse only %.1f ms median, %.1f ms best of %zu [limit 50 ms: %s]\n",
                median, times.front(), times.size(), median < 50 ? "met" : "NOT met");
}

}  // namespace

int main()
{
    CErrorReporter reporter;
    CExtraWebData2 extra(1, nullptr, &reporter);
    DetailPage(extra, reporter);
    MasterList(extra, reporter);
    return 0;
}
