// A program folder with a main database and the application core, for the list models.
#pragma once

#include "app/model/ZembraxAppCore.h"
#include "platform/ScriptedUserServices.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

// Sets up the application core that the list model tests share. Members are built in declaration
// order, so the temporary folder and the scripted user services exist before the core and outlive
// it.
class ListsFixture : public ::testing::Test {
protected:
    ListsFixture() : m_dir(true), m_core(std::make_unique<CZembraxAppCore>())
    {
        SetAppCore(m_core.get());
        EXPECT_TRUE(m_core->CheckDataBase());
        m_core->AddMdbTable(m_core->m_strMdbPath);
    }
    // The body runs before the members are destroyed, so the global pointer is cleared while
    // m_core still owns a live core.
    ~ListsFixture() override { SetAppCore(nullptr); }

    static std::string ReadFile(const std::string& path)
    {
        // Binary mode keeps line endings as written; a file that does not open gives an empty
        // string.
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    static std::string Golden(const std::string& name)
    {
        return ReadFile(std::string(ZB_SOURCE_DIR) + "/tests/board/lists/fixtures/" + name);
    }

    zbtest::CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_core;
};
