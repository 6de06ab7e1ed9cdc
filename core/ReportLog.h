// The report log: every report of the program's error reporters is also appended, with its
// time, to one text file, so that a cause the program only put into a report list can still be
// read after the window that failed is gone. The file is kept to a bounded size: when it would
// grow past the bound it becomes "<file>.1" (replacing the older one) and a new file starts.
// Writing is best effort: a log that cannot be written never fails or slows a report. It is
// never written through a symbolic link nor into a file that has other names (hard links), so
// a name planted in the log's place cannot make reports land in someone else's file; the start
// says once why such a log is not written.
#pragma once

#include <cstdint>
#include <string>

class CErrorReporter;

class CReportLog {
public:
    static constexpr uint64_t kMaxBytes = 1024 * 1024;

    // Starts logging into `path` (empty: stops logging), the folder flush's notes (a folder
    // whose entries cannot be flushed) included. Safe from any thread. Returns why the
    // log cannot be written (a link, a folder, a hard-linked file, no right to write), naming
    // the file; empty when it can.
    static std::string Open(const std::string& path, uint64_t maxBytes = kMaxBytes);
    // Open at the program's start: a log that cannot be written is reported once, shown.
    static void Start(const std::string& path, CErrorReporter& reporter);
    // Where reports go; empty while the log is off.
    static std::string Path();
    // Appends "[time]" and the text on lines of their own; nothing while the log is off.
    static void Append(const std::string& text) noexcept;
};
