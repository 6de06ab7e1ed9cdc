/*
 * Shows a modal notice that sets the version in use beside the published one, and opens pages of
 * the maker's site in the user's browser. The caller fills both version texts before ShowModal,
 * because the controls are built there and not in the constructor. The page buttons go through
 * OpenMakerPage, which the too-few-data notice also calls.
 */
#include "collect/DlgUpDateInfo.h"

#include "app/model/WebServices.h"
#include "app/model/ZembraxAppCore.h"
#include "core/VornHttpSettings.h"
#include "platform/ProgramLaunch.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/FontTable.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {
wxString U(const char* psz) { return wxString::FromUTF8(psz); }
}  // namespace

bool OpenMakerPage(const std::string& path)
{
    // The path is joined on as it stands, so callers pass it with its leading slash; a fragment
    // such as #VerInfo stays part of the address.
    const std::string url = CVornHttpSettings::Current().strMakerOrigin + path;
    const std::string browser = CWebServices::GetDefaultBrowser();
    // Without a browser name nothing is launched, and the report below shows "(browser?)" in its
    // place.
    if (!browser.empty() && zb::LaunchDetached({browser, url}))
        return true;
    if (CZembraxAppCore* pCore = GetAppCore())
        pCore->m_errReporter.Report(ZB_HERE, "CDlgUpDateInfo::OpenPage",
                                    "ブラウザを起動できませんでした。\n" + (browser.empty() ? "(browser?)" : browser)
                                        + "\n" + url,
                                    true);
    return false;
}

CDlgUpDateInfo::CDlgUpDateInfo(wxWindow* pParent)
    : wxDialog(pParent, wxID_ANY, U("バージョンアップのご案内"), wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    SetFont(MakePointFont("ＭＳ Ｐゴシック", 9));
}

// Builds the controls on each call, so an object is meant to be shown once.
int CDlgUpDateInfo::ShowModal()
{
    auto* pMain = new wxBoxSizer(wxVERTICAL);
    const auto text = [&](const char* t, int id = wxID_ANY) {
        auto* p = new wxStaticText(this, id, U(t));
        pMain->Add(p, 0, wxLEFT | wxRIGHT | wxTOP, 6);
        return p;
    };
    text("現在使用されているものより新しいバージョンがHPにて公開されています。");
    // SetLabel replaces the whole text, so the member has to bring the prefix itself.
    text("使用バージョン：", IDC_USED)->SetLabel(wxString::FromUTF8(m_strUsed));
    text("公開バージョン：", IDC_PUBLISHED)->SetLabel(wxString::FromUTF8(m_strPublished));
    text("Yahoo等の仕様変更に対応したバージョンアップの場合、");
    text("現在使用しているバージョンでは株データが正しく取得できない場合があります。");
    text("バージョンアップの内容は以下のページで確認できます。");
    text("・トップページに掲載されている「■最新バージョン情報」");
    text("・「更新履歴」のページ");
    text("新しいバージョンはダウンロードのページより入手出来ます。");
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    const std::pair<int, const char*> pages[] = {{IDC_TOP_PAGE, "/index.html#VerInfo"},
                                                 {IDC_HISTORY_PAGE, "/update.htm"},
                                                 {IDC_DOWNLOAD_PAGE, "/download.html"}};
    const char* const labels[] = {"トップページを開く", "更新履歴のページを開く", "ダウンロードのページを開く"};
    for (int i = 0; i < 3; ++i) {
        auto* p = new wxButton(this, pages[i].first, U(labels[i]));
        // Captured by value, since the handler runs after this iteration's variables are gone.
        const std::string path = pages[i].second;
        p->Bind(wxEVT_BUTTON, [path](wxCommandEvent&) { OpenMakerPage(path); });
        pButtons->Add(p, 0, wxALL, 3);
    }
    auto* pClose = new wxButton(this, wxID_OK, U("閉じる"));
    pClose->SetDefault();
    pButtons->Add(pClose, 0, wxALL, 3);
    pMain->Add(pButtons, 0, wxALIGN_CENTER | wxALL, 6);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    CentreOnParent();
    return wxDialog::ShowModal();
}
