#include "board/lists/ListMenu.h"

#include "board/lists/MyListCtrl3.h"

wxMenu* MakeListMenu()
{
    auto* pMenu = new wxMenu;
    pMenu->Append(CMyListCtrl3::ID_DAY_CHART, wxString::FromUTF8("日足チャート"));
    pMenu->Append(CMyListCtrl3::ID_WEEK_CHART, wxString::FromUTF8("週足チャート"));
    pMenu->Append(CMyListCtrl3::ID_MONTH_CHART, wxString::FromUTF8("月足チャート"));
    pMenu->AppendSeparator();
    pMenu->Append(CMyListCtrl3::ID_ARRAYHEAD, wxString::FromUTF8("ﾍｯﾀﾞの並替え"));
    for (int nId : {CMyListCtrl3::ID_DAY_CHART, CMyListCtrl3::ID_WEEK_CHART, CMyListCtrl3::ID_MONTH_CHART})
        pMenu->Enable(nId, false);
    return pMenu;
}
