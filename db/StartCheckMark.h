// Tells a second start of the program that this one is still checking its main database. While a
// long check runs, a small file beside the instance lock file ("ZembraxJ.checking" beside
// "ZembraxJ.lock") holds the lock file's mark of this process and the path of the database it
// checks; the file goes when the check ends. A second start that the lock keeps out reads it and
// believes it only while the lock file holds the same mark: a file that a killed start left
// behind names a process that holds the lock no more.
#pragma once

#include <string>

class CStartCheckMark {
public:
    // Writes the file when this process holds the lock of strName in strFolder (the lock file's
    // mark names it); a start that did not take the lock writes none, and so does one where the
    // file cannot be written (the start goes on without it).
    CStartCheckMark(const std::string& strFolder, const std::string& strName, const std::string& strDbPath);
    // Removes the file it wrote.
    ~CStartCheckMark();
    CStartCheckMark(const CStartCheckMark&) = delete;
    CStartCheckMark& operator=(const CStartCheckMark&) = delete;

    // The database that the holder of the lock of strName in strFolder is checking now; empty
    // when it checks none.
    static std::string CheckedBy(const std::string& strFolder, const std::string& strName);
    // The file that tells it.
    static std::string PathOf(const std::string& strFolder, const std::string& strName);

private:
    std::string m_strPath;   // the file written; empty when none was
};
