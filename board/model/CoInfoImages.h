// The collected chart images of one stock in the company window: newest first, one current,
// paging and deleting. Image files are read and removed only inside the program's chart
// folders; a file name that leads elsewhere gives no path.
#pragma once

#include "platform/DateTime.h"

#include <cstdint>
#include <string>
#include <vector>

class CErrorReporter;

struct SChartImage {
    std::string strFilename;   // as stored
    CDateTime date;
    int16_t nStatus = 0;       // 0: collected; otherwise the collection's failure code
    std::string strStatus;     // shown instead of the image when nStatus is not 0
};

class CCoInfoImages {
public:
    enum EMove { kOldest, kOlder, kNewer, kNewest };

    // `strAppDir` is the program folder (ending with '/'); images live in its "chart" folder.
    explicit CCoInfoImages(std::string strAppDir) : m_strAppDir(std::move(strAppDir)) {}

    // Reads the image records of a code, newest current. Throws CDaoException.
    void Open(const std::string& strCode);
    long GetCount() const { return static_cast<long>(m_images.size()); }
    long GetPosition() const { return m_images.empty() ? -1 : m_nPos; }
    bool IsOldest() const { return m_nPos + 1 >= GetCount(); }
    bool IsNewest() const { return m_nPos <= 0; }
    const SChartImage& Current() const { return m_images[static_cast<size_t>(m_nPos)]; }
    // Up to n records from the current one towards the older ones.
    std::vector<SChartImage> FromCurrent(size_t n) const;
    void Move(EMove move);

    // Deletes the current record, then (when it was collected) its file; the next older
    // image becomes current when the newest was deleted, else the next newer one. A file that
    // cannot be removed, or that lies outside the chart folders, is reported and kept.
    // Throws CDaoException when the record cannot be deleted (nothing is removed then).
    void DeleteCurrent(CErrorReporter& err);

    // The full path of a stored file name, or empty when it leads outside the chart folders.
    std::string ResolvePath(const std::string& strFilename) const;

private:
    std::string m_strAppDir;
    std::string m_strCode;
    std::vector<SChartImage> m_images;
    long m_nPos = 0;
};
