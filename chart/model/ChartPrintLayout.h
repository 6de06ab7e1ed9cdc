// How a chart is cut into printed pages: the paper's size from its code or from the printer's
// own figures, the size of one page in screen pixels, the number of pages, where each page's
// slice of the chart strip begins, and the header and footer texts with their placeholders.
// Nothing here needs a printer or a display.
#pragma once

#include "platform/DateTime.h"

#include <string>

class CChartDocData;

class CChartPrintLayout {
public:
    // Paper width and length in tenths of a millimetre, portrait.
    struct SPaper {
        int width = 0, length = 0;
    };
    // One page in screen pixels.
    struct SPage {
        int width = 0, height = 0;
    };
    enum { ORIENT_PORTRAIT = 1, ORIENT_LANDSCAPE = 2 };
    // The codes that have a size of their own lie in this range; others use the printer's figures.
    static constexpr int kFirstPaperCode = 1, kLastPaperCode = 41;

    // The paper of a paper code; codes outside 1-41 take the printer's width and length, and a
    // figure below 1 gives false with the message to show.
    static bool PaperSize(int code, int printerWidth, int printerLength, SPaper& paper, std::string& error);
    // The page at the screen's vertical resolution (pixels per inch); landscape swaps the sides.
    static SPage PageSize(const SPaper& paper, int orientation, int dpiY);
    // Pages needed for a chart strip: every page full but the last, at least one.
    static int PageCount(long long scrollWidth, int pageWidth);
    // The logical x at the left edge of page p (1 = the newest slice); it lies left of the
    // strip's start when the chart does not fill the page, so the chart stands at the right.
    static long long PageOrigin(long long scrollWidth, int pageWidth, int page);

    // The year of the era the date lies in: Reiwa from 2019-05-01, Heisei from 1989-01-08.
    static int EraYear(const CDateTime& date);
    // The header or footer template with its placeholders replaced in one pass from left to
    // right, so a replaced text is never read again: &C code, &N name, &A market, &F sector,
    // &p page, &P pages, &Y era year, &y year, &m month, &d day, &H hour, &M minute, &S second.
    static std::string ExpandPrintText(const std::string& text, const CChartDocData& doc, const CDateTime& now);
};
