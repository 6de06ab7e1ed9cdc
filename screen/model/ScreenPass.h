// The per-stock pass that the computing screens share: the stocks of the universe laid out as
// rows of the kind's work table, each stock's values computed from its history, and the rows
// written, all in one transaction, so that a pass that fails part-way leaves the table as it
// was. The progress line reads "[0001/4000](code:1301)" and is refreshed a few times a second,
// not once per stock; the rate-of-change and script screens say "[0001/4000]検索中(code:1301) ".
#pragma once

#include "platform/jet/JetValue.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class CDaoDatabase;
class CHistBarStream;
class CHistQuotes2;

// Which stocks a screen looks at. Each dialog maps its own radio coding onto it.
enum class EScreenUniverse { All, Board };

// One stock of the pass: its code and, when the layout names a unit column, its trading unit.
struct SPassStock {
    std::string strCode;
    CJetValue unit;
};

class CScreenPass {
public:
    struct SLayout {
        std::string strTable;
        // The columns the INSERT fills from table code: code, name, field, market.
        std::vector<std::string> names;
        std::string strUnitColumn;            // filled from code.unit; empty: none
        std::vector<std::string> computed;    // written by the pass, in this order
        bool bSearchingText = false;          // the progress line says "検索中"
    };
    // Fills `values` (one per computed column, all Null on entry; Null stays Null). Throws
    // CDaoException when the stock's history cannot be read, which ends the pass.
    using Compute = std::function<void(const SPassStock& stock, std::vector<CJetValue>& values)>;
    using Progress = std::function<void(const std::string& text)>;

    // A computation over the stock's bars: one reader keeps the history files open for the
    // pass and one series object is refilled per stock; `bAdjust` is the split setting.
    using HistCompute = std::function<void(const SPassStock& stock, CHistBarStream& stream, CHistQuotes2& series,
                                           bool bAdjust, std::vector<CJetValue>& values)>;

    CScreenPass(CDaoDatabase& db, SLayout layout);

    // Run over the histories; false with the user's message in `strError`.
    static bool RunOverHistories(CDaoDatabase& db, SLayout layout, EScreenUniverse universe,
                                 const HistCompute& compute, const Progress& progress, std::string& strError);

    // Empties the table and fills it with one computed row per stock of the universe. False
    // when a step failed: the table is then as before the pass, and FailedCode() names the
    // stock whose history could not be read (empty for a failure of the work table itself).
    bool Run(EScreenUniverse universe, const Compute& compute, const Progress& progress);

    // From inside the computation: this stock's row is the last one written; the rows so far
    // are kept (the pass still commits).
    void StopAfterThisStock() { m_bStop = true; }

    const std::string& FailedCode() const { return m_strFailedCode; }
    // The stocks of the universe in the last Run.
    int Total() const { return m_nTotal; }
    // The message for the user after a failed Run, naming the stock when one failed.
    std::string FailureText() const;
    const std::string& Error() const { return m_strError; }

    // "INSERT INTO t (code, name, field, market[, unit]) SELECT ... FROM code" or the board's
    // stocks joined with code.
    std::string InsertSql(EScreenUniverse universe) const;
    std::string UpdateSql() const;

    static std::string ProgressText(const SLayout& layout, int nDone, int nTotal, const std::string& strCode);

private:
    std::vector<SPassStock> Stocks(std::vector<int64_t>& rowids);
    void ShowProgress(const Progress& progress, int nDone, int nTotal, const std::string& strCode);

    CDaoDatabase& m_db;
    SLayout m_layout;
    std::string m_strFailedCode;
    std::string m_strError;
    std::chrono::steady_clock::time_point m_lastShown;
    bool m_bStop = false;
    int m_nTotal = 0;
};
