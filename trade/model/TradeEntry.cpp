#include "trade/model/TradeEntry.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/jet/DaoDatabase.h"

#include <cstdlib>
#include <string_view>

namespace {

// A whole number of lo..hi.
bool ParseWithin(const std::string& text, int64_t lo, int64_t hi, int64_t& value)
{
    return CTradeMoney::ParseUnits(text, 0, value) && value >= lo && value <= hi;
}

size_t CountChars(const std::string& utf8)
{
    size_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

} // namespace

double CTradeEntry::CTaxRateOn(const CDateTime& day)
{
    if (day < CDateTime(2014, 4, 1))
        return 5;
    if (day < CDateTime(2019, 10, 1))
        return 8;
    return 10;
}

void CTradeEntry::SetNewTrade(int nTable, const CDateTime& today, const std::string& code, const std::string& name)
{
    m_stored.reset();
    m_nIndex = 0;
    m_nTable = nTable;
    m_strDate = today.Format("%Y/%m/%d");
    m_strCode = code;
    m_strName = name;
    m_strPrice = "1";
    m_strShares = "1";
    m_strCoef1 = "0";
    m_strCoef2 = "0";
    m_strCTax = CTradeMoney::FormatStored(CTaxRateOn(today), false);
    m_nTaxChoice = TAX_DECLARED;
    m_nBuySell = BUY;
    MarkShown();
}

void CTradeEntry::SetTrade(const STradeRecord& r)
{
    m_stored = r;
    m_nIndex = r.index;
    m_nTable = r.group;
    m_strDate = r.date.Format("%Y/%m/%d");
    m_strCode = r.code;
    m_strName = r.name;
    m_strPrice = r.priceText ? *r.priceText : CTradeMoney::FormatStored(r.price, false);
    m_strShares = std::to_string(r.unit < 0 ? -static_cast<int64_t>(r.unit) : r.unit);
    m_strCoef1 = CTradeMoney::FormatStored(r.coefficient1, false);
    m_strCoef2 = CTradeMoney::FormatStored(r.coefficient2, false);
    m_strCTax = CTradeMoney::FormatStored(r.ctaxratio, false);
    m_nTaxChoice = r.tax == "源泉" ? TAX_WITHHELD : r.tax == "申告" ? TAX_DECLARED : TAX_NONE;
    m_nBuySell = r.kind == STradeRecord::kBuy ? BUY : r.kind == STradeRecord::kSell ? SELL : KIND_NONE;
    MarkShown();
}

CTradeEntry::SFields CTradeEntry::Fields() const
{
    return {m_strDate, m_strCode,  m_strName, m_strPrice,   m_strShares,
            m_strCoef1, m_strCoef2, m_strCTax, m_nTaxChoice, m_nBuySell};
}

void CTradeEntry::MarkShown() { m_shown = Fields(); }

void CTradeEntry::Stored(const STradeRecord& r)
{
    m_stored = r;
    MarkShown();
}

std::string CTradeEntry::NormaliseName(const std::string& name)
{
    std::string_view rest = name;
    while (!rest.empty()) {
        if (rest.front() == ' ')
            rest.remove_prefix(1);
        else if (rest.starts_with("\u3000"))
            rest.remove_prefix(3);
        else
            return name;
    }
    return std::string();
}

std::string CTradeEntry::LookupName(CDaoDatabase& db, const std::string& code)
{
    const CJetValue name = db.QueryValue("SELECT name FROM code WHERE code = ?", {CJetValue(code)});
    return name.IsNull() ? kUnknownName : name.AsString();
}

bool CTradeEntry::Check(STradeRecord& out, std::string& strError, unsigned* pColumns, EField* pBadField) const
{
    // A field of a stored trade that still shows its stored value keeps that value as it is,
    // in or out of the entry's ranges; a new trade takes every field as typed.
    const bool bNew = !m_stored;
    const auto edited = [bNew](const std::string& now, const std::string& shown) { return bNew || now != shown; };
    const bool bDate = edited(m_strDate, m_shown.date), bCode = edited(m_strCode, m_shown.code);
    const bool bName = edited(m_strName, m_shown.name), bPrice = edited(m_strPrice, m_shown.price);
    const bool bShares = edited(m_strShares, m_shown.shares), bCoef1 = edited(m_strCoef1, m_shown.coef1);
    const bool bCoef2 = edited(m_strCoef2, m_shown.coef2), bCTax = edited(m_strCTax, m_shown.ctax);
    const bool bKind = bNew || m_nBuySell != m_shown.buySell;
    const bool bTax = bKind || m_nTaxChoice != m_shown.taxChoice;

    const CDateTime date = CDateTime::Parse(m_strDate);
    int64_t shares = 0, coef2 = 0;
    double price = 0, coef1 = 0, rate = 0;
    const auto refuse = [&strError, pBadField](EField field, const char* text) {
        strError = text;
        if (pBadField)
            *pBadField = field;
        return false;
    };
    if (bDate && !date.IsValid())
        return refuse(FIELD_DATE, "日付が正しくありません。(例 2024/3/15)");
    if (bCode && m_strCode.empty())
        return refuse(FIELD_CODE, "コードを入力して下さい。");
    if (bCode && CountChars(m_strCode) > 4)
        return refuse(FIELD_CODE, "コードは4文字以内で入力して下さい。");
    if (bPrice && !(CTradeMoney::ParseNumber(m_strPrice, price) && CTradeMoney::IsEntryPrice(price)))
        return refuse(FIELD_PRICE, "株価は0から1,000,000,000までの数値を入力して下さい。");
    if (bShares && !ParseWithin(m_strShares, 1, CTradeMoney::kMaxShares, shares))
        return refuse(FIELD_SHARES, "株数は1から100,000,000までの整数を入力して下さい。");
    if (bCoef1 && !CTradeMoney::ParseNumber(m_strCoef1, coef1))
        return refuse(FIELD_COEF1, "係数１は数値を入力して下さい。");
    if (bCoef2 && !ParseWithin(m_strCoef2, 0, CTradeMoney::kMaxFixedFee, coef2))
        return refuse(FIELD_COEF2, "係数２は0から10,000,000までの整数を入力して下さい。");
    if (bCTax && !(CTradeMoney::ParseNumber(m_strCTax, rate) && CTradeMoney::IsEntryRate(rate)))
        return refuse(FIELD_CTAX, "消費税率は0から100までの数値を入力して下さい。");
    if (bKind && m_nBuySell != BUY && m_nBuySell != SELL)
        return refuse(FIELD_KIND, "売買の区分を選んで下さい。");
    strError.clear();

    out = bNew ? STradeRecord() : *m_stored;
    out.index = m_nIndex;
    out.group = m_nTable;
    if (bDate)
        out.date = date.DatePart();
    if (bCode)
        out.code = m_strCode;
    if (bName) {
        const std::string name = NormaliseName(m_strName);
        out.name = name == kUnknownName ? std::string() : name;
    }
    if (bPrice) {
        out.price = price;
        out.priceText.reset();
    }
    const bool bSell = bKind ? m_nBuySell == SELL : out.unit < 0;
    if (bShares || bKind) {
        const int64_t n = bShares ? shares : std::abs(static_cast<int64_t>(out.unit));
        out.unit = static_cast<int32_t>(bSell ? -n : n);
    }
    if (bKind)
        out.kind = bSell ? STradeRecord::kSell : STradeRecord::kBuy;
    if (bCoef1)
        out.coefficient1 = coef1;
    if (bCoef2)
        out.coefficient2 = static_cast<double>(coef2);
    if (bCTax)
        out.ctaxratio = rate;
    if (bTax)
        out.tax = m_nBuySell == BUY ? "" : m_nTaxChoice == TAX_WITHHELD ? "源泉" : m_nTaxChoice == TAX_DECLARED ? "申告" : "";
    if (pColumns) {
        using R = STradeRecord;
        *pColumns = bNew ? R::COL_ALL
                         : (bDate ? R::COL_DATE : 0u) | (bCode ? R::COL_CODE : 0u) | (bName ? R::COL_NAME : 0u) |
                               (bPrice ? R::COL_PRICE : 0u) | (bShares || bKind ? R::COL_UNIT : 0u) |
                               (bKind ? R::COL_KIND : 0u) | (bCoef1 ? R::COL_COEF1 : 0u) |
                               (bCoef2 ? R::COL_COEF2 : 0u) | (bCTax ? R::COL_CTAX : 0u) | (bTax ? R::COL_TAX : 0u);
    }
    return true;
}

CTradeEntry::SShown CTradeEntry::Recalc() const
{
    double price = 0, coef1 = 0, rate = 0;
    int64_t shares = 0, coef2 = 0;
    if (!CTradeMoney::ParseNumber(m_strPrice, price) || !CTradeMoney::ParseUnits(m_strShares, 0, shares))
        return {};
    SShown shown;
    shown.amount = CTradeMoney::FormatGross(price, shares);
    if (!CTradeMoney::ParseNumber(m_strCoef1, coef1) || !CTradeMoney::ParseUnits(m_strCoef2, 0, coef2) ||
        !CTradeMoney::ParseNumber(m_strCTax, rate))
        return shown;
    // The list's own rules on the same values, so that both show the same yen.
    const STradeMoney m = CTradeMoney::FromStored(price, shares, coef1, static_cast<double>(coef2), rate, "");
    if (m.bOverflow)
        return shown;
    shown.fee = CZembraxAppCore::AddComma64(m.fee);
    shown.ctax = CZembraxAppCore::AddComma64(m.ctax);
    return shown;
}
