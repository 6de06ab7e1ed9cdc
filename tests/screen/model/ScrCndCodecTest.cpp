// Saved screening conditions of the five kinds: each setting into a ScrCnd row of a real main
// database and back, the stored texts of the worked rows, rows from older versions and
// damaged rows, and the 1.54 conversion of technical rows read back through the same codec.
#include "ScreenFixture.h"

#include "app/model/SettingsMigration.h"
#include "app/model/ZembraxSettings.h"
#include "platform/DbException.h"
#include "platform/ProfileStore.h"
#include "platform/jet/AdoRecordset.h"
#include "screen/model/ScrCndRosoku.h"
#include "screen/model/ScrCndSarch.h"
#include "screen/model/ScrCndTec.h"
#include "screen/model/ScrCndToraku.h"
#include "screen/model/ScrCndTrend.h"

#include <functional>

using namespace zb::scrcnd;

namespace {

// Checks how settings of the five screening kinds turn into ScrCnd rows and back. A setting passes
// through its codec's ToRow, Store writes the row to the table and rereads it, and FromRow loads
// the result onto a second setting; Column shows the text one column holds, with Null kept apart
// from empty text. Older rows are imitated by leaving later columns unset, damaged ones by
// overwriting columns of a good row. FromRow changes an existing setting, so what the target held
// beforehand can decide the outcome when a column is unreadable.
class ScrCndCodec : public ScreenFixture {
protected:
    std::unique_ptr<CAdoRecordset> Open(int nType, const std::string& strName, CDaoDatabase& db)
    {
        auto rs = std::make_unique<CAdoRecordset>(&db);
        // Serves reading and adding alike: before the condition exists the query matches nothing,
        // and AddNew needs a lock type that allows updates.
        rs->Open("SELECT * FROM ScrCnd WHERE type = ? AND name = ?", {nType, strName},
                 CAdoRecordset::adOpenForwardOnly, CAdoRecordset::adLockOptimistic);
        return rs;
    }
    // Stores the row as a new condition and reads it back from the table.
    CScrCndRow Store(const CScrCndRow& row)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        {
            // The writing recordset has its own block so that it is gone before the same
            // connection queries the row again.
            auto rs = Open(row.m_nType, row.m_strName, db);
            rs->AddNew();
            row.Write(*rs);
        }
        auto rs = Open(row.m_nType, row.m_strName, db);
        // A fatal ASSERT cannot be used in a function that returns a value, so a missing row is
        // recorded here and Read is still reached.
        EXPECT_FALSE(rs->IsEOF());
        return CScrCndRow::Read(*rs);
    }
    // What the table holds in one column of a condition ("NULL" for Null).
    std::string Column(int nType, const std::string& strName, int n)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        auto rs = Open(nType, strName, db);
        // An absent row is not checked for, so the condition must have been stored before its
        // columns are asked for.
        const CJetValue value = rs->GetCollect(CScrCndRow::ColumnName(n));
        return value.IsNull() ? "NULL" : value.AsString();
    }
};

CDateTime Day(int y, int m, int d) { return CDateTime(y, m, d); }

template <typename S>
S WithBoard(bool bBoard)
{
    S s;
    s.bBoard = bBoard;
    return s;
}

} // namespace

TEST(ScrCndText, DatesPeriodsAndLines)
{
    EXPECT_EQ(FormatDate(Day(2024, 1, 5)), "2024/01/05");
    // The form is fixed at four, two and two digits with slashes, and the day must exist:
    // "2024/02/30" has the right shape and still fails. A new valid entry must also mean
    // 2024/01/05, since the loop compares with that day alone.
    const struct {
        const char* text;
        bool valid;
    } dates[] = {{"2024/01/05", true}, {"2024/1/5", false},    {"2024/02/30", false}, {" 2024/01/05", false},
                 {"2024-01-05", false}, {"2024/01/05x", false}, {"", false}};
    for (const auto& c : dates) {
        const auto date = ParseDate(c.text);
        EXPECT_EQ(date.has_value(), c.valid) << c.text;
        if (date) {
            EXPECT_EQ(*date, Day(2024, 1, 5));
        }
    }
    // The last character is the check box and what precedes it is the period: "251" is 25 with the
    // box on, "90" is 9 with it off. A period that is absent or unreadable becomes 1, and the
    // result is held between 1 and 500, so "99991" gives 500 and "-51" gives 1.
    const struct {
        const char* text;
        int period;
        bool check;
    } periods[] = {{"251", 25, true}, {"90", 9, false}, {"", 1, false}, {"1", 1, true}, {"abc1", 1, true},
                   {"99991", 500, true}, {"-51", 1, true}};
    for (const auto& c : periods) {
        int nPeriod = -1;
        // Both outputs start at values the case does not expect, so a decoder that leaves one
        // untouched fails.
        bool bCheck = !c.check;
        DecodePeriodCheck(c.text, nPeriod, bCheck);
        EXPECT_EQ(nPeriod, c.period) << c.text;
        EXPECT_EQ(bCheck, c.check) << c.text;
    }
    EXPECT_EQ(EncodePeriodCheck(25, true), "251");
    EXPECT_EQ(EncodePeriodCheck(9, false), "90");
    using V = std::vector<std::string>;
    // A line feed ends each piece instead of standing between pieces. That keeps a list of one
    // empty text ("\n") distinct from an empty list ("").
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\n\nb\n");
    EXPECT_EQ(JoinLines({}), "");
    // Text after the last line feed is not a finished piece, so "tail" is dropped.
    EXPECT_EQ(SplitLines("a\n\nb\ntail"), (V{"a", "", "b"}));
    EXPECT_EQ(SplitLines("\n"), (V{""}));
    EXPECT_EQ(SplitLines("no line feed"), V{});
}

TEST_F(ScrCndCodec, SnapshotRoundTripAndStoredColumns)
{
    SSarchTerms t;
    t.nSource = 0;
    t.fields = {"電気機器", "輸送用機器"};
    t.markets = {};
    t.strKeyword = "半導体";
    // The lower bound is the range's own index and the upper one is 100 more, so a stored text
    // tells which range it came from: "7" in column 16 is the lower bound of range 7. Indexes
    // divisible by three have no upper bound, which covers half-open ranges.
    for (int i = 0; i < CSarchQuery::kRanges; ++i)
        t.ranges[i] = {std::to_string(i), i % 3 ? std::to_string(100 + i) : ""};
    t.strRateBase = "当日高";
    t.strRateTarget = "当日安";
    t.strDiffBase = "当日始";
    t.strDiffTarget = "前日終";
    t.strVolUnit = "株数";
    t.ser = {"30", "80"};
    const CScrCndRow row = Store(CScrCndSarch::ToRow(t, "snap"));
    EXPECT_EQ(Column(1, "snap", 1), "電気機器\n輸送用機器\n");
    // An empty selection is stored as empty text, while columns this kind does not use, such as 41
    // and 45, stay Null.
    EXPECT_EQ(Column(1, "snap", 2), "");
    EXPECT_EQ(Column(1, "snap", 16), "7");   // BPS "以上" comes before EPS
    EXPECT_EQ(Column(1, "snap", 18), "6");
    EXPECT_EQ(Column(1, "snap", 30), "12");
    EXPECT_EQ(Column(1, "snap", 38), "株数");
    EXPECT_EQ(Column(1, "snap", 39), "30");
    EXPECT_EQ(Column(1, "snap", 41), "NULL");
    EXPECT_EQ(Column(1, "snap", 45), "NULL");

    SSarchTerms back;
    CScrCndSarch::FromRow(row, true, back);
    EXPECT_EQ(back.nSource, 0);
    EXPECT_EQ(back.fields, t.fields);
    EXPECT_TRUE(back.markets.empty());
    EXPECT_EQ(back.strKeyword, t.strKeyword);
    for (int i = 0; i < CSarchQuery::kRanges; ++i)
        EXPECT_EQ(back.ranges[i], t.ranges[i]) << i;
    EXPECT_EQ(back.ser, t.ser);
    EXPECT_EQ(back.strRateBase + back.strRateTarget + back.strDiffBase + back.strDiffTarget + back.strVolUnit,
              "当日高当日安当日始前日終株数");
}

TEST_F(ScrCndCodec, SnapshotOldAndDamagedRowsAndListMatching)
{
    // Before cnd28 to cnd45 existed: the three buttons' defaults.
    Execute("INSERT INTO ScrCnd (type, name, sorce, cnd1, cnd4) VALUES (1, 'old', 1, '\n電気機器\n', '5')");
    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    CAdoRecordset rs(&db);
    rs.Open("SELECT * FROM ScrCnd WHERE name = 'old'");
    SSarchTerms t;
    // The unit and the source start at values other than the expected ones, which shows that
    // loading an old row overwrites them instead of keeping them.
    t.strVolUnit = "株数";
    t.nSource = 0;
    CScrCndSarch::FromRow(CScrCndRow::Read(rs), true, t);
    EXPECT_EQ(t.strRateBase + "|" + t.strRateTarget, "前日終|当日始");
    EXPECT_EQ(t.strDiffTarget + "-" + t.strDiffBase, "当日終-前日終");
    EXPECT_EQ(t.strVolUnit, "単元数");
    EXPECT_EQ(t.nSource, 1);
    EXPECT_TRUE(t.fields.empty());  // a text that begins with a line feed selects nothing
    EXPECT_EQ(t.ranges[0].strLower, "5");

    // Names outside the fixed sets take the defaults; a disabled board choice keeps the target.
    CScrCndRow damaged = CScrCndSarch::ToRow(SSarchTerms(), "x");
    // Columns 28, 37 and 38 hold the rate base, the difference target and the volume unit. An
    // unknown name there is replaced by the default and never reaches the terms.
    damaged.Set(28, "'; DROP");
    damaged.Set(37, "翌日終");
    damaged.Set(38, "枚数");
    damaged.m_nSorce = 0;
    SSarchTerms d;
    d.nSource = 1;
    CScrCndSarch::FromRow(damaged, false, d);
    EXPECT_EQ(d.strRateBase, "前日終");
    EXPECT_EQ(d.strDiffTarget, "当日終");
    EXPECT_EQ(d.strVolUnit, "単元数");
    EXPECT_EQ(d.nSource, 1);

    const std::vector<std::string> items = {"Abc", "abd", "JASDAQ", "東証1部", "東証2部"};
    // Matching ignores case and takes the first item that begins with the name: "ab" selects "Abc"
    // at 0 but not "abd" at 1. Unknown and empty names select nothing. The indexes come in list
    // order, so "jasdaq" (2) precedes "東証" (3) although it was asked for later.
    EXPECT_EQ(CScrCndSarch::MatchPrefix(items, {"ab", "東証", "jasdaq", "名証", "", "東証2部"}),
              (std::vector<int>{0, 2, 3, 4}));
}

TEST_F(ScrCndCodec, RateOfChangePeriodsByLength)
{
    STorakuSetting s;
    s.nStart1Mode = 1;
    s.dtStart1 = Day(2024, 1, 5);
    s.nEnd1Mode = 0;
    s.nEnd1Days = 30;
    s.nStart2Mode = 0;
    s.nStart2Days = 20;
    s.nEnd2Mode = 0;
    s.rate = {"1.5", "abc def 12"};  // kept as typed, up to the column's size
    s.nKind2 = 3;
    s.nMethod1 = 2;
    s.bBoard = false;
    const CScrCndRow row = Store(CScrCndToraku::ToRow(s, "roc"));
    using V = std::vector<std::string>;
    V cols;
    // Columns 8 to 11 are the ends of the two periods. No separate mode is stored: a ten-character
    // text is a date and a shorter one a number of days, so column 8 reads back as mode 1 and the
    // other three as mode 0.
    for (int n : {8, 9, 10, 11, 1, 20, 28})
        cols.push_back(Column(2, "roc", n));
    EXPECT_EQ(cols, (V{"2024/01/05", "30", "20", "0", "", "", "NULL"}));
    EXPECT_EQ(row.m_nSorce, 1);

    STorakuSetting back;
    // All four modes start opposite to those in s, so the comparison passes only if each is set
    // from the row.
    back.nStart1Mode = 0;
    back.nEnd1Mode = back.nStart2Mode = back.nEnd2Mode = 1;
    CScrCndToraku::FromRow(row, true, back);
    EXPECT_EQ(back, s);

    // A damaged row: an unreadable date keeps the date, counts are held in their ranges, and
    // list indexes outside their lists keep the selection.
    CScrCndRow bad = row;
    // Ten characters make it a date, so the mode stays 1, but month 13 cannot be read and dtStart1
    // keeps its earlier day.
    bad.Set(8, "2024/13/45");
    // Six characters are a day count, which is cut to the upper limit of 9999; the empty text
    // below becomes a count of 0 in mode 0.
    bad.Set(9, "123456");
    bad.Set(10, "");
    bad.Set(12, "7");
    bad.Set(14, "");
    STorakuSetting d = s;
    d.dtStart1 = Day(2020, 2, 2);
    CScrCndToraku::FromRow(bad, true, d);
    EXPECT_EQ(d.nStart1Mode, 1);
    EXPECT_EQ(d.dtStart1, Day(2020, 2, 2));
    EXPECT_EQ(d.nEnd1Days, 9999);
    EXPECT_EQ(d.nStart2Mode, 0);
    EXPECT_EQ(d.nStart2Days, 0);
    EXPECT_EQ(d.nKind1, 0);
    EXPECT_EQ(d.nMethod1, 2);
}

TEST_F(ScrCndCodec, TechnicalWorkedRowAndOldRows)
{
    STecSetting s;
    s.nKairiTerm = 25;
    s.bKairi = true;
    s.nKairi2Term1 = 5;
    s.nKairi2Term2 = 25;
    s.bKairi2 = false;
    s.bMacd = false;
    s.nMacdEma1 = 5;
    s.nMacdEma2 = 20;
    s.nMacdSignal = 5;
    s.nMacdLine = 2;
    s.nStcLine = 1;
    s.nDmiLine = 2;
    s.nVrCalc = 1;
    s.nBarKind = 2;
    s.bGivenDate = true;
    s.date = Day(2023, 12, 29);
    s.rsi = {"30", "70"};
    s.bBoard = true;
    const CScrCndRow row = Store(CScrCndTec::ToRow(s, "tec"));
    using V = std::vector<std::string>;
    V cols;
    for (int n : {6, 9, 10, 39, 40, 41, 4, 5, 1, 45})
        cols.push_back(Column(3, "tec", n));
    EXPECT_EQ(cols, (V{"251", "50", "25", "50", "202", "5", "1", "2023/12/29", "", "2"}));
    // The meaning of m_nSorce depends on the kind. Here 1 goes with bBoard true, while the
    // rate-of-change row above stores 1 with bBoard false, so the value cannot be interpreted
    // without the type.
    EXPECT_EQ(row.m_nSorce, 1);
    STecSetting back;
    CScrCndTec::FromRow(row, true, back);
    EXPECT_EQ(back, s);

    // Before cnd28 to cnd45: Bollinger, VR and DMI off at period 1, DM+, MACD off with its
    // periods and line kept, formula 0 and daily bars.
    CScrCndRow old;
    old.m_nType = 3;
    // Columns 28 to 45 are left unset, as they are in a row written before those columns existed.
    for (int n = 1; n <= 27; ++n)
        old.Set(n, row.Get(n));
    STecSetting o = s;
    CScrCndTec::FromRow(old, true, o);
    EXPECT_FALSE(o.bBB || o.bVr || o.bDmi || o.bMacd);
    EXPECT_EQ(V({std::to_string(o.nBBTerm), std::to_string(o.nVrTerm), std::to_string(o.nDiTerm),
                 std::to_string(o.nAdxTerm)}),
              (V{"1", "1", "1", "1"}));
    EXPECT_EQ(o.nDmiLine, 0);
    // Packs the three periods into one number: 5 * 10000 + 20 * 100 + 5 = 52005.
    EXPECT_EQ(o.nMacdEma1 * 10000 + o.nMacdEma2 * 100 + o.nMacdSignal, 52005);
    EXPECT_EQ(o.nMacdLine, 2);
    EXPECT_EQ(o.nVrCalc + o.nBarKind, 0);
    // This choice is in column 25, which old rows already have, so it survives where the later
    // choices fall back.
    EXPECT_EQ(o.nStcLine, 1);

    // An empty date keeps the date; an unreadable line choice is the first one.
    CScrCndRow d = row;
    d.Set(5, "");
    d.Set(25, "7");
    // The last digit is the line choice, and 9 is outside the list. Only the line falls back to 0;
    // the period in front of it remains 20.
    d.Set(40, "209");
    STecSetting t = s;
    t.date = Day(2001, 1, 1);
    CScrCndTec::FromRow(d, true, t);
    EXPECT_EQ(t.date, Day(2001, 1, 1));
    EXPECT_EQ(t.nStcLine, 0);
    EXPECT_EQ(t.nMacdLine, 0);
    EXPECT_EQ(t.nMacdEma2, 20);
}

TEST_F(ScrCndCodec, TrendStartByLengthAndFillers)
{
    STrendSetting s;
    s.nStartMode = 0;
    s.nStartDays = 20;
    s.nEndMode = 0;
    s.dateEnd = Day(2024, 3, 1);
    s.nPriceKind = 0;
    s.bBoard = false;
    const CScrCndRow row = Store(CScrCndTrend::ToRow(s, "trend"));
    using V = std::vector<std::string>;
    V cols;
    // The end date is written even though nEndMode is 0. Columns 1, 3, 10 and 27 hold "0" in this
    // kind, where the rate-of-change row has empty text in its columns 1 and 20.
    for (int n : {4, 5, 6, 9, 1, 3, 10, 27, 28})
        cols.push_back(Column(4, "trend", n));
    EXPECT_EQ(cols, (V{"20", "0", "2024/03/01", "0", "0", "0", "0", "0", "NULL"}));
    EXPECT_EQ(row.m_nSorce, 0);
    STrendSetting back;
    // The end date is set beforehand, so the comparison does not depend on whether mode 0 loads
    // it.
    back.dateEnd = s.dateEnd;
    CScrCndTrend::FromRow(row, true, back);
    EXPECT_EQ(back, s);

    s.nStartMode = 1;
    s.dateStart = Day(2024, 1, 5);
    s.nEndMode = 1;
    s.dateEnd = Day(2024, 2, 9);
    s.nPriceKind = 4;
    STrendSetting dated;
    CScrCndTrend::FromRow(CScrCndTrend::ToRow(s, "d"), true, dated);
    EXPECT_EQ(dated.nStartMode, 1);
    EXPECT_EQ(dated.dateStart, Day(2024, 1, 5));
    EXPECT_EQ(dated.dateEnd, Day(2024, 2, 9));
    EXPECT_EQ(dated.nPriceKind, 4);

    // "2024/1/5" is not ten characters: a number of days, held in the spin's range.
    CScrCndRow shortDate = row;
    shortDate.Set(4, "2024/1/5");
    shortDate.Set(9, "12");
    STrendSetting d = dated;
    CScrCndTrend::FromRow(shortDate, true, d);
    EXPECT_EQ(d.nStartMode, 0);
    // The count stops at 99, the top of the range, and the date already in the setting is left
    // alone.
    EXPECT_EQ(d.nStartDays, 99);
    EXPECT_EQ(d.dateStart, Day(2024, 1, 5));
    // A price kind outside the list clears the selection to -1; it does not keep the earlier 4,
    // unlike the list choices of the rate-of-change kind.
    EXPECT_EQ(d.nPriceKind, -1);
}

TEST_F(ScrCndCodec, ScriptExpressionsAndChoices)
{
    SRosokuSetting s;
    s.calc[0] = {"C/O", "比", true, {"1", ""}, 2};
    s.calc[1] = {"V", "出来", false, {}, 0};
    s.calc[2] = {"", "空", true, {"", "3"}, 0};
    s.calc[3] = {"H-L", "幅", false, {}, 3};
    s.strFuncFile = "/home/u/f.zbf";
    s.bUseFuncFile = true;
    s.nBarKind = 1;
    s.nDateMode = 1;
    s.date = Day(2024, 4, 1);
    CScrCndRow row;
    std::string strError;
    // This kind's ToRow can refuse a setting, so it returns success and fills the row through a
    // parameter. Without the ASSERT the test would go on to store an unfilled row.
    ASSERT_TRUE(CScrCndRosoku::ToRow(s, "script", row, strError));
    row = Store(row);
    // The four expressions share column 1, one line each. The empty third one still takes a line,
    // which keeps "H-L" in fourth place.
    EXPECT_EQ(Column(5, "script", 1), "C/O\nV\n\nH-L\n");
    using V = std::vector<std::string>;
    V cols;
    // Each expression has five columns: its flag is at 8, 13, 18 and 23, and its number of
    // decimals at 11, 16 and 21.
    for (int n : {3, 4, 5, 6, 8, 11, 13, 18, 21, 23, 27, 28})
        cols.push_back(Column(5, "script", n));
    EXPECT_EQ(cols, (V{"", "1", "1", "2024/04/01", "1", "2", "0", "1", "0", "0", "1", "NULL"}));
    SRosokuSetting back;
    CScrCndRosoku::FromRow(row, true, back);
    EXPECT_EQ(back, s);

    // An empty first expression comes back with the other three.
    s.calc[0].strCalExpr = "";
    ASSERT_TRUE(CScrCndRosoku::ToRow(s, "script", row, strError));
    SRosokuSetting first = back;
    CScrCndRosoku::FromRow(row, true, first);
    // The text now begins with a line feed. In the snapshot lists that selects nothing, but here
    // it is an empty first expression, and the old "C/O" has to be replaced by it.
    EXPECT_EQ(first.calc[0].strCalExpr, "");
    EXPECT_EQ(first.calc[3].strCalExpr, "H-L");

    // Two pieces replace two expressions; bad choices fall back.
    CScrCndRow two = row;
    // "rest" has no line feed and is no piece, so A and B replace the first two expressions while
    // the third (empty) and the fourth ("H-L") stay, giving "ABH-L".
    two.Set(1, "A\nB\nrest");
    two.Set(4, "7");
    two.Set(5, "2");
    two.Set(11, "9");
    // The earlier value was 0, so the 2 expected below is the fallback and not a kept value.
    two.Set(16, "-1");
    SRosokuSetting t = back;
    CScrCndRosoku::FromRow(two, true, t);
    EXPECT_EQ(t.calc[0].strCalExpr + t.calc[1].strCalExpr + t.calc[2].strCalExpr + t.calc[3].strCalExpr, "ABH-L");
    EXPECT_EQ(t.nBarKind, 0);
    EXPECT_EQ(t.nDateMode, 0);
    EXPECT_EQ(t.calc[0].nDecimals, 2);
    EXPECT_EQ(t.calc[1].nDecimals, 2);

    // What cannot be kept is refused before anything is stored.
    SRosokuSetting broken = s;
    // A line feed inside an expression would split into two pieces on loading and move the later
    // expressions down one place.
    broken.calc[1].strCalExpr = "a\nb";
    EXPECT_FALSE(CScrCndRosoku::ToRow(broken, "x", row, strError));
    EXPECT_EQ(strError, "計算式に改行を含めることはできません。");
    broken = s;
    // Five characters already exceed a limit given as 8, because full-width characters count for
    // more than one.
    broken.calc[2].strCalName = "五文字名前";
    EXPECT_FALSE(CScrCndRosoku::ToRow(broken, "x", row, strError));
    EXPECT_EQ(strError, "8 文字以内で入力してください。");
}

// Every kind: the board target round-trips; with the board choice disabled the stored target is
// ignored.
TEST_F(ScrCndCodec, BoardTargetOfEveryKind)
{
    // Each kind: its setting with the board as target into a stored row, and a loader that puts
    // a row onto a setting targeting all stocks and answers whether the board came back.
    struct SKindCase {
        std::function<CScrCndRow()> save;
        std::function<bool(const CScrCndRow&, bool)> load;
    };
    // Builds a loader for the kinds that have a bBoard member. Setting and function are captured
    // by value because the loader outlives this call, and each load works on a fresh copy, so the
    // enabled run cannot influence the disabled one.
    const auto load = [](auto setting, auto fromRow) {
        return [setting, fromRow](const CScrCndRow& row, bool bEnabled) {
            auto s = setting;
            fromRow(row, bEnabled, s);
            return s.bBoard;
        };
    };
    const SKindCase kinds[] = {
        {[] {
             SSarchTerms t;
             t.nSource = 0;
             return CScrCndSarch::ToRow(t, "a");
         },
         [](const CScrCndRow& row, bool bEnabled) {
             // The snapshot terms tell their target by nSource, where 0 is the board, so they need
             // a loader of their own.
             SSarchTerms t;
             t.nSource = 1;
             CScrCndSarch::FromRow(row, bEnabled, t);
             return t.nSource == 0;
         }},
        {[] { return CScrCndToraku::ToRow(WithBoard<STorakuSetting>(true), "b"); },
         load(WithBoard<STorakuSetting>(false), CScrCndToraku::FromRow)},
        {[] { return CScrCndTec::ToRow(WithBoard<STecSetting>(true), "c"); },
         load(WithBoard<STecSetting>(false), CScrCndTec::FromRow)},
        {[] { return CScrCndTrend::ToRow(WithBoard<STrendSetting>(true), "d"); },
         load(WithBoard<STrendSetting>(false), CScrCndTrend::FromRow)},
        {[] {
             CScrCndRow row;
             std::string strError;
             EXPECT_TRUE(CScrCndRosoku::ToRow(WithBoard<SRosokuSetting>(true), "e", row, strError));
             return row;
         },
         load(WithBoard<SRosokuSetting>(false), CScrCndRosoku::FromRow)},
    };
    for (const SKindCase& kind : kinds) {
        const CScrCndRow row = Store(kind.save());
        // The loader starts from all stocks, so true can only come from the row; with the choice
        // disabled the same row must leave that start value in place.
        EXPECT_TRUE(kind.load(row, true)) << row.m_nType;
        EXPECT_FALSE(kind.load(row, false)) << row.m_nType;
    }
}

TEST_F(ScrCndCodec, OverLongTextIsRefusedByTheTable)
{
    STrendSetting s;
    s.trend.strUpper = "12345678901";
    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    auto rs = Open(4, "long", db);
    rs->AddNew();
    // ToRow does not shorten the eleven characters; the error comes when the row is written to the
    // table.
    EXPECT_THROW(CScrCndTrend::ToRow(s, "long").Write(*rs), CDaoException);
    // Lets go of the recordset and its pending row before counting on the same connection. The
    // database is fresh, so a count of 0 shows that nothing of the refused row was kept.
    rs.reset();
    CAdoRecordset count(&db);
    count.Open("SELECT count(*) FROM ScrCnd");
    EXPECT_EQ(count.GetCollect(0).AsLong(), 0);
}

// The 1.54 conversion rewrites the period columns of technical rows; read back through the
// codec they give the old periods with their boxes on and the chart's Bollinger, VR and DMI.
TEST_F(ScrCndCodec, Version154RowsReadBackThroughTheCodec)
{
    // These columns hold bare periods with no box digit. Read without conversion, '25' would split
    // into period 2 and a box digit of 5. The empty cnd19 checks that a missing RSI period becomes
    // 1 with its box on.
    Execute("INSERT INTO ScrCnd (type, name, cnd6, cnd9, cnd13, cnd16, cnd19, cnd22) VALUES (3, 'a', '25', '5', "
            "'9', '13', '', '9')");
    CProfileStore store(m_dir.File("Zembrax.ini"));
    CErrorReporter reporter;
    CZembraxSettings settings;
    // Four different values make a mix-up between the Bollinger, VR and DMI periods visible.
    settings.m_Bolinger.m_nTerm[CZembraxSettings::PERIOD_DAY] = 20;
    settings.m_Vr.m_nTerm[CZembraxSettings::PERIOD_DAY][0] = 9;
    settings.m_Dmi.m_nDiTerm[CZembraxSettings::PERIOD_DAY] = 14;
    settings.m_Dmi.m_nAdxTerm[CZembraxSettings::PERIOD_DAY] = 12;
    CSettingsMigration migration(store, m_core->m_strMdbPath, reporter);
    std::string strVersion;
    ASSERT_TRUE(migration.ReadDbVersion("1.53", strVersion));
    // If the conversion fails, the last message shown to the user is printed as the reason.
    ASSERT_TRUE(migration.Change_Ver154("1.53", "1.54", settings)) << (m_ui.Messages().empty() ? "" : m_ui.Messages().back());

    CDaoDatabase db;
    db.Open(m_core->m_strMdbPath);
    CAdoRecordset rs(&db);
    rs.Open("SELECT * FROM ScrCnd WHERE name = 'a'");
    STecSetting s;
    CScrCndTec::FromRow(CScrCndRow::Read(rs), true, s);
    EXPECT_TRUE(s.bKairi && s.bKairi2 && s.bPsy && s.bRci && s.bRsi && s.bStc && s.bBB && s.bVr && s.bDmi);
    using V = std::vector<int>;
    EXPECT_EQ((V{s.nKairiTerm, s.nKairi2Term1, s.nPsyTerm, s.nRciTerm, s.nRsiTerm, s.nStcKTerm}),
              (V{25, 5, 9, 13, 1, 9}));
    EXPECT_EQ((V{s.nBBTerm, s.nVrTerm, s.nDiTerm, s.nAdxTerm}), (V{20, 9, 14, 12}));
    EXPECT_EQ(s.nDmiLine, 0);
}
