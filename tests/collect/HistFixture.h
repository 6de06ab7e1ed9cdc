// A program folder of its own with a main database, a few stocks in table code, the history
// files and scripted user services: what the import and download tests start from.
#pragma once

#include "app/model/ZembraxAppCore.h"
#include "db/hist/AddWarning.h"
#include "db/hist/HistDB.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace zbtest {

// Bar fills this by position from its SELECT list, so the two orders must match. The volume is 64
// bits wide because tests store values such as 5000000000.
struct SStoredBar {
    double open, high, low, close;
    long long volume;
};

class CHistFixture : public ::testing::Test {
protected:
    // The expectations here don't stop the set-up: a failed one is recorded and the constructor
    // runs on.
    CHistFixture() : m_dir(true), m_pCore(std::make_unique<CZembraxAppCore>())
    {
        SetAppCore(m_pCore.get());
        EXPECT_TRUE(m_pCore->CheckDataBase());
        m_pCore->AddMdbTable(m_pCore->m_strMdbPath);
        std::filesystem::create_directories(m_pCore->m_strHistDir);
        m_pHist = std::make_unique<CHistDB>();
        EXPECT_TRUE(m_pHist->MakeHistDBJ());
        // The core gets a plain pointer while m_pHist keeps ownership, so a test that replaces
        // m_pHist must set this pointer again.
        m_pCore->m_pHistDB = m_pHist.get();
    }
    ~CHistFixture() override
    {
        // The handler outlives a single test, and tests install lambdas of their own; clearing it
        // keeps one from answering in the next test.
        SetAddWarningAsk(nullptr);
        m_pHist->CloseDB();
        m_pCore->m_pHistDB = nullptr;
        SetAppCore(nullptr);
    }

    void AddStock(const std::string& code, const std::string& name, const std::string& field = "水産・農林業",
                  const std::string& market = "東証P")
    {
        CDaoDatabase db;
        db.Open(m_pCore->m_strMdbPath);
        db.Execute("INSERT INTO code (code, name, field, market) VALUES (?, ?, ?, ?)", {code, name, field, market});
    }
    // Ratios 1 and 3 mean one share became three: restoring an adjusted bar from before the date
    // turns a close of 100 into 300 and a volume of 900 into 300.
    void AddSplit(const std::string& code, const CDateTime& date, double ratio1, double ratio2)
    {
        CDaoDatabase db;
        db.Open(m_pCore->m_strMdbPath);
        db.Execute("INSERT INTO bunkatu (code, date, ratio1, ratio2) VALUES (?, ?, ?, ?)",
                   {code, CJetValue::Date(date.GetDate()), ratio1, ratio2});
    }
    std::string WriteFile(const std::string& name, const std::string& text)
    {
        const std::string path = m_dir.File(name);
        // Binary mode keeps line ends as given. The temporary stream closes at the end of this
        // statement, so the file is complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The stored bar of a stock on a day, if any.
    std::optional<SStoredBar> Bar(const std::string& code, const CDateTime& day)
    {
        // The row is read through a separate connection, after the history object has closed its
        // own.
        m_pHist->CloseDB();
        CDaoDatabase db;
        db.Open(m_pHist->GetHistDBPath(code), false, true);
        CJetStatement st = db.Prepare("SELECT valstart, valhight, vallow, valend, sell FROM data WHERE code = ? AND date = ?");
        st.Bind(1, code);
        st.Bind(2, CJetValue::Date(day.GetDate()));
        if (!st.Step())
            return std::nullopt;
        // Columns count from 0, whereas the parameters bound above count from 1.
        return SStoredBar{st.GetDouble(0), st.GetDouble(1), st.GetDouble(2), st.GetDouble(3), st.GetInt64(4)};
    }
    long long BarCount(const std::string& code)
    {
        m_pHist->CloseDB();
        CDaoDatabase db;
        db.Open(m_pHist->GetHistDBPath(code), false, true);
        // A stock without rows gives 0, as COUNT still returns a row.
        return db.QueryValue("SELECT COUNT(*) FROM data WHERE code = ?", {code}).AsInt64();
    }

    // Every stored row of a stock, each column with its stored type, in date order.
    std::string Rows(const std::string& code)
    {
        m_pHist->CloseDB();
        CDaoDatabase db;
        db.Open(m_pHist->GetHistDBPath(code), false, true);
        // quote() writes SQL literals, so the number 5 and the text '5' differ in a comparison,
        // and a NULL becomes the word NULL instead of making the whole joined line NULL.
        CJetStatement st = db.Prepare("SELECT quote(\"date\") || ',' || quote(valstart) || ',' || quote(valhight) || ','"
                                      " || quote(vallow) || ',' || quote(valend) || ',' || quote(sell)"
                                      " FROM data WHERE code = ? ORDER BY \"date\"");
        st.Bind(1, code);
        std::string rows;
        while (st.Step())
            rows += st.GetText(0) + "\n";
        return rows;
    }

    // Members are destroyed in reverse order: the history goes first, then the core, and the
    // folder holding their files last.
    CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_pCore;
    std::unique_ptr<CHistDB> m_pHist;
};

} // namespace zbtest
