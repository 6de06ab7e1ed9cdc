/*
 * Holds the chart's settings, reads them from the profile and writes back the few that change
 * while a chart is in use. Load first resets the object to defaults and then lays the stored
 * entries over them. Terms, area kinds, ratios and indicator scales exist once per period in
 * m_period, and the accessors work on the record of the period set by SelectPeriod. Display
 * switches of the three periods share one word per element, where BitIndex finds the bit.
 */
#include "chart/model/ChartParam.h"

#include "app/model/DecimalText.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ProfileStore.h"
#include "platform/UserServices.h"



namespace {

// Indexed by the period number, as is kRatioSuffix. The texts are parts of profile entry names, so
// a changed spelling would no longer find the stored settings.
const char* const kPeriodName[3] = {"Day", "Week", "Month"};
const char kRatioSuffix[3] = {'D', 'W', 'M'};

// The present value is passed as the default, so an absent entry leaves the value as it is. Load
// relies on this to keep the defaults.
void ReadInt(const CProfileStore& store, const char* section, const std::string& name, int& value)
{
    value = store.GetInt(section, name, value);
}

// Colours and display words are stored as plain integers; the casts carry all 32 bits both ways,
// so a set top bit survives as a negative number.
void ReadWord(const CProfileStore& store, const char* section, const std::string& name, std::uint32_t& value)
{
    value = static_cast<std::uint32_t>(store.GetInt(section, name, static_cast<int>(value)));
}

// Decimal entries are texts; a value stored as an integer reads as the default, as any read of
// the other kind does.
void ReadDouble(const CProfileStore& store, const char* section, const std::string& name, double& value)
{
    if (store.GetKind(section, name) == CProfileStore::Kind::String)
        value = zb::AtofClassic(store.GetString(section, name, ""));
}

// The entries are named such as "MaxDay", "MinDay" and "WidthDay"; each is read on its own, so a
// profile can replace one of them and keep the default of the others.
void ReadScale(const CProfileStore& store, const char* section, int period, CChartPeriodParam::SScale& scale)
{
    const std::string p = kPeriodName[period];
    ReadDouble(store, section, "Max" + p, scale.m_dMax);
    ReadDouble(store, section, "Min" + p, scale.m_dMin);
    ReadDouble(store, section, "Width" + p, scale.m_dWidth);
}

// "TermDay1", "TermDay2" (deviation, RSI, RCI, psychological line, VR).
void ReadTwoTerms(const CProfileStore& store, const char* section, int period, int (&terms)[2])
{
    const std::string p = kPeriodName[period];
    ReadInt(store, section, "Term" + p + "1", terms[0]);
    ReadInt(store, section, "Term" + p + "2", terms[1]);
}

// "DayTerm1" .. "DayTerm3" (price and volume averages).
void ReadThreeTerms(const CProfileStore& store, const char* section, int period, int (&terms)[3])
{
    for (int i = 0; i < 3; ++i)
        ReadInt(store, section, kPeriodName[period] + std::string("Term") + char('1' + i), terms[i]);
}

// N comes from the list of names, and `colours` must point to at least N values, as a plain
// pointer carries no length to check.
template <size_t N>
void ReadColours(const CProfileStore& store, const char* section, const char* const (&names)[N],
                 CChartParam::Colour* colours)
{
    for (size_t i = 0; i < N; ++i)
        ReadWord(store, section, names[i], colours[i]);
}

std::string AppFolder()
{
    const CZembraxAppCore* core = GetAppCore();
    return core ? core->m_strAppDir : std::string();
}

// The result keeps its closing separator, so a file name can be appended directly: "a/b.txt" gives
// "a/". An empty path gives the application folder, a bare file name an empty text.
std::string FolderOf(const std::string& path)
{
    if (path.empty())
        return AppFolder();
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

// The day's values are the member defaults of the record; week and month replace only what
// differs, and any other number gets the day's. IsOptScaleFixed compares against these values, so
// changing a scale here also changes which stored scales count as fixed.
CChartPeriodParam CChartPeriodParam::Defaults(int period)
{
    CChartPeriodParam p;
    if (period == CChartParam::PERIOD_WEEK) {
        p.m_nMonthStep = 3;
        p.m_Kairi = p.m_Macd = {20.0, -20.0, 10.0};
    } else if (period == CChartParam::PERIOD_MONTH) {
        p.m_nMonthStep = 6;
        p.m_nScaleTerm = 0;
        p.m_nStcKTerm = 13;
        p.m_Kairi = p.m_Macd = {40.0, -40.0, 20.0};
    }
    return p;
}

CChartParam::CChartParam()
{
    for (int p = 0; p < 3; ++p)
        m_period[p] = CChartPeriodParam::Defaults(p);
    // The same folder FolderOf gives for an empty script path, so an object that was not loaded
    // agrees with one loaded from a profile without a script.
    m_strScriptDir = AppFolder();
}

bool CChartParam::Load()
{
    CProfileStore store;
    return Load(store);
}

// Returns false only for a profile of a refused version; the settings are then the defaults, with
// the selected period kept.
bool CChartParam::Load(const CProfileStore& store)
{
    // Kept aside because the reset below would also put the period back. The reset itself stops
    // values of an earlier load from showing through where this profile has no entry.
    const int period = m_nPeriod;
    *this = CChartParam();
    SelectPeriod(period);

    // Only a profile that states an older version is refused: one that states none (a profile
    // that could not be read, or whose entry is gone) is read as this version's.
    const std::string version = store.GetString("Info", "Ver.", "");
    // Only the first four characters are compared as a number, so "1.60b" counts as 1.6.
    if (!version.empty() && zb::AtofClassic(version.substr(0, 4)) < kOldestVersion) {
        UserServices().MessageBox("ver 1.56より前のバージョンはサポートしていません。\n(" + version + ")");
        return false;
    }
    ReadInt(store, "Port", "Disp", m_nPortDisp);
    ReadWord(store, "Port", "ColBuy", m_crPortBuy);
    ReadWord(store, "Port", "ColSell", m_crPortSell);
    ReadColours(store, "Cmp", {"Col0", "Col1", "Col2"}, m_crCmp);
    ReadInt(store, "Cmp", "LineBold", m_nCmpLineBold);
    ReadWord(store, "Draw", "LineCol", m_crDrawLine);
    ReadInt(store, "Draw", "LineBold", m_nDrawLineBold);
    ReadInt(store, "Mouse", "Cross", m_nMouseCross);
    ReadInt(store, "Mouse", "ToolTip", m_nMouseToolTip);
    m_strScriptFile = store.GetString("VBS", "zbc File1", "");
    // Derived from the file just read, so it must follow that line; with no stored file it becomes
    // the application folder.
    m_strScriptDir = FolderOf(m_strScriptFile);
    LoadColours(store);
    LoadPeriods(store);
    LoadIndicators(store);
    // Read through an int because the setting is a bool; only a stored 1 turns it on, and an
    // absent entry turns it off.
    int bunkatu = 0;
    ReadInt(store, "Config", "Bunkatu", bunkatu);
    m_bBunkatu = bunkatu == 1;
    // Ratio entries end in one letter for the period and count areas from 0, such as "VolD" or
    // "Opt3M", while the sections of the area kinds count from 1.
    for (int p = 0; p < 3; ++p) {
        CChartPeriodParam& rec = m_period[p];
        ReadDouble(store, "AreaRatio", std::string("Vol") + kRatioSuffix[p], rec.m_dVolRatio);
        for (int a = 0; a < 4; ++a)
            ReadDouble(store, "AreaRatio", "Opt" + std::to_string(a) + kRatioSuffix[p], rec.m_dAreaRatio[a]);
    }
    return true;
}

// Also reads the month steps of week and month, which lie in the same section; the day's step has
// no entry here and keeps its default.
void CChartParam::LoadColours(const CProfileStore& store)
{
    ReadInt(store, "Config", "MHabaWeek", m_period[PERIOD_WEEK].m_nMonthStep);
    ReadInt(store, "Config", "MHabaMonth", m_period[PERIOD_MONTH].m_nMonthStep);
    ReadColours(store, "Config", {"RegistValCol0", "RegistValCol1", "RegistValCol2"}, m_crRegistVal);
    ReadColours(store, "Config", {"RegistDateCol0", "RegistDateCol1", "RegistDateCol2"}, m_crRegistDate);
    ReadWord(store, "Config", "BackValCol", m_crBackVal);
    ReadWord(store, "Config", "BackSellCol", m_crBackSell);
    ReadWord(store, "Config", "BackCol", m_crBack);
    ReadWord(store, "Config", "FrameCol", m_crFrame);
    ReadWord(store, "Config", "SubScaleCol", m_crSubScale);
    ReadColours(store, "Config", {"BackOptCol", "BackOpt2Col", "BackOpt3Col", "BackOpt4Col"}, m_crBackOpt);
    ReadWord(store, "Config", "FontColDate", m_crFontDate);
    ReadWord(store, "Config", "FontCol", m_crFont);
    ReadWord(store, "Config", "FontColVol", m_crFontVol);
    ReadColours(store, "Config", {"FontColOpt1", "FontColOpt2", "FontColOpt3", "FontColOpt4"}, m_crFontOpt);
}

// The scale terms, area kinds, the price-pane and volume-pane elements and their terms.
void CChartParam::LoadPeriods(const CProfileStore& store)
{
    for (int p = 0; p < 3; ++p)
        ReadInt(store, "ScaleTerm", kPeriodName[p], m_period[p].m_nScaleTerm);
    for (int a = 0; a < 4; ++a) {
        // Area 0 is stored in section "Opt1" and area 3 in "Opt4"; SaveCurrent builds the same
        // names.
        const std::string section = "Opt" + std::to_string(a + 1);
        for (int p = 0; p < 3; ++p)
            ReadInt(store, section.c_str(), kPeriodName[p], m_period[p].m_nAreaKind[a]);
    }
    ReadWord(store, "Line", "Col", m_crLine);
    ReadInt(store, "Line", "LineBold", m_nLineBold);
    ReadWord(store, "Line", "Disp", m_dwLine);
    ReadWord(store, "Vol", "Col", m_crVol);
    ReadWord(store, "Vol", "Disp", m_dwVol);
    ReadInt(store, "Vol", "Mode", m_nVolMode);
    // Volume and price averages have the same entries under different sections. The table pairs
    // each section with its members, and the pointer to member picks the terms inside the record
    // of whichever period is being read.
    const struct {
        const char* section;
        Colour* colours;
        std::uint32_t* word;
        int (CChartPeriodParam::*terms)[3];
    } averages[] = {{"IdouVol", m_crIdouVol, &m_dwIdouVol, &CChartPeriodParam::m_nIdouVolTerm},
                    {"Idou", m_crIdou, &m_dwIdou, &CChartPeriodParam::m_nIdouTerm}};
    for (const auto& avg : averages) {
        ReadColours(store, avg.section, {"Col1", "Col2", "Col3"}, avg.colours);
        ReadWord(store, avg.section, "Disp", *avg.word);
        for (int p = 0; p < 3; ++p)
            ReadThreeTerms(store, avg.section, p, m_period[p].*avg.terms);
    }
    ReadWord(store, "Rosoku", "YosenCol", m_crYosen);
    ReadWord(store, "Rosoku", "InsenCol", m_crInsen);
    ReadWord(store, "Rosoku", "HigeCol", m_crHige);
    ReadWord(store, "Rosoku", "Disp", m_dwRosoku);
    ReadInt(store, "Rosoku", "Haba", m_nCandleWidth);
    // A stored width of 0 or less would leave the candles without a body width, so 1 is the least.
    if (m_nCandleWidth < 1)
        m_nCandleWidth = 1;
    ReadColours(store, "Bolinger", {"Col1", "Col2", "Col3"}, m_crBolinger);
    ReadWord(store, "Bolinger", "ColAve", m_crBolingerAve);
    ReadWord(store, "Bolinger", "Disp", m_dwBolinger);
    // The period name comes last here ("TermDay"), unlike the averages, where it comes first
    // ("DayTerm1").
    for (int p = 0; p < 3; ++p)
        ReadInt(store, "Bolinger", std::string("Term") + kPeriodName[p], m_period[p].m_nBolingerTerm);
    ReadColours(store, "Pivot", {"ColD", "ColE", "ColF", "ColG", "ColH", "ColI"}, m_crPivot);
    ReadWord(store, "Pivot", "Disp", m_dwPivot);
    // The two arrays run in parallel: entry i of the names belongs to pointer i, so an element
    // added to one needs its partner at the same place, and the count of 7 below has to grow with
    // them.
    Colour* ichimoku[] = {&m_crTenkan, &m_crKijyun, &m_crSpan1, &m_crSpan2, &m_crTiko, &m_crKumo1, &m_crKumo2};
    const char* const ichimokuNames[] = {"ColTenkan", "ColKijyun", "ColSpan1", "ColSpan2",
                                         "ColTiko", "ColKumo1", "ColKumo2"};
    for (int i = 0; i < 7; ++i)
        ReadWord(store, "Ichimoku", ichimokuNames[i], *ichimoku[i]);
    ReadInt(store, "Ichimoku", "LineBold", m_nIchimokuBold);
    ReadWord(store, "Ichimoku", "Disp", m_dwIchimoku);
    for (int p = 0; p < 3; ++p) {
        CChartPeriodParam& rec = m_period[p];
        const std::string name = kPeriodName[p];
        ReadInt(store, "Ichimoku", "TermTenkan" + name, rec.m_nTenkanTerm);
        ReadInt(store, "Ichimoku", "TermKijyun" + name, rec.m_nKijyunTerm);
        ReadInt(store, "Ichimoku", "TermSenko" + name, rec.m_nSenkoTerm);
        ReadInt(store, "Ichimoku", "TermSpan" + name, rec.m_nSpanTerm);
        ReadInt(store, "Ichimoku", "TermTiko" + name, rec.m_nTikoTerm);
    }
}

// Reads the option-area indicators. Five of them share one layout of two colours, two terms and a
// scale and go through a table; the others differ in the number or the names of their entries and
// are read one by one.
void CChartParam::LoadIndicators(const CProfileStore& store)
{
    const struct {
        const char* section;
        Colour* colours;
        std::uint32_t* word;
        int (CChartPeriodParam::*terms)[2];
        CChartPeriodParam::SScale CChartPeriodParam::*scale;
    } twoLines[] = {{"Kairi", m_crKairi, &m_dwKairi, &CChartPeriodParam::m_nKairiTerm, &CChartPeriodParam::m_Kairi},
                    {"Rsi", m_crRsi, &m_dwRsi, &CChartPeriodParam::m_nRsiTerm, &CChartPeriodParam::m_Rsi},
                    {"Rci", m_crRci, &m_dwRci, &CChartPeriodParam::m_nRciTerm, &CChartPeriodParam::m_Rci},
                    {"Phy", m_crPhy, &m_dwPhy, &CChartPeriodParam::m_nPhyTerm, &CChartPeriodParam::m_Phy},
                    {"Vr", m_crVr, &m_dwVr, &CChartPeriodParam::m_nVrTerm, &CChartPeriodParam::m_Vr}};
    for (const auto& ind : twoLines) {
        ReadColours(store, ind.section, {"Col1", "Col2"}, ind.colours);
        // Read once per indicator and not per period, as the one word holds the switches of the
        // three periods.
        ReadWord(store, ind.section, "Disp", *ind.word);
        for (int p = 0; p < 3; ++p) {
            ReadTwoTerms(store, ind.section, p, m_period[p].*ind.terms);
            ReadScale(store, ind.section, p, m_period[p].*ind.scale);
        }
    }
    ReadWord(store, "Stc", "DCol", m_crStcD);
    ReadWord(store, "Stc", "KCol", m_crStcK);
    ReadWord(store, "Stc", "SDCol", m_crStcSD);
    ReadWord(store, "Stc", "Disp", m_dwStc);
    ReadColours(store, "Dmi", {"1Col", "2Col", "ACol"}, m_crDmi);
    ReadWord(store, "Dmi", "Disp", m_dwDmi);
    ReadColours(store, "Macd", {"MacdCol", "SignalCol", "OsciCol"}, m_crMacd);
    ReadWord(store, "Macd", "Disp", m_dwMacd);
    for (int p = 0; p < 3; ++p) {
        CChartPeriodParam& rec = m_period[p];
        const std::string name = kPeriodName[p];
        ReadInt(store, "Stc", "DTerm" + name, rec.m_nStcDTerm);
        ReadInt(store, "Stc", "KTerm" + name, rec.m_nStcKTerm);
        ReadInt(store, "Stc", "SDTerm" + name, rec.m_nStcSDTerm);
        ReadScale(store, "Stc", p, rec.m_Stc);
        // VR is read by the table above except for this option, which the other table indicators
        // do not have.
        ReadInt(store, "Vr", "CalOpt" + name, rec.m_nVrCalOpt);
        ReadInt(store, "Dmi", "DiTerm" + name, rec.m_nDiTerm);
        ReadInt(store, "Dmi", "AdxTerm" + name, rec.m_nAdxTerm);
        ReadScale(store, "Dmi", p, rec.m_Dmi);
        ReadInt(store, "Macd", "TermEma0" + name, rec.m_nEmaTerm0);
        ReadInt(store, "Macd", "TermEma1" + name, rec.m_nEmaTerm1);
        ReadInt(store, "Macd", "Term" + name, rec.m_nSignalTerm);
        ReadScale(store, "Macd", p, rec.m_Macd);
    }
}

void CChartParam::SaveCurrent()
{
    CProfileStore store;
    SaveCurrent(store);
}

// Writes only the volume display words and, for the selected period, the area kinds and ratios.
// Entries of other periods and the remaining settings stay in the profile as they are, so changes
// to those in memory are not stored by this.
void CChartParam::SaveCurrent(CProfileStore& store) const
{
    store.BeginBatch();
    // The word goes out whole, so the switches of the other two periods are stored along with
    // those of the selected one.
    store.WriteInt("Vol", "Disp", static_cast<int>(m_dwVol));
    store.WriteInt("IdouVol", "Disp", static_cast<int>(m_dwIdouVol));
    const CChartPeriodParam& rec = Cur();
    for (int a = 0; a < 4; ++a)
        store.WriteInt("Opt" + std::to_string(a + 1), kPeriodName[m_nPeriod], rec.m_nAreaKind[a]);
    const char suffix = kRatioSuffix[m_nPeriod];
    // Written as text, since ReadDouble ignores entries that are not strings; a ratio stored as an
    // integer would read back as the default. Two decimals are kept, so finer differences are lost
    // on the next load.
    store.WriteString("AreaRatio", std::string("Vol") + suffix, zb::FormatFixedClassic(rec.m_dVolRatio, 2, true));
    for (int a = 0; a < 4; ++a)
        store.WriteString("AreaRatio", "Opt" + std::to_string(a) + suffix,
                          zb::FormatFixedClassic(rec.m_dAreaRatio[a], 2, true));
    store.EndBatch();
}

// A number outside the range selects the day and returns false, which keeps m_nPeriod usable as an
// index into the period tables without further checks.
bool CChartParam::SelectPeriod(int period)
{
    const bool ok = period >= PERIOD_DAY && period <= PERIOD_MONTH;
    m_nPeriod = ok ? period : PERIOD_DAY;
    return ok;
}

int CChartParam::GetAreaKind(int area) const
{
    // An area outside 0 to 3 reads area 0, so the array index stays in range.
    return Cur().m_nAreaKind[area >= 0 && area < 4 ? area : 0];
}

// An unknown kind is stored as KIND_NONE, and an area out of range addresses area 0; the result is
// false in both cases, though a value was set. As `kind` is unsigned, a negative number arrives as
// a very large one and is refused by the same test.
bool CChartParam::SetAreaKind(int area, unsigned kind)
{
    const bool areaOk = area >= 0 && area < 4;
    const bool kindOk = kind <= static_cast<unsigned>(kMaxKind);
    Cur().m_nAreaKind[areaOk ? area : 0] = kindOk ? static_cast<int>(kind) : KIND_NONE;
    return areaOk && kindOk;
}

std::string CChartParam::GetKindName(int kind)
{
    // The position is the kind's number, so a new kind needs its name at that index, a larger
    // kMaxKind and a case in ScaleOfKind.
    static const char* const names[] = {"表示しない", "RCI", "RSI", "ｻｲｺﾛ", "ｽﾄｷｬｽ", "乖離", "VR", "DMI", "MACD"};
    return kind >= 0 && kind <= kMaxKind ? names[kind] : "";
}

// The pointer leads into `rec` and is good only as long as that record lives. KIND_NONE and
// unknown kinds have no scale and give null.
const CChartPeriodParam::SScale* CChartParam::ScaleOfKind(const CChartPeriodParam& rec, int kind)
{
    switch (kind) {
    case KIND_RCI: return &rec.m_Rci;
    case KIND_RSI: return &rec.m_Rsi;
    case KIND_PHY: return &rec.m_Phy;
    case KIND_STC: return &rec.m_Stc;
    case KIND_KAIRI: return &rec.m_Kairi;
    case KIND_VR: return &rec.m_Vr;
    case KIND_DMI: return &rec.m_Dmi;
    case KIND_MACD: return &rec.m_Macd;
    default: return nullptr;
    }
}

const CChartPeriodParam::SScale* CChartParam::OptScale(unsigned area) const
{
    // The area is unsigned, so this one test also stops negative numbers passed in.
    return area > 3 ? nullptr : ScaleOfKind(Cur(), Cur().m_nAreaKind[area]);
}

// Tells whether the scale differs from the period's default in its maximum, minimum or width. A
// weekly MACD scale loaded without entries equals the default and gives false; changing any one of
// the three gives true. An area without a scale counts as fixed.
bool CChartParam::IsOptScaleFixed(unsigned area) const
{
    const auto* scale = OptScale(area);
    if (!scale)
        return true;
    // A named local, because `standard` points into it until the comparison is done. `standard`
    // cannot be null here: the same kind has just given a scale.
    const CChartPeriodParam defaults = CChartPeriodParam::Defaults(m_nPeriod);
    const auto* standard = ScaleOfKind(defaults, Cur().m_nAreaKind[area]);
    // Exact comparison of doubles is enough, as a scale with no stored entry is an unchanged copy
    // of the same defaults.
    return scale->m_dMax != standard->m_dMax || scale->m_dMin != standard->m_dMin ||
           scale->m_dWidth != standard->m_dWidth;
}

// Without a scale the maximum, minimum and width are each 100, so maximum minus minimum is 0; a
// caller that divides by the range has to look at the area's kind first.
double CChartParam::GetOptScaleMax(unsigned area) const
{
    const auto* scale = OptScale(area);
    return scale ? scale->m_dMax : 100.0;
}

double CChartParam::GetOptScaleMin(unsigned area) const
{
    const auto* scale = OptScale(area);
    return scale ? scale->m_dMin : 100.0;
}

double CChartParam::GetOptScaleWidth(unsigned area) const
{
    const auto* scale = OptScale(area);
    return scale ? scale->m_dWidth : 100.0;
}

double CChartParam::GetAreaRatio(int area) const
{
    return Cur().m_dAreaRatio[area >= 0 && area < 4 ? area : 0];
}

// The value is stored unchecked, and an area out of range sets the ratio of area 0. It reaches the
// profile only through SaveCurrent.
void CChartParam::SetAreaRatio(double value, int area)
{
    Cur().m_dAreaRatio[area >= 0 && area < 4 ? area : 0] = value;
}

// Touches the selected period only; the other two keep their ratios.
void CChartParam::ResetAreaRatios()
{
    CChartPeriodParam& rec = Cur();
    rec.m_dVolRatio = 12.0;
    for (double& ratio : rec.m_dAreaRatio)
        ratio = 12.0;
}

// The word is split into one group of n bits per period. With n = 4 and base 1000, id 1001 in the
// weekly period gives 1 * 4 + 1 = bit 5. An id outside the group uses the group's last bit, here
// 7. The highest bit is 3 * n - 1, so n may be at most 10 for a 32-bit word.
int CChartParam::BitIndex(int id, int base, int n) const
{
    int k = id - base;
    if (k < 0 || k >= n - 1)
        k = n - 1;
    return m_nPeriod * n + k;
}

// Changes one bit of the selected period in the caller's word and leaves the bits of the other
// periods alone. The object itself is not changed, so the caller passes the member word to alter.
void CChartParam::SetBit(std::uint32_t& word, bool on, int id, int base, int n) const
{
    const std::uint32_t mask = 1u << BitIndex(id, base, n);
    word = on ? (word | mask) : (word & ~mask);
}
