// The report log: every report of the program's error reporters is also appended, with its
// time, to one text file, so that a cause the program only put into a report list can still be
// read after the window that failed is gone. The file is kept to a bounded size: when it would
// grow past the bound it becomes "<file>.1" (replacing the older one) and a new file starts.
// Writing is best effort: a log that cannot be written never fails or slows a report.
#pragma once

#include <cstdint>
#include <string>

class CReportLog {
public:
    static constexpr uint64_t kMaxBytes = 1024 * 1024;

    // Starts logging into `path` (empty: stops logging). Safe from any thread.
    static void Open(const std::string& path, uint64_t maxBytes = kMaxBytes);
    // Where reports go; empty while the log is off.
    static std::string Path();
    // Appends "[time]" and the text on lines of their own; nothing while the log is off.
    static void Append(const std::string& text) noexcept;
};
