// The help's function reference against the object model scripts call: every function and
// method a script can call has an index entry leading to its row, the row names as many
// arguments as the function takes, and the reference lists nothing the scripts cannot call.
#include "script/chart/OleArrayData.h"
#include "script/chart/OleHistQuote.h"
#include "script/chart/OleInfoData2.h"
#include "script/chart/OleLinePen2.h"
#include "script/chart/OleStdPen2.h"
#include "script/search/MyScriptObject2.h"
#include "tests/script/chart/ScriptChartFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

std::string ReadHelp(const std::string& name)
{
    std::ifstream in(std::string(ZB_SOURCE_DIR "/res/help/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Index entry name -> its page with the anchor.
std::map<std::string, std::string> IndexEntries()
{
    std::map<std::string, std::string> entries;
    const std::string text = ReadHelp("index.hhk");
    const std::regex entry(R"re(<param name="Name" value="([^"]*)"><param name="Local" value="([^"]*)">)re");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator(); ++it)
        entries[(*it)[1]] = (*it)[2];
    return entries;
}

// The number of arguments the reference row of `name` on `page` names; -1 without a row.
int ReferenceArguments(const std::string& page, const std::string& name)
{
    const std::string text = ReadHelp(page);
    const size_t anchor = text.find("<a name=\"" + name + "\">");
    if (anchor == std::string::npos)
        return -1;
    const size_t cell = text.find("</td><td>", anchor);
    const std::string args = text.substr(cell + 9, text.find("</td>", cell + 9) - cell - 9);
    return args == "なし" ? 0 : static_cast<int>(std::count(args.begin(), args.end(), ',')) + 1;
}

class CSearchObject : public CMyScriptObject2 {
public:
    void BreakOnError(const std::string&) override {}
    void RaiseError(const std::string&) override {}
    bool LoadHistData(CHistQuotes2*, int, const std::string&, int, const std::string&) override { return false; }
};

class ScriptReferenceTest : public zbtest::ScriptChartTest {};

} // namespace

TEST_F(ScriptReferenceTest, EveryScriptFunctionHasItsIndexEntryAndRow)
{
    CSearchObject search;
    COleArrayData array(nullptr);
    COleHistQuote hist(nullptr);
    COleInfoData2 info(nullptr);
    COleStdPen2 stdPen(nullptr, nullptr);
    COleLinePen2 linePen(nullptr, nullptr);
    // The object's class, the name scripts know it by in the reference, its page.
    const struct {
        const zb::vbs::CVbsObject* pObject;
        const char* pszPrefix;
        const char* pszPage;
    } objects[] = {
        {&search, "", "funcref_search.html"},       {&m_obj, "", "funcref_chart.html"},
        {&array, "ZBObjArray.", "funcref_objects.html"}, {&hist, "ZBObjHistData.", "funcref_objects.html"},
        {&info, "ZBObjInfoData.", "funcref_objects.html"}, {&stdPen, "ZBObjStdPen.", "funcref_objects.html"},
        {&linePen, "ZBObjLinePen.", "funcref_objects.html"},
    };
    const std::map<std::string, std::string> index = IndexEntries();
    std::set<std::string> known;
    for (const auto& o : objects) {
        const zb::vbs::CVbsClassInfo* pClass = o.pObject->GetClassInfo();
        for (int n = 0; n < pClass->GetMemberCount(); ++n) {
            const zb::vbs::SVbsMember& member = pClass->GetMember(n);
            const std::string name = o.pszPrefix + member.strName;
            known.insert(name);
            const auto entry = index.find(name);
            ASSERT_NE(entry, index.end()) << name;
            EXPECT_EQ(entry->second, std::string(o.pszPage) + "#" + name);
            EXPECT_EQ(ReferenceArguments(o.pszPage, name), member.nParams) << name;
        }
    }
    EXPECT_GT(known.size(), 200u);
    for (const auto& [name, local] : index) {
        if (local.rfind("funcref_", 0) == 0 && local.find('#') != std::string::npos) {
            EXPECT_TRUE(known.count(name)) << name << " is no function scripts can call";
        }
    }
}
