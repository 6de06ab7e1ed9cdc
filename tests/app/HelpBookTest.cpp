// The help pages in the toolkit's help window: Japanese contents and index entries keep
// their labels, and a search for a Japanese word finds its page.
#include "app/HelpBook.h"

#include <gtest/gtest.h>
#include <wx/html/helpdata.h>
#include <wx/html/helpfrm.h>
#include <wx/html/helpwnd.h>
#include <wx/wx.h>

namespace {

wxHtmlHelpData* ShownHelpData()
{
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pFrame = dynamic_cast<wxHtmlHelpFrame*>(pWindow); pFrame && pFrame->IsShown())
            return pFrame->GetHelpWindow()->GetData();
    }
    return nullptr;
}

bool HasEntry(const wxHtmlHelpDataItems& items, const char* pszName)
{
    for (size_t n = 0; n < items.size(); ++n) {
        if (items[n].name.utf8_string() == pszName)
            return true;
    }
    return false;
}

} // namespace

TEST(HelpBook, JapaneseContentsIndexAndSearch)
{
    CHelpBook help(ZB_SOURCE_DIR "/res/help");
    ASSERT_TRUE(help.Open(false));
    wxYield();
    EXPECT_TRUE(help.IsShown());
    wxHtmlHelpData* pData = ShownHelpData();
    ASSERT_NE(pData, nullptr);
    ASSERT_FALSE(pData->GetContentsArray().empty());
    EXPECT_EQ(pData->GetContentsArray()[0].name.utf8_string(), "Zembrax ヘルプ");  // the book's title
    EXPECT_TRUE(HasEntry(pData->GetContentsArray(), "ボード"));
    EXPECT_TRUE(HasEntry(pData->GetContentsArray(), "はじめての起動"));
    EXPECT_TRUE(HasEntry(pData->GetIndexArray(), "騰落基準"));
    for (size_t n = 0; n < pData->GetContentsArray().size(); ++n)
        EXPECT_FALSE(pData->GetContentsArray()[n].name.empty()) << n;

    wxHtmlSearchStatus search(pData, wxString::FromUTF8("ボード"), false, false);
    std::vector<std::string> hits;
    while (search.IsActive()) {
        if (search.Search())
            hits.push_back(search.GetName().utf8_string());
    }
    EXPECT_NE(std::find(hits.begin(), hits.end(), "ボード"), hits.end());
    for (wxWindow* pWindow : wxTopLevelWindows) {
        if (auto* pFrame = dynamic_cast<wxHtmlHelpFrame*>(pWindow))
            pFrame->Destroy();
    }
    wxYield();
}
