/*
 * Writes the rate-of-change setting into the numbered columns of a condition row and reads such a
 * row back over an existing setting. Both directions walk the same two tables, kBounds and kLists,
 * so writer and reader share each column number there. The four period columns go through
 * PeriodText and ReadPeriod instead, since their text also carries the mode.
 */
#include "screen/model/ScrCndToraku.h"

using namespace zb::scrcnd;

namespace {

constexpr size_t kDateLength = 10;

// Valid indexes run from 0 to nItems - 1, which FromRow checks before it stores one.
struct SListColumn {
    int nCol;
    int STorakuSetting::*pIndex;
    int nItems;
};

constexpr SListColumn kLists[] = {
    {12, &STorakuSetting::nKind1, 4},
    {13, &STorakuSetting::nKind2, 4},
    {14, &STorakuSetting::nMethod1, 3},
    {15, &STorakuSetting::nMethod2, 3},
};

struct SBoundColumn {
    int nCol;
    SBoundTexts STorakuSetting::*pBounds;
};

constexpr SBoundColumn kBounds[] = {
    {4, &STorakuSetting::rate},
    {6, &STorakuSetting::turnover},
    {16, &STorakuSetting::diff},
    {18, &STorakuSetting::volRate},
};

std::string PeriodText(int nMode, const CDateTime& date, int nDays)
{
    return nMode == 1 ? FormatDate(date) : std::to_string(nDays);
}

// A date (mode 1) or a day count (mode 0) by the text's length.
void ReadPeriod(const std::string& text, int nMaxDays, int& nMode, CDateTime& date, int* pDays)
{
    // A ten-character text that is no date still sets mode 1, and ReadDate then leaves the old
    // date in place.
    nMode = text.size() >= kDateLength ? 1 : 0;
    if (nMode == 0) {
        if (pDays)
            *pDays = LeadingIntIn(text, 0, nMaxDays);
    } else {
        ReadDate(text, date);
    }
}

} // namespace

CScrCndRow CScrCndToraku::ToRow(const STorakuSetting& s, const std::string& strName)
{
    CScrCndRow row(kType, strName, s.bBoard ? 0 : 1);
    // The blanks must go in first, or they would wipe the columns set below.
    row.Fill(1, 27, "");
    for (const SBoundColumn& c : kBounds)
        row.SetBounds(c.nCol, s.*c.pBounds);
    row.Set(8, PeriodText(s.nStart1Mode, s.dtStart1, s.nStart1Days));
    row.Set(9, PeriodText(s.nEnd1Mode, s.dtEnd1, s.nEnd1Days));
    row.Set(10, PeriodText(s.nStart2Mode, s.dtStart2, s.nStart2Days));
    row.Set(11, PeriodText(s.nEnd2Mode, s.dtEnd2, 0));
    for (const SListColumn& c : kLists)
        row.Set(c.nCol, std::to_string(s.*c.pIndex));
    return row;
}

void CScrCndToraku::FromRow(const CScrCndRow& row, bool bBoardEnabled, STorakuSetting& s)
{
    if (bBoardEnabled)
        s.bBoard = row.m_nSorce != 1;
    for (const SBoundColumn& c : kBounds)
        s.*c.pBounds = row.GetBounds(c.nCol);
    ReadPeriod(row.Get(8), 99, s.nStart1Mode, s.dtStart1, &s.nStart1Days);
    ReadPeriod(row.Get(9), 9999, s.nEnd1Mode, s.dtEnd1, &s.nEnd1Days);
    ReadPeriod(row.Get(10), 99, s.nStart2Mode, s.dtStart2, &s.nStart2Days);
    // No day count belongs to this end, so the null pointer drops the number and only the mode is
    // taken.
    ReadPeriod(row.Get(11), 0, s.nEnd2Mode, s.dtEnd2, nullptr);
    for (const SListColumn& c : kLists) {
        const std::string& text = row.Get(c.nCol);
        const int nIndex = LeadingInt(text);
        // An empty text would read as 0 and select the first item, so it is tested apart.
        if (!text.empty() && nIndex >= 0 && nIndex < c.nItems)
            s.*c.pIndex = nIndex;
    }
}
