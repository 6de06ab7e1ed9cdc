// The trade entry without its window: the fields as typed, their checks, the values shown
// while typing (worked out by the same money rules as the trade list), the defaults of a new
// trade and the name look-up of a code.
#pragma once

#include "trade/model/TradeRecord.h"

#include <optional>
#include <string>

class CDaoDatabase;

class CTradeEntry {
public:
    static constexpr const char* kUnknownName = "未登録か廃止銘柄です。";
    enum { TAX_WITHHELD = 0, TAX_DECLARED = 1, TAX_NONE = -1 };
    enum { BUY = 0, SELL = 1, KIND_NONE = -1 };
    // The field a refused entry is to be mended in.
    enum EField { FIELD_DATE, FIELD_CODE, FIELD_PRICE, FIELD_SHARES, FIELD_COEF1, FIELD_COEF2, FIELD_CTAX, FIELD_KIND };

    int32_t m_nIndex = 0; // 0: a new trade
    int m_nTable = 0;
    std::string m_strDate;   // "yyyy/m/d"
    std::string m_strCode;
    std::string m_strName;
    std::string m_strPrice;
    std::string m_strShares;
    std::string m_strCoef1;  // fee rate in percent
    std::string m_strCoef2;  // fixed fee in yen
    std::string m_strCTax;   // consumption-tax rate in percent
    int m_nTaxChoice = TAX_DECLARED;
    int m_nBuySell = KIND_NONE;

    // The consumption-tax rate in force on a day: 5 before 2014-04-01, 8 up to 2019-09-30,
    // 10 from 2019-10-01.
    static double CTaxRateOn(const CDateTime& day);
    // A new trade of table nTable dated `today`: code and name as given, price 1, one share,
    // no fees, a buy, declared income tax and the rate of that day.
    void SetNewTrade(int nTable, const CDateTime& today, const std::string& code, const std::string& name);
    // The fields of a stored trade, each showing exactly what is stored.
    void SetTrade(const STradeRecord& r);
    // Remembers the fields as the dialog shows them at its opening: for a stored trade, a field
    // the user leaves as shown keeps its stored value, unchecked, and only the fields the user
    // changed are stored (and checked by the entry rules).
    void MarkShown();
    // The trade r (from Check) has been stored over the edited one: the fields as they stand
    // now show it.
    void Stored(const STradeRecord& r);

    // Empty, or only half- and full-width spaces: no name.
    static std::string NormaliseName(const std::string& name);
    // The name of a code in table code, or kUnknownName.
    static std::string LookupName(CDaoDatabase& db, const std::string& code);

    // Checks every field; on success fills the trade to store (a sell with negative shares,
    // the placeholder name stored as none), else gives the message for the first bad field
    // and, in pBadField, that field. pColumns gets the columns to store (STradeRecord::EColumn
    // bits): every column of a new trade, the changed ones of a stored trade.
    bool Check(STradeRecord& out, std::string& strError, unsigned* pColumns = nullptr,
               EField* pBadField = nullptr) const;

    // What the dialog shows while the user types: 約定代金, 手数料, 消費税 ("" for a field
    // that cannot be read).
    struct SShown {
        std::string amount, fee, ctax;
    };
    SShown Recalc() const;

private:
    struct SFields {
        std::string date, code, name, price, shares, coef1, coef2, ctax;
        int taxChoice = TAX_NONE, buySell = KIND_NONE;
    };
    SFields Fields() const;

    // The fields that Check takes as typed.
    struct SEdited {
        bool date = false, code = false, name = false, price = false, shares = false;
        bool coef1 = false, coef2 = false, ctax = false, kind = false, tax = false;
        // Their columns (STradeRecord::EColumn bits).
        unsigned Columns() const;
    };
    // What the fields taken read as.
    struct SRead {
        CDateTime date;
        double price = 0, coef1 = 0, rate = 0;
        int64_t shares = 0, coef2 = 0;
    };
    SEdited Edited() const;
    // The message of the first edited field that is bad, with that field in `bad`; null when
    // every edited field reads.
    const char* Read(const SEdited& e, SRead& r, EField& bad) const;
    // The trade to store: the stored one (or a new one) with the edited fields.
    STradeRecord Build(const SEdited& e, const SRead& r) const;
    void SetKindAndTax(const SEdited& e, const SRead& r, STradeRecord& out) const;

    std::optional<STradeRecord> m_stored;   // the trade being edited
    SFields m_shown;                        // its fields as first shown
};
