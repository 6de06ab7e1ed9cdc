// The data maintenance work on the history files, without windows: the deletion statement of a
// period of whole days, and one stock's bar of one day read and corrected.
#pragma once

#include "db/hist/HistBar.h"
#include "platform/DateTime.h"
#include "platform/jet/JetValue.h"

#include <optional>
#include <string>
#include <vector>

class CHistDB;

// The period of a deletion: each end given or open. Only the day of each date counts.
struct SDelPeriod {
    bool m_bStart = true;
    CDateTime m_start;
    bool m_bEnd = true;
    CDateTime m_end;

    bool IsOpen() const { return !m_bStart && !m_bEnd; }
};

class CHistMaint {
public:
    // "DELETE FROM data" with the period's condition over whole days, its values in `params`.
    // With bNeedWhere the statement ends in a WHERE clause even for an open period, so that a
    // caller can narrow it further with " AND ...".
    static std::string DeleteStatement(const SDelPeriod& period, bool bNeedWhere, std::vector<CJetValue>& params);

    // The bar of `code` on the day of `date` in the code's history file; none when there is
    // none. Throws CDaoException on database errors. Both see what is committed: the caller
    // closes the history object's files first (CHistDB::CloseDB).
    static std::optional<CHistBar> ReadBar(CHistDB& hist, const std::string& code, CDateTime date);
    // Overwrites that bar's values in one statement; false when there is no such bar. Throws
    // CDaoException on database errors (the stored bar then stays as it was).
    static bool WriteBar(CHistDB& hist, const std::string& code, CDateTime date, const CHistBar& bar);
};
