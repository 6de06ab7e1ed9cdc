// A program folder with a main database of 30 fixture stocks (codes 1000 to 1029), a board
// document, scripted user services and a fake clipboard: what the board model tests share.
#pragma once

#include "app/model/Clipboard.h"
#include "board/StockFixture.h"
#include "board/model/ZembraxDocData.h"
#include "platform/ScriptedUserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zbtest {

class CFakeClipboard : public IClipboard {
public:
    bool SetText(const std::string& strText) override
    {
        ++m_nSets;
        if (m_bFail)
            return false;
        m_strText = strText;
        return true;
    }
    bool GetText(std::string& strText) override
    {
        strText = m_strText;
        return !m_strText.empty();
    }
    std::string m_strText;
    bool m_bFail = false;
    int m_nSets = 0;
};

class BoardModelTest : public ::testing::Test {
protected:
    BoardModelTest() : m_dir(true), m_core(std::make_unique<CZembraxAppCore>()), m_doc(m_core->m_strAppDir)
    {
        SetAppCore(m_core.get());
        EXPECT_EQ(StartDatabases(*m_core, false), 1);
        FillStocks(m_core->m_strMdbPath, 30);
        SetClipboard(&m_clip);
        m_core->GetGroupInfo();
    }
    ~BoardModelTest() override
    {
        SetClipboard(nullptr);
        SetAppCore(nullptr);
    }

    // Puts the stocks of the codes on the board in this order.
    void ShowCodes(const std::vector<std::string>& codes)
    {
        for (CDownData& entry : m_doc.m_BordData)
            entry = CDownData();
        for (size_t i = 0; i < codes.size(); ++i) {
            CDownData& e = m_doc.m_BordData[i];
            e.m_code = codes[i];
            e.m_name = "株" + codes[i];
            e.m_bStatus = true;
        }
        m_doc.m_NameCount = static_cast<int>(codes.size());
    }
    // Codes 1000 + first ... 1000 + first + n - 1.
    static std::vector<std::string> Codes(int first, int n)
    {
        std::vector<std::string> codes;
        for (int i = first; i < first + n; ++i)
            codes.push_back(std::to_string(1000 + i));
        return codes;
    }
    std::vector<std::string> BoardCodes() const
    {
        std::vector<std::string> codes;
        for (int n = 0; n < m_doc.m_NameCount; ++n)
            codes.push_back(m_doc.m_BordData[n].m_code);
        return codes;
    }
    void Select(std::initializer_list<int> entries)
    {
        for (int n : entries)
            m_doc.m_BordData[n].m_bSelected = true;
    }
    // Registers the codes in the group with indexes 0, 1, 2, ... in the given order.
    void Register(int nGroup, const std::vector<std::string>& codes)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        for (size_t i = 0; i < codes.size(); ++i)
            db.Execute("INSERT INTO regist (code, notice, \"index\") VALUES (?, ?, ?)",
                       {codes[i], nGroup, static_cast<int>(i)});
    }
    // The group's codes in index order.
    std::vector<std::string> GroupCodes(int nGroup) const
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        CJetStatement st = db.Prepare("SELECT code FROM regist WHERE notice = ? ORDER BY \"index\"");
        st.Bind(1, nGroup);
        std::vector<std::string> codes;
        while (st.Step())
            codes.push_back(st.GetText(0));
        return codes;
    }
    // The message boxes and questions shown, with their captions.
    std::vector<CScriptedUserServices::Entry> Boxes() const
    {
        std::vector<CScriptedUserServices::Entry> out;
        for (const auto& e : m_ui.Entries()) {
            if (e.kind == "message" || e.kind == "ask")
                out.push_back(e);
        }
        return out;
    }
    void Execute(const std::string& strSql)
    {
        CDaoDatabase db;
        db.Open(m_core->m_strMdbPath);
        db.Execute(strSql);
    }

    CTempDir m_dir;
    CScriptedUserServices m_ui;
    CFakeClipboard m_clip;
    std::unique_ptr<CZembraxAppCore> m_core;
    CZembraxDocData m_doc;
};

} // namespace zbtest
