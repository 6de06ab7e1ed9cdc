// The board's group commands on its selected stocks: registering them all in a group with one
// set of values, removing them from a chosen group, and removing them from the group on show.
// Testable without a display: the duplicate question is a function the caller gives, other
// questions and reports go through UserServices().
#pragma once

#include "board/model/RegistEntry.h"

#include <functional>
#include <string>

class CDownData;
class CZembraxDocData;

class CGroupRegist {
public:
    // The answer to "already registered": false stops the run ("中止"); otherwise bAll makes
    // the answer stand for the rest of the run and bSkip chooses skip over overwrite.
    using AskDuplicate = std::function<bool(const std::string& strCode, bool& bAll, bool& bSkip)>;

    struct SAddCounts {
        int nAdded = 0;
        int nOverwritten = 0;
        int nSkipped = 0;
        bool bStopped = false;
    };

    explicit CGroupRegist(CZembraxDocData& doc) : m_doc(doc) {}

    // Registers every selected entry in the group, in board order, at the group's end, in one
    // transaction; "中止" keeps what was added so far. The group is renumbered and the summary
    // shown (unless stopped). False after a database failure (reported, nothing kept).
    bool SelAllAdd(int nGroup, const SRegistValues& values, const AskDuplicate& ask, SAddCounts* pCounts = nullptr);
    // Removes every selected entry from the group after asking; reports what was removed and
    // what the group did not hold. False when the user cancelled or the database failed.
    bool SelDell(int nGroup);
    // Removes every selected entry from the group on show (m_nBordGroup) after asking; stocks
    // the group does not hold are skipped. False when cancelled or failed.
    bool SelAllDel();

    // The summary of a bulk registration.
    static std::string AddSummary(const SAddCounts& counts);

private:
    const std::string& GroupName(int nGroup) const;
    // Deletes the group's rows of the selected entries in one transaction, telling onEntry of
    // each whether it had a row; false after a reported failure (nothing deleted).
    bool DeleteSelected(int nGroup, const char* pszMethod, const std::function<void(const CDownData&, bool)>& onEntry);

    CZembraxDocData& m_doc;
};
