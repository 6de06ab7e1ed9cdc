// Reads the stored form of drawn lines and texts field by field: each field ends with ',',
// numbers must fill their field and lie in their range, so a damaged or truncated record is
// refused instead of read as something else.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

class CDrawMemoReader {
public:
    explicit CDrawMemoReader(std::string_view text) : m_rest(text) {}

    // The head of a memo: the version line, then "-1" when no objects follow, else "0".
    static std::string Head(const std::string& version, bool empty)
    {
        return version + (empty ? "\r\n-1\r\n" : "\r\n0\r\n");
    }
    // Reads the head; false when the version differs. `objects` tells whether objects follow.
    bool ReadHead(std::string_view version, bool& objects)
    {
        std::string_view stored, status;
        if (!Line(stored) || stored != version || !Line(status))
            return false;
        objects = status == "0";
        return true;
    }

    bool AtEnd() const { return m_rest.empty(); }
    std::string_view Rest() const { return m_rest; }
    void Skip(size_t n) { m_rest.remove_prefix(n); }

    // The text up to the next ',' (the comma consumed).
    bool Field(std::string_view& field)
    {
        const size_t comma = m_rest.find(',');
        if (comma == std::string_view::npos)
            return false;
        field = m_rest.substr(0, comma);
        m_rest.remove_prefix(comma + 1);
        return true;
    }

    template <class T>
    bool Int(T& value, long long lo, long long hi)
    {
        std::string_view field;
        long long v = 0;
        if (!Field(field) || field.empty())
            return false;
        const auto res = std::from_chars(field.data(), field.data() + field.size(), v);
        if (res.ec != std::errc() || res.ptr != field.data() + field.size() || v < lo || v > hi)
            return false;
        value = static_cast<T>(v);
        return true;
    }

    bool Double(double& value)
    {
        std::string_view field;
        if (!Field(field) || field.empty())
            return false;
        const auto res = std::from_chars(field.data(), field.data() + field.size(), value);
        return res.ec == std::errc() && res.ptr == field.data() + field.size() && std::isfinite(value);
    }

    // Consumes `text` when the rest starts with it.
    bool Expect(std::string_view text)
    {
        if (m_rest.substr(0, text.size()) != text)
            return false;
        m_rest.remove_prefix(text.size());
        return true;
    }

    // The text up to the next `end` (consumed); false when there is none.
    bool Line(std::string_view& line, std::string_view end = "\r\n")
    {
        const size_t pos = m_rest.find(end);
        if (pos == std::string_view::npos)
            return false;
        line = m_rest.substr(0, pos);
        m_rest.remove_prefix(pos + end.size());
        return true;
    }

private:
    std::string_view m_rest;
};
