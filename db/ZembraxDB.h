// Access to the main database in the role of the ADO connection object: statements that return
// no rows, recordsets over queries, table and stored-query existence, the board check and the
// saved screening conditions. Each user creates its own object; it is its own error reporter.
// A recordset stays usable after the object switched its connection to another mode (it keeps
// the connection it was opened on alive).
#pragma once

#include "core/ErrorReporter.h"
#include "platform/jet/AdoRecordset.h"

#include <memory>
#include <string>
#include <vector>

class CDaoDatabase;
class IScrCndComboBox;
class IScrCndDialog;

class CZembraxDB : public CErrorReporter {
public:
    enum ConnectMode { adModeRead = 1, adModeWrite = 2, adModeReadWrite = 3 };
    enum Options { adCmdText = 1, adCmdTableDirect = 512 };

    CZembraxDB(std::string strProvider, std::string strDbPath);
    ~CZembraxDB() override;

    bool CheckConnect(int mode);
    bool ConnectClose();
    bool ZBDBExecute(const std::string& sql, const std::vector<CJetValue>& params = {});
    std::shared_ptr<CAdoRecordset> OpenRecordset(const std::string& sql, int cursorType, int mode,
                                                 const std::vector<CJetValue>& params = {});
    std::shared_ptr<CAdoRecordset> Open(const std::string& source, int mode, int cursorType, int lockType,
                                        int options, const std::vector<CJetValue>& params = {});
    int IsExistedTable(const std::string& name);  // 1 exists, -2 absent, 0 failure
    int IsExistedBordData();                      // 1 rows, -1 empty, -2 no table, 0 failure

    // Saved screening conditions; `type` 1 to 5 names the screening dialog.
    bool ScrCnd_ListLoad(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg);
    bool ScrCnd_CndAdd(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg);
    bool ScrCnd_CndDel(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg);
    bool ScrCnd_CndEdit(int type, IScrCndComboBox* pBox, IScrCndDialog* pDlg);
    bool ScrCnd_CndLoad(int type, IScrCndComboBox* pBox, bool* pFlag, IScrCndDialog* pDlg);

    const std::string& GetConnectionString() const { return m_strConnect; }
    // The read-write connection, for a caller's own unit of work over several statements (a
    // transaction, prepared statements); null, reported, when it cannot be opened.
    std::shared_ptr<CDaoDatabase> GetConnection();

private:
    void ReportEngineError(const CDaoException& e, int line, const char* func, const std::string& note);
    std::shared_ptr<CAdoRecordset> Lookup(int type, const std::string& name, int mode, const char* func);
    bool SupportedType(int type, const char* func);

    std::shared_ptr<CDaoDatabase> m_pConnect;
    int m_nMode = 0;
    std::string m_strProvider;
    std::string m_strDbPath;
    std::string m_strConnect;
};
