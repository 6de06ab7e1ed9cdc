// The start-up loader: defaults written back, carry-over, migrations and the start status.
#include "SettingsFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

namespace {

using zbtest::CSettingsFixture;
using S = CZembraxSettings;

// Every member of the record under the section / entry it is loaded from (texts excluded).
std::map<std::string, double> Flatten(const S& s)
{
    // The keys have the same "Section/entry" form as Key() of the golden list, which is how the
    // tests match the two. Two members put under one key would overwrite each other and show up as
    // a wrong count against the expected 324. A double holds colours and whole numbers exactly.
    std::map<std::string, double> m;
    // The position here is the period index of the arrays in the record: 0 day, 1 week, 2 month.
    const char* per[3] = {"Day", "Week", "Month"};
    auto put = [&](const std::string& key, double v) { m[key] = v; };
    put("Config/BordBackCol", s.m_crBordBackCol);
    // These entry names count from 0 like the array. Others, such as FontColOpt, count from 1, so
    // index 0 there belongs to FontColOpt1.
    for (int i = 0; i < 9; ++i)
        put("Config/BordTextCol" + std::to_string(i), s.m_crBordTextCol[i]);
    for (int i = 0; i < 8; ++i)
        put("Config/Section" + std::to_string(i), s.m_dSection[i]);
    put("Config/BordItem2", s.m_nBordItem2);
    put("Config/BordItem3", s.m_nBordItem3);
    put("Config/BordItem4", s.m_nBordItem4);
    put("Config/AddPasteToBord", s.m_nAddPasteToBord);
    put("Config/ScrRosokuLimit", s.m_nScrRosokuLimit);
    put("Config/CodeSortFromGroup", s.m_nCodeSortFromGroup);
    put("Config/FirstG", s.m_nFirstG);
    put("Config/GroupCheckNoDisp", s.m_nGroupCheckNoDisp);
    put("Config/Bunkatu", s.m_nBunkatu);
    put("Config/Bunkatu2", s.m_nBunkatu2);
    put("Config/UseIECookie", s.m_nUseIECookie);
    put("Config/FirstP", s.m_nFirstP);
    put("Config/BackCol", s.m_crBackCol);
    put("Config/BackValCol", s.m_crBackValCol);
    put("Config/BackSellCol", s.m_crBackSellCol);
    put("Config/BackOptCol", s.m_crBackOptCol);
    put("Config/BackOpt2Col", s.m_crBackOpt2Col);
    put("Config/BackOpt3Col", s.m_crBackOpt3Col);
    put("Config/BackOpt4Col", s.m_crBackOpt4Col);
    put("Config/FrameCol", s.m_crFrameCol);
    put("Config/SubScaleCol", s.m_crSubScaleCol);
    put("Config/FontCol", s.m_crFontCol);
    put("Config/FontColVol", s.m_crFontColVol);
    for (int i = 0; i < 4; ++i)
        put("Config/FontColOpt" + std::to_string(i + 1), s.m_crFontColOpt[i]);
    put("Config/FontColDate", s.m_crFontColDate);
    for (int i = 0; i < 3; ++i) {
        put("Config/RegistValCol" + std::to_string(i), s.m_crRegistValCol[i]);
        put("Config/RegistDateCol" + std::to_string(i), s.m_crRegistDateCol[i]);
    }
    put("Config/MHabaWeek", s.m_nMHabaWeek);
    put("Config/MHabaMonth", s.m_nMHabaMonth);
    const S::SImport& im = s.m_Import;
    put("Import/Thread1", im.m_nThread1);
    put("Import/Wait", im.m_nWait);
    put("Import/Stock", im.m_nStock);
    put("Import/Chart", im.m_nChart);
    put("Import/VerCheck", im.m_nVerCheck);
    put("Import/Dial", im.m_nDial);
    put("Import/Timer", im.m_nTimer);
    put("Import/TimerTime", im.m_nTimerTime);
    put("Import/Site", im.m_nSite);
    put("Import/Buff", im.m_nBuff);
    put("Import/Deadline", im.m_nDeadline);
    put("WPos/Opt", s.m_nWPosOpt);
    for (int p = 0; p < 3; ++p)
        put(std::string("ScaleTerm/") + per[p], s.m_nScaleTerm[p]);
    put("Mouse/Cross", s.m_nMouseCross);
    put("Mouse/ToolTip", s.m_nMouseToolTip);
    put("Vol/Disp", s.m_Vol.m_nDisp);
    put("Vol/Col", s.m_Vol.m_crCol);
    put("Vol/Mode", s.m_Vol.m_nMode);
    put("Line/Disp", s.m_Line.m_nDisp);
    put("Line/Col", s.m_Line.m_crCol);
    put("Line/LineBold", s.m_Line.m_nLineBold);
    put("Rosoku/Haba", s.m_Rosoku.m_nHaba);
    put("Rosoku/Disp", s.m_Rosoku.m_nDisp);
    put("Rosoku/YosenCol", s.m_Rosoku.m_crYosenCol);
    put("Rosoku/InsenCol", s.m_Rosoku.m_crInsenCol);
    put("Rosoku/HigeCol", s.m_Rosoku.m_crHigeCol);
    // Both moving averages share one record type, so a single loop fills both sections. The period
    // stands before the word here: p = 1 and l = 2 give "WeekTerm3", whereas the indicators
    // further down use the form "TermWeek1".
    for (const auto& [sec, ma] : {std::pair<std::string, const S::SMovingAverage*>{"Idou", &s.m_Idou},
                                  {"IdouVol", &s.m_IdouVol}}) {
        put(sec + "/Disp", ma->m_nDisp);
        for (int p = 0; p < 3; ++p)
            for (int l = 0; l < 3; ++l)
                put(sec + "/" + per[p] + "Term" + std::to_string(l + 1), ma->m_nTerm[p][l]);
        for (int l = 0; l < 3; ++l)
            put(sec + "/Col" + std::to_string(l + 1), ma->m_crCol[l]);
    }
    put("Bolinger/Disp", s.m_Bolinger.m_nDisp);
    for (int p = 0; p < 3; ++p)
        put(std::string("Bolinger/Term") + per[p], s.m_Bolinger.m_nTerm[p]);
    for (int l = 0; l < 3; ++l)
        put("Bolinger/Col" + std::to_string(l + 1), s.m_Bolinger.m_crCol[l]);
    put("Bolinger/ColAve", s.m_Bolinger.m_crColAve);
    put("Pivot/Disp", s.m_Pivot.m_nDisp);
    // The six entries are lettered from D on: i = 0 gives ColD and i = 5 gives ColI.
    for (int i = 0; i < 6; ++i)
        put(std::string("Pivot/Col") + static_cast<char>('D' + i), s.m_Pivot.m_crCol[i]);
    const S::SIchimoku& k = s.m_Ichimoku;
    put("Ichimoku/Disp", k.m_nDisp);
    for (int p = 0; p < 3; ++p) {
        put(std::string("Ichimoku/TermTenkan") + per[p], k.m_nTermTenkan[p]);
        put(std::string("Ichimoku/TermKijyun") + per[p], k.m_nTermKijyun[p]);
        put(std::string("Ichimoku/TermSenko") + per[p], k.m_nTermSenko[p]);
        put(std::string("Ichimoku/TermSpan") + per[p], k.m_nTermSpan[p]);
        put(std::string("Ichimoku/TermTiko") + per[p], k.m_nTermTiko[p]);
    }
    put("Ichimoku/ColTenkan", k.m_crColTenkan);
    put("Ichimoku/ColKijyun", k.m_crColKijyun);
    put("Ichimoku/ColSpan1", k.m_crColSpan1);
    put("Ichimoku/ColSpan2", k.m_crColSpan2);
    put("Ichimoku/ColTiko", k.m_crColTiko);
    put("Ichimoku/ColKumo1", k.m_crColKumo1);
    put("Ichimoku/ColKumo2", k.m_crColKumo2);
    put("Ichimoku/LineBold", k.m_nLineBold);
    // The very first entry is spelled "day" with a small letter. The map compares letters exactly,
    // so the key must follow the golden list's spelling, although other tests ask the store for
    // "Opt1", "Day" and expect the same entry.
    for (int pane = 0; pane < 4; ++pane)
        for (int p = 0; p < 3; ++p)
            put("Opt" + std::to_string(pane + 1) + "/" + (pane == 0 && p == 0 ? "day" : per[p]), s.m_nOpt[pane][p]);
    put("Port/Disp", s.m_Port.m_nDisp);
    put("Port/ColBuy", s.m_Port.m_crColBuy);
    put("Port/ColSell", s.m_Port.m_crColSell);
    for (int i = 0; i < 3; ++i)
        put("Cmp/Col" + std::to_string(i), s.m_Cmp.m_crCol[i]);
    put("Cmp/LineBold", s.m_Cmp.m_nLineBold);
    put("Draw/LineCol", s.m_Draw.m_crLineCol);
    put("Draw/LineBold", s.m_Draw.m_nLineBold);
    // Shared by all sections that have a scale: three periods with a maximum, a minimum and a
    // width make nine keys per section.
    auto scale = [&](const std::string& sec, const S::SScale& sc) {
        for (int p = 0; p < 3; ++p) {
            put(sec + "/Max" + per[p], sc.m_dMax[p]);
            put(sec + "/Min" + per[p], sc.m_dMin[p]);
            put(sec + "/Width" + per[p], sc.m_dWidth[p]);
        }
    };
    // These five indicators have the same shape, two lines with a term per period and a colour
    // each, so a new one of that shape needs just another pair in this list.
    for (const auto& [sec, ind] : {std::pair<std::string, const S::STwoLineIndicator*>{"Kairi", &s.m_Kairi},
                                   {"Rsi", &s.m_Rsi}, {"Rci", &s.m_Rci}, {"Phy", &s.m_Phy}, {"Vr", &s.m_Vr}}) {
        put(sec + "/Disp", ind->m_nDisp);
        for (int p = 0; p < 3; ++p)
            for (int l = 0; l < 2; ++l)
                put(sec + "/Term" + per[p] + std::to_string(l + 1), ind->m_nTerm[p][l]);
        put(sec + "/Col1", ind->m_crCol[0]);
        put(sec + "/Col2", ind->m_crCol[1]);
        scale(sec, ind->m_Scale);
    }
    // This option is a member of the settings record itself and not of m_Vr, though its entry lies
    // in the same section.
    for (int p = 0; p < 3; ++p)
        put(std::string("Vr/CalOpt") + per[p], s.m_nVrCalOpt[p]);
    put("Stc/Disp", s.m_Stc.m_nDisp);
    // One loop serves three sections, since the order in which keys enter the map has no effect.
    for (int p = 0; p < 3; ++p) {
        put(std::string("Stc/KTerm") + per[p], s.m_Stc.m_nKTerm[p]);
        put(std::string("Stc/DTerm") + per[p], s.m_Stc.m_nDTerm[p]);
        put(std::string("Stc/SDTerm") + per[p], s.m_Stc.m_nSDTerm[p]);
        put(std::string("Dmi/DiTerm") + per[p], s.m_Dmi.m_nDiTerm[p]);
        put(std::string("Dmi/AdxTerm") + per[p], s.m_Dmi.m_nAdxTerm[p]);
        put(std::string("Macd/TermEma0") + per[p], s.m_Macd.m_nTermEma0[p]);
        put(std::string("Macd/TermEma1") + per[p], s.m_Macd.m_nTermEma1[p]);
        put(std::string("Macd/Term") + per[p], s.m_Macd.m_nTerm[p]);
    }
    put("Stc/KCol", s.m_Stc.m_crKCol);
    put("Stc/DCol", s.m_Stc.m_crDCol);
    put("Stc/SDCol", s.m_Stc.m_crSDCol);
    scale("Stc", s.m_Stc.m_Scale);
    put("Dmi/Disp", s.m_Dmi.m_nDisp);
    put("Dmi/1Col", s.m_Dmi.m_cr1Col);
    put("Dmi/2Col", s.m_Dmi.m_cr2Col);
    put("Dmi/ACol", s.m_Dmi.m_crACol);
    scale("Dmi", s.m_Dmi.m_Scale);
    put("Macd/Disp", s.m_Macd.m_nDisp);
    put("Macd/MacdCol", s.m_Macd.m_crMacdCol);
    put("Macd/SignalCol", s.m_Macd.m_crSignalCol);
    put("Macd/OsciCol", s.m_Macd.m_crOsciCol);
    scale("Macd", s.m_Macd.m_Scale);
    return m;
}

// The value lines of the profile file, as "Section/entry" keys.
std::set<std::string> FileKeys(const std::string& path)
{
    // Reads the file directly and not through the store, so the result shows what was really
    // written to disk.
    std::ifstream in(path);
    std::set<std::string> keys;
    std::string line, section;
    while (std::getline(in, line)) {
        // A section line sets the prefix for the value lines after it: "[Info]" gives "Info". The
        // size check passes over lines too short to hold a name between brackets.
        if (line.size() > 2 && line.front() == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (const size_t eq = line.find('='); eq != std::string::npos)
            keys.insert(section + "/" + line.substr(0, eq));
    }
    return keys;
}

// The flag passed to Load says that the database was just created. Together with an unused profile
// this makes a first start.
TEST(ProfileLoader, EmptyProfileWithNewDatabaseWritesEveryDefault)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    EXPECT_EQ(f.Load(true), CProfileLoader::LOAD_FIRST_START);

    const auto golden = zbtest::GoldenDefaults();
    // Guards the loop below: if the golden list could not be read, the loop would run zero times
    // and check nothing.
    ASSERT_EQ(golden.size(), 374u);
    const auto members = Flatten(f.m_settings);
    CProfileStore& st = f.Store();
    // Counts the entries that found a member. A mistyped key in Flatten matches no entry and
    // leaves this count below the size of the map.
    size_t nMembers = 0;
    for (const auto& g : golden) {
        if (g.kind == "int") {
            ASSERT_EQ(st.GetKind(g.section, g.entry), CProfileStore::Kind::Int) << g.Key();
            // Base 0 accepts decimal as well as 0x spellings in the golden list.
            const long v = std::strtol(g.value.c_str(), nullptr, 0);
            EXPECT_EQ(st.GetInt(g.section, g.entry, -12345), v) << g.Key();
            if (members.count(g.Key())) {
                EXPECT_EQ(members.at(g.Key()), v) << g.Key();
                ++nMembers;
            }
        } else {
            // Decimals are stored as text, so the spelling is compared here and the number further
            // down: "+1.0" must stay "+1.0" in the profile and load as 1.0.
            ASSERT_EQ(st.GetKind(g.section, g.entry), CProfileStore::Kind::String) << g.Key();
            EXPECT_EQ(st.GetString(g.section, g.entry, "?"), g.value) << g.Key();
            if (members.count(g.Key())) {
                EXPECT_DOUBLE_EQ(members.at(g.Key()), std::atof(g.value.c_str())) << g.Key();
                ++nMembers;
            }
        }
    }
    // Every member maps to an entry of the list; the older Config entries have no member.
    EXPECT_EQ(nMembers, members.size());
    // Of the 374 entries, 324 have a numeric member. A new numeric setting changes this number,
    // the golden list and Flatten together.
    EXPECT_EQ(members.size(), 324u);
    EXPECT_EQ(f.m_settings.m_strZbcFile1, "");

    EXPECT_EQ(st.GetString("Info", "Ver.", ""), "1.98y");
    EXPECT_EQ(st.GetString("Info", "Path", ""), f.m_dir.Path());
    EXPECT_EQ(st.GetString("Info", "Path2", ""), f.m_strMdb);
    // Nothing else is written.
    EXPECT_EQ(FileKeys(f.m_strProfile).size(), golden.size() + 3);
    // The first start leaves the database's version record to its creation.
    EXPECT_EQ(f.DbVersion(), "1.98y");
}

// Every entry gets a value no other entry has, whole numbers from 1001 up and texts ending in .25,
// so a member loaded from the wrong entry shows up at once. The fraction .25 is exact in binary,
// which allows the plain comparison below.
TEST(ProfileLoader, EveryEntryLoadsIntoItsOwnMember)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    CProfileStore& st = f.Store();
    // With the current version in place no migration runs that could alter the written values.
    st.WriteString("Info", "Ver.", "1.98y");
    const auto golden = zbtest::GoldenDefaults();
    std::map<std::string, double> written;
    int n = 0;
    for (const auto& g : golden) {
        ++n;
        if (g.kind == "int") {
            // The offset also keeps the values clear of -1, which the loader takes for an absent
            // entry.
            st.WriteInt(g.section, g.entry, 1000 + n);
            written[g.Key()] = 1000 + n;
        } else {
            st.WriteString(g.section, g.entry, std::to_string(n) + ".25");
            written[g.Key()] = n + 0.25;
        }
    }
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    for (const auto& [key, value] : Flatten(f.m_settings))
        EXPECT_EQ(value, written.at(key)) << key;
    // The one text setting is not part of Flatten and is compared by itself.
    EXPECT_EQ(f.m_settings.m_strZbcFile1, st.GetString("VBS", "zbc File1", ""));
    EXPECT_FALSE(f.m_settings.m_strZbcFile1.empty());
}

TEST(ProfileLoader, ExistingDatabaseGivesNormalStartAndRecordsTheVersion)
{
    CSettingsFixture f;
    f.MakeDb("1.60");
    // The database still states 1.60 here. Loading raises its record to the current version, even
    // though the profile had no entries before.
    EXPECT_EQ(f.Load(false), CProfileLoader::LOAD_NORMAL);
    EXPECT_EQ(f.DbVersion(), "1.98y");
    // The next start finds everything in place and rewrites nothing.
    const auto written = std::filesystem::last_write_time(f.m_strProfile);
    EXPECT_EQ(f.Load(false), CProfileLoader::LOAD_NORMAL);
    EXPECT_EQ(std::filesystem::last_write_time(f.m_strProfile), written);

    // A used profile with a database created now is no first start either.
    CSettingsFixture g;
    // One entry written beforehand is enough to make the profile a used one, so a new database
    // alone does not give a first start.
    g.MakeDb("1.98y");
    g.Store().WriteString("Config", "Section3", "+1.5");
    EXPECT_EQ(g.Load(true), CProfileLoader::LOAD_NORMAL);
}

TEST(ProfileLoader, AbsentMinusOneAndEmptyEntries)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    // The first load fills the profile with defaults, so that the changes below stand out against
    // a complete one.
    ASSERT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    CProfileStore& st = f.Store();
    // Four kinds of damage with different outcomes. A deleted entry and a stored -1 are both
    // replaced by the default, which is also written back. Text that is no number loads as 0.0 and
    // stays in the profile. An empty text is a valid value and is kept.
    st.DeleteValue("Config", "Section3");
    st.WriteInt("Config", "BordItem2", -1);
    st.WriteString("Macd", "MinWeek", "abc");
    st.WriteString("VBS", "zbc File1", "");
    // Even with the flag for a new database this is a normal start, since the profile has been
    // used.
    EXPECT_EQ(f.Load(true), CProfileLoader::LOAD_NORMAL);
    EXPECT_EQ(st.GetString("Config", "Section3", ""), "+1.0");
    EXPECT_DOUBLE_EQ(f.m_settings.m_dSection[3], 1.0);
    EXPECT_EQ(st.GetInt("Config", "BordItem2", 0), 1);
    EXPECT_EQ(f.m_settings.m_nBordItem2, 1);
    EXPECT_DOUBLE_EQ(f.m_settings.m_Macd.m_Scale.m_dMin[S::PERIOD_WEEK], 0.0);
    EXPECT_EQ(st.GetString("Macd", "MinWeek", ""), "abc");
    EXPECT_EQ(f.m_settings.m_strZbcFile1, "");
    EXPECT_EQ(st.GetKind("VBS", "zbc File1"), CProfileStore::Kind::String);
}

// Entries under their older names supply the value when the successor is absent, and the older
// index 0 becomes 1 in the new name. DayTerm0 feeds three successors at once: Idou, IdouVol and
// Kairi.
TEST(ProfileLoader, OlderEntriesSeedTheirSuccessors)
{
    CSettingsFixture f;
    f.MakeDb("1.98y");
    CProfileStore& st = f.Store();
    st.WriteInt("Config", "DayTerm0", 13);
    st.WriteInt("Config", "RciDayTerm0", 12);
    st.WriteInt("Config", "StcKWeekTerm", 21);
    st.WriteInt("Config", "DekidakaCol", 0x123456);
    st.WriteInt("Config", "ScaleTerm", 90);
    st.WriteInt("Config", "PsyDayCol1", 0x654321);
    st.WriteInt("Config", "WeekTerm1", 30);
    // The 40 also reaches IdouVol and Kairi, not the 30 of the older entry. The carry-over must
    // therefore settle Idou first and pass its value on.
    st.WriteInt("Idou", "WeekTerm2", 40);   // a present successor wins over its older entry
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    struct { const char* sec; const char* entry; int value; } cases[] = {
        {"Idou", "DayTerm1", 13}, {"IdouVol", "DayTerm1", 13}, {"Kairi", "TermDay1", 13},
        {"Rci", "TermDay1", 12}, {"Stc", "KTermWeek", 21}, {"Vol", "Col", 0x123456},
        {"ScaleTerm", "Day", 90}, {"Phy", "Col2", 0x654321},
        {"Idou", "WeekTerm2", 40}, {"IdouVol", "WeekTerm2", 40}, {"Kairi", "TermWeek2", 40},
        {"Rsi", "TermDay1", 9}, {"Config", "WeekTerm1", 30},
    };
    // The fallback -5 is none of the expected values, so an absent entry cannot pass. The last
    // case shows that an older entry keeps its value after the carry-over.
    for (const auto& c : cases)
        EXPECT_EQ(st.GetInt(c.sec, c.entry, -5), c.value) << c.sec << "/" << c.entry;
    EXPECT_EQ(f.m_settings.m_Idou.m_nTerm[S::PERIOD_DAY][0], 13);
    EXPECT_EQ(f.m_settings.m_IdouVol.m_nTerm[S::PERIOD_DAY][0], 13);
    EXPECT_EQ(f.m_settings.m_Kairi.m_nTerm[S::PERIOD_DAY][0], 13);
    EXPECT_EQ(f.m_settings.m_Rci.m_nTerm[S::PERIOD_DAY][0], 12);
    EXPECT_EQ(f.m_settings.m_Idou.m_nTerm[S::PERIOD_WEEK][1], 40);
}

// The stored version is compared as a number and has to be equal: "1.520" counts as 1.52, while
// "1.5" and "1.53" do not. The shift adds one to the first pane, here from the default 1 to 2.
TEST(ProfileLoader, OptionPaneShiftOfVersion152RunsOnce)
{
    struct { const char* stored; bool shifts; } cases[] = {
        {"1.52", true}, {"1.520", true}, {"1.5", false}, {"1.53", false},
    };
    for (const auto& c : cases) {
        // A new fixture per case, so no case sees the profile that another one left behind.
        CSettingsFixture f;
        f.MakeDb("1.98y");
        f.Store().WriteString("Info", "Ver.", c.stored);
        // The second pane has a value of its own, which must still be 3 after the load: the shift
        // concerns the first pane alone.
        f.Store().WriteInt("Opt2", "Day", 3);
        EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL) << c.stored;
        const int want = c.shifts ? 2 : 1;
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(f.m_settings.m_nOpt[0][p], want) << c.stored;
        // The shifted value must reach the profile as well as the record, since the next start
        // reads it from there.
        EXPECT_EQ(f.Store().GetInt("Opt1", "Day", 0), want) << c.stored;
        EXPECT_EQ(f.Store().GetInt("Opt1", "Month", 0), want) << c.stored;
        EXPECT_EQ(f.m_settings.m_nOpt[1][0], 3);
        EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);   // the next start reads the own version
        // The value is still 2, not 3, because the first load replaced the stored 1.52 with the
        // current version.
        EXPECT_EQ(f.m_settings.m_nOpt[0][0], want) << c.stored;
    }
}

// Saved technical conditions (type 3) and one of another type.
void AddConditions(CSettingsFixture& f)
{
    CDaoDatabase db;
    db.Open(f.m_strMdb);
    // The eight placeholders are type, name and six condition columns. cnd28 starts as 'x' in
    // every row, so it shows whether a row was converted.
    const char* sql = "INSERT INTO ScrCnd (type, name, cnd6, cnd9, cnd13, cnd16, cnd19, cnd22, cnd28)"
                      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'x')";
    // Row "a" holds the awkward inputs: an empty text, a number of four digits, letters and NULL.
    // Row "b" holds ordinary numbers.
    db.Execute(sql, {3, "a", "", "5", "25", "1234", "abc", nullptr});
    db.Execute(sql, {1, "other", "5", "5", "5", "5", "5", "5"});
    db.Execute(sql, {3, "b", "9", "13", "75", "200", "3", "100"});
}

std::vector<std::string> ConditionRow(CSettingsFixture& f, const char* name)
{
    CDaoDatabase db;
    db.Open(f.m_strMdb);
    CJetStatement st = db.Prepare("SELECT cnd6, cnd9, cnd13, cnd16, cnd19, cnd22, cnd28, cnd31, cnd34, cnd35, cnd36"
                                  " FROM ScrCnd WHERE name = ?");
    st.Bind(1, name);
    std::vector<std::string> row;
    // NULL is returned as the word "NULL", which keeps it apart from an empty text. A name that is
    // not in the table gives an empty list.
    if (st.Step())
        for (int i = 0; i < 11; ++i)
            row.push_back(st.IsNull(i) ? "NULL" : st.GetText(i));
    return row;
}

// The conversion needs both versions to be older than 1.54, here 1.53 in the profile and 1.50 in
// the database.
TEST(ProfileLoader, Version154ConvertsTechnicalConditions)
{
    CSettingsFixture f;
    f.MakeDb("1.50");
    AddConditions(f);
    CProfileStore& st = f.Store();
    st.WriteString("Info", "Ver.", "1.53");
    st.WriteString("Config", "Search3", "0,1,2");
    // The term 20 is set by hand, and cnd28 is expected as 201, which is 20 followed by 1.
    st.WriteInt("Bolinger", "TermDay", 20);
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    using V = std::vector<std::string>;
    // A 1 is put after each number: 5 becomes 51 and 25 becomes 251. The four digits 1234 are cut
    // to 123 first, which gives 1231. Texts without a number and NULL leave just the 1.
    EXPECT_EQ(ConditionRow(f, "a"), (V{"1", "51", "251", "1231", "1", "1", "201", "91", "141", "14", "0"}));
    EXPECT_EQ(ConditionRow(f, "b"), (V{"91", "131", "751", "2001", "31", "1001", "201", "91", "141", "14", "0"}));
    // Type 1 is no technical condition, so the row keeps its values, its 'x' and its NULL columns.
    EXPECT_EQ(ConditionRow(f, "other"), (V{"5", "5", "5", "5", "5", "5", "x", "NULL", "NULL", "NULL", "NULL"}));
    // The Search3 entry is deleted, and the single box tells the user that this header setting was
    // reset.
    EXPECT_FALSE(st.HasValue("Config", "Search3"));
    ASSERT_EQ(f.m_user.Messages().size(), 1u);
    EXPECT_EQ(f.m_user.Messages()[0], "ver1.53 -> ver1.54 への移行に伴い\n"
                                      "設定していたテクニカル検索のヘッダー情報は初期化されました。");
    EXPECT_EQ(f.DbVersion(), "1.98y");
    EXPECT_EQ(st.GetString("Info", "Ver.", ""), "1.98y");

    // Nothing converts twice: the stored version is current now.
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    // A second run would put another 1 behind the value and turn 51 into 511.
    EXPECT_EQ(ConditionRow(f, "a")[1], "51");
}

// The box depends on the Search3 entry and not on the conversion. Without that entry the rows are
// converted silently.
TEST(ProfileLoader, Version154WithoutSearch3ShowsNothingButConverts)
{
    CSettingsFixture f;
    f.MakeDb("1.53");
    AddConditions(f);
    f.Store().WriteString("Info", "Ver.", "1.40");
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    EXPECT_TRUE(f.m_user.Messages().empty());
    EXPECT_EQ(ConditionRow(f, "a")[1], "51");
}

// The conversion is all or nothing. Row "b" is refused, and row "a", inserted before it, must have
// its old value back.
TEST(ProfileLoader, FailedConversionConvertsNothingAndKeepsTheVersion)
{
    CSettingsFixture f;
    f.MakeDb("1.50");
    AddConditions(f);
    {
        CDaoDatabase db;
        db.Open(f.m_strMdb);
        // The trigger lets the database itself refuse the change of row "b", so the failure arises
        // inside the conversion.
        db.Execute("CREATE TRIGGER fail_b BEFORE UPDATE ON ScrCnd WHEN OLD.name = 'b'"
                   " BEGIN SELECT RAISE(ABORT, 'row b refused'); END");
    }
    f.Store().WriteString("Info", "Ver.", "1.53");
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_MIGRATION_FAILED);
    EXPECT_EQ(ConditionRow(f, "a")[1], "5");   // the row before the failing one is unchanged
    EXPECT_EQ(ConditionRow(f, "b")[1], "13");
    // Both version records must stay old after a failure, because they decide whether the next
    // start tries again.
    EXPECT_EQ(f.Store().GetString("Info", "Ver.", ""), "1.53");
    EXPECT_EQ(f.DbVersion(), "1.50");
    ASSERT_FALSE(f.m_reporter.m_arrReport.empty());
    EXPECT_NE(f.m_reporter.m_arrReport.back().find("CZembraxApp::Change_Ver154"), std::string::npos);
    EXPECT_NE(f.m_reporter.m_arrReport.back().find("oldver:1.53"), std::string::npos);

    // Once the cause is gone the next start converts everything.
    {
        CDaoDatabase db;
        db.Open(f.m_strMdb);
        db.Execute("DROP TRIGGER fail_b");
    }
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    // This works out at 51 and not 511 because the failed run left no partly converted row behind.
    EXPECT_EQ(ConditionRow(f, "a")[1], "51");
    EXPECT_EQ(ConditionRow(f, "b")[1], "131");
}

// The two versions are judged separately. The profile's 1.33 brings on the removal of old board
// colours, while the database's 1.60 is past 1.54 and keeps conditions and Search3 out of the
// conversion.
TEST(ProfileLoader, OldProfileWithCurrentDatabaseRunsOnlyTheBoardCleanUp)
{
    CSettingsFixture f;
    f.MakeDb("1.60");
    AddConditions(f);
    CProfileStore& st = f.Store();
    st.WriteString("Info", "Ver.", "1.33");
    // Number 3 has to stay while 4 and 8 go, so the removal must not take in every numbered board
    // colour.
    st.WriteString("Config", "BordBackCol3", "keep");
    st.WriteInt("Config", "BordBackCol4", 0x112233);
    st.WriteInt("Config", "BordBackCol8", 5);
    st.WriteString("Config", "Search3", "0,1");
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
    EXPECT_TRUE(st.HasValue("Config", "BordBackCol3"));
    EXPECT_FALSE(st.HasValue("Config", "BordBackCol4"));
    EXPECT_FALSE(st.HasValue("Config", "BordBackCol8"));
    // The entry without a number is the one in present use and must exist after loading.
    EXPECT_TRUE(st.HasValue("Config", "BordBackCol"));
    EXPECT_TRUE(st.HasValue("Config", "Search3"));
    EXPECT_EQ(ConditionRow(f, "a")[1], "5");
    EXPECT_TRUE(f.m_user.Messages().empty());
}

// A profile that states no version (a new or unreadable settings file, or one whose version
// entry is lost) is this version's: no conversion of an older one runs on it, whatever its
// entries and the database's version would make those conversions change.
TEST(ProfileLoader, AProfileWithoutAVersionIsThisVersionsAndConvertsNothing)
{
    // One version below 1.54 and one above it, so the result cannot depend on the database being
    // current.
    const char* const kDbVersions[] = {"1.50", "1.60"};
    for (const char* dbVersion : kDbVersions) {
        // Adds the database version to the message of any check that fails in this round.
        SCOPED_TRACE(dbVersion);
        CSettingsFixture f;
        f.MakeDb(dbVersion);
        AddConditions(f);
        CProfileStore& st = f.Store();
        // These entries are what the conversions tested above would change: a board colour to
        // remove, the Search3 entry and the option panes.
        st.WriteInt("Config", "BordBackCol4", 0x112233);
        st.WriteString("Config", "Search3", "0,1");
        st.WriteInt("Opt2", "Day", 3);
        EXPECT_EQ(f.Load(), CProfileLoader::LOAD_NORMAL);
        EXPECT_EQ(st.GetInt("Config", "BordBackCol4", -5), 0x112233);
        EXPECT_EQ(st.GetString("Config", "Search3", ""), "0,1");
        EXPECT_EQ(ConditionRow(f, "a")[1], "5");
        EXPECT_EQ(ConditionRow(f, "b")[1], "13");
        // The default 1, not 2: the shift of version 1.52 did not run.
        EXPECT_EQ(f.m_settings.m_nOpt[0][0], 1);
        EXPECT_TRUE(f.m_user.Messages().empty());
        // Although nothing is converted, the current version is recorded in the profile and in the
        // database, so the next start finds both up to date.
        EXPECT_EQ(st.GetString("Info", "Ver.", ""), "1.98y");
        EXPECT_EQ(f.DbVersion(), "1.98y");
    }
}

TEST(ProfileLoader, VersionRecordFailures)
{
    // A version record without a row: -30 without a report.
    CSettingsFixture f;
    f.MakeDb("1.98y");
    {
        CDaoDatabase db;
        db.Open(f.m_strMdb);
        // Removes the row but leaves the table. That is a failure, unlike the dropped table
        // further down, which the loader makes anew.
        db.Execute("DELETE FROM infomation");
    }
    f.Store().WriteString("Info", "Ver.", "1.98y");
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_DB_VERSION_FAILED);
    EXPECT_TRUE(f.m_reporter.m_arrReport.empty());
    // The same during the 1.54 check.
    f.Store().WriteString("Info", "Ver.", "1.50");
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_DB_VERSION_FAILED);
    // The stored version stays at 1.50, so the 1.54 check comes up again at the next start.
    EXPECT_EQ(f.Store().GetString("Info", "Ver.", ""), "1.50");

    // A database made without the record gets one with the current version.
    CSettingsFixture g;
    // The version given here has no effect, because the table that holds it is dropped before
    // loading.
    g.MakeDb("x");
    {
        CDaoDatabase db;
        db.Open(g.m_strMdb);
        db.Execute("DROP TABLE infomation");
    }
    EXPECT_EQ(g.Load(), CProfileLoader::LOAD_NORMAL);
    EXPECT_EQ(g.DbVersion(), "1.98y");
}

// A second connection holds the write lock, and the 1.60 in the database forces the loader to
// write its version record, which is where it meets the lock.
TEST(ProfileLoader, LockedDatabaseGivesUpAfterThreeRetries)
{
    CSettingsFixture f;
    f.MakeDb("1.60");
    // With the current version in the profile no migration runs, so recording the version is the
    // step that fails.
    f.Store().WriteString("Info", "Ver.", "1.98y");
    CDaoDatabase other;
    other.Open(f.m_strMdb);
    other.Execute("BEGIN IMMEDIATE");
    const auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(f.Load(), CProfileLoader::LOAD_DB_VERSION_FAILED);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    // Three waits of 300 ms make 900 ms. The steady clock is used because a change of the system
    // time cannot disturb it.
    EXPECT_GE(ms.count(), 900);
    // Three waits of 300 ms and no more: each attempt fails at once while the lock is held.
    EXPECT_LT(ms.count(), 1200);
    // One report for the whole series of attempts, not one for each.
    ASSERT_EQ(f.m_reporter.m_arrReport.size(), 1u);
    EXPECT_NE(f.m_reporter.m_arrReport[0].find("3050"), std::string::npos);
    // Releases the lock first; the version read afterwards must still be the old one.
    other.Execute("ROLLBACK");
    EXPECT_EQ(f.DbVersion(), "1.60");
}

} // namespace
