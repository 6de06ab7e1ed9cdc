/*
 * Exercises the services through which code talks to the user, in a scripted form for tests and a
 * console form. Callers reach the current services through UserServices(), a process-wide access
 * point that a scripted object takes over while it lives and hands back afterwards. Both forms
 * answer without a person, from a queue or from the default button of the message style.
 */
#include "platform/ConsoleUserServices.h"
#include "platform/ScriptedUserServices.h"

#include <gtest/gtest.h>

#include <cstdio>

TEST(UserServices, ScriptedServicesRecordTextsAndReturnQueuedAnswers)
{
    IUserServices* before = &UserServices();
    {
        CScriptedUserServices svc;
        EXPECT_EQ(&UserServices(), &svc);
        // Answers are used up in the order they were queued: the message box takes IDNO, then the
        // button question takes 2, the index of "c".
        svc.QueueAnswer(IDNO);
        svc.QueueAnswer(2);
        EXPECT_EQ(UserServices().MessageBox("削除しますか", "確認", MB_YESNO | MB_ICONQUESTION), IDNO);
        EXPECT_EQ(UserServices().AskButtons("どれ", "", {"a", "b", "c"}), 2);
        // Without queued answers: the style's default button, the first button.
        EXPECT_EQ(UserServices().MessageBox("x", "", MB_YESNOCANCEL | MB_DEFBUTTON2), IDNO);
        EXPECT_EQ(UserServices().MessageBox("y"), IDOK);
        EXPECT_EQ(UserServices().AskButtons("z", "", {"a"}), 0);
        UserServices().SetStatusText("読込中");
        UserServices().PumpEvents();
        {
            // The depth is raised for as long as this object lives, so the inner braces decide
            // when it drops back to 0.
            CBusyScope busy;
            EXPECT_EQ(svc.BusyDepth(), 1);
        }
        EXPECT_EQ(svc.BusyDepth(), 0);
        // Message boxes and button questions share one list, in the order they were asked.
        EXPECT_EQ(svc.Messages(), (std::vector<std::string>{"削除しますか", "どれ", "x", "y", "z"}));
        EXPECT_EQ(svc.Entries()[0].caption, "確認");
        EXPECT_EQ(svc.LastStatus(), "読込中");
        EXPECT_EQ(svc.PumpCount(), 1);
    }
    EXPECT_EQ(&UserServices(), before);
}

TEST(UserServices, MessageBoxButtonsFollowTheStyle)
{
    EXPECT_EQ(MessageBoxButtons(MB_OK), std::vector<int>{IDOK});
    EXPECT_EQ(MessageBoxButtons(MB_YESNOCANCEL | MB_ICONWARNING), (std::vector<int>{IDYES, IDNO, IDCANCEL}));
    EXPECT_EQ(MessageBoxDefault(MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // A box with one button has no third one, so the default falls back to the first.
    EXPECT_EQ(MessageBoxDefault(MB_OK | MB_DEFBUTTON3), IDOK);
}

TEST(UserServices, ConsoleWritesTextsAndTakesTheDefaultWithoutATerminal)
{
    std::FILE* out = std::tmpfile();
    // An empty temporary file stands in for the keyboard: it is no terminal, so the console does
    // not wait for an answer.
    std::FILE* in = std::tmpfile();
    CConsoleUserServices console(out, in);
    EXPECT_EQ(console.MessageBox("続けますか", "", MB_YESNO | MB_DEFBUTTON2), IDNO);
    // Nobody can act between two tries: a question to try again is cancelled, never retried.
    EXPECT_EQ(console.MessageBox("もう一度試しますか", "", MB_RETRYCANCEL | MB_ICONWARNING), IDCANCEL);
    EXPECT_EQ(console.MessageBox("中止しますか", "", MB_ABORTRETRYIGNORE), IDABORT);
    EXPECT_EQ(console.AskButtons("q", "", {"x", "y"}), 0);
    console.SetProgress("取得", 3, 10);
    // The same stream was just written to, and C requires a repositioning before it may be read;
    // this also goes back to the first byte.
    std::rewind(out);
    char buf[512] = {};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, out);
    const std::string text(buf, n);
    EXPECT_NE(text.find("[Zembrax] 続けますか"), std::string::npos);
    EXPECT_NE(text.find("取得 (3/10)"), std::string::npos);
    std::fclose(out);
    std::fclose(in);
}
