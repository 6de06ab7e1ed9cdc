// One saved screening condition as table ScrCnd holds it: the kind, the name, the target code
// and the texts of cnd1 to cnd45. A kind sets only the columns it uses, so the others stay
// Null in its rows; a column that holds no text reads as the empty text.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

class CAdoRecordset;
struct SBoundTexts;

class CScrCndRow {
public:
    static constexpr int kColumns = 45;

    CScrCndRow() = default;
    CScrCndRow(int nType, std::string strName, int nSorce)
        : m_nType(static_cast<int16_t>(nType)), m_strName(std::move(strName)), m_nSorce(static_cast<int16_t>(nSorce))
    {
    }

    int16_t m_nType = 0;
    std::string m_strName;
    int16_t m_nSorce = 0;

    // cnd<n>, n from 1 to 45.
    const std::string& Get(int n) const;
    bool IsSet(int n) const { return m_cnd.at(n - 1).has_value(); }
    void Set(int n, std::string text) { m_cnd.at(n - 1) = std::move(text); }
    // cnd<first> to cnd<last> all set to one text (the columns a kind writes without using).
    void Fill(int nFirst, int nLast, const std::string& text);
    // A range's "以上" text in cnd<n>, its "以下" text in the next column.
    void SetBounds(int n, const SBoundTexts& bounds);
    SBoundTexts GetBounds(int n) const;

    // Writes type, name, sorce and every set column into the current row and updates it. The
    // table refuses what does not fit (CDaoException), and nothing of the row is stored then.
    void Write(CAdoRecordset& rs) const;
    // Reads sorce and every cnd column of the current row (throws CDaoException).
    static CScrCndRow Read(const CAdoRecordset& rs);

    static std::string ColumnName(int n) { return "cnd" + std::to_string(n); }

private:
    std::array<std::optional<std::string>, kColumns> m_cnd;
};
