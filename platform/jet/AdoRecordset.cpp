/*
 * Translates an ADO lock type for CDaoRecordset: read-only locking opens a read-only snapshot, any
 * other a dynaset.
 */
#include "platform/jet/AdoRecordset.h"

void CAdoRecordset::Open(const std::string& sql, const std::vector<CJetValue>& params, int cursorType, int lockType)
{
    m_nCursorType = cursorType;
    m_nLockType = lockType;
    const bool readOnly = lockType == adLockReadOnly;
    CDaoRecordset::Open(readOnly ? dbOpenSnapshot : dbOpenDynaset, sql, readOnly ? dbReadOnly : 0, params);
}
