// The memos of one stock in the company window: newest first, one of them current, with
// paging, adding, deleting and overwriting. The records stay open while a stock is shown;
// every query binds the code, and a failed write leaves the memos closed (IsOpen false) until
// the stock is shown again.
#pragma once

#include "db/DaoMemo.h"
#include "platform/DateTime.h"

#include <string>

class CCoInfoMemos {
public:
    // The longest memo in CP932 bytes.
    static constexpr size_t kMaxMemoBytes = 64000;
    enum EMove { kOldest, kOlder, kNewer, kNewest };

    // Opens the memos of a code; the newest is current. Throws CDaoException.
    void Open(const std::string& strCode);
    void Close() { m_rs.Close(); }
    bool IsOpen() const { return m_rs.IsOpen(); }

    long GetCount() const { return IsOpen() ? m_rs.GetRecordCount() : 0; }
    // 0 for the newest memo; -1 without one.
    long GetPosition() const { return IsOpen() && GetCount() > 0 ? m_rs.GetAbsolutePosition() : -1; }
    bool IsOldest() const { return GetPosition() + 1 >= GetCount(); }
    bool IsNewest() const { return GetPosition() <= 0; }
    // The current memo (valid while GetCount() > 0).
    const CDaoMemo& Current() const { return m_rs; }

    void Move(EMove move);
    // Reopens the memos and makes the memo of that index current (the newest when it is gone).
    void FindMemo(int32_t nIndex);

    // Writes; each throws CDaoException. Add makes the new memo current; Delete the next older
    // one when the newest was deleted, else the next newer one; Overwrite keeps the memo current.
    void Add(const CDateTime& date, const std::string& strText);
    void Delete();
    void Overwrite(const CDateTime& date, const std::string& strText);

    // "n/count" with n counted from the oldest (1) to the newest (count), each with three
    // digits; a number of 1000 or more is left empty.
    static std::string PageLabel(long nCount, long nPosition);
    // The memo date typed by the user: "yy/mm/dd" (20yy) or "yyyy/mm/dd"; invalid otherwise.
    static CDateTime ParseDate(const std::string& strText);
    // The memo's size as the limit counts it: CP932 bytes, and the UTF-8 bytes of a character
    // that CP932 cannot hold.
    static size_t MemoBytes(const std::string& strText);
    // "(日)" to "(土)" for a valid date, empty otherwise.
    static std::string WeekdayText(const CDateTime& date);

private:
    mutable CDaoMemo m_rs;
    std::string m_strCode;
};
