// The collect list of chart images (table CollectChart) and the register of collected image
// files (table ChartList), without windows: listing stocks through a stored query, adding to
// and removing from the collect list, and deleting registered images up to a day.
//
// Image files are only ever removed under the program's chart folders: a registered name is
// taken relative to the program folder, with the stored "\" separators mapped, and a name that
// leaves the chart folders (absolute, "..") is refused and its file left alone.
#pragma once

#include "platform/DateTime.h"

#include <functional>
#include <string>
#include <vector>

class CErrorReporter;

class CChartListMaint {
public:
    struct SRow {
        std::string m_code;
        std::string m_name;   // "廃止/不明銘柄" when the stock is not in table code
        std::string m_site;   // empty when the stock is not in the collect list
    };
    // One registered image: what a progress line shows.
    struct SImage {
        std::string m_filename;
        std::string m_code;
        CDateTime m_date;
    };
    // Called per image row before it is removed; false stops the work (the row stays).
    using FnImage = std::function<bool(const SImage&)>;

    enum { kAdded = 0, kUpdated = 1, kFailed = 2 };
    enum { kNone = 0, kDone = 1, kStopped = 2 };

    CChartListMaint(std::string strAppDir, std::string strMdbPath, CErrorReporter& reporter);

    // The rows of the stored query `name` made from `sql`, in ascending code order; the query
    // exists only while the rows are read. False after a message.
    bool LoadList(const std::string& name, const std::string& sql, std::vector<SRow>& rows);
    // Adds the stock to the collect list with the site, or updates its site when it is there.
    int AddToCollect(const std::string& code, const std::string& site);
    // Removes the stock from the collect list, first its saved images when bImages; kNone when it
    // is not in the list, kStopped when fnImage stopped the image deletion.
    int RemoveFromCollect(const std::string& code, bool bImages, const FnImage& fnImage);
    // Deletes the registered images of `code` (every stock when empty) dated on or before the
    // day of `upTo`, files and rows; with bOnlySaved only files of rows whose status is 0.
    int DeleteImages(const std::string& code, const CDateTime* pUpTo, bool bOnlySaved, const FnImage& fnImage);

    // The file of a registered name under the program folder; false for a name outside the
    // chart folders.
    static bool ResolveImagePath(const std::string& strAppDir, const std::string& filename, std::string& path);

private:
    bool RecreateQuery(const std::string& name, const std::string& sql);
    void RemoveFile(const std::string& filename);

    std::string m_strAppDir;
    std::string m_strMdbPath;
    CErrorReporter& m_reporter;
};
