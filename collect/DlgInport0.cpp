/*
 * Lets the user start a data collection at once or at a reserved time, and shows its progress.
 * OnStart either calls StartRun directly or arms the reservation, whose thread posts
 * OnReservedTime back to the interface thread, which then calls StartRun. The run reports through
 * the owner methods at the end, which set the clocks, the board and the follow-up dialogs.
 * EnableControls switches between idle and busy and sets or removes the main window's close guard
 * with it; OnBAbort ends a waiting reservation itself but only asks a working run to stop.
 */
#include "collect/DlgInport0.h"

#include "app/model/ZembraxAppCore.h"
#include "board/model/ZembraxDocData.h"
#include "collect/DlgUpDateInfo.h"
#include "collect/DlgUpDateInfo1.h"
#include "collect/imports/DlgHistorical.h"
#include "core/ParamHttp.h"
#include "platform/ProfileStore.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/UiCallQueue.h"
#include "platform/ui/WxUserServices.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include <algorithm>
#include <cmath>

namespace {

wxString U(const char* psz) { return wxString::FromUTF8(psz); }

const char* const kTitle = "インターネットからのデータ収集";

}  // namespace

// A status line of the dialog as the run writes it.
class CDlgInport0::CStatusLine : public IHttpStatusWindow {
public:
    explicit CStatusLine(wxStaticText* pText) : m_pText(pText) {}
    void SetWindowText(const std::string& text) override
    {
        const wxString value = wxString::FromUTF8(text);
        // A repeated text costs neither a redraw nor a new measurement.
        if (m_pText->GetLabel() == value) return;
        m_pText->SetLabel(value);
        // A line of a fixed size keeps the best size of its first text until told.
        m_pText->InvalidateBestSize();
        // A cause or what to check after a failure must be read whole: the dialog grows to it.
        const wxSize need = m_pText->GetBestSize();
        // The dialog is refitted only when the text outgrows its line, so shorter texts leave its
        // size alone.
        if (need.x > m_pText->GetSize().x || need.y > m_pText->GetSize().y)
            zbui::RefitToTexts(wxGetTopLevelParent(m_pText));
    }

private:
    wxStaticText* m_pText;
};

CDlgInport0::CDlgInport0(wxWindow* pParent, CZembraxDocData* pDoc, std::function<void()> showBoard)
    : wxDialog(pParent, wxID_ANY, U(kTitle), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX),
      m_pDoc(pDoc), m_fnShowBoard(std::move(showBoard)), m_clock(this, 1)
{
    // Set before Build, which measures the status lines by the character height of this font.
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
    Build();
    // The order matters: Build creates the static texts, the status lines wrap them, the run takes
    // pointers to those lines, and LoadSettings then writes into the run.
    for (int i = 0; i < 3; ++i) m_lines[i] = std::make_unique<CStatusLine>(m_pStatus[i]);
    m_run = std::make_unique<CCollectRun>(*GetAppCore(), *this,
                                          std::array<IHttpStatusWindow*, 3>{m_lines[0].get(), m_lines[1].get(),
                                                                            m_lines[2].get()});
    LoadSettings();
    EnableControls(true);
}

// The alive flag falls first, so a reservation call already posted to the interface finds it false
// and does nothing. The guard is removed because its function holds a pointer to this dialog.
CDlgInport0::~CDlgInport0()
{
    *m_pAlive = false;
    m_reserve.Cancel();
    m_clock.Stop();
    GuardMainWindow(false);
}

void CDlgInport0::Build()
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);

    auto* pWhat = new wxStaticBoxSizer(wxVERTICAL, this, U("収集データ"));
    m_chkStock = new wxCheckBox(pWhat->GetStaticBox(), IDC_STOCK, U("株価"));
    // Chart collection is not offered: the box stays hidden, disabled and unticked.
    m_chkChart = new wxCheckBox(pWhat->GetStaticBox(), IDC_CHART, U("チャート"));
    m_chkChart->Hide();
    m_chkChart->Disable();
    m_chkVerCheck = new wxCheckBox(pWhat->GetStaticBox(), IDC_VERCHECK, U("ﾊﾞｰｼﾞｮﾝﾁｪｯｸ"));
    pWhat->Add(m_chkStock, 0, wxALL, 3);
    pWhat->Add(m_chkChart, 0, wxALL, 3);
    pWhat->Add(m_chkVerCheck, 0, wxALL, 3);
    pTop->Add(pWhat, 0, wxEXPAND | wxALL, 4);

    auto* pTime = new wxBoxSizer(wxVERTICAL);
    m_chkTimer = new wxCheckBox(this, IDC_TIMER, U("タイマー予約"));
    auto* pHm = new wxBoxSizer(wxHORIZONTAL);
    m_spinHour = new wxSpinCtrl(this, IDC_HOUR, "", wxDefaultPosition, wxSize(70, -1), wxSP_ARROW_KEYS, 0, 23);
    m_spinMinute = new wxSpinCtrl(this, IDC_MINUTE, "", wxDefaultPosition, wxSize(70, -1), wxSP_ARROW_KEYS, 0, 59);
    pHm->Add(m_spinHour, 0, wxRIGHT, 2);
    pHm->Add(new wxStaticText(this, wxID_ANY, ":"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 2);
    pHm->Add(m_spinMinute, 0);
    pTime->Add(m_chkTimer, 0, wxALL, 3);
    pTime->Add(pHm, 0, wxALL, 3);
    m_chkUseVorn = new wxCheckBox(this, IDC_USEVORN, U("VORNデータがある場合は使用する"));
    pTime->Add(m_chkUseVorn, 0, wxALL, 3);
    auto* pSessions = new wxFlexGridSizer(2, 2, 3, 6);
    m_spinThreads = new wxSpinCtrl(this, IDC_THREADS, "3", wxDefaultPosition, wxSize(70, -1), wxSP_ARROW_KEYS, 1, 3);
    m_spinWait = new wxSpinCtrl(this, IDC_WAIT, "15", wxDefaultPosition, wxSize(70, -1), wxSP_ARROW_KEYS, 15, 60);
    pSessions->Add(new wxStaticText(this, wxID_ANY, U("ｽﾚｯﾄﾞ数")), 0, wxALIGN_CENTER_VERTICAL);
    pSessions->Add(m_spinThreads);
    pSessions->Add(new wxStaticText(this, wxID_ANY, U("待機時間(s)")), 0, wxALIGN_CENTER_VERTICAL);
    pSessions->Add(m_spinWait);
    pTime->Add(pSessions, 0, wxALL, 3);
    pTop->Add(pTime, 0, wxEXPAND | wxALL, 4);

    auto* pClocks = new wxFlexGridSizer(2, 2, 3, 12);
    pClocks->Add(new wxStaticText(this, wxID_ANY, U("開始時刻")));
    pClocks->Add(new wxStaticText(this, wxID_ANY, U("接続時間")));
    m_txtStart = new wxStaticText(this, IDC_START_TIME, "00:00:00");
    m_txtElapsed = new wxStaticText(this, IDC_ELAPSED, "00:00:00");
    pClocks->Add(m_txtStart);
    pClocks->Add(m_txtElapsed);
    pTop->Add(pClocks, 0, wxALL, 8);
    pMain->Add(pTop, 0, wxEXPAND);

    for (int i = 0; i < 3; ++i) {
        // The first line holds a second one after a failed run: what to check.
        const int nLines = i == 0 ? 2 : 1;
        // The fixed size and wxST_NO_AUTORESIZE keep a new text from resizing the line by itself;
        // growing is left to CStatusLine.
        m_pStatus[i] = new wxStaticText(this, IDC_STATUS1 + i, wxString::Format("[%d]", i), wxDefaultPosition,
                                        wxSize(460, GetCharHeight() * nLines + FromDIP(2)),
                                        wxST_NO_AUTORESIZE);
        pMain->Add(m_pStatus[i], 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 4);
    }

    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pStart = new wxButton(this, IDC_START, U("ﾃﾞｰﾀ収集"));
    m_btnAbort = new wxButton(this, IDC_ABORT, U("中断"));
    auto* pSave = new wxButton(this, IDC_SAVE, U("設定保存"));
    auto* pBack = new wxButton(this, IDC_BACK, U("戻る"));
    for (wxButton* p : {pStart, m_btnAbort, pSave, pBack}) pButtons->Add(p, 0, wxALL, 4);
    pMain->Add(pButtons, 0, wxALIGN_RIGHT | wxALL, 4);
    // The controls are fitted to their texts before the sizer works out the dialog's size from
    // them.
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    SetEscapeId(IDC_BACK);
    SetAffirmativeId(IDC_BACK);

    pStart->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStart(); });
    m_btnAbort->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBAbort(); });
    pSave->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); });
    pBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (!IsBusy()) EndModal(IDC_BACK);
    });
    // Escape and the window manager's close end the dialog only while it is idle.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && IsBusy()) return;
        event.Skip();
    });
    // A close that can be vetoed is refused while a run or a reservation is under way; one that
    // cannot be vetoed ends the dialog in either case.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (IsBusy() && event.CanVeto()) {
            event.Veto();
            return;
        }
        EndModal(IDC_BACK);
    });
    // The id is the one given to m_clock. IDC_BACK is 1 as well, but the two do not meet because
    // the event types differ.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnClock(); }, 1);
    Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        // Minimising the dialog takes the main window along, and restoring brings it back.
        if (wxWindow* pMainWindow = GetParent() ? wxGetTopLevelParent(GetParent()) : nullptr)
            if (auto* pTop = dynamic_cast<wxTopLevelWindow*>(pMainWindow)) pTop->Iconize(event.IsIconized());
        event.Skip();
    });
}

void CDlgInport0::LoadSettings()
{
    const CZembraxSettings::SImport& s = GetAppCore()->m_settings.m_Import;
    m_chkStock->SetValue(s.m_nStock != 0);
    m_chkVerCheck->SetValue(s.m_nVerCheck != 0);
    m_chkTimer->SetValue(s.m_nTimer != 0);
    m_chkUseVorn->SetValue(true);   // on at every opening
    // A stored count above 3 or below 0 falls back to 1, not to the nearest limit: 8 becomes 1.
    // The wait is clamped instead, so 90 becomes 60.
    m_spinThreads->SetValue(s.m_nThread1 > 3 || s.m_nThread1 < 0 ? 1 : s.m_nThread1);
    m_spinWait->SetValue(std::clamp(s.m_nWait, 15, 60));
    // The time is kept as one number, hours times 100 plus minutes: 1530 gives 15 and 30, 905
    // gives 9 and 5.
    m_spinHour->SetValue(s.m_nTimerTime / 100);
    m_spinMinute->SetValue(s.m_nTimerTime % 100);
    m_run->m_nWaitSec = m_spinWait->GetValue();
    // The cast comes before the clamp, so a negative size turns into a huge one and ends at 20480,
    // while 100 ends at 512.
    m_run->m_nBuffSize = std::clamp(static_cast<unsigned>(s.m_nBuff), 512u, 20480u);
}

// The chart box is not in the list, so going idle does not enable it.
void CDlgInport0::EnableControls(bool bIdle)
{
    for (int id : {IDC_BACK, IDC_START, IDC_STOCK, IDC_VERCHECK, IDC_TIMER, IDC_SAVE, IDC_THREADS, IDC_WAIT, IDC_HOUR,
                   IDC_MINUTE, IDC_USEVORN})
        if (wxWindow* p = FindWindow(id)) p->Enable(bIdle);
    m_btnAbort->Enable(!bIdle);
    EnableCloseButton(bIdle);
    // 中断 has just been disabled and may have held the focus, so the focus moves to a button that
    // works.
    if (bIdle)
        if (wxWindow* p = FindWindow(IDC_BACK)) p->SetFocus();
    GuardMainWindow(!bIdle);
}

// The guard is a function kept in the application core and asked when the main window is to close.
// It holds a pointer to this dialog, so it must be taken out before the dialog goes.
void CDlgInport0::GuardMainWindow(bool bOn)
{
    CZembraxAppCore* pCore = GetAppCore();
    if (!pCore) return;
    if (!bOn) {
        pCore->m_fnMayCloseMainWindow = nullptr;
        return;
    }
    pCore->m_fnMayCloseMainWindow = [this] {
        if (UserServices().MessageBox("データ収集中です。\n中断しますか？", U(kTitle).utf8_string(),
                                      MB_YESNO | MB_ICONQUESTION)
            == IDYES)
            OnBAbort();
        return false;   // the run ends first; the program is closed afterwards
    };
}

void CDlgInport0::OnStart()
{
    // An earlier 中断 leaves this flag set, and it must not carry over into the new start.
    m_run->m_bCancel = false;
    if (!m_chkStock->GetValue() && !m_chkChart->GetValue() && !m_chkVerCheck->GetValue()) {
        UserServices().MessageBox("収集データが選択されていません。");
        return;
    }
    EnableControls(false);
    if (!m_chkTimer->GetValue()) {
        StartRun();
        return;
    }
    SetTitle(U("タイマー予約待機中です"));
    // Set before the thread starts, so that IsBusy holds from the first moment and OnReservedTime
    // finds the flag even if the time comes at once.
    m_bReserved = true;
    // The time is read here, on the interface thread; the thread only waits.
    const CDateTime target = CReserveTimer::NextTarget(CDateTime::Now(), m_spinHour->GetValue(), m_spinMinute->GetValue());
    // The dialog may be gone by the time the posted call runs. The weak pointer does not keep the
    // flag alive, and it is tested on the interface thread before the dialog is touched.
    std::weak_ptr<bool> alive = m_pAlive;
    m_reserve.Start(target, [this, alive] {
        zb::ui::PostToInterface([this, alive] {
            if (const auto p = alive.lock(); p && *p) OnReservedTime();
        });
    });
}

// Runs as a posted call and not on the reservation's own thread, which is why it can join that
// thread. If 中断 was handled between the posting and this call, m_bReserved is already false and no
// run starts.
void CDlgInport0::OnReservedTime()
{
    m_reserve.Cancel();   // joins the thread that has ended
    if (!m_bReserved) return;   // 中断 came first
    m_bReserved = false;
    StartRun(true);
}

// The options are read from the controls at this point. For a reserved run they are still those
// chosen at the start, since the controls were disabled during the wait. The deadline is turned
// from minutes into seconds: 5 gives 300, and a negative value gives 0.
void CDlgInport0::StartRun(bool bReserved)
{
    m_run->m_bReserved = bReserved;
    m_run->m_nDeadlineSec = std::max(0, GetAppCore()->m_settings.m_Import.m_nDeadline) * 60;
    m_run->m_nSessions = m_spinThreads->GetValue();
    m_run->m_nWaitSec = m_spinWait->GetValue();
    m_run->m_bStock = m_chkStock->GetValue();
    m_run->m_bChart = m_chkChart->GetValue();
    m_run->m_bVerCheck = m_chkVerCheck->GetValue();
    m_run->m_bUseVornData = m_chkUseVorn->GetValue();
    // 中断, Escape and the close box stop the run; a closed window closes after it.
    const CWxUserServices::CRunScope scope(this, [this] { OnBAbort(); });
    m_run->RunCollect();
}

// With a run at work this only requests the stop, and RunEnded enables the controls later. With a
// reservation waiting there is no run to do that, so the caption and the controls are restored
// here.
void CDlgInport0::OnBAbort()
{
    m_run->m_bCancel = true;
    if (m_run->IsRunning()) {
        m_run->Abort();   // the run notices it and restores the controls at its end
        return;
    }
    m_reserve.Cancel();
    m_bReserved = false;
    SetTitle(U(kTitle));
    EnableControls(true);
}

void CDlgInport0::OnSave()
{
    CZembraxSettings::SImport& s = GetAppCore()->m_settings.m_Import;
    s.m_nThread1 = m_spinThreads->GetValue();
    s.m_nWait = m_run->m_nWaitSec = m_spinWait->GetValue();
    s.m_nStock = m_chkStock->GetValue();
    s.m_nChart = m_chkChart->GetValue();
    s.m_nVerCheck = m_chkVerCheck->GetValue();
    s.m_nDial = 0;
    s.m_nTimer = m_chkTimer->GetValue();
    // The reverse of the split in LoadSettings: 15 hours and 30 minutes are stored as 1530.
    s.m_nTimerTime = m_spinHour->GetValue() * 100 + m_spinMinute->GetValue();
    CProfileStore store;
    // "Site" has no control here and is written back as it stands. The VORN tick is not stored,
    // since LoadSettings sets it at every opening.
    const std::pair<const char*, int> values[] = {
        {"Thread1", s.m_nThread1}, {"Wait", s.m_nWait},   {"Stock", s.m_nStock},
        {"Chart", s.m_nChart},     {"VerCheck", s.m_nVerCheck}, {"Dial", s.m_nDial},
        {"Timer", s.m_nTimer},     {"TimerTime", s.m_nTimerTime}, {"Site", s.m_nSite},
    };
    for (const auto& [key, value] : values) store.WriteInt("Import", key, value);
    UserServices().MessageBox("設定を保存しました。");
}

// The difference of two times is in days, hence the factor 86400; 3672 seconds show as 01:01:12.
// The remainder starts again from zero after 24 hours, and a start time later than now shows
// 00:00:00.
void CDlgInport0::OnClock()
{
    const double seconds = std::fmod((CDateTime::Now() - m_run->m_timeStart) * 86400.0, 86400.0);
    const int s = static_cast<int>(std::max(0.0, seconds));
    const std::string text = wxString::Format("%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60).utf8_string();
    // The timer ticks ten times a second, but the label is set only when the shown second changes.
    if (text == m_strElapsed) return;
    m_strElapsed = text;
    m_txtElapsed->SetLabel(text);
}

void CDlgInport0::SetCaption(const std::string& text)
{
    SetTitle(wxString::FromUTF8(text));
}

void CDlgInport0::RunStarted(const CDateTime& start)
{
    m_txtStart->SetLabel(start.Format("%H:%M:%S"));
    m_clock.Start(100);
}

// The last update comes after the stop, so the label shows the time up to this moment and not up
// to the last tick.
void CDlgInport0::StopClock()
{
    m_clock.Stop();
    OnClock();
}

void CDlgInport0::RunEnded()
{
    EnableControls(true);
}

// The entries are emptied in place, so the board keeps its number of rows.
void CDlgInport0::ClearBoard()
{
    if (!m_pDoc) return;
    for (CDownData& entry : m_pDoc->m_BordData) entry.Clear();
    m_pDoc->m_NameCount = 0;
    if (m_fnShowBoard) m_fnShowBoard();
}

// The count, the title and the group fields are set before the callback shows the board, so it is
// drawn with the new values.
void CDlgInport0::ReloadBoard()
{
    if (!m_pDoc) return;
    m_pDoc->ReseachNameCount();
    m_pDoc->m_strBordTitle = "ダウンロードデータ";
    m_pDoc->m_nBordGroup = 0;
    m_pDoc->m_bGroupBord = false;
    if (m_fnShowBoard) m_fnShowBoard();
}

void CDlgInport0::ShowTooFew(int count)
{
    CDlgUpDateInfo1 dlg(this);
    dlg.m_nCount = count;
    dlg.ShowModal();
}

// Any answer but yes declines. The dialog's field is set before ShowModal, which returns only once
// the user has closed it.
void CDlgInport0::OfferHistorical(const std::string& text)
{
    if (UserServices().MessageBox(text, "確認", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    CDlgHistorical dlg(this);
    dlg.m_bLackingOnly = true;
    dlg.ShowModal();
}

void CDlgInport0::ShowNewVersion(const std::string& used, const std::string& published)
{
    CDlgUpDateInfo dlg(this);
    dlg.m_strUsed = used;
    dlg.m_strPublished = published;
    dlg.ShowModal();
}
