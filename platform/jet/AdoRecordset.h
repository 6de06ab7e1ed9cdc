// A recordset in the role of an ADO recordset over the main database: the statement with its
// bound parameters, a cursor type and a lock type. Forward-only and static cursors with
// read-only locking give a read-only recordset; optimistic locking an updatable one.
// Setting a field starts the edit by itself, Update without changes does nothing, and a row
// added with AddNew/Update becomes the current row. Materialised like every recordset here.
#pragma once

#include "platform/jet/DaoRecordset.h"

class CAdoRecordset : public CDaoRecordset {
public:
    enum CursorType { adOpenForwardOnly = 0, adOpenKeyset = 1, adOpenDynamic = 2, adOpenStatic = 3 };
    enum LockType { adLockReadOnly = 1, adLockPessimistic = 2, adLockOptimistic = 3, adLockBatchOptimistic = 4 };

    explicit CAdoRecordset(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase) { m_bAdoBehaviour = true; }

    void Open(const std::string& sql, const std::vector<CJetValue>& params = {}, int cursorType = adOpenForwardOnly,
              int lockType = adLockReadOnly);

    CJetValue GetCollect(std::string_view name) const { return GetFieldValue(name); }
    CJetValue GetCollect(int index) const { return GetFieldValue(index); }
    void PutCollect(std::string_view name, const CJetValue& value) { SetFieldValue(name, value); }
    void PutCollect(int index, const CJetValue& value) { SetFieldValue(index, value); }
    int GetCursorType() const { return m_nCursorType; }
    int GetLockType() const { return m_nLockType; }

private:
    int m_nCursorType = adOpenForwardOnly;
    int m_nLockType = adLockReadOnly;
};
