// The layout of the main database: the columns each table is created with, the columns the
// upgrade adds later, and the helpers that write them through a table definition.
// Text sizes come from the application core's m_nLen* constants.
#pragma once

#include "platform/jet/DaoTableDef.h"

#include <string>
#include <vector>

class CZembraxAppCore;

struct CMainTableLayout {
    std::string name;
    std::vector<CDaoFieldInfo> fields;   // in creation order
    CDaoIndexInfo index;                 // named like the table
};

namespace zb::mdb {

// The automation date of #90/01/01#, the default of regist's date columns.
inline constexpr const char* kDefaultRegistDate = "32874";

// Tables as they are created (before the upgrade adds columns).
CMainTableLayout CodeTable(const CZembraxAppCore& app);
CMainTableLayout GroupTable(const CZembraxAppCore& app);
CMainTableLayout HistoryTable(const CZembraxAppCore& app);       // price a required Long after code
CMainTableLayout RegistTable(const CZembraxAppCore& app);
CMainTableLayout MemoTable(const CZembraxAppCore& app);
CMainTableLayout CollectChartTable(const CZembraxAppCore& app);
CMainTableLayout ChartListTable(const CZembraxAppCore& app);
CMainTableLayout ScrCndTable(const CZembraxAppCore& app);        // cnd1 to cnd27
CMainTableLayout UserFavoriteTable(const CZembraxAppCore& app);
CMainTableLayout PortNameTable(const CZembraxAppCore& app);
CMainTableLayout HisTmpTable(const CZembraxAppCore& app);        // without index; price a Long
CMainTableLayout DrawDataTable(const CZembraxAppCore& app);
CMainTableLayout BunkatuTable(const CZembraxAppCore& app);
CMainTableLayout BordTable(const CZembraxAppCore& app);
CMainTableLayout ComposeWordTable(const CZembraxAppCore& app);

// Columns the upgrade adds.
std::vector<CDaoFieldInfo> CodeUpgradeFields();                  // unit, ratingY ... sbmd
std::vector<CDaoFieldInfo> RegistChartFields();                  // maxW ... scaleM with defaults
CDaoFieldInfo ScrCndExtraField(int number);                      // cnd28 to cnd45

// Creates the table through `td` (bound to the open database, not open): fields, append, index.
void CreateTable(CDaoTableDef& td, const CMainTableLayout& layout);

} // namespace zb::mdb
