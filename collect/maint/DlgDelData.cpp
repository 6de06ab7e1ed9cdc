/*
 * Deletes bars from the history files for a chosen set of stocks and a chosen period, after one or
 * two confirmations. TakeControls copies the radio buttons and date pickers to m_nTarget and
 * m_period, from which OnDelete has the statement and its parameters built and then run. The
 * dialog hands itself to the run as its status text, so the progress arrives in SetText and shows
 * in the caption. The outcome, with the state the files were left in, is told in a message box
 * once the run is over.
 */
#include "collect/maint/DlgDelData.h"

#include "app/model/ZembraxAppCore.h"
#include "collect/maint/PickerDate.h"
#include "db/hist/HistDB.h"
#include "platform/UserServices.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace {

wxString U(const std::string& text) { return wxString::FromUTF8(text); }

const char* const kCaption = "データの削除";

} // namespace

CDlgDelData::CDlgDelData(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, U(kCaption))
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    struct SGroup {
        const char* pszTitle;
        int nFirst;
        const char* pszFirst;
        int nSecond;
        const char* pszSecond;
    };
    // Group g owns m_pRadio[2 * g] and m_pRadio[2 * g + 1]: 0 and 1 choose the stocks, 2 and 3 the
    // start, 4 and 5 the end. EnableDates and TakeControls read the odd ones, so the order of the
    // groups matters.
    const SGroup groups[3] = {
        {"対象データ", IDC_ALL, "全銘柄", IDC_BORD, "ボード上の銘柄"},
        {"期間開始", IDC_START_OPEN, "指定無し", IDC_START_GIVEN, "指定"},
        {"期間終了", IDC_END_OPEN, "指定無し", IDC_END_GIVEN, "指定"},
    };
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    for (int g = 0; g < 3; ++g) {
        auto* pBox = new wxStaticBoxSizer(wxHORIZONTAL, this, U(groups[g].pszTitle));
        wxWindow* pParentBox = pBox->GetStaticBox();
        // wxRB_GROUP opens a new group at the first button of each pair, so a choice in one box
        // leaves the other boxes alone.
        m_pRadio[2 * g] = new wxRadioButton(pParentBox, groups[g].nFirst, U(groups[g].pszFirst), wxDefaultPosition,
                                            wxDefaultSize, wxRB_GROUP);
        m_pRadio[2 * g + 1] = new wxRadioButton(pParentBox, groups[g].nSecond, U(groups[g].pszSecond));
        pBox->Add(m_pRadio[2 * g], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        pBox->Add(m_pRadio[2 * g + 1], 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        if (g > 0) {
            auto* pDate = new CDatePicker(pParentBox, g == 1 ? IDC_START_DATE : IDC_END_DATE, wxDateTime::Now());
            (g == 1 ? m_pStart : m_pEnd) = pDate;
            pBox->Add(pDate, 0, wxALIGN_CENTER_VERTICAL | wxALL, 3);
        }
        pMain->Add(pBox, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 8);
    }
    // The dialog opens on all stocks with both ends of the period given, each picker on today.
    m_pRadio[0]->SetValue(true);
    m_pRadio[3]->SetValue(true);
    m_pRadio[5]->SetValue(true);
    // A radio button sends its event when it becomes selected, so both buttons of a period pair
    // are bound. SetValue sends no event, hence the direct call of EnableDates after the loop.
    for (int n = 2; n < 6; ++n)
        m_pRadio[n]->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableDates(); });
    EnableDates();

    auto* pDelete = new wxButton(this, IDC_DELETE, U("削除"));
    auto* pBack = new wxButton(this, wxID_CANCEL, U("戻る"));
    pDelete->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); });
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    pButtons->Add(pDelete, 0, wxALL, 4);
    pButtons->AddStretchSpacer();
    pButtons->Add(pBack, 0, wxALL, 4);
    pMain->Add(pButtons, 0, wxEXPAND | wxALL, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
}

void CDlgDelData::EnableDates()
{
    m_pStart->Enable(m_pRadio[3]->GetValue());
    m_pEnd->Enable(m_pRadio[5]->GetValue());
}

// The days are taken from a disabled picker too; m_bStart and m_bEnd tell whether they count.
void CDlgDelData::TakeControls()
{
    m_nTarget = m_pRadio[1]->GetValue() ? 1 : 0;
    m_period.m_bStart = m_pRadio[3]->GetValue();
    m_period.m_start = PickerDay(*m_pStart);
    m_period.m_bEnd = m_pRadio[5]->GetValue();
    m_period.m_end = PickerDay(*m_pEnd);
}

void CDlgDelData::SetText(const std::string& text)
{
    SetTitle(U(text));
    // Repaints at once instead of waiting for the event loop, since the deletion runs inside the
    // button's handler.
    Update();
}

bool CDlgDelData::OnDelete()
{
    if (UserServices().MessageBox("データを削除します", "", MB_YESNO) != IDYES)
        return false;
    TakeControls();
    const bool bBord = m_nTarget == 1;
    // Every bar of every stock on the board is more than a period: it is asked for once more.
    if (bBord && m_period.IsOpen() &&
        UserServices().MessageBox("期間の指定がありません。\nボード上の銘柄の全てのデータを削除しますか？", "",
                                  MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore || !pCore->m_pHistDB)
        return false;
    // DeleteStatement fills these values to go with the statement it returns, so the two are
    // passed on together.
    std::vector<CJetValue> params;
    const std::string strSQL = CHistMaint::DeleteStatement(m_period, bBord, params);
    bool bOk = false;
    CHistDB& hist = *pCore->m_pHistDB;
    {
        // This block ends the run and the busy state before a message box waits for the user; run
        // is declared last and so ends first.
        CBusyScope busy;
        SetText("データ削除中.....");
        // One failure met by every file (a full disk) is told once, in the deletion's own box.
        const CHistDB::CRun run(hist, true);
        bOk = bBord ? hist.ExecuteForBord(strSQL, false, false, this, params)
                    : hist.ExecuteForAll(strSQL, false, false, this, params);
    }
    // The files take the deletion as one change: a failure leaves all of them as they were,
    // unless a file that had committed could not be taken back at once (the next start does).
    if (bOk) {
        UserServices().MessageBox("データを削除しました", "", MB_OK);
    } else {
        // KeptUnsure is asked before UndoLeftForStart, and the text that the history is unchanged
        // appears only when neither holds. A known cause follows after an empty line.
        const std::string cause = hist.RunFailure();
        UserServices().MessageBox(std::string(hist.KeptUnsure()
                                                  ? "データの削除に失敗しました。削除は残りましたが、ディスクに書き込めたか確かめられません。"
                                              : hist.UndoLeftForStart()
                                                  ? "データの削除に失敗しました。履歴は次回の起動時に元に戻します。"
                                                  : "データの削除に失敗しました。履歴は元のままです。") +
                                      (cause.empty() ? "" : "\n\n" + cause),
                                  "", MB_OK | MB_ICONERROR);
    }
    // The progress has overwritten the caption, so it is put back after success and failure alike.
    SetTitle(U(kCaption));
    return bOk;
}
