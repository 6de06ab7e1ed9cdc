// A new program folder gets the whole main database; a second start changes nothing.
#include "MainDbFixture.h"

#include <map>
#include <sstream>

namespace {

// name:type:size:required:zeroLength:default; types as the layer answers them.
struct TableExpect {
    const char* name;
    // Columns of the primary key in key order; left empty for a table without one, which makes the
    // test expect a plain index on date instead.
    std::vector<std::string> key;
    // Pointers only, so each text must outlive the struct: string literals do, and built texts
    // need storage that lasts as long.
    std::vector<const char*> columns;
};

// Turns a field type into the word used in the expected texts. A type not listed gives "?", which
// no expected column contains, so it shows up as a mismatch.
const char* T(JetType t)
{
    switch (t) {
    case JetType::Text: return "Text";
    case JetType::Memo: return "Memo";
    case JetType::Long: return "Long";
    case JetType::Integer: return "Integer";
    case JetType::Byte: return "Byte";
    case JetType::Double: return "Double";
    case JetType::Date: return "Date";
    case JetType::BigInt: return "BigInt";
    default: return "?";
    }
}

// The expected layout, with columns in table order because the test compares them by position.
// Table order does not matter, since each table is looked up by name.
std::vector<TableExpect> Expected()
{
    std::vector<const char*> scrcnd = {"type:Integer:2:1:0:1", "name:Text:50:1:0:", "sorce:Integer:2:1:0:0",
                                       "cnd1:Memo:0:0:1:", "cnd2:Memo:0:0:1:", "cnd3:Text:30:0:1:"};
    // Static because scrcnd keeps c_str() pointers into these strings and they are read after this
    // function returns; a local vector would leave them dangling.
    static std::vector<std::string> cnd;
    if (cnd.empty()) {
        // Adds cnd4 to cnd45, 42 columns alike, which with the six above makes 48 for ScrCnd. The
        // vector is complete before any pointer is taken, as growing it later could move the
        // strings.
        for (int i = 4; i <= 45; ++i)
            cnd.push_back("cnd" + std::to_string(i) + ":Text:10:0:1:");
    }
    for (const auto& c : cnd)
        scrcnd.push_back(c.c_str());
    return {
        {"code", {"code"},
         {"code:Text:16:1:0:", "name:Text:64:0:1:", "field:Text:32:0:1:", "market:Text:32:0:1:",
          "ratio:Double:8:0:0:", "diff:Double:8:0:0:", "valend:Double:8:0:0:", "sell:BigInt:8:0:0:",
          "valstart:Double:8:0:0:", "valhight:Double:8:0:0:", "vallow:Double:8:0:0:", "sell2:Double:8:0:0:",
          "roe:Double:8:0:0:", "per:Double:8:0:0:", "pbr:Double:8:0:0:", "roa:Double:8:0:0:",
          "dividend:Double:8:0:0:", "composition:Text:255:0:1:", "unit:Long:4:0:0:", "ratingY:Double:8:0:0:",
          "ratingL:Double:8:0:0:", "ser:Double:8:0:0:", "jika:Double:8:0:0:", "sss:Double:8:0:0:",
          "sssd:Double:8:0:0:", "sbm:Double:8:0:0:", "sbmd:Double:8:0:0:"}},
        {"group", {"notice"}, {"notice:Integer:2:1:0:", "group:Text:255:0:1:"}},
        {"history", {"index"},
         {"index:Long:4:1:0:", "date:Date:8:1:0:", "code:Text:16:1:0:", "unit:Long:4:1:0:", "kind:Text:16:1:0:",
          "coefficient1:Double:8:0:0:0", "coefficient2:Double:8:0:0:0", "tax:Text:16:0:1:", "group:Integer:2:0:0:0",
          "name:Text:64:0:1:", "ctaxratio:Double:8:0:0:", "price:Double:8:1:0:"}},
        {"regist", {"code", "notice"},
         {"code:Text:16:1:0:", "notice:Integer:2:1:0:", "val0:Double:8:0:0:0", "val1:Double:8:0:0:0",
          "val2:Double:8:0:0:0", "date0:Date:8:0:0:32874", "date1:Date:8:0:0:32874", "date2:Date:8:0:0:32874",
          "auto:Byte:1:0:0:0", "max:Double:8:0:0:0", "min:Double:8:0:0:0", "scale:Double:8:0:0:0",
          "maxW:Double:8:0:0:10", "minW:Double:8:0:0:0", "scaleW:Double:8:0:0:2", "maxM:Double:8:0:0:10",
          "minM:Double:8:0:0:0", "scaleM:Double:8:0:0:2", "index:Long:4:1:0:0"}},
        {"memo", {"index"}, {"index:Long:4:1:0:", "code:Text:16:1:0:", "date:Date:8:1:0:", "memo:Memo:0:0:1:"}},
        {"CollectChart", {"code"}, {"code:Text:16:1:0:", "site:Text:2:0:1:", "type:Text:2:0:1:"}},
        {"ChartList", {"filename"},
         {"filename:Text:255:0:1:", "code:Text:16:1:0:", "date:Date:8:1:0:", "site:Text:2:0:1:", "type:Text:2:0:1:",
          "status:Integer:2:1:0:", "strstatus:Text:255:0:1:"}},
        {"ScrCnd", {"type", "name"}, scrcnd},
        {"UserFavorite", {"no"},
         {"no:Integer:2:1:0:", "name:Text:50:0:0:", "address:Text:255:0:0:", "nikkei:Text:16:0:0:",
          "topix:Text:16:0:0:", "jasdaq:Text:16:0:0:"}},
        {"portname", {"no"}, {"no:Integer:2:1:0:", "name:Text:255:0:1:"}},
        {"his_tmp", {},
         {"flg:Long:4:1:0:", "date:Date:8:1:0:", "code:Text:16:1:0:", "unit:Long:4:1:0:", "kind:Text:16:1:0:",
          "coefficient1:Double:8:0:0:0", "coefficient2:Double:8:0:0:0", "tax:Text:16:0:1:", "name:Text:64:0:1:",
          "ctaxratio:Double:8:0:0:", "index:Long:4:0:0:", "price:Double:8:1:0:"}},
        {"drawdata", {"symbol", "daymode", "type"},
         {"symbol:Text:16:1:0:", "daymode:Long:4:1:0:", "type:Long:4:1:0:", "data:Memo:0:1:0:"}},
        {"bunkatu", {"code", "date"},
         {"code:Text:16:1:0:", "date:Date:8:1:0:", "ratio1:Double:8:1:0:", "ratio2:Double:8:1:0:"}},
    };
}

// Writes one field in the form of the expected texts: a required Text of size 16 named code, with
// no zero length and no default, gives "code:Text:16:1:0:".
std::string Describe(const CDaoFieldInfo& f)
{
    std::string def = f.m_strDefaultValue;
    // A default may come back in parentheses: "(0)" becomes "0", so both spellings compare equal.
    // "()" is too short and stays as it is.
    if (def.size() > 2 && def.front() == '(' && def.back() == ')')
        def = def.substr(1, def.size() - 2);
    std::ostringstream out;
    // Flags print as 0 or 1. Zero length counts only for Text and Memo; for other types it is 0
    // whatever the layer answers.
    out << f.m_strName << ":" << T(f.m_nType) << ":" << f.m_lSize << ":" << f.m_bRequired << ":"
        << (f.m_bAllowZeroLength && (f.m_nType == JetType::Text || f.m_nType == JetType::Memo)) << ":" << def;
    return out.str();
}

// Puts the whole database into one string, first the schema entries by name, then each table's
// rows with their values, so that two states can be compared with a single equality.
std::string Dump(CDaoDatabase& db)
{
    std::string out;
    CJetStatement st = db.Prepare("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    while (st.Step())
        out += st.GetText(0) + " " + st.GetText(1) + " " + st.GetText(2) + "\n";
    for (const std::string& t : db.GetTableNames()) {
        CJetStatement rows = db.Prepare("SELECT * FROM " + zb::jet::QuoteName(t));
        while (rows.Step()) {
            for (int c = 0; c < rows.GetColumnCount(); ++c)
                out += rows.GetValue(c).AsString() + "|";
            out += "\n";
        }
    }
    return out;
}

} // namespace

using MainDbSchema = MainDbFixture;

TEST_F(MainDbSchema, EmptyFolderGetsTheWholeSchemaAndASecondStartChangesNothing)
{
    Start();
    EXPECT_TRUE(m_app->m_bNewDatabase);
    const auto expected = Expected();
    std::vector<std::string> names = Db().GetTableNames();
    // Equal counts, together with the lookup of each distinct expected name below, prove that
    // there is no extra table.
    ASSERT_EQ(names.size(), expected.size());
    for (const TableExpect& t : expected) {
        SCOPED_TRACE(t.name);
        ASSERT_TRUE(Db().TableExists(t.name));
        const auto fields = Db().GetFieldInfos(t.name);
        // Must stop the test on a mismatch, because the loop below indexes t.columns by the
        // position in fields.
        ASSERT_EQ(fields.size(), t.columns.size());
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(Describe(fields[i]), t.columns[i]);
        const auto indexes = Db().GetIndexInfos(t.name);
        ASSERT_EQ(indexes.size(), 1u);
        EXPECT_EQ(indexes[0].m_strName, t.name);
        if (t.key.empty()) { // his_tmp: a plain index on date
            EXPECT_FALSE(indexes[0].m_bUnique);
            EXPECT_EQ(indexes[0].m_fields, std::vector<std::string>{"date"});
        } else {
            EXPECT_TRUE(indexes[0].m_bPrimary);
            EXPECT_EQ(indexes[0].m_fields, t.key);
        }
    }
    EXPECT_EQ(Db().GetFieldInfos("history")[0].m_lAttributes, dbFixedField | dbAutoIncrField);
    EXPECT_EQ(Count("SELECT count(*) FROM \"group\" WHERE \"group\" IS NULL"), 20);
    // Packs two checks into one number: highest notice 19 and 20 distinct values give 19 * 100 +
    // 20 = 1920.
    EXPECT_EQ(Count("SELECT max(notice) * 100 + count(DISTINCT notice) FROM \"group\""), 1920);
    // Highest no 2 and three rows without a name give 203; the portname check below reads the same
    // way, 9 and ten rows giving 910.
    EXPECT_EQ(Count("SELECT max(no) * 100 + count(*) FROM UserFavorite WHERE name IS NULL"), 203);
    EXPECT_EQ(Count("SELECT max(no) * 100 + count(*) FROM portname"), 910);
    EXPECT_TRUE(Db().GetViewNames().empty());

    // Taken before the second start, while the file is as the first start left it.
    const std::string before = Dump(Db());
    m_db.Close();
    auto second = std::make_unique<CZembraxAppCore>();
    SetAppCore(second.get());
    ASSERT_TRUE(second->CheckDataBase());
    ASSERT_TRUE(second->AddMdbTable(second->m_strMdbPath));
    EXPECT_FALSE(second->m_bNewDatabase);
    EXPECT_EQ(Dump(Db()), before);
    // The second core is local to this test, so the global pointer goes back to the fixture's core
    // before it is destroyed.
    SetAppCore(m_app.get());
}

TEST_F(MainDbSchema, ConstraintsOfTheLayout)
{
    Start();
    // Runs a statement and returns the error code of the exception, or 0 when it succeeds. Rows
    // that were accepted stay and matter to later lines.
    auto error = [&](const std::string& sql) {
        try {
            Db().Execute(sql);
        } catch (const CDaoException& e) {
            return e.m_nErrorCode;
        }
        // Long like m_nErrorCode, since a lambda's deduced return types must agree.
        return 0L;
    };
    EXPECT_EQ(error("INSERT INTO code (code) VALUES (NULL)"), 3314);
    EXPECT_EQ(error("INSERT INTO code (code) VALUES ('')"), 3315);
    EXPECT_EQ(error("INSERT INTO code (code, name) VALUES ('1301', '')"), 0);
    EXPECT_EQ(error("INSERT INTO bord (code) VALUES ('" + std::string(32, 'A') + "')"), 3011); // no bord yet
    // One character over the 16 that memo's code holds; date is given so that the missing required
    // value is not what fails.
    EXPECT_EQ(error("INSERT INTO memo (code, date) VALUES ('" + std::string(17, 'A') + "', 1)"), 3163);
    EXPECT_EQ(error("INSERT INTO his_tmp (flg, date, code, unit, kind, price) VALUES (0, 5, 'A', 1, 'k', 1)"), 0);
    // Same date as the row before: accepted, because the index on his_tmp is not unique.
    EXPECT_EQ(error("INSERT INTO his_tmp (flg, date, code, unit, kind, price) VALUES (0, 5, 'B', 1, 'k', 1)"), 0);
    EXPECT_EQ(error("INSERT INTO regist (code, notice) VALUES ('A', 1)"), 0);
    // Repeats both key columns, code and notice, so the row is refused and regist keeps one row.
    EXPECT_EQ(error("INSERT INTO regist (code, notice) VALUES ('A', 1)"), 3022);
    // The insert named no date0, so this reads the column's default from that one row.
    EXPECT_EQ(Db().QueryValue("SELECT date0 FROM regist").AsDouble(), 32874.0);
}
