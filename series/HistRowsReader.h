#pragma once

#include <string>

#include "series/SplitFactor.h"

class CHistQuotes2;
class CJetStatement;

// A read of a history statement into a series that may stop after the newest bars and go on
// later where it stopped: it keeps the statement's place, the split factor carried along, the
// series' period and its add rule's message flag, so that the bars read in parts are those of one
// read (a week or month built across a stop comes out whole). The statement belongs to the caller
// and must outlive the reader.
class CHistRowsReader {
public:
    // Reads the newest rows of `*pRows` (a statement as CHistQuotes2::ReadRows takes) into
    // `series`, replacing its bars, until `bars` bars are there (0 or less: every row). Answers as
    // ReadRows does: -1 for no valid statement, 0 for no rows (the series unchanged), else the bars
    // read; a failure is reported as ReadRows reports it and ends the read with the bars so far.
    int Start(CJetStatement* pRows, CHistQuotes2& series, bool adjusted, int limit, int period, int bars);
    // Reads up to `rows` more rows to the front of `series` (the bars the start read, wherever
    // they were moved since). False once no row is left (also after a failure, reported as above).
    bool ReadMore(CHistQuotes2& series, int rows);
    bool IsDone() const { return m_pRows == nullptr; }
    // The bars read so far.
    int Count() const { return m_nCount; }

private:
    // One part of the walk; false when it has ended.
    bool Walk(CHistQuotes2& series, int stopCount, int stopRows);

    CJetStatement* m_pRows = nullptr;   // null once every row is read
    CSplitFactor m_splits;
    bool m_bAdjusted = false;
    int m_nLimit = 0;
    int m_nPeriod = 0;
    std::string m_strCode;              // the code the date-order message names
    bool m_bDateMsg = true;
    int m_nCount = 0;
};
