// The column order dialog "項目名の並び替え": one row per column with a check box for "shown",
// reordered by dragging. On OK the columns get the rows' positions and visibility (a pinned
// column stays shown); storing them and rebuilding the list is the caller's work.
#pragma once

#include "board/lists/model/ColumnSets.h"

#include <wx/dialog.h>

class CYListCtrl;

class CDlgArrayHeadBase : public wxDialog {
public:
    enum { IDC_LIST = 1603 };

    int ShowModal() override;
    CYListCtrl* GetList() const { return m_list; }
    void OnOK();

protected:
    CDlgArrayHeadBase(wxWindow* pParent, IColumnSet& columns);

private:
    void OnInitDialog();

    IColumnSet& m_columns;
    CYListCtrl* m_list = nullptr;
};

// The columns of a recordset list.
class CDlgArrayHead : public CDlgArrayHeadBase {
public:
    CDlgArrayHead(wxWindow* pParent, CInfoDao& info);

private:
    CInfoDaoColumns m_set;
};

// The column descriptions of a result list.
class CDlgArrayHead2 : public CDlgArrayHeadBase {
public:
    CDlgArrayHead2(wxWindow* pParent, std::vector<SInfoFields>& fields);

private:
    CInfoFieldsColumns m_set;
};
