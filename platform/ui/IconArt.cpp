#include "platform/ui/IconArt.h"

#include "platform/ui/ToolkitCache.h"

#include <wx/settings.h>
#include <wx/toplevel.h>

#include <map>
#include <string>
#include <tuple>

namespace {

// Each picture on a 16 x 16 grid; the screening pictures are drawn in a magnifier's lens.
struct SPicture {
    int nIcon;
    const char* pszBody;
    bool bInLens = false;
};

constexpr SPicture kPictures[] = {
    // The program: a board of tiles, some rising, some falling.
    {CIconArt::ICON_PROGRAM,
     R"(<rect x=".5" y=".5" width="15" height="15" rx="2" fill="#30507a"/>)"
     R"(<rect x="2" y="2" width="5.5" height="5.5" fill="#e04040"/><rect x="8.5" y="2" width="5.5" height="5.5" fill="#30a050"/>)"
     R"(<rect x="2" y="8.5" width="5.5" height="5.5" fill="#30a050"/><rect x="8.5" y="8.5" width="5.5" height="5.5" fill="#e0e0e0"/>)"},
    // Trade history: a ledger and a coin.
    {CIconArt::ICON_TRADE_HISTORY,
     R"(<rect x="1.5" y="1.5" width="10" height="13" fill="#fff" stroke="#505050"/>)"
     R"(<path d="M3 4.5h7M3 7h7M3 9.5h4M3 12h4" stroke="#6070a0"/>)"
     R"(<circle cx="11.5" cy="11.5" r="3.8" fill="#e8b820" stroke="#806010"/><path d="M11.5 9.5v4" stroke="#806010"/>)"},
    // The headlines: a newspaper page.
    {CIconArt::ICON_HEADLINES,
     R"(<rect x="1.5" y="2.5" width="13" height="11" fill="#fff" stroke="#505050"/>)"
     R"(<rect x="3" y="4" width="10" height="2.5" fill="#c03030"/><rect x="9" y="8" width="4" height="4" fill="#8aa8d0"/>)"
     R"(<path d="M3 8.5h4.5M3 10.2h4.5M3 12h4.5" stroke="#404040"/>)"},
    // Memo search: a note under a small magnifier.
    {CIconArt::ICON_MEMO_SEARCH,
     R"(<path d="M1.5 1.5h7l2 2v9h-9z" fill="#fff8c0" stroke="#807030"/><path d="M3 5h5M3 7.5h5" stroke="#605020"/>)"
     R"(<circle cx="10.5" cy="10.5" r="3" fill="#d8ecff" stroke="#1f4f8f" stroke-width="1.4"/>)"
     R"(<path d="M12.6 12.6 15 15" stroke="#1f4f8f" stroke-width="2" stroke-linecap="round"/>)"},
    // Screening: a magnifier over the board's tiles.
    {CIconArt::ICON_SCREENING,
     R"(<rect x="3.5" y="3.5" width="2.6" height="2.6" fill="#e04040"/>)"
     R"(<rect x="6.9" y="6.9" width="2.6" height="2.6" fill="#30a050"/>)", true},
    // Screening by rate of change: a rising and a falling arrow in the lens.
    {CIconArt::ICON_SCREENING_RATE,
     R"(<path d="M4.6 9V4.2M3.2 5.6 4.6 4.2 6 5.6" fill="none" stroke="#d02020" stroke-width="1.2"/>)"
     R"(<path d="M8.4 4v4.8M7 7.4 8.4 8.8 9.8 7.4" fill="none" stroke="#2050d0" stroke-width="1.2"/>)", true},
    // Technical screening: an oscillator's wave in the lens.
    {CIconArt::ICON_SCREENING_TECHNICAL,
     R"(<path d="M2.5 7c1-3 2-3 3 0s2 3 3 0 1.5-2.5 2-1.5" fill="none" stroke="#8030c0" stroke-width="1.2"/>)", true},
    // Trend screening: a rising line with its arrow in the lens.
    {CIconArt::ICON_SCREENING_TREND,
     R"(<path d="M3 9.5 9.5 3.5M6.8 3.5h2.7v2.7" fill="none" stroke="#d07010" stroke-width="1.3"/>)", true},
    // The chart: candles on a dark screen.
    {CIconArt::ICON_CHART,
     R"(<rect x=".5" y=".5" width="15" height="15" rx="1.5" fill="#102030"/>)"
     R"(<path d="M4 2v12M8 4v9M12 2.5v9" stroke="#c0c0c0"/>)"
     R"(<rect x="2.5" y="5" width="3" height="6" fill="#e04040"/><rect x="6.5" y="6" width="3" height="4" fill="#40c060"/>)"
     R"(<rect x="10.5" y="4" width="3" height="5" fill="#e04040"/>)"},
    // The chart memo: a note with a folded corner.
    {CIconArt::ICON_CHART_MEMO,
     R"(<path d="M2.5 1.5h8l3 3v10h-11z" fill="#fff8c0" stroke="#807030"/><path d="M10.5 1.5v3h3" fill="none" stroke="#807030"/>)"
     R"(<path d="M4.5 7h7M4.5 9.5h7M4.5 12h5" stroke="#605020"/>)"},
};

const SPicture* Find(int nIcon)
{
    for (const SPicture& picture : kPictures)
        if (picture.nIcon == nIcon)
            return &picture;
    return nullptr;
}

wxBitmapBundle Render(const SPicture& picture, const wxSize& size)
{
    std::string strSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)";
    if (picture.bInLens)
        strSvg += R"(<circle cx="6.5" cy="6.5" r="5" fill="#fff" stroke="#1f6f3f" stroke-width="1.4"/>)";
    strSvg += picture.pszBody;
    if (picture.bInLens)
        strSvg += R"(<path d="M10.2 10.2 14.8 14.8" stroke="#1f6f3f" stroke-width="2.4" stroke-linecap="round"/>)";
    return wxBitmapBundle::FromSVG((strSvg + "</svg>").c_str(), size);
}

// Every window of a kind shows the same icon: each size of a picture is drawn once per process.
struct SIconsTag;
std::map<std::tuple<int, int, int>, wxIcon>& Icons()
{
    return CToolkitCache::Get<SIconsTag, std::map<std::tuple<int, int, int>, wxIcon>>();
}

}  // namespace

wxIcon CIconArt::Icon(int nIcon, const wxSize& size)
{
    const SPicture* pPicture = Find(nIcon);
    if (!pPicture || size.x < 1 || size.y < 1)
        return wxIcon();
    auto [it, added] = Icons().try_emplace({nIcon, size.x, size.y});
    if (added)
        it->second.CopyFromBitmap(Render(*pPicture, size).GetBitmap(size));
    return it->second;
}

wxBitmapBundle CIconArt::Picture(int nIcon)
{
    const SPicture* pPicture = Find(nIcon);
    return pPicture ? Render(*pPicture, wxSize(32, 32)) : wxBitmapBundle();
}

wxIconBundle CIconArt::Bundle(int nIcon)
{
    wxIconBundle icons;
    for (const int nSize : {16, 32, 48}) {
        const wxIcon icon = Icon(nIcon, wxSize(nSize, nSize));
        if (icon.IsOk())
            icons.AddIcon(icon);
    }
    return icons;
}

wxSize CIconArt::SmallSize()
{
    const int cx = wxSystemSettings::GetMetric(wxSYS_SMALLICON_X);
    const int cy = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y);
    return wxSize(cx > 0 ? cx : 16, cy > 0 ? cy : 16);
}

void CIconArt::SetSmallIcon(wxTopLevelWindow& window, int nIcon)
{
    window.SetIcon(Icon(nIcon, SmallSize()));
}
