// The script screening's host: the program's script host with its search object, seen through
// what the screening walk and its debug run use of them.
#pragma once

#include "screen/model/RosokuObject.h"
#include "script/search/SearchScriptHost.h"

class CRosokuSearchHost final : public IRosokuHost, private IRosokuObject {
public:
    static std::unique_ptr<IRosokuHost> Make() { return std::make_unique<CRosokuSearchHost>(); }

    CVornScript& Host() override { return m_search.m_script; }
    IRosokuObject& Object() override { return *this; }

private:
    bool InitDBOpen(CHistQuotes2& series, const std::string& code, int nMode, const CDateTime& base,
                    int count) override
    {
        return m_search.m_objSearch.InitDBOpen(&series, code, nMode, base, count);
    }
    void ClearFuncError() override { m_search.m_objSearch.BeginExpression(); }
    bool HasFuncError() const override { return m_search.m_objSearch.m_bError; }
    std::string FuncErrorText() const override { return m_search.m_objSearch.m_strError; }
    double Cal(int n) const override { return m_search.m_objSearch.m_dCal[n - 1]; }
    long ErrNumber() const override { return m_search.m_objSearch.m_lErrNumber; }
    std::string ErrDescription() const override { return m_search.m_objSearch.m_strErrDescription; }
    void EndSearch() override { m_search.m_objSearch.EndSearch(); }

    CSearchScriptHost m_search;
};
