/*
 * Explains what rebuilding the database is for, runs it once on request and offers the report of
 * the run afterwards. OnStart blocks until CompactDataBase returns; m_strReport carries the result
 * to OnDetail, so the details button stays off until a run has ended.
 */
#include "collect/maint/DlgCompactDatabase.h"

#include "app/model/ZembraxAppCore.h"
#include "db/hist/HistDB.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

const char* const kExplanation[] = {
    "　Zembraxでデータの更新を行っていると、データベース ファイルは、",
    "フラグメント化し、必要以上のディスク容量を使うようになります。",
    "また、データ処理にも時間がかかるようになってきます\n",
    "　データベース ファイルをデフラグメント化するため、",
    "定期的にデータベースを再構成することをお薦めします。",
    "再構成されたデータベースは、通常小さくなります。\n",
    "　再構成には数分から十数分かかります。",
};

} // namespace

CDlgCompactDatabase::CDlgCompactDatabase(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, U("データベースの再構成"))
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    std::string strText = "\n";
    // The pieces are joined without separators; only the two that end in "\n" start a new
    // paragraph, which gives three in all.
    for (const char* piece : kExplanation)
        strText += piece;
    // The size is fixed because SetText later replaces the explanation, and a label that resized
    // itself would upset the layout.
    m_pText = new wxStaticText(this, IDC_TEXT, U(strText), wxDefaultPosition, wxSize(420, 130),
                               wxST_NO_AUTORESIZE);
    auto* pStart = new wxButton(this, IDC_START, U("再構成開始"));
    auto* pDetail = new wxButton(this, IDC_DETAIL, U("結果詳細"));
    auto* pBack = new wxButton(this, wxID_CANCEL, U("戻る"));
    pDetail->Disable();
    pStart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); });
    pDetail->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDetail(); });

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pStart, 0, wxALL, 4);
    pButtons->Add(pDetail, 0, wxALL, 4);
    pButtons->AddStretchSpacer();
    pButtons->Add(pBack, 0, wxALL, 4);
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(m_pText, 1, wxEXPAND | wxALL, 10);
    pMain->Add(pButtons, 0, wxEXPAND | wxALL, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
}

// Update draws the text immediately, as OnStart holds up the event loop while it works.
void CDlgCompactDatabase::SetText(const std::string& text)
{
    m_pText->SetLabel(U(text));
    m_pText->Update();
}

// 戻る and the start button go off before the work begins, so neither can be pressed while the
// database is being rebuilt.
void CDlgCompactDatabase::OnStart()
{
    FindWindow(wxID_CANCEL)->Disable();
    FindWindow(IDC_START)->Disable();
    {
        // The inner block ends the busy state before the buttons come back on.
        CBusyScope busy;
        // The run's text ends saying how it ended, and why it failed.
        CZembraxAppCore* pCore = GetAppCore();
        if (pCore && pCore->m_pHistDB)
            pCore->m_pHistDB->CompactDataBase(this, &m_strReport, 0);
        else
            SetText("再構成は失敗しました。\n");
    }
    // One compaction per opening: the start button stays off.
    FindWindow(wxID_CANCEL)->Enable();
    FindWindow(IDC_DETAIL)->Enable();
}

void CDlgCompactDatabase::OnDetail()
{
    UserServices().MessageBox(m_strReport, "Zembrax", MB_OK);
}
