/*
 * Holds a grid of text cells, grows it row by row and writes the used rows out as comma-separated
 * lines. Storage is one vector per column, all of the same length m_numArray, which is the
 * capacity; m_NowMaxIndex marks the last used row and is -1 when there is none. Writing goes
 * through SetData, which checks the column, grows the grid by one step when needed and moves the
 * mark. Refused calls are reported without a box and answered with an empty text, false or -1, so
 * callers must look at the result.
 */
#include "web/ExtraDataBuf.h"

#include "core/ErrorReporter.h"
#include "platform/ReplacingFile.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace {

// Text beyond 127 bytes is cut off by snprintf, which still ends the buffer with a zero.
template <typename... Args>
std::string Fmt(const char* fmt, Args... args)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

struct Shape {
    uint32_t columns;
    uint32_t rows;
};

Shape ShapeOfMarket(char market)
{
    switch (market) {
    case 'J': case 'j': return {MAX_ARRAY_J, 4200};
    case 'A': case 'a': case 'C': case 'c': case 'E': case 'e': return {18, 4000};
    case 'H': case 'h': case 'S': case 's': return {18, 2000};
    case 'U': case 'u': return {18, 9000};
    default: return {MAX_ARRAY_J, 4000};
    }
}

}  // namespace

// Values that are too small are reported and raised to the minimum instead of failing, so the
// object always has at least one column and one row. The reporter is set up first because these
// checks already use it.
CExtraDataBuf::CExtraDataBuf(uint32_t numStr, uint32_t initArray, uint32_t def_addArray,
                             CErrorReporter* reporter)
{
    if (!reporter) m_ownReporter = std::make_unique<CErrorReporter>();
    m_pReporter = reporter ? reporter : m_ownReporter.get();
    static const char* const func = "CExtraDataBuf::CExtraDataBuf";
    if (numStr < 1) {
        m_pReporter->Report(__FILE__, __LINE__, func, Fmt("numStr:%d < 1", numStr), false);
        numStr = 1;
    }
    if (initArray < 1) {
        m_pReporter->Report(__FILE__, __LINE__, func, Fmt("initArray:%d < 1", initArray), false);
        initArray = 1;
    }
    if (def_addArray < 10) {
        m_pReporter->Report(__FILE__, __LINE__, func,
                            Fmt("def_addArray:%d < 1", def_addArray), false);
        def_addArray = 10;
    }
    Init(numStr, initArray, def_addArray);
}

CExtraDataBuf::CExtraDataBuf(char market, CErrorReporter* reporter)
{
    if (!reporter) m_ownReporter = std::make_unique<CErrorReporter>();
    m_pReporter = reporter ? reporter : m_ownReporter.get();
    const Shape shape = ShapeOfMarket(market);
    Init(shape.columns, shape.rows, 50);
}

// Defined here, where CErrorReporter is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CExtraDataBuf::~CExtraDataBuf() = default;

void CExtraDataBuf::Init(uint32_t numStr, uint32_t initArray, uint32_t addArray)
{
    m_numStr = numStr;
    m_numArray = initArray;
    m_addArray = addArray;
    m_NowMaxIndex = -1;
    m_columns.assign(numStr, std::vector<std::string>(initArray));
}

bool CExtraDataBuf::CheckColumn(uint32_t setSNum, const char* func) const
{
    if (setSNum < m_numStr) return true;
    m_pReporter->Report(__FILE__, __LINE__, func,
                        Fmt("setSNum(%d) >= m_numStr(%d)", setSNum, m_numStr), false);
    return false;
}

// The limit is the capacity, not the last used row: an unused row inside it gives its cell's text
// without a report.
std::string CExtraDataBuf::GetData(uint32_t setSNum, uint32_t setIndex) const
{
    static const char* const func = "CExtraDataBuf::GetData";
    if (!CheckColumn(setSNum, func)) return {};
    if (setIndex >= m_numArray) {
        m_pReporter->Report(__FILE__, __LINE__, func,
                            Fmt("setIndex(%d) > m_numArray(%d)", setIndex, m_numArray), false);
        return {};
    }
    return m_columns[setSNum][setIndex];
}

// A row may lie at most one past the capacity. With 4200 rows and a step of 50, row 4200 grows the
// grid to 4250 and is stored, while row 4201 is refused.
bool CExtraDataBuf::SetData(uint32_t setSNum, uint32_t setIndex, std::string_view value)
{
    static const char* const func = "CExtraDataBuf::SetData";
    if (!CheckColumn(setSNum, func)) return false;
    if (setIndex > m_numArray) {
        m_pReporter->Report(__FILE__, __LINE__, func,
                            Fmt("setIndex(%d) > m_numArray(%d)", setIndex, m_numArray), false);
        return false;
    }
    if (setIndex == m_numArray && !AjustArray(m_numArray + m_addArray)) {
        m_pReporter->Report(__FILE__, __LINE__, func, "", false);
        return false;
    }
    m_columns[setSNum][setIndex].assign(value);
    // The mark only moves up here. Writing row 5 of an empty table makes rows 0 to 5 count as
    // used, the first five blank.
    if (m_NowMaxIndex < static_cast<int32_t>(setIndex)) m_NowMaxIndex = static_cast<int32_t>(setIndex);
    return true;
}

// Every call starts a new row, so the other columns of that row are filled through SetData with
// the index returned here.
int CExtraDataBuf::AddData(uint32_t setSNum, std::string_view value)
{
    const uint32_t row = static_cast<uint32_t>(m_NowMaxIndex + 1);
    return SetData(setSNum, row, value) ? m_NowMaxIndex : -1;
}

bool CExtraDataBuf::AjustArray(uint32_t numNewArray)
{
    if (numNewArray < 2 || m_numArray < 2) {
        m_pReporter->Report(__FILE__, __LINE__, "CExtraDataBuf::AjustArray",
                            Fmt("numNewArray(%d) < 2 || m_numArray(%d) < 2", numNewArray, m_numArray),
                            false);
        return false;
    }
    // All columns are resized together, since one capacity is checked for all of them. A smaller
    // size drops the cells beyond it, and the mark is then pulled back to the last row left.
    for (auto& column : m_columns) column.resize(numNewArray);
    m_numArray = numNewArray;
    if (m_NowMaxIndex >= static_cast<int64_t>(numNewArray))
        m_NowMaxIndex = static_cast<int32_t>(numNewArray) - 1;
    return true;
}

int CExtraDataBuf::GetNowSize()
{
    if (m_NowMaxIndex < -1) {
        m_pReporter->Report(__FILE__, __LINE__, "CExtraDataBuf::GetNowSize",
                            Fmt("m_NowMaxIndex:%d < -1", m_NowMaxIndex), false);
        m_NowMaxIndex = -1;
        return 0;
    }
    return m_NowMaxIndex + 1;
}

// Clearing the cells matters as well as resetting the mark: a row used again would otherwise show
// old text in columns its new writer leaves alone.
void CExtraDataBuf::RemoveAll()
{
    for (auto& column : m_columns)
        for (std::string& cell : column) cell.clear();
    m_NowMaxIndex = -1;
}

// Moves the mark without touching cells: a lower index hides later rows but keeps their text, a
// higher one counts rows as used that may be blank. Index 0 still means one row; only RemoveAll
// gives an empty table.
bool CExtraDataBuf::SetNowIndex(uint32_t index)
{
    if (index >= m_numArray) {
        m_pReporter->Report(__FILE__, __LINE__, "CExtraDataBuf::SetNowIndex", "", false);
        return false;
    }
    m_NowMaxIndex = static_cast<int32_t>(index);
    return true;
}

// Wraps the errno value in a system_error because the reporter's call takes an exception.
void CExtraDataBuf::ReportFileError(const char* func, const char* note, int err, bool showBox)
{
    const std::system_error error(err, std::generic_category());
    m_pReporter->ReportException(&error, __FILE__, __LINE__, func, note, showBox);
}

// The file is written under a temporary name and renamed over the target at the end, so a
// failed save never leaves a half-written file in place of a good one.
bool CExtraDataBuf::SaveFile(const std::string& path, bool showBox, const StatusSink& status)
{
    static const char* const func = "CExtraDataBuf::SaveFile";
    CReplacingFile file(path, CReplacingFile::ELink::Replace);
    if (!file.IsOpen()) {
        ReportFileError(func, "FileCreatError", file.Error(), showBox);
        return false;
    }
    bool ok = true;
    std::string line, pending;
    for (int32_t r = 0; ok && r <= m_NowMaxIndex; ++r) {
        line.clear();
        // A comma follows every cell, the last one too, so a row of 28 columns ends in a comma
        // before its line break.
        for (uint32_t c = 0; c < m_numStr; ++c) {
            line += m_columns[c][static_cast<size_t>(r)];
            line += ',';
        }
        UserServices().PumpEvents();
        pending += zb::Utf8ToCp932(line) + "\r\n";
        // Lines are gathered to about 64 KB before a write; what remains after the loop is written
        // just before Commit.
        if (pending.size() >= 65536) {
            ok = file.Write(pending);
            pending.clear();
        }
        if (ok && status) status(Fmt("wote line no:%d", r));
    }
    // Commit is reached only when every write succeeded. An empty table still commits a file, with
    // no lines in it.
    if (ok && file.Write(pending) && file.Commit()) return true;
    ReportFileError(func, "FileWriteError", file.Error(), showBox);
    return false;
}
