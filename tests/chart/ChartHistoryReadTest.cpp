// A chart of a long history opened from the board shows its newest bars before the rest of the
// history is read; the rest comes in while the program is idle, and what the user then sees and
// can do is what a chart read whole shows: the same series, the same pixels on the screen, the
// same scroll range and label column. The first picture is already the whole history's, whatever
// span the price axis is taken over, with the saved drawings in it. A key that needs the whole
// series (here End, to the oldest bar) pressed while the rest is still to come finds it read.
#include "board/XDisplay.h"
#include "chart/BoardChartsTest.h"
#include "chart/ChartFixture.h"
#include "chart/ChartFrame2.h"
#include "chart/ChartScreen.h"
#include "chart/ChartView2.h"
#include "chart/SpareChartFrame.h"
#include "db/hist/HistDB.h"
#include "platform/ProfileStore.h"
#include "platform/Text.h"

#include <gtest/gtest.h>
#include <wx/eventfilter.h>
#include <wx/image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace {

using zbtest::PumpEvents;
using zbtest::WaitFor;
using zbtest::XStep;

constexpr int kBars = 30000;
// A saved trend line of the daily chart across the newest bars, in a colour nothing else of the
// chart has.
constexpr int kLineFrom = kBars - 150, kLineTo = kBars - 20;
constexpr std::uint32_t kLineColour = 0xFF00FF;

// What each bar of a series holds, one line a bar.
std::string BarsText(const CQuoteBars& bars)
{
    std::string out;
    for (const CQuoteRec& q : bars)
        out += zb::Sprintf("%.17g|%.17g|%.17g|%.17g|%.17g|%lld\n", q.date.GetDate(), q.open, q.high, q.low, q.close,
                           static_cast<long long>(q.volume));
    return out;
}

// Sees the program's events before its own handlers: the bars the chart held when its view
// took its first paint, and whether the read was done when a key came.
class CChartWatch : public wxEventFilter {
public:
    CChartWatch() { wxEvtHandler::AddFilter(this); }
    ~CChartWatch() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        auto* pView = dynamic_cast<CChartView2*>(event.GetEventObject());
        if (event.GetEventType() == wxEVT_PAINT && pView && pView->m_nPaints == 0 && m_nBarsAtFirstPaint < 0)
            m_nBarsAtFirstPaint = static_cast<int>(pView->Doc().m_quotes.m_dqQuote.size());
        if (event.GetEventType() == wxEVT_CHAR_HOOK && m_pDoc && m_nBarsAtKey < 0 &&
            static_cast<wxKeyEvent&>(event).GetKeyCode() == m_nKey)
            m_nBarsAtKey = static_cast<int>(m_pDoc->m_quotes.m_dqQuote.size());
        return Event_Skip;
    }

    int m_nBarsAtFirstPaint = -1;
    CChartDocData* m_pDoc = nullptr;   // whose bars the key m_nKey finds
    int m_nKey = 0;
    int m_nBarsAtKey = -1;
};

// Holds back what the program does when idle at the application's level (where the history's
// rest is read) from the chart view's first paint on, until released.
class CFirstPictureHold : public wxEventFilter {
public:
    CFirstPictureHold() { wxEvtHandler::AddFilter(this); }
    ~CFirstPictureHold() override { wxEvtHandler::RemoveFilter(this); }

    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_PAINT && dynamic_cast<CChartView2*>(event.GetEventObject()))
            m_bPainted = true;
        const bool bHeld = m_bPainted && !m_bReleased;
        return bHeld && event.GetEventType() == wxEVT_IDLE && event.GetEventObject() == wxTheApp ? Event_Ignore
                                                                                                : Event_Skip;
    }

    bool m_bPainted = false;
    bool m_bReleased = false;
};

// The pixels in which two pictures of the same size differ.
int DifferingPixels(const wxImage& a, const wxImage& b)
{
    int nDiffer = 0;
    for (int i = 0; i < a.GetWidth() * a.GetHeight(); ++i)
        nDiffer += std::memcmp(a.GetData() + 3 * i, b.GetData() + 3 * i, 3) != 0;
    return nDiffer;
}

int PixelsOfColour(const wxImage& img, std::uint32_t cr)
{
    const unsigned char rgb[3] = {static_cast<unsigned char>(cr & 0xFF), static_cast<unsigned char>((cr >> 8) & 0xFF),
                                  static_cast<unsigned char>((cr >> 16) & 0xFF)};
    int nCount = 0;
    for (int i = 0; i < img.GetWidth() * img.GetHeight(); ++i)
        nCount += std::memcmp(img.GetData() + 3 * i, rgb, 3) == 0;
    return nCount;
}

class ChartHistoryReadTest : public zbtest::BoardChartsTest {
protected:
    // fnPrepare: runs on the program's settings and databases before the board opens.
    explicit ChartHistoryReadTest(const std::function<void()>& fnPrepare = {})
        : BoardChartsTest(2, [&fnPrepare](CHistDB& hist) {
              // Decades of a quiet wave with one wild year long ago and a livelier stretch some
              // thousands of bars back: the whole history's scales and labels are not those of its
              // newest bars, nor those of its newest 2,000 those of its newest 5,000.
              zbtest::AddHistBars(hist, "1000", kBars, [](int i) {
                  const double swing = i > 3000 && i < 3250 ? 9.0 : i > kBars - 4000 && i < kBars - 3900 ? 0.5 : 0.05;
                  const double c = 1000.0 * (1 + swing * (1 + std::sin(i / 11.0))) + (i % 13);
                  return zbtest::SFixtureBar{c - 4, c + 9, c - 9, c, 1000LL * (i % 17 + 1)};
              });
              if (fnPrepare)
                  fnPrepare();
          })
    {
    }

    // The bars of a whole read of the stock for a period, as the chart reads them.
    std::string WholeRead(int period, bool adjust)
    {
        CHistQuotes2 whole;
        whole.m_strCode = "1000";
        CJetStatement rows = m_pHist->DBHistQuotesStatement("1000", -1, CDateTime(0.0), CDateTime(0.0));
        EXPECT_GT(whole.ReadRows(&rows, adjust, 0, period), 0);
        return BarsText(whole.m_dqQuote);
    }

    // The view's client area as the X server shows it after the view's paints have settled, the
    // pointer (and so the tooltip) off the chart.
    static wxImage Settled(CChartView2* pView)
    {
        zbtest::PointerAt(wxPoint(1590, 5));
        for (int n = 0, nPaints = -1; n < 20 && nPaints != pView->m_nPaints; ++n) {
            nPaints = pView->m_nPaints;
            PumpEvents(200);
        }
        return ServerImage(wxRect(pView->ClientToScreen(wxPoint(0, 0)), pView->GetClientSize()));
    }
};

TEST_F(ChartHistoryReadTest, FirstPictureComesBeforeTheWholeHistoryAndThenEqualsAWholeRead)
{
    CChartWatch watch;
    CChartFrame2* pFrame = OpenByDoubleClick();
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    ASSERT_TRUE(WaitFor([&] { return watch.m_nBarsAtFirstPaint >= 0; }));
    EXPECT_GT(watch.m_nBarsAtFirstPaint, 0);
    EXPECT_LT(watch.m_nBarsAtFirstPaint, kBars) << "the first picture waited for every bar";

    // The program idle: the rest comes in, and the screen shows the whole history's chart.
    ASSERT_TRUE(WaitFor([&] { return doc.m_quotes.m_dqQuote.size() == size_t(kBars); }));
    const wxImage inSteps = Settled(pView);
    const zbtest::SOffPicture arrived = zbtest::OffPicture(pView->Picture(), inSteps);
    EXPECT_EQ(arrived.nCount, 0) << arrived;
    EXPECT_EQ(BarsText(doc.m_quotes.m_dqQuote), WholeRead(0, doc.m_param.m_bBunkatu));
    const CChartViewData& data = pView->Data();
    const int nLabelWidth = data.m_nLabelWidth, nScrollWidth = data.m_nScrollWidth;
    const long long nPos = pView->GetScrollPos();
    const double dScaleMax = doc.m_dScaleMax, dScaleMin = doc.m_dScaleMin;

    // The same chart read whole, into the same window.
    doc.m_bReadInSteps = false;
    ASSERT_TRUE(doc.LoadChart(doc.m_strCode, doc.m_nReadMode));
    pFrame->UpdateViews(1);
    const wxImage whole = Settled(pView);
    EXPECT_EQ(data.m_nLabelWidth, nLabelWidth);
    EXPECT_EQ(data.m_nScrollWidth, nScrollWidth);
    EXPECT_EQ(pView->GetScrollPos(), nPos);
    EXPECT_EQ(doc.m_dScaleMax, dScaleMax);
    EXPECT_EQ(doc.m_dScaleMin, dScaleMin);
    ASSERT_EQ(whole.GetSize(), inSteps.GetSize());
    EXPECT_EQ(DifferingPixels(whole, inSteps), 0) << "the chart read in steps shows otherwise than the chart read whole";
}

// The span the daily chart's price axis is taken over (環境設定2, チャート設定(日足), 株価軸計算の期間).
struct SAxisSpan {
    const char* name;
    int nScaleTerm;   // the newest bars; 0 every bar
};

std::ostream& operator<<(std::ostream& os, const SAxisSpan& span)
{
    return os << span.name;
}

// The daily chart of the long history with its price axis over a span and a saved trend line.
class ChartFirstPictureTest : public ChartHistoryReadTest, public ::testing::WithParamInterface<SAxisSpan> {
protected:
    ChartFirstPictureTest()
        : ChartHistoryReadTest([] {
              CProfileStore profile;
              ASSERT_TRUE(profile.WriteInt("ScaleTerm", "Day", GetParam().nScaleTerm));
              CChartDocData doc;
              doc.m_strCode = "1000";
              CDrawLineData line;
              line.m_nStartBar = kLineFrom;
              line.m_nEndBar = kLineTo;
              line.m_dStartValue = 1010.0;
              line.m_dEndValue = 1100.0;
              line.m_crColour = kLineColour;
              doc.m_lines.push_back(line);
              ASSERT_TRUE(doc.DrawLineWrite());
          })
    {
    }
};

// The picture the chart shows before the rest of its history is read, held on the screen while
// the program is kept from reading it, is the picture it shows once every bar is in: the axes
// are the whole history's, and the trend line stands where it will stand.
TEST_P(ChartFirstPictureTest, FirstPictureEqualsThePictureOfTheWholeHistory)
{
    CFirstPictureHold hold;
    CChartFrame2* pFrame = OpenByDoubleClick();
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    ASSERT_EQ(doc.m_param.GetScaleTerm(), GetParam().nScaleTerm);
    ASSERT_TRUE(WaitFor([&] { return hold.m_bPainted; }));
    const wxImage first = Settled(pView);
    const double dFirstMax = doc.m_dScaleMax, dFirstMin = doc.m_dScaleMin, dFirstVolume = doc.m_dVolScaleMax;
    hold.m_bReleased = true;
    ASSERT_TRUE(WaitFor([&] { return !pFrame->IsHistoryReadPending(); }));
    ASSERT_EQ(doc.m_quotes.m_dqQuote.size(), size_t(kBars));
    const wxImage last = Settled(pView);
    EXPECT_EQ(dFirstMax, doc.m_dScaleMax);
    EXPECT_EQ(dFirstMin, doc.m_dScaleMin);
    EXPECT_EQ(dFirstVolume, doc.m_dVolScaleMax);
    EXPECT_GT(PixelsOfColour(last, kLineColour), 0) << "the trend line is not on the chart";
    EXPECT_EQ(PixelsOfColour(first, kLineColour), PixelsOfColour(last, kLineColour));
    ASSERT_EQ(first.GetSize(), last.GetSize());
    EXPECT_EQ(DifferingPixels(first, last), 0) << "the first picture is not the whole history's";
}

INSTANTIATE_TEST_SUITE_P(AxisSpans, ChartFirstPictureTest,
                         ::testing::Values(SAxisSpan{"the newest 180 bars", 180}, SAxisSpan{"every bar", 0},
                                           SAxisSpan{"the newest 5,000 bars", 5000}),
                         [](const ::testing::TestParamInfo<SAxisSpan>& info) {
                             return info.param.nScaleTerm == 0 ? std::string("EveryBar")
                                                               : "Newest" + std::to_string(info.param.nScaleTerm);
                         });

// The window for the next chart is made once the chart on the screen holds its whole history:
// the read comes first, and no idle step both reads and makes.
TEST_F(ChartHistoryReadTest, TheNextChartsWindowIsMadeOnceTheWholeHistoryIsRead)
{
    CChartFrame2* pFrame = OpenByDoubleClick();
    ASSERT_NE(pFrame, nullptr);
    ASSERT_TRUE(HiddenChartWindows().empty()) << "a window for the next chart waited before the first chart";
    int nSteps = 0, nMadeAt = 0;
    for (; nSteps < 100000 && pFrame->IsHistoryReadPending(); ++nSteps) {
        wxYield();
        if (nMadeAt == 0 && pFrame->IsHistoryReadPending() && !HiddenChartWindows().empty())
            nMadeAt = nSteps + 1;
    }
    ASSERT_FALSE(pFrame->IsHistoryReadPending()) << "the read did not end";
    EXPECT_EQ(nMadeAt, 0) << "the next chart's window was begun at idle step " << nMadeAt << " of the read's "
                          << nSteps;
    EXPECT_TRUE(WaitFor(&CSpareChartFrame::IsReady)) << "no window was made after the read";
}

// W and End pressed at once: the weekly chart's first bars are read when End comes, and End
// lands on the oldest week of the whole history, every week as a whole read makes it, the weeks
// across the place where the first read stopped too.
TEST_F(ChartHistoryReadTest, EndDuringTheReadLandsOnTheOldestBarOfTheWholeHistory)
{
    CChartFrame2* pFrame = OpenByDoubleClick();
    ASSERT_NE(pFrame, nullptr);
    CChartView2* pView = pFrame->GetView(0);
    CChartDocData& doc = pView->Doc();
    ASSERT_TRUE(WaitFor([&] { return doc.m_quotes.m_dqQuote.size() == size_t(kBars); }));
    if (!pFrame->IsActive())
        GiveXFocus(pFrame);
    ASSERT_TRUE(WaitFor([&] { return pFrame->IsActive(); }));
    Settled(pView);
    CChartWatch watch;
    watch.m_pDoc = &doc;
    watch.m_nKey = WXK_END;
    XStep("key --delay 0 w End");
    ASSERT_TRUE(WaitFor([&] { return doc.m_param.GetPeriod() == 1 && pView->GetScrollPos() == 0; }));
    const std::string weeks = WholeRead(1, doc.m_param.m_bBunkatu);
    const int nWeeks = static_cast<int>(std::count(weeks.begin(), weeks.end(), '\n'));
    // W's key came first, its read stopped after the newest weeks; End came while the rest was
    // still to read.
    EXPECT_GT(watch.m_nBarsAtKey, 0);
    EXPECT_LT(watch.m_nBarsAtKey, nWeeks) << "the weekly read was whole before End came";
    EXPECT_EQ(BarsText(doc.m_quotes.m_dqQuote), weeks);
    EXPECT_EQ(pView->Data().BarFromX(pView->GetScrollPos() + CChartViewData::kLeftMargin), 0);
    Settled(pView);
    EXPECT_EQ(pView->GetScrollPos(), 0);
}

}  // namespace
