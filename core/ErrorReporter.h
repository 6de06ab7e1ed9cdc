// The one place through which failures are reported: every report becomes one text that is
// kept in m_arrReport and, by the kind of report, shown in a message box through the user
// services. Texts are shown exactly as stored; no report text is ever used as a format.
#pragma once

#include "platform/ComError.h"

#include <cstdint>
#include <exception>
#include <string>
#include <vector>

class CArchiveException;
class CDaoException;

// Source position of a report: `m_pErr->Report(ZB_HERE, "CFoo::Bar", "...", true)`.
#define ZB_HERE __FILE__, __LINE__

class CErrorReporter {
public:
    CErrorReporter();
    virtual ~CErrorReporter() = default;

    void Report(const std::string& file, int line, const std::string& func, const std::string& message,
                bool showBox);
    // Optional diagnostic output; does nothing in the shipped program.
    void Trace(const std::string& file, int line, const std::string& func, const std::string& message,
               bool flag = false);
    void ReportCommDlgError(unsigned long code, const std::string& file, int line, const std::string& func,
                            const std::string& note);
    // The error is the DDE layer's last error of the instance (DdeGetLastError).
    void ReportDdeError(const std::string& file, int line, const std::string& func, uint32_t idInst,
                        const std::string& note);
    void ReportArchiveException(const CArchiveException* e, const std::string& file, int line,
                                const std::string& func, const std::string& note);
    void ReportComError(const CComError& e, const std::string& file, int line, const std::string& func,
                        const std::string& note, bool showBox = true);
    void ReportDaoException(const CDaoException* e, const std::string& file, int line, const std::string& func,
                            const std::string& note, bool showBox = true);
    void ReportException(const std::exception* e, const std::string& file, int line, const std::string& func,
                         const std::string& note, bool showBox = true);
    void ReportHResult(HRESULT hr, const std::string& file, int line, const std::string& func,
                       const std::string& note, bool showBox = true);
    // Reports errno (the calling thread's last system error) with its system text.
    void ReportLastError(const std::string& file, int line, const std::string& func, const std::string& note,
                         bool showBox = true);

    // Local time as "yyyy/mm/dd hh:mm:ss mmm".
    static std::string Timestamp();
    static std::string DdeErrorName(unsigned code);
    static std::string CommDlgErrorName(unsigned long code);
    static std::string ArchiveCauseText(int cause);
    // The path without a leading drive ("C:") and from the source tree's root.
    static std::string StripDrive(const std::string& path);
    // What a user can do about an engine error that means a damaged file (3343), in plain
    // words and naming the file; empty for any other error.
    static std::string DamagedFileAdvice(const CDaoException& e);
    // The system's text of an error number, on one line; empty when there is none.
    static std::string SystemErrorText(int error);
    // The text of an HRESULT, on one line; empty when there is none.
    static std::string HResultText(HRESULT hr);

    std::vector<std::string> m_arrReport;
    // Where the program's files live (ends with '/'), its directory part and its drive part
    // (always empty here); fixed at construction.
    std::string m_strProgramFolder;
    std::string m_strProgramDir;
    std::string m_strProgramDrive;

protected:
    // Whether a report that asks for a box gets one; a holder that meets one failure many
    // times over (a run over many files) shows it once.
    virtual bool ShowsBox() { return true; }

private:
    // Stores the text, then shows it (followed by a line feed) when asked to.
    void Finish(std::string text, bool showBox);
    // The same, with a box that shows `boxText` in place of the stored text.
    void Finish(const std::string& text, bool showBox, const std::string& boxText);
};
