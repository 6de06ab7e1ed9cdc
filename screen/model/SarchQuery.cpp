/*
 * Produces the SQL that refills a result table from table code, and the condition that later
 * narrows its rows. ColumnTable is the one source for both halves: Columns turns its rows into
 * column descriptions, and InsertSql walks the same rows for the column list and the SELECT list,
 * so the two cannot drift apart. The expressions that depend on the user's terms are made by
 * GetRateExpr, GetDiffExpr and GetVolumeExpr and put in by column name. Fill runs the statements
 * on the database, while BuildCondition only adds to the condition object it is given.
 */
#include "screen/model/SarchQuery.h"

#include "app/model/ZembraxAppCore.h"
#include "db/ZembraxDB.h"
#include "platform/Text.h"

// The index of a name is its number, and GetPriceColumn uses that number to pick from its own list
// of expressions. A change of order here must be made there too.
const std::array<const char*, 5> CSarchQuery::kPricePoints = {"前日終", "当日始", "当日終", "当日高", "当日安"};

// The fourth range bounds the price-pair difference it stands beside in the dialog.
const std::array<CSarchQuery::SRangeRow, CSarchQuery::kRanges> CSarchQuery::kRangeRows = {{
    {"騰落率1", kRangeDecimal, "騰落率1(%)"},
    {"騰落率2", kRangeDecimal, "騰落率2(%)"},
    {"騰落率3", kRangeDecimal, "騰落率3(%)"},
    {"価格差", kRangeInteger, "価格差(円)"},
    {"出来高", kRangeInteger, "出来高"},
    {"売買金額", kRangeInteger, "売買金額(千円)"},
    {"EPS", kRangeDecimal, "1株利益EPS"},
    {"BPS", kRangeDecimal, "1株株主資本BPS"},
    {"PER", kRangeDecimal, "株価収益率PER(倍)"},
    {"PBR", kRangeDecimal, "純資産倍率PBR(倍)"},
    {"配当利回", kRangeDecimal, "配当利回(％)"},
    {"取引値", kRangeDecimal, "終値(円)"},
    {"単位株価格", kRangeInteger, "単位株価格(円)"},
    {"ﾚｰﾃｨﾝｸﾞI", kRangeDecimal, "レーティング[IFIS]"},
    {"ﾚｰﾃｨﾝｸﾞR", kRangeDecimal, "レーティング[楽天証券]"},
}};

namespace {

// One column of the result table together with the way it is filled. A row whose pszExpr is null
// needs a branch of its own in InsertSql; without one, an empty expression would land in the
// SELECT list and break the statement.
struct SColumn {
    const char* pszName;
    int nWidth;          // > 0: TEXT(width); 0 DOUBLE; -1 LONG
    // Independent of the row order: 開始値 stands near the end of the table but has position 2. The
    // positions run from 0 to 23 without a gap or a repeat, so a new column needs a free number.
    int nPos;
    int nAlign;
    const char* pszFormat;
    bool bSign;
    int nBoardField;
    const char* pszSample;
    const char* pszExpr; // the SELECT expression; null for the computed ones
};

// Built anew on each call, because the text widths come from the application object and are not
// compile-time constants.
std::vector<SColumn> ColumnTable()
{
    // Without an application object the fixed widths after the colons apply, so the table can be
    // built before or without one.
    const CZembraxAppCore* app = GetAppCore();
    const int code = app ? app->m_nLenCode : 16, name = app ? app->m_nLenName : 64;
    const int field = app ? app->m_nLenField : 32, market = app ? app->m_nLenMarket : 32;
    const int comp = app ? app->m_nLenComposition : 255;
    return {
        {"ｺｰﾄﾞ", code, 0, 1, "", false, 0, "", "code.code"},
        {"銘柄", name, 1, 0, "", false, 3, "あいうえおかきくけ", "code.name"},
        {"業種", field, 22, 0, "", false, 4, "あいうえお", "code.field"},
        {"市場", market, 23, 0, "", false, 2, "あいうえ", "code.market"},
        {"騰落率1", 0, 3, 1, "%+.2f", true, 11, "", "code.ratio"},
        {"取引値", 0, 8, 1, "%.8g", false, 5, "", "code.valend"},
        {"前日比", 0, 7, 1, "%+.8g", true, 10, "", "code.diff"},
        {"騰落率2", 0, 4, 1, "%+.2f", true, -1, "",
         "CASE WHEN code.valstart = 0 THEN 0 ELSE (code.valend - code.valstart) * 1.0 / code.valstart * 100 END"},
        {"騰落率3", 0, 5, 1, "%+.2f", true, -1, "", nullptr},
        {"価格差", 0, 6, 1, "%+.8g", true, -1, "", nullptr},
        {"出来高", -1, 11, 1, "", false, 9, "", nullptr},
        {"売買金額", 0, 12, 1, "", false, -1, "", "code.sell2"},
        {"配当利回", 0, 13, 1, "%.2f", false, -1, "",
         "CASE WHEN code.valend = 0 THEN 0 ELSE code.dividend * 1.0 / code.valend * 100 END"},
        {"PER", 0, 14, 1, "%+.2f", true, -1, "", "code.per"},
        {"PBR", 0, 15, 1, "%+.2f", true, -1, "", "code.pbr"},
        // The table of stocks keeps book value per share in roa and earnings per share in roe.
        {"BPS", 0, 16, 1, "%.2f", true, -1, "", "code.roa"},
        {"EPS", 0, 17, 1, "%.2f", true, -1, "", "code.roe"},
        {"ﾚｰﾃｨﾝｸﾞI", 0, 18, 1, "%.2f", true, -1, "", "code.ratingY"},
        {"ﾚｰﾃｨﾝｸﾞR", 0, 19, 1, "%.2f", true, -1, "", "code.ratingL"},
        // A LONG column keeps a fraction in SQLite: the price of a unit is rounded here.
        {"単位株価格", -1, 20, 1, "", false, -1, "", "CAST(round(code.valend * code.unit) AS INTEGER)"},
        {"事業構成", comp, 21, 0, "", false, -1, "あいうえおかきくけこさしすせそ", "code.composition"},
        {"開始値", 0, 2, 1, "%.8g", false, 6, "", "code.valstart"},
        {"安値", 0, 10, 1, "%.8g", false, 8, "", "code.vallow"},
        {"高値", 0, 9, 1, "%.8g", false, 7, "", "code.valhight"},
    };
}

} // namespace

// Keeps the order of ColumnTable, which is also the order of the column list in InsertSql.
std::vector<SInfoFields> CSarchQuery::Columns()
{
    std::vector<SInfoFields> fields;
    for (const SColumn& c : ColumnTable()) {
        // The width doubles as a type code: 16 becomes "TEXT(16)", 0 becomes "DOUBLE" and -1
        // becomes "LONG".
        const std::string type = c.nWidth > 0 ? zb::Sprintf("TEXT(%d)", c.nWidth) : c.nWidth == 0 ? "DOUBLE" : "LONG";
        fields.emplace_back().Set(c.pszName, c.pszName, type, c.nPos, c.nAlign, c.pszFormat, c.bSign, true, -1,
                                  c.nBoardField, c.pszSample);
    }
    return fields;
}

// Compares whole names exactly, so an empty text or a name with an extra blank gives -1.
int CSarchQuery::PricePointNo(const std::string& strName)
{
    for (size_t i = 0; i < kPricePoints.size(); ++i) {
        if (strName == kPricePoints[i])
            return static_cast<int>(i);
    }
    return -1;
}

std::string CSarchQuery::GetPriceColumn(const std::string& strName)
{
    // In the order of kPricePoints. The first point has no column of its own and is worked out
    // backwards: with valend 1050 and diff 50 it is 1000. Its parentheses matter, since
    // GetRateExpr and GetDiffExpr subtract the whole expression.
    static const std::array<const char*, 5> kExpr = {"(code.valend - code.diff)", "code.valstart", "code.valend",
                                                     "code.valhight", "code.vallow"};
    const int n = PricePointNo(strName);
    // The test for -1 must come before the list is indexed.
    return n < 0 ? std::string() : kExpr[n];
}

// Replaces both names even when just one is unknown, so that a valid half is never combined with a
// default it was not chosen with: 当日高 with an unknown target becomes the complete default pair.
void CSarchQuery::CheckPair(std::string& strBase, std::string& strTarget, const char* pszBaseDef,
                            const char* pszTargetDef)
{
    if (PricePointNo(strBase) < 0 || PricePointNo(strTarget) < 0) {
        strBase = pszBaseDef;
        strTarget = pszTargetDef;
    }
}

// Percentage change from base to target: 1000 to 1025 gives 2.5. Both names must be among the
// five, because an unknown one yields an empty operand and invalid SQL; InsertSql runs CheckPair
// first for this reason.
std::string CSarchQuery::GetRateExpr(const std::string& strBase, const std::string& strTarget)
{
    const std::string b = GetPriceColumn(strBase), t = GetPriceColumn(strTarget);
    // The factor 1.0 forces real division, as two integer prices would otherwise lose the
    // fraction. A base of 0 gives 0 instead of a division by zero.
    return "CASE WHEN " + b + " = 0 THEN 0 ELSE (" + t + " - " + b + ") * 1.0 / " + b + " * 100 END";
}

// Target minus base for one trading unit: 1000 to 1025 with a unit of 100 gives 2500. It has the
// same precondition on the names as GetRateExpr.
std::string CSarchQuery::GetDiffExpr(const std::string& strBase, const std::string& strTarget)
{
    return "(" + GetPriceColumn(strTarget) + " - " + GetPriceColumn(strBase) + ") * code.unit";
}

// Any text other than kVolUnitShares counts as units of trade. With 1250 shares and a unit of 100
// the result is 13; with a unit of 0 the share count is kept as it is.
std::string CSarchQuery::GetVolumeExpr(const std::string& strVolUnit)
{
    if (strVolUnit == kVolUnitShares)
        return "code.sell";
    // Units of trade: the share count over the unit, rounded half away from zero, since the
    // LONG column would otherwise keep the fraction.
    return "CASE WHEN code.unit = 0 THEN code.sell ELSE CAST(round(code.sell * 1.0 / code.unit) AS INTEGER) END";
}

// Works on copies of the price pairs, so the caller's terms keep even an unknown name.
std::string CSarchQuery::InsertSql(const std::string& strTable, const SSarchTerms& terms)
{
    std::string diffBase = terms.strDiffBase, diffTarget = terms.strDiffTarget;
    std::string rateBase = terms.strRateBase, rateTarget = terms.strRateTarget;
    CheckPair(diffBase, diffTarget, "前日終", "当日終");
    CheckPair(rateBase, rateTarget, "前日終", "当日始");
    std::string columns, exprs;
    for (const SColumn& c : ColumnTable()) {
        const std::string name = c.pszName;
        std::string expr = c.pszExpr ? c.pszExpr : "";
        if (name == "騰落率3")
            expr = GetRateExpr(rateBase, rateTarget);
        else if (name == "価格差")
            expr = GetDiffExpr(diffBase, diffTarget);
        else if (name == "出来高")
            expr = GetVolumeExpr(terms.strVolUnit);
        // Only the names are quoted. The expressions are SQL already, put together from fixed
        // texts, and no text of the terms is copied into them.
        columns += (columns.empty() ? "" : ", ") + CScreenCondition::Quote(name);
        exprs += (exprs.empty() ? "" : ", ") + expr;
    }
    // Any source other than 1 means the board. The inner join then drops each stock whose code has
    // no row in bord.
    const std::string from =
        terms.nSource == 1 ? " FROM code;" : " FROM code INNER JOIN bord ON code.code = bord.code;";
    return "INSERT INTO " + strTable + " (" + columns + ") SELECT " + exprs + from;
}

bool CSarchQuery::Fill(CZembraxDB& db, const std::string& strTable, const SSarchTerms& terms)
{
    // The insert runs only after the delete succeeded; otherwise new rows would be added to the
    // old ones.
    return db.ZBDBExecute("DELETE FROM " + strTable + ";") && db.ZBDBExecute(InsertSql(strTable, terms));
}

// Adds to whatever cond already holds. When a bound is refused, the parts added before it stay in
// cond, so a caller should not use the condition after false.
bool CSarchQuery::BuildCondition(const SSarchTerms& terms, CScreenCondition& cond)
{
    cond.AddAnyOf("業種", terms.fields);
    cond.AddAnyOf("市場", terms.markets);
    // Ranges and rows are paired by index alone: ranges[3] is checked against 価格差 because that is
    // row 3 of kRangeRows.
    for (int i = 0; i < kRanges; ++i) {
        const SRangeRow& row = kRangeRows[i];
        if (!cond.AddRange(row.nKind, row.pszColumn, terms.ranges[i].strLower, terms.ranges[i].strUpper, row.pszLabel))
            return false;
    }
    cond.AddContains("事業構成", terms.strKeyword);
    return true;
}
