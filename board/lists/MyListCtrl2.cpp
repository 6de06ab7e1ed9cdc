/*
 * Puts a recordset model behind a virtual list and, in CZembraxList, adds charts and the column
 * order dialog. Loading fills the model first, then rebuilds the headings and sets the row count;
 * cell texts and colours are read from the model through the overrides. The context menu stores
 * the code of the row under it, and a later chart command uses that stored code, after the list's
 * records and the board title have been handed to the document.
 */
#include "board/lists/MyListCtrl2.h"

#include "board/lists/DlgArrayHead.h"
#include "board/lists/ListMenu.h"
#include "board/lists/MyListCtrl3.h"
#include "board/model/BordFill.h"
#include "board/model/ZembraxDocData.h"
#include "platform/Text.h"

#include <wx/stattext.h>

#include <memory>

// The list keeps pInfo as a plain pointer, so it must stay valid as long as the list is used.
CMyListCtrl2::CMyListCtrl2(wxWindow* pParent, wxWindowID nId, CInfoDao* pInfo)
    : CVirtualListCtrl(pParent, nId), m_pInfo(pInfo), m_model(pInfo)
{
    Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& e) { ColumnSort(e.GetColumn()); });
}

void CMyListCtrl2::BuildColumns()
{
    DeleteAllColumns();
    for (int c = 0; c < m_model.GetColumnCount(); ++c) {
        // A column's place on screen differs from its field number; caption, alignment and sample
        // are indexed by field.
        const int f = m_model.GetFieldNoFromColumn(c);
        const int nAlign = m_pInfo->m_nAlign[f];
        const wxListColumnFormat format =
            nAlign == 1 ? wxLIST_FORMAT_RIGHT : nAlign == 2 ? wxLIST_FORMAT_CENTRE : wxLIST_FORMAT_LEFT;
        InsertColumn(c, wxString::FromUTF8(m_pInfo->m_strCaption[f]), format, TextWidth(m_pInfo->m_strCaption[f]));
    }
}

std::string CMyListCtrl2::ColumnSample(int nColumn) const
{
    const int f = m_model.GetFieldNoFromColumn(nColumn);
    return f < 0 ? std::string() : m_pInfo->m_strSample[f];
}

bool CMyListCtrl2::ReadColumnOrder()
{
    if (!m_model.ReadColumnOrder())
        return false;
    BuildColumns();
    return true;
}

bool CMyListCtrl2::MakeList_Dao()
{
    // With a count of zero the list asks for no cells while the model replaces its records, and it
    // stays empty if loading fails.
    SetItemCount(0);
    if (!m_model.MakeList_Dao())
        return false;
    BuildColumns();
    SetItemCount(m_model.m_nCount);
    // Index -1 addresses all rows, so no selection carries over from the former records.
    SetItemState(-1, 0, wxLIST_STATE_SELECTED);
    OptiColWidth();
    if (m_pCountLabel)
        m_pCountLabel->SetLabel(wxString::FromUTF8(zb::Sprintf("検索数：%d", m_model.m_nCount)));
    return true;
}

void CMyListCtrl2::ColumnSort(int nColumn)
{
    // Sorting moves records under fixed row numbers, so the selection is saved before the model
    // sorts and put back afterwards.
    SaveSelection();
    if (m_model.OnColumnclick(nColumn) != CRecordsetListModel::SortResult::Sorted)
        return;
    RestoreSelection();
    OptiColWidth();
}

// m_nFieldMap refers to the base class's model, which is built first; it shows the model's own
// entries, not a copy.
CZembraxList::CZembraxList(wxWindow* pParent, wxWindowID nId, CInfoDao* pInfo)
    : CMyListCtrl2(pParent, nId, pInfo), m_nFieldMap(m_model.m_nFieldMap)
{
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        if (IsRepeatedContextMenu())
            return;
        // A menu opened from the keyboard carries no position, so the pointer's is taken.
        const wxPoint pt = e.GetPosition() == wxDefaultPosition ? wxGetMousePosition() : e.GetPosition();
        ShowContextMenu(ScreenToClient(pt));
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnArrayhead(); }, CMyListCtrl3::ID_ARRAYHEAD);
    BindChartCommands(*this, [this](int nMode) { OpenChartForRow(nMode); });
}

void CZembraxList::ShowContextMenu(const wxPoint& ptClient)
{
    // PopupMenu does not take ownership; the menu is freed here once it has closed.
    std::unique_ptr<wxMenu> pMenu = MakeContextMenu(ptClient);
    PopupMenu(pMenu.get(), ptClient);
}

std::unique_ptr<wxMenu> CZembraxList::MakeContextMenu(const wxPoint& ptClient)
{
    const long nRow = RowAt(ptClient);
    // The column is looked up anew for each menu, since the user can reorder the columns. No row
    // or no such column leaves the code empty, which greys the charts.
    const int nCodeColumn = FindColumnByTitle("ｺｰﾄﾞ");
    m_strCode = nRow >= 0 && nCodeColumn >= 0 ? m_model.GetCellText(static_cast<int>(nRow), nCodeColumn) : "";
    return std::unique_ptr<wxMenu>(MakeListMenu(CanChartRow(nRow, m_strCode, m_pDoc)));
}

void CZembraxList::OpenChartForRow(int nMode)
{
    if (!m_pDoc || m_strCode.empty())
        return;
    // Records and title go to the document before the chart opens, because the chart pages through
    // the one and shows the other.
    CopyToDownData(m_pDoc->m_ListData.data(), CBordFill::LastDayText());
    HandTitleToDoc();
    m_pDoc->OpenChart(CZembraxDocData::kSourceList, nMode, m_strCode, 0);
}

// The chart window shows the document's board title: the owner's copy of it, or none in the
// owner's mode 1.
void CZembraxList::HandTitleToDoc()
{
    if (m_pSearchMode && *m_pSearchMode == 1) {
        m_pDoc->m_strBordTitle.clear();
        m_pDoc->m_bGroupBord = false;
        return;
    }
    // A pointer the owner has not set leaves the document's present value alone.
    if (m_pSearchText)
        m_pDoc->m_strBordTitle = *m_pSearchText;
    if (m_pSearchFlag)
        m_pDoc->m_bGroupBord = *m_pSearchFlag != 0;
}

void CZembraxList::OnArrayhead()
{
    CDlgArrayHead dlg(this, *m_pInfo);
    if (dlg.ShowModal() != wxID_OK)
        return;
    m_model.SaveColumnOrder();
    // With rows shown, the records are loaded again in the new order, which clears the selection;
    // an empty list only needs new headings.
    if (GetItemCount() > 0)
        MakeList_Dao();
    else
        ReadColumnOrder();
}
