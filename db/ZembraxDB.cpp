/*
 * Opens the main database on first need and runs statements, recordsets and the saved screening
 * conditions over one connection. Statements and recordsets start in CheckConnect, which keeps or
 * replaces that connection according to the requested mode; engine errors end in ReportEngineError
 * and reach the caller as false, null or 0. The ScrCnd methods keep rows of ScrCnd in step with a
 * combo box and, in most of them, a flag telling whether the box shows real names or only a
 * placeholder. Their true also covers a question the user declined, so it does not prove that
 * something was stored.
 */
#include "db/ZembraxDB.h"

#include "db/ScrCndUi.h"

#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"

#include <mutex>

namespace {

constexpr const char* kNone = "(なし)";

std::mutex g_askerMutex;
ScrCndNameAsker g_asker;

} // namespace

void SetScrCndNameAsker(ScrCndNameAsker asker)
{
    std::lock_guard lock(g_askerMutex);
    g_asker = std::move(asker);
}

bool AskScrCndName(std::string& name)
{
    // The asker is copied under the lock and called after its release, so a question left open
    // does not block SetScrCndNameAsker, and an asker may itself install another one without
    // locking the same mutex twice. An empty asker gives false.
    ScrCndNameAsker asker;
    {
        std::lock_guard lock(g_askerMutex);
        asker = g_asker;
    }
    return asker && asker(name);
}

CZembraxDB::CZembraxDB(std::string strProvider, std::string strDbPath)
    : m_strProvider(std::move(strProvider)), m_strDbPath(std::move(strDbPath))
{
    // No separator is added after the provider, so it has to bring its own semicolon: "P;" and
    // "a.mdb" give "P;Data Source=a.mdb;". The text serves reports and GetConnectionString; the
    // file itself is opened by m_strDbPath.
    m_strConnect = m_strProvider + "Data Source=" + m_strDbPath + ";";
}

CZembraxDB::~CZembraxDB() { ConnectClose(); }

void CZembraxDB::ReportEngineError(const CDaoException& e, int line, const char* func, const std::string& note)
{
    // A damaged file gets the plain words and the report of the engine's error.
    if (!DamagedFileAdvice(e).empty())
        ReportDaoException(&e, __FILE__, line, func, note);
    else
        ReportComError(CComError(E_FAIL, "Zembrax", e.m_strDescription), __FILE__, line, func, note);
}

// After opening with mode 3, a request for 1 keeps the connection; after opening with 1, a request
// for 3 replaces it. m_nMode changes only once the open succeeded, and after a failure m_pConnect
// is null, so the next call tries again whatever mode is remembered.
bool CZembraxDB::CheckConnect(int mode)
{
    // A connection that reads and writes serves every mode, so that the temporary tables of its
    // user stay where they are.
    if (m_pConnect && (m_nMode == mode || m_nMode == adModeReadWrite))
        return true;
    m_pConnect.reset(); // recordsets opened on the old connection keep it alive
    try {
        auto db = std::make_shared<CDaoDatabase>();
        db->Open(m_strDbPath, false, mode == adModeRead);
        m_pConnect = std::move(db);
        m_nMode = mode;
        return true;
    } catch (const CDaoException& e) {
        ReportEngineError(e, __LINE__, "CZembraxDB::CheckConnect", "Connect:" + m_strConnect);
        return false;
    }
}

bool CZembraxDB::ConnectClose()
{
    m_pConnect.reset();
    m_nMode = 0;
    return true;
}

std::shared_ptr<CDaoDatabase> CZembraxDB::GetConnection()
{
    return CheckConnect(adModeReadWrite) ? m_pConnect : nullptr;
}

bool CZembraxDB::ZBDBExecute(const std::string& sql, const std::vector<CJetValue>& params)
{
    if (!CheckConnect(adModeReadWrite))
        return false;
    try {
        m_pConnect->Execute(sql, params);
        return true;
    } catch (const CDaoException& e) {
        ReportEngineError(e, __LINE__, "CZembraxDB::ZBDBExecute", "sql:" + sql);
        return false;
    }
}

std::shared_ptr<CAdoRecordset> CZembraxDB::OpenRecordset(const std::string& sql, int cursorType, int mode,
                                                         const std::vector<CJetValue>& params)
{
    const int lock = mode == adModeRead ? CAdoRecordset::adLockReadOnly : CAdoRecordset::adLockOptimistic;
    return Open(sql, mode, cursorType, lock, adCmdTableDirect, params);
}

std::shared_ptr<CAdoRecordset> CZembraxDB::Open(const std::string& source, int mode, int cursorType, int lockType,
                                                int /*options*/, const std::vector<CJetValue>& params)
{
    if (!CheckConnect(mode))
        return nullptr;
    // Keeps the connection and its recordset in one object. The connection is declared first
    // because members are built in that order and destroyed in reverse: rs receives a pointer that
    // is already set and is gone before the connection is released.
    struct Holder {
        explicit Holder(std::shared_ptr<CDaoDatabase> db) : connection(std::move(db)), rs(connection.get()) {}
        std::shared_ptr<CDaoDatabase> connection;
        CAdoRecordset rs;
    };
    auto holder = std::make_shared<Holder>(m_pConnect);
    try {
        holder->rs.Open(source, params, cursorType, lockType);
        // Points at rs but shares the holder's reference count, so the caller's pointer keeps the
        // connection alive as well.
        return std::shared_ptr<CAdoRecordset>(holder, &holder->rs);
    } catch (const CDaoException& e) {
        ReportEngineError(e, __LINE__, "CZembraxDB::Open", "Sql:" + source);
        return nullptr;
    }
}

int CZembraxDB::IsExistedTable(const std::string& name)
{
    if (!CheckConnect(adModeReadWrite))
        return 0;
    try {
        // Counting gives a row even when nothing matches. Names compare without regard to ASCII
        // case, so "Bord" finds "bord"; temporary tables are not listed in sqlite_master and count
        // as absent.
        const CJetValue n = m_pConnect->QueryValue(
            "SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'view') AND name = ? COLLATE NOCASE", {name});
        return n.AsInt64() > 0 ? 1 : -2;
    } catch (const CDaoException& e) {
        ReportEngineError(e, __LINE__, "CZembraxDB::IsExistedTable", "name:" + name);
        return 0;
    }
}

// A board query that cannot be opened is a failure (0), not "the board has stocks".
int CZembraxDB::IsExistedBordData()
{
    const int exists = IsExistedTable("bord");
    if (exists != 1)
        return exists;
    auto rs = OpenRecordset("SELECT code FROM bord;", CAdoRecordset::adOpenForwardOnly, adModeRead);
    if (!rs)
        return 0;
    return rs->IsEOF() ? -1 : 1;
}

bool CZembraxDB::SupportedType(int type, const char* func)
{
    if (type >= 1 && type <= 5)
        return true;
    Report(__FILE__, __LINE__, func, "no support serch type:" + std::to_string(type), true);
    return false;
}

std::shared_ptr<CAdoRecordset> CZembraxDB::Lookup(int type, const std::string& name, int mode, const char*)
{
    // The name is bound as a parameter, so a quote typed into it stays part of the value.
    return OpenRecordset("SELECT * FROM ScrCnd WHERE type = ? AND name = ?", CAdoRecordset::adOpenForwardOnly, mode,
                         {type, name});
}

bool CZembraxDB::ScrCnd_ListLoad(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg)
{
    const char* func = "CZembraxDB::ScrCnd_ListLoad";
    auto rs = OpenRecordset("SELECT name FROM ScrCnd WHERE type = " + std::to_string(type) + ";",
                            CAdoRecordset::adOpenForwardOnly, adModeRead);
    if (!rs)
        return false;
    if (rs->IsEOF()) {
        // The placeholder is no stored condition; the flag set to false keeps ScrCnd_CndLoad from
        // looking it up.
        pBox->AddString(kNone);
        *pFlag = false;
    } else {
        for (rs->MoveFirst(); !rs->IsEOF(); rs->MoveNext())
            pBox->AddString(rs->GetCollect(0).AsString());
        *pFlag = true;
    }
    rs->Close();
    pBox->SetCurSel(0);
    if (!SupportedType(type, func))
        return false;
    pDlg->EnableCndButtons(*pFlag);
    return true;
}

bool CZembraxDB::ScrCnd_CndAdd(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg)
{
    const char* func = "CZembraxDB::ScrCnd_CndAdd";
    if (!pBox) {
        Report(__FILE__, __LINE__, func, "pBox == NULL", true);
        return false;
    }
    const int remembered = pBox->GetCurSel();
    std::string name;
    if (!AskScrCndName(name))
        return true;
    if (name.empty()) { // the table keeps no condition without a name
        UserServices().MessageBox("検索条件名を入力して下さい", "", MB_OK);
        return true;
    }
    auto rs = Lookup(type, name, adModeReadWrite, func);
    if (!rs)
        return false;
    if (!rs->IsEOF()) {
        UserServices().MessageBox("条件名「" + name + "」は既に同じ名前があり追加できません。\n削除するか、上書して下さい。",
                                  "", MB_OK);
        rs->Close();
        return true;
    }
    try {
        rs->AddNew();
    } catch (const CDaoException& e) {
        ReportEngineError(e, __LINE__, func, "Sql:SELECT * FROM ScrCnd");
        return false;
    }
    // The type is tested first, so the dialog is not asked to save for an unsupported one. The box
    // changes only after both succeeded.
    if (!SupportedType(type, func) || !pDlg->SaveCondition(*rs, name))
        return false;
    rs->Close();
    // The placeholder goes before the new name comes in, while the remembered index still fits.
    if (!*pFlag)
        pBox->DeleteString(remembered);
    pBox->AddString(name);
    // The new entry is found by its text, because a sorted box need not put it last.
    for (int i = 0; i < pBox->GetCount(); ++i) {
        if (pBox->GetLBText(i) == name) {
            pBox->SetCurSel(i);
            break;
        }
    }
    *pFlag = true;
    pDlg->EnableCndButtons(true);
    UserServices().MessageBox(name + "を検索条件に追加しました。", "", MB_OK);
    return true;
}

bool CZembraxDB::ScrCnd_CndDel(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg)
{
    const char* func = "CZembraxDB::ScrCnd_CndDel";
    if (!pBox) {
        Report(__FILE__, __LINE__, func, "pBox == NULL", true);
        return false;
    }
    const int index = pBox->GetCurSel();
    const std::string name = pBox->GetLBText(index);
    if (UserServices().MessageBox(name + "をリストから削除します。", "", MB_YESNO) != IDYES)
        return true;
    // The row goes first: when the statement fails, the entry stays in the list as well.
    if (!ZBDBExecute("DELETE FROM ScrCnd WHERE type = ? AND name = ?", {type, name}))
        return false;
    pBox->DeleteString(index);
    pBox->SetCurSel(0);
    // Deleting one of two names leaves a count of 1 and the flag as it was; deleting the only one
    // gives 0, so the placeholder returns and the buttons are disabled.
    if (pBox->GetCount() == 0) {
        pBox->AddString(kNone);
        pBox->SetCurSel(0);
        *pFlag = false;
        if (!SupportedType(type, func))
            return false;
        pDlg->EnableCndButtons(false);
    }
    UserServices().MessageBox(name + "をリストから削除しました。", "", MB_OK);
    return true;
}

bool CZembraxDB::ScrCnd_CndEdit(int type, IScrCndComboBox* pBox, IScrCndDialog* pDlg)
{
    const char* func = "CZembraxDB::ScrCnd_CndEdit";
    if (!pBox) {
        Report(__FILE__, __LINE__, func, "pBox == NULL", true);
        return false;
    }
    const std::string name = pBox->GetLBText(pBox->GetCurSel());
    if (UserServices().MessageBox(name + "に検索条件を上書きします。", "", MB_YESNO) != IDYES)
        return true;
    auto rs = Lookup(type, name, adModeReadWrite, func);
    if (!rs)
        return false;
    // The list can be older than the table, for example when the row was deleted through another
    // connection.
    if (rs->IsEOF()) {
        UserServices().MessageBox("条件名「" + name + "」がデータベースにありません。", "", MB_OK);
        rs->Close();
        return true;
    }
    if (!SupportedType(type, func) || !pDlg->SaveCondition(*rs, name))
        return false;
    UserServices().MessageBox(name + "に検索条件を上書きしました。", "", MB_OK);
    rs->Close();
    return true;
}

bool CZembraxDB::ScrCnd_CndLoad(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg)
{
    const char* func = "CZembraxDB::ScrCnd_CndLoad";
    if (!pBox) {
        Report(__FILE__, __LINE__, func, "pBox == NULL", true);
        return false;
    }
    // Only the placeholder is shown, so there is nothing to load; this false comes without a
    // report.
    if (!*pFlag)
        return false;
    const std::string name = pBox->GetLBText(pBox->GetCurSel());
    auto rs = Lookup(type, name, adModeRead, func);
    if (!rs)
        return false;
    if (rs->IsEOF()) {
        UserServices().MessageBox(name + "の条件は見つかりませんでした。", "", MB_OK);
        rs->Close();
        return true;
    }
    if (!SupportedType(type, func) || !pDlg->LoadCondition(*rs))
        return false;
    rs->Close();
    return true;
}
