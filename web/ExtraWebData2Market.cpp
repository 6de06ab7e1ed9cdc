// Market and fund names: every parser normalises a site's market label to one of the
// program's market names, which the table of stocks, the board and screening compare
// literally; particular funds and notes get fixed shorter names.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace {

// Rewrites a site's market label in place to one of the names in this list, and swaps or cuts fund
// names that are too long. Each of the three CorrectMarketName methods first lets a listed name
// through unchanged, then tries substring tests in order, where the first hit wins. What they
// assign is itself in the list, so a second pass changes nothing. A label that no test recognises
// is reported and becomes "東証". Apart from that, ShortName asks FixedName for a replacement and
// then enforces the byte limit.
const char* const kDomesticMarkets[] = {
    "東証PRM", "東証STD", "東証GRT", "東証", "東証PRM外国", "東証STD外国", "東証GRT外国", "名証PRM",
    "名証MN",  "名証NXT", "名証",    "福証", "福岡Q",       "札証",       "札幌ア",      "国内指数",
};

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// True on the first part found; the order of the parts does not matter, unlike the order of the
// callers' own tests.
bool HasAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (Has(text, part)) return true;
    return false;
}

// Keyed by the number FixedName reads from the front of a code, so letters after the digits play
// no part in this table.
struct SFixedName {
    int code;
    const char* name;
};

// Listed names of funds and notes whose names the sites give too long or inconsistently,
// each at most 56 bytes in CP932.
const SFixedName kFixedNames[] = {
    {1309, "NEXT FUNDS ChinaAMC・中国株式・上証50"},
    {1322, "上場インデックスファンド中国A株(パンダ)E Fund CSI300"},
    {1357, "NEXT FUNDS 日経ダブルインバース上場投信"},
    {1466, "iFreeETF JPX日経400ダブルインバース"},
    {1472, "iFreeETF JPX日経400インバース"},
    {1490, "上場インデックスファンドMSCI日本株高配当低ボラ"},
    {1497, "iシェアーズ 米国ハイイールド社債 ETF(H有)"},
    {1545, "NEXT FUNDS NASDAQ-100(H無)上場投信"},
    {1546, "NEXT FUNDS ダウ・ジョーンズ工業株30種(H無)上場投信"},
    {1555, "上場インデックスファンド豪州リート(S&P/ASX200A-REIT)"},
    {1560, "上場インデックスファンド世界株式(MSCI ACWI)除く日本"},
    {1570, "NEXT FUNDS 日経平均レバレッジ上場投信"},
    {1571, "NEXT FUNDS 日経平均インバース上場投信"},
    {1591, "NEXT FUNDS JPX日経インデックス400連動型上場投信"},
    {1618, "NEXT FUNDS エネルギー資源(TOPIX-17)上場投信"},
    {1622, "NEXT FUNDS 自動車・輸送機(TOPIX-17)上場投信"},
    {1626, "NEXT FUNDS 情報通信・サービスその他(TOPIX-17)上場投信"},
    {1632, "NEXT FUNDS 金融(除く銀行)(TOPIX-17)上場投信"},
    {1653, "iFreeETF MSCI日本株ESGセレクト・リーダーズ指数"},
    {1654, "iFreeETF FTSE BlossomJapanIndex"},
    {1677, "上場インデックスファンド海外債券(FTSE WGBI)毎月分配型"},
    {1678, "NEXT FUNDS インド株式指数・Nifty 50連動型上場投信"},
    {1680, "上場インデックスファンド海外先進国株式(MSCI-KOKUSAI)"},
    {1699, "NEXT FUNDS NOMURA原油インデックス連動型上場投信"},
    {2040, "NEXTNOTES ＮＹダウ・ダブルブル・ドルヘッジ　ETN"},
    {2043, "NEXT NOTES 日経・TOCOM 金 ダブル・ブル ETN"},
    {2044, "NEXT NOTES 日経・TOCOM 金 ベア ETN"},
    {2045, "NEXT NOTES 日経・TOCOM 原油 ダブル・ブル ETN"},
    {2048, "NEXT NOTES S&P500 VIX インバース ETN"},
    {2050, "NEXT NOTES 日経平均VI先物指数 ETN"},
    {2065, "NEXT NOTES NASDAQ-100 ダブル・ブル ETN"},
    {2066, "NEXT NOTES NASDAQ-100 ダブル・ベア ETN"},
    {2067, "NEXT NOTES インド株式指数・Nifty 50 ダブル・ブル ETN"},
    {2245, "グローバルX 米国優先証券 ETF"},
    {2246, "グローバルX スーパーディビデンド-世界株式 ETF"},
    {2251, "iFreeETF 米国国債7-10年(為替ヘッジあり)"},
    {2252, "グローバルX 電力&インフラ-日本株式 ETF"},
    {2510, "NEXT FUNDS 国内債券・NOMURA-BPI総合"},
    {2511, "NEXT FUNDS 外国債券・FTSE世界国債(除く日本)"},
    {2512, "NEXT FUNDS 外国債券・FTSE世界国債(除く日本・H有)"},
    {2513, "NEXT FUNDS 外国株式・MSCI-KOKUSAI(除く日本)"},
    {2514, "NEXT FUNDS 外国株式・MSCI-KOKUSAI(除く日本・H有)"},
    {2515, "NEXT FUNDS 外国REIT・S&P先進国REIT(除く日本)"},
    {2518, "NEXT FUNDS 日経平均ESG 上場投信"},
    {2519, "NEXT FUNDS 外国REIT・S&P先進国REIT(除く日本・H有)"},
    {2520, "NEXT FUNDS 新興国株式・MSCIエマージング"},
    {2552, "上場インデックスファンドJリート隔月分配(ミニ)"},
    {2554, "NEXT FUNDS 日経平均高配当株50指数連動型上場投信"},
    {2568, "上場インデックスファンド米国株式(NASDAQ100)H無"},
    {2569, "上場インデックスファンド米国株式(NASDAQ100)H有"},
    {2629, "グローバルX 半導体トップ10-日本株式 ETF"},
    {2633, "NEXT FUNDS S&P500指数(H無)上場投信"},
    {2634, "NEXT FUNDS S&P500指数(H有)上場投信"},
    {2636, "iFreeETF FTSE日本グリーンチップ35"},
    {2643, "グローバルX ゲーム&アニメ-日本株式 ETF"},
    {2647, "iFreeETF 米国国債20年以上(為替ヘッジあり)"},
    {2648, "NEXT FUNDS 米国国債7-10年(H無)上場投信"},
    {2649, "iFreeETF 米国国債7-10年(為替ヘッジなし)"},
    {2845, "NEXT FUNDS NASDAQ-100(H有)上場投信"},
    {2846, "NEXT FUNDS ダウ・ジョーンズ工業株30種(H有)上場投信"},
    {2849, "NEXT FUNDS 米国債券・総合(H無)上場投信"},
    {2850, "NEXT FUNDS 米国債券・総合(H有)上場投信"},
    {2853, "NEXT FUNDS 東証REIT指数(H無)上場投信"},
    {2858, "NEXT FUNDS 日経半導体株指数連動型上場投信"},
    {2859, "NEXT FUNDS ユーロ・ストックス50(H無)上場投信"},
    {2860, "NEXT FUNDS ユーロ・ストックス50(H有)上場投信"},
    {2863, "NEXT FUNDS S&P米国株式・債券バランス保守型 H有"},
};

// Codes compared as whole strings. They cannot go into kFixedNames, because "238A" would be read
// there as the number 238.
const struct {
    const char* code;
    const char* name;
} kFixedAlnumNames[] = {
    {"238A", "iシェアーズ 米国債25年超 ロングデュレーション(H有)"},
    {"234A", "グローバルＸ　ＭＳＣＩ　キャッシュフローキング－日本株式"},
};

// Counted in CP932 bytes, not characters: 31 full-width characters take 62 bytes and fit, 32 take
// 64 and are cut.
constexpr size_t kNameCap = 63;

}  // namespace

// Passes the caller's place on, so the report points to the parser that met the label and not to
// this helper.
void CExtraWebData2::ReportUnknownMarket(const char* func, const std::string& market, std::source_location where)
{
    Report(func, "unknown market:" + ReportQuote(market), where);
}

// Exact comparison: a listed name with a blank or any extra text around it does not count and goes
// on to the substring tests.
bool CExtraWebData2::IsDomesticMarket(const std::string& market)
{
    for (const char* name : kDomesticMarkets)
        if (market == name) return true;
    return false;
}

// Picks the exchange by a single character first and the section second, so a section word counts
// only within its own exchange.
void CExtraWebData2::CorrectMarketNameKyodo(std::string& market)
{
    // Needed for more than speed: "東証PRM" holds none of the section words below and would be
    // reduced to plain "東証".
    if (IsDomesticMarket(market)) return;
    const std::string label = market;
    // Only the Tokyo branch uses this. "東証スタンダード外国" has both "スタンダード" and "外", so it becomes
    // "東証STD外国".
    const bool foreign = Has(label, "外");
    if (Has(label, "東")) {
        if (Has(label, "プライム"))
            market = foreign ? "東証PRM外国" : "東証PRM";
        else if (Has(label, "スタンダード"))
            market = foreign ? "東証STD外国" : "東証STD";
        else if (Has(label, "グロース"))
            market = foreign ? "東証GRT外国" : "東証GRT";
        else
            market = "東証";
    } else if (Has(label, "名")) {
        // Takes the Japanese word or the abbreviation. The abbreviation matters for labels with
        // further text, since the bare listed name has already returned above.
        if (HasAny(label, {"プレミア", "PRM"}))
            market = "名証PRM";
        else if (HasAny(label, {"メイン", "MN"}))
            market = "名証MN";
        else if (HasAny(label, {"ネクスト", "NXT"}))
            market = "名証NXT";
        else
            market = "名証";
    } else if (Has(label, "札")) {
        market = HasAny(label, {"アンビシャス", "ア"}) ? "札幌ア" : "札証";
    } else if (Has(label, "福")) {
        // The Q here is the half-width letter; CorrectMarketNameNikkei looks for the full-width
        // one.
        market = HasAny(label, {"ボード", "Q"}) ? "福岡Q" : "福証";
    } else {
        // Reached when none of the four exchange characters occurs, which includes an empty label.
        ReportUnknownMarket("CExtraWebData2::CorrectMarketNameKyodo", label);
        market = "東証";
    }
}

// Works on section words first and needs no exchange name for the Tokyo sections, so the order of
// the tests carries the meaning.
void CExtraWebData2::CorrectMarketNameNikkei(std::string& market)
{
    if (IsDomesticMarket(market)) return;
    static const char* const func = "CExtraWebData2::CorrectMarketNameNikkei";
    const std::string label = market;
    // The plain section name for a label of a known exchange without a known section.
    auto section = [&](const char* plain) {
        if (label != plain) ReportUnknownMarket(func, label);
        market = plain;
    };
    // Each foreign test must stay ahead of its plain one: "プライム外国" also contains "プライム" and would
    // otherwise end as "東証PRM". In the same way the bare "名", "福" and "札" tests come after the
    // longer labels of their exchanges.
    if (Has(label, "プライム外国"))
        market = "東証PRM外国";
    else if (Has(label, "プライム"))
        market = "東証PRM";
    else if (Has(label, "タンダード外国"))
        market = "東証STD外国";
    else if (Has(label, "スタンダード"))
        market = "東証STD";
    else if (Has(label, "グロース外国"))
        market = "東証GRT外国";
    else if (Has(label, "グロース"))
        market = "東証GRT";
    else if (Has(label, "名証プレミア"))
        market = "名証PRM";
    else if (Has(label, "名証メイン"))
        market = "名証MN";
    else if (Has(label, "名証ネクスト"))
        market = "名証NXT";
    else if (Has(label, "名"))
        section("名証");
    else if (Has(label, "福証Ｑ"))
        market = "福岡Q";
    else if (Has(label, "福"))
        section("福証");
    else if (Has(label, "札証ア"))
        market = "札幌ア";
    else if (Has(label, "札"))
        section("札証");
    else {
        // A Tokyo label without a section word lands here too: "東証ETF" is reported and becomes
        // "東証", while CorrectMarketNameKyodo accepts it silently.
        ReportUnknownMarket(func, label);
        market = "東証";
    }
}

void CExtraWebData2::CorrectMarketNameRakuten(std::string& market)
{
    if (IsDomesticMarket(market)) return;
    static const char* const func = "CExtraWebData2::CorrectMarketNameRakuten";
    const std::string label = market;
    // The closing bracket tells this label from "東証Pro", which means the foreign section below.
    // Further down, "JQ G" has to be tested before "JQ", which it contains; swapped, it would give
    // "東証STD外国" instead of "東証GRT外国".
    if (Has(label, "東証P)"))
        market = "東証PRM";
    else if (Has(label, "東証Pro"))
        market = "東証PRM外国";
    else if (Has(label, "東証S"))
        market = "東証STD";
    else if (Has(label, "JQ G"))
        market = "東証GRT外国";
    else if (Has(label, "JQ"))
        market = "東証STD外国";
    else if (Has(label, "東証G"))
        market = "東証GRT";
    else if (HasAny(label, {"東証ETF", "東証REIT"}))
        market = "東証";
    else if (Has(label, "名証P"))
        market = "名証PRM";
    else if (Has(label, "名証M"))
        market = "名証MN";
    else if (Has(label, "名証N"))
        market = "名証NXT";
    else if (Has(label, "名")) {
        if (label != "名証") ReportUnknownMarket(func, label);
        market = "名証";
    } else {
        // The fallback is still a listed name, so later literal comparisons keep working even for
        // a label that was only reported.
        ReportUnknownMarket(func, label);
        market = "東証";
    }
}

// Decides by the kind alone and by exact match; the row is ignored.
bool CExtraWebData2::IsFundOrOther(const std::string& /*row*/, const std::string& kind)
{
    return kind == "その他" || kind == "ETF" || kind == "REIT";
}

// Returns a pointer to a string literal, which stays valid and must not be freed, or null when the
// code has no fixed name.
const char* CExtraWebData2::FixedName(const std::string& code)
{
    for (const auto& entry : kFixedAlnumNames)
        if (code == entry.code) return entry.name;
    // The code's leading digits, as a decimal conversion reads them ("1570A" is 1570).
    const long number = std::strtol(code.c_str(), nullptr, 10);
    // A code without leading digits reads as 0, which no entry uses, so it falls through to null.
    for (const SFixedName& entry : kFixedNames)
        if (entry.code == number) return entry.name;
    return nullptr;
}

// Changes the name in place. A fixed name replaces the given one even when that was short enough;
// file, line and func describe the caller and serve only the report.
void CExtraWebData2::ShortName(const std::string& code, std::string& name, const char* file, int line,
                               const char* func)
{
    if (const char* fixed = FixedName(code)) name = fixed;
    // A name of exactly 63 bytes is kept, and nothing is reported for names that fit.
    if (zb::Cp932Length(name) <= kNameCap) return;
    // Kept so that the report can show the full name beside the cut one.
    const std::string old = name;
    name = zb::CutCp932(old, kNameCap);
    Report("CExtraWebData2::ShortName",
           zb::Sprintf("呼出元: %s(%d) : %s\n", CErrorReporter::StripDrive(file).c_str(), line, func) + "code:" + ReportQuote(code) + ", " +
               ReportQuote(old) + " -> " + name);
}
