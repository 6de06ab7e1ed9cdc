/*
 * Describes the tables of the main database as data and creates them from it. A layout function
 * returns the columns in creation order with one index, and CreateTable writes such a layout
 * through a table definition. The upgrade creates a table only where it is missing, so a change to
 * a layout here does not reach files that already have the table; those get new columns through
 * the separate field functions.
 */
#include "db/MainDbSchema.h"

#include "app/model/ZembraxAppCore.h"

namespace zb::mdb {

namespace {

// One definition keeps the column the same size in the tables that use it; drawdata passes its own
// name, "symbol".
CDaoFieldInfo Code(const CZembraxAppCore& app, const char* name = "code")
{
    return TextField(name, app.m_nLenCode, true, false);
}

CDaoFieldInfo Num(const char* name, JetType type, bool required = false, const char* def = "")
{
    return NumberField(name, type, required, def);
}

// Never required: a required Double has to go through Num, as the ratios of bunkatu do.
CDaoFieldInfo Dbl(const char* name, const char* def = "") { return Num(name, JetType::Double, false, def); }

// The order of key is the order of the index columns. With primary false the index is a plain one,
// which his_tmp alone asks for.
CMainTableLayout Layout(const char* name, std::vector<CDaoFieldInfo> fields, std::vector<std::string> key,
                        bool primary = true)
{
    CMainTableLayout t;
    t.name = name;
    t.fields = std::move(fields);
    t.index = primary ? PrimaryIndex(name, std::move(key)) : PlainIndex(name, std::move(key));
    return t;
}

} // namespace

// The columns of CodeUpgradeFields are left out on purpose: step 5 of the upgrade adds them to a
// new table just as to an old one.
CMainTableLayout CodeTable(const CZembraxAppCore& app)
{
    // sell holds volumes, which are 64-bit wherever the program keeps them.
    return Layout("code",
                  {Code(app), TextField("name", app.m_nLenName), TextField("field", app.m_nLenField),
                   TextField("market", app.m_nLenMarket), Dbl("ratio"), Dbl("diff"), Dbl("valend"),
                   Num("sell", JetType::BigInt), Dbl("valstart"), Dbl("valhight"), Dbl("vallow"), Dbl("sell2"),
                   Dbl("roe"), Dbl("per"), Dbl("pbr"), Dbl("roa"), Dbl("dividend"),
                   TextField("composition", app.m_nLenComposition)},
                  {"code"});
}

// Both the table and its second column are named with an SQL keyword, so handwritten SQL has to
// quote them. Step 13 of the upgrade fills the table up to 20 rows.
CMainTableLayout GroupTable(const CZembraxAppCore& app)
{
    return Layout("group", {Num("notice", JetType::Integer, true), TextField("group", app.m_nLenGroup)}, {"notice"});
}

// price starts as a Long here, and the last step of the upgrade rebuilds it as a Double at the end
// of the table. Declared as a Double here, it would pass that step untouched and stay between code
// and unit.
CMainTableLayout HistoryTable(const CZembraxAppCore& app)
{
    return Layout("history",
                  {CounterField("index"), Num("date", JetType::Date, true), Code(app),
                   Num("price", JetType::Long, true), Num("unit", JetType::Long, true),
                   TextField("kind", app.m_nLenKind, true, false), Dbl("coefficient1", "0"), Dbl("coefficient2", "0"),
                   TextField("tax", app.m_nLenTax)},
                  {"index"});
}

// The key is the pair, so a code can stand under several notice values but once under each. The
// upgrade later copies max, min and scale into the weekly and monthly columns.
CMainTableLayout RegistTable(const CZembraxAppCore& app)
{
    return Layout("regist",
                  {Code(app), Num("notice", JetType::Integer, true), Dbl("val0", "0"), Dbl("val1", "0"),
                   Dbl("val2", "0"), Num("date0", JetType::Date, false, kDefaultRegistDate),
                   Num("date1", JetType::Date, false, kDefaultRegistDate),
                   Num("date2", JetType::Date, false, kDefaultRegistDate), Num("auto", JetType::Byte, false, "0"),
                   Dbl("max", "0"), Dbl("min", "0"), Dbl("scale", "0")},
                  {"code", "notice"});
}

// The counter is the key, so one code can have several memos, even on the same date.
CMainTableLayout MemoTable(const CZembraxAppCore& app)
{
    return Layout("memo", {CounterField("index"), Code(app), Num("date", JetType::Date, true), MemoField("memo")},
                  {"index"});
}

CMainTableLayout CollectChartTable(const CZembraxAppCore& app)
{
    return Layout("CollectChart",
                  {Code(app), TextField("site", app.m_nLenSite), TextField("type", app.m_nLenType)}, {"code"});
}

// Keyed by file name, so a code can have several rows, whereas CollectChart holds one row for a
// code.
CMainTableLayout ChartListTable(const CZembraxAppCore& app)
{
    return Layout("ChartList",
                  {TextField("filename", app.m_nLenFileName), Code(app), Num("date", JetType::Date, true),
                   TextField("site", app.m_nLenSite), TextField("type", app.m_nLenType),
                   Num("status", JetType::Integer, true), TextField("strstatus", 255)},
                  {"filename"});
}

CMainTableLayout ScrCndTable(const CZembraxAppCore&)
{
    std::vector<CDaoFieldInfo> fields = {Num("type", JetType::Integer, true, "1"), TextField("name", 50, true, false),
                                         Num("sorce", JetType::Integer, true, "0"), MemoField("cnd1"),
                                         MemoField("cnd2"), TextField("cnd3", 30)};
    // Adds 24 columns, cnd4 to cnd27, which with the six above makes 30. Step 4 of the upgrade
    // brings cnd28 to cnd45.
    for (int i = 4; i <= 27; ++i)
        fields.push_back(TextField("cnd" + std::to_string(i), 10));
    return Layout("ScrCnd", std::move(fields), {"type", "name"});
}

// Has the same size as the columns of the loop in ScrCndTable; change both together to keep cnd4
// to cnd45 alike.
CDaoFieldInfo ScrCndExtraField(int number) { return TextField("cnd" + std::to_string(number), 10); }

CMainTableLayout UserFavoriteTable(const CZembraxAppCore& app)
{
    return Layout("UserFavorite",
                  {Num("no", JetType::Integer, true), TextField("name", 50, false, false),
                   TextField("address", 255, false, false), TextField("nikkei", app.m_nLenCode, false, false),
                   TextField("topix", app.m_nLenCode, false, false), TextField("jasdaq", app.m_nLenCode, false, false)},
                  {"no"});
}

CMainTableLayout PortNameTable(const CZembraxAppCore& app)
{
    return Layout("portname", {Num("no", JetType::Integer, true), TextField("name", app.m_nLenGroup)}, {"no"});
}

// price may be empty here, unlike in history; the later conversion turns an empty one into 0.0.
// The index column is added by step 12.
CMainTableLayout HisTmpTable(const CZembraxAppCore& app)
{
    return Layout("his_tmp",
                  {Num("flg", JetType::Long, true), Num("date", JetType::Date, true), Code(app),
                   Num("price", JetType::Long), Num("unit", JetType::Long, true),
                   TextField("kind", app.m_nLenKind, true, false), Dbl("coefficient1", "0"), Dbl("coefficient2", "0"),
                   TextField("tax", app.m_nLenTax), TextField("name", app.m_nLenName), Dbl("ctaxratio")},
                  {"date"}, false);
}

// One row holds the data for a symbol, daymode and type together, so a second row for the same
// three breaks the key.
CMainTableLayout DrawDataTable(const CZembraxAppCore& app)
{
    return Layout("drawdata",
                  {Code(app, "symbol"), Num("daymode", JetType::Long, true), Num("type", JetType::Long, true),
                   MemoField("data", true, false)},
                  {"symbol", "daymode", "type"});
}

CMainTableLayout BunkatuTable(const CZembraxAppCore& app)
{
    return Layout("bunkatu",
                  {Code(app), Num("date", JetType::Date, true), Num("ratio1", JetType::Double, true),
                   Num("ratio2", JetType::Double, true)},
                  {"code", "date"});
}

// Despite its name the column is sized by m_nLenField, like the field column of the code table,
// and not by m_nLenCode.
CMainTableLayout BordTable(const CZembraxAppCore& app)
{
    return Layout("bord", {TextField("code", app.m_nLenField, true, false)}, {"code"});
}

CMainTableLayout ComposeWordTable(const CZembraxAppCore&)
{
    return Layout("ComposeWord", {TextField("keyword", 64)}, {"keyword"});
}

// Step 5 tests these one by one, so a name added to this list also reaches files upgraded before.
std::vector<CDaoFieldInfo> CodeUpgradeFields()
{
    std::vector<CDaoFieldInfo> fields = {Num("unit", JetType::Long)};
    for (const char* name : {"ratingY", "ratingL", "ser", "jika", "sss", "sssd", "sbm", "sbmd"})
        fields.push_back(Dbl(name));
    return fields;
}

// The defaults serve rows added later. Rows already there when step 14 adds the columns take their
// daily values instead.
std::vector<CDaoFieldInfo> RegistChartFields()
{
    return {Dbl("maxW", "10"), Dbl("minW", "0"), Dbl("scaleW", "2"),
            Dbl("maxM", "10"), Dbl("minM", "0"), Dbl("scaleM", "2")};
}

// The columns and the index are set before Append. Close at the end leaves td free for the next
// layout, as the upgrade passes the same one for table after table.
void CreateTable(CDaoTableDef& td, const CMainTableLayout& layout)
{
    td.Create(layout.name);
    for (const CDaoFieldInfo& f : layout.fields)
        td.CreateField(f);
    td.CreateIndex(layout.index);
    td.Append();
    td.Close();
}

} // namespace zb::mdb
