#include "app/ZembraxDoc.h"

#include "app/model/ZembraxAppCore.h"
#include "board/ZembraxView.h"
#include "res/CommandIds.h"

wxIMPLEMENT_DYNAMIC_CLASS(CZembraxDoc, wxDocument);

namespace {
std::string AppDir()
{
    const CZembraxAppCore* pCore = GetAppCore();
    return pCore ? pCore->m_strAppDir : std::string();
}
} // namespace

CZembraxDoc::CZembraxDoc() : CZembraxDocData(AppDir())
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDayTime(); }, cmd::ID_DAYTIME);
}

CZembraxDoc::~CZembraxDoc() = default;

bool CZembraxDoc::OnNewDocument()
{
    if (!wxDocument::OnNewDocument())
        return false;
    SetTitle("Zembrax");
    return true;
}

CZembraxView* CZembraxDoc::GetBordView() const
{
    const wxList& views = GetViews();
    return views.empty() ? nullptr : dynamic_cast<CZembraxView*>(views.GetFirst()->GetData());
}

void CZembraxDoc::OnDayTime()
{
    if (CZembraxAppCore* pCore = GetAppCore())
        pCore->m_errReporter.Report(ZB_HERE, "CZembraxDoc::OnDayTime", "この機能は現在サポートされていません。", true);
}
