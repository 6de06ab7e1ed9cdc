/*
 * Converts between a trade record and the texts of the entry fields. SetNewTrade or SetTrade fills
 * the fields and takes a snapshot of them. Check finds what differs from the snapshot (Edited),
 * parses and validates that (Read) and lays it over the stored record (Build), so that an
 * untouched field is not rewritten from its displayed text. Once the caller has saved the record,
 * Stored makes it the base for the next comparison. Recalc stands apart and works from the current
 * texts alone.
 */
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
    // Counts the bytes that do not have the form 10xxxxxx, which in UTF-8 only continue a
    // character. "7203" counts as 4, and a kana of three bytes as 1.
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
    // Without a stored record, Edited takes every field as typed, so these defaults are checked
    // and stored even if the user changes none of them.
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
    // A price that carries its own text is shown by that text; the number is formatted only when
    // there is none.
    m_strPrice = r.priceText ? *r.priceText : CTradeMoney::FormatStored(r.price, false);
    // The sign is left to the buy/sell choice, so -300 shows as 300. Widening to 64 bits comes
    // before the negation, because the lowest 32-bit value has no positive counterpart in 32 bits.
    m_strShares = std::to_string(r.unit < 0 ? -static_cast<int64_t>(r.unit) : r.unit);
    m_strCoef1 = CTradeMoney::FormatStored(r.coefficient1, false);
    m_strCoef2 = CTradeMoney::FormatStored(r.coefficient2, false);
    m_strCTax = CTradeMoney::FormatStored(r.ctaxratio, false);
    // Any other stored text shows as no choice; the stored text itself survives as long as neither
    // the tax choice nor the kind is changed.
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
    // Both steps belong together: with the new record but the old snapshot, the fields just saved
    // would still count as edited at the next Check.
    m_stored = r;
    MarkShown();
}

std::string CTradeEntry::NormaliseName(const std::string& name)
{
    // The view only looks for a character that is not a space; once one is found, the name is
    // returned whole, with its leading spaces. The full-width space U+3000 takes three bytes in
    // UTF-8, hence the prefix of 3.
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
    const SEdited edited = Edited();
    SRead read;
    EField bad = FIELD_DATE;
    // Everything is read into a local first, so a refusal leaves both out and the column mask
    // untouched.
    if (const char* pszError = Read(edited, read, bad)) {
        strError = pszError;
        if (pBadField)
            *pBadField = bad;
        return false;
    }
    strError.clear();
    out = Build(edited, read);
    // A stored trade with no field changed passes with a mask of 0.
    if (pColumns)
        *pColumns = m_stored ? edited.Columns() : unsigned(STradeRecord::COL_ALL);
    return true;
}

// A field of a stored trade that still shows its stored value keeps that value as it is, in or
// out of the entry's ranges; a new trade takes every field as typed.
CTradeEntry::SEdited CTradeEntry::Edited() const
{
    const bool bNew = !m_stored;
    // Compares texts, not values: 100 retyped as 100.0 counts as edited.
    const auto edited = [bNew](const std::string& now, const std::string& shown) { return bNew || now != shown; };
    SEdited e;
    e.date = edited(m_strDate, m_shown.date);
    e.code = edited(m_strCode, m_shown.code);
    e.name = edited(m_strName, m_shown.name);
    e.price = edited(m_strPrice, m_shown.price);
    e.shares = edited(m_strShares, m_shown.shares);
    e.coef1 = edited(m_strCoef1, m_shown.coef1);
    e.coef2 = edited(m_strCoef2, m_shown.coef2);
    e.ctax = edited(m_strCTax, m_shown.ctax);
    e.kind = bNew || m_nBuySell != m_shown.buySell;
    // A changed kind brings the tax mode along, because switching to a buy has to clear it and
    // switching to a sell has to set it from the choice.
    e.tax = e.kind || m_nTaxChoice != m_shown.taxChoice;
    return e;
}

unsigned CTradeEntry::SEdited::Columns() const
{
    using R = STradeRecord;
    // The unit column is included when only the kind changed, since the sign of the shares follows
    // the kind.
    return (date ? R::COL_DATE : 0u) | (code ? R::COL_CODE : 0u) | (name ? R::COL_NAME : 0u) |
           (price ? R::COL_PRICE : 0u) | (shares || kind ? R::COL_UNIT : 0u) | (kind ? R::COL_KIND : 0u) |
           (coef1 ? R::COL_COEF1 : 0u) | (coef2 ? R::COL_COEF2 : 0u) | (ctax ? R::COL_CTAX : 0u) |
           (tax ? R::COL_TAX : 0u);
}

// The order of the tests decides which field is reported when several are bad. Apart from the
// date, a field that is not edited is not even parsed and leaves its default in r, so Build must
// consult the same flags before using a value.
const char* CTradeEntry::Read(const SEdited& e, SRead& r, EField& bad) const
{
    const auto refuse = [&bad](EField field, const char* text) {
        bad = field;
        return text;
    };
    r.date = CDateTime::Parse(m_strDate);
    if (e.date && !r.date.IsValid())
        return refuse(FIELD_DATE, "日付が正しくありません。(例 2024/3/15)");
    if (e.code && m_strCode.empty())
        return refuse(FIELD_CODE, "コードを入力して下さい。");
    if (e.code && CountChars(m_strCode) > 4)
        return refuse(FIELD_CODE, "コードは4文字以内で入力して下さい。");
    if (e.price && !(CTradeMoney::ParseNumber(m_strPrice, r.price) && CTradeMoney::IsEntryPrice(r.price)))
        return refuse(FIELD_PRICE, "株価は0から1,000,000,000までの数値を入力して下さい。");
    if (e.shares && !ParseWithin(m_strShares, 1, CTradeMoney::kMaxShares, r.shares))
        return refuse(FIELD_SHARES, "株数は1から100,000,000までの整数を入力して下さい。");
    if (e.coef1 && !CTradeMoney::ParseNumber(m_strCoef1, r.coef1))
        return refuse(FIELD_COEF1, "係数１は数値を入力して下さい。");
    if (e.coef2 && !ParseWithin(m_strCoef2, 0, CTradeMoney::kMaxFixedFee, r.coef2))
        return refuse(FIELD_COEF2, "係数２は0から10,000,000までの整数を入力して下さい。");
    if (e.ctax && !(CTradeMoney::ParseNumber(m_strCTax, r.rate) && CTradeMoney::IsEntryRate(r.rate)))
        return refuse(FIELD_CTAX, "消費税率は0から100までの数値を入力して下さい。");
    // A stored trade of neither kind can still be corrected elsewhere while its choice is left
    // alone; a new trade has to be given one.
    if (e.kind && m_nBuySell != BUY && m_nBuySell != SELL)
        return refuse(FIELD_KIND, "売買の区分を選んで下さい。");
    return nullptr;
}

STradeRecord CTradeEntry::Build(const SEdited& e, const SRead& r) const
{
    // Starting from a copy of the stored trade carries over whatever the edited fields do not
    // replace.
    STradeRecord out = m_stored ? *m_stored : STradeRecord();
    out.index = m_nIndex;
    out.group = m_nTable;
    if (e.date)
        out.date = r.date.DatePart();
    if (e.code)
        out.code = m_strCode;
    if (e.name) {
        const std::string name = NormaliseName(m_strName);
        out.name = name == kUnknownName ? std::string() : name;
    }
    if (e.price) {
        out.price = r.price;
        // The old text has to go with the old price, or SetTrade would go on showing it in
        // preference to the new number.
        out.priceText.reset();
    }
    if (e.coef1)
        out.coefficient1 = r.coef1;
    if (e.coef2)
        out.coefficient2 = static_cast<double>(r.coef2);
    if (e.ctax)
        out.ctaxratio = r.rate;
    SetKindAndTax(e, r, out);
    return out;
}

// The shares take the sign of the kind, a sell stored negative; a buy has no income-tax mode.
void CTradeEntry::SetKindAndTax(const SEdited& e, const SRead& r, STradeRecord& out) const
{
    // With the kind untouched, the stored sign decides. A stored -300 corrected to 500 shares
    // becomes -500; switched to a buy with the shares left alone, it becomes 300.
    const bool bSell = e.kind ? m_nBuySell == SELL : out.unit < 0;
    if (e.shares || e.kind) {
        const int64_t n = e.shares ? r.shares : std::abs(static_cast<int64_t>(out.unit));
        out.unit = static_cast<int32_t>(bSell ? -n : n);
    }
    if (e.kind)
        out.kind = bSell ? STradeRecord::kSell : STradeRecord::kBuy;
    if (e.tax)
        out.tax = m_nBuySell == BUY                ? ""
                  : m_nTaxChoice == TAX_WITHHELD ? "源泉"
                  : m_nTaxChoice == TAX_DECLARED ? "申告"
                                                 : "";
}

// Fills the result in stages: the amount needs only price and shares, while fee and tax also need
// both coefficients and the rate. The entry ranges of Read are not applied here, so a value that
// Check would refuse may still show figures.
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
    // On overflow the amount already set stays visible, and fee and tax remain empty.
    if (m.bOverflow)
        return shown;
    shown.fee = CZembraxAppCore::AddComma64(m.fee);
    shown.ctax = CZembraxAppCore::AddComma64(m.ctax);
    return shown;
}
