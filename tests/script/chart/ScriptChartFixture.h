// A chart with 300 rising bars of 7203 in a program folder, the chart script object over it and a
// fake run (FakeChartRun.h). Scripts run through the engine, so calls go through the host's
// argument conversion as a chart script's do.
#pragma once

#include "chart/ChartFixture.h"
#include "chart/model/ChartDocData.h"
#include "script/chart/MyScriptObject3.h"
#include "tests/script/chart/FakeChartRun.h"
#include "script/vbs/Engine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zbtest {

// One case of a table: statements that leave the result in r, the text of r, the reports.
struct SScriptCase {
    const char* code;
    const char* result;
    const char* reports;
};

// Script helpers of the tables: Arr(Array(...)) makes an array object of the values (M stands
// for the no-value marker), Show(a) lists its elements with "-" for the marker.
inline constexpr const char* kHelpers =
    "Const M = 4294967295\n"
    "Function Arr(values)\n"
    "  Dim a, i : Set a = ZBCreateObjArrayData\n"
    "  If UBound(values) >= 0 Then a.Init UBound(values) + 1, 0\n"
    "  For i = 0 To UBound(values) : a.SetData i, values(i) : Next\n"
    "  Set Arr = a\n"
    "End Function\n"
    "Function Show(a)\n"
    "  Dim i, s, v\n"
    "  For i = 0 To a.GetCnt - 1\n"
    "    v = a.GetData(i) : If v = M Then v = \"-\"\n"
    "    If i > 0 Then s = s & \",\"\n"
    "    s = s & v\n"
    "  Next\n"
    "  Show = s\n"
    "End Function\n";

class ScriptChartTest : public ::testing::Test {
protected:
    ScriptChartTest()
    {
        m_folder.AddRising("7203", 300);
        m_doc.m_listCodes = {"7203", "6758", "9984"};
        if (!m_doc.LoadChart("7203", CChartDocData::READ_BOARD))
            throw std::runtime_error("chart load");
        m_engine.AddNamedItem("ZembraxScript", &m_obj, true);
        m_run.m_pEngine = &m_engine;
    }

    // A fresh run: the objects of the last one dropped, no error yet.
    void NewRun()
    {
        m_run.Reset();
        m_doc.ClearScriptObjects();
    }
    // Runs statements as one block; false when an error ended it.
    bool Run(const std::string& text) { return m_engine.Run(text); }
    // The text of a global of the script.
    std::string Global(const std::string& name) const
    {
        // A later block's Dim makes a new variable of the name: the last one counts.
        std::string text = "(none)";
        for (const auto& v : m_engine.GetGlobals())
            if (zb::vbs::VbsNameEquals(v.strName, name))
                text = v.strType == "String" || !v.strValue.empty() ? v.strValue : v.strType;
        return text;
    }
    // Each case in a new run after `setup`: r and the reports as the table says.
    void CheckTable(const std::string& setup, std::initializer_list<SScriptCase> cases)
    {
        for (const SScriptCase& c : cases) {
            // Reports are only recorded here: an interrupt could land inside the case's own
            // expression (the guard test shows the interrupt).
            NewRun();
            m_run.m_pEngine = nullptr;
            ASSERT_TRUE(Run(std::string(kHelpers) + "Dim r\nr = Empty\n" + setup))
                << setup << ": " << m_engine.GetError().strDescription;
            m_run.Reset();
            Run(std::string("r = Empty\n") + c.code);
            m_run.m_pEngine = &m_engine;
            EXPECT_EQ(Global("r"), c.result) << c.code;
            EXPECT_EQ(m_run.Reports(), c.reports) << c.code;
        }
    }

    CChartFolder m_folder;
    CChartDocData m_doc;
    CFakeRun m_run;
    CMyScriptObject3 m_obj{m_doc, m_run};
    zb::vbs::CVbsEngine m_engine;
};

} // namespace zbtest
