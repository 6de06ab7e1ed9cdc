// The description of one column of a result list over a work table: heading, column of the work
// table, its SQL type, place and look in the list, and which quote-row field it feeds when the
// rows are copied out.
#pragma once

#include <string>

struct SInfoFields {
    std::string strTitle;     // heading; also the key by which the column order dialog finds it
    std::string strField;     // column name in the work table
    std::string strType;      // SQL type text: "TEXT(16)", "DOUBLE", "LONG"
    int iColumnPos = 0;       // 0-based display position among all descriptions
    int iAlign = 0;           // 0 left, 1 right, 2 centre
    std::string strFormat;    // printf format of number cells; empty for the default grouping
    bool bSignColor = false;  // colour the cell text by the sign of its value
    bool bVisible = true;
    std::string strSample;    // width sample: when set, the column is as wide as this text
    int iSortAsc = -1;        // nonzero: the next sort by this column is ascending
    int iDataNo = -1;         // quote-row field fed by this column (0 code ... 11 change rate), -1 none

    void Set(std::string title, std::string field, std::string type, int pos, int align, std::string format,
             bool signColor, bool visible, int sortAsc, int dataNo, std::string sample)
    {
        strTitle = std::move(title);
        strField = std::move(field);
        strType = std::move(type);
        iColumnPos = pos;
        iAlign = align;
        strFormat = std::move(format);
        bSignColor = signColor;
        bVisible = visible;
        iSortAsc = sortAsc;
        iDataNo = dataNo;
        strSample = std::move(sample);
    }
};
