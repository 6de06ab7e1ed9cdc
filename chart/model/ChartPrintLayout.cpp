/*
 * Computes the geometry of a printed chart and fills in its header and footer text. The functions
 * keep no state, so the caller carries results along: a paper in tenths of a millimetre becomes a
 * page in pixels, and a page width in the strip's units gives the page count and each page's
 * origin. Pages are counted from the right end of the strip, so any shortfall lands on the last
 * page's left side.
 */
#include "chart/model/ChartPrintLayout.h"

#include "chart/model/ChartDocData.h"
#include "platform/Text.h"

#include <algorithm>

namespace {

struct SPaperRow {
    int code;
    CChartPrintLayout::SPaper paper;
};

// The papers with a size of their own; every other code of the range prints on letter.
constexpr SPaperRow kPapers[] = {
    {3, {2794, 4318}},  // tabloid
    {4, {4318, 2794}},  // ledger
    {5, {2159, 3556}},  // legal
    {8, {2970, 4200}},  // A3
    {9, {2100, 2970}},  // A4
    {10, {2100, 2970}}, // A4 small
    {11, {1480, 2100}}, // A5
    {12, {2500, 3540}}, // B4
    {13, {1820, 2570}}, // B5
    {17, {2794, 4318}}, // 11 x 17 in
};
constexpr CChartPrintLayout::SPaper kLetter{2159, 2794};

} // namespace

bool CChartPrintLayout::PaperSize(int code, int printerWidth, int printerLength, SPaper& paper, std::string& error)
{
    // A code in the range never fails and ignores the printer's figures: code 9 finds its row,
    // code 1 has none and gets letter.
    if (code >= kFirstPaperCode && code <= kLastPaperCode) {
        const auto* row = std::find_if(std::begin(kPapers), std::end(kPapers),
                                       [code](const SPaperRow& r) { return r.code == code; });
        paper = row != std::end(kPapers) ? row->paper : kLetter;
        return true;
    }
    // The length is tested first, so when both figures are bad only its message is given; paper
    // stays unchanged on failure.
    if (printerLength < 1) {
        error = zb::Sprintf("プリンターの設定値を正常に読み込むことが出来ませんでした(dmPaperLength:%d)", printerLength);
        return false;
    }
    if (printerWidth < 1) {
        error = zb::Sprintf("プリンターの設定値を正常に読み込むことが出来ませんでした(dmPaperWidth:%d)", printerWidth);
        return false;
    }
    paper = {printerWidth, printerLength};
    return true;
}

CChartPrintLayout::SPage CChartPrintLayout::PageSize(const SPaper& paper, int orientation, int dpiY)
{
    // An inch is 254 tenths of a millimetre, and the cast drops the fraction: A4 at 96 dpi gives
    // 793 by 1122.
    const int across = static_cast<int>(paper.width / 254.0 * dpiY);
    const int down = static_cast<int>(paper.length / 254.0 * dpiY);
    if (orientation == ORIENT_PORTRAIT)
        return {across, down};
    // Any orientation value other than portrait ends up here as landscape.
    return {down, across};
}

int CChartPrintLayout::PageCount(long long scrollWidth, int pageWidth)
{
    // Also keeps the division below from a zero divisor.
    if (pageWidth < 1 || scrollWidth < 1)
        return 1;
    // Rounds up: a strip of 2500 with pages of 793 needs 4.
    return static_cast<int>(std::max<long long>(1, (scrollWidth + pageWidth - 1) / pageWidth));
}

long long CChartPrintLayout::PageOrigin(long long scrollWidth, int pageWidth, int page)
{
    // The cast makes the product 64-bit. With 2500 and 793, page 1 starts at 1707 and page 4 at
    // -672.
    return scrollWidth - static_cast<long long>(pageWidth) * page;
}

int CChartPrintLayout::EraYear(const CDateTime& date)
{
    const int y = date.GetYear();
    // Month and day become one comparable number, so 2019-04-30 (430) gives Heisei 31 and
    // 2019-05-01 (501) gives 1.
    const int md = date.GetMonth() * 100 + date.GetDay();
    if (y > 2019 || (y == 2019 && md >= 501))
        return y - 2018;
    if (y > 1989 || (y == 1989 && md >= 108))
        return y - 1988;
    return y - 1925;
}

std::string CChartPrintLayout::ExpandPrintText(const std::string& text, const CChartDocData& doc, const CDateTime& now)
{
    std::string name, market, sector;
    // For a chart read from a file the three texts stay empty, so &N, &A and &F vanish from the
    // result.
    if (doc.m_nReadMode != CChartDocData::READ_FILE)
        doc.SplitListName(doc.m_nListIndex, name, market, sector);
    const auto value = [&](char c, std::string& out) {
        switch (c) {
        case 'C': out = doc.GetListCode(doc.m_nListIndex); return true;
        case 'N': out = name; return true;
        case 'A': out = market; return true;
        case 'F': out = sector; return true;
        case 'p': out = zb::Sprintf("%d", doc.m_nPrintPage); return true;
        case 'P': out = zb::Sprintf("%d", doc.m_nPrintPages); return true;
        case 'Y': out = zb::Sprintf("%d", EraYear(now)); return true;
        case 'y': out = zb::Sprintf("%04d", now.GetYear()); return true;
        case 'm': out = zb::Sprintf("%02d", now.GetMonth()); return true;
        case 'd': out = zb::Sprintf("%02d", now.GetDay()); return true;
        case 'H': out = zb::Sprintf("%02d", now.GetHour()); return true;
        case 'M': out = zb::Sprintf("%02d", now.GetMinute()); return true;
        case 'S': out = zb::Sprintf("%02d", now.GetSecond()); return true;
        default: return false;
        }
    };
    std::string result, part;
    for (size_t i = 0; i < text.size(); ++i) {
        // An unknown letter or a final '&' leaves the '&' as text, and the next character is
        // examined afresh: "&&p" on page 2 becomes "&2".
        if (text[i] == '&' && i + 1 < text.size() && value(text[i + 1], part)) {
            result += part;
            ++i;
        } else {
            result += text[i];
        }
    }
    return result;
}
