/*
 * Writes a loaded chart document as plain text in a fixed order: heading, bars, axes, compare
 * lines, trades, drawn lines and drawn texts. ChartProbeReport goes through the document once,
 * only reading it, and the local helpers shape dates, compare lines and drawn texts. Bars, trades,
 * lines and texts print their count even when it is zero, while a compare slot not in use prints
 * nothing.
 */
#include "tools/chartprobe/ChartProbe.h"

#include "chart/model/ChartDocData.h"
#include "platform/Text.h"

namespace {

// An invalid date becomes "-", so a line keeps its number of fields.
std::string DateText(const CDateTime& date)
{
    return date.IsValid() ? date.Format("%Y/%m/%d") : "-";
}

// The compare line: how many bars have a value, the first and the last of them.
std::string CompareSamples(const std::deque<double>& line)
{
    size_t count = 0;
    double first = NO_VALUE_MARK, last = NO_VALUE_MARK;
    for (double v : line) {
        // A bar without a value holds exactly NO_VALUE_MARK, so plain equality finds it: mark, 5,
        // mark, 7 gives "samples 2 first 5 last 7".
        if (v == NO_VALUE_MARK)
            continue;
        if (count++ == 0)
            first = v;
        last = v;
    }
    // Without this exit the mark itself would be printed as first and last.
    if (count == 0)
        return "samples 0";
    return zb::Sprintf("samples %zu first %.6g last %.6g", count, first, last);
}

// A text on one line: tabs and line breaks written as \t, \r and \n.
std::string OneLine(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string ChartProbeReport(const CChartDocData& doc)
{
    const auto& bars = doc.m_quotes.m_dqQuote;
    std::string out = zb::Sprintf("code %s period %d mode %d\n", doc.m_strCode.c_str(), doc.m_param.GetPeriod(),
                                  doc.m_nReadMode);
    out += "title " + doc.GetTitle() + "\n";
    out += zb::Sprintf("bars %zu\n", bars.size());
    // front and back need at least one bar, so an empty chart has no date line.
    if (!bars.empty())
        out += "first " + DateText(bars.front().date) + " last " + DateText(bars.back().date) + "\n";
    out += zb::Sprintf("price axis max %.6g min %.6g step %.6g\n", doc.m_dScaleMax, doc.m_dScaleMin, doc.m_dScaleStep);
    out += zb::Sprintf("volume axis max %.6g min %.6g step %.6g\n", doc.m_dVolScaleMax, doc.m_dVolScaleMin,
                       doc.m_dVolScaleStep);
    for (int slot = 0; slot < CChartDocData::kCompareSlots; ++slot) {
        // A slot needs both its switch and its quotes, as the pointer is followed below. The
        // slot's own number is printed, so a skipped slot leaves a gap and the others keep theirs.
        if (!doc.m_bCmp[slot] || !doc.m_pCmpQuotes[slot])
            continue;
        out += zb::Sprintf("compare %d %s ", slot, doc.m_strCmpCode[slot].c_str()) +
               CompareSamples(doc.m_pCmpQuotes[slot]->m_work[0]) + "\n";
    }
    // The count holds only when trades were found; otherwise 0 is printed and the loop below never
    // touches the arrays.
    out += zb::Sprintf("trades %d\n", doc.m_bTradeFound ? doc.m_nTradeCount : 0);
    for (int i = 0; doc.m_bTradeFound && i < doc.m_nTradeCount; ++i)
        out += "trade " + DateText(doc.m_pTradeDate[i]) + zb::Sprintf(" %.6g %s\n", doc.m_pTradePrice[i],
                                                                      doc.m_pTradeKind[i] == 0 ? "buy" : "sell");
    out += zb::Sprintf("lines %zu\n", doc.m_lines.size());
    for (const CDrawLineData& l : doc.m_lines)
        out += zb::Sprintf("line pane %d bars %d-%d values %.6g-%.6g\n", l.m_nPane, l.m_nStartBar, l.m_nEndBar,
                           l.m_dStartValue, l.m_dEndValue);
    out += zb::Sprintf("texts %zu\n", doc.m_texts.size());
    for (const CDrawTextData& t : doc.m_texts)
        out += zb::Sprintf("text pane %d bar %d value %.6g \"", t.m_nPane, t.m_nBar, t.m_dValue) + OneLine(t.m_strText) + "\"\n";
    return out;
}
