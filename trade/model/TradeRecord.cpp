#include "trade/model/TradeRecord.h"

#include "platform/jet/JetStatement.h"

STradeRecord STradeRecord::FromRow(const CJetStatement& st)
{
    STradeRecord r;
    r.index = static_cast<int32_t>(st.GetInt64(0));
    r.date = st.IsNull(1) ? CDateTime::Invalid() : CDateTime(st.GetDouble(1));
    r.code = st.GetText(2);
    r.name = st.GetText(3);
    r.price = st.IsNull(4) ? 0.0 : st.GetDouble(4);
    r.unit = static_cast<int32_t>(st.GetInt64(5));
    r.kind = st.GetText(6);
    r.coefficient1 = st.GetDouble(7);
    r.coefficient2 = st.GetDouble(8);
    r.tax = st.GetText(9);
    r.ctaxratio = st.GetDouble(10);
    return r;
}
