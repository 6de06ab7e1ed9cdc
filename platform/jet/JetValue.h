// A field value of the database layer: Null, a 64-bit integer, a real, a text or a blob,
// together with the Jet type of the column it came from (or is meant for).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Jet field types with their DAO numbers; GetFieldInfo answers with these.
enum class JetType : int {
    Unknown = 0,
    Boolean = 1,
    Byte = 2,
    Integer = 3,     // 16-bit
    Long = 4,        // 32-bit
    Currency = 5,
    Single = 6,
    Double = 7,
    Date = 8,        // automation date: days since 1899-12-30 as REAL
    Binary = 9,
    Text = 10,       // Text(n)
    LongBinary = 11,
    Memo = 12,
    BigInt = 16,     // 64-bit (volumes, traded values)
};

// The Jet type of an SQLite declared column type as this layer writes them
// (VARCHAR(n), LONGTEXT, TINYINT, SMALLINT, INT, INTEGER, BIGINT, DOUBLE, DATETIME, BIT, ...);
// `size` receives n of VARCHAR(n), else the byte width of the type.
JetType JetTypeFromDeclared(std::string_view declared, long* size = nullptr);

class CJetStatement;

class CJetValue {
public:
    enum class Kind : uint8_t { Null, Integer, Real, Text, Blob };

    CJetValue() = default;
    CJetValue(std::nullptr_t) {}
    CJetValue(int v) : m_kind(Kind::Integer), m_int(v) {}
    CJetValue(long v) : m_kind(Kind::Integer), m_int(v) {}
    CJetValue(long long v) : m_kind(Kind::Integer), m_int(v) {}
    CJetValue(double v) : m_kind(Kind::Real), m_real(v) {}
    CJetValue(std::string v) : m_kind(Kind::Text), m_text(std::move(v)) {}
    CJetValue(std::string_view v) : m_kind(Kind::Text), m_text(v) {}
    CJetValue(const char* v) : m_kind(Kind::Text), m_text(v) {}

    static CJetValue Date(double automationDate);
    static CJetValue Blob(std::string bytes);
    static CJetValue Null(JetType type);

    Kind GetKind() const { return m_kind; }
    bool IsNull() const { return m_kind == Kind::Null; }
    bool IsText() const { return m_kind == Kind::Text; }
    bool IsNumber() const { return m_kind == Kind::Integer || m_kind == Kind::Real; }

    // The declared Jet type of the column (Unknown for computed values).
    JetType GetType() const { return m_type; }
    CJetValue& SetType(JetType type)
    {
        m_type = type;
        return *this;
    }

    // Conversions; Null gives 0 or "", a text gives its leading number.
    int64_t AsInt64() const { return m_kind == Kind::Integer ? m_int : ConvertToInt64(); }
    int32_t AsLong() const { return static_cast<int32_t>(AsInt64()); }
    int16_t AsShort() const { return static_cast<int16_t>(AsInt64()); }
    double AsDouble() const { return m_kind == Kind::Real ? m_real : ConvertToDouble(); }
    std::string AsString() const;
    bool AsBool() const { return AsDouble() != 0.0; }

    // Same kind and same content (the declared type is not compared); integers equal reals of equal value.
    bool operator==(const CJetValue& other) const;
    bool operator!=(const CJetValue& other) const { return !(*this == other); }

private:
    // A statement fills a value of its row in place, reusing the value's text buffer.
    friend class CJetStatement;

    int64_t ConvertToInt64() const;
    double ConvertToDouble() const;

    Kind m_kind = Kind::Null;
    JetType m_type = JetType::Unknown;
    // Recordsets hold one value per cell of every row read: the two numbers share their room.
    union {
        int64_t m_int = 0;   // Integer
        double m_real;       // Real
    };
    std::string m_text;      // Text and Blob
};
