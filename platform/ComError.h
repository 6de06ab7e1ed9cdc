// An error of a component interface: its HRESULT, the source that raised it and the
// description, when the component gave error information.
#pragma once

#include <cstdint>
#include <string>

using HRESULT = int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
// The hexadecimal codes do not fit a signed 32-bit value, so the casts wrap them to negative
// numbers: 0x80004005 becomes -2147467259. Failures are therefore below zero, while S_FALSE is a
// success that is not zero.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFF);
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);

// Does not derive from std::exception, so a handler for that type lets it pass; it must be caught
// by its own type. The code and both texts are fixed at construction.
class CComError {
public:
    explicit CComError(HRESULT hr, std::string source = "", std::string description = "")
        : m_hr(hr), m_strSource(std::move(source)), m_strDescription(std::move(description))
    {
    }
    HRESULT Error() const { return m_hr; }
    const std::string& Source() const { return m_strSource; }
    const std::string& Description() const { return m_strDescription; }

private:
    HRESULT m_hr;
    std::string m_strSource;
    std::string m_strDescription;
};
