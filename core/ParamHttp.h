#pragma once
// One HTTP or HTTPS request of the download engine and, once it has run, its result.
// A caller fills a record and hands it to CVornHttp, which copies it into one of its slots.

#include <cstdint>
#include <string>

class CExtraDataBuf;

// A line of text in which an engine session shows the state of its request. Written on the
// interface thread only.
class IHttpStatusWindow {
public:
    virtual ~IHttpStatusWindow() = default;
    virtual void SetWindowText(const std::string& text) = 0;
};

class CParamHttp {
public:
    static constexpr uint32_t kMinReadSize = 512;
    static constexpr uint32_t kMaxReadSize = 20480;
    // m_nHeaderMode value that keeps the raw response headers in m_strRawHeaders.
    static constexpr int kHeaderModeKeep = 101;
    // m_nMode value with which a quote row is merged with the one already in its buffer row.
    static constexpr int kModeMerge = 16;

    CParamHttp();
    virtual ~CParamHttp();

    // Every field back to its default; the body is released.
    void Init();
    // Takes a caller's request into this record (an engine slot); false, and nothing
    // changed, when the source has no output path or URL. Result fields are not copied.
    bool CopyFrom(const CParamHttp& src);
    // The request header block, each line ending in CR LF.
    std::string BuildHeaders() const;
    // File extension for a content type; `known` is false for the "dat" fallback.
    static std::string ExtensionOf(const std::string& conType, bool& known);
    void ReleaseBody();

    // Request
    std::string m_strFile;        // output path without extension
    std::string m_strUrl;
    std::string m_strReferer;
    std::string m_strAgent;
    std::string m_strHeaders;     // further header lines, sent after the others
    std::string m_strTitle;       // label in the slot's status line
    std::string m_strOption;      // the owner's own text
    IHttpStatusWindow* m_hStatusWnd = nullptr;   // set by the engine
    int32_t workKind = 1;         // owner's parser; 0 or below: the owner is not told
    int32_t workNum = 0;          // owner's row or task number
    int32_t m_nSlot = 0;          // set by the engine
    int32_t m_nRetryMax = 3;      // owner code -100
    int32_t m_nRetry2Max = 3;     // owner code -101
    int32_t m_nTimeOutRetryMax = 3;
    int32_t m_nOption = 0;
    int32_t m_nTimeOut = 15;      // stall time-out in seconds
    bool m_fQueryHeaders = false;
    bool m_fOutputFile = false;
    bool m_fEServerRestIgnore = false;
    bool m_fERedirectIgnore = false;
    bool m_fECodeIgnore = false;
    bool m_fSkipRetryOver = false;
    uint32_t m_nReadSize = 2048;
    bool m_fCookie = false;       // on plain HTTP: send and store cookies
    bool m_fSensitive = false;    // the query string never reaches the session log
    int32_t m_nHeaderMode = -1;
    int32_t m_nMode = -1;         // the owner's own mode (kModeMerge: merge quote rows)
    int32_t m_nRowsPerRequest = -1;   // buffer rows that one request covers
    std::string m_strCompare;     // the owner's comparison text
    std::string m_strRawHeaders;
    std::string m_strPost;        // non-empty: sent as POST
    std::string m_strRedirectBase;   // non-empty: a redirect is followed only to an address under it

    // Result
    uint32_t m_loadedSize = 0;
    std::string m_downBuff;       // the body, gzip already decoded
    std::string m_strConType;
    int32_t m_nStatusCode = 0;
    // Why the request got no usable answer, as the user reads it (Japanese, with the host);
    // empty after an answer of status 200..299.
    std::string m_strFailure;

    CExtraDataBuf* m_pDataBuf = nullptr;   // not owned
};
