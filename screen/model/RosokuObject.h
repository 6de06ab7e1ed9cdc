// What the script screening uses of the search object that its expressions call: the stock the
// functions work on, the values the expressions hand back through CAL1 to CAL4, the function
// error and the run-time error the expression text recorded with GetErrInfo. The object also
// answers the script host's named item, so each host of a run has its own.
#pragma once

#include "platform/DateTime.h"

#include <functional>
#include <memory>
#include <string>

class CHistQuotes2;
class CVornScript;

class IRosokuObject {
public:
    virtual ~IRosokuObject() = default;

    // Makes `code` the stock of the functions with the bar kind (0 daily, 1 weekly, 2 monthly)
    // and the base date, clears the function error and loads the stock's newest `count` bars up
    // to the base date into `series`; false when none could be read.
    virtual bool InitDBOpen(CHistQuotes2& series, const std::string& code, int nMode, const CDateTime& base,
                            int count) = 0;
    // Each expression starts without the error of an earlier one.
    virtual void ClearFuncError() = 0;
    virtual bool HasFuncError() const = 0;
    virtual std::string FuncErrorText() const = 0;
    // The value CALn (n 1 to 4) last stored.
    virtual double Cal(int n) const = 0;
    // What GetErrInfo recorded: VBScript's error number and description.
    virtual long ErrNumber() const = 0;
    virtual std::string ErrDescription() const = 0;
    // After a walk: lets go of the bars and history files the functions kept for it.
    virtual void EndSearch() = 0;
};

// A script host together with the search object that answers its named item: a normal run
// uses the dialog's, a debug run one of its own.
class IRosokuHost {
public:
    virtual ~IRosokuHost() = default;
    virtual CVornScript& Host() = 0;
    virtual IRosokuObject& Object() = 0;
};

using RosokuHostFactory = std::function<std::unique_ptr<IRosokuHost>()>;
