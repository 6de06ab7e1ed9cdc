// A main database that the engine's check finds damaged at start. The user is told which file
// it is and chooses: go on with a new main database that holds what can still be read of the
// old one (the damaged file kept beside it under a dated name), or quit and put a copy back.
#pragma once

#include "platform/jet/JetSalvage.h"

#include <string>
#include <vector>

class CZembraxAppCore;

class CMainDbRecovery {
public:
    // The answers of the question, in the order of its buttons; closing it quits.
    enum EAnswer { ANSWER_QUIT = 0, ANSWER_GO_ON = 1 };

    explicit CMainDbRecovery(CZembraxAppCore& app);

    // What the engine's check finds wrong with the main database; empty when the file is sound
    // (or cannot be looked at for another reason, a lock say, which later steps report). The
    // check leaves no file beside a damaged one.
    static std::string Damage(const std::string& path);

    // Before the check: finishes an exchange that a kill cut short, and asks what to do where
    // the main database is missing but a damaged one was kept (a new one is never made without
    // a word then). False when the start ends.
    bool Resume();

    // Asks about the damaged main database and does what the user chose: true when the start
    // goes on (a new main database holds what could be read), false when it ends (the user
    // quit, the file untouched; or the new file could not be made, the old one in its place).
    bool Offer(const std::string& damage);

    // The texts (exposed for the tests).
    static std::string QuestionText(const std::string& path, const std::string& aside);
    static std::string ResultText(const std::string& path, const SJetSalvage& kept, const std::string& aside);

    // The program's own schema of the main database: the tables, indexes and views a new one is
    // made with at the start, as SQLite keeps them.
    static std::vector<SJetSchemaEntry> OwnSchema(CZembraxAppCore& app);

private:
    bool Salvage();
    bool AskAboutMissing(const std::string& aside);
    void Tell(const std::string& text, bool warning);

    CZembraxAppCore& m_app;
    std::string m_strPath;   // the main database
    std::string m_strAside;  // where the damaged file goes
};
