/*
 * Sets up, copies and reads out the record that carries one request into an engine slot and its
 * answer back. Init gives the defaults, CopyFrom takes a caller's request into a slot, and
 * BuildHeaders turns the text fields into the block that the session later splits into lines. The
 * session calls ReleaseBody before it starts a worker, so a new run does not begin with the body
 * of an earlier one.
 */
#include "core/ParamHttp.h"

#include "core/VornTool.h"

#include <algorithm>
#include <utility>

namespace {

// The content type tests in the order they are tried: the first text found anywhere in the
// content type (case-sensitive) gives the extension.
const std::pair<const char*, const char*> kExtensions[] = {
    {"html", "html"}, {"js", "js"},     {"text", "txt"},  {"gif", "gif"},
    {"jpg", "jpg"},   {"jpeg", "jpg"},  {"bmp", "bmp"},   {"png", "png"},
    {"pdf", "pdf"},   {"zip", "zip"},   {"application/octet-stream", "gif"},
};

std::string DefaultAgent()
{
    CVornTool tool(nullptr);
    return tool.MakeFakeAgent();
}

}  // namespace

CParamHttp::CParamHttp() { Init(); }

CParamHttp::~CParamHttp() = default;

void CParamHttp::Init()
{
    m_strFile.clear();
    m_strUrl.clear();
    m_strReferer.clear();
    m_strAgent = DefaultAgent();
    m_strHeaders.clear();
    m_strTitle.clear();
    m_strOption.clear();
    m_hStatusWnd = nullptr;
    workKind = 1;
    workNum = 0;
    m_nSlot = 0;
    m_nRetryMax = 3;
    m_nRetry2Max = 3;
    m_nTimeOutRetryMax = 3;
    m_nOption = 0;
    m_nTimeOut = 15;
    m_fQueryHeaders = m_fOutputFile = m_fEServerRestIgnore = false;
    m_fERedirectIgnore = m_fECodeIgnore = m_fSkipRetryOver = false;
    m_nReadSize = 2048;
    m_fCookie = false;
    m_fSensitive = false;
    m_nHeaderMode = -1;
    m_nMode = -1;
    m_nRowsPerRequest = -1;
    m_strCompare.clear();
    m_strRawHeaders.clear();
    m_strPost.clear();
    m_strRedirectBase.clear();
    ReleaseBody();
    m_strConType.clear();
    m_nStatusCode = 0;
    m_strFailure.clear();
    m_pDataBuf = nullptr;
}

void CParamHttp::ReleaseBody()
{
    // Swapping with a temporary gives the memory of a large body back; clear() would keep the
    // capacity in the slot.
    std::string().swap(m_downBuff);
    m_loadedSize = 0;
}

bool CParamHttp::CopyFrom(const CParamHttp& src)
{
    if (src.m_strFile.empty() || src.m_strUrl.empty()) return false;
    m_strFile = src.m_strFile;
    m_strUrl = src.m_strUrl;
    m_strReferer = src.m_strReferer;
    // Clearing the agent in the caller's record therefore asks for a generated one, not for none.
    m_strAgent = src.m_strAgent.empty() ? DefaultAgent() : src.m_strAgent;
    m_strHeaders = src.m_strHeaders;
    m_strTitle = src.m_strTitle;
    m_strOption = src.m_strOption;
    m_hStatusWnd = src.m_hStatusWnd;
    workKind = src.workKind;
    workNum = src.workNum;
    m_nSlot = src.m_nSlot;
    m_nRetryMax = src.m_nRetryMax;
    m_nRetry2Max = src.m_nRetry2Max;
    m_nTimeOutRetryMax = src.m_nTimeOutRetryMax;
    m_nOption = src.m_nOption;
    m_nTimeOut = src.m_nTimeOut;
    // A size outside the limits is moved to the nearer one: 100 becomes 512, 50000 becomes 20480,
    // 2048 stays.
    m_nReadSize = std::clamp(src.m_nReadSize, kMinReadSize, kMaxReadSize);
    m_fQueryHeaders = src.m_fQueryHeaders;
    m_fOutputFile = src.m_fOutputFile;
    m_fEServerRestIgnore = src.m_fEServerRestIgnore;
    m_fERedirectIgnore = src.m_fERedirectIgnore;
    m_fECodeIgnore = src.m_fECodeIgnore;
    m_fSkipRetryOver = src.m_fSkipRetryOver;
    m_fCookie = src.m_fCookie;
    m_fSensitive = src.m_fSensitive;
    m_nHeaderMode = src.m_nHeaderMode;
    m_nMode = src.m_nMode;
    m_nRowsPerRequest = src.m_nRowsPerRequest;
    m_strCompare = src.m_strCompare;
    m_strRawHeaders = src.m_strRawHeaders;
    m_strPost = src.m_strPost;
    m_strRedirectBase = src.m_strRedirectBase;
    // Just the pointer is copied: both records then refer to the same buffer, which must outlive
    // them.
    m_pDataBuf = src.m_pDataBuf;
    return true;
}

std::string CParamHttp::BuildHeaders() const
{
    std::string block = "Accept: */*\r\nAccept-Encoding: gzip\r\n";
    if (!m_strReferer.empty()) block += "Referer: " + m_strReferer + "\r\n";
    if (!m_strAgent.empty()) block += "User-Agent: " + m_strAgent + "\r\n";
    // Several lines in m_strHeaders must already be parted by line breaks; one is added after the
    // last.
    if (!m_strHeaders.empty()) block += m_strHeaders + "\r\n";
    return block;
}

std::string CParamHttp::ExtensionOf(const std::string& conType, bool& known)
{
    known = true;
    // "text/html" holds both "html" and "text" and gives "html", because that test comes first;
    // "image/jpeg" misses "jpg", then matches "jpeg" and gives "jpg".
    for (const auto& [text, extension] : kExtensions)
        if (conType.find(text) != std::string::npos) return extension;
    known = false;
    return "dat";
}
