/*
 * Wraps a recordset that stays open on the memos of one stock and whose position is the current
 * memo. Writes go through that recordset, after which FindMemo reopens it and looks for the wanted
 * index, because a row's position can change with its date. Open must come first, as it sets the
 * code that new memos get. The static helpers format and check text without touching the records.
 */
#include "board/model/CoInfoMemos.h"

#include "platform/Text.h"

#include <algorithm>
#include <cstdio>

namespace {

// Newest first; memos of one day by the order they were written. The columns stand in the
// order the recordset binds them.
constexpr const char* kMemoSql =
    "SELECT [code], [date], [memo], [index] FROM [memo] WHERE [code] = ? ORDER BY [date] DESC, [index] DESC";

std::string Three(long n)
{
    return n >= 1000 || n < 0 ? std::string() : zb::Sprintf("%03ld", n);
}

size_t Utf8Len(unsigned char c)
{
    // The lead byte alone decides. A stray continuation byte (0x80 to 0xBF) counts as one, so the
    // caller still moves forward.
    return c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
}

} // namespace

void CCoInfoMemos::Open(const std::string& strCode)
{
    m_strCode = strCode;
    m_rs.Open(CDaoRecordset::dbOpenDynaset, kMemoSql, 0, {strCode});
    if (m_rs.GetRecordCount() > 0)
        m_rs.MoveFirst();
}

void CCoInfoMemos::Move(EMove move)
{
    if (GetCount() == 0)
        return;
    switch (move) {
    case kOldest:
        m_rs.MoveLast();
        break;
    case kOlder:
        if (!IsOldest())
            m_rs.MoveNext();
        break;
    case kNewer:
        if (!IsNewest())
            m_rs.MovePrev();
        break;
    case kNewest:
        m_rs.MoveFirst();
        break;
    }
}

void CCoInfoMemos::FindMemo(int32_t nIndex)
{
    // The query is run again so that count and order reflect the last write.
    Open(m_strCode);
    for (long n = 0; n < GetCount(); ++n) {
        m_rs.SetAbsolutePosition(n);
        if (m_rs.m_index == nIndex)
            return;
    }
    if (GetCount() > 0)
        m_rs.MoveFirst();
}

void CCoInfoMemos::Add(const CDateTime& date, const std::string& strText)
{
    m_rs.AddNew();
    m_rs.m_code = m_strCode;
    m_rs.m_date = date;
    m_rs.m_memo = strText;
    m_rs.Update();
    // The memo just written has the highest index of the stock.
    Open(m_strCode);
    // A memo with an earlier date does not land at the top of the list, so the index is sought
    // over all rows.
    int32_t nNewest = -1;
    for (long n = 0; n < GetCount(); ++n) {
        m_rs.SetAbsolutePosition(n);
        nNewest = std::max(nNewest, m_rs.m_index);
    }
    FindMemo(nNewest);
}

void CCoInfoMemos::Delete()
{
    const long nPos = GetPosition();
    const long nCount = GetCount();
    // Stays -1 when the only memo is deleted; the reopened list is then empty.
    int32_t nNext = -1;
    if (nCount > 1) {
        // The neighbour's index is noted while the row still exists: position 2 picks 1, the newer
        // memo, and position 0 picks 1, the older one. The move back matters because Delete
        // removes the row that is current.
        m_rs.SetAbsolutePosition(nPos > 0 ? nPos - 1 : nPos + 1);
        nNext = m_rs.m_index;
        m_rs.SetAbsolutePosition(nPos);
    }
    m_rs.Delete();
    FindMemo(nNext);
}

void CCoInfoMemos::Overwrite(const CDateTime& date, const std::string& strText)
{
    // Noted before the edit, since a new date can move the memo elsewhere in the list.
    const int32_t nIndex = m_rs.m_index;
    m_rs.Edit();
    m_rs.m_date = date;
    m_rs.m_memo = strText;
    m_rs.Update();
    FindMemo(nIndex);
}

std::string CCoInfoMemos::PageLabel(long nCount, long nPosition)
{
    if (nCount <= 0)
        return "000/000";
    // Of 5 memos, position 0 reads "005/005" and position 4 reads "001/005".
    return Three(nCount - nPosition) + "/" + Three(nCount);
}

CDateTime CCoInfoMemos::ParseDate(const std::string& strText)
{
    // Keeps out signs, which %d would accept.
    if (strText.find_first_not_of("0123456789/ ") != std::string::npos)
        return CDateTime::Invalid();
    int y = 0, m = 0, d = 0, nUsed = 0;
    // %n tells how much was consumed, trailing blanks included, so leftover text makes the sizes
    // differ.
    if (std::sscanf(strText.c_str(), " %d/%d/%d %n", &y, &m, &d, &nUsed) != 3 ||
        static_cast<size_t>(nUsed) != strText.size())
        return CDateTime::Invalid();
    // Counts the year as typed, since the number alone cannot tell "0024" from "24".
    const size_t nYearDigits = strText.find('/') - strText.find_first_not_of(' ');
    if (nYearDigits == 2)
        y += 2000;
    else if (nYearDigits != 4)
        return CDateTime::Invalid();
    return CDateTime(y, m, d);
}

size_t CCoInfoMemos::MemoBytes(const std::string& strText)
{
    size_t nBytes = 0;
    for (size_t nPos = 0; nPos < strText.size();) {
        // A sequence cut off at the end of the text is shortened to the bytes that are left.
        const size_t nLen = std::min(Utf8Len(static_cast<unsigned char>(strText[nPos])), strText.size() - nPos);
        if (nLen == 1) {
            ++nBytes;
        } else {
            const std::string_view ch(strText.data() + nPos, nLen);
            const std::string cp = zb::Utf8ToCp932(ch);
            // A lone "?" here stands for a character that CP932 lacks; a typed "?" is a single
            // byte and takes the branch above.
            nBytes += cp == "?" ? nLen : cp.size();
        }
        nPos += nLen;
    }
    return nBytes;
}

std::string CCoInfoMemos::WeekdayText(const CDateTime& date)
{
    static const char* const kDays[] = {"(日)", "(月)", "(火)", "(水)", "(木)", "(金)", "(土)"};
    if (!date.IsValid())
        return {};
    // Days count from 1 for Sunday, hence the shift.
    return kDays[date.GetDayOfWeek() - 1];
}
