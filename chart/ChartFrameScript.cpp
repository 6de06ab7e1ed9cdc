// The chart window's script commands: script display on and off, run a chosen .zbc file and
// debug mode, and the chart's side of the runs they start.
#include "chart/ChartFrame2.h"

#include "chart/ChartScriptUi.h"
#include "chart/script/ChartDoc2.h"
#include "platform/ProfileStore.h"
#include "res/ChartCommandIds.h"
#include "platform/ui/FileChooser.h"

#include <wx/filedlg.h>
#include <wx/menu.h>

#include <filesystem>

namespace {

constexpr const char* kDebugTitle = "[デバッグモード]";

// Splits the remembered path so that the dialog opens in its folder with its name filled in:
// /a/b.zbc gives /a and b.zbc. Cancelling yields an empty string, which OnScriptFile takes as no
// choice.
std::string ChooseScriptFile(wxWindow* pParent)
{
    const std::string last = CProfileStore().GetString("VBS", "zbc File1", "");
    const std::filesystem::path path(last);
    wxFileDialog dlg(pParent, zbui::FileChooserTitle(false), wxString::FromUTF8(path.parent_path().string()),
                     wxString::FromUTF8(path.filename().string()),
                     zbui::FileFilter("スクリプト", "zbc") + wxString::FromUTF8("|すべてのファイル (*)|*"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    return dlg.ShowModal() == wxID_OK ? std::string(dlg.GetPath().utf8_str()) : std::string();
}

}  // namespace

CChartSlots::DocFactory CChartFrame2::DocMaker()
{
    // A chart in a window shows its newest bars before the rest of a long history is read.
    return [] {
        auto pDoc = std::make_unique<CChartDoc2>();
        pDoc->m_bReadInSteps = true;
        return pDoc;
    };
}

// Null when the frame's document is missing or of another type. BindScriptCommands then binds no
// commands, which is why the command handlers can dereference the result unchecked.
CChartDoc2* CChartFrame2::ScriptDoc() const
{
    return dynamic_cast<CChartDoc2*>(m_pDoc);
}

void CChartFrame2::BindScriptCommands()
{
    m_fnChooseScript = ChooseScriptFile;
    CChartDoc2* pDoc = ScriptDoc();
    if (!pDoc)
        return;
    // The frame keeps ownership and the document receives a plain pointer, so the document must
    // not use it once m_pScriptUi is gone.
    m_pScriptUi = std::make_unique<CChartScriptUi>(*this);
    pDoc->SetRunUi(m_pScriptUi.get());
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnScriptOnOff(); }, cmd::ID_SCRIPT_ON);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnScriptFile(); }, cmd::ID_SCRIPT_FILE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDebugMode(); }, cmd::ID_SCRIPT_DEBUG);
    // This handler holds the document pointer itself, unlike the command handlers, which ask
    // ScriptDoc() on each call. The document therefore has to outlive the binding.
    Bind(wxEVT_UPDATE_UI, [pDoc](wxUpdateUIEvent& e) { e.Check(pDoc->m_bScriptOn); }, cmd::ID_SCRIPT_ON);
    Bind(wxEVT_UPDATE_UI, [](wxUpdateUIEvent& e) { e.Enable(true); }, cmd::ID_SCRIPT_FILE);
    Bind(wxEVT_UPDATE_UI, [pDoc](wxUpdateUIEvent& e) { e.Check(pDoc->m_bDebugMode); }, cmd::ID_SCRIPT_DEBUG);
}

// With neither text nor file, turning on becomes a file choice. A file takes precedence over text
// when both are set. No flag is set here when turning on.
void CChartFrame2::OnScriptOnOff()
{
    CChartDoc2& doc = *ScriptDoc();
    if (doc.m_bScriptOn) {
        doc.m_bScriptOn = false;
        doc.m_bScriptDrawn = false;
        doc.RedrawViews();
    } else if (doc.m_strScriptText.empty() && doc.m_strScriptFile.empty()) {
        OnScriptFile();
    } else if (!doc.m_strScriptFile.empty()) {
        doc.VBSStart(doc.m_strScriptFile);
    } else {
        doc.VBSStart3();
    }
}

void CChartFrame2::OnScriptFile()
{
    const std::string path = m_fnChooseScript ? m_fnChooseScript(this) : std::string();
    if (path.empty())
        return;
    // Stored before the run starts, so the choice is offered again next time whatever becomes of
    // the run.
    CProfileStore().WriteString("VBS", "zbc File1", path);
    CChartDoc2& doc = *ScriptDoc();
    doc.m_strScriptFile = path;
    doc.VBSStart(path);
}

void CChartFrame2::OnDebugMode()
{
    CChartDoc2& doc = *ScriptDoc();
    doc.m_bDebugMode = !doc.m_bDebugMode;
    ShowDebugTitle();
}

// Cutting the title at the mark before adding it again keeps the mark from appearing twice. The
// cut takes everything from the mark onwards, so the mark has to stay last.
void CChartFrame2::ShowDebugTitle()
{
    std::string title(GetTitle().utf8_str());
    const size_t pos = title.find(kDebugTitle);
    if (pos != std::string::npos)
        title.erase(pos);
    if (ScriptDoc()->m_bDebugMode)
        title += kDebugTitle;
    SetTitle(wxString::FromUTF8(title));
}
