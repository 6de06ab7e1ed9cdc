#include "chart/ChartCursorArt.h"

#include "chart/draw/ChartMouseWindow.h"
#include "platform/ui/ToolkitCache.h"

#include <wx/bmpbndl.h>

#include <map>
#include <string>

namespace {

// A pointer on a 32 x 32 grid: black strokes and filled marks on a white rim, so that it shows
// on the dark and the light chart backgrounds alike.
struct SPointer {
    int nShape;
    const char* pszStrokes;
    const char* pszMarks;  // filled shapes: arrow heads, end points
    int nHotX, nHotY;
};

constexpr SPointer kPointers[] = {
    // Moving a drawn line or text: arrows to the four sides, taken at the centre.
    {IChartMouseWindow::CURSOR_MOVE, "M16.5 6v21M6 16.5h21",
     "M16.5 1l-5 6h10zM16.5 31.5l-5-6h10zM1 16.5l6-5v10zM31.5 16.5l-6-5v10z", 16, 16},
    // The line tool: a fine cross at the point where the line starts, and a line between two
    // end points beside it.
    {IChartMouseWindow::CURSOR_LINE, "M7.5 1v13M1 7.5h13M15 28 28 15",
     "M15 25.5a2.5 2.5 0 1 0 0.01 0zM28 12.5a2.5 2.5 0 1 0 0.01 0z", 7, 7},
    // The text tool: a text bar where the text goes, and a letter beside it.
    {IChartMouseWindow::CURSOR_TEXT, "M7.5 4v19M4 3.5h7M4 23.5h7M16 30l5-13 5 13M18 25h6", "", 7, 13},
};

const SPointer* Find(int nShape)
{
    for (const SPointer& pointer : kPointers)
        if (pointer.nShape == nShape)
            return &pointer;
    return nullptr;
}

// One colour of the picture: the strokes at nWidth, the marks filled and outlined by nRim.
std::string Layer(const SPointer& p, const std::string& strColour, int nWidth, int nRim)
{
    std::string strLayer = R"(<path fill="none" stroke-linecap="square" stroke=")" + strColour + R"(" stroke-width=")" +
                           std::to_string(nWidth) + R"(" d=")" + p.pszStrokes + R"("/>)";
    if (*p.pszMarks)
        strLayer += R"(<path fill=")" + strColour + R"(" stroke=")" + strColour + R"(" stroke-width=")" +
                    std::to_string(nRim) + R"(" d=")" + p.pszMarks + R"("/>)";
    return strLayer;
}

struct SCursorsTag;
std::map<int, wxCursor>& Cursors() { return CToolkitCache::Get<SCursorsTag, std::map<int, wxCursor>>(); }

} // namespace

wxImage CChartCursorArt::Image(int nShape)
{
    const SPointer* pPointer = Find(nShape);
    if (!pPointer)
        return wxImage();
    const std::string strSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">)" +
                               Layer(*pPointer, "#fff", 3, 2) + Layer(*pPointer, "#000", 1, 0) + "</svg>";
    const wxSize size(kSize, kSize);
    wxImage image = wxBitmapBundle::FromSVG(strSvg.c_str(), size).GetBitmap(size).ConvertToImage();
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, pPointer->nHotX);
    image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, pPointer->nHotY);
    return image;
}

wxCursor CChartCursorArt::Cursor(int nShape)
{
    auto [it, added] = Cursors().try_emplace(nShape);
    if (!added)
        return it->second;
    if (Find(nShape))
        it->second = wxCursor(Image(nShape));
    else
        it->second = wxCursor(nShape == IChartMouseWindow::CURSOR_SIZENS ? wxCURSOR_SIZENS : wxCURSOR_ARROW);
    return it->second;
}
