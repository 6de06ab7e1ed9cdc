// Fills the `name` column of every trade from the table of stocks (trades recorded before the
// column existed). The schema upgrade runs it through the installed runner: the trade-table
// conversion dialog in the program, this headless fill where no window is installed.
#pragma once

#include <functional>
#include <string>

class CDaoDatabase;
class CDaoException;

class CHistoryNameFill {
public:
    explicit CHistoryNameFill(CDaoDatabase& db) : m_db(db) {}

    // Walks the trades in table order; `progress` receives "code:name" per trade. Stops at the
    // first engine error (the trades converted so far keep their names) and returns false with
    // the error in `error`. A database without stocks or without trades changes nothing.
    bool Run(const std::function<void(const std::string&)>& progress, CDaoException& error);

    // Whether the table of stocks holds any stock to take names from; true when that cannot
    // be read, so that Run reports the error.
    static bool HasWork(CDaoDatabase& db);

    // The message the conversion shows for an engine error.
    static std::string ErrorText(const CDaoException& e);

private:
    CDaoDatabase& m_db;
};

// Runs the conversion on the open main database; the application installs its dialog here.
using HistoryUpdateRunner = std::function<void(CDaoDatabase&)>;
void SetHistoryUpdateRunner(HistoryUpdateRunner runner);
void RunHistoryUpdate(CDaoDatabase& db);
