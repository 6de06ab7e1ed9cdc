#pragma once
// A table of texts with a fixed number of columns and a growing number of rows: the one
// container that carries extracted web data between the page parsers and their callers.
// Cells hold UTF-8 text; the text file form (SaveFile) is written in CP932.
// Not thread-safe: used on the interface thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CErrorReporter;

// Column count of the Japanese stock row.
inline constexpr uint32_t MAX_ARRAY_J = 28;
// Named columns of the Japanese and US stock rows.
inline constexpr uint32_t CODE_J = 0;
inline constexpr uint32_t MARKET_J = 2;
inline constexpr uint32_t FIELD_J = 4;
inline constexpr uint32_t CODE_U = 0;

class CExtraDataBuf {
public:
    // Receives "wote line no:%d" after every line SaveFile writes.
    using StatusSink = std::function<void(const std::string&)>;

    CExtraDataBuf(uint32_t numStr, uint32_t initArray, uint32_t def_addArray,
                  CErrorReporter* reporter);
    // Shape by market letter: 'J' 28x4200, 'A' 'C' 'E' 18x4000, 'H' 'S' 18x2000,
    // 'U' 18x9000, anything else 28x4000; grow step 50.
    CExtraDataBuf(char market, CErrorReporter* reporter);
    ~CExtraDataBuf();

    CExtraDataBuf(const CExtraDataBuf&) = delete;
    CExtraDataBuf& operator=(const CExtraDataBuf&) = delete;

    std::string GetData(uint32_t setSNum, uint32_t setIndex) const;
    bool SetData(uint32_t setSNum, uint32_t setIndex, std::string_view value);
    // Appends a row with `value` in column setSNum; the new row's index or -1.
    int AddData(uint32_t setSNum, std::string_view value);
    bool AjustArray(uint32_t numNewArray);
    int GetNowSize();
    bool SetNowIndex(uint32_t index);
    // No rows any more; every cell emptied, the capacity kept.
    void RemoveAll();
    uint32_t GetMaxStrArray() const { return m_numStr; }

    // Writes the table as a file the program places in its own folder by itself (a download
    // waiting for its import): a link at the name is replaced, never written through.
    bool SaveFile(const std::string& path, bool showBox, const StatusSink& status);
    bool SaveFile(const std::string& path) { return SaveFile(path, true, nullptr); }

    CErrorReporter* GetReporter() const { return m_pReporter; }

private:
    void Init(uint32_t numStr, uint32_t initArray, uint32_t addArray);
    bool CheckColumn(uint32_t setSNum, const char* func) const;
    void ReportFileError(const char* func, const char* note, int err, bool showBox);

    std::unique_ptr<CErrorReporter> m_ownReporter;
    CErrorReporter* m_pReporter = nullptr;
    std::vector<std::vector<std::string>> m_columns;  // column-major
    uint32_t m_numStr = 1;
    uint32_t m_numArray = 1;
    uint32_t m_addArray = 10;
    int32_t m_NowMaxIndex = -1;
};
