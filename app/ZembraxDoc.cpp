/*
 * Connects the board's menu commands to the dialogs and charts that work on the board's data. The
 * constructor binds the command ids to handlers of the document, and most handlers build a dialog
 * on the stack, fill its fields and run it modally, so what they lend to it outlives it.
 * Application state comes from GetAppCore and the view from GetBordView; both can be null and are
 * tested before use. Charts requested here go through OpenChart to the board view.
 */
#include "app/ZembraxDoc.h"

#include "app/model/ZembraxAppCore.h"
#include "app/ZembraxApp.h"
#include "board/ZembraxView.h"
#include "chart/model/ChartSlots.h"
#include "collect/DLJShareFunc.h"
#include "collect/broker/DlgDLJUtili2.h"
#include "collect/maint/DlgChartList.h"
#include "collect/maint/DlgCompactDatabase.h"
#include "collect/maint/DlgDataEdit.h"
#include "collect/maint/DlgDelData.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "res/CommandIds.h"
#include "trade/DlgHistory.h"

wxIMPLEMENT_DYNAMIC_CLASS(CZembraxDoc, wxDocument);

namespace {
// Runs as the argument of the CZembraxDocData base, before the constructor's body, so the
// application core has to exist by then for the board to get its folder. Without a core the folder
// is an empty string.
std::string AppDir()
{
    const CZembraxAppCore* pCore = GetAppCore();
    return pCore ? pCore->m_strAppDir : std::string();
}
} // namespace

CZembraxDoc::CZembraxDoc() : CZembraxDocData(AppDir())
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDayTime(); }, cmd::ID_DAYTIME);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnBrokerExchange(); }, cmd::ID_BROKER_EXCHANGE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCollectCharts(); }, cmd::ID_COLLECT_CHARTS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCompactDatabase(); }, cmd::ID_COMPACT_DATABASE);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDeleteData(); }, cmd::ID_DELETE_DATA);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCorrectData(); }, cmd::ID_CORRECT_DATA);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnTradeHistory(); }, cmd::ID_TRADE_HISTORY);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnArrangeCharts(); }, cmd::ID_ARRANGE_CHARTS);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnCsvChart(); }, cmd::ID_CSV_CHART);
    // Sets the arrange command's enabled state whenever the toolkit asks for it: with one open
    // chart CanArrangeCharts gives false and the item is grey, with two it is enabled.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(CanArrangeCharts()); }, cmd::ID_ARRANGE_CHARTS);
}

CZembraxDoc::~CZembraxDoc() = default;

bool CZembraxDoc::OnNewDocument()
{
    // The base gives a new document a generated name as its title, so the fixed title has to be
    // set after this call.
    if (!wxDocument::OnNewDocument())
        return false;
    SetTitle("Zembrax");
    return true;
}

CZembraxView* CZembraxDoc::GetBordView() const
{
    const wxList& views = GetViews();
    // The cast also gives null when the first view is of another class, so callers need one null
    // test for both cases.
    return views.empty() ? nullptr : dynamic_cast<CZembraxView*>(views.GetFirst()->GetData());
}

void CZembraxDoc::OnDayTime()
{
    if (CZembraxAppCore* pCore = GetAppCore())
        pCore->m_errReporter.Report(ZB_HERE, "CZembraxDoc::OnDayTime", "この機能は現在サポートされていません。", true);
}

void CZembraxDoc::OnCollectCharts()
{
    CZembraxAppCore* pCore = GetAppCore();
    // The dialog takes the core by reference, so without a core there is nothing to show.
    if (!pCore)
        return;
    // "ボード\nから" lists the board's stocks from table bord.
    pCore->ListupDaoBord(m_BordData.data());
    CDlgChartList dlg(GetDocumentWindow(), *pCore);
    dlg.ShowModal();
}

void CZembraxDoc::OnCompactDatabase()
{
    CDlgCompactDatabase dlg(GetDocumentWindow());
    dlg.ShowModal();
}

void CZembraxDoc::OnDeleteData()
{
    // The deletion of the board's stocks reads their codes from table bord.
    if (CZembraxAppCore* pCore = GetAppCore())
        pCore->ListupDaoBord(m_BordData.data());
    CDlgDelData dlg(GetDocumentWindow());
    dlg.ShowModal();
}

void CZembraxDoc::OnCorrectData()
{
    CDlgDataEdit dlg(GetDocumentWindow());
    dlg.ShowModal();
}

void CZembraxDoc::OnBrokerExchange()
{
    std::string strFolder, strVersion;
    // The tool's folder and version are settings of this program, kept in the dialog: when
    // they are missing one question says what is missing and lets the user set them there
    // before any exchange.
    const CDLJShareFunc::ESettings settings = CDLJShareFunc::ReadMSPath(strFolder, strVersion);
    // No is the default button, and any answer but Yes ends the command before the dialog is
    // built. Usable settings skip the question, because the && stops at its first operand.
    if (settings != CDLJShareFunc::ESettings::Usable &&
        UserServices().MessageBox(CDLJShareFunc::LackText(settings, strFolder) +
                                      "\n\nMarketSpeedのデータフォルダとバージョンを設定しますか？",
                                  "", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    CDlgDLJUtili2 dlg(GetDocumentWindow(), m_BordData, m_NameCount);
    dlg.m_strVersion = strVersion;
    CZembraxView* pView = GetBordView();
    // The lambda keeps its own copy of the view pointer, which may be null; the dialog calls it to
    // bring the board to page 0.
    dlg.m_fnShowFirstPage = [pView] {
        if (pView)
            pView->SetPage(0);
    };
    if (const CZembraxAppCore* pCore = GetAppCore())
        dlg.m_indexCodes = {pCore->m_strIndexCode1, pCore->m_strIndexCode2, pCore->m_strIndexCode3};
    dlg.ShowModal();
    if (!dlg.m_bChanged)
        return;
    // The board's contents have changed, so the title names their new source and the group mark
    // goes. Both are set before SetPage puts the current page up again.
    m_strBordTitle = "MSのデータ";
    m_bGroupBord = false;
    if (pView)
        pView->SetPage(m_nPage);
}

void CZembraxDoc::OnTradeHistory()
{
    const CZembraxAppCore* pCore = GetAppCore();
    CDlgHistory dlg(GetDocumentWindow());
    // The table is passed as decimal text: a first table of 3 becomes "3", and a missing core
    // gives "0".
    dlg.m_strTable = zb::Sprintf("%d", pCore ? pCore->m_settings.m_nFirstP : 0);
    dlg.m_pDoc = this;
    // Charts are offered once the board can show their windows.
    if (CZembraxView* pView = GetBordView(); pView && pView->ChartSlots().m_fnMakeFrame)
        dlg.m_fnOpenChart = [this](int nMode, const std::string& code) { OpenChart(2, nMode, code, 0); };
    dlg.ShowModal();
}

int CZembraxDoc::OpenChart(int nSource, int nMode, const std::string& code, int nSelectedOnly)
{
    CZembraxView* pView = GetBordView();
    // Gives -1 when there is no view to hold the chart. The int flag comes from the base's
    // interface; any value but 0 counts as true for the view.
    return pView ? pView->OpenChart(nSource, nMode, code, nSelectedOnly != 0) : -1;
}
