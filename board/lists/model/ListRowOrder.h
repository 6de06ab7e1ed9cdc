// The rows of a list over an open recordset in the order the list shows them, with the user's
// selection. The recordset keeps the values; a sort only reorders the row numbers, stably, so
// rows with equal values keep their order and the selection follows its rows.
#pragma once

#include "platform/jet/JetValue.h"

#include <cstdint>
#include <vector>

class CDaoRecordset;

class CListRowOrder {
public:
    // Takes the recordset's rows in its order, none selected (nullptr or closed: no rows).
    void Reset(CDaoRecordset* pRS);
    int GetCount() const { return static_cast<int>(m_order.size()); }
    // The recordset row shown at a list row.
    int RecordOf(int nRow) const { return m_order[nRow]; }
    // The value of field f at a list row (the recordset moves there).
    const CJetValue& Value(int nRow, int f) const;

    // Stable sort by field f: Null first, then numbers, then texts (byte order), then blobs.
    void Sort(int f, bool bAscending);

    bool IsSelected(int nRow) const { return m_selected[m_order[nRow]] != 0; }
    void SetSelected(int nRow, bool bSelected) { m_selected[m_order[nRow]] = bSelected ? 1 : 0; }

private:
    CDaoRecordset* m_pRS = nullptr;
    std::vector<int> m_order;          // list row -> recordset row
    std::vector<uint8_t> m_selected;   // by recordset row
};
