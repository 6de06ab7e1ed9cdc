// Binding of recordset members to columns and parameters, in the role of DAO field exchange.
//
//   void CDaoCode::DoFieldExchange(CDaoFieldExchange* pFX)
//   {
//       pFX->SetFieldType(CDaoFieldExchange::outputColumn);
//       DFX_Text(pFX, "[code]", m_code);
//       DFX_Double(pFX, "[valend]", m_valend);
//       pFX->SetFieldType(CDaoFieldExchange::param);
//       DFX_Text(pFX, "codeParam", m_codeParam);
//   }
//
// Columns are selected in binding order; "[table].[column]" names the owning table of a column
// of a two-table source. Parameters are bound by name wherever the filter uses them.
// A date member is any type with GetDate() (automation date), IsValid() and a constructor from
// double (CDateTime); an invalid date is stored as Null, a Null is read as the date 0.
#pragma once

#include "platform/jet/JetValue.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CDaoFieldExchange {
public:
    enum FieldType { outputColumn, param };

    struct Binding {
        std::string name;      // as written: "[code]", "[regist].[code]", "codeParam"
        JetType type = JetType::Unknown;
        std::function<CJetValue()> get;
        std::function<void(const CJetValue&)> set;
        CJetValue pseudoNull;  // the member value that AddNew presets and Update reads as "not set"
    };

    void SetFieldType(FieldType type) { m_type = type; }
    void Add(Binding binding);

    std::vector<Binding> m_columns;
    std::vector<Binding> m_params;

private:
    FieldType m_type = outputColumn;
};

void DFX_Text(CDaoFieldExchange* pFX, const char* name, std::string& value);
void DFX_Bool(CDaoFieldExchange* pFX, const char* name, bool& value);
void DFX_Byte(CDaoFieldExchange* pFX, const char* name, uint8_t& value);
void DFX_Short(CDaoFieldExchange* pFX, const char* name, int16_t& value);
void DFX_Long(CDaoFieldExchange* pFX, const char* name, int32_t& value);
void DFX_BigInt(CDaoFieldExchange* pFX, const char* name, int64_t& value);
void DFX_Double(CDaoFieldExchange* pFX, const char* name, double& value);

template <class TDate>
void DFX_DateTime(CDaoFieldExchange* pFX, const char* name, TDate& value)
{
    static constexpr double kPseudoNullDate = -700000.5; // before any date the program stores
    CDaoFieldExchange::Binding b;
    b.name = name;
    b.type = JetType::Date;
    b.get = [&value] { return value.IsValid() ? CJetValue::Date(value.GetDate()) : CJetValue::Null(JetType::Date); };
    b.set = [&value](const CJetValue& v) { value = TDate(v.IsNull() ? 0.0 : v.AsDouble()); };
    b.pseudoNull = CJetValue::Date(kPseudoNullDate);
    pFX->Add(std::move(b));
}
