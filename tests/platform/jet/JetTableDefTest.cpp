// Table definitions: Jet column types and flags, constraint errors, column changes that keep rows.
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetError.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

using namespace zb::jet;

namespace {

// Checks how table definitions are stored, enforced and altered. The fixture creates one table,
// item, with a column for each case of interest; the tests then compare the reported definitions,
// provoke constraint errors through inserts, and add or drop columns on a table that has rows.
// ErrorOf gives the number of a CDaoException, or 0 when the call succeeds, so 0 can be expected
// like an error number.
long ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const CDaoException& e) {
        return e.m_nErrorCode;
    }
    return 0;
}

// The order of the CreateField calls matters: tests address fields by position, with index first
// and date0 seventh.
class JetTableDef : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.Create(m_folder.File("t.mdb"));
        CDaoTableDef td(&m_db);
        td.Create("item");
        td.CreateField(CounterField("index"));
        td.CreateField(TextField("code", 16, true, false));
        td.CreateField(TextField("name", 64));
        td.CreateField(MemoField("memo"));
        td.CreateField(NumberField("notice", JetType::Integer, true));
        td.CreateField(NumberField("sell", JetType::BigInt));
        td.CreateField(NumberField("date0", JetType::Date, false, "32874"));
        td.CreateIndex(PrimaryIndex("item", {"index"}));
        // Unique over code and notice together: the same code may recur with another notice. It
        // also makes notice an indexed column, which the dropping test relies on.
        td.CreateIndex(PlainIndex("bycode", {"code", "notice"}, true));
        td.Append();
    }
    // Declared before m_db so that the database object is destroyed before the folder.
    zbtest::CTempDir m_folder;
    CDaoDatabase m_db;
};

} // namespace

TEST_F(JetTableDef, FieldInfosAnswerWithJetTypes)
{
    struct Expect { const char* name; JetType type; long size; bool required; bool zeroLength; long attributes; };
    // Listed in creation order, since the loop pairs entries by position. The counter is required
    // though never declared so, and a memo reports size 0.
    const Expect expected[] = {
        {"index", JetType::Long, 4, true, false, dbFixedField | dbAutoIncrField},
        {"code", JetType::Text, 16, true, false, dbVariableField},
        {"name", JetType::Text, 64, false, true, dbVariableField},
        {"memo", JetType::Memo, 0, false, true, dbVariableField},
        {"notice", JetType::Integer, 2, true, false, dbFixedField},
        {"sell", JetType::BigInt, 8, false, false, dbFixedField},
        {"date0", JetType::Date, 8, false, false, dbFixedField},
    };
    const auto fields = m_db.GetFieldInfos("item");
    ASSERT_EQ(fields.size(), std::size(expected));
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fields[i].m_strName, expected[i].name);
        EXPECT_EQ(fields[i].m_nType, expected[i].type);
        EXPECT_EQ(fields[i].m_lSize, expected[i].size);
        EXPECT_EQ(fields[i].m_bRequired, expected[i].required);
        EXPECT_EQ(fields[i].m_bAllowZeroLength, expected[i].zeroLength);
        EXPECT_EQ(fields[i].m_lAttributes, expected[i].attributes);
    }
    EXPECT_EQ(fields[6].m_strDefaultValue, "32874");
    const auto indexes = m_db.GetIndexInfos("item");
    ASSERT_EQ(indexes.size(), 2u);
    EXPECT_EQ(indexes[0].m_strName, "item");
    EXPECT_TRUE(indexes[0].m_bPrimary);
    EXPECT_EQ(indexes[1].m_strName, "bycode");
    EXPECT_EQ(indexes[1].m_fields, (std::vector<std::string>{"code", "notice"}));
}

// The refused rows after the duplicate use notice 2, so they cannot collide with ('A', 1) and each
// fails for its own reason.
TEST_F(JetTableDef, ViolationsCarryJetNumbers)
{
    const std::string ins = "INSERT INTO item (code, notice, name, sell) VALUES (?, ?, ?, ?)";
    // 3000000000 lies above the 32-bit limit of 2147483647, so it comes back intact only if sell
    // is held in 64 bits. The omitted date0 and index take their default and the first counter
    // value.
    m_db.Execute(ins, {"A", 1, "x", 3000000000LL});
    EXPECT_EQ(m_db.QueryValue("SELECT sell FROM item").AsInt64(), 3000000000LL);
    EXPECT_EQ(m_db.QueryValue("SELECT date0 FROM item").AsDouble(), 32874.0);
    EXPECT_EQ(m_db.QueryValue("SELECT \"index\" FROM item").AsLong(), 1);
    EXPECT_EQ(ErrorOf([&] { m_db.Execute(ins, {"a", 1, "y", 0}); }), kErrDuplicateKey); // texts compare without case
    EXPECT_EQ(ErrorOf([&] { m_db.Execute(ins, {nullptr, 2, "y", 0}); }), kErrRequired);
    EXPECT_EQ(ErrorOf([&] { m_db.Execute(ins, {"", 2, "y", 0}); }), kErrZeroLength);
    // 17 characters against a size of 16.
    EXPECT_EQ(ErrorOf([&] { m_db.Execute(ins, {"12345678901234567", 2, "y", 0}); }), kErrFieldTooSmall);
    // Each full-width digit takes 3 bytes in UTF-8, so this is 48 bytes but 16 characters: the
    // size counts characters. The empty name passes because that column allows zero length.
    EXPECT_EQ(ErrorOf([&] { m_db.Execute(ins, {"１２３４５６７８９０１２３４５６", 2, "", 0}); }), 0); // 16 characters
    try {
        m_db.Execute(ins, {"", 2, "y", 0});
    } catch (const CDaoException& e) {
        // The message must also name the column at fault.
        EXPECT_NE(e.m_strDescription.find("'code'"), std::string::npos) << e.m_strDescription;
    }
}

// The two rows get counter values 1 and 2, which must survive both the changes in place and the
// rebuilds.
TEST_F(JetTableDef, AddingAndDroppingColumnsKeepsRowsAndIndexes)
{
    m_db.Execute("INSERT INTO item (code, notice) VALUES ('A', 1), ('B', 2)");
    CDaoTableDef td(&m_db);
    td.Open("item");
    td.CreateField(NumberField("unit", JetType::Long, true, "0"));       // in place
    td.CreateField(NumberField("price2", JetType::Double, true));       // rebuild: required without default
    EXPECT_TRUE(td.HasField("price2"));
    // The name alone decides: the field is refused though its attributes differ from those of the
    // existing unit.
    EXPECT_EQ(ErrorOf([&] { td.CreateField(NumberField("unit", JetType::Long)); }), kErrFieldExists);
    td.DeleteField("notice");                                            // part of an index: rebuild
    td.DeleteField("memo");                                              // in place
    td.Close();

    EXPECT_EQ(m_db.QueryValue("SELECT count(*) FROM item").AsLong(), 2);
    EXPECT_FALSE(m_db.FieldExists("item", "notice"));
    EXPECT_FALSE(m_db.FieldExists("item", "memo"));
    const auto fields = m_db.GetFieldInfos("item");
    EXPECT_EQ(fields.back().m_strName, "price2");
    // The rebuilds must carry over the counter attribute, not just the column and its values.
    EXPECT_EQ(fields.front().m_lAttributes, dbFixedField | dbAutoIncrField);
    EXPECT_EQ(m_db.GetIndexInfos("item").size(), 1u); // the index over the dropped column went with it
    // unit is left out and filled by its default, while price2 is required without one and has to
    // be given.
    m_db.Execute("INSERT INTO item (code, price2) VALUES ('C', 1)");
    // Numbering goes on after 1 and 2 instead of starting again.
    EXPECT_EQ(m_db.QueryValue("SELECT \"index\" FROM item WHERE code = 'C'").AsLong(), 3);
}
