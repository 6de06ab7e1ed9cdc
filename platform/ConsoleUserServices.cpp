/*
 * Prints messages and progress to one stream and reads numbered answers from another. Both
 * question methods go through Choose, which shows the choices and asks ReadAnswer for a line.
 * Choose reports a missing or unusable answer as -1, and each caller then picks its own fallback.
 * The streams are borrowed: nothing here closes them.
 */
#include "platform/ConsoleUserServices.h"

#include <unistd.h>

#include <cstdlib>

namespace {

const char* ButtonName(int id)
{
    switch (id) {
    case IDOK: return "OK";
    case IDCANCEL: return "Cancel";
    case IDABORT: return "Abort";
    case IDRETRY: return "Retry";
    case IDIGNORE: return "Ignore";
    case IDYES: return "Yes";
    case IDNO: return "No";
    default: return "?";
    }
}

} // namespace

CConsoleUserServices::CConsoleUserServices(std::FILE* out, std::FILE* in) : m_out(out), m_in(in) {}

bool CConsoleUserServices::ReadAnswer(std::string& line)
{
    if (!m_in || !isatty(fileno(m_in)))
        return false;
    line.clear();
    for (int c; (c = std::fgetc(m_in)) != EOF && c != '\n';)
        line += static_cast<char>(c);
    // An empty line counts as no answer, so pressing Enter alone leads to the caller's fallback.
    // Text cut off by the end of input still counts.
    return !line.empty();
}

int CConsoleUserServices::Choose(const std::vector<std::string>& names)
{
    std::fprintf(m_out, "  ");
    for (size_t i = 0; i < names.size(); ++i)
        std::fprintf(m_out, "%zu=%s ", i + 1, names[i].c_str());
    std::fprintf(m_out, "> ");
    std::fflush(m_out);
    std::string line;
    if (ReadAnswer(line)) {
        // strtol stops at the first character that is no digit, so "2x" picks the second choice,
        // while "x" gives 0 and fails the range check.
        const long n = std::strtol(line.c_str(), nullptr, 10);
        if (n >= 1 && static_cast<size_t>(n) <= names.size())
            return static_cast<int>(n - 1);
    }
    std::fprintf(m_out, "\n");
    return -1;
}

int CConsoleUserServices::MessageBox(const std::string& text, const std::string& caption, int style)
{
    std::fprintf(m_out, "[%s] %s\n", caption.empty() ? "Zembrax" : caption.c_str(), text.c_str());
    const std::vector<int> buttons = MessageBoxButtons(style);
    // With a single button there is nothing to decide, so no input is read.
    if (buttons.size() == 1)
        return buttons.front();
    std::vector<std::string> names;
    for (int id : buttons)
        names.emplace_back(ButtonName(id));
    const int chosen = Choose(names);
    if (chosen >= 0)
        return buttons[static_cast<size_t>(chosen)];
    // Nobody is there to change anything between two tries: trying again would ask again for as
    // long as the cause stays.
    return (style & MB_TYPEMASK) == MB_RETRYCANCEL ? IDCANCEL : MessageBoxDefault(style);
}

// Returns an index into `buttons`, not a button id: -1 when there are none, and the first button
// when no usable answer comes.
int CConsoleUserServices::AskButtons(const std::string& text, const std::string& caption,
                                     const std::vector<std::string>& buttons)
{
    std::fprintf(m_out, "[%s] %s\n", caption.empty() ? "Zembrax" : caption.c_str(), text.c_str());
    if (buttons.empty())
        return -1;
    const int chosen = Choose(buttons);
    return chosen >= 0 ? chosen : 0;
}

void CConsoleUserServices::SetStatusText(const std::string& text)
{
    if (!text.empty())
        std::fprintf(m_out, "%s\n", text.c_str());
}

void CConsoleUserServices::SetProgress(const std::string& text, long long done, long long total)
{
    // A total of zero or less means the extent is unknown, so the count is left out.
    if (total > 0)
        std::fprintf(m_out, "%s (%lld/%lld)\n", text.c_str(), done, total);
    else
        std::fprintf(m_out, "%s\n", text.c_str());
}
