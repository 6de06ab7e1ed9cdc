// User services on a terminal: texts go to standard error; questions read an answer from
// standard input when it is a terminal and take the default button otherwise (Cancel where the
// question is whether to try again: with nobody to act, a retry changes nothing).
#pragma once

#include "platform/UserServices.h"

#include <cstdio>

class CConsoleUserServices : public IUserServices {
public:
    explicit CConsoleUserServices(std::FILE* out = stderr, std::FILE* in = stdin);

    int MessageBox(const std::string& text, const std::string& caption = "", int style = MB_OK) override;
    int AskButtons(const std::string& text, const std::string& caption,
                   const std::vector<std::string>& buttons) override;
    void SetStatusText(const std::string& text) override;
    void SetProgress(const std::string& text, long long done, long long total) override;
    void PumpEvents() override {}
    void BeginBusy() override {}
    void EndBusy() override {}

private:
    // Reads a line when the input is interactive; false otherwise or at its end.
    bool ReadAnswer(std::string& line);
    // Offers the numbered choices; the index chosen, or -1 without an answer.
    int Choose(const std::vector<std::string>& names);

    std::FILE* m_out;
    std::FILE* m_in;
};
