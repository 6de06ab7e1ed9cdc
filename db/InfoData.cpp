/*
 * Reads rows of table code into m_rows, either by a script's condition or by a single code.
 * ReadAdo opens a connection for each call, translates the condition and counts before it loads;
 * ReadCode keeps its connection and prepared statement between calls. Both select the columns of
 * kColumns and convert through RowOf, and both turn an engine error into a report and a false
 * result.
 */
#include "db/InfoData.h"

#include "app/model/ZembraxAppCore.h"
#include "core/ErrorReporter.h"

#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetCondition.h"


namespace {

constexpr const char* kTrace = "CInfoData::ReadAdo";
// RowOf reads these by position, so a column added, removed or moved here needs the same change
// there.
constexpr const char* kColumns =
    "code, name, field, market, ratio, diff, valend, sell, valstart, valhight, vallow, sell2, per, unit, roe, pbr, "
    "roa, dividend, composition, ratingY, ratingL, ser, jika, sss, sssd, sbm, sbmd";

// A Null or a value of another type leaves the field as constructed: a missing sss keeps
// kMissingValue, while a missing per stays 0.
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
    // Each call moves on one column, and each Take is a statement of its own, which fixes the
    // order of the calls.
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

// A reporter passed in stays the caller's and has to outlive this object; one created here is
// deleted by the destructor.
CInfoData::CInfoData(CErrorReporter* reporter)
    : m_pErr(reporter ? reporter : new CErrorReporter), m_bOwnReporter(reporter == nullptr)
{
}

// Members are destroyed in reverse order, so the statement goes before the connection it was
// prepared on.
struct CInfoData::SCodeQuery {
    CDaoDatabase db;
    CJetStatement select;
};

// Defined after SCodeQuery because destroying the unique_ptr needs the complete type.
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
        // Set before the condition is compiled, so the restriction covers both statements below.
        db.RestrictToReading("code");
        const std::string where = " FROM code WHERE (" + zb::jet::TranslateJetCondition(condition) + ")";
        CJetStatement count = db.Prepare("SELECT count(*)" + where);
        CJetStatement select = db.Prepare(std::string("SELECT ") + kColumns + where);
        m_rows.clear();
        count.Step();
        const long long matching = count.GetInt64(0);
        // The count comes first so that a condition that is too wide loads nothing: 10000 matches
        // pass, 10001 end in the message and false.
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

bool CInfoData::ReadCode(const std::string& code)
{
    m_rows.clear();
    try {
        if (!m_pCodeQuery) {
            const CZembraxAppCore* app = GetAppCore();
            // Built in a local and moved into the member only after Prepare has succeeded, so
            // m_pCodeQuery is either null or ready to bind.
            auto query = std::make_unique<SCodeQuery>();
            // Read-only, and the statement is the reader's own with the code bound: no condition
            // of a script runs here, so the statement needs no time budget (which would count
            // from its preparation and end a long screening).
            query->db.Open(app ? app->m_strMdbPath : std::string(), false, true);
            query->select = query->db.Prepare(std::string("SELECT ") + kColumns + " FROM code WHERE code = ?");
            m_pCodeQuery = std::move(query);
        }
        CJetStatement& select = m_pCodeQuery->select;
        select.Bind(1, code);
        while (select.Step())
            m_rows.push_back(RowOf(select));
        select.Reset();
        return true;
    } catch (const CDaoException& e) {
        // Dropping the kept query makes the next call open a new connection instead of reusing one
        // that failed.
        m_pCodeQuery.reset();
        m_rows.clear();
        m_pErr->ReportComError(CComError(E_FAIL, "Zembrax", e.m_strDescription), ZB_HERE, "CInfoData::ReadCode",
                               "code: " + code, false);
        return false;
    }
}
