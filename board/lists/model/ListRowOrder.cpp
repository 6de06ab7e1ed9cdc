/*
 * Maps list rows to recordset rows: Reset fills m_order with 0 to n-1, Sort rearranges it, and
 * Value looks the record up through it. Value and Sort both move the recordset's current record,
 * so other users of it must position it again. After the recordset is closed or reopened, Reset
 * has to run before rows are read.
 */
#include "board/lists/model/ListRowOrder.h"

#include "platform/jet/DaoRecordset.h"

#include <algorithm>
#include <numeric>

namespace {

int Rank(const CJetValue& v)
{
    switch (v.GetKind()) {
    case CJetValue::Kind::Null: return 0;
    case CJetValue::Kind::Integer:
    case CJetValue::Kind::Real: return 1;
    case CJetValue::Kind::Text: return 2;
    default: return 3;
    }
}

bool Less(const CJetValue& a, const CJetValue& b)
{
    const int ra = Rank(a);
    const int rb = Rank(b);
    if (ra != rb)
        return ra < rb;
    if (ra == 1) {
        // Two integers are compared as such because a double cannot tell 9007199254740992 from
        // 9007199254740993.
        if (a.GetKind() == CJetValue::Kind::Integer && b.GetKind() == CJetValue::Kind::Integer)
            return a.AsInt64() < b.AsInt64();
        return a.AsDouble() < b.AsDouble();
    }
    if (ra >= 2)
        return a.AsString() < b.AsString();
    return false;
}

} // namespace

void CListRowOrder::Reset(CDaoRecordset* pRS)
{
    m_pRS = pRS && pRS->IsOpen() ? pRS : nullptr;
    const int n = m_pRS ? static_cast<int>(m_pRS->GetRecordCount()) : 0;
    m_order.resize(n);
    std::iota(m_order.begin(), m_order.end(), 0);
    m_selected.assign(n, 0);
}

const CJetValue& CListRowOrder::Value(int nRow, int f) const
{
    const long nRecord = m_order[nRow];
    if (m_pRS->GetAbsolutePosition() != nRecord)
        m_pRS->SetAbsolutePosition(nRecord);
    return m_pRS->GetFieldRef(f);
}

void CListRowOrder::Sort(int f, bool bAscending)
{
    if (m_order.empty())
        return;
    // The values stay where the recordset holds them; the sort compares them in place.
    std::vector<const CJetValue*> keys(m_order.size());
    m_pRS->MoveFirst();
    // Keys are indexed by recordset row, the numbers m_order holds, so an earlier sort does not
    // disturb them.
    for (size_t r = 0; r < keys.size(); ++r, m_pRS->MoveNext())
        keys[r] = &m_pRS->GetFieldRef(f);
    std::stable_sort(m_order.begin(), m_order.end(), [&](int a, int b) {
        // Descending swaps the arguments instead of reversing the result, which keeps equal rows
        // in their earlier order.
        return bAscending ? Less(*keys[a], *keys[b]) : Less(*keys[b], *keys[a]);
    });
}
