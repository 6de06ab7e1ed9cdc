// Makes a downloaded split list the new content of table bunkatu of the main database. The
// download itself (CExtraWebData2::BrowseZBBunkatu) fills the four-column buffer: code, date,
// ratio1, ratio2.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CErrorReporter;
class CExtraDataBuf;
class CExtraWebData2;
class CZembraxAppCore;
class IHttpStatusWindow;

// CZembraxAppCore::DwownLoadBunkatuCsv, telling why it failed: on false, `pRefusal` (may be
// null) gets why a list that arrived was not stored (empty when it did not arrive) and `pCause`
// what failed in the download, in the user's words (empty when unknown). The list comes through
// `extra`, the download object of the run it belongs to, so that the run's Abort stops it too.
bool DownloadBunkatu(CZembraxAppCore& core, CExtraWebData2& extra, const std::string& url,
                     IHttpStatusWindow* progress, bool bQuiet, std::string* pRefusal, std::string* pCause);

class CBunkatuStore {
public:
    using ProgressFn = std::function<void(const std::string&)>;

    CBunkatuStore(std::string strMdbPath, CErrorReporter& reporter);

    // Replaces the table's rows by the buffer's parsable, distinct (code, date) rows (the first
    // line of a repeated pair wins) in one transaction; rows without a code are counted in a
    // report. A list without usable rows counts as a failed download: reported, and the table
    // stays as it was. A list with fewer than half the rows the table holds now is stored only
    // when the user says so. setProgress shows "分割データ保存中:" + code whenever the code
    // changes and "" at the end. True when the table was replaced.
    // bQuiet: for unattended runs; nothing asks or shows a box, every refusal goes to the
    // report list only and a short list is refused.
    bool StoreBunkatu(CExtraDataBuf& buf, const ProgressFn& setProgress, bool bQuiet = false);
    static std::string ShortListQuestion(int nRows, int64_t nStored);
    static std::string ShortListRefusal(int nRows, int64_t nStored);
    // Why the last StoreBunkatu left the table as it was although the list arrived (an empty
    // or a short list); empty after a store or a database failure.
    const std::string& Refusal() const { return m_strRefusal; }

private:
    std::string m_strRefusal;
    CErrorReporter& m_reporter;
    std::string m_strMdbPath;
};
