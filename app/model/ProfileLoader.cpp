/*
 * Fills a CZembraxSettings from the profile store and writes a default back for entries that are
 * missing, so that a load also completes the profile. LoadProfile puts one batch around LoadAll,
 * which runs the read steps in a fixed order: values from older entries land in the members first
 * and then serve as defaults for the newer sections. The version kept by VersionStep decides which
 * conversions run. CommitVersion stores the new version only after the conversions, so a load that
 * failed in one of them meets the old version again next time.
 */
#include "app/model/ProfileLoader.h"

#include "app/model/DecimalText.h"
#include "app/model/SettingsMigration.h"
#include "app/model/ZembraxSettings.h"
#include "platform/ProfileStore.h"

#include <utility>

namespace {

using S = CZembraxSettings;
// Indexes into the per-period arrays. The name tables below are indexed the same way, so their
// order must match these constants.
constexpr int D = S::PERIOD_DAY, W = S::PERIOD_WEEK, M = S::PERIOD_MONTH;

const char* const kPeriodName[S::PERIOD_COUNT] = {"Day", "Week", "Month"};
// The daily entry of Opt1 has always been spelled "day"; names compare without case.
const char* const kOpt1Name[S::PERIOD_COUNT] = {"day", "Week", "Month"};

// Entry("Term", D, "1") gives "TermDay1". Callers pass c_str() of the returned temporary, which
// lives until the end of the full call expression; a pointer kept beyond that would dangle.
std::string Entry(const char* prefix, int period, const char* suffix = "")
{
    return std::string(prefix) + kPeriodName[period] + suffix;
}

} // namespace

CProfileLoader::CProfileLoader(CProfileStore& store, CZembraxSettings& settings,
                               CSettingsMigration& migration, SProfileLoadContext context)
    : m_store(store), m_settings(settings), m_migration(migration), m_context(std::move(context))
{
}

// Treats -1 as "no entry": the default is then written to the profile and returned, and pFound is
// not raised. A stored -1 looks the same and is replaced, so -1 cannot serve as a real setting for
// an entry read here. A null pFound means that the caller does not count.
int CProfileLoader::ReadProfileInt(int* pFound, const char* section, const char* entry, int nDefault)
{
    const int nValue = m_store.GetInt(section, entry, -1);
    if (nValue == -1) {
        m_store.WriteInt(section, entry, nDefault);
        return nDefault;
    }
    if (pFound)
        ++*pFound;
    return nValue;
}

// An empty text counts as missing, whether it is stored or not, and yields the default. Only a
// text with content raises pFound.
std::string CProfileLoader::ReadProfileString(int* pFound, const char* section, const char* entry,
                                              const std::string& strDefault)
{
    std::string strValue = m_store.GetString(section, entry, "");
    if (strValue.empty()) {
        // An empty default over a stored empty text would rewrite the file for nothing.
        if (!strDefault.empty() || m_store.GetKind(section, entry) != CProfileStore::Kind::String)
            m_store.WriteString(section, entry, strDefault);
        return strDefault;
    }
    if (pFound)
        ++*pFound;
    return strValue;
}

// Colours are stored as plain integers, hence the casts both ways. The defaults used here fit in
// 24 bits, so none of them collides with the -1 that marks a missing entry.
unsigned CProfileLoader::ReadColour(int* pFound, const char* section, const char* entry, unsigned crDefault)
{
    return static_cast<unsigned>(ReadProfileInt(pFound, section, entry, static_cast<int>(crDefault)));
}

// The default is passed as text so that the profile receives it exactly as spelled, "+20.0" for
// example, and so that default and stored value go through the same parser. A stored text that is
// not a number gives 0.0, not the default.
double CProfileLoader::ReadDecimal(int* pFound, const char* section, const char* entry, const char* defaultText)
{
    return zb::AtofClassic(ReadProfileString(pFound, section, entry, defaultText));
}

int CProfileLoader::LoadProfile()
{
    // The first start writes every default: one file write for all of them.
    // Like every single write-back, a profile that cannot be written does not stop the start.
    m_store.BeginBatch();
    // LoadAll returns from several places; as a function of its own it lets the one EndBatch below
    // follow each of these returns.
    const int nResult = LoadAll();
    m_store.EndBatch();
    return nResult;
}

int CProfileLoader::LoadAll()
{
    // Comes first because its members are the defaults of ReadChartElements. VersionStep in turn
    // has to run before ReadFrameAndPanes, which already tests the stored version.
    const int nFound = ReadFirstStartGroup();
    ReadEarlyConfig();
    VersionStep();
    ReadChartElements();
    ReadFrameAndPanes();
    ReadVrAndDmi();
    // The version is the number read from a text like "1.52". Parsing "1.54" gives the same double
    // as the literal, so a profile at exactly 1.54 skips this block.
    if (m_dStoredVersion < 1.54) {
        std::string strDbVersion;
        // The database keeps a version of its own. If that is already 1.54 or higher, only the
        // profile is behind and Change_Ver154 is not called. An empty database version reads as
        // 0.0 and therefore does lead to the conversion.
        if (!m_migration.ReadDbVersion(m_context.strVersion, strDbVersion))
            return LOAD_DB_VERSION_FAILED;
        // Both failure returns in this block leave before CommitVersion, so "Ver." and the Opt1
        // entries keep their old values.
        if (zb::AtofClassic(strDbVersion.substr(0, 4)) < 1.54
            && !m_migration.Change_Ver154(m_strStoredVersion, m_context.strVersion, m_settings))
            return LOAD_MIGRATION_FAILED;
    }
    ReadLateEntries();
    ReadScales();
    ReadFinalEntries();
    // A version such as 1.33 is below both limits, so such a profile has passed the 1.54 block
    // above before it gets here.
    if (m_dStoredVersion < 1.34)
        m_migration.DeleteOldBordBackCol();
    CommitVersion();
    // Both conditions are needed: an empty profile beside an existing database is a normal start.
    // The first-start return also skips WriteDbVersion, so in that case this class does not write
    // the database version.
    if (nFound == 0 && m_context.bNewDatabase)
        return LOAD_FIRST_START;
    return m_migration.WriteDbVersion(m_context.strVersion) ? LOAD_NORMAL : LOAD_DB_VERSION_FAILED;
}

// The 35 entries whose presence tells a used profile from a new one. Older chart entries load
// into the members of their successors, which read them as defaults later.
int CProfileLoader::ReadFirstStartGroup()
{
    static const unsigned kTextCol[9] = {0x0000FF, 0x0000C0, 0x0060C0, 0x006060, 0x000000,
                                         0x606000, 0xC06000, 0xC00000, 0xFF0000};
    static const char* const kSection[8] = {"+20.0", "+10.0", "+5.0", "+1.0",
                                            "-1.0", "-5.0", "-10.0", "-20.0"};
    int n = 0;
    S& s = m_settings;
    s.m_crBordBackCol = ReadColour(&n, "Config", "BordBackCol", 0xC0C0C0);
    for (int i = 0; i < 9; ++i)
        s.m_crBordTextCol[i] = ReadColour(&n, "Config", ("BordTextCol" + std::to_string(i)).c_str(), kTextCol[i]);
    // The plus signs in the defaults are harmless: AtofClassic strips a sign before it parses.
    for (int i = 0; i < 8; ++i)
        s.m_dSection[i] = ReadDecimal(&n, "Config", ("Section" + std::to_string(i)).c_str(), kSection[i]);
    // Example of the hand-over: if DayTerm0 holds 10, m_nTerm[D][0] becomes 10, and
    // ReadMovingAverage uses it as the default for DayTerm1 in section "Idou". The older names
    // count lines from 0, the newer ones from 1.
    s.m_Idou.m_crCol[0] = ReadColour(&n, "Config", "DayAveCol0", 0x0000FF);
    s.m_Idou.m_crCol[1] = ReadColour(&n, "Config", "DayAveCol1", 0x00C000);
    // The results are dropped because m_crCol has one colour per line, not one per period. The
    // calls still matter: they raise the count that tells a used profile from a new one, and they
    // write missing defaults.
    ReadColour(&n, "Config", "WeekAveCol0", 0x0000FF);
    ReadColour(&n, "Config", "WeekAveCol1", 0x00C000);
    s.m_Idou.m_nTerm[D][0] = ReadProfileInt(&n, "Config", "DayTerm0", 5);
    s.m_Idou.m_nTerm[D][1] = ReadProfileInt(&n, "Config", "DayTerm1", 25);
    s.m_Idou.m_nTerm[W][0] = ReadProfileInt(&n, "Config", "WeekTerm0", 5);
    s.m_Idou.m_nTerm[W][1] = ReadProfileInt(&n, "Config", "WeekTerm1", 25);
    s.m_Rosoku.m_crYosenCol = ReadColour(&n, "Config", "YosenCol", 0xFFFFFF);
    s.m_Rosoku.m_crInsenCol = ReadColour(&n, "Config", "InsenCol", 0x000000);
    s.m_Vol.m_crCol = ReadColour(&n, "Config", "DekidakaCol", 0x00FFFF);
    for (int i = 0; i < 3; ++i)
        s.m_crRegistValCol[i] = ReadColour(&n, "Config", ("RegistValCol" + std::to_string(i)).c_str(), 0xFF0000);
    for (int i = 0; i < 3; ++i)
        s.m_crRegistDateCol[i] = ReadColour(&n, "Config", ("RegistDateCol" + std::to_string(i)).c_str(), 0xFF0000);
    return n;
}

// Pane backgrounds, the wick colour and the older per-indicator Config entries.
void CProfileLoader::ReadEarlyConfig()
{
    S& s = m_settings;
    s.m_crBackValCol = ReadColour(nullptr, "Config", "BackValCol", 0xFFFFFF);
    s.m_crBackSellCol = ReadColour(nullptr, "Config", "BackSellCol", 0xFFFFFF);
    s.m_crBackOptCol = ReadColour(nullptr, "Config", "BackOptCol", 0xFFFFFF);
    s.m_Rosoku.m_crHigeCol = ReadColour(nullptr, "Config", "HigeCol", 0x000000);

    struct SOld { const char* prefix; S::STwoLineIndicator* pInd; };
    // The older entries start with "Psy" while the later section is called "Phy"; both belong to
    // m_Phy. The prefix has to stay as it is, or values stored under it would no longer be found.
    for (const SOld& old : {SOld{"Rsi", &s.m_Rsi}, SOld{"Rci", &s.m_Rci}, SOld{"Psy", &s.m_Phy}}) {
        const std::string p = old.prefix;
        old.pInd->m_crCol[0] = ReadColour(nullptr, "Config", (p + "DayCol0").c_str(), 0x0000FF);
        old.pInd->m_crCol[1] = ReadColour(nullptr, "Config", (p + "DayCol1").c_str(), 0x00C000);
        old.pInd->m_nTerm[D][0] = ReadProfileInt(nullptr, "Config", (p + "DayTerm0").c_str(), 9);
        old.pInd->m_nTerm[D][1] = ReadProfileInt(nullptr, "Config", (p + "DayTerm1").c_str(), 22);
        // Read without keeping the value, as the indicator has no weekly colours; the effect is
        // that a missing entry gets its default.
        ReadColour(nullptr, "Config", (p + "WeekCol0").c_str(), 0x0000FF);
        ReadColour(nullptr, "Config", (p + "WeekCol1").c_str(), 0x00C000);
        old.pInd->m_nTerm[W][0] = ReadProfileInt(nullptr, "Config", (p + "WeekTerm0").c_str(), 9);
        old.pInd->m_nTerm[W][1] = ReadProfileInt(nullptr, "Config", (p + "WeekTerm1").c_str(), 13);
    }
    S::SStochastics& stc = s.m_Stc;
    // The daily colours become the colours for all periods, and the weekly ones further down are
    // read without being kept. The daily and weekly terms each have their own place and serve as
    // defaults in ReadStochastics.
    stc.m_crKCol = ReadColour(nullptr, "Config", "StcKDayCol", 0x0000FF);
    stc.m_crDCol = ReadColour(nullptr, "Config", "StcDDayCol", 0x00C000);
    stc.m_crSDCol = ReadColour(nullptr, "Config", "StcSDDayCol", 0xFF0000);
    stc.m_nKTerm[D] = ReadProfileInt(nullptr, "Config", "StcKDayTerm", 9);
    stc.m_nDTerm[D] = ReadProfileInt(nullptr, "Config", "StcDDayTerm", 3);
    stc.m_nSDTerm[D] = ReadProfileInt(nullptr, "Config", "StcSDDayTerm", 3);
    ReadColour(nullptr, "Config", "StcKWeekCol", 0x0000FF);
    ReadColour(nullptr, "Config", "StcDWeekCol", 0x00C000);
    ReadColour(nullptr, "Config", "StcSDWeekCol", 0xFF0000);
    stc.m_nKTerm[W] = ReadProfileInt(nullptr, "Config", "StcKWeekTerm", 13);
    stc.m_nDTerm[W] = ReadProfileInt(nullptr, "Config", "StcDWeekTerm", 3);
    stc.m_nSDTerm[W] = ReadProfileInt(nullptr, "Config", "StcSDWeekTerm", 3);
}

// Keeps the version of the profile as it was and records where the program lives. The new
// version text itself is written only once every migration has succeeded (CommitVersion).
// A profile that states no version (a new one, or one that could not be read) holds this
// version's defaults, so no conversion of an older version's entries runs on it.
void CProfileLoader::VersionStep()
{
    // Read with GetString and not with ReadProfileString, which would write the new version into
    // an empty profile at once, ahead of the conversions.
    std::string strVer = m_store.GetString("Info", "Ver.", "");
    if (strVer.empty())
        strVer = m_context.strVersion;
    // Only the first four characters count, so "1.541" is treated as 1.54. The text and the number
    // are both kept: Change_Ver154 takes the text, the version tests take the number.
    m_strStoredVersion = strVer.substr(0, 4);
    m_dStoredVersion = zb::AtofClassic(m_strStoredVersion);
    WriteIfChanged("Info", "Path", m_context.strAppDir);
    WriteIfChanged("Info", "Path2", m_context.strMdbPath);
}

// Every write rewrites the profile file; a value that is already stored is left alone.
void CProfileLoader::WriteIfChanged(const char* section, const char* entry, const std::string& strValue)
{
    // The kind test is needed because GetString returns "" for a missing entry too. Without it, an
    // empty new value would seem to be stored already and the entry would not be created.
    if (m_store.GetKind(section, entry) != CProfileStore::Kind::String || m_store.GetString(section, entry, "") != strValue)
        m_store.WriteString(section, entry, strValue);
}

void CProfileLoader::ReadChartElements()
{
    S& s = m_settings;
    // The older Config entry is read into the member first and then serves as the default for the
    // "ScaleTerm" section. With 120 stored in Config and no "Day" entry, the daily value becomes
    // 120 and is written under the new name.
    s.m_nScaleTerm[D] = ReadProfileInt(nullptr, "Config", "ScaleTerm", 180);
    s.m_nScaleTerm[D] = ReadProfileInt(nullptr, "ScaleTerm", "Day", s.m_nScaleTerm[D]);
    s.m_nScaleTerm[W] = ReadProfileInt(nullptr, "ScaleTerm", "Week", 180);
    s.m_nScaleTerm[M] = ReadProfileInt(nullptr, "ScaleTerm", "Month", 0);
    s.m_nMouseCross = ReadProfileInt(nullptr, "Mouse", "Cross", 1);
    s.m_nMouseToolTip = ReadProfileInt(nullptr, "Mouse", "ToolTip", 1);

    s.m_Vol.m_nDisp = ReadProfileInt(nullptr, "Vol", "Disp", 7);
    // The default is the colour that ReadFirstStartGroup took from "DekidakaCol". The candle
    // colours below fall back in the same way on the older Config values.
    s.m_Vol.m_crCol = ReadColour(nullptr, "Vol", "Col", s.m_Vol.m_crCol);
    s.m_Vol.m_nMode = ReadProfileInt(nullptr, "Vol", "Mode", 0);
    s.m_Line.m_nDisp = ReadProfileInt(nullptr, "Line", "Disp", 0);
    s.m_Line.m_crCol = ReadColour(nullptr, "Line", "Col", 0x000000);

    S::SRosoku& r = s.m_Rosoku;
    r.m_nHaba = ReadProfileInt(nullptr, "Rosoku", "Haba", 5);
    r.m_nDisp = ReadProfileInt(nullptr, "Rosoku", "Disp", 7);
    r.m_crYosenCol = ReadColour(nullptr, "Rosoku", "YosenCol", r.m_crYosenCol);
    r.m_crInsenCol = ReadColour(nullptr, "Rosoku", "InsenCol", r.m_crInsenCol);
    r.m_crHigeCol = ReadColour(nullptr, "Rosoku", "HigeCol", r.m_crHigeCol);

    // Idou's month periods and third line have no older entry; IdouVol starts from Idou.
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        s.m_Idou.m_nTerm[p][2] = 50;
    s.m_Idou.m_nTerm[M][0] = 5;
    s.m_Idou.m_nTerm[M][1] = 25;
    s.m_Idou.m_crCol[2] = 0xFF0000;
    ReadMovingAverage("Idou", s.m_Idou);
    // Copied after Idou has been read, so periods and colours the user changed there become the
    // defaults of IdouVol. Copying earlier would hand over only the preset values.
    s.m_IdouVol = s.m_Idou;
    ReadMovingAverage("IdouVol", s.m_IdouVol);

    S::SBolinger& b = s.m_Bolinger;
    b.m_nDisp = ReadProfileInt(nullptr, "Bolinger", "Disp", 0x7BDE);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        b.m_nTerm[p] = ReadProfileInt(nullptr, "Bolinger", Entry("Term", p).c_str(), 25);
    // The members count from 0 and the entries from 1: m_crCol[0] is "Col1".
    for (int i = 0; i < 3; ++i)
        b.m_crCol[i] = ReadColour(nullptr, "Bolinger", ("Col" + std::to_string(i + 1)).c_str(), 0x008000);
    b.m_crColAve = ReadColour(nullptr, "Bolinger", "ColAve", 0x00FF00);

    static const char* const kPivotCol[6] = {"ColD", "ColE", "ColF", "ColG", "ColH", "ColI"};
    s.m_Pivot.m_nDisp = ReadProfileInt(nullptr, "Pivot", "Disp", 0x1FBF7E);
    // The first three entries, ColD to ColF, default to 0x800000, and ColG to ColI to 0x000080.
    for (int i = 0; i < 6; ++i)
        s.m_Pivot.m_crCol[i] = ReadColour(nullptr, "Pivot", kPivotCol[i], i < 3 ? 0x800000 : 0x000080);

    S::SIchimoku& k = s.m_Ichimoku;
    k.m_nDisp = ReadProfileInt(nullptr, "Ichimoku", "Disp", 0xFEFEFE);
    struct STerm { const char* prefix; int* pTerm; int nDefault; };
    // Each row pairs an entry prefix with the per-period array it fills, so "TermTenkan" covers
    // TermTenkanDay, TermTenkanWeek and TermTenkanMonth. The defaults are the same for all three
    // periods.
    for (const STerm& t : {STerm{"TermTenkan", k.m_nTermTenkan, 9}, STerm{"TermKijyun", k.m_nTermKijyun, 26},
                           STerm{"TermSenko", k.m_nTermSenko, 26}, STerm{"TermSpan", k.m_nTermSpan, 52},
                           STerm{"TermTiko", k.m_nTermTiko, 26}}) {
        for (int p = 0; p < S::PERIOD_COUNT; ++p)
            t.pTerm[p] = ReadProfileInt(nullptr, "Ichimoku", Entry(t.prefix, p).c_str(), t.nDefault);
    }
    k.m_crColTenkan = ReadColour(nullptr, "Ichimoku", "ColTenkan", 0x008080);
    k.m_crColKijyun = ReadColour(nullptr, "Ichimoku", "ColKijyun", 0x0000FF);
    k.m_crColSpan1 = ReadColour(nullptr, "Ichimoku", "ColSpan1", 0x008080);
    k.m_crColSpan2 = ReadColour(nullptr, "Ichimoku", "ColSpan2", 0x800080);
    k.m_crColTiko = ReadColour(nullptr, "Ichimoku", "ColTiko", 0x800080);
    k.m_crColKumo1 = ReadColour(nullptr, "Ichimoku", "ColKumo1", 0x80FFFF);
    k.m_crColKumo2 = ReadColour(nullptr, "Ichimoku", "ColKumo2", 0xFF80FF);

    // Kairi measures from the moving averages, so it starts from Idou's periods and colours.
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        for (int line = 0; line < 2; ++line)
            s.m_Kairi.m_nTerm[p][line] = s.m_Idou.m_nTerm[p][line];
    // Kairi has two lines, so Idou's third period and colour are not carried over. These
    // assignments must stand between the reading of Idou and the reading of Kairi.
    s.m_Kairi.m_crCol[0] = s.m_Idou.m_crCol[0];
    s.m_Kairi.m_crCol[1] = s.m_Idou.m_crCol[1];
    ReadTwoLineIndicator("Kairi", s.m_Kairi);
    // ReadEarlyConfig filled only the daily and weekly periods. The monthly ones have no older
    // entry, so their defaults are set here before ReadTwoLineIndicator uses the members.
    for (S::STwoLineIndicator* pInd : {&s.m_Rsi, &s.m_Rci, &s.m_Phy}) {
        pInd->m_nTerm[M][0] = 9;
        pInd->m_nTerm[M][1] = 13;
    }
    ReadTwoLineIndicator("Rsi", s.m_Rsi);
    ReadTwoLineIndicator("Rci", s.m_Rci);
    ReadTwoLineIndicator("Phy", s.m_Phy);
    s.m_Stc.m_nKTerm[M] = 13;
    s.m_Stc.m_nDTerm[M] = 3;
    s.m_Stc.m_nSDTerm[M] = 3;
    ReadStochastics();
}

// Reads Disp, the nine periods and three colours of a moving-average section; the members hold
// the defaults on entry.
void CProfileLoader::ReadMovingAverage(const char* section, CZembraxSettings::SMovingAverage& ma)
{
    // Unlike the periods and colours, Disp has a fixed default. IdouVol therefore does not take
    // over Idou's Disp, even though the whole struct was copied.
    ma.m_nDisp = ReadProfileInt(nullptr, section, "Disp", 0xFFF);
    // The period comes first in these names: Entry("", D, "Term1") gives "DayTerm1", whereas
    // ReadTwoLineIndicator builds "TermDay1". The two forms are not interchangeable, since a
    // different name would miss the stored values.
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        for (int line = 0; line < 3; ++line)
            ma.m_nTerm[p][line] = ReadProfileInt(nullptr, section, Entry("", p, ("Term" + std::to_string(line + 1)).c_str()).c_str(),
                                                 ma.m_nTerm[p][line]);
    for (int i = 0; i < 3; ++i)
        ma.m_crCol[i] = ReadColour(nullptr, section, ("Col" + std::to_string(i + 1)).c_str(), ma.m_crCol[i]);
}

// Disp, TermDay1 .. TermMonth2, Col1, Col2 of a two-line indicator; the members hold the defaults.
void CProfileLoader::ReadTwoLineIndicator(const char* section, CZembraxSettings::STwoLineIndicator& ind)
{
    // A fixed default here as well; only the periods and colours below take theirs from the
    // members, which the caller has to set first.
    ind.m_nDisp = ReadProfileInt(nullptr, section, "Disp", 0x3F);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        for (int line = 0; line < 2; ++line)
            ind.m_nTerm[p][line] = ReadProfileInt(nullptr, section, Entry("Term", p, line == 0 ? "1" : "2").c_str(),
                                                  ind.m_nTerm[p][line]);
    ind.m_crCol[0] = ReadColour(nullptr, section, "Col1", ind.m_crCol[0]);
    ind.m_crCol[1] = ReadColour(nullptr, section, "Col2", ind.m_crCol[1]);
}

// Each member is passed as its own default, so the older Config values and the monthly presets
// must be in place before the call. The period ends the entry name, as in "KTermDay" or
// "SDTermMonth".
void CProfileLoader::ReadStochastics()
{
    S::SStochastics& stc = m_settings.m_Stc;
    stc.m_nDisp = ReadProfileInt(nullptr, "Stc", "Disp", 0x1FF);
    for (int p = 0; p < S::PERIOD_COUNT; ++p) {
        stc.m_nKTerm[p] = ReadProfileInt(nullptr, "Stc", Entry("KTerm", p).c_str(), stc.m_nKTerm[p]);
        stc.m_nDTerm[p] = ReadProfileInt(nullptr, "Stc", Entry("DTerm", p).c_str(), stc.m_nDTerm[p]);
        stc.m_nSDTerm[p] = ReadProfileInt(nullptr, "Stc", Entry("SDTerm", p).c_str(), stc.m_nSDTerm[p]);
    }
    stc.m_crKCol = ReadColour(nullptr, "Stc", "KCol", stc.m_crKCol);
    stc.m_crDCol = ReadColour(nullptr, "Stc", "DCol", stc.m_crDCol);
    stc.m_crSDCol = ReadColour(nullptr, "Stc", "SDCol", stc.m_crSDCol);
}

// Group and frame colours, then the indicators of option panes 2 and 1.
void CProfileLoader::ReadFrameAndPanes()
{
    S& s = m_settings;
    s.m_nFirstG = ReadProfileInt(nullptr, "Config", "FirstG", 0);
    s.m_nFirstP = ReadProfileInt(nullptr, "Config", "FirstP", 0);
    s.m_crBackCol = ReadColour(nullptr, "Config", "BackCol", 0xFFFFFF);
    s.m_crFrameCol = ReadColour(nullptr, "Config", "FrameCol", 0x000000);
    s.m_crSubScaleCol = ReadColour(nullptr, "Config", "SubScaleCol", 0x7F7F7F);
    s.m_crFontCol = ReadColour(nullptr, "Config", "FontCol", 0x000000);
    s.m_crBackOpt2Col = ReadColour(nullptr, "Config", "BackOpt2Col", 0xFFFFFF);
    // The first index of m_nOpt is one less than the number in the section name: "Opt2" fills
    // m_nOpt[1], and "Opt1" below fills m_nOpt[0].
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        s.m_nOpt[1][p] = ReadProfileInt(nullptr, "Opt2", kPeriodName[p], 0);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        s.m_nOpt[0][p] = ReadProfileInt(nullptr, "Opt1", kOpt1Name[p], 1);
    // The equality test works on doubles because "1.52" and the literal round to the same value.
    // Only profiles of exactly this version are shifted.
    if (m_dStoredVersion == 1.52) {
        // Version 1.53 put a new indicator first in the pane list: shift pane 1 by one.
        for (int p = 0; p < S::PERIOD_COUNT; ++p)
            ++s.m_nOpt[0][p];
        // So far only the members are shifted: a stored 3 is now 4 in memory and still 3 in the
        // profile. CommitVersion writes it once the conversions have passed. Writing it here and
        // then failing would shift the same value again on the next load.
        m_bShiftOpt1 = true;
    }
}

void CProfileLoader::ReadVrAndDmi()
{
    S& s = m_settings;
    for (int p = 0; p < S::PERIOD_COUNT; ++p) {
        // This indicator has no older Config entries, so its defaults are set directly before
        // ReadTwoLineIndicator, which expects them in the members.
        s.m_Vr.m_nTerm[p][0] = 9;
        s.m_Vr.m_nTerm[p][1] = 13;
    }
    s.m_Vr.m_crCol[0] = 0x0000FF;
    s.m_Vr.m_crCol[1] = 0x00C000;
    ReadTwoLineIndicator("Vr", s.m_Vr);

    S::SDmi& d = s.m_Dmi;
    d.m_nDisp = ReadProfileInt(nullptr, "Dmi", "Disp", 0x1FF);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        d.m_nDiTerm[p] = ReadProfileInt(nullptr, "Dmi", Entry("DiTerm", p).c_str(), 14);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        d.m_nAdxTerm[p] = ReadProfileInt(nullptr, "Dmi", Entry("AdxTerm", p).c_str(), 14);
    d.m_cr1Col = ReadColour(nullptr, "Dmi", "1Col", 0x0000FF);
    d.m_cr2Col = ReadColour(nullptr, "Dmi", "2Col", 0x008000);
    d.m_crACol = ReadColour(nullptr, "Dmi", "ACol", 0xFF0000);
}

// Runs only after the 1.54 block has been passed. Change_Ver154 therefore receives settings in
// which these entries are not loaded yet, and the reads here take what the profile holds after
// that step.
void CProfileLoader::ReadLateEntries()
{
    S& s = m_settings;
    // With an empty default, the first load stores an empty text; later loads find that it exists
    // and do not write it again.
    s.m_strZbcFile1 = ReadProfileString(nullptr, "VBS", "zbc File1", "");
    S::SImport& im = s.m_Import;
    im.m_nThread1 = ReadProfileInt(nullptr, "Import", "Thread1", 3);
    im.m_nWait = ReadProfileInt(nullptr, "Import", "Wait", 15);
    im.m_nStock = ReadProfileInt(nullptr, "Import", "Stock", 1);
    im.m_nChart = ReadProfileInt(nullptr, "Import", "Chart", 0);
    im.m_nVerCheck = ReadProfileInt(nullptr, "Import", "VerCheck", 1);
    im.m_nDial = ReadProfileInt(nullptr, "Import", "Dial", 0);
    im.m_nTimer = ReadProfileInt(nullptr, "Import", "Timer", 0);
    im.m_nTimerTime = ReadProfileInt(nullptr, "Import", "TimerTime", 1700);
    im.m_nSite = ReadProfileInt(nullptr, "Import", "Site", 0);
    im.m_nDeadline = ReadProfileInt(nullptr, "Import", "Deadline", 120);
    s.m_Ichimoku.m_nLineBold = ReadProfileInt(nullptr, "Ichimoku", "LineBold", 1);
    s.m_Line.m_nLineBold = ReadProfileInt(nullptr, "Line", "LineBold", 1);
    s.m_Port.m_nDisp = ReadProfileInt(nullptr, "Port", "Disp", 1);
    s.m_Port.m_crColBuy = ReadColour(nullptr, "Port", "ColBuy", 0x0000FF);
    s.m_Port.m_crColSell = ReadColour(nullptr, "Port", "ColSell", 0xFF0000);
    s.m_crBackOpt3Col = ReadColour(nullptr, "Config", "BackOpt3Col", 0xFFFFFF);
    s.m_crBackOpt4Col = ReadColour(nullptr, "Config", "BackOpt4Col", 0xFFFFFF);
    // As with the first two panes, the index is one below the section number: "Opt3" fills
    // m_nOpt[2] and "Opt4" fills m_nOpt[3].
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        s.m_nOpt[2][p] = ReadProfileInt(nullptr, "Opt3", kPeriodName[p], 0);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        s.m_nOpt[3][p] = ReadProfileInt(nullptr, "Opt4", kPeriodName[p], 0);
    static const unsigned kCmpCol[3] = {0x0000FF, 0x00FF00, 0xFF0000};
    // The entry numbers start at 0 in this section, Col0 to Col2, unlike the Col1 to Col3 of the
    // moving averages.
    for (int i = 0; i < 3; ++i)
        s.m_Cmp.m_crCol[i] = ReadColour(nullptr, "Cmp", ("Col" + std::to_string(i)).c_str(), kCmpCol[i]);
    s.m_Cmp.m_nLineBold = ReadProfileInt(nullptr, "Cmp", "LineBold", 1);
    s.m_nMHabaWeek = ReadProfileInt(nullptr, "Config", "MHabaWeek", 3);
    s.m_nMHabaMonth = ReadProfileInt(nullptr, "Config", "MHabaMonth", 6);

    S::SMacd& m = s.m_Macd;
    m.m_nDisp = ReadProfileInt(nullptr, "Macd", "Disp", 0x1FF);
    m.m_crMacdCol = ReadColour(nullptr, "Macd", "MacdCol", 0x0000FF);
    m.m_crSignalCol = ReadColour(nullptr, "Macd", "SignalCol", 0x00C400);
    m.m_crOsciCol = ReadColour(nullptr, "Macd", "OsciCol", 0xFF0000);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        m.m_nTermEma0[p] = ReadProfileInt(nullptr, "Macd", Entry("TermEma0", p).c_str(), 5);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        m.m_nTermEma1[p] = ReadProfileInt(nullptr, "Macd", Entry("TermEma1", p).c_str(), 20);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        m.m_nTerm[p] = ReadProfileInt(nullptr, "Macd", Entry("Term", p).c_str(), 5);
}

// Reads MaxDay, MinDay, WidthDay, MaxWeek, ... WidthMonth of one indicator pane.
void CProfileLoader::ReadScale(const char* section, CZembraxSettings::SScale& scale, const char* const defaults[9])
{
    // defaults holds three texts per period in the order max, min, width. For the week p * 3 is 3,
    // so kDeviation gives "20", "-20" and "10".
    for (int p = 0; p < S::PERIOD_COUNT; ++p) {
        scale.m_dMax[p] = ReadDecimal(nullptr, section, Entry("Max", p).c_str(), defaults[p * 3]);
        scale.m_dMin[p] = ReadDecimal(nullptr, section, Entry("Min", p).c_str(), defaults[p * 3 + 1]);
        scale.m_dWidth[p] = ReadDecimal(nullptr, section, Entry("Width", p).c_str(), defaults[p * 3 + 2]);
    }
}

// The scales lie in the same sections as the other entries of their indicators. The defaults are
// texts because ReadDecimal writes them to the profile unchanged.
void CProfileLoader::ReadScales()
{
    // The range widens with the period, from 10 either way for days to 20 for weeks and 40 for
    // months; Kairi and Macd share it.
    static const char* const kDeviation[9] = {"10", "-10", "5", "20", "-20", "10", "40", "-40", "20"};
    static const char* const kPercent20[9] = {"100", "0", "20", "100", "0", "20", "100", "0", "20"};
    static const char* const kRci[9] = {"100", "-100", "50", "100", "-100", "50", "100", "-100", "50"};
    static const char* const kPhy[9] = {"100", "0", "25", "100", "0", "25", "100", "0", "25"};
    S& s = m_settings;
    ReadScale("Kairi", s.m_Kairi.m_Scale, kDeviation);
    ReadScale("Rsi", s.m_Rsi.m_Scale, kPercent20);
    ReadScale("Rci", s.m_Rci.m_Scale, kRci);
    ReadScale("Phy", s.m_Phy.m_Scale, kPhy);
    ReadScale("Stc", s.m_Stc.m_Scale, kPercent20);
    ReadScale("Vr", s.m_Vr.m_Scale, kPercent20);
    for (int p = 0; p < S::PERIOD_COUNT; ++p)
        s.m_nVrCalOpt[p] = ReadProfileInt(nullptr, "Vr", Entry("CalOpt", p).c_str(), 0);
    ReadScale("Dmi", s.m_Dmi.m_Scale, kPercent20);
    ReadScale("Macd", s.m_Macd.m_Scale, kDeviation);
}

void CProfileLoader::ReadFinalEntries()
{
    static const unsigned kFontColOpt[4] = {0xFF0000, 0x00BF00, 0xFF7F00, 0x7FBF00};
    S& s = m_settings;
    s.m_crFontColDate = ReadColour(nullptr, "Config", "FontColDate", 0x000000);
    s.m_crFontColVol = ReadColour(nullptr, "Config", "FontColVol", 0x007FFF);
    // Here the entries count from 1 again: FontColOpt1 fills m_crFontColOpt[0].
    for (int i = 0; i < 4; ++i)
        s.m_crFontColOpt[i] = ReadColour(nullptr, "Config", ("FontColOpt" + std::to_string(i + 1)).c_str(), kFontColOpt[i]);
    s.m_Import.m_nBuff = ReadProfileInt(nullptr, "Import", "Buff", 1024);
    s.m_nWPosOpt = ReadProfileInt(nullptr, "WPos", "Opt", 0);
    s.m_Draw.m_crLineCol = ReadColour(nullptr, "Draw", "LineCol", 0x0000FF);
    s.m_Draw.m_nLineBold = ReadProfileInt(nullptr, "Draw", "LineBold", 1);
    s.m_nBunkatu = ReadProfileInt(nullptr, "Config", "Bunkatu", 0);
    s.m_nBunkatu2 = ReadProfileInt(nullptr, "Config", "Bunkatu2", 1);
    s.m_nGroupCheckNoDisp = ReadProfileInt(nullptr, "Config", "GroupCheckNoDisp", 0);
    s.m_nBordItem2 = ReadProfileInt(nullptr, "Config", "BordItem2", 1);
    s.m_nBordItem3 = ReadProfileInt(nullptr, "Config", "BordItem3", 7);
    s.m_nBordItem4 = ReadProfileInt(nullptr, "Config", "BordItem4", 8);
    s.m_nUseIECookie = ReadProfileInt(nullptr, "Config", "UseIECookie", 0);
    s.m_nCodeSortFromGroup = ReadProfileInt(nullptr, "Config", "CodeSortFromGroup", 0);
    s.m_nAddPasteToBord = ReadProfileInt(nullptr, "Config", "AddPasteToBord", 0);
    s.m_nScrRosokuLimit = ReadProfileInt(nullptr, "Config", "ScrRosokuLimit", 5);
}

// Writes the shifted Opt1 values and then the version. The two belong together: once "Ver." no
// longer reads as 1.52, ReadFrameAndPanes stops shifting, so a version stored without the values
// would leave the old numbers in the profile for good.
void CProfileLoader::CommitVersion()
{
    if (m_bShiftOpt1) {
        for (int p = 0; p < S::PERIOD_COUNT; ++p)
            m_store.WriteInt("Opt1", kOpt1Name[p], m_settings.m_nOpt[0][p]);
    }
    // The full version text is stored, although VersionStep looks only at its first four
    // characters.
    WriteIfChanged("Info", "Ver.", m_context.strVersion);
}
