/*
 * Connects the script functions to the host: bars come from its store, and failures go to its
 * debugger break or stop the running script. Both loaders pass through Load, which checks the
 * call, works out how many bars to ask for and whether to adjust them, and then runs the read it
 * was handed. The loaders differ only in that read, an exact one or one that may be kept under a
 * number. A missing bar keeps just a text, while a database exception also sets the error flag.
 */
#include "script/search/MyScriptObject2_.h"

#include "app/model/ZembraxAppCore.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "series/HistRows.h"

#include <climits>

void CVornScript::CMyScriptObject2_::BreakOnError(const std::string& text)
{
    m_strError = text;
    m_host.Break(text, "BREAK:ZB関数エラー");
}

void CVornScript::CMyScriptObject2_::RaiseError(const std::string& text)
{
    m_bError = true;
    m_strError = text;
    // Between scripts (a stock's start) there is nothing to stop: a request there would end
    // the engine's next block before its first statement.
    if (m_host.IsScriptRunning())
        m_host.RaiseScriptError(text, true);
}

template <class Read>
bool CVornScript::CMyScriptObject2_::Load(int i, const std::string& code, int count, const std::string& funcName,
                                          Read read)
{
    // Returns without a new text, so the message of the failure that set the flag stays for the
    // screening to read.
    if (m_bError)
        return false;
    if (i < 0) {
        BreakOnError(zb::Sprintf("%s: indexが負(%d)", funcName.c_str(), i));
        return false;
    }
    const std::string noData = "データ無し:" + funcName + ", code:" + code;
    // A code that cannot be a stock's has no bars; it never picks a file or enters a query.
    if (!zb::series::IsScriptCode(code)) {
        BreakOnError(noData);
        return false;
    }
    const int64_t reach = int64_t(i) + count;
    // i = 3 and count = 20 ask for 23 bars; a sum of 0 or less becomes 0, which asks for all of
    // them.
    const int need = reach <= 0 ? 0 : reach > INT_MAX ? INT_MAX : int(reach);
    const CZembraxAppCore* app = GetAppCore();
    const bool adjust = app && app->m_settings.m_nBunkatu == 1;
    try {
        if (read(adjust, need) > 0)
            return true;
    } catch (const CDaoException&) {
        RaiseError("DB Open Err:" + funcName + ", code:" + code);
        return false;
    }
    BreakOnError(noData);
    return false;
}

bool CVornScript::CMyScriptObject2_::LoadHistData(CHistQuotes2* series, int i, const std::string& code, int count,
                                                  const std::string& funcName)
{
    return Load(i, code, count, funcName,
                [&](bool adjust, int need) { return m_store.Read(*series, code, m_nPeriod, m_dtBase, adjust, need); });
}

bool CVornScript::CMyScriptObject2_::LoadWholeHist(CHistQuotes2* series, uint64_t& held, int i,
                                                   const std::string& code, int count, const std::string& funcName)
{
    return Load(i, code, count, funcName, [&](bool adjust, int need) {
        return m_store.ReadWhole(*series, held, code, m_nPeriod, m_dtBase, adjust, need);
    });
}
