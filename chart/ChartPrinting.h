// The chart's print commands: "印刷(&P)" opens the preview (with the header and footer, page
// setup from the profile), its print button prints once the preview has closed, and Ctrl+P
// prints at once without header and footer. The printer and paper are the application's, shared
// with the board; the chart's margins and texts are its own (profile section "Settings").
#pragma once

#include <wx/cmndata.h>

#include <string>

class CChartView2;
class CChartPrintout;
class wxWindow;

class CChartPrinting {
public:
    static void OnFilePrintPreview(CChartView2& view);
    // True when the chart went to the printer.
    static bool OnFilePrint(CChartView2& view);

    // The application's printer and paper: the document manager's when there is one. A paper
    // that names nothing becomes A4.
    static wxPrintData& AppPrintData();

private:
    // The printer's data with the document's orientation.
    static wxPrintData PrintDataFor(CChartView2& view);
    static int ScreenDpiY(CChartView2& view);
    // Lays the printout out; tells the user and returns false when the paper cannot be read.
    static bool Prepare(CChartPrintout& printout);
    static void OnEndPrintPreview(CChartView2& view, bool bPrint, bool bRebuild);
    // The page setup, owned by the window it was opened from (the preview).
    static void RunPageSetup(CChartView2& view, wxWindow* pOwner);
};
