/*
 * Brackets a copy into the fixed block of quote rows: ClearEntries runs first so that no old row
 * remains, ReportDropped last with the number of rows left out.
 */
#include "board/lists/model/ListCopy.h"

#include "db/DownData.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

namespace zb::lists {

void ClearEntries(CDownData* entries)
{
    for (int i = 0; i < kMaxEntries; ++i) {
        entries[i].Clear();
        entries[i].m_strDateTime.clear();
    }
}

void ReportDropped(int nDropped)
{
    if (nDropped > 0)
        UserServices().MessageBox(
            zb::Sprintf("%d件までコピーしました。残りの%d件はコピーしていません。", kMaxEntries, nDropped), "",
            MB_OK | MB_ICONINFORMATION);
}

} // namespace zb::lists
