// The exchange of stock lists between the board and the broker tool's files, without windows:
// the stocks of one registration group or intraday-board page onto the board, or the board's
// stocks into such a group or page.
//
// Both directions first collect everything they will move and only then change anything, so a
// damaged file, a full page or a stock the tool cannot take never leaves the board or a group
// emptied for nothing.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CDownData;
class CErrorReporter;

class CDLJExchange {
public:
    // Kinds of information: the registered stocks, the intraday boards 1 to 5, the my-page files.
    enum { kKindRegist = 0, kKindMyPage = 6 };
    // Methods.
    enum { kOverwrite = 0, kAppend = 1 };
    static constexpr int kBordEntries = 5000;

    // One stock as the tool's files hold it (UTF-8 code and name, the program's market name).
    struct SStock {
        std::string m_code;
        std::string m_name;
        std::string m_market;
    };

    // What a choice of kind, registration number n (1 to 10) and my-page position means.
    struct STarget {
        bool m_bValid = false;      // false: boards 4 and 5 of a tool of version 5 or lower
        bool m_bRegistFile = false; // a registered-stock file (else the intraday board file)
        std::string m_strFile;      // the file name in the tool's folder
        int m_nIndex = 0;           // group or page index
        bool m_bSecondFormat = false;
    };
    static STarget Target(int nKind, int n, int nMyPage, int nMajor);

    CDLJExchange(std::vector<CDownData>& bord, int& nCount, CErrorReporter& reporter);

    // Tool to board; false when nothing was changed because of a failure.
    bool ReadFromMS(int n);
    // Results of WriteToMS.
    enum { kNotRead = 0, kNothingAdded = 1, kWriteFailed = 2, kWritten = 3 };
    // Board to tool. Every outcome but kNotRead (the tool's folder, the file or the group was
    // not found, after its message) ends with one "銘柄の登録" message that counts the stocks.
    int WriteToMS(int n);

    int m_nKind = kKindRegist;
    int m_nMethod = kOverwrite;
    int m_nMyPage = 1;                       // the spin position, 1 based
    std::vector<std::string> m_indexCodes;   // board entries never written to the tool
    std::function<void()> m_fnShowFirstPage; // the board view shows page 0
    bool m_bChanged = false;                 // stocks were put onto the board
    // Results of the last WriteToMS.
    int m_nAdded = 0;
    std::vector<SStock> m_skipped;

private:
    bool ReadStocks(const STarget& target, const std::string& folder, const std::string& version,
                    std::vector<SStock>& stocks);
    template <class TFile>
    bool CollectStocks(TFile& file, int nIndex, int nLimit, std::vector<SStock>& stocks);
    void PlaceOnBord(const std::vector<SStock>& stocks);
    int FirstEmptyEntry() const;
    std::vector<SStock> BordStocks();
    template <class TFile>
    int WriteStocks(TFile& file, int nIndex, const std::vector<SStock>& stocks);
    std::string WriteReport(int nResult) const;
    static constexpr size_t kSkippedShown = 20;

    std::vector<CDownData>& m_bord;
    int& m_nCount;
    CErrorReporter& m_reporter;
};
