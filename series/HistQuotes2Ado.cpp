// The two readers that open a stock's history file themselves: the script's own condition
// (ReadAdo) and the candles of a code (ReadRosokuAdo).
#include <cctype>
#include <memory>
#include <strings.h>

#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetCondition.h"
#include "platform/jet/JetRetry.h"
#include "series/HistQuotes2.h"
#include "series/HistRows.h"
#include "series/ReadConnection.h"

using namespace zb::series;

namespace {

constexpr int MAX_ADO_ROWS = 10000;
constexpr const char* NO_CODE_TEXT =
    "codeを指定した式が見つかりませんでした。\nsql文にはcodeを指定した式を必ず含めてください。";

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The first "code" at or after `from`, without case; npos when there is none.
size_t FindCode(const std::string& text, size_t from) {
    for (size_t i = from; i + 4 <= text.size(); ++i)
        if (strncasecmp(text.c_str() + i, "code", 4) == 0) return i;
    return std::string::npos;
}

// Splits "condition ORDER BY keys" at an ORDER BY outside literals, names and dates.
void SplitOrderBy(const std::string& text, std::string& where, std::string& order) {
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == '\'' || c == '"' || c == '#') {
            quote = c;
        } else if (c == '[') {
            quote = ']';
        } else if ((i == 0 || !IsNameChar(text[i - 1])) && strncasecmp(text.c_str() + i, "order", 5) == 0) {
            size_t j = i + 5;
            if (j >= text.size() || !std::isspace(static_cast<unsigned char>(text[j]))) continue;
            while (j < text.size() && std::isspace(static_cast<unsigned char>(text[j]))) ++j;
            if (strncasecmp(text.c_str() + j, "by", 2) != 0 ||
                (j + 2 < text.size() && IsNameChar(text[j + 2])))
                continue;
            where = text.substr(0, i);
            order = text.substr(j + 2);
            return;
        }
    }
    where = text;
    order.clear();
}

void ShowMessage(const std::string& text) { UserServices().MessageBox(text, "", MB_OK); }

}  // namespace

int CHistQuotes2::ReadAdo(std::string condition, bool adjust) {
    // The code between the double quotes after the one "code" of the condition. The text keeps
    // its letter case: literals and index codes mean what the script wrote.
    const size_t at = FindCode(condition, 0);
    if (at == std::string::npos) {
        ShowMessage(std::string(NO_CODE_TEXT) + "[1]\n");
        return 0;
    }
    const size_t open = condition.find('"', at + 4);
    if (open == std::string::npos) {
        ShowMessage(std::string(NO_CODE_TEXT) + "[2]\n");
        return 0;
    }
    const size_t close = condition.find('"', open + 1);
    if (close == std::string::npos) {
        ShowMessage(std::string(NO_CODE_TEXT) + "[3]\n");
        return 0;
    }
    if (FindCode(condition, close + 1) != std::string::npos) {
        ShowMessage("codeを指定した式が複数見つかりました。\nsql文にはcodeを指定した式は一つしか指定できません。\n");
        return 0;
    }
    const std::string code = condition.substr(open + 1, close - open - 1);
    try {
        std::string where, order;
        SplitOrderBy(condition, where, order);
        std::string sql = " WHERE (" + zb::jet::TranslateJetCondition(where) + ")";
        CDaoDatabase db;
        const std::string path = HistoryFileOf(code);
        zb::jet::RetryOnLocked([&] { db.Open(path, false, true); });
        db.RestrictToReading("data");
        const int64_t count = db.QueryValue("SELECT count(*) FROM data" + sql).AsInt64();
        if (count > MAX_ADO_ROWS) {
            ShowMessage(zb::Sprintf("抽出件数(%d)が10000件を超えました。(1)", int(count)));
            return 0;
        }
        if (!order.empty())
            sql += " ORDER BY " + zb::jet::TranslateJetCondition(order, {}, zb::jet::ConditionUse::OrderBy);
        // The rows go straight into bars in the condition's order (no recordset in between).
        CJetStatement rows = db.Prepare(HIST_ROW_COLUMNS + sql);
        m_dqQuote.clear();
        CSplitFactor splits;
        // Index codes compare without case here: the script may write them either way.
        const bool adjusted = adjust && !IsIndexCode(code, true);
        if (adjusted) splits.Load(MainDbPath(), code, CDateTime::Today());
        if (rows.Step())
            WalkStatement(rows, false, adjusted ? &splits : nullptr, [&](const CQuoteRec& bar) {
                m_dqQuote.push_back(bar);
                return true;
            });
        return 1;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadAdo", "");
        return 0;
    }
}

int CHistQuotes2::ReadRosokuAdo(std::string code, int type, bool adjust) {
    type = NormalPeriod(type);
    try {
        const std::string path = HistoryFileOf(code);
        std::unique_ptr<CReadConnection> db;
        zb::jet::RetryOnLocked([&] { db = std::make_unique<CReadConnection>(path); });
        // Newest row first, read straight into bars: a whole history costs no recordset.
        CJetStatement rows(db->Handle(),
                           std::string(HIST_ROW_COLUMNS) + " WHERE code = ? ORDER BY \"date\" DESC");
        rows.Bind(1, code);
        if (!rows.Step()) {
            ShowMessage(code + ":データがありません。");
            return 0;
        }
        m_dqQuote.clear();
        CSplitFactor splits;
        const bool adjusted = adjust && !IsIndexCode(code, false);
        if (adjusted) splits.Load(MainDbPath(), code, CDateTime::Today());
        WalkStatement(rows, true, adjusted ? &splits : nullptr,
                      [&](const CQuoteRec& bar) { return AddData(bar, type) >= 0; });
        return 1;
    } catch (const CDaoException& e) {
        m_errReporter.ReportDaoException(&e, __FILE__, __LINE__, "CHistQuotes2::ReadRosokuAdo", "");
        return 0;
    }
}
