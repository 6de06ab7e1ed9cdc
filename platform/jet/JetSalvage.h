// What can still be read of a damaged database file, copied into a new file table by table.
//
//   SJetSalvage kept = CJetSalvage::CopyReadable(damaged, fresh, ownSchema);
//
// The damaged file is only read (as immutable: nothing is made beside it, nor beside the target
// of a link to it). Its schema is read past entries that the engine refuses (a root page past
// the end of a cut file). Each table of it is made in the new file from its one CREATE TABLE
// statement, which may do nothing else (no second statement, no other database, no other
// name), or else from the program's own schema (`own`); where the schema cannot be read at all,
// every table of the program's own schema is made. Each table gets every row that a scan of its
// tree reads before it meets the damage, with its rowid; a table that could not be read to its
// end then gets the rows of its leaf pages that no tree reaches any more (CJetPageRescue, a page
// going to the one table whose layout fits all its rows). Rows whose content is not whole (a
// broken overflow chain, text that is not valid UTF-8) are counted, never copied. Then the
// indexes and views are made again (over the copied rows) from their own statements alike, and
// the counters of AUTOINCREMENT tables carried over; triggers are not made. All of it is one
// transaction of the new file, which is closed with its log folded back: a file that is
// complete or, after a failure to write it (a full disk: 3026), no file at all.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct sqlite3;
class CDaoDatabase;

struct SJetSalvagedTable {
    std::string m_strName;
    int64_t m_nRows = 0;      // rows copied
    int64_t m_nRescued = 0;   // of those, rows taken from leaf pages that the table no longer reaches
    int64_t m_nBroken = 0;    // rows found whose content is not whole, not copied
    bool m_bComplete = false; // the whole table was read
};

struct SJetSalvage {
    std::vector<SJetSalvagedTable> m_arrTables; // empty when nothing could be read
    bool m_bSchemaRead = false; // the file's own schema read; else the tables are the program's own
    int64_t m_nUnplaced = 0;    // rows of pages that no table's layout fits alone, not copied
};

// One entry of a schema: its type ("table", "index", "view"), its name, its table and its SQL.
struct SJetSchemaEntry {
    std::string type, name, tableName, sql;
};

class CJetSalvage {
public:
    // `target` must not exist. `own` is the program's own schema for the file. Throws
    // CDaoException when the new file cannot be made or written; `target` is then removed.
    static SJetSalvage CopyReadable(const std::string& source, const std::string& target,
                                    const std::vector<SJetSchemaEntry>& own);
    // The schema's entries of an open database in their order (SQLite's own left out), empty
    // when it cannot be read.
    static std::vector<SJetSchemaEntry> ReadSchema(sqlite3* src);

private:
    // Makes the tables of the new file, each named in `kept` (complete until a read says not).
    static void MakeTables(CDaoDatabase& dst, const std::vector<SJetSchemaEntry>& schema,
                           const std::vector<SJetSchemaEntry>& own, SJetSalvage& kept);
    // Makes the indexes and views over the copied rows.
    static void MakeIndexes(CDaoDatabase& dst, const std::vector<SJetSchemaEntry>& schema,
                            const std::vector<SJetSchemaEntry>& own, SJetSalvage& kept);
    // Adds to the incomplete tables the rows of their leaf pages that no tree reaches.
    static void Rescue(sqlite3* src, const std::string& source, CDaoDatabase& dst, SJetSalvage& kept,
                       std::vector<std::set<int64_t>>& broken);
};
