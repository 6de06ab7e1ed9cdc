/*
 * Collects the facts of one stock with two queries, first on the table of stocks and then on its
 * splits. Read adds the rows in display order and returns before touching the caller's structure
 * when the code has no record. The splits come last, so an exception there leaves the fundamentals
 * already filled in.
 */
#include "board/model/CoInfoFacts.h"

#include "app/model/ZembraxAppCore.h"
#include "db/DaoCode.h"
#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"

bool CCoInfoFacts::Read(const std::string& strCode, SCoInfoFacts& facts)
{
    CDaoCode code;
    // The filter names a parameter and the next line supplies its value, so the code is not pasted
    // into the SQL.
    code.m_strFilter = "code = codeParam";
    code.m_codeParam = strCode;
    code.Open();
    if (code.IsEOF())
        return false;
    facts.strComposition = code.m_composition;
    auto& rows = facts.rows;
    // A structure used for an earlier stock would otherwise keep its rows.
    rows.clear();
    rows.emplace_back("市場", code.m_market);
    rows.emplace_back("業種", code.m_field);
    // The dividend also feeds the yield in the next row: 50 on a close of 2000 gives 50 / 2000 *
    // 100, shown as 2.50%.
    rows.emplace_back("配当金", zb::Sprintf("%.2f円", code.m_dividend));
    // Without a close there is no yield to show.
    rows.emplace_back("配当利回り",
                      code.m_valend == 0 ? std::string("-") : zb::Sprintf("%.2f%%", code.m_dividend / code.m_valend * 100));
    rows.emplace_back("株価収益率(PER)", zb::Sprintf("%.2f倍", code.m_per));
    rows.emplace_back("純資産倍率(PBR)", zb::Sprintf("%.2f倍", code.m_pbr));
    rows.emplace_back("1株利益(EPS)", zb::Sprintf("%.2f", code.m_roe));
    rows.emplace_back("1株株主資本(BPS)", zb::Sprintf("%.2f", code.m_roa));
    rows.emplace_back("単元株数", CZembraxAppCore::AddComma(code.m_unit) + "株");
    rows.emplace_back("レーティング(MSN)", zb::Sprintf("%.2f", code.m_ratingY));
    rows.emplace_back("レーティング(楽天)", zb::Sprintf("%.2f", code.m_ratingL));
    code.Close();

    CDaoDatabase db;
    db.Open(GetAppCore()->m_strMdbPath, false, true);
    CDaoRecordset splits(&db);
    splits.Open(CDaoRecordset::dbOpenSnapshot,
                "SELECT [date], [ratio1], [ratio2] FROM [bunkatu] WHERE [code] = ? ORDER BY [date] DESC", 0, {strCode});
    if (splits.IsEOF()) {
        rows.emplace_back("株式分割", "なし");
        return true;
    }
    // The empty row sets the split list apart from the fundamentals.
    rows.emplace_back("", "");
    rows.emplace_back("[株式分割日]", "[比率]");
    for (; !splits.IsEOF(); splits.MoveNext()) {
        rows.emplace_back(CDateTime(splits.GetFieldValue("date").AsDouble()).Format("%Y/%m/%d"),
                          zb::Sprintf("%g:%g", splits.GetFieldValue("ratio1").AsDouble(),
                                      splits.GetFieldValue("ratio2").AsDouble()));
    }
    return true;
}
