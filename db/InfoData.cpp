#include "db/InfoData.h"

#include "app/model/ZembraxAppCore.h"
#include "core/ErrorReporter.h"

#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetCondition.h"

#include <sqlite3.h>

#include <cstring>
#include <strings.h>

namespace {

constexpr const char* kTrace = "CInfoData::ReadAdo";
constexpr const char* kColumns =
    "code, name, field, market, ratio, diff, valend, sell, valstart, valhight, vallow, sell2, per, unit, roe, pbr, "
    "roa, dividend, composition, ratingY, ratingL, ser, jika, sss, sssd, sbm, sbmd";

bool AllowedFunction(const char* name)
{
    if (!name)
        return false;
    if (::strncasecmp(name, "jet_", 4) == 0)
        return true;
    for (const char* allowed : {"length", "abs", "upper", "lower", "trim", "ltrim", "rtrim", "count", "like"}) {
        if (::strcasecmp(name, allowed) == 0)
            return true;
    }
    return false;
}

// Reading table code, and nothing else, is all a condition may do.
int Authorize(void*, int action, const char* arg1, const char* arg2, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT: return SQLITE_OK;
    case SQLITE_READ: return arg1 && ::strcasecmp(arg1, "code") == 0 ? SQLITE_OK : SQLITE_DENY;
    case SQLITE_FUNCTION: return AllowedFunction(arg2) ? SQLITE_OK : SQLITE_DENY;
    default: return SQLITE_DENY;
    }
}

void Take(const CJetValue& v, std::string& field)
{
    if (v.IsText())
        field = v.AsString();
}

void Take(const CJetValue& v, double& field)
{
    if (v.IsNumber())
        field = v.AsDouble();
}

template <class T>
void TakeInt(const CJetValue& v, T& field)
{
    if (v.IsNumber())
        field = static_cast<T>(v.AsInt64());
}

CDownData2 RowOf(const CJetStatement& st)
{
    CDownData2 r;
    int c = 0;
    auto next = [&] { return st.GetValue(c++); };
    Take(next(), r.m_code);
    Take(next(), r.m_name);
    Take(next(), r.m_field);
    Take(next(), r.m_market);
    Take(next(), r.m_ratio);
    Take(next(), r.m_diff);
    Take(next(), r.m_valend);
    TakeInt(next(), r.m_sell);
    Take(next(), r.m_valstart);
    Take(next(), r.m_valhight);
    Take(next(), r.m_vallow);
    Take(next(), r.m_sell2);
    Take(next(), r.m_per);
    TakeInt(next(), r.m_unit);
    Take(next(), r.m_roe);
    Take(next(), r.m_pbr);
    Take(next(), r.m_roa);
    Take(next(), r.m_dividend);
    Take(next(), r.m_composition);
    Take(next(), r.m_ratingY);
    Take(next(), r.m_ratingL);
    Take(next(), r.m_ser);
    Take(next(), r.m_jika);
    Take(next(), r.m_sss);
    Take(next(), r.m_sssd);
    Take(next(), r.m_sbm);
    Take(next(), r.m_sbmd);
    return r;
}

} // namespace

CInfoData::CInfoData(CErrorReporter* reporter)
    : m_pErr(reporter ? reporter : new CErrorReporter), m_bOwnReporter(reporter == nullptr)
{
}

CInfoData::~CInfoData()
{
    if (m_bOwnReporter)
        delete m_pErr;
}

bool CInfoData::ReadAdo(const std::string& condition)
{
    const CZembraxAppCore* app = GetAppCore();
    try {
        CDaoDatabase db;
        db.Open(app ? app->m_strMdbPath : std::string(), false, true);
        sqlite3_set_authorizer(db.Handle(), Authorize, nullptr);
        const std::string where = " FROM code WHERE (" + zb::jet::TranslateJetCondition(condition) + ")";
        CJetStatement count = db.Prepare("SELECT count(*)" + where);
        CJetStatement select = db.Prepare(std::string("SELECT ") + kColumns + where);
        m_rows.clear();
        count.Step();
        const long long matching = count.GetInt64(0);
        if (matching > kMaxRows) {
            UserServices().MessageBox(
                zb::Sprintf("抽出件数(%d)が10000件を超えました。(2)", static_cast<int>(matching)), "", MB_OK);
            return false;
        }
        while (select.Step())
            m_rows.push_back(RowOf(select));
        return true;
    } catch (const CDaoException& e) {
        m_pErr->ReportComError(CComError(E_FAIL, "Zembrax", e.m_strDescription), ZB_HERE, kTrace,
                               "infodata: " + condition);
        return false;
    }
}
