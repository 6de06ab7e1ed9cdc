// Makes a downloaded split list the new content of table bunkatu of the main database. The
// download itself (CExtraWebData2::BrowseZBBunkatu) fills the four-column buffer: code, date,
// ratio1, ratio2.
#pragma once

#include <functional>
#include <string>

class CErrorReporter;
class CExtraDataBuf;

class CBunkatuStore {
public:
    using ProgressFn = std::function<void(const std::string&)>;

    CBunkatuStore(std::string strMdbPath, CErrorReporter& reporter);

    // Replaces the table's rows by the buffer's parsable, distinct (code, date) rows (the first
    // line of a repeated pair wins) in one transaction. A list without usable rows, or with fewer
    // than half the rows the table holds now, counts as a failed download: reported, and the
    // table stays as it was. setProgress shows "分割データ保存中:" + code whenever the code
    // changes and "" at the end. True when the table was replaced.
    bool StoreBunkatu(CExtraDataBuf& buf, const ProgressFn& setProgress);

private:
    CErrorReporter& m_reporter;
    std::string m_strMdbPath;
};
