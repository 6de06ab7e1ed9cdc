// A program folder of its own, the application core on it and scripted user services.
#pragma once

#include "app/model/ZembraxAppCore.h"
#include "platform/DbException.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/DaoTableDef.h"
#include "platform/jet/JetTransaction.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

class MainDbFixture : public ::testing::Test {
protected:
    MainDbFixture() : m_dir(true), m_app(std::make_unique<CZembraxAppCore>()) { SetAppCore(m_app.get()); }
    ~MainDbFixture() override { SetAppCore(nullptr); }

    // CheckDataBase and AddMdbTable as start-up runs them.
    void Start()
    {
        ASSERT_TRUE(m_app->CheckDataBase());
        ASSERT_TRUE(m_app->AddMdbTable(m_app->m_strMdbPath));
    }
    CDaoDatabase& Db()
    {
        if (!m_db.IsOpen())
            m_db.Open(m_app->m_strMdbPath);
        return m_db;
    }
    long long Count(const std::string& sql) { return Db().QueryValue(sql).AsInt64(); }

    zbtest::CTempDir m_dir;
    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_app;
    CDaoDatabase m_db;
};
