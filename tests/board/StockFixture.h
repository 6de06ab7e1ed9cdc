// A program folder with a fresh main database, the settings at their defaults and a table of
// stocks of any size: what the board tests and benchmarks start from.
#pragma once

#include "app/model/ProfileLoader.h"
#include "app/model/SettingsMigration.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProfileStore.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace zbtest {

// The stock of row i: code 1000 + i, a name that is sometimes wider than a tile, prices
// around 1,000 yen whose change runs through every change class.
struct SFixtureStock {
    std::string code, name;
    double close, open, high, low, diff, ratio;
    long long volume;
};

inline SFixtureStock FixtureStock(int i)
{
    SFixtureStock s;
    char code[16];
    std::snprintf(code, sizeof code, "%d", 1000 + i);
    s.code = code;
    s.name = (i % 3 == 0) ? "トヨタ自動車" + std::to_string(i) : "株" + std::to_string(i);
    s.ratio = (i % 41 - 20) * 1.5;               // -30 % .. +30 %
    s.close = 1000 + (i % 50) * 10;
    s.diff = std::round(s.close * s.ratio / (100 + s.ratio));
    s.open = s.close - (i % 5 - 2) * 10;          // bodies up and down
    s.high = std::max(s.open, s.close) + 20;
    s.low = std::min(s.open, s.close) - 20;
    s.volume = 1000LL * i;
    return s;
}

// Starts the databases as the program does and, with bSettings, loads the settings with their
// defaults (the first load writes every entry and takes a while). Returns the settings loader's
// status, 1 without settings.
inline int StartDatabases(CZembraxAppCore& core, bool bSettings = true)
{
    if (!core.CheckDataBase())
        return -1;
    core.AddMdbTable(core.m_strMdbPath);
    if (!bSettings)
        return 1;
    CProfileStore store;
    CSettingsMigration migration(store, core.m_strMdbPath, core.m_errReporter);
    CProfileLoader loader(store, core.m_settings, migration,
                          {core.m_strVersion, core.m_strAppDir, core.m_strMdbPath, core.m_bNewDatabase});
    return loader.LoadProfile();
}

inline void FillStocks(const std::string& strMdbPath, int nCount)
{
    CDaoDatabase db;
    db.Open(strMdbPath);
    CJetTransaction tr(db);
    db.Execute("DELETE FROM code");
    for (int i = 0; i < nCount; ++i) {
        const SFixtureStock s = FixtureStock(i);
        db.Execute("INSERT INTO code (code, name, field, market, ratio, diff, valend, sell, valstart, valhight, "
                   "vallow) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {s.code, s.name, std::string("輸送用機器"), std::string("東証P"), s.ratio, s.diff, s.close,
                    s.volume, s.open, s.high, s.low});
    }
    tr.Commit();
}

} // namespace zbtest
