// A program folder on a file system that cannot flush folders (every folder flush answers EINVAL,
// or EBADF as other systems do; the files' own flushes work): every kind of step the user takes
// succeeds there, says what it says on any other disk, and leaves after the next start exactly
// what the same step leaves without the fault. A folder flush that fails as a disk fails (EIO)
// fails the step.
#include "collect/CsvBarImport.h"
#include "collect/HistMaint.h"
#include "collect/model/CollectRun.h"

#include "QuietImportView.h"
#include "app/model/AmbiSheetData.h"
#include "app/model/ZembraxAppCore.h"
#include "board/StockFixture.h"
#include "board/model/ZembraxDocData.h"
#include "core/ParamHttp.h"
#include "core/ReportLog.h"
#include "core/VornHttpSettings.h"
#include "db/hist/AddWarning.h"
#include "db/hist/HistDB.h"
#include "platform/DbException.h"
#include "platform/FolderFlush.h"
#include "platform/ProfileStore.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/FlushFaults.h"
#include "support/TempDir.h"
#include "tools/collectrun/MakerService.h"
#include "tools/fakeweb/FakeWebServer.h"
#include "trade/model/TradeStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>

namespace fs = std::filesystem;

namespace {

const char* const kDay = "2024/12/13 18:00";

CDateTime Day(int y, int m, int d) { return CDateTime(y, m, d, 0, 0, 0); }

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every row of every table of a database, each table's rows sorted.
std::string DumpDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "unreadable\n";
    }
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const std::string& table : tables) {
        std::vector<std::string> rows;
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const unsigned char* text = sqlite3_column_text(st, c);
                row += (text ? reinterpret_cast<const char*>(text) : "NULL") + std::string("|");
            }
            rows.push_back(row);
        }
        sqlite3_finalize(st);
        std::sort(rows.begin(), rows.end());
        out += "[" + table + "] " + std::to_string(rows.size()) + "\n";
        for (const std::string& row : rows)
            out += row + "\n";
    }
    sqlite3_close(db);
    return out;
}

// The first line where two texts differ, from each.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream inA(a), inB(b);
    std::string lineA, lineB, section;
    while (true) {
        const bool bA = static_cast<bool>(std::getline(inA, lineA));
        const bool bB = static_cast<bool>(std::getline(inB, lineB));
        if (!bA && !bB)
            return "";
        if (!bA || !bB || lineA != lineB)
            return "in " + section + ":\n  " + (bA ? lineA : "(end)") + "\nagainst\n  " + (bB ? lineB : "(end)");
        if (lineA.rfind("== ", 0) == 0)
            section = lineA;
    }
}

class CCollectOwner : public ICollectRunOwner {
public:
    explicit CCollectOwner(const std::string& appDir) : m_doc(appDir) {}
    void SetCaption(const std::string& text) override { m_strLast = text; }
    void RunStarted(const CDateTime&) override {}
    void StopClock() override {}
    void RunEnded() override {}
    void ClearBoard() override {}
    void ReloadBoard() override { m_doc.ReseachNameCount(); }
    void ShowTooFew(int) override {}
    void ShowNewVersion(const std::string&, const std::string&) override {}
    void OfferHistorical(const std::string&) override {}

    CZembraxDocData m_doc;
    std::string m_strLast;
};

struct CLine : IHttpStatusWindow {
    void SetWindowText(const std::string&) override {}
};

// One stock in each of the history files: a code below 1000 in the first, then one in each
// block of 500 codes.
std::vector<std::string> OneCodePerFile()
{
    std::vector<std::string> codes{"0998"};
    for (int n = 1; n < CHistDB::GetHistDBCount(); ++n)
        codes.push_back(std::to_string(1000 + 500 * (n - 1) + 301));
    for (size_t n = 0; n < codes.size(); ++n)
        EXPECT_EQ(CHistDB::GetHistDBNo(codes[n]), int(n)) << codes[n];
    return codes;
}

// A program folder of its own (the program folder for the case's life) with the program's
// objects on it, as a start makes them.
class CProgram {
public:
    CProgram() : m_dir(true) { CReportLog::Open(m_dir.File("report.log")); }
    ~CProgram()
    {
        Stop();
        CReportLog::Open(std::string());
    }

    // The program starts: its databases, its settings and its history files; what it says.
    std::string Start()
    {
        m_pCore = std::make_unique<CZembraxAppCore>();
        SetAppCore(m_pCore.get());
        const int nStatus = zbtest::StartDatabases(*m_pCore, true);
        fs::create_directories(m_pCore->m_strHistDir);
        m_pHist = std::make_unique<CHistDB>();
        const bool bHist = m_pHist->MakeHistDBJ();
        m_pCore->m_pHistDB = m_pHist.get();
        return "status " + std::to_string(nStatus) + (bHist ? "" : ", no history files");
    }
    void Stop()
    {
        if (m_pHist)
            m_pHist->CloseDB();
        if (m_pCore)
            m_pCore->m_pHistDB = nullptr;
        m_pHist.reset();
        m_pCore.reset();
        SetAppCore(nullptr);
    }
    // What the folder holds after the program starts again: every database's rows and every
    // other file's bytes (the report log aside).
    std::string Held()
    {
        Stop();
        Start();
        Stop();
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(m_dir.Path()))
            if (entry.is_regular_file() && entry.path().filename() != "report.log")
                files.push_back(entry.path().string());
        std::sort(files.begin(), files.end());
        std::string held;
        for (const std::string& file : files) {
            held += "== " + file.substr(m_dir.Path().size()) + "\n";
            held += file.ends_with(".mdb") ? DumpDatabase(file) : ReadAll(file);
        }
        return Plain(held);
    }
    // The report log's lines that say a folder's entries cannot be flushed, by the folder's
    // real path.
    std::map<std::string, int> UnflushableNotes() const
    {
        const std::string head = "フォルダ ", tail = CFolderFlush::UnflushableText("", EINVAL).substr(head.size());
        const std::string tailStart = tail.substr(0, tail.find("（"));
        std::istringstream log(ReadAll(m_dir.File("report.log")));
        std::map<std::string, int> notes;
        for (std::string line; std::getline(log, line);) {
            const size_t end = line.find(tailStart);
            if (line.rfind(head, 0) == 0 && end != std::string::npos)
                ++notes[fs::canonical(line.substr(head.size(), end - head.size())).string()];
        }
        return notes;
    }
    // The text with the case's folder put as "~/".
    std::string Plain(std::string text) const
    {
        for (size_t at = text.find(m_dir.Path()); at != std::string::npos; at = text.find(m_dir.Path()))
            text.replace(at, m_dir.Path().size(), "~/");
        return text;
    }

    // Stocks with three days of bars, one in each history file.
    void FillHistory()
    {
        CDaoDatabase db;
        db.Open(m_pCore->m_strMdbPath);
        int mode = HIST_ADD_ASK;
        for (const std::string& code : OneCodePerFile()) {
            db.Execute("INSERT INTO code (code, name, field, market) VALUES (?, ?, '水産・農林業', '東証P')",
                       {code, "株" + code});
            for (int d = 2; d <= 4; ++d)
                EXPECT_EQ(m_pHist->AddNew(&mode, code, code, Day(2024, 1, d), d, d + 1, d - 1, d, 100 * d),
                          HIST_ADD_ADDED);
        }
        EXPECT_TRUE(m_pHist->CloseDB());
    }
    // A CSV file of each stock: a new day and an overwritten one.
    std::vector<std::string> CsvFiles(size_t count)
    {
        std::vector<std::string> files;
        for (const std::string& code : OneCodePerFile()) {
            if (files.size() == count)
                break;
            files.push_back(m_dir.File(code + ".csv"));
            std::ofstream(files.back(), std::ios::binary)
                << "2024/01/04," << code << ",9,9,9,9,9\n2024/01/05," << code << ",100,110,95,105,1000\n";
        }
        return files;
    }
    std::string Import(size_t files)
    {
        SetAddWarningAsk([](CAddWarning& w) { w.m_nChoice = ADDWARN_OVERWRITE_ALL; });
        CCsvBarImport import(*m_pHist, m_pCore->m_errReporter, m_pCore->m_strMdbPath);
        CQuietView view;
        std::atomic<bool> cancel{false};
        const std::string text = import.Run(CsvFiles(files), view, cancel);
        SetAddWarningAsk(nullptr);
        return text;
    }

    zbtest::CTempDir m_dir;
    std::unique_ptr<CZembraxAppCore> m_pCore;
    std::unique_ptr<CHistDB> m_pHist;
};

// Every flush of a folder answers `error` while it lives; files flush as they do.
class CUnflushableFolders {
public:
    explicit CUnflushableFolders(int error)
    {
        zbtest::CFlushFaults::SetChooser([error](const std::string& path, bool) {
            std::error_code ec;
            return fs::is_directory(path, ec) ? error : 0;
        });
    }
    ~CUnflushableFolders() { zbtest::CFlushFaults::SetChooser(nullptr); }
};

// A step of the user: what the folder holds before it, the step itself with what the program
// then says, and what it says when the step is done.
struct SStep {
    const char* name;
    std::function<void(CProgram&)> before;
    std::function<std::string(CProgram&)> step;
    std::string done;
};

class UnflushableFolders : public ::testing::Test {
protected:
    UnflushableFolders() : m_saved(CVornHttpSettings::Current())
    {
        CVornHttpSettings::Current().strMakerOrigin = m_web.Origin();
        CVornHttpSettings::Current().strPortalOrigin = m_web.Origin();
        CVornHttpSettings::Current().strExchangeOrigin = m_web.Origin();
        m_web.AddStatus("/stocks/detail/", 404);
        m_web.AddStatus("/jpx/template/quote.cgi", 404);
        m_maker.ServeDirective();
        m_maker.ServeText(CMakerService::kData2Path, CMakerService::Data2Line("1001") + "\n");
        m_maker.ServeDateFile(kDay);
        m_maker.ServeMaster(3700, 3661, kDay);
    }
    ~UnflushableFolders() override { CVornHttpSettings::Current() = m_saved; }

    // The day's collection from the fake maker service, as the collection dialog runs it.
    std::string Collect(CProgram& program)
    {
        CZembraxAppCore& core = *program.m_pCore;
        core.m_settings.m_Import.m_nWait = 15;
        core.m_settings.m_Import.m_nBuff = 2048;
        core.m_settings.m_nBunkatu2 = 1;
        CCollectOwner owner(core.m_strAppDir);
        CLine lines[3];
        CCollectRun run(core, owner, {&lines[0], &lines[1], &lines[2]});
        run.m_nSessions = 1;
        run.m_bVerCheck = false;
        run.m_fnNow = [] { return CDateTime(2024, 12, 13, 10, 0); };
        run.RunCollect();
        return owner.m_strLast;
    }

    // Each step on a fresh folder, without a fault and with every folder flush answering each
    // error: the same words and, after the next start, the same files for EINVAL and EBADF; a
    // failure for EIO.
    void Check(const SStep& step)
    {
        SCOPED_TRACE(step.name);
        std::string told, held;
        for (const int error : {0, EINVAL, EBADF, EIO}) {
            SCOPED_TRACE(error ? std::strerror(error) : "no fault");
            CScriptedUserServices ui;
            CProgram program;
            step.before(program);
            std::string now;
            {
                CUnflushableFolders folders(error);
                now = step.step(program);
            }
            for (const std::string& message : ui.Messages())
                now += "\n" + message;
            now = program.Plain(now);
            if (error == 0) {
                told = now;
                EXPECT_EQ(now, step.done) << "the step itself failed";
                held = program.Held();
                EXPECT_TRUE(program.UnflushableNotes().empty());
                continue;
            }
            if (error == EIO) {
                EXPECT_NE(now, told) << "a failing disk went unnoticed";
                continue;
            }
            EXPECT_EQ(now, told);
            const std::string heldNow = program.Held();
            EXPECT_TRUE(heldNow == held) << FirstDifference(heldNow, held);
            // The report log says it once for each folder whose entries could not be flushed.
            const std::map<std::string, int> notes = program.UnflushableNotes();
            EXPECT_FALSE(notes.empty());
            for (const auto& [folder, count] : notes)
                EXPECT_EQ(count, 1) << folder;
        }
    }

    CVornHttpSettings m_saved;
    CFakeWebServer m_web;
    CMakerService m_maker{m_web};
};

const auto kEmpty = [](CProgram&) {};
const auto kStarted = [](CProgram& program) {
    program.Start();
    program.FillHistory();
};

} // namespace

TEST_F(UnflushableFolders, AStartOnAnEmptyAndOnAnExistingFolder)
{
    Check({"a start on an empty folder", kEmpty, [](CProgram& program) { return program.Start(); },
           "status " + std::to_string(CProfileLoader::LOAD_FIRST_START)});
    Check({"a start on an existing folder",
           [](CProgram& program) {
               kStarted(program);
               program.Stop();
           },
           [](CProgram& program) { return program.Start(); },
           "status " + std::to_string(CProfileLoader::LOAD_NORMAL)});
}

TEST_F(UnflushableFolders, ASettingsSave)
{
    Check({"a settings save", kStarted, [](CProgram& program) {
               CZembraxAppCore& core = *program.m_pCore;
               CProfileStore store;
               CAmbiSheetData sheet;
               sheet.Fill(core.m_settings, store);
               std::string error;
               if (!sheet.ReadTables(core.m_strMdbPath, error))
                   return "unread: " + error;
               sheet.m_nBuff = 4096;
               sheet.m_strGroup[3] = "長期";
               const bool bSaved = sheet.Commit(core.m_strMdbPath, core.m_settings, store, error);
               return bSaved ? std::string("saved") : "not saved: " + error;
           },
           "saved"});
}

TEST_F(UnflushableFolders, ATrade)
{
    Check({"a trade", kStarted, [](CProgram& program) {
               CDaoDatabase db;
               db.Open(program.m_pCore->m_strMdbPath);
               STradeRecord r;
               r.code = "1301";
               r.date = CDateTime(2024, 1, 11, 0, 0, 0);
               r.kind = STradeRecord::kBuy;
               r.unit = 100;
               r.price = 2000;
               try {
                   return "added " + std::to_string(CTradeStore(db).Add(r));
               } catch (const CDaoException& e) {
                   return "error " + std::to_string(e.m_nErrorCode);
               }
           },
           "added 1"});
}

TEST_F(UnflushableFolders, AOneStockAndA19FileImport)
{
    Check({"a one-stock import", kStarted, [](CProgram& program) { return program.Import(1); },
           std::string(CCsvBarImport::kDone) + "（取込2行）"});
    Check({"a 19-file import", kStarted,
           [](CProgram& program) { return program.Import(CHistDB::GetHistDBCount()); },
           std::string(CCsvBarImport::kDone) + "（取込38行）"});
}

TEST_F(UnflushableFolders, ADeletionByPeriodAndACompaction)
{
    Check({"a deletion by period", kStarted, [](CProgram& program) {
               SDelPeriod period;
               period.m_start = Day(2024, 1, 3);
               period.m_end = Day(2024, 1, 3);
               std::vector<CJetValue> params;
               const std::string sql = CHistMaint::DeleteStatement(period, false, params);
               CHistDB& hist = *program.m_pHist;
               const CHistDB::CRun run(hist, true);
               return std::string(hist.ExecuteForAll(sql, false, false, nullptr, params) ? "deleted" : "failed");
           },
           "deleted"});
    Check({"a compaction", kStarted, [](CProgram& program) {
               std::string report;
               return std::string(program.m_pHist->CompactDataBase(nullptr, &report, 0) ? "compacted" : "failed");
           },
           "compacted"});
}

TEST_F(UnflushableFolders, ADaysCollection)
{
    Check({"a day's collection", kStarted, [this](CProgram& program) { return Collect(program); },
           "データ収集は終了しました。"});
}
