// A script host with the search object registered for screening scripts (kind OBJ_SEARCH):
// what a screening run or a debug run's state block holds. The object is declared before the
// host, so the host, which holds a reference to it, goes first.
#pragma once

#include "script/search/MyScriptObject2_.h"

class CSearchScriptHost {
public:
    CSearchScriptHost() { m_script.SetScriptObject(CVornScript::OBJ_SEARCH, &m_objSearch); }
    CSearchScriptHost(const CSearchScriptHost&) = delete;
    CSearchScriptHost& operator=(const CSearchScriptHost&) = delete;

    CVornScript::CMyScriptObject2_ m_objSearch{m_script};
    CVornScript m_script;
};
