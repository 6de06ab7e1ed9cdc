/*
 * Changes the board's entries in place according to the selection flag that each entry carries.
 * Deleting and moving first build the new list in a separate vector and then copy it back over the
 * array. Moving on a group's board may also write the order to table regist, and does so before
 * the board changes. The in-use range is taken from the entries themselves, up to the first empty
 * code, so it does not depend on m_NameCount.
 */
#include "board/model/BordSelection.h"

#include "app/model/Clipboard.h"
#include "app/model/ZembraxAppCore.h"
#include "board/model/ZembraxDocData.h"
#include "db/DownData.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"

#include <algorithm>
#include <memory>
#include <unordered_map>

using zb::jet::RetryOnLocked;

namespace {
constexpr int kMaxEntries = CZembraxDocData::kMaxEntries;
}

int CBordSelection::EntriesInUse() const
{
    int n = 0;
    // The bound is tested first, so a full board ends the loop without reading past the array.
    while (n < kMaxEntries && !m_doc.m_BordData[n].m_code.empty())
        ++n;
    return n;
}

void CBordSelection::SelectAll()
{
    for (int n = 0, nUsed = EntriesInUse(); n < nUsed; ++n)
        m_doc.m_BordData[n].m_bSelected = true;
}

void CBordSelection::SelectNone()
{
    for (int n = 0, nUsed = EntriesInUse(); n < nUsed; ++n)
        m_doc.m_BordData[n].m_bSelected = false;
}

void CBordSelection::SelectInvert()
{
    for (int n = 0, nUsed = EntriesInUse(); n < nUsed; ++n)
        m_doc.m_BordData[n].m_bSelected = !m_doc.m_BordData[n].m_bSelected;
}

int CBordSelection::DragModeOf(bool bShift, bool bCtrl)
{
    // Both keys together must be tested first, or Ctrl alone would win and give 3.
    if (bShift && bCtrl)
        return 4;
    if (bCtrl)
        return 3;
    return bShift ? 2 : 1;
}

// The caller keeps nDragMode for the length of the drag, since a plain press rewrites it here.
bool CBordSelection::ApplyDrag(CDownData& entry, int& nDragMode)
{
    const bool bWas = entry.m_bSelected;
    switch (nDragMode) {
    case 1:
        entry.m_bSelected = !entry.m_bSelected;
        // The first tile decides for the rest: pressing an unselected tile selects it and goes on
        // as 2, pressing a selected one goes on as 3.
        nDragMode = entry.m_bSelected ? 2 : 3;
        break;
    case 2:
        entry.m_bSelected = true;
        break;
    case 3:
        entry.m_bSelected = false;
        break;
    case 4:
        // Flips on each call, so calling it twice for the same tile undoes the change.
        entry.m_bSelected = !entry.m_bSelected;
        break;
    default:
        break;
    }
    return entry.m_bSelected != bWas;
}

std::string CBordSelection::SelectedCodes(int* pCount) const
{
    std::string strText;
    int nCount = 0;
    for (int n = 0, nUsed = EntriesInUse(); n < nUsed; ++n) {
        if (m_doc.m_BordData[n].m_bSelected) {
            // CBordFill::CheckPasteText can read this form back: it drops the carriage returns and
            // splits at the line feeds.
            strText += m_doc.m_BordData[n].m_code + "\r\n";
            ++nCount;
        }
    }
    if (pCount)
        *pCount = nCount;
    return strText;
}

int CBordSelection::SelCopy() const
{
    int nCount = 0;
    const std::string strText = SelectedCodes(&nCount);
    // With nothing selected, an empty text still goes to the clipboard and the count is 0.
    return CAppClipboard::ToClip(strText) ? nCount : -1;
}

void CBordSelection::SelBordDel()
{
    // The codes are collected before the array is cleared, as they are gone from the board
    // afterwards.
    const std::string strText = SelectedCodes(nullptr);
    std::vector<CDownData> kept;
    for (int n = 0, nUsed = EntriesInUse(); n < nUsed; ++n) {
        if (!m_doc.m_BordData[n].m_bSelected)
            kept.push_back(m_doc.m_BordData[n]);
    }
    // The whole array is reset first. With 3 of 10 entries removed, old entries 7 to 9 would
    // otherwise still count as in use.
    for (CDownData& entry : m_doc.m_BordData)
        entry = CDownData();
    std::copy(kept.begin(), kept.end(), m_doc.m_BordData.begin());
    // The board follows the new array whether or not the clipboard takes the codes.
    m_doc.m_NameCount = static_cast<int>(kept.size());
    // With the flag off, a later move cannot save this shortened list as the group's order.
    m_doc.m_bGroupBord = false;
    m_doc.m_strBordTitle = "削除後のリスト";
    CAppClipboard::ToClip(strText);
}

// Works on positions only. With 6 entries, 1 and 3 selected and target 4, the others are 0, 2, 4,
// 5 and nBefore is 2, so the block goes in at 2 and the order is 0, 2, 1, 3, 4, 5.
std::vector<int> CBordSelection::MoveOrder(const std::vector<bool>& selected, int nTarget, int* pInsert)
{
    const int nCount = static_cast<int>(selected.size());
    std::vector<int> moved, others;
    int nBefore = 0;
    for (int n = 0; n < nCount; ++n) {
        if (selected[n]) {
            moved.push_back(n);
            nBefore += n < nTarget;
        } else {
            others.push_back(n);
        }
    }
    // The target counts all entries but the insertion point counts only the unselected ones, so
    // selected entries before the target are subtracted. The lower limit catches a negative
    // target.
    const int nInsert = nTarget < nCount ? std::max(nTarget - nBefore, 0) : static_cast<int>(others.size());
    std::vector<int> order(others.begin(), others.begin() + nInsert);
    order.insert(order.end(), moved.begin(), moved.end());
    order.insert(order.end(), others.begin() + nInsert, others.end());
    if (pInsert)
        *pInsert = nInsert;
    return order;
}

CBordSelection::EMove CBordSelection::SelBordMove(int nTarget)
{
    const int nUsed = EntriesInUse();
    std::vector<bool> selected(nUsed);
    for (int n = 0; n < nUsed; ++n)
        selected[n] = m_doc.m_BordData[n].m_bSelected;
    if (nTarget < 0 || std::find(selected.begin(), selected.end(), true) == selected.end())
        return EMove::kNone;

    CZembraxAppCore* pCore = GetAppCore();
    bool bSave = false;
    // The first move after loading a group asks. Yes leads to saving, and later moves then save
    // without asking; no gives up the group flag, so later moves neither ask nor save.
    if (m_doc.m_bGroupBord && m_doc.m_bGroupOrder) {
        const std::string& strName = pCore->m_strGroupName[std::clamp(m_doc.m_nBordGroup, 0, 19)];
        bSave = UserServices().MessageBox("グループ:" + strName + "に移動後の順番を保存しますか？", "移動保存",
                                          MB_YESNO) == IDYES;
        if (!bSave)
            m_doc.m_bGroupBord = false;
    } else if (m_doc.m_bGroupBord) {
        bSave = true;
    }

    const std::vector<int> order = MoveOrder(selected, nTarget, nullptr);
    std::vector<CDownData> moved;
    moved.reserve(order.size());
    for (int n : order)
        moved.push_back(m_doc.m_BordData[n]);
    if (bSave) {
        std::vector<std::string> codes;
        for (const CDownData& entry : moved)
            codes.push_back(entry.m_code);
        // Saving comes before the board is written, so a failure can return with the old order
        // still shown. m_bGroupOrder also stays set then, and the next move asks again.
        if (!SaveGroupOrder(codes))
            return EMove::kFailed;
        m_doc.m_bGroupOrder = false;
    } else {
        m_doc.m_bGroupBord = false;
        m_doc.m_strBordTitle = zb::Sprintf("%d件移動しました", static_cast<int>(std::count(selected.begin(),
                                                                                         selected.end(), true)));
    }
    // The new list holds the same entries in another order, so it covers exactly the range in use
    // and m_NameCount stays right.
    std::copy(moved.begin(), moved.end(), m_doc.m_BordData.begin());
    return EMove::kMoved;
}

bool CBordSelection::SaveGroupOrder(const std::vector<std::string>& codes)
{
    CZembraxAppCore* pCore = GetAppCore();
    const int nGroup = m_doc.m_nBordGroup;
    std::unordered_map<std::string, int> place;
    // If a code occurs twice, emplace keeps its first position.
    for (size_t i = 0; i < codes.size(); ++i)
        place.emplace(codes[i], static_cast<int>(i));
    try {
        CDaoDatabase db;
        RetryOnLocked([&] { db.Open(pCore->m_strMdbPath); });
        // Begun before the rows are read, so reading and renumbering belong to one transaction.
        auto tr = RetryOnLocked([&] { return std::make_unique<CJetTransaction>(db); });
        std::vector<std::string> rows;
        CJetStatement query = db.Prepare("SELECT regist.code FROM regist WHERE regist.notice = ? "
                                         "ORDER BY regist.\"index\"");
        query.Bind(1, nGroup);
        // All codes are collected before the first update, because the updates change the column
        // this query sorts by.
        while (query.Step())
            rows.push_back(query.GetText(0));
        if (rows.empty()) {
            UserServices().MessageBox(
                zb::Sprintf("ｸﾞﾙｰﾌﾟNo.%d\n%s\nには登録銘柄は在りません", nGroup, m_doc.m_strBordTitle.c_str()),
                "グループ呼出", MB_OK);
            // A group without rows is not a failure: the caller goes on and moves the entries on
            // the board.
            return true;
        }
        CJetStatement update = db.Prepare("UPDATE regist SET \"index\" = ? WHERE code = ? AND notice = ?");
        // Numbers for stocks not on the board start after the last board position. With 3 codes on
        // the board and 5 rows in the group, the board's stocks get 0 to 2 and the others 3 and 4,
        // in their former order.
        int nRest = static_cast<int>(codes.size());
        for (const std::string& code : rows) {
            const auto it = place.find(code);
            update.Bind(1, it != place.end() ? it->second : nRest++);
            update.Bind(2, code);
            update.Bind(3, nGroup);
            update.Execute();
        }
        tr->Commit();
        return true;
    } catch (const CDaoException& e) {
        pCore->m_errReporter.ReportDaoException(&e, ZB_HERE, "CZembraxView::OnSelbordmove", "");
        return false;
    }
}
