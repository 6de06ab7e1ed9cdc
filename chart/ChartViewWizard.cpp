// The chart view's back-test wizard: opening it, and running what it writes on this chart.
#include "chart/ChartView2.h"

#include "chart/script/ChartDoc2.h"
#include "script/wizard/DlgScriptWz.h"

void CChartView2::OnScriptWizard()
{
    if (m_pScriptWz && (m_pScriptWz->IsShown() || m_pScriptWz->IsSetAside())) {
        m_pScriptWz->Restore();
        return;
    }
    if (!m_pScriptWz) {
        m_pScriptWz = new CDlgScriptWz(this);
        m_pScriptWz->m_fnClosed = [this] { m_pScriptWz->Hide(); };
        m_pScriptWz->m_fnRun = [this](const std::string& strScript) {
            RunWizardScript(strScript);
            return true;
        };
    } else {
        m_pScriptWz->Reset();
    }
    m_pScriptWz->m_strFolder = Doc().m_param.m_strScriptDir;
    m_pScriptWz->Show();
    m_pScriptWz->Raise();
}

void CChartView2::RunWizardScript(const std::string& strScript)
{
    // The run waits for the script in a dialog of its own: start it once the wizard's button
    // has returned.
    CallAfter([this, strScript] {
        auto* pDoc = dynamic_cast<CChartDoc2*>(&Doc());
        if (!pDoc)
            return;
        // A chart whose script runs keeps its text; the document refuses the request itself.
        if (!pDoc->IsScriptRunning()) {
            pDoc->m_strScriptFile.clear();
            pDoc->m_strScriptText = strScript;
        }
        pDoc->VBSStart3();
    });
}
