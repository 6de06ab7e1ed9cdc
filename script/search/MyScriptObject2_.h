// The search object as the script host runs it: bars come from the screening's bar store, a
// failing history file stops the script through the host, and a failing function breaks into
// the debugger in a debug run.
//
// The screening run declares the object before the host, so that the host (which holds a
// reference) goes first:
//   CVornScript::CMyScriptObject2_ m_objSearch{m_script};
//   CVornScript m_script;
//   ... m_script.SetScriptObject(CVornScript::OBJ_SEARCH, &m_objSearch);
#pragma once

#include "script/host/VornScript.h"
#include "script/search/MyScriptObject2.h"
#include "script/search/SearchBarStore.h"

class CVornScript::CMyScriptObject2_ : public CMyScriptObject2 {
public:
    explicit CMyScriptObject2_(CVornScript& host) : m_host(host) {}

    void BreakOnError(const std::string& text) override;
    void RaiseError(const std::string& text) override;
    bool LoadHistData(CHistQuotes2* series, int i, const std::string& code, int count,
                      const std::string& funcName) override;
    bool LoadWholeHist(CHistQuotes2* series, uint64_t& held, int i, const std::string& code, int count,
                       const std::string& funcName) override;

    // End of a screening: also forgets the kept bars and closes the history files, so that the
    // next screening reads fresh data.
    void EndSearch() override
    {
        CMyScriptObject2::EndSearch();
        m_store.Close();
    }
    const CSearchBarStore& Store() const { return m_store; }

private:
    // The checks of both loads, then `read` with the bar count the request reaches.
    template <class Read>
    bool Load(int i, const std::string& code, int count, const std::string& funcName, Read read);

    CVornScript& m_host;
    CSearchBarStore m_store;
};
