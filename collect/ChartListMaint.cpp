/*
 * Maintains the collect list and the image register in the database at m_strMdbPath, and removes
 * the image files that registered names point to. Each database operation opens its own
 * connection, so nothing stays open between calls. LoadList reads through a stored query that
 * RecreateQuery makes and that is dropped afterwards. RemoveFromCollect has DeleteImages work
 * first, which passes names to RemoveFile, and that deletes only what ResolveImagePath accepts.
 * Database exceptions are caught here and end in a message box or a report.
 */
#include "collect/ChartListMaint.h"

#include "core/ErrorReporter.h"
#include "db/DaoCollectListFromBord.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "platform/jet/DaoDatabase.h"
#include "platform/jet/JetTransaction.h"

#include <cstdio>
#include <sstream>

namespace {

const char* const kUnknownName = "廃止/不明銘柄";

} // namespace

CChartListMaint::CChartListMaint(std::string strAppDir, std::string strMdbPath, CErrorReporter& reporter)
    : m_strAppDir(std::move(strAppDir)), m_strMdbPath(std::move(strMdbPath)), m_reporter(reporter)
{
}

// Joins the two strings without adding a separator, so strAppDir must end in one: "C:/zb/" and
// "chart\d\1.png" give "C:/zb/chart/d/1.png". path is written only on success.
bool CChartListMaint::ResolveImagePath(const std::string& strAppDir, const std::string& filename, std::string& path)
{
    std::string name = filename;
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    // A colon is refused anywhere in the name, which covers drive letters.
    if (name.empty() || name.front() == '/' || name.find(':') != std::string::npos)
        return false;
    std::istringstream parts(name);
    std::string part;
    bool bFirst = true;
    while (std::getline(parts, part, '/')) {
        // The first part must be exactly "chart"; "charts/a.png" and "Chart/a.png" are refused. An
        // empty part means a doubled separator.
        if (part.empty() || part == "." || part == ".." || (bFirst && part != "chart"))
            return false;
        bFirst = false;
    }
    // A name that is only the folder itself is no image.
    if (name.find('/') == std::string::npos || name.back() == '/')
        return false;
    // getline yields no empty part after a final "/", so "chart/" passes the loop and is caught
    // only by the test above.
    path = strAppDir + name;
    return true;
}

bool CChartListMaint::RecreateQuery(const std::string& name, const std::string& sql)
{
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        // Dropping a leftover query of the same name and creating the new one belong to one
        // transaction.
        CJetTransaction tr(db);
        if (db.ViewExists(name))
            db.DropView(name);
        db.CreateView(name, sql);
        tr.Commit();
        return true;
    } catch (const CDaoException& e) {
        UserServices().MessageBox(zb::Sprintf("error code:%ld\n", e.m_nErrorCode) + "Description:" + e.what(), "",
                                  MB_OK | MB_ICONERROR);
        return false;
    }
}

bool CChartListMaint::LoadList(const std::string& name, const std::string& sql, std::vector<SRow>& rows)
{
    rows.clear();
    if (!RecreateQuery(name, sql))
        return false;
    bool bOk = true;
    try {
        CDaoCollectListFromBord rs;
        rs.m_strQueryName = name;
        rs.m_strSort = "code";
        rs.Open(CDaoRecordset::dbOpenSnapshot);
        for (; !rs.IsEOF(); rs.MoveNext())
            rows.push_back({rs.m_code, rs.m_name.empty() ? kUnknownName : rs.m_name, rs.m_site});
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, "CDlgChartList::LoadList", name);
        bOk = false;
    }
    // Has its own try, so the query is dropped even after a failed read. A failed drop is reported
    // but does not spoil rows already read.
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        db.DropView(name);
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, "CDlgChartList::LoadList", name);
    }
    return bOk;
}

int CChartListMaint::AddToCollect(const std::string& code, const std::string& site)
{
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        // The count of changed rows tells whether the stock is listed; at 0 it is inserted
        // instead.
        if (db.Execute("UPDATE CollectChart SET site = ?, type = 'd' WHERE code = ?", {site, code}) > 0)
            return kUpdated;
        db.Execute("INSERT INTO CollectChart (code, site, type) VALUES (?, ?, 'd')", {code, site});
        return kAdded;
    } catch (const CDaoException& e) {
        UserServices().MessageBox(std::string("データのUpdateに失敗しました。\n") + e.what() +
                                      zb::Sprintf("\nERROR CODE:%ld", e.m_nErrorCode),
                                  "", MB_OK | MB_ICONERROR);
        return kFailed;
    }
}

void CChartListMaint::RemoveFile(const std::string& filename)
{
    std::string path;
    // A refused name is passed over silently, and DeleteImages still removes its row.
    if (ResolveImagePath(m_strAppDir, filename, path))
        std::remove(path.c_str());   // a file already gone or locked is skipped
}

int CChartListMaint::DeleteImages(const std::string& code, const CDateTime* pUpTo, bool bOnlySaved,
                                  const FnImage& fnImage)
{
    // All matching rows are collected before the first delete, so the table does not change under
    // a statement that is still being stepped.
    std::vector<std::pair<SImage, int>> images;
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        // The constant condition lets each filter below be appended with AND, in the same order as
        // its parameter.
        std::string sql = "SELECT filename, code, \"date\", status FROM ChartList WHERE 1";
        std::vector<CJetValue> params;
        if (!code.empty()) {
            sql += " AND code = ?";
            params.emplace_back(code);
        }
        if (pUpTo) {
            sql += " AND \"date\" < ?";
            // Dates count in days, so the limit is the following midnight: for 45000.6 it is
            // 45001, and an image at 45000.99 goes while one at 45001.0 stays.
            params.push_back(CJetValue::Date(pUpTo->DatePart().GetDate() + 1.0));
        }
        CJetStatement st = db.Prepare(sql + " ORDER BY \"date\", filename");
        for (size_t i = 0; i < params.size(); ++i)
            st.Bind(static_cast<int>(i + 1), params[i]);
        // A null status is taken as 0, so bOnlySaved removes the file of such a row too.
        while (st.Step())
            images.push_back({SImage{st.GetText(0), st.GetText(1), CDateTime(st.GetDouble(2))},
                              st.IsNull(3) ? 0 : static_cast<int>(st.GetInt64(3))});
        if (images.empty())
            return kNone;
        for (const auto& [image, status] : images) {
            // Rows and files handled before the stop stay deleted.
            if (fnImage && !fnImage(image))
                return kStopped;
            if (!bOnlySaved || status == 0)
                RemoveFile(image.m_filename);
            // The row goes even when bOnlySaved left its file in place.
            db.Execute("DELETE FROM ChartList WHERE filename = ?", {image.m_filename});
        }
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, "CDlgChartList::DeleteImages", code);
    }
    return kDone;
}

int CChartListMaint::RemoveFromCollect(const std::string& code, bool bImages, const FnImage& fnImage)
{
    try {
        CDaoDatabase db;
        db.Open(m_strMdbPath);
        if (db.QueryValue("SELECT code FROM CollectChart WHERE code = ?", {code}).IsNull())
            return kNone;
        // No day limit, and only files of rows with status 0. A stop leaves the stock in the list,
        // so the removal can be repeated; kNone, meaning no images, goes on to the delete.
        if (bImages && DeleteImages(code, nullptr, true, fnImage) == kStopped)
            return kStopped;
        db.Execute("DELETE FROM CollectChart WHERE code = ?", {code});
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, "CDlgChartList::RemoveFromCollect", code);
    }
    return kDone;
}
