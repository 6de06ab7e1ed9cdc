// The computing screens without windows: the per-stock pass with its transaction and progress,
// and the technical, rate-of-change and trend values over small histories.
#include "ScreenFixture.h"

#include "board/lists/model/ResultListModel.h"
#include "db/DownData.h"
#include "db/ZembraxDB.h"
#include "db/hist/HistDB.h"
#include "platform/Text.h"
#include "screen/model/RosokuScreen.h"
#include "screen/model/TecScreen.h"
#include "screen/model/TorakuScreen.h"
#include "screen/model/TrendScreen.h"
#include "series/HistQuotes2.h"

#include <cmath>
#include <filesystem>

namespace {

struct SBar {
    CDateTime date;
    double open, high, low, close;
    long long volume;
};

// Weekdays from `first`, the close rising by `step` a day.
std::vector<SBar> Weekdays(CDateTime first, int count, double close, double step)
{
    std::vector<SBar> bars;
    for (CDateTime day = first; static_cast<int>(bars.size()) < count; day += 1.0) {
        if (day.GetDayOfWeek() == 1 || day.GetDayOfWeek() == 7)
            continue;
        const double c = close + step * static_cast<double>(bars.size()) + (bars.size() % 3 == 1 ? 2.5 : 0);
        bars.push_back({day, c - 1, c + 3, c - 4, c, 1000 + static_cast<long long>(bars.size()) * 10});
    }
    return bars;
}

class ComputeScreen : public ScreenFixture {
protected:
    ComputeScreen()
    {
        m_core->m_pHistDB = &m_hist;
        std::filesystem::create_directories(m_hist.GetHistDir());
        EXPECT_TRUE(m_hist.MakeHistDBJ());
    }
    ~ComputeScreen() override
    {
        m_hist.CloseDB();
        m_core->m_pHistDB = nullptr;
    }

    void AddStock(const std::string& code, const std::vector<SBar>& bars, CJetValue unit = 100)
    {
        AddStocks({{code, "銘柄" + code, "食品", "東証P", 100, 1, 99, 1000, unit, "", 1}});
        CDaoDatabase db;
        db.Open(m_hist.GetHistDBPath(code));
        for (const SBar& b : bars)
            db.Execute("INSERT INTO data VALUES (?, ?, ?, ?, ?, ?, ?)",
                       {code, CJetValue::Date(b.date.GetDate()), b.close, b.open, b.high, b.low, b.volume});
    }
    void Init(const std::vector<SInfoFields>& fields, const char* table, int kind)
    {
        ASSERT_TRUE(m_list.Init(static_cast<int>(fields.size()), fields.data(), table, kind));
        m_db = m_list.m_pDB->GetConnection();
        ASSERT_TRUE(m_db);
    }
    CJetValue Value(const std::string& table, const std::string& codeColumn, const std::string& code,
                    const std::string& column)
    {
        return m_db->QueryValue("SELECT \"" + column + "\" FROM " + table + " WHERE \"" + codeColumn + "\" = ?",
                                {code});
    }
    // The codes the list shows under the condition, in code order.
    std::string Hits(const CScreenCondition& cond)
    {
        EXPECT_TRUE(m_list.DoQuery(cond.Text(), cond.Params()));
        std::string codes;
        for (int i = 0; i < m_list.m_iRowCount; ++i)
            codes += m_list.GetCellText(i, 0) + " ";
        return codes;
    }

    CHistDB m_hist;
    CResultListModel m_list;
    std::shared_ptr<CDaoDatabase> m_db;
    std::string m_strError;
};

STecSetting AllIndicators()
{
    STecSetting calc;
    calc.bBoard = false;
    for (const STecIndicator& indicator : CTecScreen::kIndicators)
        calc.*indicator.pCheck = true;
    return calc;
}

// The chart's read of the same stock: its calculator's value at the newest bar.
template <class Calc>
double ChartValue(const std::string& code, CHistDB& hist, int limit, Calc calc)
{
    CHistQuotes2 series;
    series.m_strCode = code;
    series.ReadMdb(hist.DBHistQuotesOpen(code, 0, CDateTime(0.0), CDateTime(0.0)), false, limit, 0);
    return calc(series, static_cast<unsigned>(series.m_dqQuote.size() - 1));
}

} // namespace

TEST_F(ComputeScreen, PassWritesEveryStockInOneTransactionAndReportsProgress)
{
    AddStock("1301", Weekdays(CDateTime(2020, 1, 6), 40, 500, 1));
    AddStock("1302", Weekdays(CDateTime(2020, 1, 6), 40, 800, -1));
    Init(CTecScreen::Columns(), CTecScreen::kTable, 3);
    std::vector<std::string> shown;
    ASSERT_TRUE(CTecScreen::Pass(*m_db, AllIndicators(), CDateTime(0.0),
                                 [&](const std::string& text) { shown.push_back(text); }, m_strError));
    // The first and the last stock are always shown; the rest at most a few times a second.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown.front(), "[0001/0002](code:1301)");
    EXPECT_EQ(shown.back(), "[0002/0002](code:1302)");
    const CJetValue before = Value("tec_scr2", "ｺｰﾄﾞ", "1302", "終値");
    EXPECT_DOUBLE_EQ(before.AsDouble(), 761);

    // A history file gone part-way: the stock is named and the table keeps the last pass.
    AddStock("5001", Weekdays(CDateTime(2020, 1, 6), 5, 100, 1));
    m_hist.CloseDB();
    std::filesystem::remove(m_hist.GetHistDBPath("5001"));
    EXPECT_FALSE(CTecScreen::Pass(*m_db, AllIndicators(), CDateTime(0.0), nullptr, m_strError));
    EXPECT_NE(m_strError.find("5001"), std::string::npos) << m_strError;
    EXPECT_EQ(m_db->QueryValue("SELECT count(*) FROM tec_scr2").AsInt64(), 2);
    EXPECT_DOUBLE_EQ(Value("tec_scr2", "ｺｰﾄﾞ", "1302", "終値").AsDouble(), 761);
}

TEST_F(ComputeScreen, TechnicalValuesAndTheirNullRules)
{
    AddStock("1301", {});
    AddStock("1302", Weekdays(CDateTime(2020, 1, 6), 1, 500, 1));
    AddStock("1303", Weekdays(CDateTime(2020, 1, 6), 5, 500, 1));
    std::vector<SBar> many = Weekdays(CDateTime(2018, 1, 1), 420, 300, 0.7);
    for (size_t i = 0; i < many.size(); ++i)
        many[i].close += (i * 7919 % 13) - 6.0;  // no straight line: every indicator moves
    AddStock("1304", many);
    Init(CTecScreen::Columns(), CTecScreen::kTable, 3);
    STecSetting calc = AllIndicators();
    calc.nVrCalc = 2;
    calc.nStcLine = 1;
    calc.nDmiLine = 2;
    calc.nMacdLine = 2;
    ASSERT_TRUE(CTecScreen::Pass(*m_db, calc, CDateTime(0.0), nullptr, m_strError)) << m_strError;
    const auto v = [&](const char* code, const char* column) { return Value("tec_scr2", "ｺｰﾄﾞ", code, column); };

    for (const char* column : {"騰落率", "前日比", "乖離率", "RSI", "終値", "出来高", "MACD"})
        EXPECT_TRUE(v("1301", column).IsNull()) << column;
    EXPECT_TRUE(v("1302", "前日比").IsNull());
    EXPECT_TRUE(v("1302", "騰落率").IsNull());
    EXPECT_DOUBLE_EQ(v("1302", "安値").AsDouble(), 496);
    EXPECT_EQ(v("1302", "出来高").AsInt64(), 1000);
    EXPECT_DOUBLE_EQ(v("1303", "前日比").AsDouble(), 506.5 - 503);
    EXPECT_TRUE(v("1303", "RSI").IsNull());  // 5 bars, RSI 9 needs 10

    // The chart's calculators on the same bars: the newest Need() of them, MACD on all.
    const int need = CTecScreen::Need(calc);
    std::deque<double> out;
    EXPECT_DOUBLE_EQ(v("1304", "RSI").AsDouble(), ChartValue("1304", m_hist, need, [&](CHistQuotes2& s, unsigned i) {
        s.CalRSI(out, i, i, 9);
        return out[i];
    }));
    EXPECT_DOUBLE_EQ(v("1304", "VR").AsDouble(), ChartValue("1304", m_hist, need, [&](CHistQuotes2& s, unsigned i) {
        s.CalVR2(out, i, i, 9, 0);
        return out[i];
    }));
    EXPECT_DOUBLE_EQ(v("1304", "ｽﾄｷｬｽ").AsDouble(), ChartValue("1304", m_hist, need, [](CHistQuotes2& s, unsigned i) {
        s.CalStochas(i, i, 9, 3, 3);
        return s.m_work[5][i];  // %D
    }));
    EXPECT_DOUBLE_EQ(v("1304", "DMI").AsDouble(), ChartValue("1304", m_hist, need, [](CHistQuotes2& s, unsigned i) {
        s.CalDMI(i, i, 14, 14);
        return s.m_work[9][i];  // ADX
    }));
    EXPECT_DOUBLE_EQ(v("1304", "σ").AsDouble(), ChartValue("1304", m_hist, need, [](CHistQuotes2& s, unsigned i) {
        s.CalBB(int(i), int(i), 25);
        return s.m_work[7][i];
    }));
    EXPECT_DOUBLE_EQ(v("1304", "MACD").AsDouble(), ChartValue("1304", m_hist, 0, [](CHistQuotes2& s, unsigned i) {
        s.CalMACD(i, i, 5, 20, 5, 0);
        return s.m_work[4][i];  // OSCI
    }));
    EXPECT_DOUBLE_EQ(v("1304", "クロス").AsDouble(), ChartValue("1304", m_hist, need, [&](CHistQuotes2& s, unsigned i) {
        std::deque<double> a, b;
        s.CalMA(a, i, i, 5);
        s.CalMA(b, i, i, 25);
        s.CalKairi(a, b, out, int(i), int(i));
        return out[i];
    }));

    // No indicator checked lists the whole universe; a range on a Null column excludes; a
    // range of an indicator switched off is no term.
    CScreenCondition none;
    STecSetting off = calc;
    for (const STecIndicator& indicator : CTecScreen::kIndicators)
        off.*indicator.pCheck = false;
    off.rsi = {"-1000", ""};
    ASSERT_TRUE(CTecScreen::BuildCondition(off, none));
    EXPECT_EQ(Hits(none), "1301 1302 1303 1304 ");
    STecSetting ranged = calc;
    ranged.rsi = {"-1000", ""};
    CScreenCondition rsi;
    ASSERT_TRUE(CTecScreen::BuildCondition(ranged, rsi));
    EXPECT_EQ(Hits(rsi), "1304 ");
    ranged.rsi = {"abc", ""};
    CScreenCondition bad;
    EXPECT_FALSE(CTecScreen::BuildCondition(ranged, bad));

    // Only what feeds the computation makes a new one.
    EXPECT_TRUE(CTecScreen::SameCalc(calc, ranged));
    ranged.nRsiTerm = 10;
    EXPECT_FALSE(CTecScreen::SameCalc(calc, ranged));
    ranged = calc;
    ranged.date = calc.date + 1.0;
    EXPECT_FALSE(CTecScreen::SameCalc(calc, ranged));
}

TEST_F(ComputeScreen, TechnicalWeeksAndMonthsEndAfterTheDate)
{
    AddStock("1301", Weekdays(CDateTime(2020, 3, 2), 60, 100, 1));
    Init(CTecScreen::Columns(), CTecScreen::kTable, 3);
    struct Case {
        int nBarKind;
        CDateTime date;
        double close;  // of the newest bar
    };
    // Wednesday 2020/05/13 gives the week to Friday 05/15; 2020/04/02 the month to 04/30.
    const Case cases[] = {{0, CDateTime(2020, 5, 13), 100 + 52 + 2.5}, {1, CDateTime(2020, 5, 13), 100 + 54},
                          {2, CDateTime(2020, 4, 2), 100 + 43 + 2.5}};
    for (const Case& c : cases) {
        STecSetting calc = AllIndicators();
        calc.nBarKind = c.nBarKind;
        ASSERT_TRUE(CTecScreen::Pass(*m_db, calc, c.date, nullptr, m_strError));
        EXPECT_DOUBLE_EQ(Value("tec_scr2", "ｺｰﾄﾞ", "1301", "終値").AsDouble(), c.close) << c.nBarKind;
    }
}

TEST_F(ComputeScreen, RateOfChangeRowsUnitsAndIndexes)
{
    SPeriodStat s1{100.4, 1000, 10, 1}, s2{100.6, 1500, 20.4, 1};
    struct Case {
        CJetValue unit;
        bool bIndex;
        double diff, ave1, ave2, diff2;
    };
    const Case cases[] = {
        {100, false, 1, 100, 101, 100}, {0, false, 1, 100, 101, 1},        {1, false, 1, 100, 101, 1},
        {CJetValue(), false, 1, 100, 101, 1}, {100, true, 0.2, 100.4, 100.6, 0.2},
    };
    for (const Case& c : cases) {
        std::vector<CJetValue> v(7);
        CTorakuScreen::ComputeRow(s1, s2, c.unit, c.bIndex, v);
        EXPECT_NEAR(v[0].AsDouble(), c.diff, 1e-9);
        EXPECT_NEAR(v[1].AsDouble(), 0.2 / 100.4 * 100, 1e-12);
        EXPECT_DOUBLE_EQ(v[2].AsDouble(), 50);
        EXPECT_DOUBLE_EQ(v[3].AsDouble(), c.ave1);
        EXPECT_DOUBLE_EQ(v[4].AsDouble(), c.ave2);
        EXPECT_DOUBLE_EQ(v[5].AsDouble(), 20);
        EXPECT_NEAR(v[6].AsDouble(), c.diff2, 1e-9);
    }
    std::vector<CJetValue> v(7);
    s1.volume = 0;
    CTorakuScreen::ComputeRow(s1, s2, 100, false, v);
    EXPECT_TRUE(v[2].IsNull());

    // Zero prices are skipped; the turnover always uses the close.
    CHistQuotes2 series;
    for (const SBar& b : {SBar{CDateTime(2020, 1, 6), 10, 0, 8, 20, 100}, SBar{CDateTime(2020, 1, 7), 0, 0, 0, 0, 500},
                          SBar{CDateTime(2020, 1, 8), 30, 0, 4, 40, 300}})
        series.m_dqQuote.push_back([&] {
            CQuoteRec r;
            r.date = b.date, r.open = b.open, r.high = b.high, r.low = b.low, r.close = b.close, r.volume = b.volume;
            return r;
        }());
    const SPeriodStat avg = CTorakuScreen::cal2(series, 0, 0), max = CTorakuScreen::cal2(series, 1, 1),
                      min = CTorakuScreen::cal2(series, 2, 2), none = CTorakuScreen::cal2(series, 3, 0);
    EXPECT_EQ(avg.n, 2);
    EXPECT_DOUBLE_EQ(avg.value, 30);
    EXPECT_DOUBLE_EQ(avg.volume, 200);
    EXPECT_DOUBLE_EQ(avg.turnover, (100 * 20 + 300 * 40) / 10000.0 / 2);
    EXPECT_DOUBLE_EQ(max.value, 30);
    EXPECT_DOUBLE_EQ(max.volume, 300);
    EXPECT_DOUBLE_EQ(min.value, 4);
    EXPECT_DOUBLE_EQ(min.volume, 100);
    EXPECT_EQ(none.n, 0);
}

TEST_F(ComputeScreen, RateOfChangeBoundariesAndRefusals)
{
    STorakuSetting in;
    in.nStart1Mode = 1, in.dtStart1 = CDateTime(2024, 1, 5);
    in.nEnd1Mode = 0, in.nEnd1Days = 30;
    in.nStart2Mode = 0, in.nStart2Days = 20;
    in.nEnd2Mode = 0;
    STorakuCalc calc = CTorakuScreen::CalcOf(in, CDateTime(2024, 3, 1, 10, 0));
    EXPECT_EQ(calc.b1, CDateTime(2024, 3, 1));
    EXPECT_EQ(calc.b0, CDateTime(2024, 2, 10));
    EXPECT_EQ(calc.a1, CDateTime(2024, 1, 31));
    EXPECT_EQ(calc.a0, CDateTime(2024, 1, 5));
    // "本日" a few seconds later reads the same days: nothing to compute again.
    EXPECT_TRUE(calc == CTorakuScreen::CalcOf(in, CDateTime(2024, 3, 1, 10, 0) + 5.0 / 86400));
    EXPECT_FALSE(calc.AllEqual());

    STorakuSetting same;
    same.dtStart1 = same.dtEnd1 = same.dtStart2 = same.dtEnd2 = CDateTime(2024, 1, 5);
    same.nEnd2Mode = 1;
    calc = CTorakuScreen::CalcOf(same, CDateTime(2024, 3, 1));
    EXPECT_TRUE(calc.AllEqual());
    calc.nMethod2 = 1;  // methods do not count
    EXPECT_TRUE(calc.AllEqual());
    calc.nKind2 = 1;
    EXPECT_FALSE(calc.AllEqual());

    struct Turnover {
        const char *lower, *upper;
        const char* message;
    };
    const Turnover turnovers[] = {
        {"0", "", "入力した出来高金額の下限値が不正です。"}, {"0.5", "", "入力した出来高金額の下限値が不正です。"},
        {"abc", "", "入力した出来高金額の下限値が不正です。"}, {"", "0", "入力した出来高金額の上限値が不正です。"},
        {"-3", "12abc", ""}, {"", "", ""}, {"5", "", ""},
    };
    for (const Turnover& t : turnovers) {
        STorakuSetting bounds;
        bounds.turnover = {t.lower, t.upper};
        EXPECT_EQ(CTorakuScreen::CheckTurnover(bounds), t.message) << t.lower << "|" << t.upper;
    }
    STorakuSetting bounds;
    bounds.diff.strLower = "1e2";
    CScreenCondition cond;
    EXPECT_TRUE(CTorakuScreen::BuildCondition(bounds, cond));
    bounds.diff.strLower = "100 OR 1=1";
    EXPECT_FALSE(CTorakuScreen::BuildCondition(bounds, cond));
}

TEST_F(ComputeScreen, RateOfChangePass)
{
    // Period 1 the first week, period 2 the second: averages of the closes.
    AddStock("1301", Weekdays(CDateTime(2020, 1, 6), 10, 100, 1));
    AddStock("1302", {});
    Execute("UPDATE code SET unit = 1000 WHERE code = '1301'");
    Init(CTorakuScreen::Columns(), CTorakuScreen::kTable, 2);
    STorakuCalc calc;
    calc.universe = EScreenUniverse::All;
    calc.a0 = CDateTime(2020, 1, 6), calc.a1 = CDateTime(2020, 1, 10);
    calc.b0 = CDateTime(2020, 1, 13), calc.b1 = CDateTime(2020, 1, 17, 12, 0);
    std::vector<std::string> shown;
    ASSERT_TRUE(CTorakuScreen::Pass(*m_db, calc, [&](const std::string& text) { shown.push_back(text); }, m_strError))
        << m_strError;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), "[0002/0002]検索中(code:1302) ");
    const double ave1 = (100 + 101 + 102 + 103 + 104 + 2.5 * 2) / 5, ave2 = (105 + 106 + 107 + 108 + 109 + 2.5 * 2) / 5;
    EXPECT_DOUBLE_EQ(Value("gap_scr", "symbol", "1301", "ave1").AsDouble(), std::trunc(ave1 + 0.5));
    EXPECT_DOUBLE_EQ(Value("gap_scr", "symbol", "1301", "ave2").AsDouble(), std::trunc(ave2 + 0.5));
    EXPECT_DOUBLE_EQ(Value("gap_scr", "symbol", "1301", "diff2").AsDouble(), 5000);
    EXPECT_EQ(Value("gap_scr", "symbol", "1301", "unit").AsInt64(), 1000);
    EXPECT_TRUE(Value("gap_scr", "symbol", "1302", "diff").IsNull());
    STorakuSetting bounds;
    bounds.rate.strLower = "0";
    CScreenCondition cond;
    ASSERT_TRUE(CTorakuScreen::BuildCondition(bounds, cond));
    EXPECT_EQ(Hits(cond), "1301 ");
}

// Indices are levels, not prices in yen: every index code the program knows (the configured
// ones, "^..." and the Shanghai indices) keeps its averages unrounded and its difference per
// unit, whatever the unit column says.
TEST_F(ComputeScreen, RateOfChangePassKnowsEveryKindOfIndex)
{
    struct Case {
        std::string code;
        bool bIndex;
    };
    const Case cases[] = {{"^DJI", true}, {"000001.SS", true}, {m_core->m_strIndexCode1, true}, {"1301", false}};
    for (const Case& c : cases)
        AddStock(c.code, Weekdays(CDateTime(2020, 1, 6), 10, 38000.4, 1), 100);
    Init(CTorakuScreen::Columns(), CTorakuScreen::kTable, 2);
    STorakuCalc calc;
    calc.universe = EScreenUniverse::All;
    calc.a0 = CDateTime(2020, 1, 6), calc.a1 = CDateTime(2020, 1, 10);
    calc.b0 = CDateTime(2020, 1, 13), calc.b1 = CDateTime(2020, 1, 17);
    ASSERT_TRUE(CTorakuScreen::Pass(*m_db, calc, [](const std::string&) {}, m_strError)) << m_strError;
    const double ave1 = 38002.4 + 1, ave2 = 38007.4 + 0.5;   // two of each week's closes are 2.5 up
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto value = [&](const char* column) { return Value("gap_scr", "symbol", c.code, column).AsDouble(); };
        const double diff = c.bIndex ? ave2 - ave1 : 5;
        EXPECT_NEAR(value("ave1"), c.bIndex ? ave1 : 38003, 1e-6);
        EXPECT_NEAR(value("ave2"), c.bIndex ? ave2 : 38008, 1e-6);
        EXPECT_NEAR(value("diff"), diff, 1e-6);
        EXPECT_NEAR(value("diff2"), c.bIndex ? diff : 100 * diff, 1e-6);
    }
}

TEST(ScreenPassText, ProgressLineOfEachComputingScreen)
{
    const std::pair<CScreenPass::SLayout, const char*> cases[] = {
        {CTecScreen::Layout(), "[0007/4000](code:1301)"},
        {CTrendScreen::Layout(), "[0007/4000](code:1301)"},
        {CTorakuScreen::Layout(), "[0007/4000]検索中(code:1301) "},
        {CRosokuScreen::Layout(), "[0007/4000]検索中(code:1301) "},
    };
    for (const auto& [layout, pszText] : cases)
        EXPECT_EQ(CScreenPass::ProgressText(layout, 7, 4000, "1301"), pszText) << layout.strTable;
}

TEST_F(ComputeScreen, TrendSlopes)
{
    // Every calendar day 1 % of the first price higher, weekend bars missing: slope 1.
    const auto rising = [](int days, double first) {
        std::vector<SBar> bars;
        for (int d = 0; d < days; ++d) {
            const CDateTime day = CDateTime(2015, 1, 5) + double(d);
            if (day.GetDayOfWeek() != 1 && day.GetDayOfWeek() != 7)
                bars.push_back({day, first, first, first, first * (1 + d / 100.0), 100});
        }
        return bars;
    };
    struct Case {
        const char* name;
        std::vector<SBar> bars;
        int nPriceKind;
        double slope;  // NO_VALUE_MARK: Null
        double close;  // of the last usable bar
    };
    std::vector<SBar> zeroLast = rising(10, 100);
    zeroLast.back().close = 0;
    std::vector<SBar> zeroLow = rising(10, 100);
    zeroLow.back().low = 0;
    const Case cases[] = {
        {"rising", rising(30, 100), 0, 1, 100 * 1.29},
        {"flat", std::vector<SBar>(5, SBar{CDateTime(2015, 1, 5), 50, 50, 50, 50, 10}), 0, 0, 50},
        {"one point", rising(1, 100), 0, NO_VALUE_MARK, 100},
        {"zero close skipped", zeroLast, 0, 1, 100 * 1.08},
        {"half of high and low", zeroLow, 4, 0, 100 * 1.08},
        {"beyond 1000 points", rising(2000, 100), 0, 1, 100 * 20.99},
        {"no usable bar", std::vector<SBar>(3, SBar{CDateTime(2015, 1, 5), 50, 50, 50, 0, 10}), 0, NO_VALUE_MARK, 0},
    };
    for (const Case& c : cases) {
        CHistQuotes2 series;
        CDateTime day = c.bars.empty() ? CDateTime() : c.bars.front().date;
        for (const SBar& b : c.bars) {
            CQuoteRec r;
            r.date = b.date > day ? b.date : day;
            day = r.date + 1.0;  // the flat case: one bar a day
            r.open = b.open, r.high = b.high, r.low = b.low, r.close = b.close, r.volume = b.volume;
            series.m_dqQuote.push_back(r);
        }
        std::vector<CJetValue> v(8);
        STrendPoints points;
        CTrendScreen::Compute(series, c.nPriceKind, points, v);
        if (c.slope == NO_VALUE_MARK)
            EXPECT_TRUE(v[0].IsNull()) << c.name;
        else
            EXPECT_NEAR(v[0].AsDouble(), c.slope, 1e-9) << c.name;
        EXPECT_NEAR(v[3].AsDouble(), c.close, 1e-9) << c.name;
    }
}

TEST_F(ComputeScreen, TrendPassOverAPeriod)
{
    AddStock("1301", Weekdays(CDateTime(2020, 1, 6), 30, 100, 0));
    AddStock("1302", Weekdays(CDateTime(2020, 1, 6), 1, 100, 0));
    std::vector<CDownData> board(CResultListModel::kMaxEntries);
    board[0].m_bStatus = true;
    board[0].m_code = "1302";
    ASSERT_EQ(m_core->ListupDaoBord(board.data()), 1);
    Init(CTrendScreen::Columns(), CTrendScreen::kTable, 4);
    STrendSetting calc;
    calc.bBoard = true;
    calc.dateEnd = CDateTime(2020, 1, 31);
    calc.nStartDays = 20;
    ASSERT_TRUE(CTrendScreen::Pass(*m_db, calc, nullptr, m_strError)) << m_strError;
    EXPECT_EQ(m_db->QueryValue("SELECT count(*) FROM trend_scr2").AsInt64(), 1);
    EXPECT_TRUE(Value("trend_scr2", "ｺｰﾄﾞ", "1302", "ﾄﾚﾝﾄﾞ").IsNull());
    EXPECT_TRUE(Value("trend_scr2", "ｺｰﾄﾞ", "1302", "終値").IsNull());  // no bar in the period

    calc.bBoard = false;
    calc.nEndMode = 1;  // 01/11 to 01/31: the bars of 01/13 to 01/31
    ASSERT_TRUE(CTrendScreen::Pass(*m_db, calc, nullptr, m_strError)) << m_strError;
    EXPECT_EQ(m_db->QueryValue("SELECT count(*) FROM trend_scr2").AsInt64(), 2);
    EXPECT_DOUBLE_EQ(Value("trend_scr2", "ｺｰﾄﾞ", "1301", "終値").AsDouble(), 102.5);  // 01/31
    EXPECT_DOUBLE_EQ(Value("trend_scr2", "ｺｰﾄﾞ", "1301", "前日比").AsDouble(), 2.5);
    EXPECT_TRUE(Value("trend_scr2", "ｺｰﾄﾞ", "1302", "ﾄﾚﾝﾄﾞ").IsNull());  // its bar is before the period
}
