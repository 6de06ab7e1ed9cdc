// A run without windows for the chart script object's tests and benchmark: it records every
// report ("function\nmessage") and, like the real run, sets the guard and interrupts the engine
// that runs the script; the marshaller records the calls to the windows.
#pragma once

#include "script/host/ChartScriptRun.h"
#include "script/vbs/Engine.h"

#include <string>
#include <vector>

namespace zbtest {

class CFakeMarshaller : public IScriptMarshaller {
public:
    void RedrawViews() override { m_calls.push_back("redraw"); }
    int ShowOutputModal(const std::string& text) override
    {
        m_calls.push_back("modal " + text);
        return m_nModalAnswer;
    }
    void ShowOutput(const std::string& text) override { m_calls.push_back("output " + text); }
    void SetStatusText(int pane, const std::string& text) override
    {
        m_calls.push_back("status " + std::to_string(pane) + " " + text);
    }
    int MessageBox(const std::string& text, const std::string&, int) override
    {
        m_calls.push_back("box " + text);
        return 1;
    }
    std::vector<std::string> m_calls;
    int m_nModalAnswer = 1;
};

class CFakeRun : public IChartScriptRun {
public:
    bool IsRunActive() const override { return m_bActive; }
    bool IsFuncError() const override { return m_bFuncError; }
    void ScriptFuncError(const std::string& function, const std::string& message) override
    {
        if (!m_bActive)
            return;
        m_bFuncError = true;
        m_reports.push_back(function + "\n" + message);
        if (m_pEngine)
            m_pEngine->Interrupt(function + "\n" + message);
    }
    IScriptMarshaller& Marshaller() override { return m_ui; }
    void Reset()
    {
        m_bFuncError = false;
        m_reports.clear();
        m_ui.m_calls.clear();
    }
    // The reports joined by " | " (empty when there was none).
    std::string Reports() const
    {
        std::string all;
        for (const std::string& r : m_reports)
            all += (all.empty() ? "" : " | ") + r;
        return all;
    }

    bool m_bActive = true;
    bool m_bFuncError = false;
    std::vector<std::string> m_reports;
    zb::vbs::CVbsEngine* m_pEngine = nullptr;
    CFakeMarshaller m_ui;
};

} // namespace zbtest
