/*
 * Checks the request record by itself, with no engine and no network. CopyFrom is the step that
 * moves a caller's request into a slot, so most checks concern what it takes, adjusts, fills in or
 * refuses. The rest cover the header text, the file extension chosen from a content type, and the
 * defaults that Init puts back.
 */
#include "core/ParamHttp.h"

#include "core/VornTool.h"

#include <gtest/gtest.h>

namespace {

CParamHttp Request(const std::string& file, const std::string& url)
{
    CParamHttp param;
    param.m_strFile = file;
    param.m_strUrl = url;
    return param;
}

}  // namespace

TEST(ParamHttp, CopyFromClampsTheReadSize)
{
    // The read size is held between 512 and 20480, both ends included: 100 and 0 rise to 512,
    // 30000 falls to 20480, and 4096 passes unchanged.
    struct Case {
        uint32_t given, taken;
    } cases[] = {{100, 512}, {0, 512}, {30000, 20480}, {4096, 4096}, {512, 512}, {20480, 20480}};
    for (const Case& c : cases) {
        CParamHttp src = Request("/tmp/p", "http://127.0.0.1/");
        src.m_nReadSize = c.given;
        CParamHttp slot;
        ASSERT_TRUE(slot.CopyFrom(src));
        EXPECT_EQ(slot.m_nReadSize, c.taken) << c.given;
    }
}

TEST(ParamHttp, CopyFromRefusesARequestWithoutPathOrUrl)
{
    CParamHttp slot = Request("/tmp/old", "http://127.0.0.1/old");
    slot.workNum = 5;
    // A refused copy must not touch the slot at all. One source lacks the path and the other the
    // address, so a copy that checked only after assigning fields would show up in the old values
    // below.
    for (const CParamHttp& src : {Request("", "http://127.0.0.1/"), Request("/tmp/p", "")}) {
        EXPECT_FALSE(slot.CopyFrom(src));
        EXPECT_EQ(slot.m_strFile, "/tmp/old");
        EXPECT_EQ(slot.m_strUrl, "http://127.0.0.1/old");
        EXPECT_EQ(slot.workNum, 5);
    }
}

TEST(ParamHttp, CopyFromTakesTheRequestButNotTheResult)
{
    CParamHttp src = Request("/tmp/p", "http://127.0.0.1/a");
    // An empty agent makes CopyFrom fill in the one from MakeFakeAgent. The comparison below
    // relies on two calls of that method giving the same text.
    src.m_strAgent.clear();
    src.m_strReferer = "http://ref/";
    src.workKind = 31;
    src.workNum = 7;
    src.m_fECodeIgnore = true;
    src.m_fCookie = true;
    src.m_strPost = "a=1";
    src.m_nMode = CParamHttp::kModeMerge;
    src.m_nRowsPerRequest = 20;
    src.m_strCompare = "15:00";
    // These two are results of a download, not part of the request. They are set in the source so
    // that the empty values in the slot prove they were left behind.
    src.m_downBuff = "result";
    src.m_loadedSize = 6;
    CParamHttp slot;
    ASSERT_TRUE(slot.CopyFrom(src));
    EXPECT_EQ(slot.m_strAgent, CVornTool(nullptr).MakeFakeAgent());
    EXPECT_FALSE(slot.m_strAgent.empty());
    EXPECT_EQ(slot.m_strReferer, "http://ref/");
    EXPECT_EQ(slot.workKind, 31);
    EXPECT_EQ(slot.workNum, 7);
    EXPECT_TRUE(slot.m_fECodeIgnore);
    EXPECT_TRUE(slot.m_fCookie);
    EXPECT_EQ(slot.m_strPost, "a=1");
    EXPECT_EQ(slot.m_nMode, CParamHttp::kModeMerge);
    EXPECT_EQ(slot.m_nRowsPerRequest, 20);
    EXPECT_EQ(slot.m_strCompare, "15:00");
    EXPECT_TRUE(slot.m_downBuff.empty());
    EXPECT_EQ(slot.m_loadedSize, 0u);
}

TEST(ParamHttp, HeaderBlockOrder)
{
    CParamHttp param = Request("/tmp/p", "http://127.0.0.1/");
    param.m_strReferer = "http://ref/";
    param.m_strAgent = "Agent/1";
    param.m_strHeaders = "X-One: 1\r\nX-Two: 2";
    // The extra headers were given without a final line break; the block must add one after
    // "X-Two: 2", or the header section would not end properly.
    EXPECT_EQ(param.BuildHeaders(),
              "Accept: */*\r\nAccept-Encoding: gzip\r\nReferer: http://ref/\r\nUser-Agent: Agent/1\r\n"
              "X-One: 1\r\nX-Two: 2\r\n");
    param.m_strReferer.clear();
    param.m_strAgent.clear();
    param.m_strHeaders.clear();
    // Empty fields drop their whole line instead of sending a header without a value.
    EXPECT_EQ(param.BuildHeaders(), "Accept: */*\r\nAccept-Encoding: gzip\r\n");
}

// "application/javascript" holds no "js" and falls through to "dat", as the table says.
TEST(ParamHttp, ExtensionByContentType)
{
    // The type is matched by a part of its text, so a charset after "text/html" does no harm, but
    // case counts: "TEXT/HTML" ends as "dat". An unknown or empty type gives "dat" with known set
    // to false.
    struct Case {
        const char* type;
        const char* extension;
        bool known;
    } cases[] = {
        {"text/html; charset=Shift_JIS", "html", true}, {"application/json", "js", true},
        {"application/javascript", "dat", false},       {"text/plain", "txt", true},
        {"image/gif", "gif", true},                     {"image/jpeg", "jpg", true},
        {"image/jpg", "jpg", true},                     {"image/bmp", "bmp", true},
        {"image/png", "png", true},                     {"application/pdf", "pdf", true},
        {"application/zip", "zip", true},               {"application/octet-stream", "gif", true},
        {"application/xml", "dat", false},              {"", "dat", false},
        {"TEXT/HTML", "dat", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so the check fails if ExtensionOf leaves
        // the flag unwritten.
        bool known = !c.known;
        EXPECT_EQ(CParamHttp::ExtensionOf(c.type, known), c.extension) << c.type;
        EXPECT_EQ(known, c.known) << c.type;
    }
}

TEST(ParamHttp, InitRestoresTheDefaults)
{
    CParamHttp param = Request("/tmp/p", "http://127.0.0.1/");
    // Each value set here differs from the default checked after Init: 9 against 1, 1 against 15,
    // and a filled body against an empty one.
    param.workKind = 9;
    param.m_nTimeOut = 1;
    param.m_downBuff = "body";
    param.m_loadedSize = 4;
    param.Init();
    EXPECT_TRUE(param.m_strFile.empty());
    EXPECT_EQ(param.workKind, 1);
    EXPECT_EQ(param.m_nTimeOut, 15);
    EXPECT_EQ(param.m_nRetryMax, 3);
    EXPECT_EQ(param.m_nReadSize, 2048u);
    EXPECT_EQ(param.m_nHeaderMode, -1);
    EXPECT_TRUE(param.m_downBuff.empty());
    EXPECT_EQ(param.m_loadedSize, 0u);
    EXPECT_EQ(param.m_pDataBuf, nullptr);
}
