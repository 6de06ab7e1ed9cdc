/*
 * Checks, reads and writes rows of table regist, found by stock code and group number (column
 * notice). ValueColumns, kValueNames and the column numbers in Load share one column order, so a
 * new column must take the same place in all three and in the SQL of Insert and Update. Load, Add,
 * Change and Delete open the main database for the one call, while Insert and Update work on the
 * caller's database and leave the transaction to it. The writing methods do not call CheckScale; a
 * caller that wants its rules kept runs it first.
 */
#include "board/model/RegistEntry.h"

#include "app/model/ZembraxAppCore.h"
#include "db/DaoRegist2.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"

#include <memory>
#include <vector>

using zb::jet::RetryOnLocked;

namespace {

constexpr int kMaxSteps = 20;

// The values in the column order of the statements below: val0..2, date0..2, auto, then the
// nine scale values.
std::vector<CJetValue> ValueColumns(const SRegistValues& v)
{
    std::vector<CJetValue> out = {v.dVal[0], v.dVal[1], v.dVal[2]};
    // An invalid date is stored as 0.0, so the column gets a date value and not Null.
    for (const CDateTime& d : v.date)
        out.push_back(CJetValue::Date(d.IsValid() ? d.GetDate() : 0.0));
    out.push_back(v.nAuto != 0 ? 1 : 0);
    for (double d : {v.dMax, v.dMin, v.dScale, v.dMaxW, v.dMinW, v.dScaleW, v.dMaxM, v.dMinM, v.dScaleM})
        out.push_back(d);
    return out;
}

const char* const kValueNames = "val0, val1, val2, date0, date1, date2, auto, max, min, scale, maxW, minW, scaleW, "
                                "maxM, minM, scaleM";

std::unique_ptr<CDaoDatabase> OpenMain()
{
    auto pDb = std::make_unique<CDaoDatabase>();
    RetryOnLocked([&] { pDb->Open(GetAppCore()->m_strMdbPath); });
    return pDb;
}

// The width is tested before the division, so the divisor is at least 2 there. Exactly 20 steps
// still pass: 0 to 100 with width 5 gives 20, with width 4 it gives 25 and fails. On success
// strMessage is left as it was.
bool CheckPeriod(double dMax, double dMin, double dScale, std::string& strMessage)
{
    if (dMax < 10)
        strMessage = "最大値は10以上を設定して下さい。";
    else if (dMin < 0)
        strMessage = "最小値は0以上を設定して下さい。";
    else if (dScale < 2)
        strMessage = "目盛り幅は2以上を設定して下さい。";
    else if (dMax <= dMin)
        strMessage = "最大値は最小値より大きな値を設定して下さい。";
    else if ((dMax - dMin) / dScale > kMaxSteps)
        strMessage = "目盛り幅が小さすぎます";
    else
        return true;
    return false;
}

} // namespace

bool CRegistEntry::CheckScale(const SRegistValues& v, std::string& strMessage)
{
    if (v.nAuto == 1)
        return true;
    // The checks stop at the first period that fails, in the order daily, weekly, monthly; the
    // text does not say which period it was.
    return CheckPeriod(v.dMax, v.dMin, v.dScale, strMessage) && CheckPeriod(v.dMaxW, v.dMinW, v.dScaleW, strMessage) &&
           CheckPeriod(v.dMaxM, v.dMinM, v.dScaleM, strMessage);
}

bool CRegistEntry::ParseSetDate(const std::string& strText, CDateTime& date)
{
    const CDateTime parsed = CDateTime::Parse(strText);
    if (!parsed.IsValid())
        return false;
    // Assigned only after a successful parse, so the caller's date survives a typing error.
    date = parsed;
    return true;
}

bool CRegistEntry::Load(const std::string& strCode, int nGroup, SRegistValues& v)
{
    auto pDb = OpenMain();
    CJetStatement st = pDb->Prepare(std::string("SELECT ") + kValueNames + " FROM regist WHERE code = ? AND notice = ?");
    st.Bind(1, strCode);
    st.Bind(2, nGroup);
    // Without a row the caller's values stay untouched.
    if (!st.Step())
        return false;
    for (int i = 0; i < 3; ++i) {
        v.dVal[i] = st.GetDouble(i);
        v.date[i] = CDateTime(st.GetDouble(3 + i));
    }
    // Rows of older versions may lack the automatic flag and the scales.
    v.nAuto = st.IsNull(6) ? 1 : (st.GetInt64(6) != 0 ? 1 : 0);
    // The pointers follow columns 7 to 15 in threes of maximum, minimum and width, which is why i
    // % 3 picks the default: column 12 is i = 5, the weekly width, and gets 2 when Null.
    double* const scales[] = {&v.dMax, &v.dMin, &v.dScale, &v.dMaxW, &v.dMinW, &v.dScaleW, &v.dMaxM, &v.dMinM, &v.dScaleM};
    const double defaults[] = {10, 0, 2};
    for (int i = 0; i < 9; ++i)
        *scales[i] = st.IsNull(7 + i) ? defaults[i % 3] : st.GetDouble(7 + i);
    return true;
}

void CRegistEntry::Insert(CDaoDatabase& db, const std::string& strCode, int nGroup, const SRegistValues& v, int nIndex)
{
    std::vector<CJetValue> params = {strCode, nGroup};
    for (CJetValue& value : ValueColumns(v))
        params.push_back(std::move(value));
    params.emplace_back(nIndex);
    // The 19 marks are code, group, the 16 values and the index, in the order params was filled.
    // The column name index is quoted because it is an SQL keyword.
    db.Execute(std::string("INSERT INTO regist (code, notice, ") + kValueNames +
                   ", \"index\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
               params);
}

int64_t CRegistEntry::Update(CDaoDatabase& db, const std::string& strCode, int nGroup, const SRegistValues& v)
{
    // Parameters bind by position, so the values of SET come before the two keys of WHERE.
    std::vector<CJetValue> params = ValueColumns(v);
    params.emplace_back(strCode);
    params.emplace_back(nGroup);
    return db.Execute("UPDATE regist SET val0 = ?, val1 = ?, val2 = ?, date0 = ?, date1 = ?, date2 = ?, auto = ?, "
                      "max = ?, min = ?, scale = ?, maxW = ?, minW = ?, scaleW = ?, maxM = ?, minM = ?, scaleM = ? "
                      "WHERE code = ? AND notice = ?",
                      params);
}

void CRegistEntry::Add(const std::string& strCode, int nGroup, const SRegistValues& v)
{
    auto pDb = OpenMain();
    // Begun before the highest index is read, so that reading it, inserting behind it and
    // renumbering form one unit. An exception on the way skips Commit.
    auto tr = RetryOnLocked([&] { return std::make_unique<CJetTransaction>(*pDb); });
    CDaoRegist2 rs(pDb.get());
    Insert(*pDb, strCode, nGroup, v, rs.GetMaxIndex(static_cast<int16_t>(nGroup)) + 1);
    rs.RenumberIndex(static_cast<int16_t>(nGroup));
    tr->Commit();
}

void CRegistEntry::Change(const std::string& strCode, int nGroup, const SRegistValues& v)
{
    auto pDb = OpenMain();
    // An update that matches no row is no error to the database, so the count is turned into one
    // here.
    if (Update(*pDb, strCode, nGroup, v) == 0)
        throw CDaoException(zb::jet::kErrNoCurrentRecord, "No current record.");
}

void CRegistEntry::Delete(const std::string& strCode, int nGroup)
{
    // The remaining rows keep their indexes, which leaves a gap here; Add renumbers its group.
    auto pDb = OpenMain();
    if (pDb->Execute("DELETE FROM regist WHERE code = ? AND notice = ?", {strCode, nGroup}) == 0)
        throw CDaoException(zb::jet::kErrNoCurrentRecord, "No current record.");
}
