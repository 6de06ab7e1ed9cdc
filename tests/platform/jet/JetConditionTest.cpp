// The Jet-condition translator: what it turns into SQLite, and what it refuses.
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetCondition.h"
#include "platform/jet/JetError.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zb::jet;

TEST(JetCondition, TranslatesJetSyntax)
{
    struct Case { const char* jet; const char* sqlite; };
    const Case cases[] = {
        {"code = codeParam", "\"code\" = ?1"},
        {"[code].[code] = [regist].[code] AND notice = 3", "\"code\".\"code\" = \"regist\".\"code\" AND \"notice\" = 3"},
        {"code.code = \"1301\"", "\"code\".\"code\" = '1301'"},
        {"name = \"it's\"", "\"name\" = 'it''s'"},
        {"date >= #2020/03/05#", "\"date\" >= 43895"},
        {"date < #03/05/2020 12:00#", "\"date\" < 43895.5"},
        {"date0 = #90/01/01#", "\"date0\" = 32874"},
        {"name Like \"*株?%\"", "\"name\" LIKE '%株_\\%' ESCAPE '\\'"},
        {"IIf(per > 0, per, 0) < 15 And Not valend Is Null", "jet_iif(\"per\" > 0, \"per\", 0) < 15 AND NOT \"valend\" IS NULL"},
        {"Val(code) Mod 2 = 1 or Left(name, 2) & Mid(name, 3) <> ''", "jet_val(\"code\") % 2 = 1 OR jet_left(\"name\", 2) || jet_mid(\"name\", 3) <> ''"},
        {"Year(date) = Year(Date()) AND index IN (1, 2)", "jet_year(\"date\") = jet_year(jet_date()) AND \"index\" IN (1, 2)"},
        {"valend BETWEEN 1.5e2 AND 300", "\"valend\" BETWEEN 1.5e2 AND 300"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TranslateJetCondition(c.jet, {"codeParam"}), c.sqlite) << c.jet;
    EXPECT_EQ(TranslateJetCondition("notice, code DESC", {}, ConditionUse::OrderBy), "\"notice\", \"code\" DESC");
}

TEST(JetCondition, RefusesWhatIsNoCondition)
{
    const char* refused[] = {
        "1=1; DROP TABLE code",
        "code = (SELECT code FROM bord)",
        "1=1 UNION SELECT * FROM regist",
        "Shell(\"rm\")",
        "name = 'open",
        "(code = 1",
        "date = #2020/13/01#",
        "name LIKE \"[a-z]*\"",
        "code = 1 -- comment",
    };
    zbtest::CTempDir folder;
    CDaoDatabase db;
    db.Create(folder.File("c.mdb"));
    db.Execute("CREATE TABLE code (code VARCHAR(16), name VARCHAR(64), date DATETIME)");
    for (const char* text : refused) {
        long code = 0;
        try {
            db.Prepare("SELECT * FROM code WHERE " + TranslateJetCondition(text));
        } catch (const CDaoException& e) {
            code = e.m_nErrorCode;
        }
        EXPECT_NE(code, 0) << text;
    }
}

TEST(JetCondition, FunctionsComputeOnAutomationDates)
{
    zbtest::CTempDir folder;
    CDaoDatabase db;
    db.Create(folder.File("f.mdb"));
    auto eval = [&](const std::string& jet) {
        return db.QueryValue("SELECT " + TranslateJetCondition(jet)).AsString();
    };
    EXPECT_EQ(eval("Year(#2020/03/05#) & \"-\" & Month(#2020/03/05#) & \"-\" & Day(#2020/03/05#)"), "2020-3-5");
    EXPECT_EQ(eval("DateSerial(2020, 13, 0)"), "44196"); // 2020-12-31
    EXPECT_EQ(eval("Format(#2020/03/05 15:04#, \"yyyy/mm/dd hh:nn\")"), "2020/03/05 15:04");
    EXPECT_EQ(eval("Format(1234567.891, \"#,##0.00\")"), "1,234,567.89");
    EXPECT_EQ(eval("Val(\" 12 3abc\")"), "123");
    EXPECT_EQ(eval("Int(-2.5)"), "-3");
    EXPECT_EQ(eval("Right(\"株価情報\", 2) & Left(\"株価\", 1) & Mid(\"株価情報\", 2, 2) & Len(\"株価\")"), "情報株価情2");
    EXPECT_EQ(eval("IIf(1 > 2, \"a\", \"b\")"), "b");
}
