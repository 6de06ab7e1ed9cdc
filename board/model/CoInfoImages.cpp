/*
 * Keeps the image records of one stock in memory and pages through them by an index, where 0 is
 * the newest and higher numbers are older. Open reads the list once, so moving needs no query.
 * DeleteCurrent works on the database first, then on the list, then on the disk, and asks
 * ResolvePath whether the stored name leads to a file it may remove.
 */
#include "board/model/CoInfoImages.h"

#include "core/ErrorReporter.h"
#include "db/DaoChartList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
constexpr const char* kTrace = "CDlgCoInfo::OnImageDelete";
// The columns in the order the recordset binds them.
constexpr const char* kColumns =
    "SELECT [filename], [code], [date], [status], [strstatus], [site], [type] FROM [ChartList]";
}

void CCoInfoImages::Open(const std::string& strCode)
{
    m_strCode = strCode;
    m_images.clear();
    m_nPos = 0;
    CDaoChartList rs;
    rs.Open(CDaoRecordset::dbOpenSnapshot, std::string(kColumns) + " WHERE [code] = ? ORDER BY [date] DESC, [filename] DESC",
            0, {strCode});
    for (; !rs.IsEOF(); rs.MoveNext())
        m_images.push_back({rs.m_filename, rs.m_date, rs.m_status, rs.m_strstatus});
}

std::vector<SChartImage> CCoInfoImages::FromCurrent(size_t n) const
{
    std::vector<SChartImage> out;
    // A negative position is raised to 0 before the cast, which would otherwise make it a huge
    // index.
    for (size_t i = static_cast<size_t>(std::max(m_nPos, 0L)); i < m_images.size() && out.size() < n; ++i)
        out.push_back(m_images[i]);
    return out;
}

void CCoInfoImages::Move(EMove move)
{
    if (m_images.empty())
        return;
    switch (move) {
    case kOldest:
        m_nPos = GetCount() - 1;
        break;
    case kOlder:
        m_nPos = std::min(m_nPos + 1, GetCount() - 1);
        break;
    case kNewer:
        m_nPos = std::max(m_nPos - 1, 0L);
        break;
    case kNewest:
        m_nPos = 0;
        break;
    }
}

std::string CCoInfoImages::ResolvePath(const std::string& strFilename) const
{
    std::string strName = strFilename;
    std::replace(strName.begin(), strName.end(), '\\', '/');
    // An absolute name is refused because joining it to the program folder would discard that
    // folder.
    if (strName.empty() || strName[0] == '/')
        return {};
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(fs::path(m_strAppDir) / "chart", ec);
    if (ec)
        return {};
    const fs::path full = fs::weakly_canonical(fs::path(m_strAppDir) / strName, ec);
    if (ec)
        return {};
    // Compared component by component after links and ".." are resolved: "chart2/a.png" does not
    // pass as "chart", and "chart/../a.png" fails too. The chart folder itself is refused, as
    // nothing follows the root.
    const auto [itRoot, itFull] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    if (itRoot != root.end() || itFull == full.end())
        return {};
    return full.string();
}

void CCoInfoImages::DeleteCurrent(CErrorReporter& err)
{
    if (m_images.empty())
        return;
    // A copy, because after the erase below a reference from Current() would no longer lead to
    // this record.
    const SChartImage image = Current();
    {
        CDaoChartList rs;
        rs.Open(CDaoRecordset::dbOpenDynaset, std::string(kColumns) + " WHERE [filename] = ?", 0, {image.strFilename});
        // A row that is already gone is no error; the entry still leaves the list.
        if (!rs.IsEOF())
            rs.Delete();
    }
    m_images.erase(m_images.begin() + m_nPos);
    // The newest deleted: the next older one (now at the same place); any other: the newer one.
    if (m_nPos > 0)
        --m_nPos;
    if (image.nStatus != 0)
        return;
    const std::string strPath = ResolvePath(image.strFilename);
    if (strPath.empty()) {
        err.Report(ZB_HERE, kTrace, "収集チャートのフォルダの外にあるファイルは削除しません:" + image.strFilename, true);
        return;
    }
    std::error_code ec;
    // remove gives false without an error when the file does not exist, so a missing file is not
    // reported.
    if (!fs::remove(strPath, ec) && ec)
        err.Report(ZB_HERE, kTrace, "ファイルを削除できません:" + strPath + "\n" + ec.message(), true);
}
