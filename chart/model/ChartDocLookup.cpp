// Choosing a stock in the chart window's stock combo: an entry of the chart list, or a code
// typed there and looked up in the table of stocks.
#include "chart/model/ChartDocData.h"

#include "platform/DbException.h"
#include "platform/UserServices.h"
#include "platform/jet/JetRetry.h"

int CChartDocData::LookupCode(std::string text)
{
    // "1234:name" as the combo shows its entries: the code before the colon.
    const size_t colon = text.find(':');
    if (colon != std::string::npos && colon > 0)
        text.erase(colon);
    for (int i = 0; i < GetListCount(); ++i)
        if (m_listCodes[size_t(i)] == text)
            return i;
    std::string name, market, sector;
    if (!FindStock(text, name, market, sector)) {
        UserServices().MessageBox(text + " は見つかりませんでした");
        return -1;
    }
    m_listCodes.push_back(text);
    m_listNames.push_back(name + "[" + market + "(" + sector + ")]");
    m_nRegistGroup = -1;
    return GetListCount() - 1;
}

bool CChartDocData::FindStock(const std::string& code, std::string& name, std::string& market, std::string& sector)
{
    CDaoDatabase db;
    if (!OpenMainDb(db, "CDlgCombo::LookupCode"))
        return false;
    try {
        bool found = false;
        zb::jet::RetryOnLocked([&] {
            CJetStatement st = db.Prepare("SELECT name, market, field FROM code WHERE code = ?");
            st.Bind(1, code);
            found = st.Step();
            if (found) {
                name = st.GetText(0);
                market = st.GetText(1);
                sector = st.GetText(2);
            }
        });
        return found;
    } catch (const CDaoException& e) {
        Reporter().ReportDaoException(&e, ZB_HERE, "CDlgCombo::LookupCode", "");
        return false;
    }
}

bool CChartDocData::LoadListEntry(int index)
{
    if (index < 0 || index >= GetListCount())
        return false;
    return LoadChartAt(GetListCode(index), m_nReadMode, index);
}
