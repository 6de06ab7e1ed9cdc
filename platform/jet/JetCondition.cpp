/*
 * Translates a condition in one pass from left to right, without a syntax tree. Run calls Token
 * until the text is used up; Token sorts by the first character and hands over to Quoted, Name,
 * Word or Operator, and the output grows mostly through Emit. A few flags tell the next token what
 * the last one was, since the meaning of a parenthesis, a dot or a string depends on it. Refuse
 * throws, so no partial translation comes back.
 */
#include "platform/jet/JetCondition.h"

#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetError.h"
#include "platform/jet/JetFunctions.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>

CJetConditionSettings& CJetConditionSettings::Current()
{
    static CJetConditionSettings settings;
    return settings;
}

namespace zb::jet {

namespace {

std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Also the list of what may be called: Word refuses any other non-keyword in front of '('. Keys
// must be lower case, because Word looks them up through Lower.
const std::map<std::string, std::string>& Functions()
{
    static const std::map<std::string, std::string> functions = {
        {"iif", "jet_iif"},     {"val", "jet_val"},     {"int", "jet_int"},       {"left", "jet_left"},
        {"mid", "jet_mid"},     {"right", "jet_right"}, {"len", "length"},        {"abs", "abs"},
        {"year", "jet_year"},   {"month", "jet_month"}, {"day", "jet_day"},       {"date", "jet_date"},
        {"now", "jet_now"},     {"dateserial", "jet_dateserial"}, {"format", "jet_format"},
        {"ucase", "upper"},     {"lcase", "lower"},     {"trim", "trim"},         {"ltrim", "ltrim"},
        {"rtrim", "rtrim"},
    };
    return functions;
}

// True becomes -1 as in Jet, so "flag = True" matches a stored -1 and not a stored 1.
const std::map<std::string, std::string>& Keywords()
{
    static const std::map<std::string, std::string> keywords = {
        {"and", "AND"}, {"or", "OR"},   {"not", "NOT"},         {"is", "IS"},       {"null", "NULL"},
        {"like", "LIKE"}, {"between", "BETWEEN"}, {"in", "IN"}, {"mod", "%"},       {"true", "-1"},
        {"false", "0"},
    };
    return keywords;
}

// Doubling each quote keeps the text inside its literal: it's becomes 'it''s'.
std::string SqlString(std::string_view text)
{
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    return out + "'";
}

[[noreturn]] void Refuse(std::string_view text) { ThrowJetError(kErrSyntax, text); }

// "yyyy/m/d", "m/d/yyyy" or "yy/m/d", each with an optional " h:mm[:ss]".
double ParseDateLiteral(const std::string& body, std::string_view whole)
{
    int a = 0, b = 0, c = 0, h = 0, mi = 0, s = 0;
    char sep1 = 0, sep2 = 0;
    // The count tells how far the text matched: 5 for a date alone, 7 for "2024/1/5 9:30", where
    // the seconds stay 0. Below 5 there is no whole date.
    const int n = std::sscanf(body.c_str(), "%d%c%d%c%d %d:%d:%d", &a, &sep1, &b, &sep2, &c, &h, &mi, &s);
    if (n < 5 || (sep1 != '/' && sep1 != '-') || sep2 != sep1)
        Refuse(whole);
    // The width of the first number decides the order. "2024/1/5" starts with four digits, so the
    // year leads; "1/5/2024" has its large number last, so it is January 5; "24/1/5" has neither
    // and is read as 2024, while "95/1/5" gives 1995 because two-digit years from 30 up belong to
    // the 1900s.
    const size_t firstLen = body.find(sep1);
    int y, m, d;
    if (firstLen >= 3) {
        y = a, m = b, d = c;
    } else if (c >= 100) {
        m = a, d = b, y = c;
    } else {
        y = a < 30 ? 2000 + a : 1900 + a, m = b, d = c;
    }
    if (y < 100 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59)
        Refuse(whole);
    return AutomationDate(y, m, d, h, mi, s);
}

// A Jet LIKE pattern as an SQLite LIKE pattern with '\' as escape.
std::string LikePattern(const std::string& pattern, std::string_view whole)
{
    // Characters that are wildcards only in SQLite are escaped so that they match themselves:
    // "50%*" becomes "50\%%", a literal percent sign followed by anything.
    std::string out;
    for (char c : pattern) {
        switch (c) {
        case '*': out += '%'; break;
        case '?': out += '_'; break;
        case '%':
        case '_':
        case '\\':
            out += '\\';
            out += c;
            break;
        case '[':
        case '#': Refuse(whole); // character classes and digit wildcards are not supported
        default: out += c; break;
        }
    }
    return out;
}

class CTranslator {
public:
    CTranslator(std::string_view text, const std::vector<std::string>& params, ConditionUse use)
        : m_text(text), m_params(params), m_use(use)
    {
    }

    std::string Run()
    {
        // Each call of Token moves m_pos forward by at least one character or throws, which is
        // what ends this loop. A new kind of token must keep to that.
        while (m_pos < m_text.size())
            Token();
        // Operator refuses a surplus ')' as it meets it, so what is left here is a '(' that was
        // not closed.
        if (m_depth != 0)
            Refuse(m_text);
        return m_out;
    }

private:
    char Peek(size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }

    void Emit(std::string_view s, bool operand)
    {
        // Worked out before the flags are reset below; it keeps a function name and its
        // parenthesis together, as in "jet_left(".
        const bool call = s == "(" && m_lastWasFunction;
        if (!m_out.empty() && m_out.back() != ' ' && m_out.back() != '(' && m_out.back() != '.' && s != ")" &&
            s != "," && s != "." && !call)
            m_out += ' ';
        m_out += s;
        // The flags describe the last token only, so every Emit clears them. Word therefore sets
        // its own flags after calling Emit, not before.
        m_lastWasLike = false;
        m_lastWasFunction = false;
        m_lastWasIn = false;
        m_lastOperand = operand;
    }

    std::string Quoted(char quote)
    {
        // Returns the bare text with doubled quotes made single, whichever quote opened it;
        // SqlString doubles the single quotes again on output. A literal that runs to the end of
        // the text is refused.
        std::string body;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                Refuse(m_text);
            const char c = m_text[m_pos++];
            if (c == quote) {
                if (Peek() == quote) {
                    body += quote;
                    ++m_pos;
                    continue;
                }
                return body;
            }
            body += c;
        }
    }

    void Token()
    {
        const char c = Peek();
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++m_pos;
            return;
        }
        // "IN name" would read a whole table as a subquery: IN takes a list in parentheses only.
        if (m_lastWasIn && c != '(')
            Refuse(m_text);
        if (c == '\'' || c == '"') {
            // Read now because Emit clears the flag. Only a pattern written straight after LIKE
            // has its wildcards converted; in "name = 'a*'" the star stays a star.
            const bool like = m_lastWasLike;
            std::string body = Quoted(c);
            if (like) {
                Emit(SqlString(LikePattern(body, m_text)) + " ESCAPE '\\'", true);
            } else {
                Emit(SqlString(body), true);
            }
            return;
        }
        if (c == '#') {
            ++m_pos;
            const size_t end = m_text.find('#', m_pos);
            if (end == std::string_view::npos)
                Refuse(m_text);
            const std::string body(m_text.substr(m_pos, end - m_pos));
            m_pos = end + 1;
            char buf[40];
            // Twelve digits are enough for seconds: a five-digit day number leaves seven decimals,
            // and a second is about 0.0000116 of a day.
            std::snprintf(buf, sizeof buf, "%.12g", ParseDateLiteral(body, m_text));
            Emit(buf, true);
            return;
        }
        if (std::isdigit(static_cast<unsigned char>(c)) || (c == '.' && std::isdigit(static_cast<unsigned char>(Peek(1))))) {
            // Letters are taken in as well, so that "12abc" fails as one bad number instead of
            // splitting into 12 and a name. A sign belongs to the number only right after an e:
            // "2e-3" is one token, "2-3" is three.
            size_t end = m_pos;
            while (end < m_text.size() &&
                   (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '.' ||
                    ((m_text[end] == '+' || m_text[end] == '-') && (m_text[end - 1] == 'e' || m_text[end - 1] == 'E'))))
                ++end;
            const std::string number(m_text.substr(m_pos, end - m_pos));
            char* stop = nullptr;
            std::strtod(number.c_str(), &stop);
            if (*stop != '\0')
                Refuse(m_text);
            m_pos = end;
            Emit(number, true);
            return;
        }
        if (c == '[') {
            const size_t end = m_text.find(']', m_pos);
            if (end == std::string_view::npos)
                Refuse(m_text);
            const std::string name(m_text.substr(m_pos + 1, end - m_pos - 1));
            m_pos = end + 1;
            Name(name);
            return;
        }
        // Bytes from 0x80 up count as letters, which keeps the multibyte characters of UTF-8 names
        // whole.
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
            size_t end = m_pos;
            while (end < m_text.size() && (std::isalnum(static_cast<unsigned char>(m_text[end])) || m_text[end] == '_' ||
                                           static_cast<unsigned char>(m_text[end]) >= 0x80))
                ++end;
            const std::string word(m_text.substr(m_pos, end - m_pos));
            m_pos = end;
            Word(word);
            return;
        }
        Operator();
    }

    void Word(const std::string& word)
    {
        // The order of the tests matters: sort direction, keyword, function, parameter, then plain
        // name. After a dot they are all skipped, so in "t.date" or "t.like" the word is just a
        // column.
        const std::string key = Lower(word);
        size_t next = m_pos;
        while (next < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[next])))
            ++next;
        // The parenthesis tells a function from a column of the same name: "date()" calls
        // jet_date, while "date" alone is a parameter or a quoted name.
        const bool call = next < m_text.size() && m_text[next] == '(';
        const bool qualified = !m_out.empty() && m_out.back() == '.';
        if (!qualified && m_use == ConditionUse::OrderBy && (key == "asc" || key == "desc")) {
            Emit(key == "asc" ? "ASC" : "DESC", false);
            return;
        }
        if (!qualified) {
            auto k = Keywords().find(key);
            if (k != Keywords().end()) {
                Emit(k->second, key == "null" || key == "true" || key == "false");
                m_lastWasLike = key == "like";
                m_lastWasIn = key == "in";
                return;
            }
            if (call) {
                auto f = Functions().find(key);
                if (f == Functions().end())
                    Refuse(m_text);
                Emit(f->second, false);
                m_lastWasFunction = true;
                return;
            }
            // Only bare words are compared. A name in brackets goes from Token straight to Name,
            // so [code] stays a column even when "code" is a parameter.
            for (size_t i = 0; i < m_params.size(); ++i) {
                if (Lower(m_params[i]) == key) {
                    std::string mark(1, '?');
                    mark += std::to_string(i + 1);
                    Emit(mark, true);
                    return;
                }
            }
        }
        Name(word);
    }

    void Name(const std::string& name)
    {
        // Completes a qualified name without going through Emit. It counts as an operand, so a '('
        // after "a.b" is refused.
        if (m_out.size() && m_out.back() == '.') {
            m_out += QuoteName(name);
            m_lastOperand = true;
            m_lastWasLike = false;
            m_lastWasIn = false;
            return;
        }
        Emit(QuoteName(name), true);
    }

    void Operator()
    {
        const char c = Peek();
        const char n = Peek(1);
        // Tested before the single characters, as "<>" would otherwise come out as two separate
        // operators.
        if ((c == '<' && (n == '>' || n == '=')) || (c == '>' && n == '=')) {
            m_pos += 2;
            Emit(std::string{c, n}, false);
            return;
        }
        ++m_pos;
        switch (c) {
        case '=':
        case '<':
        case '>':
        case '+':
        case '-':
        case '*':
        case '/': Emit(std::string(1, c), false); return;
        case '&': Emit("||", false); return;
        case ',': Emit(",", false); return;
        case '(':
            // Only a known function is called: "[name](" or "a.b(" would call any function SQLite has.
            if (m_lastOperand && !m_lastWasFunction)
                Refuse(m_text);
            ++m_depth;
            Emit("(", false);
            return;
        case ')':
            // Checked at every ')' and not just at the end: "a) or (b" has equal numbers of both,
            // yet would close a parenthesis it did not open.
            if (--m_depth < 0)
                Refuse(m_text);
            Emit(")", true);
            return;
        case '.':
            if (!m_lastOperand)
                Refuse(m_text);
            m_out += '.';
            return;
        default: Refuse(m_text);
        }
    }

    // A view and, below it, a reference: the caller's text and parameter list must outlive the
    // translator.
    std::string_view m_text;
    const std::vector<std::string>& m_params;
    ConditionUse m_use;
    size_t m_pos = 0;
    int m_depth = 0;
    std::string m_out;
    bool m_lastWasLike = false;
    bool m_lastWasIn = false;
    bool m_lastWasFunction = false;
    // True after a value, a name or ')'. Operator needs it to allow a dot and to refuse a '(' that
    // would turn a name into a call.
    bool m_lastOperand = false;
};

} // namespace

std::string TranslateJetCondition(std::string_view text, const std::vector<std::string>& paramNames, ConditionUse use)
{
    return CTranslator(text, paramNames, use).Run();
}

} // namespace zb::jet
