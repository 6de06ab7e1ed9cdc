// Merge of quote rows: several sources may quote the same stock into one buffer row; when
// they differ, the fuller quote (higher volume) wins and the caller reports the comparison.
#include "web/ExtraWebData2.h"

#include "core/ErrorReporter.h"
#include "platform/Text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Columns of the Japanese stock row that the merge reads.
enum : uint32_t {
    kDate = 1, kMarket = 2, kClose = 5, kOpen = 6, kHigh = 7, kLow = 8, kVolume = 9, kChange = 10, kRate = 11,
};

// strtod gives 0 for empty or non-numeric text, so an empty cell compares equal to "0".
double Number(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

// Volumes are whole numbers that may exceed 32 bits.
int64_t Volume(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The test is not symmetric: an empty rate or change in the new row is skipped, while an empty
// stored one counts as 0.
bool Differs(const JStockRow& mine, const JStockRow& theirs)
{
    // The tolerance allows a difference in the last digit: 1.23 against 1.24 is the same quote,
    // 1.23 against 1.25 is not.
    if (!mine[kRate].empty() && std::fabs(Number(mine[kRate]) - Number(theirs[kRate])) > 0.015) return true;
    if (!mine[kChange].empty() && Number(mine[kChange]) != Number(theirs[kChange])) return true;
    for (const uint32_t column : {kClose, kOpen, kHigh, kLow})
        if (Number(mine[column]) != Number(theirs[column])) return true;
    return Volume(mine[kVolume]) != Volume(theirs[kVolume]);
}

bool NewWins(const JStockRow& mine, const JStockRow& theirs)
{
    const int64_t newVolume = Volume(mine[kVolume]), oldVolume = Volume(theirs[kVolume]);
    if (newVolume > oldVolume) return true;
    // A stored row without the valid mark loses even to a lower volume.
    if (theirs[CExtraWebData2::kValidJ] != "1") return true;
    // The new volume is not the higher one here, so a non-zero volume keeps the stored row. With
    // both at 0 the higher close decides, as 510 over 500.
    if (newVolume != 0 || oldVolume != 0) return false;
    return Number(mine[kClose]) > Number(theirs[kClose]);
}

}  // namespace

std::string CExtraWebData2::QuoteLine(const std::string& name, const JStockRow& row) const
{
    auto cell = [&](uint32_t column) { return ReportQuote(row[column]); };
    return " " + name + ": " + cell(kDate) + ", 比:" + cell(kRate) + ", 差:" + cell(kChange) + ", C:" + cell(kClose) +
           ", O:" + cell(kOpen) + ", H:" + cell(kHigh) + ", L:" + cell(kLow) + ", V:" + cell(kVolume);
}

bool CExtraWebData2::UpDataJStock(CExtraDataBuf* pJDataBuf, int row, JStockRow& values, int mode,
                                  std::string& source)
{
    static const char* const func = "CExtraWebData2::UpDataJStock";
    if (!pJDataBuf) {
        Report(func, "pJDataBuf:null");
        return false;
    }
    if (row < 0 || pJDataBuf->GetMaxStrArray() < MAX_ARRAY_J) {
        Report(func, zb::Sprintf("row:%d, columns:%u", row, pJDataBuf->GetMaxStrArray()));
        return false;
    }
    const auto index = static_cast<uint32_t>(row);
    // Works on the caller's own row, so the filled-in zeros and the valid mark are visible to the
    // caller afterwards.
    auto write = [&] {
        if (values[kRate].empty()) values[kRate] = "0";
        if (values[kChange].empty()) values[kChange] = "0";
        values[kValidJ] = "1";
        for (uint32_t column = 0; column < MAX_ARRAY_J; ++column) pJDataBuf->SetData(column, index, values[column]);
    };
    if (mode != CParamHttp::kModeMerge) {
        write();
        return true;
    }
    JStockRow stored;
    for (uint32_t column = 0; column < MAX_ARRAY_J; ++column) stored[column] = pJDataBuf->GetData(column, index);
    // For equal quotes just the mark is set; the stored date and the other columns stay as they
    // were.
    if (!Differs(values, stored)) {
        pJDataBuf->SetData(kValidJ, index, "1");
        return true;
    }
    // Both lines are built before write() runs, because it turns an empty rate or change into "0"
    // and the report would no longer show what the source delivered.
    const std::string newLine = QuoteLine(source, values);
    const std::string oldLine = QuoteLine("比較元", stored);
    std::string adoption;
    if (NewWins(values, stored)) {
        write();
        adoption = "\n" + source + "の値を採択";
    }
    // The source name goes in and the report text comes out, so this assignment must follow the
    // last use of the name. The result is false even when the new row was adopted.
    source = "Different Stock Data code:" + ReportQuote(values[CODE_J]) + "(" + ReportQuote(stored[kMarket]) +
             ")\n" + newLine + "\n" + oldLine + adoption;
    return false;
}
