/*
 * Applies group commands to the stocks selected on the board, by way of the regist table. Each
 * command takes its entries from SelectedEntries and works inside one transaction that is
 * committed at the end; a database error on the way is reported and makes the command return
 * false. SelDell and SelAllDel differ in how the group is chosen and in what they report, and
 * share DeleteSelected. Confirmations and summaries are shown outside the transaction, while the
 * question about duplicates is asked within it.
 */
#include "board/model/GroupRegist.h"

#include "app/model/ZembraxAppCore.h"
#include "board/model/ZembraxDocData.h"
#include "db/DaoRegist2.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"

#include <algorithm>
#include <memory>
#include <vector>

using zb::jet::RetryOnLocked;

namespace {

constexpr int kListed = 5;

// The pointers lead into the document's own m_BordData, so they hold only as long as that
// container is left unchanged.
std::vector<const CDownData*> SelectedEntries(const CZembraxDocData& doc)
{
    std::vector<const CDownData*> out;
    for (const CDownData& entry : doc.m_BordData) {
        if (entry.m_code.empty())
            break;
        if (entry.m_bSelected)
            out.push_back(&entry);
    }
    return out;
}

// "code:name" lines of the first five, then "...他\n(計%d件)\n" when there were more.
struct SListing {
    std::string strText;
    int nCount = 0;
    void Add(const CDownData& entry)
    {
        // The count rises for unprinted entries too, so that Text can give the total: seven
        // entries make five lines and a total of 7, while exactly five make no total line.
        if (nCount++ < kListed)
            strText += entry.m_code + ":" + entry.m_name + "\n";
    }
    std::string Text() const { return nCount > kListed ? strText + zb::Sprintf("...他\n(計%d件)\n", nCount) : strText; }
};

} // namespace

const std::string& CGroupRegist::GroupName(int nGroup) const
{
    // A number outside 0 to 19 takes the name at the nearer end instead of reading past the array:
    // 25 gives the name of group 19.
    return GetAppCore()->m_strGroupName[std::clamp(nGroup, 0, 19)];
}

std::string CGroupRegist::AddSummary(const SAddCounts& c)
{
    std::string strText = zb::Sprintf("%d件、追加しました。", c.nAdded);
    if (c.nOverwritten > 0)
        strText += zb::Sprintf("\n%d件、上書きしました。", c.nOverwritten);
    if (c.nSkipped > 0)
        strText += zb::Sprintf("\n%d件、スキップしました。", c.nSkipped);
    return strText;
}

bool CGroupRegist::SelAllAdd(int nGroup, const SRegistValues& values, const AskDuplicate& ask, SAddCounts* pCounts)
{
    CZembraxAppCore* pCore = GetAppCore();
    SAddCounts counts;
    try {
        CBusyScope busy;
        CDaoDatabase db;
        RetryOnLocked([&] { db.Open(pCore->m_strMdbPath); });
        // Declared after db and so destroyed before it, while the database object still exists.
        auto tr = RetryOnLocked([&] { return std::make_unique<CJetTransaction>(db); });
        CDaoRegist2 rs(&db);
        const int16_t notice = static_cast<int16_t>(nGroup);
        // New entries follow the highest index in use: after 7 the first one gets 8. The number
        // advances after a successful insert alone, so a duplicate uses none up.
        int nNext = rs.GetMaxIndex(notice) + 1;
        // Both flags live outside the loop, so an answer given with bAll settles later duplicates
        // without asking again.
        bool bStanding = false;
        bool bSkip = false;
        for (const CDownData* pEntry : SelectedEntries(m_doc)) {
            try {
                CRegistEntry::Insert(db, pEntry->m_code, nGroup, values, nNext);
                ++counts.nAdded;
                ++nNext;
                continue;
            } catch (const CDaoException& e) {
                // The insert itself is the test for a duplicate. Another error is thrown on to the
                // outer catch and ends the whole run before the commit.
                if (e.m_nErrorCode != zb::jet::kErrDuplicateKey)
                    throw;
            }
            if (!bStanding) {
                bool bAll = false;
                if (!ask(pEntry->m_code, bAll, bSkip)) {
                    // A break and not a return, so the renumbering and the commit below still run
                    // for the entries done so far.
                    counts.bStopped = true;
                    break;
                }
                bStanding = bAll;
            }
            if (bSkip) {
                ++counts.nSkipped;
            } else {
                CRegistEntry::Update(db, pEntry->m_code, nGroup, values);
                ++counts.nOverwritten;
            }
        }
        rs.RenumberIndex(notice);
        tr->Commit();
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxView::SelAllAdd", "");
        return false;
    }
    // Filled after the commit; on failure the caller's counts stay as they were.
    if (pCounts)
        *pCounts = counts;
    if (!counts.bStopped)
        UserServices().MessageBox(AddSummary(counts),
                                  zb::Sprintf("グループNO.%d:%sへの一括登録", nGroup, GroupName(nGroup).c_str()), MB_OK);
    pCore->GetGroupInfo();
    return true;
}

bool CGroupRegist::SelDell(int nGroup)
{
    const std::string strHeader = zb::Sprintf("　[グループNo：%d] %s", nGroup, GroupName(nGroup).c_str());
    if (UserServices().MessageBox(strHeader + "　から、ボードで選択している銘柄を削除します。", "銘柄削除",
                                  MB_OKCANCEL) != IDOK)
        return false;
    SListing deleted, missing;
    // The callback sorts entries into the two lists before the commit has happened, so the report
    // waits for the result: after a failure both lists are dropped unseen.
    if (!DeleteSelected(nGroup, "CZembraxView::SelDell",
                        [&](const CDownData& entry, bool bDeleted) { (bDeleted ? deleted : missing).Add(entry); }))
        return false;
    std::string strReport = deleted.nCount > 0 ? strHeader + "　から下記銘柄を削除しました。\n" + deleted.Text()
                                               : strHeader + "　から削除した銘柄はありません。\n";
    if (missing.nCount > 0)
        strReport += "\n\n" + strHeader + "　には下記銘柄は登録されていませんでした。\n" + missing.Text();
    UserServices().MessageBox(strReport, "銘柄削除結果", MB_OK);
    return true;
}

bool CGroupRegist::SelAllDel()
{
    // Read once ahead of the question, so the group named to the user is the one the stocks are
    // deleted from.
    const int nGroup = m_doc.m_nBordGroup;
    if (UserServices().MessageBox("現在表示している\n" +
                                      zb::Sprintf("　[グループNo：%d] %s", nGroup, GroupName(nGroup).c_str()) +
                                      "\nから、選択している銘柄を削除します。",
                                  "銘柄削除", MB_OKCANCEL) != IDOK)
        return false;
    // A stock the group does not hold deletes nothing and is passed over.
    return DeleteSelected(nGroup, "CZembraxView::OnSelAllDel", [](const CDownData&, bool) {});
}

bool CGroupRegist::DeleteSelected(int nGroup, const char* pszMethod,
                                  const std::function<void(const CDownData&, bool)>& onEntry)
{
    CZembraxAppCore* pCore = GetAppCore();
    try {
        CBusyScope busy;
        CDaoDatabase db;
        RetryOnLocked([&] { db.Open(pCore->m_strMdbPath); });
        auto tr = RetryOnLocked([&] { return std::make_unique<CJetTransaction>(db); });
        // Prepared once and bound anew for each entry; parameters count from 1.
        CJetStatement del = db.Prepare("DELETE FROM regist WHERE code = ? AND notice = ?");
        for (const CDownData* pEntry : SelectedEntries(m_doc)) {
            del.Bind(1, pEntry->m_code);
            del.Bind(2, nGroup);
            // A result of 0 rows means that the group did not hold the stock.
            onEntry(*pEntry, del.Execute() > 0);
        }
        tr->Commit();
        return true;
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, pszMethod, "");
        return false;
    }
}
