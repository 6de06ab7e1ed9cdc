/*
 * Settles at start whether the main database can be used, and replaces a damaged one by what can
 * still be read of it. Resume comes first and deals with an exchange that was cut short or a file
 * that is gone. Damage then looks at the file, and its findings go to Offer, which asks the user
 * and may run Salvage. Salvage has the readable rows copied under the fresh name and lets
 * CMainDbExchange swap the files. A false from Resume or Offer ends the start.
 */
#include "db/MainDbRecovery.h"

#include "app/model/ZembraxAppCore.h"
#include "db/MainDbExchange.h"
#include "db/MainDbUpgrade.h"
#include "db/StartCheck.h"

#include "platform/DateTime.h"
#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTrace = "CZembraxApp::CheckDataBase";
// The write-ahead log has to stay first: CNewLogs::Remove reads m_bHad[0] as its entry.
constexpr const char* kLogs[] = {"-wal", "-shm", "-journal"};

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Where a database's logs are made: beside the file itself, which a link names elsewhere.
std::string LogsFolderPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath fails for a file that does not exist, and the name is then used as given.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The logs of a database that a look at it made where there were none.
class CNewLogs {
public:
    // Has to be built before the database is opened: what exists at this moment is what Remove
    // will spare.
    explicit CNewLogs(const std::string& path) : m_strPath(LogsFolderPath(path))
    {
        for (size_t i = 0; i < std::size(kLogs); ++i)
            m_bHad[i] = Exists(m_strPath + kLogs[i]);
    }
    // Removes those that hold nothing (an empty log, and any index of it).
    void Remove() const
    {
        struct stat st {};
        const std::string wal = m_strPath + "-wal";
        // A new log with bytes in it may hold committed changes, so nothing is removed then, its
        // index included.
        if (!m_bHad[0] && ::stat(wal.c_str(), &st) == 0 && st.st_size > 0)
            return;
        for (size_t i = 0; i < std::size(kLogs); ++i)
            if (!m_bHad[i])
                ::unlink((m_strPath + kLogs[i]).c_str());
    }

private:
    std::string m_strPath;
    bool m_bHad[std::size(kLogs)] = {};
};

// Why a new file cannot be made in the folder of `path`, where the folder is the cause.
std::string UnwritableFolder(const std::string& path)
{
    // For "/data/a.mdb" the folder is "/data/". Without a slash rfind gives npos, npos + 1 wraps
    // to 0 and the folder is empty; access then fails with ENOENT, which is none of the three
    // causes, and the answer is empty.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    if (::access(folder.c_str(), W_OK) == 0 || (errno != EROFS && errno != EACCES && errno != EPERM))
        return {};
    return "フォルダ " + folder + " に書き込めません（" +
           (errno == EROFS ? "読み取り専用のディスクです" : "書き込む権限がありません") + "）";
}

// What the user calls a table, where it is not its name alone.
std::string TableLabel(const std::string& name)
{
    static const std::map<std::string, std::string> labels = {
        {"code", "銘柄名リスト"},        {"history", "売買履歴"},          {"memo", "メモ"},
        {"group", "グループ名"},          {"regist", "グループの登録銘柄"}, {"drawdata", "チャートに描いた線"},
        {"ScrCnd", "保存した検索条件"},   {"bunkatu", "株式分割"},          {"portname", "ポートフォリオ名"},
        {"UserFavorite", "お気に入りサイト"}};
    const auto it = labels.find(name);
    return it == labels.end() ? name : name + "（" + it->second + "）";
}

} // namespace

// The dated name is fixed once, here, so the question, the swap and the closing message name the
// same file.
CMainDbRecovery::CMainDbRecovery(CZembraxAppCore& app)
    : m_app(app), m_strPath(app.m_strMdbPath),
      m_strAside(app.m_strMdbPath + ".damaged-" + CDateTime::Now().Format("%Y%m%d-%H%M%S"))
{
}

std::string CMainDbRecovery::Damage(const std::string& path)
{
    const CNewLogs logs(path);
    std::string damage;
    try {
        CDaoDatabase db;
        db.Open(path, false, true);
        // quick_check answers "ok" when it finds nothing; other text is taken as the damage.
        const std::string check = db.QueryValue("PRAGMA quick_check").AsString();
        db.Close();
        damage = check == "ok" ? std::string() : check;
    } catch (const CDaoException& e) {
        damage = e.m_nErrorCode == zb::jet::kErrUnrecognizedFormat ? e.m_strDescription : std::string();
    }
    if (!damage.empty())
        logs.Remove();
    return damage;
}

// Three facts decide: whether the main file is there, whether the salvaged copy is there, and
// whether a dated name is linked to the main file. A copy with a link is put in place. A copy
// beside an unlinked main file is thrown away, as the main file was not touched yet. A copy
// without a main file is put in place only if it passes the check.
bool CMainDbRecovery::Resume()
{
    CMainDbExchange exchange(m_strPath);
    const bool mainThere = Exists(m_strPath);
    std::string aside = mainThere ? exchange.LinkedAside() : std::string();
    if (!Exists(exchange.Fresh())) {
        if (!aside.empty()) // a second name of the main file alone: nothing to finish
            ::unlink(aside.c_str());
        // A missing main file with no damaged one kept raises no question; the start just goes on.
        return mainThere || exchange.NewestAside().empty() || AskAboutMissing(exchange.NewestAside());
    }
    if (aside.empty() && mainThere) { // a salvage cut short before its exchange began
        exchange.RemoveFresh();
        return true;
    }
    // Without a link nothing shows that the copy was finished, so it has to pass the check before
    // it may take the main name.
    if (aside.empty() && !exchange.FreshIsWhole())
        return AskAboutMissing(exchange.NewestAside());
    if (aside.empty())
        aside = exchange.NewestAside();
    const std::string why = exchange.Finish(aside);
    // The copy is kept here, unlike after a failed swap in Salvage: the main name may be missing,
    // and the next start needs the copy to try again.
    if (!why.empty()) {
        Tell("読み取れた内容のデータベースを " + m_strPath + " に置けませんでした（" + why + "）。\n" +
                 exchange.Fresh() + " に残してあります。Zembraxを起動し直してください。",
             true);
        return false;
    }
    Tell("前回、壊れたデータベースを読み取れた内容のデータベースに置き換えている途中で、Zembraxが止まりました。\n"
         "置き換えを終えて起動します。" +
             (aside.empty() ? std::string() : "\n壊れたファイルは " + aside + " として残してあります。"),
         false);
    return true;
}

bool CMainDbRecovery::AskAboutMissing(const std::string& aside)
{
    // The values are button positions. The third button exists only when a damaged file was kept,
    // and it is added last so that the first two keep 0 and 1.
    enum { kQuit, kNew, kReadAgain };
    std::vector<std::string> buttons = {"終了する", "新しいデータベースで起動する"};
    std::string text = "データベース " + m_strPath + " がありません。\n";
    if (!aside.empty()) {
        buttons.push_back("壊れたファイルから読み取り直す");
        text += "前に壊れていたファイルが " + aside + " として残っています。\n\n"
                "［壊れたファイルから読み取り直す］そのファイルから読み取れるデータを新しいデータベースへ移して起動します。\n";
    } else {
        text += "\n";
    }
    text += "［新しいデータベースで起動する］空のデータベースを作って起動します。\n"
            "［終了する］何も変えずに終了します。バックアップのコピーがあれば、それを " +
            m_strPath + " に置いてから起動してください。";
    const int answer = UserServices().AskButtons(text, "Zembrax", buttons);
    m_app.m_errReporter.Report(ZB_HERE, kTrace, m_strPath + " is missing; kept: " + aside + "; answer " +
                                                     std::to_string(answer), false);
    if (answer == kNew)
        return true;
    // An answer that is neither of the other two counts as quitting, so nothing is renamed by
    // accident.
    if (answer != kReadAgain)
        return false;
    // Salvage reads the main name only, so the kept file goes back there first. The swap then sets
    // it aside again, under the dated name of this run.
    if (std::rename(aside.c_str(), m_strPath.c_str()) != 0) {
        Tell(aside + " を " + m_strPath + " に戻せませんでした（" + std::strerror(errno) + "）。", true);
        return false;
    }
    return Salvage();
}

std::string CMainDbRecovery::QuestionText(const std::string& path, const std::string& aside)
{
    return "データベース " + path + " は壊れています（検査で、読み取れないところが見つかりました）。\n\n"
           "このままでは銘柄の検索やデータ収集などがエラー（エラー番号 3343）になります。\n\n"
           "［読み取れる内容で続ける］このファイルから読み取れるデータを表ごとに新しいデータベースへ移して起動します。"
           "壊れたファイルは " +
           aside +
           " として残します。\n"
           "［終了する］何も変えずに終了します。バックアップのコピーがあれば、それを " +
           path + " に置いてから起動してください。";
}

// Chooses between three texts: no table could be read, everything was read, or a list of what was
// lost.
std::string CMainDbRecovery::ResultText(const std::string& path, const SJetSalvage& kept, const std::string& aside)
{
    const std::string keptAside = "壊れたファイルは " + aside + " として残してあります。";
    if (kept.m_arrTables.empty())
        return "データベース " + path + " からは何も読み取れませんでした（表の一覧が読めません）。\n"
               "新しい空のデータベースで起動します。" + keptAside +
               "\nバックアップのコピーがあれば、Zembraxを終了してから、それを " + path + " に置いてください。";
    std::string lost;
    for (const SJetSalvagedTable& t : kept.m_arrTables) {
        if (t.m_bComplete)
            continue;
        // A "code" table with 120 rows moved, 20 of them rescued and 3 broken, gives one line: its
        // label, a part only with 120 rows, the 20 in brackets, then the 3 left behind. Counts of
        // zero leave their part out.
        lost += "  " + TableLabel(t.m_strName) +
                (t.m_nRows ? "：一部のみ、" + std::to_string(t.m_nRows) + " 行を移しました" : "：移せた行はありません") +
                (t.m_nRescued ? "（うち " + std::to_string(t.m_nRescued) +
                                    " 行は、表からたどれなくなったページから拾いました。全部とは限りません）"
                              : "") +
                (t.m_nBroken ? "。中身の壊れた " + std::to_string(t.m_nBroken) + " 行は移していません" : "") + "\n";
    }
    // These rows belong to no table, so they get a line of their own, which also keeps the text
    // from saying that everything was read.
    if (kept.m_nUnplaced)
        lost += "  どの表の行か決められなかった " + std::to_string(kept.m_nUnplaced) + " 行は移していません\n";
    if (lost.empty())
        return "データベース " + path + " の表はすべて読み取れました。内容を新しいデータベースに移して起動します。\n" + keptAside;
    // Looks for the whole label, not the bare name, so another table with "code" in its name does
    // not match.
    const bool stocksLost = lost.find(TableLabel("code")) != std::string::npos;
    const std::string head =
        kept.m_bSchemaRead ? "ほかの表はすべて読み取れました。次の表には読み取れないところがありました:\n"
                           : "表の一覧が読めなかったため、表はZembraxの表の形で作り、読み取れたページの行を形の合う表に移しました:\n";
    return "データベース " + path + " から読み取れたデータを新しいデータベースに移して起動します。\n" + head + lost +
           keptAside + "\n読み取れなかったデータはバックアップのコピーから戻せます。" +
           (stocksLost ? "銘柄名リストはデータ収集で作り直せます。" : "");
}

// Runs the upgrade on an empty database in memory and reads the schema back, so it follows the
// upgrade's steps without a second list to maintain. A failure gives an empty list.
std::vector<SJetSchemaEntry> CMainDbRecovery::OwnSchema(CZembraxAppCore& app)
{
    std::vector<SJetSchemaEntry> schema;
    try {
        CDaoDatabase db;
        db.Create(":memory:");
        if (CMainDbUpgrade(app).Run(db))
            schema = CJetSalvage::ReadSchema(db.Handle());
    } catch (const CDaoException& e) {
        app.m_errReporter.ReportDaoException(&e, ZB_HERE, kTrace, "");
    }
    return schema;
}

bool CMainDbRecovery::Offer(const std::string& damage)
{
    const int answer = UserServices().AskButtons(QuestionText(m_strPath, m_strAside), "Zembrax",
                                                 {"終了する", "読み取れる内容で続ける"});
    // The engine's own findings are for support, not for the box.
    m_app.m_errReporter.Report(ZB_HERE, kTrace, m_strPath + " is damaged: " + damage +
                                                     (answer == ANSWER_GO_ON ? " (salvaged)" : " (the user quit)"),
                               false);
    // The findings and the answer are reported before this, so they are on record even if the
    // salvage does not finish.
    return answer == ANSWER_GO_ON && Salvage();
}

bool CMainDbRecovery::Salvage()
{
    CMainDbExchange exchange(m_strPath);
    exchange.RemoveFresh();
    const CNewLogs logs(m_strPath); // reading the damaged file may make them
    // A salvage reads the whole file, as the check does: one that lasts is shown the same way. A
    // salvage the user stops is left to its thread, so that thread owns all it works on.
    const auto kept = std::make_shared<SJetSalvage>();
    try {
        // The captures are made on this thread before the work starts, OwnSchema among them, so
        // the work itself never touches m_app.
        const bool done = CStartCheck(m_app)
                              .Run([kept, path = m_strPath, fresh = exchange.Fresh(), own = OwnSchema(m_app)] {
                                  *kept = CJetSalvage::CopyReadable(path, fresh, own);
                                  return std::string();
                              })
                              .has_value();
        // Neither the copy nor the new logs are cleaned up here, since the thread left behind may
        // still be using them.
        if (!done) {
            // The copy under its own name is removed by the next start; the main name was never touched.
            Tell("読み取れる内容を新しいデータベースに移すのを中止しました。\n" + m_strPath +
                     " は何も変えずに残してあります。Zembraxを終了します。",
                 false);
            return false;
        }
    } catch (const CDaoException& e) {
        exchange.RemoveFresh();
        const std::string folder = UnwritableFolder(exchange.Fresh());
        const bool full = e.m_nErrorCode == zb::jet::kErrDiskFull;
        // A full disk is named before an unwritable folder, and the engine's summary serves only
        // when neither applies. The advice below follows the same order and is left out in the
        // last case.
        const std::string why = full ? "ディスクの空き容量が足りません" : !folder.empty() ? folder : e.Summary();
        Tell("新しいデータベースを作れませんでした（" + why + "）。\n" + m_strPath + " は何も変えずに残してあります。\n" +
                 (full ? "空き容量を作るなどしてから" : !folder.empty() ? "フォルダに書き込めるようにしてから" : "") +
                 "Zembraxを起動し直してください。",
             true);
        logs.Remove();
        return false;
    }
    // A failed swap has already put the damaged file back, so the copy can go and the message can
    // say that nothing changed. After a good swap the logs are left alone, the damaged file's log
    // having moved with it.
    const std::string why = exchange.Swap(m_strAside);
    if (!why.empty()) {
        exchange.RemoveFresh();
        logs.Remove();
        Tell("新しいデータベースを " + m_strPath + " に置けませんでした（" + why + "）。\n" + m_strPath +
                 " は何も変えずに残してあります。Zembraxを起動し直してください。",
             true);
        return false;
    }
    Tell(ResultText(m_strPath, *kept, m_strAside), false);
    return true;
}

void CMainDbRecovery::Tell(const std::string& text, bool warning)
{
    // Reported before the box opens, so the text is on record even if the program is ended while
    // the box waits.
    m_app.m_errReporter.Report(ZB_HERE, kTrace, text, false);
    UserServices().MessageBox(text, "", MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}
