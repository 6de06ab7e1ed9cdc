/*
 * Exposes the search object's C++ methods to VBScript and keeps its state in step with a search.
 * GetClassInfo builds the table of script names, through which the interpreter finds the methods.
 * InitDBOpen prepares the object for one stock, BeginExpression clears the errors before an
 * expression, and EndSearch drops the data kept for the search. The error fields are shared state,
 * so values from one expression stay until one of the resets clears them.
 */
#include "script/search/MyScriptObject2.h"

#include "db/InfoData.h"
#include "script/vbs/Convert.h"

namespace {

using C = CMyScriptObject2;

// The string is the name scripts call and the template argument is the method that answers.
// Renaming the C++ method leaves scripts working; changing the string breaks those that use it.
void AddPriceFunctions(zb::vbs::CVbsHostClass<C>& c)
{
    c.Method<&C::CAL1>("CAL1");
    c.Method<&C::CAL2>("CAL2");
    c.Method<&C::CAL3>("CAL3");
    c.Method<&C::CAL4>("CAL4");
    c.Method<&C::GetErrInfo>("GetErrInfo");
    c.Method<&C::ZBClose>("ZBClose");
    c.Method<&C::ZBOpen>("ZBOpen");
    c.Method<&C::ZBHi>("ZBHi");
    c.Method<&C::ZBLow>("ZBLow");
    c.Method<&C::ZBVol>("ZBVol");
    c.Method<&C::ZBHigeH>("ZBHigeH");
    c.Method<&C::ZBHigeL>("ZBHigeL");
    c.Method<&C::ZBHigeM>("ZBHigeM");
    c.Method<&C::ZBTouraku>("ZBTouraku");
}

// Six families (ZBMA, ZBMAX, ZBMIN, the Ex forms of the last two, and ZBSTD) each carry the same
// five endings: Close, Open, Hi, Low and Vol. A new family needs all five to stay uniform.
void AddFamilies(zb::vbs::CVbsHostClass<C>& c)
{
    c.Method<&C::ZBMAClose>("ZBMAClose");
    c.Method<&C::ZBMAOpen>("ZBMAOpen");
    c.Method<&C::ZBMAHi>("ZBMAHi");
    c.Method<&C::ZBMALow>("ZBMALow");
    c.Method<&C::ZBMAVol>("ZBMAVol");
    c.Method<&C::ZBMAXClose>("ZBMAXClose");
    c.Method<&C::ZBMAXOpen>("ZBMAXOpen");
    c.Method<&C::ZBMAXHi>("ZBMAXHi");
    c.Method<&C::ZBMAXLow>("ZBMAXLow");
    c.Method<&C::ZBMAXVol>("ZBMAXVol");
    c.Method<&C::ZBMINClose>("ZBMINClose");
    c.Method<&C::ZBMINOpen>("ZBMINOpen");
    c.Method<&C::ZBMINHi>("ZBMINHi");
    c.Method<&C::ZBMINLow>("ZBMINLow");
    c.Method<&C::ZBMINVol>("ZBMINVol");
    c.Method<&C::ZBMAXCloseEx>("ZBMAXCloseEx");
    c.Method<&C::ZBMAXOpenEx>("ZBMAXOpenEx");
    c.Method<&C::ZBMAXHiEx>("ZBMAXHiEx");
    c.Method<&C::ZBMAXLowEx>("ZBMAXLowEx");
    c.Method<&C::ZBMAXVolEx>("ZBMAXVolEx");
    c.Method<&C::ZBMINCloseEx>("ZBMINCloseEx");
    c.Method<&C::ZBMINOpenEx>("ZBMINOpenEx");
    c.Method<&C::ZBMINHiEx>("ZBMINHiEx");
    c.Method<&C::ZBMINLowEx>("ZBMINLowEx");
    c.Method<&C::ZBMINVolEx>("ZBMINVolEx");
    c.Method<&C::ZBSTDClose>("ZBSTDClose");
    c.Method<&C::ZBSTDOpen>("ZBSTDOpen");
    c.Method<&C::ZBSTDHi>("ZBSTDHi");
    c.Method<&C::ZBSTDLow>("ZBSTDLow");
    c.Method<&C::ZBSTDVol>("ZBSTDVol");
}

void AddIndicators(zb::vbs::CVbsHostClass<C>& c)
{
    c.Method<&C::ZBRSI>("ZBRSI");
    c.Method<&C::ZBRCI>("ZBRCI");
    c.Method<&C::ZBBB>("ZBBB");
    c.Method<&C::ZBPsy>("ZBPsy");
    c.Method<&C::ZBVR>("ZBVR");
    c.Method<&C::ZBDMI>("ZBDMI");
    c.Method<&C::ZBSTC>("ZBSTC");
    c.Method<&C::ZBMACD>("ZBMACD");
    c.Method<&C::ZBBetaVal>("ZBBetaVal");
}

void AddFundamentals(zb::vbs::CVbsHostClass<C>& c)
{
    c.Method<&C::ZBInfoPER>("ZBInfoPER");
    c.Method<&C::ZBInfoUNIT>("ZBInfoUNIT");
    c.Method<&C::ZBInfoBPS>("ZBInfoBPS");
    c.Method<&C::ZBInfoEPS>("ZBInfoEPS");
    c.Method<&C::ZBInfoPBR>("ZBInfoPBR");
    c.Method<&C::ZBInfoRATE1>("ZBInfoRATE1");
    c.Method<&C::ZBInfoRATE2>("ZBInfoRATE2");
    c.Method<&C::ZBInfoDIVIDEND>("ZBInfoDIVIDEND");
    c.Method<&C::ZBInfoJIKA>("ZBInfoJIKA");
    c.Method<&C::ZBInfoSSS>("ZBInfoSSS");
    c.Method<&C::ZBInfoSSSD>("ZBInfoSSSD");
    c.Method<&C::ZBInfoSBM>("ZBInfoSBM");
    c.Method<&C::ZBInfoSBMD>("ZBInfoSBMD");
}

// A text argument the script may leave out or pass as Null.
std::string TextOf(const zb::vbs::CVbsVariant& v)
{
    // Null has to be caught before the conversion, since VBScript treats turning Null into a
    // string as an error.
    return v.IsEmpty() || v.IsNull() ? std::string() : zb::vbs::VbsToString(v);
}

} // namespace

CMyScriptObject2::CMyScriptObject2() = default;
CMyScriptObject2::~CMyScriptObject2() = default;

const zb::vbs::CVbsClassInfo* CMyScriptObject2::GetClassInfo() const
{
    // Built once, on the first call, and shared by all instances. C++ makes this initialization
    // thread-safe, and the returned pointer stays valid because the table is static.
    static const zb::vbs::CVbsHostClass<C> info = [] {
        zb::vbs::CVbsHostClass<C> c("CMyScriptObject2");
        AddPriceFunctions(c);
        AddFamilies(c);
        AddIndicators(c);
        AddFundamentals(c);
        return c;
    }();
    return &info;
}

// The row kept for the previous code is dropped, or the next stock could be answered from it.
// m_pInfo is left alone and goes only in EndSearch. The result is that of LoadHistData.
bool CMyScriptObject2::InitDBOpen(CHistQuotes2* series, const std::string& code, int mode, const CDateTime& baseDate,
                                  int count)
{
    m_nPeriod = mode;
    m_strCurCode = code;
    m_dtBase = baseDate;
    m_bError = false;
    m_strError.clear();
    m_bCodeRowRead = false;
    m_codeRow.reset();
    return LoadHistData(series, 0, code, count, "InitDBOpen");
}

void CMyScriptObject2::EndSearch()
{
    m_pInfo.reset();
    m_bCodeRowRead = false;
    m_codeRow.reset();
}

// Clears more than InitDBOpen does: the number, description and source stored by GetErrInfo go as
// well, so one expression does not report what another left behind.
void CMyScriptObject2::BeginExpression()
{
    m_bError = false;
    m_strError.clear();
    m_lErrNumber = 0;
    m_strErrDescription.clear();
    m_strErrSource.clear();
}

// Stores what the script reports and hands the number back, so the call can itself serve as a
// value in an expression. A description or source passed as Empty or Null is stored as empty text.
int32_t CMyScriptObject2::GetErrInfo(int32_t number, const Variant& description, const Variant& source)
{
    m_lErrNumber = number;
    m_strErrDescription = TextOf(description);
    m_strErrSource = TextOf(source);
    return number;
}

std::string CMyScriptObject2::GetFuncName(const std::string& traceName)
{
    static const std::string prefix = "CMyScriptObject2::";
    std::string name = traceName;
    // The search resumes at the same position, because the erase moves the following text there; a
    // doubled prefix is therefore removed too. "CMyScriptObject2::ZBRSI" becomes "ZBRSI", and a
    // name without the prefix comes back unchanged.
    for (size_t at = name.find(prefix); at != std::string::npos; at = name.find(prefix, at))
        name.erase(at, prefix.size());
    return name;
}
