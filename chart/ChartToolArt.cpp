/*
 * Turns a toolbar command or icon number into a 16 x 16 bitmap in two steps: a table lookup gives
 * a short text mark, then the mark is the key to a shared cache. A mark missing from the cache is
 * drawn there and kept. The key is the text, not the number, so ID_PERIOD_CYCLE and ICON_DAY, both
 * "日", get the same picture.
 */
#include "chart/ChartToolArt.h"

#include "chart/model/ChartDocData.h"
#include "platform/ui/FontTable.h"
#include "platform/ui/ToolkitCache.h"
#include "res/ChartCommandIds.h"

#include <wx/dcmemory.h>

#include <map>
#include <string>

using namespace cmd;

namespace {

struct SMark {
    int nId;
    const char* pszMark;
};

constexpr SMark kCommandMarks[] = {
    {ID_RESCALE, "再"},        {ID_AUTO_SCALE, "A"},          {ID_SCALE_UP, "↑"},
    {ID_SCALE_DOWN, "↓"},      {ID_PERIOD_CYCLE, "日"},       {ID_SHOW_CANDLES, "足"},
    {ID_SHOW_CLOSE_LINE, "線"}, {ID_SHOW_AVERAGES, "平"},      {ID_SHOW_BOLLINGER, "ボ"},
    {ID_SHOW_PIVOT, "ピ"},     {ID_SHOW_ICHIMOKU, "一"},      {ID_SHOW_VOLUME, "出"},
    {ID_SHOW_VOLUME_AVERAGES, "移"}, {ID_VOLUME_CYCLE, "株"}, {ID_SCRIPT_ON, "S"},
    {ID_SCRIPT_WIZARD, "W"},   {ID_SCRIPT_FILE, "F"},         {ID_DRAW_CYCLE, "×"},
    {ID_SHOW_CROSS, "＋"},     {ID_SHOW_TOOLTIP, "?"},        {ID_CHART_PREV, "◀"},
    {ID_CHART_SLIDE_SHOW, "≫"}, {ID_CHART_NEXT, "▶"},         {ID_EXPORT_SERIES, "C"},
    {wxID_PREVIEW, "P"},
};

constexpr SMark kIconMarks[] = {
    {CChartDocData::ICON_DAY, "日"},          {CChartDocData::ICON_WEEK, "週"},
    {CChartDocData::ICON_MONTH, "月"},        {CChartDocData::ICON_DRAW_OFF, "×"},
    {CChartDocData::ICON_DRAW_LINE, "／"},    {CChartDocData::ICON_DRAW_OTHER, "Ａ"},
    {CChartDocData::ICON_VOLUME_SHARES, "株"}, {CChartDocData::ICON_VOLUME_VALUE, "円"},
};

template <size_t N>
const char* Find(const SMark (&marks)[N], int nId)
{
    for (const SMark& mark : marks)
        if (mark.nId == nId)
            return mark.pszMark;
    // Never null: the result becomes a std::string key in Shared. An unknown number thus ends as
    // an empty frame, cached under "".
    return "";
}

// Every chart window shows the same pictures: each is drawn once per process (text drawing
// costs far more than a lookup).
struct SPicturesTag;
std::map<std::string, wxBitmap>& Pictures()
{
    return CToolkitCache::Get<SPicturesTag, std::map<std::string, wxBitmap>>();
}

} // namespace

const char* CChartToolArt::CommandMark(int nCommand)
{
    return Find(kCommandMarks, nCommand);
}

const char* CChartToolArt::IconMark(int nIcon)
{
    return Find(kIconMarks, nIcon);
}

wxBitmap CChartToolArt::Picture(int nCommand)
{
    return Shared(CommandMark(nCommand));
}

wxBitmap CChartToolArt::IconPicture(int nIcon)
{
    return Shared(IconMark(nIcon));
}

wxBitmap CChartToolArt::Shared(const char* pszMark)
{
    // Adds an empty bitmap when the mark is new, so one search serves both the lookup and the
    // insertion.
    auto [it, added] = Pictures().try_emplace(pszMark);
    if (added)
        it->second = Draw(pszMark);
    return it->second;
}

wxBitmap CChartToolArt::Draw(const char* pszMark)
{
    wxBitmap bitmap(16, 16, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetPen(wxPen(wxColour(96, 96, 96)));
    // With no fill, the rectangle below leaves only a grey border on the white ground.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, 16, 16);
    dc.SetFont(MakePointFont("ＭＳ ゴシック", 8, true));
    dc.SetTextForeground(wxColour(0, 0, 128));
    const wxString mark = wxString::FromUTF8(pszMark);
    const wxSize extent = dc.GetTextExtent(mark);
    // Centres the mark: one 11 pixels wide starts at (16 - 11) / 2 = 2. One wider than 16 starts
    // left of the edge and is clipped on both sides.
    dc.DrawText(mark, (16 - extent.x) / 2, (16 - extent.y) / 2);
    // The bitmap must leave the DC before it is handed out, since the DC still exists when the
    // return value is made.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}
