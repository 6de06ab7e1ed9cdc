/*
 * Turns each DFX_ call into a binding whose get and set lambdas read and write the caller's member
 * as a CJetValue, and files it with the columns or the parameters. Add chooses the list from the
 * last SetFieldType call, so that call has to come before the bindings it governs. The lambdas
 * hold references, so the bound members must outlive the exchange object.
 */
#include "platform/jet/DaoFieldExchange.h"

void CDaoFieldExchange::Add(Binding binding)
{
    (m_type == outputColumn ? m_columns : m_params).push_back(std::move(binding));
}

namespace {

// Shared body of the numeric bindings: floating types travel as double, integer types as long
// long, and set casts back to the member's own width.
template <class T>
void BindNumber(CDaoFieldExchange* pFX, const char* name, T& value, JetType type, CJetValue pseudoNull)
{
    CDaoFieldExchange::Binding b;
    b.name = name;
    b.type = type;
    if constexpr (std::is_floating_point_v<T>) {
        b.get = [&value] { return CJetValue(static_cast<double>(value)); };
        b.set = [&value](const CJetValue& v) { value = static_cast<T>(v.AsDouble()); };
    } else {
        b.get = [&value] { return CJetValue(static_cast<long long>(value)); };
        b.set = [&value](const CJetValue& v) { value = static_cast<T>(v.AsInt64()); };
    }
    b.pseudoNull = std::move(pseudoNull);
    pFX->Add(std::move(b));
}

} // namespace

void DFX_Text(CDaoFieldExchange* pFX, const char* name, std::string& value)
{
    CDaoFieldExchange::Binding b;
    b.name = name;
    b.type = JetType::Text;
    b.get = [&value] { return CJetValue(value); };
    b.set = [&value](const CJetValue& v) { value = v.AsString(); };
    b.pseudoNull = CJetValue(std::string());
    pFX->Add(std::move(b));
}

// Pseudo-null values: what AddNew presets; a member still holding it after AddNew is not written.
void DFX_Bool(CDaoFieldExchange* pFX, const char* name, bool& value)
{
    CDaoFieldExchange::Binding b;
    b.name = name;
    b.type = JetType::Boolean;
    b.get = [&value] { return CJetValue(value ? -1 : 0); };
    b.set = [&value](const CJetValue& v) { value = v.AsBool(); };
    // Since get() yields only -1 or 0, a bound bool always differs from the 2 that AddNew records,
    // so it is written on each insert, even when false.
    b.pseudoNull = CJetValue(2); // never produced by get()
    pFX->Add(std::move(b));
}

void DFX_Byte(CDaoFieldExchange* pFX, const char* name, uint8_t& value)
{
    // A byte member left at 255 after AddNew counts as not set; 255 is stored only through
    // SetFieldValue or a later Edit.
    BindNumber(pFX, name, value, JetType::Byte, CJetValue(255));
}

void DFX_Short(CDaoFieldExchange* pFX, const char* name, int16_t& value)
{
    BindNumber(pFX, name, value, JetType::Integer, CJetValue(0x7EE4));
}

void DFX_Long(CDaoFieldExchange* pFX, const char* name, int32_t& value)
{
    BindNumber(pFX, name, value, JetType::Long, CJetValue(0x4A4D4120));
}

void DFX_BigInt(CDaoFieldExchange* pFX, const char* name, int64_t& value)
{
    BindNumber(pFX, name, value, JetType::BigInt, CJetValue(0x4A4D41204A4D4120LL));
}

void DFX_Double(CDaoFieldExchange* pFX, const char* name, double& value)
{
    BindNumber(pFX, name, value, JetType::Double, CJetValue(-4.2e307));
}
