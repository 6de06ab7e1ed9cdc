/*
 * Draws a chart page by page onto whatever device context the print framework supplies.
 * PreparePrintPages has to run first, because it sets the page size in screen pixels and the page
 * count that the other calls rely on. OnPrintPage renders one slice into a pixel picture,
 * stretches it over the area inside the margins and, while the printing flag is set, adds the
 * bands as text. Layout borrows the shared document, so the screen's font size is put back after
 * each use. The device context's mapping is changed along the way and reset before each new
 * measurement.
 */
#include "chart/ChartPrintout.h"

#include "chart/ChartView2.h"
#include "platform/canvas/PixelCanvas.h"
#include "platform/ui/FontTable.h"

#include <wx/dc.h>
#include <wx/paper.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace {

// The toolkit's papers that the printer codes name; others are known by their size.
constexpr std::pair<wxPaperSize, int> kPaperCodes[] = {
    {wxPAPER_LETTER, 1}, {wxPAPER_LETTERSMALL, 2}, {wxPAPER_TABLOID, 3}, {wxPAPER_LEDGER, 4},
    {wxPAPER_LEGAL, 5},  {wxPAPER_STATEMENT, 6},   {wxPAPER_EXECUTIVE, 7}, {wxPAPER_A3, 8},
    {wxPAPER_A4, 9},     {wxPAPER_A4SMALL, 10},    {wxPAPER_A5, 11},       {wxPAPER_B4, 12},
    {wxPAPER_B5, 13},    {wxPAPER_11X17, 17},      {wxPAPER_NOTE, 18},
};
constexpr int kCustomPaper = 256;

// Keeps the screen's font size while a page borrows the document for its own layout.
class CFontSizeKeeper {
public:
    // The size is read on entry and written back by the destructor, so every way out of the scope
    // restores it.
    explicit CFontSizeKeeper(CChartDocData& doc) : m_doc(doc), m_nSize(doc.m_nChartFontSize) {}
    ~CFontSizeKeeper() { m_doc.m_nChartFontSize = m_nSize; }
    CFontSizeKeeper(const CFontSizeKeeper&) = delete;
    CFontSizeKeeper& operator=(const CFontSizeKeeper&) = delete;

private:
    CChartDocData& m_doc;
    int m_nSize;
};

} // namespace

// The document is held by reference and must outlive the printout. The printer data is copied, so
// later changes to the application's settings do not reach this one.
CChartPrintout::CChartPrintout(CChartDocData& doc, const wxPrintData& printData, int nScreenDpiY)
    : wxPrintout("Zembrax"), m_doc(doc), m_printData(printData), m_nScreenDpiY(nScreenDpiY), m_data(doc)
{
}

// Papers missing from the table, including those without an id, get the custom code.
int CChartPrintout::PaperCode(const wxPrintData& data)
{
    for (const auto& [id, code] : kPaperCodes)
        if (id == data.GetPaperId())
            return code;
    return kCustomPaper;
}

bool CChartPrintout::PreparePrintPages(std::string& strError)
{
    wxSize sizeMM = m_printData.GetPaperSize();
    // The paper database counts in tenths of a millimetre and the printer data in whole ones. A4
    // comes as 2100 x 2970, becomes 210 x 297 here and is passed on as 2100 x 2970.
    if (m_printData.GetPaperId() != wxPAPER_NONE)
        sizeMM = wxThePrintPaperDatabase->GetSize(m_printData.GetPaperId()) / 10;
    CChartPrintLayout::SPaper paper;
    if (!CChartPrintLayout::PaperSize(PaperCode(m_printData), sizeMM.x * 10, sizeMM.y * 10, paper, strError))
        return false;
    const int orientation = m_printData.GetOrientation() == wxPORTRAIT ? CChartPrintLayout::ORIENT_PORTRAIT
                                                                       : CChartPrintLayout::ORIENT_LANDSCAPE;
    m_page = CChartPrintLayout::PageSize(paper, orientation, m_nScreenDpiY);
    CFontSizeKeeper keep(m_doc);
    // One pixel is enough, because this canvas only serves the layout and its picture is never
    // used.
    CPixelCanvas measure(1, 1, &m_text);
    m_data.RecalcLayout(std::max(m_page.height, 1), measure);
    m_nPages = CChartPrintLayout::PageCount(m_data.m_nScrollWidth, m_page.width);
    m_doc.m_nPrintPages = m_nPages;
    return true;
}

void CChartPrintout::GetPageInfo(int* pMinPage, int* pMaxPage, int* pFromPage, int* pToPage)
{
    *pMinPage = *pFromPage = 1;
    *pMaxPage = *pToPage = m_nPages;
}

bool CChartPrintout::OnPrintPage(int nPage)
{
    // Refuses to draw without a device context or a usable page size; MapPageTo divides by that
    // size.
    if (!GetDC() || m_page.width < 1 || m_page.height < 1)
        return false;
    // Set before drawing, since ExpandPrintText receives the template, the document and the time
    // but no page number.
    m_doc.m_nPrintPage = nPage;
    DrawSlice(nPage);
    if (m_doc.m_bPrinting)
        DrawHeaderFooter();
    return true;
}

void CChartPrintout::DrawSlice(int nPage)
{
    CPixelCanvas picture(m_page.width, m_page.height, &m_text);
    {
        CFontSizeKeeper keep(m_doc);
        // Laid out again for each page, because the keeper returns the document to the screen's
        // font size after every slice.
        m_data.RecalcLayout(m_page.height, picture);
        const long long origin = CChartPrintLayout::PageOrigin(m_data.m_nScrollWidth, m_page.width, nPage);
        m_data.OnDraw(picture, {origin, m_page.width, m_page.height});
    }
    wxBitmap bitmap;
    CChartView2::ToBitmap(picture, bitmap);
    // The margins are measured with the mapping reset, and only then is the page scaled onto them.
    // The bitmap can then be drawn at 0,0 in page pixels.
    MapPageTo(DeviceRect([this] { return MarginsRect(); }));
    GetDC()->DrawBitmap(bitmap, 0, 0);
}

wxRect CChartPrintout::MarginsRect() const
{
    int pageWidth = 0, pageHeight = 0, widthMM = 0, heightMM = 0, dcWidth = 0, dcHeight = 0;
    GetPageSizePixels(&pageWidth, &pageHeight);
    GetPageSizeMM(&widthMM, &heightMM);
    GetDC()->GetSize(&dcWidth, &dcHeight);
    // Without usable page measures the whole device area is taken and the margins are ignored.
    if (pageWidth < 1 || pageHeight < 1 || widthMM < 1 || heightMM < 1)
        return wxRect(0, 0, dcWidth, dcHeight);
    // The margins are kept in hundredths of a millimetre; a preview's picture is smaller than
    // the printer's page.
    const double x = dcWidth / (widthMM * 100.0), y = dcHeight / (heightMM * 100.0);   // per 1/100 mm
    // Scales printer pixels to device pixels, since the paper rectangle is given in the printer's.
    // That rectangle can start at negative coordinates, as the paper extends past the printable
    // area.
    const double sx = static_cast<double>(dcWidth) / pageWidth, sy = static_cast<double>(dcHeight) / pageHeight;
    const wxRect paper = GetPaperRectPixels();
    const double left = paper.x * sx + m_doc.m_nMarginLeft * x, top = paper.y * sy + m_doc.m_nMarginTop * y;
    // GetRight() is the last pixel inside, so one more sx reaches the edge. On an A4 preview 1050
    // pixels wide, a 4200-pixel page gives sx 0.25 and x 0.05: 4199 * 0.25 + 0.25 is 1050, a
    // margin of 1000 (10 mm) takes off 50, and the last pixel is 999.
    const double right = paper.GetRight() * sx + sx - m_doc.m_nMarginRight * x;
    const double bottom = paper.GetBottom() * sy + sy - m_doc.m_nMarginBottom * y;
    return wxRect(wxPoint(static_cast<int>(std::lround(left)), static_cast<int>(std::lround(top))),
                  wxPoint(static_cast<int>(std::lround(right)) - 1, static_cast<int>(std::lround(bottom)) - 1));
}

void CChartPrintout::MapPageTo(const wxRect& rcDevice)
{
    wxDC& dc = *GetDC();
    dc.SetUserScale(static_cast<double>(rcDevice.width) / m_page.width,
                    static_cast<double>(rcDevice.height) / m_page.height);
    dc.SetLogicalOrigin(0, 0);
    dc.SetDeviceOrigin(rcDevice.x, rcDevice.y);
}

// The context is left with its mapping reset, so a caller has to call MapPageTo before drawing in
// page pixels.
wxRect CChartPrintout::DeviceRect(const std::function<wxRect()>& fnLogical)
{
    wxDC& dc = *GetDC();
    dc.SetUserScale(1, 1);
    dc.SetLogicalOrigin(0, 0);
    dc.SetDeviceOrigin(0, 0);
    return fnLogical();
}

void CChartPrintout::DrawHeaderFooter()
{
    if (m_doc.m_bHeaderDisp == 1)
        DrawBand(m_doc.m_strHeader, m_doc.m_nHeaderSize, m_doc.m_nHeaderPos, m_doc.m_crHeader, false);
    if (m_doc.m_bFooterDisp == 1)
        DrawBand(m_doc.m_strFooter, m_doc.m_nFooterSize, m_doc.m_nFooterPos, m_doc.m_crFooter, true);
}

void CChartPrintout::DrawBand(const std::string& strTemplate, int nSize, int nPos, std::uint32_t crText, bool bFooter)
{
    // Header and footer ignore the margins: the page's own size fills the printable area.
    MapPageTo(DeviceRect([this] { return GetLogicalPageRect(); }));
    wxDC& dc = *GetDC();
    // The font is as high on the page as it would be on the screen, whatever the printer's
    // resolution: measured once, then scaled to the height wanted.
    const double wanted = std::clamp(nSize, 1, 1000) * m_nScreenDpiY / 72.0;
    wxFont font = MakePointFont(m_doc.m_strChartFont, std::clamp(nSize, 1, 1000));
    dc.SetFont(font);
    // Measured after the mapping is set, so the height is in page pixels too. If size 12 measures
    // 20 where 16 is wanted, the font becomes 12 * 16 / 20 = 9.6 points. The minimum of 1 prevents
    // a division by zero.
    const int measured = std::max(dc.GetCharHeight(), 1);
    font.SetFractionalPointSize(font.GetFractionalPointSize() * wanted / measured);
    dc.SetFont(font);
    // Red sits in the lowest byte: 0xFF8000 gives red 0, green 128 and blue 255.
    dc.SetTextForeground(wxColour(crText & 0xFF, (crText >> 8) & 0xFF, (crText >> 16) & 0xFF));
    const wxString text = wxString::FromUTF8(CChartPrintLayout::ExpandPrintText(strTemplate, m_doc, CDateTime::Now()));
    // Read again, because the font was rescaled; the footer's rectangle is placed by this height
    // so that it ends at the page's bottom edge.
    const int th = dc.GetCharHeight();
    const wxRect rc = bFooter ? wxRect(0, m_page.height - th - 1, m_page.width, th + 1)
                              : wxRect(0, 0, m_page.width, th + 1);
    const int align = nPos == 1 ? wxALIGN_CENTER_HORIZONTAL : nPos == 2 ? wxALIGN_RIGHT : wxALIGN_LEFT;
    dc.DrawLabel(text, rc, align | wxALIGN_TOP);
}
