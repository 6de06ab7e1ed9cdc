// The chart branch of the collection run: chart collection itself is not offered any more,
// but a chart image that reaches the run as a finished request is still registered in table
// ChartList, as the company window lists and the image maintenance cleans them up.
#include "app/model/ZembraxAppCore.h"
#include "collect/model/CollectRun.h"
#include "core/ErrorReporter.h"
#include "core/ParamHttp.h"
#include "db/DaoChartList.h"
#include "platform/DbException.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

const char* const kSaveChart = "CDlgInport0::SaveChart2";
// The columns in the order the recordset binds them.
const char* const kColumns =
    "SELECT [filename], [code], [date], [status], [strstatus], [site], [type] FROM [ChartList]";

// Every occurrence of `what` taken out of `text`.
std::string Without(std::string text, const std::string& what)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at)) text.erase(at, what.size());
    return text;
}

}  // namespace

bool CCollectRun::CollectCharts()
{
    m_owner.SetCaption("日中足チャートの収集を行っています");
    ResetStatus();
    const bool ok = DownloadChart2();
    m_owner.SetCaption(ok ? "チャートの収集は終了しました。" : "チャート収集に失敗しました。");
    return ok;
}

bool CCollectRun::DownloadChart2()
{
    m_core.m_errReporter.Report(ZB_HERE, "CDlgInport0::DownloadChart2", "チャート収集機能は現在サポートされていません。",
                                true);
    return false;
}

int CCollectRun::OnBrowseSuccess2(CParamHttp* pParam)
{
    if (pParam->workKind == 1)
        SaveChart2(*pParam);
    else if (pParam->workKind != 16)
        m_core.m_errReporter.Report(ZB_HERE, "CDlgInport0::OnBrowseSuccess2", "CDlgInport WORK_KINDが指定されていない",
                                    false);
    return 0;
}

CCollectRun::SChartFile CCollectRun::ChartFileOf(const std::string& appDir, const std::string& outputFile)
{
    SChartFile file;
    // Stored names are relative to the program folder, with "\" between the folders.
    file.m_strRelative = outputFile.rfind(appDir, 0) == 0 ? outputFile.substr(appDir.size()) : outputFile;
    std::replace(file.m_strRelative.begin(), file.m_strRelative.end(), '/', '\\');
    std::string base = Without(file.m_strRelative, "chart\\");
    if (const size_t slash = base.find('\\'); slash != std::string::npos) base.erase(0, slash + 1);
    if (const size_t dot = base.find('.'); dot != std::string::npos && dot > 0) base.erase(dot);
    // The last ten characters are the site letter and the image's own stamp.
    const size_t code = base.size() > 10 ? base.size() - 10 : 0;
    file.m_strCode = base.substr(0, code);
    file.m_strSite = base.substr(code, 1);
    return file;
}

void CCollectRun::SaveChart2(const CParamHttp& request)
{
    const SChartFile file = ChartFileOf(m_core.m_strAppDir, request.m_strFile);
    const auto fill = [&](CDaoChartList& rs) {
        rs.m_filename = file.m_strRelative;
        rs.m_code = file.m_strCode;
        rs.m_date = m_dateData;
        rs.m_site = file.m_strSite;
        rs.m_type = "d";
        const bool ok = request.m_nStatusCode == 200;
        rs.m_status = static_cast<int16_t>(ok ? 0 : request.m_nStatusCode);
        rs.m_strstatus = ok ? "ok" : zb::Sprintf("faild(%d)", request.m_nStatusCode);
    };
    try {
        try {
            CDaoChartList rs;
            rs.Open(CDaoRecordset::dbOpenDynaset, std::string(kColumns) + " WHERE 0 = 1");
            rs.AddNew();
            fill(rs);
            rs.Update();
            return;
        } catch (const CDaoException& e) {
            if (e.m_nErrorCode != CDaoException::kDuplicateKey) throw;
        }
        // The image was registered before: its row takes the new result. The name is bound,
        // never spliced into the statement.
        CDaoChartList rs;
        rs.Open(CDaoRecordset::dbOpenDynaset, std::string(kColumns) + " WHERE [filename] = ?", 0, {file.m_strRelative});
        rs.Edit();
        fill(rs);
        rs.Update();
    } catch (const CDaoException& e) {
        m_core.m_errReporter.ReportDaoException(&e, ZB_HERE, kSaveChart, "");
    }
}
