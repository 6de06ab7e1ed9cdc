/*
 * Shows a modal notice that a collection brought too few rows, with the number collected, a hint
 * for a very low count and one for a higher count. The caller sets m_nCount before ShowModal,
 * which builds the controls and formats the count.
 */
#include "collect/DlgUpDateInfo1.h"

#include "collect/DlgUpDateInfo.h"
#include "platform/Text.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
wxString U(const char* psz) { return wxString::FromUTF8(psz); }
}  // namespace

CDlgUpDateInfo1::CDlgUpDateInfo1(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, U("収集データ不足"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

// Static, so the wording can be had without creating a window; a count of 120 appears as "(120件)".
std::string CDlgUpDateInfo1::CountText(int count)
{
    return zb::Sprintf("★収集したデータ数(%d件)が少なすぎる為、収集したデータの更新は行いません。\n"
                       "★Yahooの仕様変更か回線トラブルによるデータの取りこぼしの可能性があります。\n"
                       "★下記を参考に適切な処置を行ってください。",
                       count);
}

int CDlgUpDateInfo1::ShowModal()
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(new wxStaticText(this, IDC_TEXT, wxString::FromUTF8(CountText(m_nCount))), 0, wxALL, 6);
    pMain->Add(new wxStaticText(this, wxID_ANY,
                                U("◎0～数百件の場合\n　Yahooの仕様変更の可能性が高いです。\n"
                                  "　当ＨＰにて対処方法のお知らせや最新版が公開されていないかどうかチェックして下さい。")),
               0, wxALL, 6);
    pMain->Add(new wxStaticText(this, wxID_ANY,
                                U("◎3000件以上収集している場合\n　回線・サーバによる一時的なトラブルの可能性が考えられます。\n"
                                  "　暫く時間をおいて再度収集して見てください。")),
               0, wxALL, 6);
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    auto* pHome = new wxButton(this, IDC_HOME_PAGE, U("HPを開く"));
    // The result is dropped because OpenMakerPage reports a failed start itself; the notice stays
    // open.
    pHome->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { OpenMakerPage("/index.html"); });
    auto* pClose = new wxButton(this, wxID_OK, U("閉じる"));
    pClose->SetDefault();
    pButtons->Add(pHome, 0, wxALL, 3);
    pButtons->Add(pClose, 0, wxALL, 3);
    pMain->Add(pButtons, 0, wxALIGN_CENTER | wxALL, 6);
    // Must come before SetSizerAndFit, which sizes the window from the controls as they then are.
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
    return wxDialog::ShowModal();
}
