/*
 * Runs CErrorReporter and CReportLog against scripted user services and temporary folders. A
 * report is composed into text, appended to m_arrReport, shown in a box if the caller asks for
 * one, and written to the log while one is open; the tests look at these ends separately. The log
 * is reached through static calls and so is shared by the whole process, which is why tests that
 * open it hold a guard that turns it off. Tests that count boxes create CScriptedUserServices
 * before the report they count.
 */
#include "core/ErrorReporter.h"
#include "core/ReportLog.h"

#include "platform/ArchiveException.h"
#include "platform/DbException.h"
#include "platform/DdeLastError.h"
#include "platform/ScriptedUserServices.h"
#include "support/FileText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <regex>

using zbtest::ReadAll;

namespace {

// Replaces the time stamp, which changes from run to run, by "TS".
std::string Masked(const std::string& text)
{
    // The milliseconds are part of the pattern, but brackets around the stamp are not: a report
    // reads "[TS]" where the reporter wrote brackets and a bare "TS" where it did not.
    static const std::regex stamp(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \d{3})");
    return std::regex_replace(text, stamp, "TS");
}

// One row of the table: the call to make, the masked text it must leave in m_arrReport, and
// whether a box must appear. The box text has no field, because the loop derives it from the
// stored one.
struct Case {
    const char* name;
    std::function<void(CErrorReporter&)> report;
    std::string stored;
    bool box;
};

} // namespace

TEST(ErrorReporter, EveryKindComposesItsText)
{
    // The first Dde row uses up this error, so the "Dde cleared" row, asking for the same 77, gets
    // 0x0. Those two rows must stay in this order.
    DdeSetLastError(77, 0x4004);
    const CArchiveException archive(5, "board.dat");
    // The percent signs in this and the other messages would be damaged if a text were ever used
    // as a format string.
    const CDaoException dao(3022, "重複 100%");
    // Without error information the text ends in "[2]", while a null pointer gives "[1]", so the
    // two causes can be told apart.
    const CDaoException daoNoInfo;
    const std::runtime_error error("壊れた 50% の行");
    // A drive letter is cut from the file name: "D:db.cpp" is stored as "db.cpp". Common dialog
    // codes appear in decimal, so 0x3002 becomes 12290, while DDE and HRESULT codes stay
    // hexadecimal. An empty note leaves out the whole note part, label included. ReportHResult
    // also takes a plain errno: ENOENT gives 0x2 with its system text.
    const Case cases[] = {
        {"Report", [](auto& r) { r.Report("C:\\src\\a.cpp", 12, "CA::F", "msg 5%", true); },
         "\\src\\a.cpp(12) : CA::F\n[TS]\nmsg 5%\n", true},
        {"Report empty", [](auto& r) { r.Report("/src/a.cpp", 3, "CA::F", "", false); },
         "/src/a.cpp(3) : CA::F\n[TS]\n", false},
        {"CommDlg", [](auto& r) { r.ReportCommDlgError(0x3002, "f.cpp", 1, "CD::Open", "n"); },
         "f.cpp(1) : CD::Open (ErrCode:12290)\nFNERR_INVALIDFILENAME\n Note: n", true},
        {"CommDlg unknown", [](auto& r) { r.ReportCommDlgError(0x0010, "f.cpp", 1, "CD::Open", ""); },
         "f.cpp(1) : CD::Open (ErrCode:16)\nunknown err", true},
        {"Dde", [](auto& r) { r.ReportDdeError("d.cpp", 9, "CDde::Connect", 77, "item"); },
         "d.cpp(9) : CDde::Connect [err_code:0x4004]\nUSAGE\nNote: item", true},
        {"Dde cleared", [](auto& r) { r.ReportDdeError("d.cpp", 9, "CDde::Connect", 77, ""); },
         "d.cpp(9) : CDde::Connect [err_code:0x0]\nDMLERR_NO_ERROR", true},
        {"Archive", [&](auto& r) { r.ReportArchiveException(&archive, "s.cpp", 4, "CS::Load", "x"); },
         "s.cpp(4) : CS::Load \nファイル形式が無効です。\nboard.dat\nNote: x", true},
        {"Archive null", [](auto& r) { r.ReportArchiveException(nullptr, "s.cpp", 4, "CS::Load", ""); },
         "s.cpp(4) : CS::Load 不明なエラー", true},
        {"Dao", [&](auto& r) { r.ReportDaoException(&dao, "D:db.cpp", 7, "CDb::Add", "code 7203"); },
         "db.cpp(7) : CDb::Add\nエラー番号: 3022\n詳細: 重複 100%\nNote: code 7203", true},
        {"Dao null", [](auto& r) { r.ReportDaoException(nullptr, "db.cpp", 7, "CDb::Add", ""); },
         "db.cpp(7) : CDb::Add 不明なエラー[1]", true},
        {"Dao no info", [&](auto& r) { r.ReportDaoException(&daoNoInfo, "db.cpp", 7, "CDb::Add", ""); },
         "db.cpp(7) : CDb::Add 不明なエラー[2]", true},
        {"Exception", [&](auto& r) { r.ReportException(&error, "e.cpp", 5, "CE::Run", "", false); },
         "e.cpp(5) : CE::Run \n壊れた 50% の行", false},
        {"Exception null", [](auto& r) { r.ReportException(nullptr, "e.cpp", 5, "CE::Run", "note"); },
         "e.cpp(5) : CE::Run 不明なエラー\nNote: note", true},
        {"HResult", [](auto& r) { r.ReportHResult(E_INVALIDARG, "h.cpp", 8, "CH::Go", "n", true); },
         "h.cpp(8) : CH::Go\n[TS]err code:0x80070057\nThe parameter is incorrect.\nNote: n", true},
        {"HResult errno", [](auto& r) { r.ReportHResult(ENOENT, "h.cpp", 8, "CH::Go", "", false); },
         "h.cpp(8) : CH::Go\n[TS]err code:0x2\nNo such file or directory", false},
        {"Com WCode", [](auto& r) {
             // The code is shown as its distance from 0x80040200: the 3092 added here comes back
             // as "WCode:3092".
             r.ReportComError(CComError(static_cast<HRESULT>(0x80040200u + 3092), "DAO", "説明"), "c.cpp", 2,
                              "CC::Do", "n");
         },
         "c.cpp(2) : CC::Do\n[TS] WCode:3092 DAO\n 説明\n Note: n\n", true},
        {"Com hr", [](auto& r) {
             // With no distance from the base, the whole code is shown as a signed 32-bit decimal:
             // 0x80040200 is 2147746304, and less 4294967296 that is -2147220992.
             r.ReportComError(CComError(static_cast<HRESULT>(0x80040200u), "ADO", "desc"), "c.cpp", 2, "CC::Do", "",
                              false);
         },
         "c.cpp(2) : CC::Do\n[TS] hr:-2147220992 ADO\n desc\n", false},
        {"Com without description", [](auto& r) {
             // With neither source nor description, the text falls back to the hexadecimal code
             // alone.
             r.ReportComError(CComError(static_cast<HRESULT>(0x80040200u)), "c.cpp", 2, "CC::Do", "", false);
         },
         "c.cpp(2) : CC::Do\n[TS]err code:0x80040200\n", false},
    };
    for (const Case& c : cases) {
        // Services and reporter are new for each row, so the sizes below count one call's report
        // and box. The services come first, to be in place when the report asks for its box.
        CScriptedUserServices svc;
        CErrorReporter reporter;
        c.report(reporter);
        // An ASSERT, since the next line reads element 0.
        ASSERT_EQ(reporter.m_arrReport.size(), 1u) << c.name;
        EXPECT_EQ(Masked(reporter.m_arrReport[0]), c.stored) << c.name;
        const auto shown = svc.Messages();
        if (!c.box) {
            EXPECT_TRUE(shown.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(shown.size(), 1u) << c.name;
        // The box shows the stored text as it is (never "%%"), with a line feed after it
        // unless the kind already stored one.
        const std::string& stored = reporter.m_arrReport[0];
        // The prefix "Com" also fits the CommDlg rows, but their texts do not end in a line feed,
        // so the first condition sends them to the other branch. The Report row does end in one
        // and still gets a second: "msg 5%\n" is shown as "msg 5%\n\n".
        const std::string expectedBox = stored.back() == '\n' && std::string(c.name).rfind("Com", 0) == 0
            ? stored
            : stored + "\n";
        EXPECT_EQ(shown[0], expectedBox) << c.name;
        EXPECT_EQ(svc.Entries()[0].style, MB_OK) << c.name;
    }
}

TEST(ErrorReporter, LastErrorGivesTheSystemTextOnOneLine)
{
    CScriptedUserServices svc;
    CErrorReporter reporter;
    // The failed open leaves ENOENT (2) in errno, which ReportLastError reads. The reporter is
    // built beforehand, so that nothing it does can change errno in between.
    ASSERT_EQ(std::fopen("/nonexistent-folder/x", "r"), nullptr);
    reporter.ReportLastError("C:f.cpp", 30, "CF::Open", "x.csv");
    // This kind writes its time without brackets and ends with a line feed, even after a note.
    EXPECT_EQ(Masked(reporter.m_arrReport[0]),
              "f.cpp(30) : CF::Open [err code:2]\nTS\nNo such file or directory\nNote: x.csv\n");
    // Stored but not shown: the list grows to two while the boxes stay at one.
    reporter.ReportLastError("f.cpp", 31, "CF::Open", "", false);
    EXPECT_EQ(reporter.m_arrReport.size(), 2u);
    EXPECT_EQ(svc.Messages().size(), 1u);
}

TEST(ErrorReporter, ReportsAccumulateAndTraceDoesNothing)
{
    CScriptedUserServices svc;
    CErrorReporter reporter;
    reporter.Report("a", 1, "f", "one", false);
    // Trace takes its arguments like a report but leaves no entry, so "two" is found at index 1.
    reporter.Trace("a", 2, "f", "ignored");
    reporter.Report("a", 3, "f", "two", false);
    ASSERT_EQ(reporter.m_arrReport.size(), 2u);
    EXPECT_NE(reporter.m_arrReport[1].find("two"), std::string::npos);
    EXPECT_TRUE(svc.Entries().empty());
}

TEST(ErrorReporter, NameTables)
{
    // The names run from 0x4000 to 0x4011, with 0 as a case of its own. The codes just outside,
    // 0x3FFF and 0x4012, must give the fallback rather than reach past the table.
    EXPECT_EQ(CErrorReporter::DdeErrorName(0), "DMLERR_NO_ERROR");
    EXPECT_EQ(CErrorReporter::DdeErrorName(0x4000), "ADVACKTIMEOUT");
    EXPECT_EQ(CErrorReporter::DdeErrorName(0x4009), "NOTPROCESSED");
    EXPECT_EQ(CErrorReporter::DdeErrorName(0x400A), "NO_CONV_ESTABLISHED");
    EXPECT_EQ(CErrorReporter::DdeErrorName(0x4011), "UNFOUND_QUEUE_ID");
    EXPECT_EQ(CErrorReporter::DdeErrorName(0x4012), "unknown err");
    EXPECT_EQ(CErrorReporter::DdeErrorName(0x3FFF), "unknown err");

    // Takes codes from several groups, with values just after a known one, such as 0x000D and
    // 0x5001, to show that gaps give the fallback and not a neighbour's name.
    const std::pair<unsigned long, const char*> dlg[] = {
        {0x0000, "CDERR_GENERALCODES"}, {0x000C, "CDERR_REGISTERMSGFAIL"}, {0x000D, "unknown err"},
        {0xFFFF, "CDERR_DIALOGFAILURE"}, {0x1000, "PDERR_PRINTERCODES"}, {0x100C, "PDERR_DEFAULTDIFFERENT"},
        {0x2002, "CFERR_MAXLESSTHANMIN"}, {0x3003, "FNERR_BUFFERTOOSMALL"}, {0x4001, "FRERR_BUFFERLENGTHZERO"},
        {0x5000, "CCERR_CHOOSECOLORCODES"}, {0x5001, "unknown err"},
    };
    for (const auto& [code, name] : dlg)
        EXPECT_EQ(CErrorReporter::CommDlgErrorName(code), name) << code;

    // The blank at the end belongs to the expected text.
    EXPECT_EQ(CErrorReporter::ArchiveCauseText(4), "格納用に開いたアーカイブから読み込もうとしました。 ");
    EXPECT_EQ(CErrorReporter::ArchiveCauseText(7), "クラスのバージョンが異なるオブジェクトを読み込もうとしました。");
    EXPECT_EQ(CErrorReporter::ArchiveCauseText(1), "特定できないエラーが発生しました。");
}

TEST(ErrorReporter, StripDriveAndTimestamp)
{
    EXPECT_EQ(CErrorReporter::StripDrive("C:\\src\\a.cpp"), "\\src\\a.cpp");
    EXPECT_EQ(CErrorReporter::StripDrive("d:a.cpp"), "a.cpp");
    EXPECT_EQ(CErrorReporter::StripDrive("/src/a.cpp"), "/src/a.cpp");
    // Only a letter counts as a drive, so a digit before the colon is kept.
    EXPECT_EQ(CErrorReporter::StripDrive("1:x"), "1:x");
    // regex_match needs the whole string to fit, so the stamp carries nothing around it. Masked
    // looks for this same form; a change of format has to be made in both.
    EXPECT_TRUE(std::regex_match(CErrorReporter::Timestamp(),
                                 std::regex(R"(\d{4}/\d{2}/\d{2} \d{2}:\d{2}:\d{2} \d{3})")));
}

TEST(ErrorReporter, SourcePositionsAreGivenFromTheSourceTree)
{
    CErrorReporter reporter;
    // ZB_HERE fills the first two parameters, file and line.
    reporter.Report(ZB_HERE, "F", "note", false);
    ASSERT_EQ(reporter.m_arrReport.size(), 1u);
    // rfind with position 0 tests the beginning only, so the path must start at "tests/" and not
    // at a folder of the build machine. Moving this file means changing the expected path.
    EXPECT_EQ(reporter.m_arrReport[0].rfind("tests/core/ErrorReporterTest.cpp(", 0), 0u) << reporter.m_arrReport[0];
}

TEST(ErrorReporter, KnowsTheProgramFolder)
{
    CErrorReporter reporter;
    ASSERT_FALSE(reporter.m_strProgramFolder.empty());
    EXPECT_EQ(reporter.m_strProgramFolder.back(), '/');
    // Paths here have no drive letter, so the drive part stays empty.
    EXPECT_TRUE(reporter.m_strProgramDrive.empty());
}

namespace {

// The log is off again when a test ends, whatever it asserted.
struct SLogOff {
    // An empty name turns logging off.
    ~SLogOff() { CReportLog::Open(""); }
};

}  // namespace

TEST(ReportLog, EveryReportReachesTheLogWithItsTime)
{
    zbtest::CTempDir dir;
    // Declared after dir and therefore destroyed first: the log is off before its folder goes.
    const SLogOff off;
    const std::string path = dir.File("report.log");
    CReportLog::Open(path);
    CErrorReporter reporter;
    reporter.Report(ZB_HERE, "CFoo::Bar", "収集指示が取り込めませんでした", false);
    // A null exception still makes a report. Its text holds no time, unlike that of the report
    // before.
    reporter.ReportException(nullptr, ZB_HERE, "CFoo::Baz", "note", false);
    const std::string log = ReadAll(path);
    // The entry must be in the log exactly as stored, line breaks and time included.
    EXPECT_NE(log.find(reporter.m_arrReport[0]), std::string::npos) << log;
    EXPECT_NE(log.find(reporter.m_arrReport[1]), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(^\[\d{4}/\d\d/\d\d \d\d:\d\d:\d\d \d{3}\]\n)"))) << log;
}

TEST(ReportLog, StaysWithinItsBoundByKeepingOneOlderFile)
{
    zbtest::CTempDir dir;
    const SLogOff off;
    const std::string path = dir.File("report.log");
    CReportLog::Open(path);
    CErrorReporter reporter;
    // Enough reports to fill the log past its bound: the file_size call for ".1" below throws if
    // no older file was made.
    for (int i = 0; i < 10000; ++i)
        reporter.Report(ZB_HERE, "CFoo::Bar", "report " + std::to_string(i), false);
    EXPECT_LE(std::filesystem::file_size(path), CReportLog::kMaxBytes);
    EXPECT_LE(std::filesystem::file_size(path + ".1"), CReportLog::kMaxBytes);
    // The newest report is in the current file, not in the older one.
    EXPECT_NE(ReadAll(path).find("report 9999\n"), std::string::npos);
    // The bound is for the files; the list in memory keeps every report.
    EXPECT_EQ(reporter.m_arrReport.size(), 10000u);
}

TEST(ReportLog, ALogThatCannotBeWrittenChangesNothingForTheReporter)
{
    zbtest::CTempDir dir;
    const SLogOff off;
    const std::string folder = dir.File("state");
    std::filesystem::create_directory(folder);
    // Without write permission the folder can be entered and read, but no file can be created in
    // it.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    CReportLog::Open(folder + "/report.log");
    CScriptedUserServices ui;
    CErrorReporter reporter;
    reporter.Report(ZB_HERE, "CFoo::Bar", "shown", true);
    ASSERT_EQ(reporter.m_arrReport.size(), 1u);
    // The single box is the report's own; the log's failure adds none.
    EXPECT_EQ(ui.Messages().size(), 1u);
    // Running as root writes anyway; an ordinary user's read-only folder stays empty.
    if (geteuid() != 0) {
        EXPECT_FALSE(std::filesystem::exists(folder + "/report.log"));
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);

    // A link planted in place of the log is not followed.
    const std::string victim = dir.File("victim");
    std::ofstream(victim) << "keep";
    // The link is in place before Open is given its path.
    std::filesystem::create_symlink(victim, dir.File("planted.log"));
    CReportLog::Open(dir.File("planted.log"));
    reporter.Report(ZB_HERE, "CFoo::Bar", "not into the victim", false);
    // The content is compared whole, so both appending and truncating would show.
    EXPECT_EQ(ReadAll(victim), "keep");
}

TEST(ReportLog, ALogThatIsNotAPlainFileOfItsOwnIsRefusedAndSaidOnceAtStart)
{
    // Here prepare puts the obstacle at the log's path, and cause is a piece of the message that
    // must name it.
    struct SCase {
        const char* name;
        std::function<void(const std::string& log, const std::string& victim)> prepare;
        const char* cause;
    };
    // Links and folders are named in the program's own words; the last two rows expect the
    // system's error text.
    const std::vector<SCase> cases = {
        {"symbolic link", [](const std::string& log, const std::string& victim) {
             std::filesystem::create_symlink(victim, log);
         }, "シンボリックリンクです"},
        {"folder", [](const std::string& log, const std::string&) { std::filesystem::create_directory(log); },
         "フォルダです"},
        {"hard link", [](const std::string& log, const std::string& victim) {
             std::filesystem::create_hard_link(victim, log);
         }, "ほかのファイルへのハードリンクです"},
        {"folder that is gone", [](const std::string&, const std::string&) {}, "No such file or directory"},
        {"read-only file", [](const std::string& log, const std::string&) {
             std::ofstream(log) << "";
             std::filesystem::permissions(log, std::filesystem::perms::owner_read);
         }, "Permission denied"},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (geteuid() == 0 && std::string(c.name) == "read-only file")
            continue;   // root writes anyway
        zbtest::CTempDir dir;
        const SLogOff off;
        const std::string victim = dir.File("victim");
        // Written before prepare runs, because a hard link needs an existing target.
        std::ofstream(victim) << "keep";
        // The folder "gone" is not created by anyone, so the log's path has no parent.
        const std::string log = std::string(c.name) == "folder that is gone" ? dir.File("gone/report.log")
                                                                            : dir.File("report.log");
        c.prepare(log, victim);
        CScriptedUserServices ui;
        CErrorReporter reporter;
        // Unlike Open, Start is given the reporter: a refused log becomes an ordinary report with
        // a box.
        CReportLog::Start(log, reporter);
        ASSERT_EQ(ui.Messages().size(), 1u);
        EXPECT_NE(ui.Messages()[0].find(log), std::string::npos) << ui.Messages()[0];
        EXPECT_NE(ui.Messages()[0].find(c.cause), std::string::npos) << ui.Messages()[0];
        // Later reports reach their list, never the other file, and say nothing more of the log.
        reporter.Report(ZB_HERE, "CFoo::Bar", "later", false);
        // The refusal and the later report.
        EXPECT_EQ(reporter.m_arrReport.size(), 2u);
        EXPECT_EQ(ui.Messages().size(), 1u);
        EXPECT_EQ(ReadAll(victim), "keep");
    }

    // A log that can be written starts without a word, whether it exists yet or not.
    zbtest::CTempDir dir;
    const SLogOff off;
    CScriptedUserServices ui;
    CErrorReporter reporter;
    // Neither file is refused: the first does not exist yet, the second already has content.
    CReportLog::Start(dir.File("report.log"), reporter);
    std::ofstream(dir.File("old.log")) << "earlier\n";
    CReportLog::Start(dir.File("old.log"), reporter);
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_TRUE(reporter.m_arrReport.empty());
}

TEST(ReportLog, AHardLinkPlantedAfterTheStartIsNotWrittenInto)
{
    zbtest::CTempDir dir;
    const SLogOff off;
    const std::string log = dir.File("report.log");
    // Opening must not leave a file yet, since create_hard_link throws when its new path exists.
    // The link thus appears after the path was accepted, and the check has to hold at the time of
    // writing too.
    CReportLog::Open(log);
    const std::string victim = dir.File("victim");
    std::ofstream(victim) << "keep";
    std::filesystem::create_hard_link(victim, log);
    CErrorReporter reporter;
    reporter.Report(ZB_HERE, "CFoo::Bar", "not into the victim", false);
    EXPECT_EQ(ReadAll(victim), "keep");
}
