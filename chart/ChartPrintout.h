// A chart on paper: laid out at the height of the page (in screen pixels at the paper's
// proportions), cut into page-wide slices printed from the newest backwards, each slice drawn by
// the same drawing stages as the screen and fitted inside the margins. While the preview runs
// (the document's printing flag), each page also carries the header and footer, drawn as text
// so the printer sets it sharply.
#pragma once

#include "chart/draw/ChartViewData.h"
#include "chart/model/ChartPrintLayout.h"
#include "platform/ui/TextRaster.h"

#include <wx/cmndata.h>
#include <wx/print.h>

#include <functional>
#include <string>

class CChartPrintout : public wxPrintout {
public:
    // The page setup gives the paper and orientation; the document its margins and texts.
    CChartPrintout(CChartDocData& doc, const wxPrintData& printData, int nScreenDpiY);

    // Lays the chart out for the page and counts the pages; false with the message to show when
    // the paper's size cannot be read.
    bool PreparePrintPages(std::string& strError);
    int GetPageCount() const { return m_nPages; }
    const CChartPrintLayout::SPage& GetPage() const { return m_page; }

    bool OnPrintPage(int nPage) override;
    bool HasPage(int nPage) override { return nPage >= 1 && nPage <= m_nPages; }
    void GetPageInfo(int* pMinPage, int* pMaxPage, int* pFromPage, int* pToPage) override;

    // The part of the paper inside the margins, in the units of the printout's device (a
    // preview's picture or the printer's page), to the tenth of a millimetre.
    wxRect MarginsRect() const;

    // The code of the paper in the printer's terms (A4 9, B5 13, ...), 256 for a paper known
    // only by its size.
    static int PaperCode(const wxPrintData& data);

private:
    void DrawSlice(int nPage);
    void DrawHeaderFooter();
    // Logical units become page pixels spread over the device rectangle.
    void MapPageTo(const wxRect& rcDevice);
    // A rectangle the printout computes in logical units, taken while they are device units.
    wxRect DeviceRect(const std::function<wxRect()>& fnLogical);
    void DrawBand(const std::string& strTemplate, int nSize, int nPos, std::uint32_t crText, bool bFooter);

    CChartDocData& m_doc;
    wxPrintData m_printData;
    int m_nScreenDpiY;
    CChartViewData m_data;
    CWxTextRaster m_text;
    CChartPrintLayout::SPage m_page;
    int m_nPages = 1;
};
