// A program folder with stocks of 30 daily bars (tests/chart's fixture), a script host with the
// search object registered as the screening runs have it, and expressions run through the
// engine the way a screening assembles them (CAL1 takes the expression's value).
#pragma once

#include "chart/ChartFixture.h"
#include "script/search/SearchScriptHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zbtest {

// Stock 1301: close 100 + i, the open 3 above (odd i) or below (even i), high 2 above the
// higher of them, low 4 below the lower, volume 1000 * (i + 1); bar 29 the newest.
inline SFixtureBar Bar1301(int i)
{
    const double close = 100.0 + i, open = close + (i % 2 ? 3 : -3);
    return SFixtureBar{open, std::max(open, close) + 2, std::min(open, close) - 4, close, 1000LL * (i + 1)};
}

// One case of a table: the expression, its value, and the object's flag and text after it.
struct SSearchCase {
    const char* expr;
    double value;
    bool error;
    const char* text;
};

class SearchObjectTest : public ::testing::Test {
protected:
    SearchObjectTest()
    {
        m_folder.AddBars("1301", 30, Bar1301);
        m_host.m_script.CreateScriptEngine(CVornScript::OBJ_SEARCH);
    }
    ~SearchObjectTest() override { m_host.m_script.ReleaseScript(); }

    CVornScript::CMyScriptObject2_& Obj() { return m_host.m_objSearch; }

    // Starts `code` as a screening does (the newest 2 bars into its own series).
    bool Init(const std::string& code, int period = 0, CDateTime base = CDateTime(0.0))
    {
        return Obj().InitDBOpen(&m_series, code, period, base, 2);
    }
    // The value of one expression for the current stock, stored through CAL1.
    double Eval(const std::string& expr)
    {
        Obj().m_dCal[0] = -999.0;
        EXPECT_TRUE(m_host.m_script.RunScript0("CAL1 " + expr + "\n")) << expr << ": " << m_host.m_script.m_strErrDesc;
        return Obj().m_dCal[0];
    }
    // Each case on a fresh start of `code`.
    void CheckTable(const std::string& code, std::initializer_list<SSearchCase> cases)
    {
        for (const SSearchCase& c : cases) {
            ASSERT_TRUE(Init(code)) << code;
            EXPECT_NEAR(Eval(c.expr), c.value, 1e-9) << c.expr;
            EXPECT_EQ(Obj().m_bError, c.error) << c.expr;
            EXPECT_EQ(Obj().m_strError, c.text) << c.expr;
        }
    }

    CChartFolder m_folder;
    CSearchScriptHost m_host;
    CHistQuotes2 m_series;
};

} // namespace zbtest
