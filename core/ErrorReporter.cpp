/*
 * Builds one text per failure from the source position, a code with its name or system text, and
 * an optional note. Finish then keeps the text in m_arrReport, appends it to the report log and,
 * if asked, shows a box. ReportComError does those steps itself, or hands over to ReportHResult
 * when the exception has nothing more to tell. The static lookups turn codes into words and need
 * no reporter. m_arrReport is changed without a lock, so calls on one reporter must not overlap.
 */
#include "core/ErrorReporter.h"

#include "core/ReportLog.h"
#include "platform/ArchiveException.h"
#include "platform/DbException.h"
#include "platform/DdeLastError.h"
#include "platform/ProgramPaths.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <array>
#include <cerrno>
#include <filesystem>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string_view>

using zb::Sprintf;

namespace {

// Takes its own copy, so the caller's string stays as it was. Carriage returns go as well as line
// feeds, which keeps system texts on one line inside a report.
std::string RemoveLineFeeds(std::string s)
{
    std::erase_if(s, [](char c) { return c == '\n' || c == '\r'; });
    return s;
}

// An empty note adds nothing, not even the prefix, so a report never ends in a bare "Note:". The
// prefix brings its own line break.
void AddNote(std::string& text, const char* prefix, const std::string& note)
{
    if (!note.empty())
        text += prefix + note;
}

// A block of consecutive codes: names[i] belongs to the code first + i, so a name may only be
// added at the end of its block or where the numbering has it.
struct NamedRange {
    unsigned long first;
    std::vector<const char*> names;
};

} // namespace

// m_strProgramDir is copied from m_strProgramFolder, which works because the header declares the
// folder first: members are initialized in the order of declaration, not in the order of this
// list.
CErrorReporter::CErrorReporter()
    : m_strProgramFolder(ProgramFolder()), m_strProgramDir(m_strProgramFolder)
{
}

void CErrorReporter::Finish(std::string text, bool showBox) { Finish(text, showBox, text); }

void CErrorReporter::Finish(const std::string& text, bool showBox, const std::string& boxText)
{
    // The text is kept and logged before the box opens, so the record exists while the user is
    // still reading the message.
    m_arrReport.push_back(text);
    CReportLog::Append(text);
    // ShowsBox is asked only when the report wants a box. An override that counts its calls
    // therefore does not count silent reports.
    if (showBox && ShowsBox())
        UserServices().MessageBox(boxText + "\n", "", MB_OK);
}

void CErrorReporter::Report(const std::string& file, int line, const std::string& func,
                            const std::string& message, bool showBox)
{
    std::string text = Sprintf("%s(%d) : %s\n[%s]\n", StripDrive(file).c_str(), line, func.c_str(),
                               Timestamp().c_str());
    if (!message.empty())
        text += message + "\n";
    Finish(std::move(text), showBox);
}

void CErrorReporter::Trace(const std::string&, int, const std::string&, const std::string&, bool) {}

void CErrorReporter::ReportCommDlgError(unsigned long code, const std::string& file, int line,
                                        const std::string& func, const std::string& note)
{
    std::string text = Sprintf("%s(%d) : %s (ErrCode:%d)\n%s", StripDrive(file).c_str(), line, func.c_str(),
                               static_cast<int>(code), CommDlgErrorName(code).c_str());
    AddNote(text, "\n Note: ", note);
    // There is no showBox parameter here: this report asks for a box each time, and only ShowsBox
    // can hold it back.
    Finish(std::move(text), true);
}

void CErrorReporter::ReportDdeError(const std::string& file, int line, const std::string& func, uint32_t idInst,
                                    const std::string& note)
{
    // Read once into a local, so the number and the name in the text belong to the same error.
    const unsigned error = DdeGetLastError(idInst);
    std::string text = Sprintf("%s(%d) : %s [err_code:0x%x]\n%s", StripDrive(file).c_str(), line, func.c_str(),
                               error, DdeErrorName(error).c_str());
    AddNote(text, "\nNote: ", note);
    Finish(std::move(text), true);
}

void CErrorReporter::ReportArchiveException(const CArchiveException* e, const std::string& file, int line,
                                            const std::string& func, const std::string& note)
{
    const std::string where = StripDrive(file);
    // A null exception still gives a report with its position and the words for an unknown error,
    // so a catch block need not test the pointer first.
    std::string text = e ? Sprintf("%s(%d) : %s \n%s\n%s", where.c_str(), line, func.c_str(),
                                   ArchiveCauseText(e->m_cause).c_str(), e->m_strFileName.c_str())
                         : Sprintf("%s(%d) : %s 不明なエラー", where.c_str(), line, func.c_str());
    AddNote(text, "\nNote: ", note);
    Finish(std::move(text), true);
}

void CErrorReporter::ReportComError(const CComError& e, const std::string& file, int line,
                                    const std::string& func, const std::string& note, bool showBox)
{
    const HRESULT hr = e.Error();
    const auto uhr = static_cast<uint32_t>(hr);
    // HRESULTs from 0x80040200 to 0x8004FFFF carry a 16-bit code as their offset from the start:
    // 0x80040205 gives 5. Anything outside gives 0, and so does 0x80040200 itself, so 0 means that
    // there is no such code. The unsigned form is needed because failure HRESULTs are negative.
    const int wcode = uhr >= 0x80040200u && uhr <= 0x8004FFFFu ? static_cast<int>(uhr - 0x80040200u) : 0;
    // With neither a code nor a description, the system's text for the HRESULT says more than the
    // exception does.
    if (wcode == 0 && e.Description().empty()) {
        ReportHResult(hr, file, line, func, note, showBox);
        return;
    }
    std::string text = Sprintf(wcode == 0 ? "%s(%d) : %s\n[%s] hr:%d" : "%s(%d) : %s\n[%s] WCode:%d",
                               StripDrive(file).c_str(), line, func.c_str(), Timestamp().c_str(),
                               wcode == 0 ? static_cast<int>(hr) : wcode);
    text += " " + e.Source() + "\n " + e.Description();
    AddNote(text, "\n Note: ", note);
    text += "\n";
    // Finish is not used here because the text already ends with a line feed, and Finish would add
    // a second one to the box.
    m_arrReport.push_back(text);
    CReportLog::Append(text);
    if (showBox && ShowsBox())
        UserServices().MessageBox(text, "", MB_OK);
}

void CErrorReporter::ReportDaoException(const CDaoException* e, const std::string& file, int line,
                                        const std::string& func, const std::string& note, bool showBox)
{
    const std::string where = StripDrive(file);
    std::string text;
    // The pointer is tested before the error information is asked for. The digit in brackets tells
    // the two cases apart in a report: 1 for no exception object, 2 for an object without details.
    if (!e)
        text = Sprintf("%s(%d) : %s 不明なエラー[1]", where.c_str(), line, func.c_str());
    else if (!e->HasErrorInfo())
        text = Sprintf("%s(%d) : %s 不明なエラー[2]", where.c_str(), line, func.c_str());
    else {
        text = Sprintf("%s(%d) : %s\nエラー番号: %d\n詳細: %s", where.c_str(), line, func.c_str(),
                       static_cast<int>(e->m_nErrorCode), e->m_strDescription.c_str());
        const std::string advice = DamagedFileAdvice(*e);
        if (!advice.empty()) {
            // A damaged file is for the user to act on: the box says what to do; where it was
            // met and the engine's own words are for support, in the report log.
            AddNote(text, "\nNote: ", note);
            // The stored text has the advice first and the technical part after it; the box gets
            // only the advice and the error number.
            Finish(advice + "\n\n" + text, showBox, advice + "\n（エラー番号 " + std::to_string(e->m_nErrorCode) + "）");
            return;
        }
    }
    AddNote(text, "\nNote: ", note);
    Finish(std::move(text), showBox);
}

std::string CErrorReporter::DamagedFileAdvice(const CDaoException& e)
{
    constexpr long kUnrecognizedFormat = 3343;
    if (e.m_nErrorCode != kUnrecognizedFormat)
        return {};
    // The engine's description names the file between quotes.
    const std::string& d = e.m_strDescription;
    // Taking the first and the last quote keeps a name that contains one whole: 'O'Hara.mdb' gives
    // O'Hara.mdb. With no quote, a single one or nothing between the two, the general word for a
    // database stands in for the name.
    const size_t open = d.find('\'');
    const size_t close = open == std::string::npos ? open : d.rfind('\'');
    const std::string file = close != std::string::npos && close > open ? d.substr(open + 1, close - open - 1)
                                                                        : std::string("データベース");
    return "データベースファイル " + file + " が壊れているか、データベースのファイルではないため、読み取れません。\n"
           "Zembraxを終了して、バックアップのコピーがあれば、それでこのファイルを置き換えてください。\n"
           "メインのデータベース(ZembraxJ.mdb)なら、コピーがなくても、次に起動したときにファイルを検査して、"
           "読み取れる内容を新しいデータベースに移すことができます。";
}

void CErrorReporter::ReportException(const std::exception* e, const std::string& file, int line,
                                     const std::string& func, const std::string& note, bool showBox)
{
    const std::string where = StripDrive(file);
    std::string text = e ? Sprintf("%s(%d) : %s \n%s", where.c_str(), line, func.c_str(),
                                   zb::CutCp932(e->what(), 255).c_str())
                         : Sprintf("%s(%d) : %s 不明なエラー", where.c_str(), line, func.c_str());
    AddNote(text, "\nNote: ", note);
    Finish(std::move(text), showBox);
}

void CErrorReporter::ReportHResult(HRESULT hr, const std::string& file, int line, const std::string& func,
                                   const std::string& note, bool showBox)
{
    std::string text = Sprintf("%s(%d) : %s\n[%s]err code:0x%x\n%s", StripDrive(file).c_str(), line,
                               func.c_str(), Timestamp().c_str(), static_cast<uint32_t>(hr),
                               HResultText(hr).c_str());
    AddNote(text, "\nNote: ", note);
    Finish(std::move(text), showBox);
}

void CErrorReporter::ReportLastError(const std::string& file, int line, const std::string& func,
                                     const std::string& note, bool showBox)
{
    // Saved before anything else runs, since Timestamp, StripDrive and the formatting may all
    // change errno.
    const int error = errno;
    std::string text = Sprintf("%s(%d) : %s [err code:%d]\n%s\n%s", StripDrive(file).c_str(), line,
                               func.c_str(), error, Timestamp().c_str(), SystemErrorText(error).c_str());
    if (!note.empty())
        text += "\nNote: " + note + "\n";
    Finish(std::move(text), showBox);
}

std::string CErrorReporter::Timestamp()
{
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds, so both parts belong to one moment: 5123
    // ms since the epoch gives second 5 and 123 here.
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // The reentrant form fills the local tm, so reports made on different threads do not overwrite
    // each other's time.
    localtime_r(&t, &tm);
    return Sprintf("%d/%02d/%02d %02d:%02d:%02d %03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                   tm.tm_min, tm.tm_sec, static_cast<int>(ms));
}

std::string CErrorReporter::DdeErrorName(unsigned code)
{
    // The position in this list is the code minus 0x4000, so the order must not change: 0x4001 is
    // BUSY and 0x4011 is the last entry.
    static const std::array<const char*, 18> names = {
        "ADVACKTIMEOUT", "BUSY", "DATAACKTIMEOUT", "NOT_INITIALIZED", "USAGE", "EXECACKTIMEOUT",
        "INVALIDPARAMETER", "LOW_MEMORY", "MEMORY_ERROR", "NOTPROCESSED", "NO_CONV_ESTABLISHED",
        "POKEACKTIMEOUT", "POSTMSG_FAILED", "REENTRANCY", "SERVER_DIED", "SYS_ERROR", "UNADVACKTIMEOUT",
        "UNFOUND_QUEUE_ID"};
    if (code == 0)
        return "DMLERR_NO_ERROR";
    // The lower bound is tested first because the subtraction is unsigned and would wrap for
    // smaller codes.
    if (code >= 0x4000 && code - 0x4000 < names.size())
        return names[code - 0x4000];
    return "unknown err";
}

std::string CErrorReporter::CommDlgErrorName(unsigned long code)
{
    // Each block starts at its own base and its names follow without gaps: 0x1007 is entry 7 of
    // the 0x1000 block, PDERR_NODEVICES. The blocks do not overlap, so their order does not affect
    // the result.
    static const std::vector<NamedRange> ranges = {
        {0x0000,
         {"CDERR_GENERALCODES", "CDERR_STRUCTSIZE", "CDERR_INITIALIZATION", "CDERR_NOTEMPLATE",
          "CDERR_NOHINSTANCE", "CDERR_LOADSTRFAILURE", "CDERR_FINDRESFAILURE", "CDERR_LOADRESFAILURE",
          "CDERR_LOCKRESFAILURE", "CDERR_MEMALLOCFAILURE", "CDERR_MEMLOCKFAILURE", "CDERR_NOHOOK",
          "CDERR_REGISTERMSGFAIL"}},
        {0xFFFF, {"CDERR_DIALOGFAILURE"}},
        {0x1000,
         {"PDERR_PRINTERCODES", "PDERR_SETUPFAILURE", "PDERR_PARSEFAILURE", "PDERR_RETDEFFAILURE",
          "PDERR_LOADDRVFAILURE", "PDERR_GETDEVMODEFAIL", "PDERR_INITFAILURE", "PDERR_NODEVICES",
          "PDERR_NODEFAULTPRN", "PDERR_DNDMMISMATCH", "PDERR_CREATEICFAILURE", "PDERR_PRINTERNOTFOUND",
          "PDERR_DEFAULTDIFFERENT"}},
        {0x2000, {"CFERR_CHOOSEFONTCODES", "CFERR_NOFONTS", "CFERR_MAXLESSTHANMIN"}},
        {0x3000, {"FNERR_FILENAMECODES", "FNERR_SUBCLASSFAILURE", "FNERR_INVALIDFILENAME", "FNERR_BUFFERTOOSMALL"}},
        {0x4000, {"FRERR_FINDREPLACECODES", "FRERR_BUFFERLENGTHZERO"}},
        {0x5000, {"CCERR_CHOOSECOLORCODES"}},
    };
    // A code that falls after the end of its block matches no other block either and ends as
    // unknown: 0x2003 is one past the three names at 0x2000.
    for (const NamedRange& r : ranges)
        if (code >= r.first && code - r.first < r.names.size())
            return r.names[code - r.first];
    return "unknown err";
}

std::string CErrorReporter::ArchiveCauseText(int cause)
{
    // The numbers are the m_cause values of CArchiveException. Those not listed, 0 and 1 among
    // them, get the general text.
    switch (cause) {
    case 2: return "読み込み用に開いたアーカイブに書き込もうとしました。";
    case 3: return "オブジェクトの読み込み中にファイル終端に到達しました。";
    case 4: return "格納用に開いたアーカイブから読み込もうとしました。 ";
    case 5: return "ファイル形式が無効です。";
    case 6: return "オブジェクトを誤った型のオブジェクトに読み込もうとしました。";
    case 7: return "クラスのバージョンが異なるオブジェクトを読み込もうとしました。";
    default: return "特定できないエラーが発生しました。";
    }
}

std::string CErrorReporter::StripDrive(const std::string& path)
{
    // Only a single letter before the colon counts as a drive: "C:\core\A.cpp" becomes
    // "\core\A.cpp". Such a path returns at once and is not compared with the source tree.
    const bool drive = path.size() >= 2 && path[1] == ':'
        && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (drive)
        return path.substr(2);
    // A source position names its file from the source tree's root: the folders of the
    // machine that built the program mean nothing to a user, nor to the one who reads a report.
    // The compiler names a file as the build gave it: absolute, or relative to the build folder.
    const std::filesystem::path file = std::filesystem::path(ZB_BUILD_ROOT) / path;
    // Joining leaves an absolute path as it is and puts a relative one below the build root.
    // Normalizing then folds the ".." steps by text alone, without touching the disk:
    // "../core/A.cpp" under /w/build/ becomes /w/core/A.cpp.
    const std::string full = file.lexically_normal().string();
    const auto under = [&full](const std::string& root) {
        // The path must be longer than the root, so cutting the root off never leaves an empty
        // name.
        return full.size() > root.size() && full.compare(0, root.size(), root) == 0;
    };
    // The build folder may lie inside the source tree. A file generated there is not a source
    // position in the tree, so it keeps the path it came with.
    if (under(ZB_SOURCE_ROOT) && !under(ZB_BUILD_ROOT))
        return full.substr(std::string(ZB_SOURCE_ROOT).size());
    return path;
}

std::string CErrorReporter::SystemErrorText(int error)
{
    if (error == 0)
        return {};
    char buf[256];
    // This is the GNU form, which returns the text and may leave buf unused, so the returned
    // pointer must be read and not buf.
    const char* text = strerror_r(error, buf, sizeof buf);
    return text ? RemoveLineFeeds(text) : std::string();
}

std::string CErrorReporter::HResultText(HRESULT hr)
{
    struct Known {
        uint32_t hr;
        const char* text;
    };
    // This table is searched before the errno reading below, and that order matters: 0x80070005
    // means access denied, while its low part, 5, taken as an errno would give the text of an
    // input/output error.
    static const Known known[] = {
        {0x00000000u, "The operation completed successfully."},
        {0x80004001u, "Not implemented"},
        {0x80004002u, "No such interface supported"},
        {0x80004003u, "Invalid pointer"},
        {0x80004004u, "Operation aborted"},
        {0x80004005u, "Unspecified error"},
        {0x8000FFFFu, "Catastrophic failure"},
        {0x80070005u, "Access is denied."},
        {0x8007000Eu, "Not enough memory resources are available to complete this operation."},
        {0x80070057u, "The parameter is incorrect."},
        {0x80041002u, "Not found"},
        {0x80041010u, "Invalid class"},
    };
    const auto u = static_cast<uint32_t>(hr);
    for (const Known& k : known)
        if (k.hr == u)
            return k.text;
    // System error numbers, bare or wrapped as 0x8007xxxx, read as errno values.
    if (u > 0 && u < 0x1000)
        return SystemErrorText(static_cast<int>(u));
    // Only the low 16 bits are the error number: 0x80070002 gives 2, the text for a missing file.
    // A low part of 0 gives an empty text.
    if ((u & 0xFFFF0000u) == 0x80070000u && (u & 0xFFFFu) < 0x1000)
        return SystemErrorText(static_cast<int>(u & 0xFFFFu));
    return {};
}
