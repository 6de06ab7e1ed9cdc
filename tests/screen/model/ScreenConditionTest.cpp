// Range terms and the joined condition: the forms of a range, the whole-number comparison, bound
// values that are always the numbers written, and bounds that are not numbers refused.
#include "screen/model/ScreenCondition.h"

#include "platform/Text.h"

#include <gtest/gtest.h>

namespace {

std::string Params(const std::vector<CJetValue>& params)
{
    std::string s;
    for (const CJetValue& v : params)
        s += (s.empty() ? "" : "|") + (v.IsText() ? v.AsString() : zb::Sprintf("%.15g", v.AsDouble()));
    return s;
}

} // namespace

TEST(RangeCondition, TermsForEachPairOfBounds)
{
    struct Case {
        int kind;
        const char* lower;
        const char* upper;
        const char* term;
        const char* params;
    } cases[] = {
        {kRangeDecimal, "", "", "", ""},
        {kRangeDecimal, "10", "", "(\"c\" >= ?)", "10"},
        {kRangeDecimal, "", "20", "(\"c\" <= ?)", "20"},
        {kRangeDecimal, "10", "20", "(\"c\" >= ? AND \"c\" <= ?)", "10|20"},
        {kRangeDecimal, "15", "15", "(\"c\" = ?)", "15"},
        {kRangeDecimal, "20", "10", "(\"c\" >= ? OR \"c\" <= ?)", "20|10"},
        // Whole numbers read up to the point: 1.5 and 1.7 are equal, the lower number is bound.
        {kRangeInteger, "1.5", "1.7", "(\"c\" = ?)", "1.5"},
        {kRangeDecimal, "1.5", "1.7", "(\"c\" >= ? AND \"c\" <= ?)", "1.5|1.7"},
        {kRangeDecimal, "-3.5", "", "(\"c\" >= ?)", "-3.5"},
        // The comparison reads 1e3 as 1; the value bound is still 1000.
        {kRangeInteger, " 1e3 ", "2", "(\"c\" >= ? AND \"c\" <= ?)", "1000|2"},
        {kRangeInteger, "10000000000", "", "(\"c\" >= ?)", "10000000000"},
    };
    for (const Case& c : cases) {
        SConditionTerm term;
        std::string error;
        ASSERT_TRUE(MakeRangeCondition(c.kind, "c", c.lower, c.upper, "ラベル", term, error)) << c.lower;
        EXPECT_EQ(term.strText, c.term) << c.lower << " " << c.upper;
        EXPECT_EQ(Params(term.params), c.params) << c.lower << " " << c.upper;
    }
}

TEST(RangeCondition, BoundThatIsNotANumberIsRefusedNamingTheField)
{
    for (const char* text : {"abc", "1.2.3", "12x", "'; DROP TABLE code; --", "inf", "0x10", "-", "1e"}) {
        SConditionTerm term;
        std::string error;
        EXPECT_FALSE(MakeRangeCondition(kRangeDecimal, "c", text, "", "出来高", term, error)) << text;
        EXPECT_EQ(error, std::string("出来高の下限「") + text + "」は数値ではありません。");
        EXPECT_FALSE(MakeRangeCondition(kRangeDecimal, "c", "1", text, "出来高", term, error)) << text;
        EXPECT_NE(error.find("の上限"), std::string::npos);
    }
    // A wholly integer bound is bound as a 64-bit integer, a decimal one as a real.
    CJetValue v;
    ASSERT_TRUE(ParseBound("-9000000000", v));
    EXPECT_EQ(v.GetKind(), CJetValue::Kind::Integer);
    EXPECT_EQ(v.AsInt64(), -9000000000LL);
    ASSERT_TRUE(ParseBound(".5", v));
    EXPECT_EQ(v.GetKind(), CJetValue::Kind::Real);
}

TEST(ScreenCondition, TermsJoinWithAndUnderOneWhere)
{
    CScreenCondition cond;
    EXPECT_EQ(cond.Text(), "");
    cond.AddAnyOf("業種", {"食品", "電気機器"});
    ASSERT_TRUE(cond.AddRange(kRangeDecimal, "PER", "", "", "PER"));
    ASSERT_TRUE(cond.AddRange(kRangeDecimal, "PER", "5", "", "PER"));
    cond.AddContains("事業構成", "10%_\\");
    EXPECT_EQ(cond.Text(), " WHERE (\"業種\" = ? OR \"業種\" = ?) AND (\"PER\" >= ?) AND (\"事業構成\" LIKE ? ESCAPE '\\')");
    EXPECT_EQ(Params(cond.Params()), "食品|電気機器|5|%10\\%\\_\\\\%");
    EXPECT_FALSE(cond.AddRange(kRangeDecimal, "PBR", "x", "", "PBR"));
    EXPECT_EQ(Params(cond.Params()), "食品|電気機器|5|%10\\%\\_\\\\%");
}
