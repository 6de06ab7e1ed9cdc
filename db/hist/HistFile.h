// One history file while the program works with it: its connection, the statements that add
// bars (prepared once and kept while the file stays open), the pending unit of work of a run
// that adds bars, and the shared recordset that queries hand out.
#pragma once

#include "db/hist/HistBar.h"
#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetValue.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class CHistFile {
public:
    explicit CHistFile(std::string strPath);
    ~CHistFile();
    CHistFile(const CHistFile&) = delete;
    CHistFile& operator=(const CHistFile&) = delete;

    const std::string& GetPath() const { return m_strPath; }
    bool IsOpen() const { return m_db.IsOpen(); }
    bool IsReadOnly() const { return m_db.IsReadOnly(); }
    CDaoDatabase& Database() { return m_db; }

    // Opens the file shared (throws CDaoException, 3050 when it is locked).
    void Open(bool bReadOnly);
    // Commits the bars added since the last commit, then closes. A failing commit is rolled
    // back and thrown; the file is closed either way.
    void Close();

    // The stored bar of (code, date), if any.
    std::optional<CHistBar> FindBar(const std::string& code, double date);
    // Adding and overwriting run inside one transaction per file, begun by the first write and
    // ended by CommitBars or Close: a day's thousands of bars cost one commit per file.
    // Adds the bar unless (code, date) is stored already; true when it was added.
    bool InsertBarIfNew(const std::string& code, double date, const CHistBar& bar);
    void UpdateBar(const std::string& code, double date, const CHistBar& bar);
    // Runs a statement in the same pending unit of work. A deletion from `data` hands each row
    // it takes out to `deleted` first (code, date, values), so that it can be put back.
    void ExecuteInBars(const std::string& sql, const std::vector<CJetValue>& params,
                       const std::function<void(const std::string&, double, const CHistBar&)>& deleted);
    void CommitBars();
    // Drops the bars added since the last commit.
    void RollbackBars();

    // The table of a history file: seven columns in their fixed order (readers use positions),
    // the key (code, date) as the clustered primary key, volumes 64-bit.
    static void CreateDataTable(CDaoDatabase& db);
    // Whether the table and its key are complete (a file left half-made lacks them).
    static bool HasDataTable(CDaoDatabase& db);

private:
    void BeginBars();
    void BindBar(CJetStatement& st, const std::string& code, double date, const CHistBar& bar);

    std::string m_strPath;
    CDaoDatabase m_db;
    CJetStatement m_stFind;
    CJetStatement m_stInsert;
    CJetStatement m_stUpdate;
};
