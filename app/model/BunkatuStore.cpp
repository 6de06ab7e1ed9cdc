/*
 * Turns the downloaded buffer into checked rows and puts them in place of the content of table
 * bunkatu. The rows are read before the database is opened, then their number is compared with the
 * stored count to refuse, ask or go on. Deleting and inserting share one transaction, so the old
 * rows are given up only with the commit. Refusals leave their text in m_strRefusal, while
 * database errors end in the catch block and are reported there.
 */
#include "app/model/BunkatuStore.h"

#include "app/model/DecimalText.h"
#include "core/ErrorReporter.h"
#include "platform/DateTime.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"
#include "web/ExtraDataBuf.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr const char* kFunc = "CZembraxApp::DwownLoadBunkatuCsv";

struct SSplitRow {
    std::string strCode;
    std::string strDate;     // as listed, for reports
    double dDate = 0.0;
    std::string strRatio1, strRatio2;
};

// The split date of a list line; '-' and '.' separators are read like '/'.
CDateTime ParseListDate(std::string strText)
{
    // Works on a copy, so the row keeps the date as listed for error reports.
    std::replace(strText.begin(), strText.end(), '-', '/');
    std::replace(strText.begin(), strText.end(), '.', '/');
    return CDateTime::Parse(strText);
}

// The list's usable rows; nNoCode counts the dated rows dropped for want of a code.
std::vector<SSplitRow> ReadRows(CExtraDataBuf& buf, int& nNoCode)
{
    std::vector<SSplitRow> rows;
    nNoCode = 0;
    const int nRows = buf.GetNowSize();
    for (int i = 0; i < nRows; ++i) {
        SSplitRow row;
        row.strCode = buf.GetData(0, i);
        row.strDate = buf.GetData(1, i);
        const CDateTime date = ParseListDate(row.strDate);
        // The date is tested before the code, so a line without a valid date is dropped uncounted,
        // even if its code is empty too.
        if (!date.IsValid())
            continue;
        if (row.strCode.empty()) {
            ++nNoCode;
            continue;
        }
        row.dDate = date.GetDate();
        row.strRatio1 = buf.GetData(2, i);
        row.strRatio2 = buf.GetData(3, i);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace

CBunkatuStore::CBunkatuStore(std::string strMdbPath, CErrorReporter& reporter)
    : m_reporter(reporter), m_strMdbPath(std::move(strMdbPath))
{
}

std::string CBunkatuStore::ShortListQuestion(int nRows, int64_t nStored)
{
    return zb::Sprintf("取得した分割データは%d件で、保存済みの%lld件の半分に足りません。\n"
                       "分割データを取得したデータで置き換えますか？",
                       nRows, static_cast<long long>(nStored));
}

std::string CBunkatuStore::ShortListRefusal(int nRows, int64_t nStored)
{
    return zb::Sprintf("取得した分割データは%d件で、保存済みの%lld件の半分に足りません。分割データは更新しませんでした。",
                       nRows, static_cast<long long>(nStored));
}

bool CBunkatuStore::StoreBunkatu(CExtraDataBuf& buf, const ProgressFn& setProgress, bool bQuiet)
{
    // Cleared first, so that a refusal from an earlier call cannot outlive a later success or
    // database failure.
    m_strRefusal.clear();
    int nNoCode = 0;
    const std::vector<SSplitRow> rows = ReadRows(buf, nNoCode);
    if (nNoCode > 0)
        m_reporter.Report(ZB_HERE, kFunc, zb::Sprintf("コードのない分割データ%d件を読み飛ばしました。", nNoCode), false);
    // Points at the row being inserted, for the catch block's note; null outside the insert loop.
    const SSplitRow* pCurrent = nullptr;
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        const int64_t nStored = db.QueryValue("SELECT count(*) FROM bunkatu").AsInt64();
        // Handled apart from the short list: with an empty table 0 * 2 < 0 is false, and the code
        // below would go on with nothing to insert.
        if (rows.empty()) {
            m_strRefusal = "分割データがありません。分割データは更新しませんでした。";
            m_reporter.Report(ZB_HERE, kFunc, m_strRefusal, !bQuiet);
            return false;
        }
        // A much shorter list may be a broken download or a service that dropped old splits:
        // the user decides.
        if (static_cast<int64_t>(rows.size()) * 2 < nStored) {
            // Set before the question, so that answering No leaves the reason for Refusal(); only
            // Yes clears it again.
            m_strRefusal = ShortListRefusal(static_cast<int>(rows.size()), nStored);
            if (bQuiet) {
                m_reporter.Report(ZB_HERE, kFunc, m_strRefusal, false);
                return false;
            }
            if (UserServices().MessageBox(ShortListQuestion(static_cast<int>(rows.size()), nStored), "",
                                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return false;
            m_strRefusal.clear();
        }
        // Opened after the question, so no transaction stays open while the user decides.
        CJetTransaction tr(db);
        db.Execute("DELETE FROM bunkatu");
        // The existence test sees the rows inserted so far, which is why the first line of a
        // repeated code and date wins.
        CJetStatement ins = db.Prepare(
            "INSERT INTO bunkatu (code, \"date\", ratio1, ratio2) SELECT ?1, ?2, ?3, ?4"
            " WHERE NOT EXISTS (SELECT 1 FROM bunkatu WHERE code = ?1 AND \"date\" = ?2)");
        std::string strShown;
        for (const SSplitRow& row : rows) {
            pCurrent = &row;
            // Lets the windows handle events during a long insert; their handlers run while the
            // transaction is still open.
            UserServices().PumpEvents();
            ins.Bind(1, row.strCode);
            ins.Bind(2, CJetValue::Date(row.dDate));
            ins.Bind(3, zb::AtofClassic(row.strRatio1));
            ins.Bind(4, zb::AtofClassic(row.strRatio2));
            ins.Execute();
            // strShown holds the last code shown, so consecutive rows of one code update the
            // progress text once.
            if (row.strCode != strShown && setProgress) {
                setProgress("分割データ保存中:" + row.strCode);
                strShown = row.strCode;
            }
        }
        // A failure of the commit belongs to no single row, so the note must not name the last
        // one.
        pCurrent = nullptr;
        tr.Commit();
    } catch (const CDaoException& e) {
        const std::string strNote = pCurrent ? pCurrent->strCode + ":" + pCurrent->strDate + " "
                                                   + pCurrent->strRatio1 + "," + pCurrent->strRatio2
                                             : std::string();
        if (setProgress)
            setProgress("");
        m_reporter.ReportDaoException(&e, ZB_HERE, kFunc, strNote, !bQuiet);
        return false;
    }
    if (setProgress)
        setProgress("");
    return true;
}
