/*
 * Holds a list's column descriptions next to the database and recordset it shows, and fills field
 * names and types from the stored definition. ReadFields closes both, reopens the database file
 * and takes the fields of the view or table named in m_strDefName, matching them to the
 * descriptions by index. The recordset is left closed, so the caller opens it afterwards.
 */
#include "board/lists/model/InfoDao.h"

#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

CInfoDao::CInfoDao(std::uint8_t nColumns)
    : m_strCaption(nColumns), m_strFieldName(nColumns), m_nFieldType(nColumns, JetType::Unknown),
      m_nAlign(nColumns, 1), m_strFormat(nColumns), m_nSignColor(nColumns, 0), m_strSample(nColumns),
      m_bVisible(nColumns, 1), m_nPosition(nColumns), m_bDescending(nColumns, 1),
      m_pDatabase(std::make_unique<CDaoDatabase>()), m_nColumns(nColumns)
{
    // Starts as the identity order, a valid permutation, so the list has a layout even when no
    // stored order is read.
    for (int i = 0; i < m_nColumns; ++i)
        m_nPosition[i] = i;
    // Built after the database because it takes a raw pointer to it; the destructor releases the
    // two in reverse order for the same reason.
    m_pRecordset = std::make_unique<CDaoRecordset>(m_pDatabase.get());
}

CInfoDao::~CInfoDao()
{
    m_pRecordset.reset();
    m_pDatabase.reset();
}

void CInfoDao::SetColumnInfo(int nIndex, const std::string& strCaption, int nAlign, const std::string& strFormat,
                             int nSignColor, std::uint8_t bVisible, int nPosition, const std::string& strSample)
{
    if (nIndex < 0 || nIndex >= m_nColumns)
        return;
    m_strCaption[nIndex] = strCaption;
    m_nAlign[nIndex] = nAlign;
    m_strFormat[nIndex] = strFormat;
    m_nSignColor[nIndex] = nSignColor;
    m_bVisible[nIndex] = bVisible;
    m_nPosition[nIndex] = nPosition;
    m_strSample[nIndex] = strSample;
}

bool CInfoDao::ReadTableFields() { return ReadFields(); }
bool CInfoDao::ReadQueryFields() { return ReadFields(); }

namespace {

// The columns of a stored query (a view), typed as the columns they come from.
std::vector<CDaoFieldInfo> ViewFieldInfos(CDaoDatabase& db, const std::string& strView)
{
    std::vector<CDaoFieldInfo> fields;
    CJetStatement st = db.Prepare("SELECT name, type FROM pragma_table_info(?)");
    st.Bind(1, strView);
    while (st.Step()) {
        CDaoFieldInfo& f = fields.emplace_back();
        f.m_strName = st.GetText(0);
        f.m_nType = JetTypeFromDeclared(st.GetText(1), &f.m_lSize);
    }
    return fields;
}

} // namespace

// Stored queries are views here, and both answer with their columns the same way.
bool CInfoDao::ReadFields()
{
    try {
        // The recordset closes before the database it reads from.
        if (m_pRecordset->IsOpen())
            m_pRecordset->Close();
        if (m_pDatabase->IsOpen())
            m_pDatabase->Close();
        m_pDatabase->Open(m_strDbPath, false, false);
        const std::vector<CDaoFieldInfo> fields = m_pDatabase->ViewExists(m_strDefName)
                                                      ? ViewFieldInfos(*m_pDatabase, m_strDefName)
                                                      : m_pDatabase->GetFieldInfos(m_strDefName);
        // Checked before the loop, which indexes fields up to m_nColumns. On a mismatch the
        // earlier names and types stay as they were.
        if (static_cast<int>(fields.size()) != m_nColumns) {
            UserServices().MessageBox("CInfoDao:Zembraxとデータベースのcolum数が一致しません。", "", MB_OK);
            return true;
        }
        for (int i = 0; i < m_nColumns; ++i) {
            m_strFieldName[i] = fields[i].m_strName;
            m_nFieldType[i] = fields[i].m_nType;
        }
    } catch (const CDaoException& e) {
        UserServices().MessageBox(e.m_strDescription + zb::Sprintf("\nERROR CODE:%ld", e.m_nErrorCode), "", MB_OK);
    }
    return true;
}
