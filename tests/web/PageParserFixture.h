#pragma once
// The fixture of the page parser tests: one stock row (code 7203, every other cell "L" and
// its column number), requests made of a written page and fed through the dispatch, and a
// table runner that checks each case's answer, the columns it wrote and its one report.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/ScriptedUserServices.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// A case: the page, the answer, the columns the test reads joined by "|", and a text the one
// report holds ("" none).
struct SCase {
    const char* what;
    std::string page;
    int result;
    std::string cols;
    std::string report;
};

class PageParserTest : public ::testing::Test {
protected:
    PageParserTest() { ResetRow(); }

    void ResetRow()
    {
        for (uint32_t col = 0; col < m_buf.GetMaxStrArray(); ++col) m_buf.SetData(col, 0, "L" + std::to_string(col));
        m_buf.SetData(CODE_J, 0, "7203");
        for (const auto& [col, value] : m_preset) m_buf.SetData(col, 0, value);
    }
    int Parse(int kind, const std::string& page, int row = 0)
    {
        return ParseInto(m_buf, kind, page, row);
    }
    int ParseInto(CExtraDataBuf& buf, int kind, const std::string& page, int row = 0)
    {
        m_reporter.m_arrReport.clear();
        CParamHttp param;
        param.workKind = kind;
        param.workNum = row;
        param.m_downBuff = page;
        param.m_loadedSize = static_cast<uint32_t>(page.size());
        param.m_strConType = m_conType;
        param.m_strUrl = "http://127.0.0.1/page";
        param.m_strFile = "/tmp/page";
        param.m_pDataBuf = &buf;
        param.m_nStatusCode = m_status;
        param.m_fECodeIgnore = m_ignoreStatus;
        param.m_strCompare = m_compare;
        param.m_nRowsPerRequest = m_rowsPerRequest;
        param.m_nMode = m_mode;
        return m_extra.OnBrowseSuccess(&param);
    }
    std::string Cols(const std::vector<uint32_t>& cols)
    {
        std::string out;
        for (size_t i = 0; i < cols.size(); ++i) out += (i ? "|" : "") + m_buf.GetData(cols[i], 0);
        return out;
    }
    std::string Reports() const
    {
        std::string all;
        for (const std::string& report : m_reporter.m_arrReport) all += report + "\n";
        return all;
    }
    void Run(int kind, const SCase* cases, size_t count, const std::vector<uint32_t>& cols)
    {
        for (size_t i = 0; i < count; ++i) {
            const SCase& c = cases[i];
            ResetRow();
            EXPECT_EQ(Parse(kind, c.page), c.result) << c.what << "\n" << Reports();
            EXPECT_EQ(Cols(cols), c.cols) << c.what;
            if (c.report.empty()) {
                EXPECT_EQ(Reports(), "") << c.what;
            } else {
                EXPECT_EQ(m_reporter.m_arrReport.size(), 1u) << c.what << "\n" << Reports();
                EXPECT_THAT(Reports(), HasSubstr(c.report)) << c.what;
            }
        }
        EXPECT_TRUE(m_ui.Messages().empty());   // parsers never show a box
    }

    CScriptedUserServices m_ui;
    CErrorReporter m_reporter;
    CExtraWebData2 m_extra{1, nullptr, &m_reporter};
    CExtraDataBuf m_buf{MAX_ARRAY_J, 2, 2, &m_reporter};
    int m_mode = -1;
    std::vector<std::pair<uint32_t, std::string>> m_preset;   // cells ResetRow sets besides
    int m_status = 200;
    bool m_ignoreStatus = false;
    std::string m_compare;
    int m_rowsPerRequest = -1;
    std::string m_conType = "text/html; charset=utf-8";   // the response's Content-Type
};

inline std::string Page(const std::string& body)
{
    return "<html><head><meta charset=\"utf-8\"><title>信用残</title></head><body>" + body + "</body></html>";
}

// A page made of named pieces: `Without` leaves one out, `With` replaces one.
class CPieces {
public:
    CPieces(std::vector<std::pair<std::string, std::string>> pieces) : m_pieces(std::move(pieces)) {}
    std::string Text() const
    {
        std::string text;
        for (const auto& piece : m_pieces) text += piece.second;
        return text;
    }
    std::string Without(const std::string& name) const { return With(name, ""); }
    // The text of the pieces before the named one: a page cut off there.
    std::string Before(const std::string& name) const
    {
        std::string text;
        for (const auto& piece : m_pieces) {
            if (piece.first == name) break;
            text += piece.second;
        }
        return text;
    }
    std::string With(const std::string& name, const std::string& text) const { return Set(name, text).Text(); }
    CPieces Set(const std::string& name, const std::string& text) const
    {
        CPieces copy = *this;
        for (auto& piece : copy.m_pieces)
            if (piece.first == name) piece.second = text;
        return copy;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_pieces;
};

}  // namespace
