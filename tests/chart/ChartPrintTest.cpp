// Chart printing under the virtual display: the frame's "印刷(&P)" opens the preview with no
// printer installed, its print button prints through the toolkit's print dialog to a PDF file
// with the header and footer, Ctrl+P prints at once without them; the page setup of the preview
// is stored; a printer that reports no paper length is refused. The PDFs are read back with
// pdftotext.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "board/XDisplay.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartPreview.h"
#include "chart/ChartPrinting.h"
#include "chart/ChartPrintout.h"
#include "chart/ChartView2.h"
#include "chart/DlgMyPrnPageSet.h"
#include "chart/MyPreviewView2.h"
#include "chart/ChartScreen.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "support/StateWait.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Runs the event loop for about nMs milliseconds, one wxYield and a 10 ms sleep per round, so that
// paints, timers and toolkit events are handled while a test waits. The default of 60 gives six
// rounds; a value below 10 gives none, because of the integer division.
void Pump(int nMs = 60)
{
    for (int n = 0; n < nMs / 10; ++n) {
        wxYield();
        wxMilliSleep(10);
    }
}

// Answers the toolkit's print dialog as a user would: the file printer, PDF to the given path,
// then "Print".
class CPrintDialogAnswer : public wxTimer {
public:
    // The path goes into a file URI as it stands, so it has to be absolute and free of characters
    // that a URI would need escaped.
    explicit CPrintDialogAnswer(std::string strPath) : m_strPath(std::move(strPath)) {}
    // Works over several ticks while the dialog's modal loop runs. Ticks before the dialog exists
    // do nothing. A tick that finds another printer selected, or none, hands over the settings and
    // returns; a later tick that finds the file printer selected presses "Print".
    void Notify() override
    {
        GtkPrintUnixDialog* pDialog = nullptr;
        // The caller owns the list but not the windows in it, so only the list is freed.
        GList* pList = gtk_window_list_toplevels();
        for (GList* p = pList; p; p = p->next)
            if (GTK_IS_PRINT_UNIX_DIALOG(p->data))
                pDialog = GTK_PRINT_UNIX_DIALOG(p->data);
        g_list_free(pList);
        if (!pDialog)
            return;
        // The file printer goes by its translated name, so the name is looked up in the toolkit's
        // own message catalogue and matches in whatever language the dialog runs.
        const char* pszFilePrinter = g_dgettext("gtk30", "Print to File");
        GtkPrinter* pPrinter = gtk_print_unix_dialog_get_selected_printer(pDialog);
        const char* pszSelected = pPrinter ? gtk_printer_get_name(pPrinter) : nullptr;
        // The dialog fills its printer list asynchronously, so the selection is read again on the
        // next tick instead of being taken for granted once the settings are handed over.
        if (!pszSelected || std::string(pszSelected) != pszFilePrinter) {
            // This call returns a reference the caller owns, hence the unref after the settings
            // are given back.
            GtkPrintSettings* pSettings = gtk_print_unix_dialog_get_settings(pDialog);
            gtk_print_settings_set(pSettings, "printer", pszFilePrinter);
            gtk_print_settings_set(pSettings, "output-file-format", "pdf");
            gtk_print_settings_set(pSettings, "output-uri", ("file://" + m_strPath).c_str());
            gtk_print_unix_dialog_set_settings(pDialog, pSettings);
            g_object_unref(pSettings);
            return;
        }
        // Stopped before the response, so that no further tick can answer a dialog that is already
        // closing.
        Stop();
        gtk_dialog_response(GTK_DIALOG(pDialog), GTK_RESPONSE_OK);
    }

private:
    std::string m_strPath;
};

// The text pdftotext reads from a file; pages end with a form feed.
std::string PdfText(const std::string& path)
{
    std::string text;
    // The path stands between single quotes in the shell command and must not contain one. When
    // the tool can't be run the text stays empty, and the callers' page counts then fail.
    if (FILE* pipe = popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
        std::array<char, 4096> buf;
        for (size_t n; (n = fread(buf.data(), 1, buf.size(), pipe)) > 0;)
            text.append(buf.data(), n);
        pclose(pipe);
    }
    return text;
}

// Opens a real chart window on a board with 900 daily bars of stock 1000. The tests drive it by
// menu commands and button clicks and look at the document, the windows and the PDF that come out.
class ChartPrintTest : public ::testing::Test {
protected:
    ChartPrintTest()
        : m_home(true), m_board(60, [this](CZembraxAppCore& core) {
              // The history database is created and filled in the board's set-up callback, where
              // the core is at hand to receive the pointer.
              std::filesystem::create_directories(core.m_strHistDir);
              m_pHist = std::make_unique<CHistDB>();
              m_pHist->MakeHistDBJ();
              core.m_pHistDB = m_pHist.get();
              zbtest::AddHistBars(*m_pHist, "1000", 900, [](int i) {
                  // Prices climb by 3 a bar with a ripple that repeats every 7 bars, so separate
                  // stretches of the chart look different. Bar 8 has c = 1000 + 24 + 4 = 1028 and
                  // a volume of 9000.
                  const double c = 1000.0 + 3 * i + (i % 7) * 4;
                  return zbtest::SFixtureBar{c - 6, c + 12, c - 12, c, 1000LL * (i % 10 + 1)};
              });
          })
    {
        m_board.ShowStocks();
        const int nSlot = m_board.m_pView->OpenChart(0, 0, "1000", false);
        m_pDoc = m_board.m_pView->ChartSlots().GetDoc(nSlot);
        // ASSERT macros can't be used in a constructor, so a chart that did not open leaves a null
        // pointer here and each test asserts on it first.
        m_pFrame = m_pDoc ? dynamic_cast<CChartFrame2*>(m_pDoc->m_pFrame) : nullptr;
        if (m_pFrame)
            m_pFrame->SetSize(0, 0, 640, 400);
        Pump(100);
        // The print data outlives a single test, so it is reset here; otherwise the A6 paper
        // chosen by one test would reach the next.
        CChartPrinting::AppPrintData() = wxPrintData();
    }
    // Previews go first, then the chart frame, and last the core's pointer to the database.
    // Destroy only queues a top-level window for deletion, so the window list can be walked
    // meanwhile.
    ~ChartPrintTest() override
    {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (dynamic_cast<CMyPreviewView2*>(pWindow))
                pWindow->Destroy();
        delete m_pFrame;
        m_board.m_pCore->m_pHistDB = nullptr;
    }
    // Sends the event straight to the frame's handler and returns when the handler has finished. A
    // command that opens a modal dialog therefore blocks here, and whatever answers the dialog
    // must be set up beforehand.
    void Command(int nId)
    {
        wxCommandEvent event(wxEVT_MENU, nId);
        m_pFrame->GetEventHandler()->ProcessEvent(event);
    }
    // A closed preview can stay in the window list until its queued deletion is carried out, so
    // windows being deleted are passed over. Returns null when no live preview is left.
    static CMyPreviewView2* Preview()
    {
        for (wxWindow* pWindow : wxTopLevelWindows)
            if (auto* p = dynamic_cast<CMyPreviewView2*>(pWindow); p && !p->IsBeingDeleted())
                return p;
        return nullptr;
    }
    // Waits until the file has been written completely.
    static void WaitForFile(const std::string& path)
    {
        std::uintmax_t size = 0;
        // The file counts as complete when two polls in a row find the same size above zero: with
        // sizes 0, 4096, 9000, 9000 the fourth poll returns. A missing file counts as size 0.
        // Running out of time is not reported here; the checks on the PDF's text fail instead.
        for (const auto start = std::chrono::steady_clock::now(); zbtest::WithinStateWait(start);) {
            Pump(20);
            std::error_code ec;
            const auto now = std::filesystem::file_size(path, ec);
            if (!ec && now > 0 && now == size)
                return;
            size = ec ? 0 : now;
        }
    }

    zbtest::CTempDir m_home;
    // Declared before m_board because the board's set-up callback assigns it; a later member would
    // be initialised after the board and lose the database. The order also lets the database
    // outlive the board on destruction.
    std::unique_ptr<CHistDB> m_pHist;
    zbtest::CBordWindow m_board;
    CChartDocData* m_pDoc = nullptr;
    CChartFrame2* m_pFrame = nullptr;
};

// Follows one print job from the menu command through the preview's print button to the finished
// PDF, then checks that the chart on the screen was left as it was.
TEST_F(ChartPrintTest, PreviewPrintsThePdfWithHeaderAndFooterFromItsPrintButton)
{
    ASSERT_NE(m_pFrame, nullptr);
    CChartView2* pView = m_pFrame->GetView(0);
    // Taken before the preview opens, to be compared once printing is over.
    const long long nScroll = pView->GetScrollPos();
    const int nFontSize = m_pDoc->m_nChartFontSize;
    Command(wxID_PREVIEW);
    CMyPreviewView2* pPreview = Preview();
    ASSERT_NE(pPreview, nullptr);
    EXPECT_TRUE(pPreview->IsShown());
    EXPECT_TRUE(m_pDoc->m_bPrinting);
    Pump(200);
    // A4 across at the screen's resolution; 900 daily bars need more than one page.
    const int nPages = m_pDoc->m_nPrintPages;
    EXPECT_GT(nPages, 1);

    const std::string strPdf = m_home.Path() + "/preview.pdf";
    CPrintDialogAnswer answer(strPdf);
    // Started before the click, because the click leads into the print dialog's modal loop and
    // only a timer can act from inside it.
    answer.Start(100);
    Click(pPreview->FindWindow(wxID_PREVIEW_PRINT));
    WaitForFile(strPdf);
    // The file may be complete before the document leaves its printing state, so that state is
    // waited for separately.
    for (const auto tWait = std::chrono::steady_clock::now(); m_pDoc->m_bPrinting && zbtest::WithinStateWait(tWait);)
        Pump(20);
    EXPECT_FALSE(m_pDoc->m_bPrinting);
    EXPECT_EQ(Preview(), nullptr);
    // The screen keeps its layout and place.
    EXPECT_EQ(pView->GetScrollPos(), nScroll);
    EXPECT_EQ(m_pDoc->m_nChartFontSize, nFontSize);

    const std::string text = PdfText(strPdf);
    // One form feed per page makes the count equal to the number of pages the preview had worked
    // out.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), nPages) << text;
    EXPECT_NE(text.find("1000:"), std::string::npos) << text;
    EXPECT_NE(text.find("令和"), std::string::npos) << text;
    // The first and the last page number are both looked for: with three pages, "- 1/3 -" and "-
    // 3/3 -".
    EXPECT_NE(text.find("- 1/" + std::to_string(nPages) + " -"), std::string::npos) << text;
    EXPECT_NE(text.find("- " + std::to_string(nPages) + "/" + std::to_string(nPages) + " -"), std::string::npos);
}

// "2ページ(&T)" shows the current page and the next side by side, both drawn, inside the window;
// pressed again, or a zoom chosen, the preview shows one page again.
TEST_F(ChartPrintTest, PreviewShowsTwoPagesSideBySideFromItsButton)
{
    ASSERT_NE(m_pFrame, nullptr);
    Command(wxID_PREVIEW);
    CMyPreviewView2* pPreview = Preview();
    ASSERT_NE(pPreview, nullptr);
    CChartPreview& preview = *pPreview->GetPreview();
    wxWindow* pCanvas = preview.GetCanvas();
    auto* pButton = dynamic_cast<wxButton*>(pPreview->FindWindow(CMyPreviewView2::ID_NUMPAGE));
    ASSERT_NE(pButton, nullptr);
    ASSERT_GT(m_pDoc->m_nPrintPages, 1);
    // The button's text is brought up to date by the update-UI handlers, so these are run before
    // the label is read.
    const auto label = [&] {
        pPreview->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        return pButton->GetLabel().utf8_string();
    };
    // Repaints the canvas and gives the display time to show it, then takes the picture from the
    // screen itself, so the checks see what a user would see.
    const auto screen = [&] {
        pCanvas->Refresh();
        pCanvas->Update();
        Pump(200);
        return ScreenImage(wxRect(pCanvas->ClientToScreen(wxPoint(0, 0)), pCanvas->GetClientSize()));
    };
    const wxColour back = pCanvas->GetBackgroundColour();
    const zbtest::SRgb kBack{back.Red(), back.Green(), back.Blue()}, kWhite{255, 255, 255};
    const wxSize size = pCanvas->GetClientSize();
    Pump(300);
    EXPECT_EQ(label(), "2ページ(&T)");
    EXPECT_TRUE(pButton->IsEnabled());
    // The middle of the canvas tells the two modes apart: a single page covers it, while with two
    // pages it falls in the gap and shows the background.
    EXPECT_NE(zbtest::At(screen(), size.x / 2, size.y / 2), kBack);   // the one page

    Click(pButton);
    EXPECT_TRUE(preview.IsTwoPages());
    EXPECT_EQ(label(), "1ページ(&O)");
    wxImage shown = screen();
    EXPECT_EQ(zbtest::At(shown, size.x / 2, size.y / 2), kBack);   // between the papers
    wxImage pages[2];
    for (int n = 0; n < 2; ++n) {
        const wxRect rc = preview.PaperRect(n);
        ASSERT_FALSE(rc.IsEmpty()) << n;
        EXPECT_TRUE(wxRect(size).Contains(rc)) << n;
        // GetRight is the last column inside the paper; one column further in is still margin and
        // has to be blank.
        EXPECT_EQ(zbtest::At(shown, rc.GetRight() - 1, rc.y + rc.height / 2), kWhite) << n;   // the right margin
        pages[n] = shown.GetSubImage(rc);
        // Counts the pixels that are not white and asks for more than 2 percent: a paper of 200 by
        // 300 has 60000 pixels and needs over 1200. An empty sheet or a bare frame line would not
        // get there.
        int nDrawn = 0;
        for (int y = 0; y < rc.height; ++y)
            for (int x = 0; x < rc.width; ++x)
                nDrawn += zbtest::At(pages[n], x, y) != kWhite;
        EXPECT_GT(nDrawn, rc.width * rc.height / 50) << n;   // a chart on it
    }
    EXPECT_LT(preview.PaperRect(0).GetRight(), preview.PaperRect(1).GetLeft());
    EXPECT_EQ(pages[0].GetSize(), pages[1].GetSize());
    // Three bytes a pixel. The pictures have to differ, or the second paper would merely repeat
    // the first.
    EXPECT_NE(std::memcmp(pages[0].GetData(), pages[1].GetData(), size_t(pages[0].GetWidth()) * pages[0].GetHeight() * 3), 0);

    Click(pButton);
    EXPECT_FALSE(preview.IsTwoPages());
    EXPECT_EQ(label(), "2ページ(&T)");
    EXPECT_NE(zbtest::At(screen(), size.x / 2, size.y / 2), kBack);
    // Two pages are switched on once more, so that the zoom has something to switch off.
    Click(pButton);
    preview.SetZoom(50);   // as the zoom box does
    EXPECT_FALSE(preview.IsTwoPages());
    pPreview->Close();
}

// The printed chart stands inside margins kept to the tenth of a millimetre, on the printer's
// page and on a preview's smaller picture alike.
TEST_F(ChartPrintTest, MarginsKeepTenthsOfAMillimetre)
{
    ASSERT_NE(m_pDoc, nullptr);
    // Margins are held in hundredths of a millimetre. At 20 pixels a millimetre, 1250 is 12.5 mm
    // or 250 pixels, 1260 is 252 and 510 is 102; cutting to whole millimetres would give 240 on
    // the left.
    m_pDoc->m_nMarginLeft = 1250;
    m_pDoc->m_nMarginTop = 1000;
    m_pDoc->m_nMarginRight = 1260;
    m_pDoc->m_nMarginBottom = 510;
    CChartPrintout printout(*m_pDoc, wxPrintData(), 96);
    printout.SetPageSizeMM(100, 200);
    printout.SetPageSizePixels(2000, 4000);   // 20 pixels a millimetre
    printout.SetPaperRectPixels(wxRect(0, 0, 2000, 4000));
    // The second picture is half the page's size, so each margin is halved too: 125, 100, 126 and
    // 51 pixels. The rectangle is built from two corners that both belong to it, hence the "- 1"
    // at the right and the bottom.
    const struct {
        wxSize picture;
        wxRect inside;
    } cases[] = {
        {{2000, 4000}, wxRect(wxPoint(250, 200), wxPoint(2000 - 252 - 1, 4000 - 102 - 1))},
        {{1000, 2000}, wxRect(wxPoint(125, 100), wxPoint(1000 - 126 - 1, 2000 - 51 - 1))},
    };
    for (const auto& c : cases) {
        wxBitmap bitmap(c.picture);
        wxMemoryDC dc(bitmap);
        printout.SetDC(&dc);
        EXPECT_EQ(printout.MarginsRect(), c.inside) << c.picture.x;
        // The printout keeps only a pointer to the device context, so it is taken away before the
        // context goes out of scope.
        printout.SetDC(nullptr);
    }
}

// No preview is involved: the command itself runs into the print dialog, so the answering timer
// has to be ticking before it is sent.
TEST_F(ChartPrintTest, CtrlPPrintsAtOnceWithoutHeaderAndFooter)
{
    ASSERT_NE(m_pFrame, nullptr);
    const std::string strPdf = m_home.Path() + "/direct.pdf";
    CPrintDialogAnswer answer(strPdf);
    answer.Start(100);
    Command(wxID_PRINT);
    WaitForFile(strPdf);
    const std::string text = PdfText(strPdf);
    // Asks for at least one page first; otherwise an empty text would pass the two checks for a
    // missing header and footer.
    EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 1);
    EXPECT_EQ(text.find("1000:"), std::string::npos) << text;
    EXPECT_EQ(text.find("- 1/"), std::string::npos) << text;
    EXPECT_FALSE(m_pDoc->m_bPrinting);
}

// Each visit to the page setup replaces the preview window, so the test tells the new preview from
// the old by comparing pointers.
TEST_F(ChartPrintTest, PageSetupOfThePreviewIsStoredAndThePreviewRebuilt)
{
    ASSERT_NE(m_pFrame, nullptr);
    // A paper and a margin the dialog must give back as they were.
    CChartPrinting::AppPrintData().SetPaperId(wxPAPER_A6);
    // Put in the profile as well as in the document, so the dialog starts from the same value in
    // both. 1250 is 12.5 mm, which would show a loss of the tenths.
    CProfileStore().WriteInt("Settings", "left", 1250);
    m_pDoc->m_nMarginLeft = 1250;
    Command(wxID_PREVIEW);
    CMyPreviewView2* pPreview = Preview();
    ASSERT_NE(pPreview, nullptr);
    // The page setup belongs to the preview it was opened from, above it.
    bool bOwned = false, bAbove = false;
    // The action is registered before the click, since the click does not return until the dialog
    // has been closed.
    InModal<CDlgMyPrnPageSet>([&](CDlgMyPrnPageSet& dlg) {
        // Ownership and stacking are settled by the window manager after the dialog is shown, so
        // both are waited for before they are recorded. The results are checked outside, once the
        // dialog has gone.
        for (const auto tWait = std::chrono::steady_clock::now(); (!(IsMappedOnScreen(&dlg) && IsStackedAbove(&dlg, pPreview))) && zbtest::WithinStateWait(tWait);)
            Pump(10);
        bOwned = IsTransientFor(&dlg, pPreview);
        bAbove = IsStackedAbove(&dlg, pPreview);
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        dynamic_cast<wxTextCtrl*>(dlg.FindWindow(CDlgMyPrnPageSet::IDC_FOOTER_TEXT))->ChangeValue("頁 &p");
        dynamic_cast<wxRadioButton*>(dlg.FindWindow(CDlgMyPrnPageSet::IDC_PORTRAIT))->SetValue(true);
        Click(dlg.FindWindow(wxID_OK));
    });
    Click(pPreview->FindWindow(CMyPreviewView2::ID_SETTINGS));
    // Waits for a live preview that is not the old one; for a while there may be none at all.
    for (const auto tWait = std::chrono::steady_clock::now(); ((Preview() == nullptr || Preview() == pPreview)) && zbtest::WithinStateWait(tWait);)
        Pump(20);
    EXPECT_TRUE(bOwned) << "the page setup is not owned by the preview";
    EXPECT_TRUE(bAbove) << "the page setup is not above the preview";
    EXPECT_NE(Preview(), nullptr);
    EXPECT_TRUE(m_pDoc->m_bPrinting);
    const CProfileStore store;
    EXPECT_EQ(store.GetString("Settings", "Foot_str", ""), "頁 &p");
    EXPECT_EQ(m_pDoc->m_nOrientation, 1);
    EXPECT_EQ(CChartPrinting::AppPrintData().GetPaperId(), wxPAPER_A6);
    EXPECT_EQ(store.GetInt("Settings", "left", 0), 1250);
    // Cancelling the page setup still rebuilds the preview.
    CMyPreviewView2* pSecond = Preview();
    InModal<CDlgMyPrnPageSet>([](CDlgMyPrnPageSet& dlg) { dlg.EndModal(wxID_CANCEL); });
    Click(pSecond->FindWindow(CMyPreviewView2::ID_SETTINGS));
    for (const auto tWait = std::chrono::steady_clock::now(); ((Preview() == nullptr || Preview() == pSecond)) && zbtest::WithinStateWait(tWait);)
        Pump(20);
    ASSERT_NE(Preview(), nullptr);
    Preview()->Close();
    // Closing the preview ends the printing state, though not necessarily within the Close call.
    for (const auto tWait = std::chrono::steady_clock::now(); m_pDoc->m_bPrinting && zbtest::WithinStateWait(tWait);)
        Pump(20);
    EXPECT_FALSE(m_pDoc->m_bPrinting);
}

// A paper of 210 by 0 mm is refused with a message that names the figure at fault, the length of
// 0.
TEST_F(ChartPrintTest, APrinterWithoutPaperLengthIsRefused)
{
    ASSERT_NE(m_pFrame, nullptr);
    wxPrintData data;
    data.SetPaperId(wxPAPER_NONE);
    data.SetPaperSize(wxSize(210, 0));
    CChartPrintout printout(*m_pDoc, data, 96);
    std::string strError;
    EXPECT_FALSE(printout.PreparePrintPages(strError));
    EXPECT_EQ(strError, "プリンターの設定値を正常に読み込むことが出来ませんでした(dmPaperLength:0)");
    // Data without a usable paper does not stay in force for the program: the next access gives A4
    // in its place.
    CChartPrinting::AppPrintData() = data;
    EXPECT_EQ(CChartPrinting::AppPrintData().GetPaperId(), wxPAPER_A4);
}

} // namespace
