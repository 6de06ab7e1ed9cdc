/*
 * Shows the rows of a work table in a virtual list, with sorting, charts, column ordering and
 * export. Init ties the list to its fields, table and kind and must come before the other calls;
 * DoQuery then fills the model and passes its row count to the control. Headings and cells both go
 * through the model's mapping from column to field, so a new order takes effect by rebuilding the
 * headings and repainting. Export writes from the model and reports progress in the same label
 * that shows the record count.
 */
#include "board/lists/MyListCtrl3.h"

#include "app/model/ZembraxAppCore.h"
#include "board/lists/DlgArrayHead.h"
#include "board/lists/ListMenu.h"
#include "board/model/BordFill.h"
#include "board/model/ZembraxDocData.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/ui/FileChooser.h"

#include <wx/filedlg.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <filesystem>

namespace {

wxString U(const std::string& s) { return wxString::FromUTF8(s); }

constexpr const char* kExportCaption = "ファイル出力";
constexpr int kRowsPerPump = 256; // rows written between two looks at the window events

} // namespace

CMyListCtrl3::CMyListCtrl3(wxWindow* pParent, wxWindowID nId) : CVirtualListCtrl(pParent, nId)
{
    Bind(wxEVT_LIST_COL_CLICK, &CMyListCtrl3::OnColumnClick, this);
    Bind(wxEVT_CONTEXT_MENU, &CMyListCtrl3::OnContextMenu, this);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnArrayhead(); }, ID_ARRAYHEAD);
    BindChartCommands(*this, [this](int nMode) { OpenChartForRow(nMode); });
}

bool CMyListCtrl3::Init(int count, const SInfoFields* fields, const std::string& strTable, int kind,
                        CZembraxDocData* pDoc, wxStaticText* pCount)
{
    m_pDoc = pDoc;
    m_hWndCount = pCount;
    // The headings are rebuilt whatever Init returns, so they match the model even after a
    // failure. A null pDoc greys the charts and a null pCount drops the count text.
    const bool bInit = m_model.Init(count, fields, strTable, kind);
    BuildColumns();
    return bInit;
}

bool CMyListCtrl3::CreateHeader()
{
    const bool bBuilt = m_model.CreateHeader();
    BuildColumns();
    return bBuilt;
}

void CMyListCtrl3::BuildColumns()
{
    DeleteAllColumns();
    for (int c = 0; c < m_model.GetColumnCount(); ++c) {
        // The column's position is turned into a field number first: fields keep their own order
        // whatever the user chose for the columns.
        const SInfoFields& f = m_model.m_pSInfoFields[m_model.GetFieldNoFromColumn(c)];
        const wxListColumnFormat format =
            f.iAlign == 1 ? wxLIST_FORMAT_RIGHT : f.iAlign == 2 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
        InsertColumn(c, U(f.strTitle), format, TextWidth(f.strTitle));
    }
}

std::string CMyListCtrl3::ColumnSample(int nColumn) const
{
    const int f = m_model.GetFieldNoFromColumn(nColumn);
    return f < 0 ? std::string() : m_model.m_pSInfoFields[f].strSample;
}

void CMyListCtrl3::SetCountText(const std::string& text)
{
    if (m_hWndCount)
        m_hWndCount->SetLabel(U(text));
}

bool CMyListCtrl3::DoQuery(const std::string& strCondition, const std::vector<CJetValue>& params)
{
    const bool bDone = m_model.DoQuery(strCondition, params);
    // The control takes the model's count even when the query fails, so it does not ask for rows
    // the model no longer has. The label changes only on success.
    SetItemCount(m_model.m_iRowCount);
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    OptiColWidth();
    if (bDone)
        SetCountText(zb::Sprintf("検索数：%d", m_model.m_iRowCount));
    return bDone;
}

bool CMyListCtrl3::ColumnSort(int f)
{
    if (!m_model.m_pRS)
        return m_model.ColumnSort(f); // reports that there is nothing to sort
    SaveSelection();
    // The selection is saved before the rows move and restored by the new order; a failed sort
    // skips both the restoring and the new widths.
    if (!m_model.ColumnSort(f))
        return false;
    RestoreSelection();
    OptiColWidth();
    return true;
}

void CMyListCtrl3::OnColumnClick(wxListEvent& event)
{
    // ColumnSort here takes a field number, not a column: with fields 3, 0, 5 on screen, a click
    // on column 1 sorts by field 0. A column without a field is ignored.
    const int f = m_model.GetFieldNoFromColumn(event.GetColumn());
    if (f >= 0)
        ColumnSort(f);
}

void CMyListCtrl3::OnContextMenu(wxContextMenuEvent& event)
{
    if (IsRepeatedContextMenu())
        return;
    const wxPoint ptScreen = event.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : event.GetPosition();
    ShowContextMenu(ScreenToClient(ptScreen));
}

void CMyListCtrl3::ShowContextMenu(const wxPoint& ptClient)
{
    // The historical list yields no menu, so nothing pops up there.
    if (std::unique_ptr<wxMenu> pMenu = MakeContextMenu(ptClient))
        PopupMenu(pMenu.get(), ptClient);
}

std::unique_ptr<wxMenu> CMyListCtrl3::MakeContextMenu(const wxPoint& ptClient)
{
    if (m_model.m_iKind == CResultListModel::KIND_HISTORICAL)
        return nullptr;
    const long nRow = RowAt(ptClient);
    // The code field is found by its data id, so its title and position do not matter; without it
    // the code stays empty and the charts are greyed.
    const int nCodeColumn = m_model.GetColumnOfField(m_model.FindFieldByDataId(0));
    m_strCode = nRow >= 0 && nCodeColumn >= 0 ? m_model.GetCellText(static_cast<int>(nRow), nCodeColumn) : "";
    return std::unique_ptr<wxMenu>(MakeListMenu(CanChartRow(nRow, m_strCode, m_pDoc)));
}

void CMyListCtrl3::OpenChartForRow(int nMode)
{
    // The code is the one noted by the last context menu, so before any menu there is nothing to
    // open.
    if (!m_pDoc || m_strCode.empty())
        return;
    // The rows are copied into the document first, as the chart pages through them there.
    CopyToDownData(m_pDoc->m_ListData.data(), CBordFill::LastDayText());
    m_pDoc->OpenChart(CZembraxDocData::kSourceList, nMode, m_strCode, 0);
}

void CMyListCtrl3::OnArrayhead()
{
    CDlgArrayHead2 dlg(this, m_model.m_pSInfoFields);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // The order is stored before the headings are rebuilt from it. The rows themselves stay as
    // they are, so no new query is needed, only a repaint of the cells.
    m_model.SaveColumnOrder();
    BuildColumns();
    Refresh();
    // Without rows the columns keep the widths of their titles.
    if (m_model.m_iRowCount > 0)
        OptiColWidth();
}

void CMyListCtrl3::ExportFile(const std::string& strDefaultName)
{
    if (GetItemCount() == 0) {
        UserServices().MessageBox("出力するリストがありません。", kExportCaption, MB_OK);
        return;
    }
    // Without an application core the dialog simply starts with no preset folder.
    CZembraxAppCore* pCore = GetAppCore();
    wxFileDialog dlg(this, zbui::FileChooserTitle(true), U(pCore ? pCore->m_strExportDir : ""), U(strDefaultName),
                     U("エクセルやﾒﾓ帳等のﾃｷｽﾄｴﾃﾞｨﾀ用 csv files (*.csv)|*.csv| IE等のブラウザ用 html files "
                       "(*.html;*.htm)|*.html;*.htm"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // The ending of the chosen path, not the selected filter, decides between CSV and HTML.
    ExportTo(dlg.GetPath().utf8_string());
}

bool CMyListCtrl3::ExportTo(const std::string& strPath)
{
    const std::filesystem::path path(strPath);
    const std::string strFolder = path.parent_path().string();
    // The folder is remembered before writing, so the next export dialog starts there even if this
    // write fails.
    if (CZembraxAppCore* pCore = GetAppCore())
        pCore->m_strExportDir = strFolder;
    bool bWritten = false;
    {
        // Nothing may sort, edit or close the list while its rows are written.
        wxWindowDisabler disabler;
        wxBusyCursor busy;
        int nRows = 0;
        const auto setStatus = [&](const std::string& text) {
            // Repainting the label for each call would slow the export. With 600 rows the label
            // changes at calls 256 and 512 and at any call after the 600th.
            if (++nRows % kRowsPerPump == 0 || nRows > m_model.m_iRowCount) {
                SetCountText(text);
                // Yielding keeps the windows painted and, in this form, does nothing if a yield is
                // already running. It also delivers pending events, which is why input is disabled
                // around it.
                wxYieldIfNeeded();
            }
        };
        bWritten = CListExport::IsHtmlPath(strPath) ? m_model.ExportHtm(strPath, setStatus)
                                                    : m_model.ExportCsv(strPath, setStatus);
    }
    // The block above has ended, so the windows accept input and the busy cursor is gone before
    // the message appears.
    if (bWritten)
        UserServices().MessageBox("保存しました。\n\nファイル名: " + path.filename().string() + "\n場所: " + strFolder + "\n",
                                  kExportCaption, MB_OK);
    return bWritten;
}
