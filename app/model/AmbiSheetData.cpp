/*
 * Carries the settings sheet's values between the program's settings, the profile store and three
 * tables of the main database. Fill and ReadTables load the sheet's fields, the sheet changes
 * them, and Commit brings them back: WriteTables first, then ApplyTo into the settings, then
 * WriteProfile from those settings. Fill and ApplyTo are mirror images, so a change to the form of
 * a value in one needs the same change in the other. The chart colours run through one table,
 * ChartColours, which ties each colour to its profile entry and its settings member.
 */
#include "app/model/AmbiSheetData.h"

#include "app/model/DecimalText.h"
#include "platform/DbException.h"
#include "platform/ProfileStore.h"
#include "platform/Text.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetStatement.h"
#include "platform/jet/JetTransaction.h"

#include <algorithm>

namespace {

constexpr const char* kEmpty = "データが空です。\n";

// A stored favourite text of a single space is an empty one.
std::string FromStored(std::string text) { return text == " " ? std::string() : text; }
// The reverse of FromStored: an empty text is written as one space, and that space is read back as
// empty. A text that really is a single space therefore returns as an empty one.
std::string ToStored(const std::string& text) { return text.empty() ? std::string(" ") : text; }

// Indexed by threshold number, in step with CheckThreshold. The first and last messages name one
// neighbour because the ends of the descending row have just one; the others name the one above
// and the one below.
const char* const kThresholdMessages[CAmbiSheetData::kThresholds] = {
    "区間1以上の値を設定して下さい。",          "区間0以下、区間2以上の値を設定して下さい。",
    "区間1以下、区間3以上の値を設定して下さい。", "区間2以下、区間4以上の値を設定して下さい。",
    "区間3以下、区間5以上の値を設定して下さい。", "区間4以下、区間6以上の値を設定して下さい。",
    "区間5以下、区間7以上の値を設定して下さい。", "区間6以下の値を設定して下さい。",
};

// Reads (key, texts...) rows of a table in key order into slots by key.
template <typename Store>
bool ReadKeyed(CDaoDatabase& db, const std::string& sql, int nSlots, Store store)
{
    CJetStatement st = db.Prepare(sql);
    bool bAny = false;
    while (st.Step()) {
        // Set for every row, even one whose key is skipped below, so the result tells whether the
        // table has rows and not whether a slot was filled.
        bAny = true;
        const int64_t nKey = st.GetInt64(0);
        // Rows with a key outside 0 to nSlots - 1 are passed over, which keeps the store callback
        // from writing past its array. A key without a row leaves its slot as it was, and of two
        // rows with one key the later one stays.
        if (nKey >= 0 && nKey < nSlots)
            store(static_cast<int>(nKey), st);
    }
    return bAny;
}

// Writes one row by its key: an update, or an insert when the row is missing.
void WriteKeyed(CDaoDatabase& db, const std::string& update, const std::string& insert, std::vector<CJetValue> values,
                int nKey)
{
    // The UPDATE statements take the key as their last parameter, so it is appended to the texts.
    // For key 3 and one name the values are {name, 3}.
    values.emplace_back(nKey);
    // A result of 0 is taken to mean that no row has this key. The INSERT statements name the key
    // column first, so the key moves from the end to the front: {name, 3} becomes {3, name}.
    if (db.Execute(update, values) == 0) {
        values.pop_back();
        values.insert(values.begin(), CJetValue(nKey));
        db.Execute(insert, values);
    }
}

} // namespace

// Makes a function that returns a reference to one settings member, so that the same table entry
// serves for reading a colour from one settings object and for assigning it in another.
#define ZB_COLOUR(member) [](CZembraxSettings& s) -> CAmbiSheetData::Colour& { return s.member; }

// The list behind both ApplyTo and WriteProfile: a colour with a row here is applied and stored
// without further code, and one without a row is missed by both loops. A row holds a number, a
// label, the label's group, the profile section and entry, and the access function. Labels such as
// "1" or "線" occur in several groups, so a label alone does not identify a colour.
const std::vector<CAmbiSheetData::SChartColour>& CAmbiSheetData::ChartColours()
{
    // Built at the first call and shared afterwards. The entry names are keys in the profile and
    // do not number alike: Idou starts at Col1 for element 0, while Cmp starts at Col0. Renaming
    // one makes WriteProfile store the colour under another key.
    static const std::vector<SChartColour> colours = {
        {1767, "設定値1", "ユーザ補助線", "Config", "RegistValCol0", ZB_COLOUR(m_crRegistValCol[0])},
        {1768, "設定値2", "ユーザ補助線", "Config", "RegistValCol1", ZB_COLOUR(m_crRegistValCol[1])},
        {1769, "設定値3", "ユーザ補助線", "Config", "RegistValCol2", ZB_COLOUR(m_crRegistValCol[2])},
        {1764, "設定日1", "ユーザ補助線", "Config", "RegistDateCol0", ZB_COLOUR(m_crRegistDateCol[0])},
        {1765, "設定日2", "ユーザ補助線", "Config", "RegistDateCol1", ZB_COLOUR(m_crRegistDateCol[1])},
        {1766, "設定日3", "ユーザ補助線", "Config", "RegistDateCol2", ZB_COLOUR(m_crRegistDateCol[2])},
        {1717, "出来高", "出来高", "Vol", "Col", ZB_COLOUR(m_Vol.m_crCol)},
        {1740, "株価1", "移動平均", "Idou", "Col1", ZB_COLOUR(m_Idou.m_crCol[0])},
        {1741, "株価2", "移動平均", "Idou", "Col2", ZB_COLOUR(m_Idou.m_crCol[1])},
        {1742, "株価3", "移動平均", "Idou", "Col3", ZB_COLOUR(m_Idou.m_crCol[2])},
        {1743, "出来高1", "移動平均", "IdouVol", "Col1", ZB_COLOUR(m_IdouVol.m_crCol[0])},
        {1744, "出来高2", "移動平均", "IdouVol", "Col2", ZB_COLOUR(m_IdouVol.m_crCol[1])},
        {1745, "出来高3", "移動平均", "IdouVol", "Col3", ZB_COLOUR(m_IdouVol.m_crCol[2])},
        {1773, "期間(%K)", "ｽﾄｷｬｽﾃｨｽｸ", "Stc", "KCol", ZB_COLOUR(m_Stc.m_crKCol)},
        {1772, "積算期間(%D)", "ｽﾄｷｬｽﾃｨｽｸ", "Stc", "DCol", ZB_COLOUR(m_Stc.m_crDCol)},
        {1774, "平均期間(Slow%D)", "ｽﾄｷｬｽﾃｨｽｸ", "Stc", "SDCol", ZB_COLOUR(m_Stc.m_crSDCol)},
        {1738, "転換線", "一目均衡表", "Ichimoku", "ColTenkan", ZB_COLOUR(m_Ichimoku.m_crColTenkan)},
        {1733, "基準線", "一目均衡表", "Ichimoku", "ColKijyun", ZB_COLOUR(m_Ichimoku.m_crColKijyun)},
        {1739, "遅行線", "一目均衡表", "Ichimoku", "ColTiko", ZB_COLOUR(m_Ichimoku.m_crColTiko)},
        {1736, "ｽﾊﾟﾝ1", "一目均衡表", "Ichimoku", "ColSpan1", ZB_COLOUR(m_Ichimoku.m_crColSpan1)},
        {1737, "ｽﾊﾟﾝ2", "一目均衡表", "Ichimoku", "ColSpan2", ZB_COLOUR(m_Ichimoku.m_crColSpan2)},
        {1734, "雲1", "一目均衡表", "Ichimoku", "ColKumo1", ZB_COLOUR(m_Ichimoku.m_crColKumo1)},
        {1735, "雲2", "一目均衡表", "Ichimoku", "ColKumo2", ZB_COLOUR(m_Ichimoku.m_crColKumo2)},
        {1750, "MACD", "MACD", "Macd", "MacdCol", ZB_COLOUR(m_Macd.m_crMacdCol)},
        {1752, "SIGNAL", "MACD", "Macd", "SignalCol", ZB_COLOUR(m_Macd.m_crSignalCol)},
        {1751, "OSCI", "MACD", "Macd", "OsciCol", ZB_COLOUR(m_Macd.m_crOsciCol)},
        {1718, "DM+", "DMI", "Dmi", "1Col", ZB_COLOUR(m_Dmi.m_cr1Col)},
        {1719, "DM-", "DMI", "Dmi", "2Col", ZB_COLOUR(m_Dmi.m_cr2Col)},
        {1720, "ADX", "DMI", "Dmi", "ACol", ZB_COLOUR(m_Dmi.m_crACol)},
        {1754, "D", "ピボット", "Pivot", "ColD", ZB_COLOUR(m_Pivot.m_crCol[0])},
        {1755, "E", "ピボット", "Pivot", "ColE", ZB_COLOUR(m_Pivot.m_crCol[1])},
        {1756, "F", "ピボット", "Pivot", "ColF", ZB_COLOUR(m_Pivot.m_crCol[2])},
        {1757, "G", "ピボット", "Pivot", "ColG", ZB_COLOUR(m_Pivot.m_crCol[3])},
        {1758, "H", "ピボット", "Pivot", "ColH", ZB_COLOUR(m_Pivot.m_crCol[4])},
        {1759, "I", "ピボット", "Pivot", "ColI", ZB_COLOUR(m_Pivot.m_crCol[5])},
        {1729, "線", "FreeLine", "Draw", "LineCol", ZB_COLOUR(m_Draw.m_crLineCol)},
        {1783, "陽線", "ﾛｳｿｸ足", "Rosoku", "YosenCol", ZB_COLOUR(m_Rosoku.m_crYosenCol)},
        {1730, "ヒゲ", "ﾛｳｿｸ足", "Rosoku", "HigeCol", ZB_COLOUR(m_Rosoku.m_crHigeCol)},
        {1746, "陰線", "ﾛｳｿｸ足", "Rosoku", "InsenCol", ZB_COLOUR(m_Rosoku.m_crInsenCol)},
        {1777, "1σ", "ﾎﾞﾘﾝｼﾞｬｰﾊﾞﾝﾄﾞ", "Bolinger", "Col1", ZB_COLOUR(m_Bolinger.m_crCol[0])},
        {1778, "2σ", "ﾎﾞﾘﾝｼﾞｬｰﾊﾞﾝﾄﾞ", "Bolinger", "Col2", ZB_COLOUR(m_Bolinger.m_crCol[1])},
        {1779, "3σ", "ﾎﾞﾘﾝｼﾞｬｰﾊﾞﾝﾄﾞ", "Bolinger", "Col3", ZB_COLOUR(m_Bolinger.m_crCol[2])},
        {1780, "平均", "ﾎﾞﾘﾝｼﾞｬｰﾊﾞﾝﾄﾞ", "Bolinger", "ColAve", ZB_COLOUR(m_Bolinger.m_crColAve)},
        {1749, "線", "折れ線", "Line", "Col", ZB_COLOUR(m_Line.m_crCol)},
        {1728, "枠線", "その他", "Config", "FrameCol", ZB_COLOUR(m_crFrameCol)},
        {1776, "目盛線", "その他", "Config", "SubScaleCol", ZB_COLOUR(m_crSubScaleCol)},
        {1721, "株価", "フォント", "Config", "FontCol", ZB_COLOUR(m_crFontCol)},
        {1722, "日付", "フォント", "Config", "FontColDate", ZB_COLOUR(m_crFontColDate)},
        {1727, "出来高", "フォント", "Config", "FontColVol", ZB_COLOUR(m_crFontColVol)},
        {1723, "指標1", "フォント", "Config", "FontColOpt1", ZB_COLOUR(m_crFontColOpt[0])},
        {1724, "指標2", "フォント", "Config", "FontColOpt2", ZB_COLOUR(m_crFontColOpt[1])},
        {1725, "指標3", "フォント", "Config", "FontColOpt3", ZB_COLOUR(m_crFontColOpt[2])},
        {1726, "指標4", "フォント", "Config", "FontColOpt4", ZB_COLOUR(m_crFontColOpt[3])},
        {1747, "1", "乖離率", "Kairi", "Col1", ZB_COLOUR(m_Kairi.m_crCol[0])},
        {1748, "2", "乖離率", "Kairi", "Col2", ZB_COLOUR(m_Kairi.m_crCol[1])},
        {1770, "1", "RSI", "Rsi", "Col1", ZB_COLOUR(m_Rsi.m_crCol[0])},
        {1771, "2", "RSI", "Rsi", "Col2", ZB_COLOUR(m_Rsi.m_crCol[1])},
        {1762, "1", "RCI", "Rci", "Col1", ZB_COLOUR(m_Rci.m_crCol[0])},
        {1763, "2", "RCI", "Rci", "Col2", ZB_COLOUR(m_Rci.m_crCol[1])},
        {1760, "1", "ｻｲｺﾛ", "Phy", "Col1", ZB_COLOUR(m_Phy.m_crCol[0])},
        {1761, "2", "ｻｲｺﾛ", "Phy", "Col2", ZB_COLOUR(m_Phy.m_crCol[1])},
        {1781, "1", "VR", "Vr", "Col1", ZB_COLOUR(m_Vr.m_crCol[0])},
        {1782, "2", "VR", "Vr", "Col2", ZB_COLOUR(m_Vr.m_crCol[1])},
        {1703, "株価", "背景色", "Config", "BackValCol", ZB_COLOUR(m_crBackValCol)},
        {1698, "指標1", "背景色", "Config", "BackOptCol", ZB_COLOUR(m_crBackOptCol)},
        {1699, "指標2", "背景色", "Config", "BackOpt2Col", ZB_COLOUR(m_crBackOpt2Col)},
        {1700, "指標3", "背景色", "Config", "BackOpt3Col", ZB_COLOUR(m_crBackOpt3Col)},
        {1701, "指標4", "背景色", "Config", "BackOpt4Col", ZB_COLOUR(m_crBackOpt4Col)},
        {1702, "出来高", "背景色", "Config", "BackSellCol", ZB_COLOUR(m_crBackSellCol)},
        {1697, "全体", "背景色", "Config", "BackCol", ZB_COLOUR(m_crBackCol)},
        {1714, "1", "比較チャート", "Cmp", "Col0", ZB_COLOUR(m_Cmp.m_crCol[0])},
        {1715, "2", "比較チャート", "Cmp", "Col1", ZB_COLOUR(m_Cmp.m_crCol[1])},
        {1716, "3", "比較チャート", "Cmp", "Col2", ZB_COLOUR(m_Cmp.m_crCol[2])},
    };
    return colours;
}

#undef ZB_COLOUR

void CAmbiSheetData::Fill(const CZembraxSettings& s, const CProfileStore& store)
{
    // The sheet edits thresholds as text with a sign and two decimals: 1.5 becomes "+1.50".
    // Further decimals are lost on the way back, as ApplyTo parses this text; 1.234 returns as
    // 1.23.
    for (int k = 0; k < kThresholds; ++k)
        m_strSection[k] = zb::Sprintf("%+.2f", s.m_dSection[k]);
    m_crBordBack = s.m_crBordBackCol;
    // The sheet's rows run opposite to the settings array: row 0 shows element 8, row 1 element 7.
    // ApplyTo uses the same 8 - r, and the two must stay alike or the colours would be swapped at
    // each save.
    for (int r = 0; r < kRows; ++r)
        m_crRow[r] = s.m_crBordTextCol[8 - r];
    m_nBuff = s.m_Import.m_nBuff;
    m_nWPosOpt = s.m_nWPosOpt;
    // These flags count as set at exactly 1, so a stored 2 shows as off and ApplyTo then writes 0.
    // The portfolio display flag further down differs: there any value but 0 is on.
    m_bBunkatu = s.m_nBunkatu == 1;
    m_bBunkatu2 = s.m_nBunkatu2 == 1;
    m_bCookie = s.m_nUseIECookie == 1;
    // The two list text colours are read straight from the profile store, with defaults for
    // missing entries. ApplyTo does not put them into the settings, and WriteProfile takes them
    // from the sheet's own fields.
    m_crListTextP = static_cast<Colour>(store.GetInt("Config", "ListColTextP", 0x9F00));
    m_crListTextN = static_cast<Colour>(store.GetInt("Config", "ListColTextN", 0xFF));
    // The array counts from 0 while the settings members count from 2, so index 0 is item 2 and
    // index 2 is item 4.
    m_nBordItem[0] = s.m_nBordItem2;
    m_nBordItem[1] = s.m_nBordItem3;
    m_nBordItem[2] = s.m_nBordItem4;
    m_bAddPaste = s.m_nAddPasteToBord == 1;
    m_bCodeSort = s.m_nCodeSortFromGroup == 1;

    // A full copy of the settings, on which the chart pages can work without touching the running
    // program. ApplyTo picks single members out of it, so the rest of the copy does not flow back.
    m_chart = s;
    m_strHaba = zb::Sprintf("%d", s.m_Rosoku.m_nHaba);

    // The settings count groups from 1 and use 0 for none, the sheet's choice counts from 0. A
    // stored 1 selects choice 0; a stored 0, or one above kGroups, gives RADIO_NO_GROUP.
    m_nFirstG = s.m_nFirstG - 1 >= 0 && s.m_nFirstG - 1 < kGroups ? s.m_nFirstG - 1 : RADIO_NO_GROUP;
    m_nFirstP = s.m_nFirstP;
    m_bPortDisp = s.m_Port.m_nDisp != 0;
    m_crBuy = s.m_Port.m_crColBuy;
    m_crSell = s.m_Port.m_crColSell;
    m_bNoConfirm = s.m_nGroupCheckNoDisp == 1;
}

bool CAmbiSheetData::ReadTables(const std::string& strMdbPath, std::string& strError)
{
    CDaoDatabase db;
    db.Open(strMdbPath, false, true);
    // The && chain stops at the first table without rows: if the groups are empty, the port names
    // and favourites are not read and keep their values. The error text is set just for that case;
    // a database exception is not caught here and passes to the caller.
    const bool bRead =
        ReadKeyed(db, "SELECT notice, [group] FROM [group] ORDER BY notice", kGroups,
                  [this](int n, const CJetStatement& st) { m_strGroup[n] = st.GetText(1); }) &&
        ReadKeyed(db, "SELECT no, name FROM PortName ORDER BY no", kPorts,
                  [this](int n, const CJetStatement& st) { m_strPort[n] = st.GetText(1); }) &&
        ReadKeyed(db, "SELECT no, name, address, nikkei, topix, jasdaq FROM UserFavorite ORDER BY no", kFavorites,
                  [this](int n, const CJetStatement& st) {
                      // Column 0 is the key, so text t stands in column 1 + t. The slot order is
                      // therefore name, address, nikkei, topix, jasdaq, and WriteTables relies on
                      // the same order.
                      for (int t = 0; t < kFavoriteTexts; ++t)
                          m_strFavorite[n][t] = FromStored(st.GetText(1 + t));
                  });
    if (!bRead)
        strError = kEmpty;
    return bRead;
}

// Thresholds must not rise from one index to the next; equal neighbours are accepted. With v[0] =
// 3, v[1] = 2 and v[2] = 2.5, index 1 passes against 3 but fails against 2.5, and its message is
// returned. An empty string means that the value fits. The k passed in must lie in 0 to
// kThresholds - 1.
std::string CAmbiSheetData::CheckThreshold(int k, const double v[kThresholds])
{
    // The test for the first index comes before the comparison, so v[-1] is not read; the next
    // line guards the far end in the same way.
    const bool bBelowUpper = k == 0 || v[k - 1] >= v[k];
    const bool bAboveLower = k == kThresholds - 1 || v[k] >= v[k + 1];
    return bBelowUpper && bAboveLower ? std::string() : kThresholdMessages[k];
}

std::string CAmbiSheetData::FormatThreshold(const std::string& strText)
{
    // Brings typed text into the form that Fill produces, so "2" becomes "+2.00".
    return zb::Sprintf("%+.2f", zb::AtofClassic(strText));
}

int CAmbiSheetData::ClampHaba(const std::string& strText)
{
    // A number outside kHabaMin to kHabaMax becomes the nearer limit, so the user gets no message
    // about it.
    return std::clamp(zb::AtoiClassic(strText), kHabaMin, kHabaMax);
}

bool CAmbiSheetData::WriteTables(const std::string& strMdbPath, std::string& strError) const
{
    try {
        CDaoDatabase db;
        db.Open(strMdbPath);
        // All three tables are written in one transaction, and an exception on the way leaves the
        // block before Commit is reached. The transaction is declared after the database, so it is
        // destroyed first, while the database object still exists.
        CJetTransaction tr(db);
        for (int n = 0; n < kGroups; ++n)
            WriteKeyed(db, "UPDATE [group] SET [group] = ? WHERE notice = ?",
                       "INSERT INTO [group] (notice, [group]) VALUES (?, ?)", {m_strGroup[n]}, n);
        for (int n = 0; n < kPorts; ++n)
            WriteKeyed(db, "UPDATE PortName SET name = ? WHERE no = ?", "INSERT INTO PortName (no, name) VALUES (?, ?)",
                       {m_strPort[n]}, n);
        // The texts are collected in the order of the UPDATE statement's placeholders, without the
        // key, which WriteKeyed adds at the end or at the front. A change to the column order has
        // to be made in both statements and in ReadTables.
        for (int n = 0; n < kFavorites; ++n) {
            std::vector<CJetValue> texts;
            for (int t = 0; t < kFavoriteTexts; ++t)
                texts.emplace_back(ToStored(m_strFavorite[n][t]));
            WriteKeyed(db,
                       "UPDATE UserFavorite SET name = ?, address = ?, nikkei = ?, topix = ?, jasdaq = ? WHERE no = ?",
                       "INSERT INTO UserFavorite (no, name, address, nikkei, topix, jasdaq) VALUES (?, ?, ?, ?, ?, ?)",
                       texts, n);
        }
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        // Database failures turn into a false result with the exception's description; exceptions
        // of other types pass through.
        strError = e.m_strDescription;
        return false;
    }
}

void CAmbiSheetData::ApplyTo(CZembraxSettings& s) const
{
    // Parses the texts as they stand, without testing their order. CheckThreshold is not called
    // here or in Commit, so a caller that needs descending values has to test them beforehand.
    for (int k = 0; k < kThresholds; ++k)
        s.m_dSection[k] = zb::AtofClassic(m_strSection[k]);
    s.m_crBordBackCol = m_crBordBack;
    for (int r = 0; r < kRows; ++r)
        s.m_crBordTextCol[8 - r] = m_crRow[r];
    s.m_Import.m_nBuff = m_nBuff;
    s.m_nWPosOpt = m_nWPosOpt;
    // Flags go back as exactly 1 or 0, the form in which Fill recognises them.
    s.m_nBunkatu = m_bBunkatu ? 1 : 0;
    s.m_nBunkatu2 = m_bBunkatu2 ? 1 : 0;
    s.m_nUseIECookie = m_bCookie ? 1 : 0;
    s.m_nAddPasteToBord = m_bAddPaste ? 1 : 0;
    s.m_nCodeSortFromGroup = m_bCodeSort ? 1 : 0;
    s.m_nBordItem2 = m_nBordItem[0];
    s.m_nBordItem3 = m_nBordItem[1];
    s.m_nBordItem4 = m_nBordItem[2];

    // The access functions take a settings object that is not const, and m_chart is const inside
    // this method, hence the local copy. The loop then moves just the listed colours into s.
    CZembraxSettings chart = m_chart;
    for (const SChartColour& c : ChartColours())
        c.pGet(s) = c.pGet(chart);
    // Chart values that are not colours are moved one by one. A new one needs a line here and one
    // in WriteProfile, or an edit on the sheet stays in m_chart.
    s.m_Vol.m_nMode = m_chart.m_Vol.m_nMode;
    s.m_Line.m_nLineBold = m_chart.m_Line.m_nLineBold ? 1 : 0;
    s.m_Ichimoku.m_nLineBold = m_chart.m_Ichimoku.m_nLineBold ? 1 : 0;
    s.m_Cmp.m_nLineBold = m_chart.m_Cmp.m_nLineBold ? 1 : 0;
    s.m_Draw.m_nLineBold = m_chart.m_Draw.m_nLineBold ? 1 : 0;
    s.m_nMouseCross = m_chart.m_nMouseCross ? 1 : 0;
    s.m_nMouseToolTip = m_chart.m_nMouseToolTip ? 1 : 0;
    // The width comes from the edited text and not from m_chart, whose own m_nHaba still has the
    // value from Fill.
    s.m_Rosoku.m_nHaba = ClampHaba(m_strHaba);
    s.m_strZbcFile1 = m_chart.m_strZbcFile1;

    // Undoes the shift made in Fill: choice 2 becomes group 3, and a choice outside 0 to kGroups -
    // 1 becomes 0, no group.
    s.m_nFirstG = m_nFirstG >= 0 && m_nFirstG < kGroups ? m_nFirstG + 1 : 0;
    s.m_nFirstP = m_nFirstP;
    s.m_Port.m_nDisp = m_bPortDisp ? 1 : 0;
    s.m_Port.m_crColBuy = m_crBuy;
    s.m_Port.m_crColSell = m_crSell;
    s.m_nGroupCheckNoDisp = m_bNoConfirm ? 1 : 0;
}

// Expects settings that ApplyTo has already updated, since nearly all values come from s and not
// from the sheet's fields. The entries are written between BeginBatch and EndBatch, and success is
// judged by the result of EndBatch alone.
bool CAmbiSheetData::WriteProfile(CProfileStore& store, const CZembraxSettings& s) const
{
    // Needed for the same reason as the copy in ApplyTo: the colour access functions do not accept
    // a const object.
    CZembraxSettings values = s;
    // The wide parameter lets colours and plain integers share one call before the cast to the
    // store's int.
    const auto i = [&store](const char* section, const char* entry, long long value) {
        store.WriteInt(section, entry, static_cast<int>(value));
    };
    store.BeginBatch();
    i("Config", "BordBackCol", s.m_crBordBackCol);
    // Here the index is that of the settings array, without the sheet's reversal, so the colour of
    // the sheet's row 0 is stored as BordTextCol8.
    for (int n = 0; n < kRows; ++n)
        i("Config", zb::Sprintf("BordTextCol%d", n).c_str(), s.m_crBordTextCol[n]);
    // Thresholds are stored as text with two decimals, which keeps the fraction that an integer
    // entry would drop.
    for (int k = 0; k < kThresholds; ++k)
        store.WriteString("Config", zb::Sprintf("Section%d", k), zb::Sprintf("%+.2f", s.m_dSection[k]));
    i("Import", "Buff", s.m_Import.m_nBuff);
    i("WPos", "Opt", s.m_nWPosOpt);
    // These two come from the sheet itself, because the settings object is not given them by
    // ApplyTo.
    i("Config", "ListColTextP", m_crListTextP);
    i("Config", "ListColTextN", m_crListTextN);
    i("Config", "Bunkatu", s.m_nBunkatu);
    i("Config", "Bunkatu2", s.m_nBunkatu2);
    i("Config", "UseIECookie", s.m_nUseIECookie);
    i("Config", "BordItem2", s.m_nBordItem2);
    i("Config", "BordItem3", s.m_nBordItem3);
    i("Config", "BordItem4", s.m_nBordItem4);
    i("Config", "AddPasteToBord", s.m_nAddPasteToBord);
    i("Config", "CodeSortFromGroup", s.m_nCodeSortFromGroup);
    i("Mouse", "Cross", s.m_nMouseCross);
    i("Mouse", "ToolTip", s.m_nMouseToolTip);
    // Covers the whole colour table, so colours need no lines of their own below.
    for (const SChartColour& c : ChartColours())
        i(c.pszSection, c.pszEntry, c.pGet(values));
    i("Vol", "Mode", s.m_Vol.m_nMode);
    i("Line", "LineBold", s.m_Line.m_nLineBold);
    i("Rosoku", "Haba", s.m_Rosoku.m_nHaba);
    i("Ichimoku", "LineBold", s.m_Ichimoku.m_nLineBold);
    i("Port", "Disp", s.m_Port.m_nDisp);
    i("Port", "ColBuy", s.m_Port.m_crColBuy);
    i("Port", "ColSell", s.m_Port.m_crColSell);
    i("Config", "FirstG", s.m_nFirstG);
    i("Config", "FirstP", s.m_nFirstP);
    i("Config", "GroupCheckNoDisp", s.m_nGroupCheckNoDisp);
    store.WriteString("VBS", "zbc File1", s.m_strZbcFile1);
    i("Cmp", "LineBold", s.m_Cmp.m_nLineBold);
    i("Draw", "LineBold", s.m_Draw.m_nLineBold);
    // The batch has to be closed on the way out; there is no earlier return between BeginBatch and
    // this line.
    return store.EndBatch();
}

// The order matters: the tables are written first because they can fail on the database, and a
// failure there returns before the settings or the profile are touched. On success strError is
// left as the caller passed it.
bool CAmbiSheetData::Commit(const std::string& strMdbPath, CZembraxSettings& settings, CProfileStore& store,
                            std::string& strError) const
{
    if (!WriteTables(strMdbPath, strError))
        return false;
    ApplyTo(settings);
    // The tables and the running settings already hold the new values here, so false at this point
    // concerns the profile alone. The message names the store's path to tell it from a database
    // error.
    if (!WriteProfile(store, settings)) {
        strError = "cannot write " + store.Path();
        return false;
    }
    return true;
}
