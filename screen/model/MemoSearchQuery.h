// The memo search's query: the stored view "searchmemo" joins the memos with the table of stocks
// (a memo of a code missing from it is never listed); the user's code, keyword and period narrow
// it with bound values. The keyword is found anywhere in a memo, its wildcards (* ? # [list])
// keeping their meaning in a Jet Like pattern, and the end day includes memos written at any
// time of that day.
#pragma once

#include "platform/DateTime.h"

#include <string>

class CInfoDao;
class CZembraxAppCore;

struct SMemoTerms {
    std::string strCode;
    std::string strKeyword;
    bool bFrom = false;
    CDateTime dateFrom;
    bool bTo = false;
    CDateTime dateTo;
};

class CMemoSearchQuery {
public:
    static constexpr const char* kViewName = "searchmemo";
    static constexpr int kColumns = 13;
    static constexpr int kListKind = 6;

    // "SELECT memo.code, code.name, ... FROM code INNER JOIN [memo] ON code.code = memo.code;"
    static std::string ViewSql();
    // The 13 column descriptions of the list.
    static void SetColumns(CInfoDao& info);
    // The list column that feeds each quote-row field (the stock list's map, MAP_SIZE entries).
    static void SetFieldMap(int* pMap);
    // Points the list's rows at the view, narrowed by the terms and sorted by code.
    static void Apply(CInfoDao& info, const SMemoTerms& terms);

    // The view replaced (dropped and created again); false after the core's report.
    static bool DefineView(CZembraxAppCore& core);
    // The view dropped when it exists; false after the core's report.
    static bool DropView(CZembraxAppCore& core);
};
