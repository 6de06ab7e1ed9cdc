/*
 * Brings a main database up to the tables and columns the program works with, in steps that run in
 * a fixed order. Step gives each its own transaction, and the steps test for what is missing
 * before adding it, so a run that stopped half way is taken up by the next one. Later steps need
 * earlier ones: tables come before their rows and added columns, and the price conversion comes
 * last. A failed step ends the run with false, except for the numbering of regist.
 */
#include "db/MainDbUpgrade.h"

#include "app/model/ZembraxAppCore.h"
#include "db/DaoGroup.h"
#include "db/DaoPortName.h"
#include "db/DaoRegist2.h"
#include "db/DaoUserFavorite.h"
#include "db/HistoryNameFill.h"
#include "db/MainDbSchema.h"

#include "platform/DbException.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetRetry.h"
#include "platform/jet/JetTransaction.h"

using namespace zb::mdb;
using zb::jet::QuoteName;

namespace {

constexpr const char* kTrace = "CZembraxApp::AddMdbTable";

// The answer of an existence test that is neither "missing" nor "present": already reported.
struct CTestFailed {};

// Anything but 0 or 1 leaves the step by an exception, so a failed test is never taken for a
// missing table or column.
int Checked(int answer)
{
    if (answer != 0 && answer != 1)
        throw CTestFailed{};
    return answer;
}

} // namespace

bool CMainDbUpgrade::Run(const std::string& path)
{
    CDaoDatabase db;
    try {
        // Only the opening is retried on a lock; the steps are not.
        zb::jet::RetryOnLocked([&] { db.Open(path); });
    } catch (const CDaoException& e) {
        m_app.m_errReporter.ReportDaoException(&e, ZB_HERE, kTrace, "");
        return false;
    }
    const bool ok = RunSteps(db);
    db.Close();
    return ok;
}

// An exception from the body or the hook skips Commit, so the step is undone as a whole and the
// result is false.
template <class F>
bool CMainDbUpgrade::Step(CDaoDatabase& db, int number, F&& body)
{
    // Cleared first, so that a report does not name the table or column of an earlier step.
    m_strNote.clear();
    try {
        CJetTransaction tr(db);
        body();
        // Runs inside the transaction, so a hook that throws undoes the step it was called for.
        if (m_stepHook)
            m_stepHook(number);
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        m_app.m_errReporter.ReportDaoException(&e, ZB_HERE, kTrace, m_strNote);
        return false;
    } catch (const CTestFailed&) {
        return false;
    }
}

// Fills a table up to target rows, each new row numbered by the count before it: with one row and
// a target of 3 it adds numbers 1 and 2. This takes the rows already there to be numbered from 0
// without a gap.
bool CMainDbUpgrade::NumberedRows(CDaoDatabase& db, int number, const char* table, int target)
{
    return Step(db, number, [&] {
        m_strNote = std::string("TableName:") + table;
        CMainDbRecordset* rs = nullptr;
        CDaoUserFavorite favorite(&db);
        CDaoPortName portName(&db);
        CDaoGroup group(&db);
        const std::string name = table;
        rs = name == "UserFavorite" ? static_cast<CMainDbRecordset*>(&favorite)
                                    : name == "portname" ? static_cast<CMainDbRecordset*>(&portName) : &group;
        rs->Open();
        long n = 0;
        // A DAO recordset counts only the rows visited so far, hence the move to the last one; an
        // empty one has no row to move to.
        if (!rs->IsBOF()) {
            rs->MoveLast();
            n = rs->GetRecordCount();
        }
        for (; n < target; ++n) {
            rs->AddNew();
            // The number is set in all three objects, but only the one behind rs was opened and
            // gets written.
            favorite.m_no = static_cast<int32_t>(n);
            portName.m_no = static_cast<int16_t>(n);
            group.m_notice = static_cast<int16_t>(n);
            rs->Update();
        }
        rs->Close();
    });
}

// The price of a trade table becomes a required Double placed after all other columns. A
// leftover price2 (an interrupted conversion of an earlier version) is dropped first, or taken
// as the price when price itself is gone. The whole conversion is one unit of work.
bool CMainDbUpgrade::ConvertPrice(CDaoDatabase& db, const char* table)
{
    return Step(db, 19, [&] {
        m_strNote = "FieldName:price";
        CDaoTableDef td(&db);
        td.Open(table);
        const bool hasPrice = td.HasField("price");
        const bool hasPrice2 = td.HasField("price2");
        // Already converted. The return leaves only the body, so Step still calls the hook and
        // commits.
        if (hasPrice && td.GetFieldInfo("price").m_nType == JetType::Double && !hasPrice2)
            return;
        std::vector<CDaoFieldInfo> fields;
        std::vector<std::string> sources;
        for (int i = 0; i < td.GetFieldCount(); ++i) {
            const CDaoFieldInfo& f = td.GetFieldInfo(i);
            // Leaving price2 out of the new list is what drops it; price is added again behind the
            // loop to become the last column.
            if (f.m_strName == "price" || f.m_strName == "price2")
                continue;
            fields.push_back(f);
            // sources runs parallel to fields, one entry for each column; only the entry for
            // price, the last, holds an expression.
            sources.emplace_back();
        }
        fields.push_back(NumberField("price", JetType::Double, true));
        // A price of 120 becomes 120.0 and an empty one 0.0, so the new required column gets a
        // value in every row.
        sources.push_back("COALESCE(CAST(" + QuoteName(hasPrice ? "price" : "price2") + " AS REAL), 0.0)");
        td.Rebuild(fields, sources);
        td.Close();
    });
}

// The steps share one td, so a step closes it before the next opens another table. fieldMissing
// asks about the table that td has open at that moment.
bool CMainDbUpgrade::RunSteps(CDaoDatabase& db)
{
    CDaoTableDef td(&db);
    auto tableMissing = [&](const char* name) { return Checked(m_app.IsExistTableDef(db, name)) == 0; };
    auto fieldMissing = [&](const char* name) { return Checked(m_app.IsExistTableField(td, name)) == 0; };
    auto addField = [&](const CDaoFieldInfo& f) {
        // Set before the column is made, so that the report of a failure names it.
        m_strNote = "FieldName:" + f.m_strName;
        td.CreateField(f);
    };
    auto createTable = [&](const CMainTableLayout& layout) {
        m_strNote = "TableName:" + layout.name;
        if (tableMissing(layout.name.c_str()))
            CreateTable(td, layout);
    };

    // A base table that a file lacks (it was lost, or never made) is made with its rows to come.
    if (!Step(db, 0, [&] {
            // All seven are made in one transaction: either every missing one is added or none is.
            for (const CMainTableLayout& layout :
                 {CodeTable(m_app), GroupTable(m_app), HistoryTable(m_app), RegistTable(m_app), MemoTable(m_app),
                  CollectChartTable(m_app), ChartListTable(m_app)})
                createTable(layout);
        }))
        return false;
    if (!Step(db, 1, [&] { createTable(ScrCndTable(m_app)); }))
        return false;
    if (!Step(db, 2, [&] { createTable(UserFavoriteTable(m_app)); }))
        return false;
    if (!NumberedRows(db, 3, "UserFavorite", 3))
        return false;
    if (!Step(db, 4, [&] {
            td.Open("ScrCnd");
            // Each of the 18 columns is tested alone, so a file that has some of them gets just
            // the rest.
            for (int i = 28; i <= 45; ++i) {
                if (fieldMissing(("cnd" + std::to_string(i)).c_str()))
                    addField(ScrCndExtraField(i));
            }
            td.Close();
        }))
        return false;
    if (!Step(db, 5, [&] {
            td.Open("code");
            for (const CDaoFieldInfo& f : CodeUpgradeFields()) {
                if (fieldMissing(f.m_strName.c_str()))
                    addField(f);
            }
            td.Close();
        }))
        return false;
    if (!Step(db, 6, [&] {
            m_strNote = "TableDef.Open(history)";
            td.Open("history");
            // The update runs only when the column is new, so later runs do not reset groups that
            // were set since.
            if (fieldMissing("group")) {
                addField(NumberField("group", JetType::Integer, false, "0"));
                m_strNote.clear();
                db.Execute("UPDATE history SET \"group\" = 0");
            }
            td.Close();
        }))
        return false;
    if (!Step(db, 7, [&] { createTable(PortNameTable(m_app)); }))
        return false;
    if (!NumberedRows(db, 8, "portname", 10))
        return false;
    if (!Step(db, 9, [&] {
            td.Open("history");
            if (fieldMissing("name")) {
                addField(TextField("name", m_app.m_nLenName));
                // The definition is closed before RunHistoryUpdate works on the same database.
                td.Close();
                RunHistoryUpdate(db);
            }
            td.Close();
        }))
        return false;
    if (!Step(db, 10, [&] {
            td.Open("history");
            if (fieldMissing("ctaxratio")) {
                addField(NumberField("ctaxratio", JetType::Double));
                // Reaches only the rows present when the column is added; it sets no default for
                // later ones.
                db.Execute("UPDATE history SET ctaxratio = 5.0");
            }
            td.Close();
        }))
        return false;
    if (!Step(db, 11, [&] { createTable(HisTmpTable(m_app)); }))
        return false;
    if (!Step(db, 12, [&] {
            m_strNote = "TableName:his_tmp";
            // Step 11 makes the table without this column, so new and old files both get it here.
            td.Open("his_tmp");
            if (fieldMissing("index"))
                addField(NumberField("index", JetType::Long));
            td.Close();
        }))
        return false;
    if (!NumberedRows(db, 13, "group", 20))
        return false;
    if (!Step(db, 14, [&] {
            m_strNote = "daoTableDef.Open(\"regist\")";
            td.Open("regist");
            bool added = false;
            for (const CDaoFieldInfo& f : RegistChartFields()) {
                if (fieldMissing(f.m_strName.c_str())) {
                    addField(f);
                    added = true;
                }
            }
            td.Close();
            // Has to wait until all six columns exist. One newly added column is enough for all
            // six to be overwritten.
            if (added) { // the weekly and monthly settings start from the daily ones
                m_strNote.clear();
                db.Execute("UPDATE regist SET maxW = max, maxM = max, minW = min, minM = min, scaleW = scale, "
                           "scaleM = scale");
            }
        }))
        return false;
    if (!Step(db, 16, [&] {
            // A false here carries no exception, so one is thrown to have the step undone.
            if (!m_app.AddMdbTableDrawdata(db, td))
                throw CTestFailed{};
        }))
        return false;
    if (!Step(db, 17, [&] {
            if (!m_app.AddMdbTableBunkatu(db, td))
                throw CTestFailed{};
        }))
        return false;
    // The numbering of a newly added index fails alone: reported, the step undone, the upgrade goes on.
    bool numbering = false;
    const bool numbered = Step(db, 18, [&] {
        td.Open("regist");
        if (fieldMissing("index")) {
            addField(NumberField("index", JetType::Long, true, "0"));
            td.Close();
            m_strNote.clear();
            // From here on a failure is only reported; one before this point, such as in adding
            // the column, ends the upgrade.
            numbering = true;
            CDaoRegist2 rs(&db);
            // The loop below relies on this order to meet the rows of one notice together.
            rs.m_strSort = "notice, code";
            rs.Open();
            int16_t notice = 0;
            int32_t next = 0;
            for (bool first = true; !rs.IsEOF(); rs.MoveNext(), first = false) {
                // The count restarts at each new notice: rows (1, A), (1, B), (2, A) get 0, 1, 0.
                if (first || rs.m_notice != notice)
                    next = 0;
                notice = rs.m_notice;
                rs.Edit();
                rs.m_index = next++;
                rs.Update();
            }
        }
        td.Close();
    });
    // When the numbering fails, the new column is undone with it, so the next run finds it missing
    // and tries again.
    if (!numbered && !numbering)
        return false;
    // Comes after all steps that add columns to these tables, so that price ends up behind them.
    // his_tmp is not tried when history fails.
    return ConvertPrice(db, "history") && ConvertPrice(db, "his_tmp");
}
