// chart-probe: loads one chart of a program folder as a chart window would and prints what it
// holds (bars, axes, compare lines, trades, drawn objects).
//
//   chart-probe FOLDER CODE [PERIOD] [--mode N] [--cmp CODE:BASE]... [--regist GROUP] [--trades GROUP]
//
// PERIOD 0 daily (default), 1 weekly, 2 monthly; --mode 3 reads CODE as a daily-bar CSV file.
// Nothing in the folder is changed.
#include "app/model/ZembraxAppCore.h"
#include "chart/model/ChartDocData.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "tools/chartprobe/ChartProbe.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr, "usage: chart-probe FOLDER CODE [PERIOD] [--mode N] [--cmp CODE:BASE]... "
                         "[--regist GROUP] [--trades GROUP]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    setenv("ZEMBRAX_HOME", argv[1], 1);
    CZembraxAppCore core;
    SetAppCore(&core);
    CHistDB hist;
    core.m_pHistDB = &hist;
    {
        const CProfileStore profile;
        core.m_settings.m_Port.m_nDisp = profile.GetInt("Port", "Disp", 1);
        core.m_settings.m_nFirstP = profile.GetInt("Config", "FirstP", 0);
    }

    CChartDocData doc;
    const std::string code = argv[2];
    int mode = CChartDocData::READ_BOARD;
    int period = 0;
    int cmp = 0;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--mode" && hasValue) {
            mode = std::atoi(argv[++i]);
        } else if (arg == "--regist" && hasValue) {
            doc.m_nRegistGroup = std::atoi(argv[++i]);
        } else if (arg == "--trades" && hasValue) {
            mode = CChartDocData::READ_TRADES;
            doc.m_nTradeGroup = std::atoi(argv[++i]);
        } else if (arg == "--cmp" && hasValue && cmp < CChartDocData::kCompareSlots) {
            const std::string strCompare = argv[++i];   // CODE:BASE
            const size_t colon = strCompare.find(':');
            doc.m_bCmp[cmp] = 1;
            doc.m_strCmpCode[cmp] = strCompare.substr(0, colon);
            doc.m_nCmpBase = colon == std::string::npos ? 0 : std::atoi(strCompare.c_str() + colon + 1);
            ++cmp;
        } else if (i == 3 && arg.size() == 1 && arg[0] >= '0' && arg[0] <= '2') {
            period = arg[0] - '0';
        } else {
            return Usage();
        }
    }
    doc.m_param.SelectPeriod(period);
    doc.m_listCodes.push_back(code);
    doc.m_listNames.emplace_back();
    const bool loaded = doc.LoadChart(code, mode);
    if (loaded)
        std::fputs(ChartProbeReport(doc).c_str(), stdout);
    else
        std::fprintf(stderr, "chart-probe: %s cannot be loaded\n", code.c_str());
    core.m_pHistDB = nullptr;
    SetAppCore(nullptr);
    return loaded ? 0 : 1;
}
