// A program folder with a fresh main database, the history files, a profile of the current
// version and scripted user services: what the chart document tests, the probe's test and the
// benchmark start from.
#pragma once

#include "app/model/ZembraxAppCore.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "tests/support/TempDir.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace zbtest {

struct SFixtureBar {
    double open, high, low, close;
    int64_t volume;
};

// `count` weekdays of bars of `code` ending on 2026/12/11 in the history files, oldest first;
// bar(i) gives bar i.
template <class BarOf>
void AddHistBars(CHistDB& hist, const std::string& code, int count, BarOf bar)
{
    CDaoDatabase db;
    db.Open(hist.GetHistDBPath(code));
    CJetTransaction tr(db);
    CJetStatement st = db.Prepare("INSERT INTO data (code, \"date\", valend, valstart, valhight, vallow, sell) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)");
    double day = CDateTime(2026, 12, 11).GetDate();
    int done = 0;
    for (; done < count; --day) {
        const int weekday = CDateTime(day).GetDayOfWeek();
        if (weekday == 1 || weekday == 7)
            continue;
        const SFixtureBar b = bar(count - 1 - done);
        st.Bind(1, code);
        st.Bind(2, CJetValue::Date(day));
        st.Bind(3, b.close);
        st.Bind(4, b.open);
        st.Bind(5, b.high);
        st.Bind(6, b.low);
        st.Bind(7, static_cast<int64_t>(b.volume));
        st.Execute();
        st.Reset();
        ++done;
    }
    tr.Commit();
}

// The history files of the program folder `core` names, made and opened for it, holding 120
// rising bars of 1000 and 1001 (what the dialogs that read prices find).
inline std::unique_ptr<CHistDB> TwoStocksHistory(CZembraxAppCore& core)
{
    std::filesystem::create_directories(core.m_strHistDir);
    auto pHist = std::make_unique<CHistDB>();
    pHist->MakeHistDBJ();
    core.m_pHistDB = pHist.get();
    for (const char* code : {"1000", "1001"})
        AddHistBars(*pHist, code, 120, [](int i) {
            const double c = 1000.0 + i;
            return SFixtureBar{c, c + 10, c - 10, c, 1000LL * (i + 1)};
        });
    return pHist;
}

class CChartFolder {
public:
    CChartFolder() : m_dir(true), m_core(std::make_unique<CZembraxAppCore>())
    {
        SetAppCore(m_core.get());
        if (!m_core->CheckDataBase() || !m_core->AddMdbTable(m_core->m_strMdbPath))
            throw std::runtime_error("main database");
        std::filesystem::create_directories(m_core->m_strHistDir);
        m_hist = std::make_unique<CHistDB>();
        if (!m_hist->MakeHistDBJ())
            throw std::runtime_error("history files");
        m_core->m_pHistDB = m_hist.get();
        CProfileStore().WriteString("Info", "Ver.", "1.98y");
    }
    ~CChartFolder()
    {
        m_core->m_pHistDB = nullptr;
        m_hist.reset();
        SetAppCore(nullptr);
    }
    CChartFolder(const CChartFolder&) = delete;
    CChartFolder& operator=(const CChartFolder&) = delete;

    // `count` weekdays of bars of `code` ending on 2026/12/11, oldest first; bar(i) gives bar i.
    template <class BarOf>
    void AddBars(const std::string& code, int count, BarOf bar)
    {
        AddHistBars(*m_hist, code, count, bar);
    }
    // Bars with closes 1000 + i, high +10, low -10, volume 1000 * (i + 1).
    void AddRising(const std::string& code, int count)
    {
        AddBars(code, count, [](int i) {
            const double c = 1000.0 + i;
            return SFixtureBar{c, c + 10, c - 10, c, 1000LL * (i + 1)};
        });
    }
    void Execute(const std::string& sql, const std::vector<CJetValue>& params = {})
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute(sql, params);
    }

    CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_core;
    std::unique_ptr<CHistDB> m_hist;
};

} // namespace zbtest
