// A program folder with a fresh main database and a small table of stocks whose values the
// screening tests choose row by row.
#pragma once

#include "app/model/ZembraxAppCore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// Gives a screening test its own program folder, an application core registered through
// SetAppCore, and a main database prepared by CheckDataBase and AddMdbTable. AddStocks turns
// SStockRow values into rows of the code table through Execute, which opens a connection of its
// own for each statement.
struct SStockRow {
    std::string code, name, field, market;
    double valend, diff, valstart;
    long long sell;
    CJetValue unit;
    std::string composition;
    double dividend;
};

class ScreenFixture : public ::testing::Test {
protected:
    ScreenFixture() : m_dir(true), m_core(std::make_unique<CZembraxAppCore>())
    {
        SetAppCore(m_core.get());
        EXPECT_TRUE(m_core->CheckDataBase());
        m_core->AddMdbTable(m_core->m_strMdbPath);
    }
    // The body runs before the members are destroyed, so the registered pointer is cleared while
    // the core still exists.
    ~ScreenFixture() override { SetAppCore(nullptr); }

    void Execute(const std::string& sql, const std::vector<CJetValue>& params = {})
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute(sql, params);
    }
    void AddStocks(const std::vector<SStockRow>& rows)
    {
        // The high and low are derived from the close: valend 500 gives 510 and 490. The ratio is
        // 1.5 for all stocks.
        for (const SStockRow& r : rows)
            Execute("INSERT INTO code (code, name, field, market, ratio, valend, diff, valstart, valhight, vallow, "
                    "sell, unit, composition, dividend) VALUES (?, ?, ?, ?, 1.5, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {r.code, r.name, r.field, r.market, r.valend, r.diff, r.valstart, r.valend + 10,
                     r.valend - 10, r.sell, r.unit, r.composition, r.dividend});
    }

    zbtest::CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_core;
};
