// The script screening without its window: the columns of table "rosoku2", the range terms of
// the ticked rows, and the walk that evaluates each ticked row's VBScript expression for every
// target stock on one script engine, storing the newest bar's prices, the values cal1 to cal4
// and a note per stock. The assembled text of a row is the same for every stock: it is made
// once per search and handed to the engine as a program, compiled once and run per stock; the
// function file ahead of the rows is compiled once (a later search with the same file takes its
// code) and its procedures bound once per search, each row's own line running after it.
#pragma once

#include "board/lists/model/InfoFields.h"
#include "screen/model/RosokuObject.h"
#include "screen/model/ScrCndRosoku.h"
#include "screen/model/ScreenCondition.h"
#include "screen/model/ScreenPass.h"
#include "script/host/VornScript.h"
#include "series/HistQuotes2.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CDaoDatabase;
class CRosokuWatch;

// The state of the host and the search object after one expression ran.
struct SRosokuOutcome {
    bool bScriptError = false;  // compile error, or an error the engine reported itself
    int nErrLine = 0;           // 1-based, in the assembled text
    std::string strErrDesc;
    std::string strErrLine;     // that line's text
    bool bFuncError = false;
    std::string strFuncError;
    double dCal = 0;            // CALn of the expression's row
    long nErrNumber = 0;        // recorded by GetErrInfo
    std::string strErrDescription;

    static SRosokuOutcome Of(const CVornScript& host, const IRosokuObject& obj, int n);
};

// The stock a debug run evaluates.
struct SRosokuStock {
    std::string strCode;
    int nBarKind = 0;
    CDateTime base;
};

class CRosokuScreen {
public:
    static constexpr const char* kTable = "rosoku2";
    static constexpr int kFirstCal = 11;  // column description of cal1
    static constexpr int kBars = 2;       // bars the walk loads itself

    static std::vector<SInfoFields> Columns();
    static CScreenPass::SLayout Layout();
    // "%+.2f" for two decimals; 0 decimals gives signed whole numbers.
    static std::string CalFormat(int nDecimals);
    // The range terms of the ticked rows on cal1 to cal4, decimal bounds; false with the
    // message in cond.Error() when a bound is not a number.
    static bool BuildCondition(const SRosokuSetting& s, CScreenCondition& cond);

    // A debug run of the assembled text of row n for the stock: -1 stop the walk, 0 no value,
    // 1 the outcome is filled and checked like a normal run's.
    using DebugStep =
        std::function<int(const std::string& strScript, int n, const SRosokuStock& stock, SRosokuOutcome& out)>;

    // `host` runs the expressions with `obj` as its search object.
    CRosokuScreen(CVornScript& host, IRosokuObject& obj);

    // The debug run of the first ticked row of the first stock with data, through `step`.
    void SetDebugStep(DebugStep step) { m_debugStep = std::move(step); }
    // A normal run's expressions run on the watch's script thread, with its stops; without
    // one they run on the calling thread.
    void SetWatch(CRosokuWatch* pWatch) { m_pWatch = pWatch; }

    // Refills the table on `db` and walks it. `pFuncText` is the function file's text (null:
    // none). A script error stops the walk with the user told: the rows so far are kept and the
    // result is still true. False with the message in `strError` (the table as it was) when
    // the table or a stock's history failed, or the engine could not be made.
    bool Pass(CDaoDatabase& db, const SRosokuSetting& s, const std::string* pFuncText,
              const CScreenPass::Progress& progress, std::string& strError);

    // One expression of row n for the current stock: 1 a value, 0 no value for this stock, -1
    // stop (the user has been told).
    int DoScript(const std::string& strExpr, int n);
    const SRosokuOutcome& Outcome() const { return m_outcome; }
    // Texts the engine compiled during the last normal walk.
    size_t Compiles() const { return m_nCompiles; }
    // Procedures and classes the engine bound to their names during the last normal walk.
    size_t Binds() const { return m_nBinds; }

private:
    int RunNormal(const std::string& strExpr, int n);
    // True when the watch stopped the run (the user told of a budget overrun).
    bool StoppedByWatch(const std::string& strExpr, int n);
    int RunDebug(const std::string& strExpr, int n);
    int Retry(const std::string& strExpr, int n);
    // Runs a text or a program on the host (through the watch when there is one).
    template <class TScript>
    SRosokuOutcome RunText(TScript& script, int n);
    // The stock's values; false when the walk stops after it.
    bool ComputeStock(const SPassStock& stock, const SRosokuSetting& s, std::vector<CJetValue>& values);

    CVornScript& m_host;
    IRosokuObject& m_obj;
    DebugStep m_debugStep;
    CRosokuWatch* m_pWatch = nullptr;
    const std::string* m_pFuncText = nullptr;
    // Row n's normal text, a program after the walk's shared head when a function file is used.
    CVornScript::CProgram MakeProgram(int n, const std::string& strExpr);
    // Forgets the programs of a walk.
    void ResetPrograms();

    // The normal text of each row during a walk, made at the row's first run; with a function
    // file, each after the head that holds the file, compiled and bound once per walk.
    std::array<std::optional<CVornScript::CProgram>, SRosokuSetting::kCalcs> m_programs;
    std::shared_ptr<CVornScript::CProgram> m_pHead;
    SRosokuStock m_stock;     // the stock being evaluated, its bar kind and base date
    CHistQuotes2 m_series;    // refilled per stock
    SRosokuOutcome m_outcome;
    size_t m_nCompiles = 0;
    size_t m_nBinds = 0;
    int m_nDone = 0;          // stocks walked to their end in this pass
};
