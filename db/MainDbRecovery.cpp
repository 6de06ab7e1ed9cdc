#include "db/MainDbRecovery.h"

#include "app/model/ZembraxAppCore.h"

#include "platform/DateTime.h"
#include "platform/DbException.h"
#include "platform/FolderFlush.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* kTrace = "CZembraxApp::CheckDataBase";
constexpr const char* kLogs[] = {"-wal", "-shm", "-journal"};

bool Exists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

void RemoveWithLogs(const std::string& path)
{
    ::unlink(path.c_str());
    for (const char* suffix : kLogs)
        ::unlink((path + suffix).c_str());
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

// The first findings of the engine's check, empty for "ok" (the check lists every page it
// finds wrong, and one damaged page leaves many unused).
std::string Summary(const std::string& check)
{
    if (check == "ok")
        return {};
    std::string out;
    int lines = 0;
    for (size_t at = 0; at < check.size();) {
        size_t end = check.find('\n', at);
        if (end == std::string::npos)
            end = check.size();
        const std::string line = check.substr(at, end - at);
        at = end + 1;
        if (line.empty() || line.rfind("***", 0) == 0)
            continue;
        if (++lines > 2)
            return out + " ほか";
        out += (out.empty() ? "" : "、") + line;
    }
    return out.empty() ? check : out;
}

} // namespace

CMainDbRecovery::CMainDbRecovery(CZembraxAppCore& app)
    : m_app(app), m_strPath(app.m_strMdbPath),
      m_strAside(app.m_strMdbPath + ".damaged-" + CDateTime::Now().Format("%Y%m%d-%H%M%S"))
{
}

std::string CMainDbRecovery::Damage(const std::string& path)
{
    try {
        CDaoDatabase db;
        db.Open(path, false, true);
        return Summary(db.QueryValue("PRAGMA quick_check").AsString());
    } catch (const CDaoException& e) {
        return e.m_nErrorCode == zb::jet::kErrUnrecognizedFormat ? e.m_strDescription : std::string();
    }
}

std::string CMainDbRecovery::QuestionText(const std::string& path, const std::string& damage, const std::string& aside)
{
    return "データベース " + path + " は壊れています。\n（検査で見つかった誤り: " + damage +
           "）\n\nこのままでは銘柄の検索やデータ収集などがエラー（エラー番号 3343）になります。\n\n"
           "［読み取れる内容で続ける］このファイルから読み取れるデータを表ごとに新しいデータベースへ移して起動します。"
           "壊れたファイルは " +
           aside +
           " として残します。\n"
           "［終了する］何も変えずに終了します。バックアップのコピーがあれば、それを " +
           path + " に置いてから起動してください。";
}

std::string CMainDbRecovery::ResultText(const std::string& path, const std::vector<SJetSalvagedTable>& tables,
                                        const std::string& aside)
{
    const std::string kept = "壊れたファイルは " + aside + " として残してあります。";
    if (tables.empty())
        return "データベース " + path + " からは何も読み取れませんでした（表の一覧が読めません）。\n"
               "新しい空のデータベースで起動します。" + kept +
               "\nバックアップのコピーがあれば、Zembraxを終了してから、それを " + path + " に置いてください。";
    std::string lost;
    for (const SJetSalvagedTable& t : tables) {
        if (t.m_bComplete)
            continue;
        lost += "  " + TableLabel(t.m_strName) +
                (t.m_nRows ? "：一部のみ、" + std::to_string(t.m_nRows) + " 行を移しました\n" : "：移せた行はありません\n");
    }
    if (lost.empty())
        return "データベース " + path + " の表はすべて読み取れました。内容を新しいデータベースに移して起動します。\n" + kept;
    const bool stocksLost = lost.find(TableLabel("code")) != std::string::npos;
    return "データベース " + path + " から読み取れたデータを新しいデータベースに移して起動します。\n"
           "次の表には読み取れないところがありました:\n" + lost + kept +
           "\n読み取れなかったデータはバックアップのコピーから戻せます。" +
           (stocksLost ? "銘柄名リストはデータ収集で作り直せます。" : "");
}

bool CMainDbRecovery::Offer(const std::string& damage)
{
    const int answer = UserServices().AskButtons(QuestionText(m_strPath, damage, m_strAside), "Zembrax",
                                                 {"終了する", "読み取れる内容で続ける"});
    m_app.m_errReporter.Report(ZB_HERE, kTrace, m_strPath + " is damaged: " + damage +
                                                     (answer == ANSWER_GO_ON ? " (salvaged)" : " (the user quit)"),
                               false);
    return answer == ANSWER_GO_ON && Salvage();
}

bool CMainDbRecovery::Salvage()
{
    const auto slash = m_strPath.rfind('/');
    const std::string fresh = m_strPath.substr(0, slash + 1) + "~" + m_strPath.substr(slash + 1) + ".salvage";
    RemoveWithLogs(fresh);
    std::vector<SJetSalvagedTable> tables;
    try {
        tables = CJetSalvage::CopyReadable(m_strPath, fresh);
    } catch (const CDaoException& e) {
        const std::string why = e.m_nErrorCode == zb::jet::kErrDiskFull ? "ディスクの空き容量が足りません"
                                                                          : e.Summary();
        Tell("新しいデータベースを作れませんでした（" + why + "）。\n" + m_strPath +
                 " は何も変えずに残してあります。\n空き容量を作るなどしてから、Zembraxを起動し直してください。",
             true);
        return false;
    }
    if (!Exchange(fresh))
        return false;
    Tell(ResultText(m_strPath, tables, m_strAside), false);
    return true;
}

bool CMainDbRecovery::Exchange(const std::string& fresh)
{
    if (Exists(m_strAside) || std::rename(m_strPath.c_str(), m_strAside.c_str()) != 0) {
        const std::string why = Exists(m_strAside) ? "同じ名前のファイルがあります" : std::strerror(errno);
        RemoveWithLogs(fresh);
        Tell(m_strPath + " を " + m_strAside + " に移せませんでした（" + why + "）。\n" + m_strPath +
                 " は何も変えずに残してあります。Zembraxを起動し直してください。",
             true);
        return false;
    }
    for (const char* suffix : kLogs)
        if (Exists(m_strPath + suffix))
            std::rename((m_strPath + suffix).c_str(), (m_strAside + suffix).c_str());
    if (std::rename(fresh.c_str(), m_strPath.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        std::rename(m_strAside.c_str(), m_strPath.c_str());
        for (const char* suffix : kLogs)
            if (Exists(m_strAside + suffix))
                std::rename((m_strAside + suffix).c_str(), (m_strPath + suffix).c_str());
        RemoveWithLogs(fresh);
        Tell("新しいデータベースを " + m_strPath + " に置けませんでした（" + why + "）。\n元のファイルはそのままです。",
             true);
        return false;
    }
    CFolderFlush::FlushFolderOf(m_strPath);
    return true;
}

void CMainDbRecovery::Tell(const std::string& text, bool warning)
{
    m_app.m_errReporter.Report(ZB_HERE, kTrace, text, false);
    UserServices().MessageBox(text, "", MB_OK | (warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}
