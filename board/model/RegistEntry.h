// One registration of a stock in a group (a row of table regist): three set prices, three set
// dates, whether the chart's price axis scales itself, and the axis maximum, minimum and grid
// width of the daily, weekly and monthly charts. The group entry editor and the bulk
// registration read and write it here, without a display.
#pragma once

#include "platform/DateTime.h"

#include <string>

class CDaoDatabase;

struct SRegistValues {
    double dVal[3] = {0, 0, 0};
    CDateTime date[3];                 // the zero date until set
    int nAuto = 1;                     // 1: the chart scales itself
    double dMax = 10, dMin = 0, dScale = 2;
    double dMaxW = 10, dMinW = 0, dScaleW = 2;
    double dMaxM = 10, dMinM = 0, dScaleM = 2;
};

class CRegistEntry {
public:
    // The date that new registrations carry: 1990/01/01.
    static CDateTime DefaultSetDate() { return CDateTime(1990, 1, 1); }

    // The scale values' check (passes at once with automatic scale); the first failure's text
    // in strMessage.
    static bool CheckScale(const SRegistValues& values, std::string& strMessage);
    // A set date typed by the user: "yyyy/m/d" with an optional time.
    static bool ParseSetDate(const std::string& strText, CDateTime& date);

    // Reads the stock's row of the group; false when there is none. Throws CDaoException.
    static bool Load(const std::string& strCode, int nGroup, SRegistValues& values);
    // Adds the stock at the group's end and renumbers the group, in one transaction.
    static void Add(const std::string& strCode, int nGroup, const SRegistValues& values);
    // Changes the stored values; 3021 (no current record) when the row does not exist.
    static void Change(const std::string& strCode, int nGroup, const SRegistValues& values);
    // Deletes the row; 3021 when it does not exist.
    static void Delete(const std::string& strCode, int nGroup);

    // The statements the bulk registration shares: an insert of a new row at an index, and
    // the update of an existing row's values (its index stays).
    static void Insert(CDaoDatabase& db, const std::string& strCode, int nGroup, const SRegistValues& values,
                       int nIndex);
    static int64_t Update(CDaoDatabase& db, const std::string& strCode, int nGroup, const SRegistValues& values);
};
