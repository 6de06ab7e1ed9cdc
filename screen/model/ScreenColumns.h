// The result columns of the computing screens, written as tables: the text widths of the four
// name columns come from the application's sizes of table code.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "screen/model/ScreenPass.h"

#include <vector>

struct SScreenColumn {
    enum EType { kCode = -4, kName, kField, kMarket, kDouble = 0, kLong = -5, kMemo = -6 };
    const char* pszTitle;
    const char* pszField;  // null: the title is also the column name
    int nType;             // EType
    int nPos;
    int nAlign;
    const char* pszFormat;
    bool bSign;
    int nBoardField;
    const char* pszSample;
};

std::vector<SInfoFields> MakeScreenColumns(const std::vector<SScreenColumn>& columns);
// The pass's view of the table: the first four columns are the names, the rest computed but a
// last unit column when `bUnitLast`.
CScreenPass::SLayout MakeScreenLayout(const char* pszTable, const std::vector<SScreenColumn>& columns, bool bUnitLast);
