// The program of the screening benchmarks: a program folder of its own, the application core
// with its main and history databases, and the generated market written into them.
#pragma once

#include "bench/series/HistFixture.h"
#include "platform/ScriptedUserServices.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

class CBenchMarket {
public:
    CBenchMarket()
    {
        SetAppCore(m_core.get());
        m_core->m_pHistDB = &m_hist;
    }
    ~CBenchMarket() { m_core->m_pHistDB = nullptr; }
    CBenchMarket(const CBenchMarket&) = delete;
    CBenchMarket& operator=(const CBenchMarket&) = delete;

    // Makes the databases and writes `nStocks` stocks of `nBars` daily bars, printing how long
    // that took; false (said on standard error) without databases.
    bool Fill(int nStocks, int nBars)
    {
        std::filesystem::create_directories(m_hist.GetHistDir());
        if (!m_core->CheckDataBase() || !m_core->AddMdbTable(m_core->m_strMdbPath) || !m_hist.MakeHistDBJ()) {
            std::fprintf(stderr, "no database\n");
            return false;
        }
        const auto t0 = std::chrono::steady_clock::now();
        FillMarket(*m_core, m_hist, nStocks, nBars);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::printf("%d stocks x %d daily bars generated in %.1f s\n", nStocks, nBars, s);
        return true;
    }
    CZembraxAppCore& Core() { return *m_core; }
    CHistDB& Hist() { return m_hist; }
    CScriptedUserServices& Ui() { return m_ui; }

private:
    zbtest::CTempDir m_dir{true};
    CScriptedUserServices m_ui;
    std::unique_ptr<CZembraxAppCore> m_core = std::make_unique<CZembraxAppCore>();
    CHistDB m_hist;
};
