// The lookup of a company's code in the statutory document search (its EDINET code) on the
// maker's data service: request kind "ZBEDINET" with the program version, the client text and
// the search key; the code is the fifth line of the answer.
#pragma once

#include <string>

class CZembraxAppCore;

class IEdinetLookup {
public:
    virtual ~IEdinetLookup() = default;
    // False when the request failed; true with the code found, empty when there is none.
    virtual bool Lookup(const std::string& strCode, std::string& strEdinetCode) = 0;
};

class CEdinetLookup : public IEdinetLookup {
public:
    explicit CEdinetLookup(CZembraxAppCore& core) : m_core(core) {}
    bool Lookup(const std::string& strCode, std::string& strEdinetCode) override;

    // The first four characters of the code followed by "zzzzz"; a code of four characters
    // or fewer as it is.
    static std::string SearchKey(const std::string& strCode);
    // The path of the lookup under the service's origin.
    static constexpr const char* kPath = "/edinet";

private:
    CZembraxAppCore& m_core;
};
