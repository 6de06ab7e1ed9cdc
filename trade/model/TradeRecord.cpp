#include "trade/model/TradeRecord.h"

#include "platform/jet/JetStatement.h"

#include <sqlite3.h>

STradeRecord STradeRecord::FromRow(const CJetStatement& st)
{
    STradeRecord r;
    r.index = static_cast<int32_t>(st.GetInt64(0));
    r.date = st.IsNull(1) ? CDateTime::Invalid() : CDateTime(st.GetDouble(1));
    r.code = st.GetText(2);
    r.name = st.GetText(3);
    // A number column keeps what it was given when that is no number: such a price is kept as
    // its text, never read as 0.
    const int priceType = sqlite3_column_type(st.Handle(), 4);
    if (priceType == SQLITE_TEXT || priceType == SQLITE_BLOB) {
        r.priceText = st.GetText(4);
    } else {
        r.price = st.IsNull(4) ? 0.0 : st.GetDouble(4);
    }
    r.unit = static_cast<int32_t>(st.GetInt64(5));
    r.kind = st.GetText(6);
    r.coefficient1 = st.GetDouble(7);
    r.coefficient2 = st.GetDouble(8);
    r.tax = st.GetText(9);
    r.ctaxratio = st.GetDouble(10);
    return r;
}
