// Connections, statements, transactions, Jet error numbers and the locked-file rule.
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoRecordset.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zb::jet;

namespace {

// Gives the code of the CDaoException that f throws, or 0 when f throws nothing, so a test for
// "not 0" accepts whichever Jet error came. Exceptions of other types pass through and fail the
// test.
long ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CDaoException& e) {
        return e.m_nErrorCode;
    }
    return 0;
}

// Gives each test a new database with an empty table t. m_db is declared after m_folder and so
// destroyed before it: the connection ends while the folder object still lives.
class JetDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_path = m_folder.File("t.mdb");
        m_db.Create(m_path);
        // The inserts name no columns and rely on the order k, v, d. The primary key on k is what
        // makes a repeated insert fail with kErrDuplicateKey.
        m_db.Execute("CREATE TABLE t (k INT PRIMARY KEY, v VARCHAR(10), d DOUBLE)");
    }
    zbtest::CTempDir m_folder;
    std::string m_path;
    CDaoDatabase m_db;
};

} // namespace

TEST_F(JetDatabase, OpensExistingFilesOnlyAndUsesWal)
{
    CDaoDatabase other;
    EXPECT_EQ(ErrorOf([&] { other.Open(m_folder.File("missing.mdb")); }), kErrFileNotFound);
    EXPECT_EQ(ErrorOf([&] { other.Create(m_path); }), kErrDatabaseExists);
    // The same object opens normally after two refused attempts: a failed Open or Create must
    // leave it usable.
    other.Open(m_path);
    EXPECT_EQ(other.QueryValue("PRAGMA journal_mode").AsString(), "wal");
    CDaoDatabase reader;
    reader.Open(m_path, false, true);
    EXPECT_EQ(ErrorOf([&] { reader.Execute("INSERT INTO t VALUES (1, 'a', 1)"); }), kErrReadOnly);
}

TEST_F(JetDatabase, BindsParametersAndReadsTypedValues)
{
    // The text holds both kinds of quote, so it would break the statement if it were pasted into
    // the SQL; it must come back through binding by position here and by name below.
    m_db.Execute("INSERT INTO t VALUES (?, ?, ?)", {1, "it's \"quoted\"", 2.5});
    CJetStatement st = m_db.Prepare("SELECT k, v, d FROM t WHERE v = :name");
    st.Bind("name", std::string("it's \"quoted\""));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetValue(0).AsLong(), 1);
    EXPECT_EQ(st.GetValue(1).GetType(), JetType::Text);
    EXPECT_EQ(st.GetValue(2).AsDouble(), 2.5);
    EXPECT_FALSE(st.Step());
    // A query that finds no row gives a null value, not an error.
    EXPECT_TRUE(m_db.QueryValue("SELECT v FROM t WHERE k = 99").IsNull());
}

TEST_F(JetDatabase, RefusesASecondStatement)
{
    // The refusal comes from Prepare, before anything is stepped; the table that is still there
    // shows that the DROP did not run.
    EXPECT_EQ(ErrorOf([&] { m_db.Prepare("SELECT 1; DROP TABLE t"); }), kErrSyntax);
    EXPECT_TRUE(m_db.TableExists("t"));
}

TEST_F(JetDatabase, NamesCompareExactly)
{
    EXPECT_TRUE(m_db.TableExists("t"));
    EXPECT_FALSE(m_db.TableExists("T"));
    EXPECT_TRUE(m_db.FieldExists("t", "v"));
    EXPECT_FALSE(m_db.FieldExists("t", "V"));
    // SQLite itself takes T and t for the same table, so DropTable must compare the name exactly
    // first, or this call would drop t.
    EXPECT_EQ(ErrorOf([&] { m_db.DropTable("T"); }), kErrObjectNotFound);
    EXPECT_EQ(ErrorOf([&] { m_db.Execute("SELECT * FROM missing_table"); }), kErrObjectNotFound);
}

TEST_F(JetDatabase, TransactionRollsBackUnlessCommitted)
{
    {
        // tr leaves its scope without Commit, and its destructor undoes the insert. Key 1 is
        // therefore free again for the outer transaction below.
        CJetTransaction tr(m_db);
        m_db.Execute("INSERT INTO t VALUES (1, 'a', 0)");
    }
    EXPECT_EQ(m_db.QueryValue("SELECT count(*) FROM t").AsLong(), 0);
    {
        CJetTransaction outer(m_db);
        m_db.Execute("INSERT INTO t VALUES (1, 'a', 0)");
        {
            // The inner transaction ends without Commit and takes back row 2 alone. The count of 1
            // proves it: 0 would mean that it undid the outer work too, 2 that it undid nothing.
            CJetTransaction inner(m_db);
            m_db.Execute("INSERT INTO t VALUES (2, 'b', 0)");
        }
        outer.Commit();
    }
    EXPECT_EQ(m_db.QueryValue("SELECT count(*) FROM t").AsLong(), 1);
    EXPECT_FALSE(m_db.InTransaction());
}

// The program's own SQL functions serve a connection's first statement, a view that another
// connection reads, and names written in capitals; a name that is none of them is still refused.
TEST_F(JetDatabase, OwnFunctionsServeEveryConnection)
{
    m_db.Execute("INSERT INTO t VALUES (1, 'abc', 45000)");
    m_db.CreateView("v", "SELECT jet_year(d) AS y FROM t");
    CDaoDatabase first;
    first.Open(m_path);
    EXPECT_EQ(first.QueryValue("SELECT jet_left(v, 2) FROM t").AsString(), "ab");
    CDaoDatabase viewer;
    viewer.Open(m_path, false, true);
    EXPECT_EQ(viewer.QueryValue("SELECT y FROM v").AsInt64(), 2023);
    CDaoDatabase capitals;
    capitals.Open(m_path);
    EXPECT_EQ(capitals.QueryValue("SELECT JET_IIF(1, 'a', 'b')").AsString(), "a");
    // The test asks for some Jet error and does not fix which one.
    EXPECT_NE(ErrorOf([&] { capitals.QueryValue("SELECT jet_nothing(1)"); }), 0);
}

TEST_F(JetDatabase, ViewsKeepTheirText)
{
    const std::string text = "SELECT t.k, t.v \t\t\t\tFROM t WHERE t.d > 0";
    // The semicolon is added here and must be missing from GetViewSql, while the run of tabs
    // inside the text must come back unchanged.
    m_db.CreateView("q", text + ";");
    EXPECT_TRUE(m_db.ViewExists("q"));
    EXPECT_FALSE(m_db.TableExists("q"));
    EXPECT_EQ(m_db.GetViewSql("q"), text);
    // A view's name that is already taken gives the code used for tables, although TableExists
    // does not count views.
    EXPECT_EQ(ErrorOf([&] { m_db.CreateView("q", text); }), kErrTableExists);
    m_db.DropView("q");
    EXPECT_FALSE(m_db.ViewExists("q"));
}

TEST_F(JetDatabase, VacuumIntoWritesACompactCopy)
{
    m_db.Execute("INSERT INTO t VALUES (1, 'a', 0)");
    const std::string copy = m_folder.File("copy.mdb");
    m_db.VacuumInto(copy);
    CDaoDatabase c;
    c.Open(copy);
    EXPECT_EQ(c.QueryValue("SELECT v FROM t").AsString(), "a");
    // The target must not exist yet: the copy written above is refused as a target, not
    // overwritten.
    EXPECT_EQ(ErrorOf([&] { m_db.VacuumInto(copy); }), kErrDatabaseExists);
}

TEST_F(JetDatabase, LockedFileGivesFourAttemptsThreeHundredMsApart)
{
    CDaoDatabase holder;
    holder.Open(m_path);
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for the first write. The
    // holder inserts key 7 and the retried insert key 8, so the only thing in the way is the lock.
    holder.Execute("BEGIN IMMEDIATE");
    holder.Execute("INSERT INTO t VALUES (7, 'x', 0)");

    std::vector<std::chrono::steady_clock::time_point> attempts;
    int reports = 0;
    try {
        RetryOnLocked([&] {
            // The time is taken at the start of an attempt, so a gap holds that attempt's own wait
            // for the lock as well as the pause after it.
            attempts.push_back(std::chrono::steady_clock::now());
            m_db.Execute("INSERT INTO t VALUES (8, 'y', 0)");
        });
    } catch (const CDaoException& e) {
        ++reports;
        EXPECT_EQ(e.m_nErrorCode, kErrLocked);
    }
    holder.Execute("ROLLBACK");
    EXPECT_EQ(reports, 1);
    ASSERT_EQ(attempts.size(), 4u);
    for (size_t i = 1; i < attempts.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(attempts[i] - attempts[i - 1]);
        EXPECT_GE(gap.count(), 300);
        // The upper bound adds up the 300 ms pause, the longest wait for the lock within one
        // attempt, and 250 ms of slack for a busy machine. Four attempts give three gaps to check.
        EXPECT_LT(gap.count(), 300 + CDaoDatabase::kDefaultBusyTimeoutMs + 250);
    }
    // Once the lock is gone the same helper succeeds on its first attempt.
    int calls = 0;
    RetryOnLocked([&] {
        ++calls;
        m_db.Execute("INSERT INTO t VALUES (8, 'y', 0)");
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(JetDatabase, RetryLetsOtherErrorsThroughAtOnce)
{
    int calls = 0;
    // The first insert succeeds and the second repeats its key. A retry would fail with the same
    // code, already at the first insert, so only the count of calls can show that there was none.
    EXPECT_EQ(ErrorOf([&] {
                  RetryOnLocked([&] {
                      ++calls;
                      m_db.Execute("INSERT INTO t VALUES (1, 'a', 0)");
                      m_db.Execute("INSERT INTO t VALUES (1, 'a', 0)");
                  });
              }),
              kErrDuplicateKey);
    EXPECT_EQ(calls, 1);
}

// Reads are prepared once per connection and lent again: a statement comes back without its
// bindings and without holding a read of the file, learns of schema changes made by this
// connection or another, obeys an authorizer installed after it was first prepared, and may
// outlive its connection.
TEST_F(JetDatabase, KeptStatementsBehaveAsNewOnes)
{
    m_db.Execute("INSERT INTO t VALUES (1, 'a', 0.5), (2, 'b', 1.5)");
    // The text is shared so that the later Prepare calls ask for the very statement that was used
    // before.
    const char* const byKey = "SELECT v FROM t WHERE k = ?";
    {
        CJetStatement st = m_db.Prepare(byKey);
        st.Bind(1, 1);
        ASSERT_TRUE(st.Step());   // left in the middle of its rows
    }
    CDaoDatabase writer;
    writer.Open(m_path);
    writer.Execute("INSERT INTO t VALUES (3, 'c', 2.5)");
    EXPECT_EQ(writer.QueryValue("PRAGMA wal_checkpoint(TRUNCATE)").AsLong(), 0);   // nobody holds a read
    {
        CJetStatement st = m_db.Prepare(byKey);
        // A parameter without a value is NULL, and k = NULL matches no row. Had the binding of 1
        // survived, this step would find 'a'.
        EXPECT_FALSE(st.Step());   // the old binding is gone
        // SQLite refuses to bind to a statement that has been stepped and not reset since.
        st.Reset();
        st.Bind(1, 3);
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetValue(0).AsString(), "c");
    }

    // Describes t as "name:type" pairs followed by the row count. Each call opens a new recordset
    // with the same SQL text, so a stale kept statement would show the old columns.
    auto columns = [&] {
        CDaoRecordset rs(&m_db);
        rs.Open(CDaoRecordset::dbOpenSnapshot, "SELECT * FROM t ORDER BY k");
        std::string names;
        for (int c = 0; c < rs.GetFieldCount(); ++c)
            names += rs.GetFieldName(c) + ":" + std::to_string(static_cast<int>(rs.GetFieldType(c))) + " ";
        return names + std::to_string(rs.GetRecordCount());
    };
    const std::string before = columns();
    m_db.Execute("ALTER TABLE t ADD COLUMN w DATETIME");
    const std::string added = columns();
    // Cuts the count off the old text and puts the new column before it: "k:A v:B d:C 3" becomes
    // "k:A v:B d:C w:D 3".
    EXPECT_EQ(added, before.substr(0, before.rfind(' ')) + " w:" + std::to_string(static_cast<int>(JetType::Date)) +
                         " 3");
    // The other connection puts a table with only the column k in the place of t. The name and the
    // query text stay the same, so only the changed schema can tell this connection that its
    // statement is out of date.
    writer.Execute("CREATE TABLE t2 (k INT)");
    writer.Execute("INSERT INTO t2 SELECT k FROM t");
    writer.Execute("DROP TABLE t");
    writer.Execute("ALTER TABLE t2 RENAME TO t");
    EXPECT_EQ(columns(), "k:" + std::to_string(static_cast<int>(JetTypeFromDeclared("INT"))) + " 3");

    {
        // This statement goes back to m_db after the restriction is set. The same text is refused
        // below, so its return must not make it available again.
        CJetStatement held = m_db.Prepare("SELECT k FROM t");   // lent while the rules change
        m_db.RestrictToReading("data");
    }
    EXPECT_NE(ErrorOf([&] { m_db.Prepare(byKey); }), 0);
    EXPECT_NE(ErrorOf([&] { m_db.Prepare("SELECT k FROM t"); }), 0);

    CDaoDatabase other;
    other.Open(m_path);
    // Still alive when its connection closes and the object opens the file anew. It is also
    // destroyed before `other`, being declared later, and so is given back to an object that has
    // meanwhile changed connections.
    CJetStatement outliving = other.Prepare("SELECT k FROM t");
    other.Close();
    other.Open(m_path);
    EXPECT_EQ(other.QueryValue("SELECT count(*) FROM t").AsLong(), 3);
}

namespace {

// Runs `body` as a user without root's right to write anything (root ignores permissions):
// in a child that gives up root when the test runs as root. Returns what the body returned.
std::string AsPlainUser(const std::function<std::string()>& body)
{
    if (::geteuid() != 0)
        return body();
    // The child has its own copy of the memory, so its text can reach the test only through a
    // pipe.
    int out[2];
    if (::pipe(out) != 0)
        return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        // The group is given up first: once the user is no longer root, setgid would be refused.
        std::string text = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? body() : "setuid failed";
        // The child leaves through _exit, so it runs neither the destructors of the test's
        // objects, such as the temporary folder, nor the exit handlers it shares with the parent.
        const ssize_t written = ::write(out[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(out[1]);
    // The parent has closed its own writing end; otherwise the loop below would never see the end
    // of the data after the child exits.
    std::string text;
    char buf[512];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return text;
}

// Turns a CDaoException into "code: description", since an exception cannot cross from the child
// to the parent but a string can.
std::string Outcome(const std::function<std::string()>& f)
{
    try {
        return f();
    } catch (const CDaoException& e) {
        return std::to_string(e.m_nErrorCode) + ": " + e.m_strDescription;
    }
}

} // namespace

TEST(JetReadOnlyFiles, AFileInAFolderThatCannotBeWrittenIsReadAndNamedWhenWritten)
{
    zbtest::CTempDir dir;
    const std::string folder = dir.File("ro");
    const std::string path = folder + "/h.mdb";
    ::mkdir(folder.c_str(), 0755);
    {
        CDaoDatabase db;
        db.Create(path);
        db.Execute("CREATE TABLE data (code TEXT, close REAL)");
        db.Execute("INSERT INTO data VALUES ('1301', 250), ('1301', 251)");
    } // the last connection removes the journals: a WAL file with no -shm beside it
    ::chmod(dir.File("").c_str(), 0755);
    ::chmod(path.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
    // The file is now 0444 and its folder 0555, so a plain user can neither change the file nor
    // create a log or its index beside it.
    const std::string read = AsPlainUser([&] {
        return Outcome([&] {
            CDaoDatabase db;
            db.Open(path, false, true);
            return "rows " + db.QueryValue("SELECT count(*) FROM data").AsString();
        });
    });
    EXPECT_EQ(read, "rows 2");
    const std::string written = AsPlainUser([&] {
        return Outcome([&] {
            CDaoDatabase db;
            db.Open(path);   // asked for writing: opened for reading, the data readable
            const std::string rows = db.QueryValue("SELECT count(*) FROM data").AsString();
            db.Execute("DELETE FROM data");
            return "deleted from " + rows;
        });
    });
    // rfind with position 0 matches only at the start, so the text must begin with the error code;
    // "deleted from 2" would mean that the DELETE went through.
    EXPECT_EQ(written.rfind("3027: ", 0), 0u) << written;
    EXPECT_NE(written.find("the file '" + path + "' is read-only"), std::string::npos) << written;
    ::chmod(folder.c_str(), 0755);
}

TEST(JetReadOnlyFiles, AFileThatIsNoDatabaseIsNamedInTheMessage)
{
    zbtest::CTempDir dir;
    const std::string path = dir.File("ZembraxJ.mdb");
    // The temporary stream is closed at the end of this statement, so all 4096 bytes are in the
    // file before Open reads it.
    std::ofstream(path) << std::string(4096, 'x');
    CDaoDatabase db;
    std::string text;
    try {
        db.Open(path);
    } catch (const CDaoException& e) {
        text = e.m_strDescription;
    }
    EXPECT_NE(text.find("'" + path + "'"), std::string::npos) << text;
    // The user's message must not show the text of a query that the program ran itself.
    EXPECT_EQ(text.find("SELECT"), std::string::npos) << text;
}

// A file whose schema cannot be read is refused when it is opened, for reading or writing,
// not at its first statement: bytes that are no database, and a database whose schema text
// was damaged.
TEST(JetReadOnlyFiles, AFileWhoseSchemaCannotBeReadIsRefusedAtOpen)
{
    zbtest::CTempDir dir;
    struct SCase {
        const char* name;
        std::function<void(const std::string&)> make;
    };
    const SCase cases[] = {
        {"no database", [](const std::string& path) { std::ofstream(path) << std::string(4096, 'x'); }},
        {"a damaged schema",
         [](const std::string& path) {
             CDaoDatabase db;
             db.Create(path);
             db.Execute("CREATE TABLE t (k INT PRIMARY KEY)");
             // SQLite lets a statement change sqlite_master only in this mode. The next line cuts
             // off the closing brackets of the table's definition, which a new connection then
             // fails to parse.
             db.Execute("PRAGMA writable_schema = ON");
             db.Execute("UPDATE sqlite_master SET sql = 'CREATE TABLE t (k INT PRIMARY' WHERE name = 't'");
         }},
    };
    for (const SCase& c : cases) {
        const std::string path = dir.File(std::string(c.name) + ".mdb");
        c.make(path);
        // Both modes run on the same damaged file, so the refused Open for writing must leave it
        // just as unreadable for the second pass.
        for (bool bReadOnly : {false, true}) {
            CDaoDatabase db;
            EXPECT_EQ(ErrorOf([&] { db.Open(path, false, bReadOnly); }), kErrUnrecognizedFormat)
                << c.name << (bReadOnly ? " read" : " written");
            EXPECT_FALSE(db.IsOpen()) << c.name;
        }
    }
}
