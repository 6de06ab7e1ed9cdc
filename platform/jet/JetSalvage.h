// What can still be read of a damaged database file, copied into a new file table by table.
//
//   std::vector<SJetSalvagedTable> tables = CJetSalvage::CopyReadable(damaged, fresh);
//
// The damaged file is only read. Its schema is read past entries that the engine refuses (a
// root page past the end of a cut file). Each table of it is made in the new file with its own
// definition and gets every row that a scan of the table reads before it meets the damage, with
// its rowid; a table that could not be read to its end then gets the rows of its leaf pages
// that no tree reaches any more (CJetPageRescue). Then the indexes, views and triggers are made
// again (over the copied rows) and the counters of AUTOINCREMENT tables carried over. All of it is one transaction of the new file, which is
// closed with its log folded back: a file that is complete or, after a failure to write it (a
// full disk: 3026), no file at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;
class CDaoDatabase;

struct SJetSalvagedTable {
    std::string m_strName;
    int64_t m_nRows = 0;      // rows copied
    int64_t m_nRescued = 0;   // of those, rows taken from leaf pages that the table no longer reaches
    bool m_bComplete = false; // the whole table was read
};

class CJetSalvage {
public:
    // The tables of `source`'s schema in its order, empty when not even the schema can be read
    // (then `target` holds no table). `target` must not exist. Throws CDaoException when the new
    // file cannot be made or written; `target` is then removed.
    static std::vector<SJetSalvagedTable> CopyReadable(const std::string& source, const std::string& target);

private:
    struct SSchemaRow {
        std::string type, name, tableName, sql;
    };
    // The schema's rows in their order (SQLite's own left out), empty when it cannot be read.
    static std::vector<SSchemaRow> ReadSchema(sqlite3* src);
    // Adds to the incomplete tables the rows of their leaf pages that no tree reaches.
    static void Rescue(sqlite3* src, const std::string& source, CDaoDatabase& dst, const std::string& scratch,
                       std::vector<SJetSalvagedTable>& tables);
};
