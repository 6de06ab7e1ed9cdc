/*
 * Turns one board entry and the shared look into the finished contents of a tile, without drawing
 * anything. Make sets the background first, then stops for an entry without a code; otherwise it
 * fills in colours, four text lines and the candle. The chosen basis runs through both the texts
 * and the text colour, since each goes back to ChangePercent. Nothing is kept between calls, so
 * equal input gives equal faces that can be compared.
 */
#include "board/model/TileFace.h"

#include "app/model/ZembraxAppCore.h"
#include "db/DownData.h"
#include "platform/Text.h"

#include <cmath>

namespace {

double BasePrice(const CDownData& e, int nBasis)
{
    switch (nBasis) {
    case 1: return e.m_valstart;
    case 2: return e.m_vallow;
    case 3: return e.m_valhight;
    default: return 0.0;
    }
}

bool IsPriceBasis(int nBasis) { return nBasis >= 1 && nBasis <= 3; }

// The last five bytes of an intraday date/time text ("2020/03/05 15:00" -> "15:00"), moved
// forward to a character boundary.
std::string TimeOfDay(const std::string& strDate)
{
    if (strDate.size() <= 5)
        return strDate;
    // "2020/03/05 15:00" has 16 bytes, so the cut starts at byte 11. Bytes of the form 10xxxxxx
    // continue a UTF-8 character and are skipped; if nothing else remains, the result is empty.
    size_t nStart = strDate.size() - 5;
    while (nStart < strDate.size() && (static_cast<unsigned char>(strDate[nStart]) & 0xC0) == 0x80)
        ++nStart;
    return strDate.substr(nStart);
}

} // namespace

std::string CTileFace::CutToWidth(const std::string& strText, int nWidth)
{
    // A character's CP932 length is its display width: two for the double-width ones.
    return zb::CutCp932(strText, static_cast<size_t>(nWidth));
}

double CTileFace::ChangePercent(const CDownData& e, int nBasis)
{
    if (!IsPriceBasis(nBasis))
        return e.m_ratio;
    const double dBase = BasePrice(e, nBasis);
    // With basis 1, an open of 1000 and a close of 1050 give 5.0.
    return dBase == 0.0 ? 0.0 : (e.m_valend - dBase) / dBase * 100.0;
}

std::string CTileFace::FormatTileItem(const CDownData& e, int nKind, int nBasis)
{
    switch (nKind) {
    case 0: return CutToWidth(e.m_code, kCodeWidth);
    case 1: return CutToWidth(e.m_name, kNameWidth);
    case 2: return CZembraxAppCore::AddCommaDbl(e.m_valstart);
    case 3: return CZembraxAppCore::AddCommaDbl(e.m_valend);
    case 4: return CZembraxAppCore::AddCommaDbl(e.m_valhight);
    case 5: return CZembraxAppCore::AddCommaDbl(e.m_vallow);
    case 6: return CZembraxAppCore::AddComma64(e.m_sell);
    case 7:
        if (!IsPriceBasis(nBasis))
            return CZembraxAppCore::AddCommaDbl(e.m_diff);
        return CZembraxAppCore::AddCommaDbl(e.m_valend - BasePrice(e, nBasis));
    case 8:
        // ChangePercent returns 0 for a zero base, which would read as "+0.00"; the test here
        // keeps that case apart from a price that really did not move.
        if (IsPriceBasis(nBasis) && BasePrice(e, nBasis) == 0.0)
            return "N/A";
        return zb::Sprintf("%+.2f", ChangePercent(e, nBasis));
    default:
        return zb::Sprintf("[%d]", nKind);
    }
}

int CTileFace::ItemPoint(int nKind, const SBordLook& look)
{
    if (nKind >= 2 && nKind <= 5)
        return look.nPricePoint;
    if (nKind == 6)
        return look.nVolumePoint;
    return look.nTextPoint;
}

STileFace CTileFace::Make(const CDownData& e, int nTile, const SBordLook& look)
{
    STileFace face;
    face.crBack = look.crBack;
    // Ticks are applied before the empty check, so even a tile without a code takes the tick
    // background.
    if (look.bLive && e.m_nTick == 1)
        face.crBack = kTickUp;
    else if (look.bLive && e.m_nTick == -1)
        face.crBack = kTickDown;
    if (e.m_code.empty())
        return face;

    face.bFilled = true;
    face.bSelected = e.m_bSelected;
    const bool bTicked = look.bLive && (e.m_nTick == 1 || e.m_nTick == -1);
    // look.changeColor must be set for an unticked entry with a code, because calling an empty
    // std::function throws.
    face.crText = bTicked ? 0x000000 : look.changeColor(ChangePercent(e, look.nBasis));

    face.lines[0].nPoint = look.nTextPoint;
    face.lines[0].strText = look.bIntraday ? TimeOfDay(e.m_strDateTime) : CutToWidth(e.m_code, kCodeWidth);
    for (int n = 0; n < 3; ++n) {
        STileLine& line = face.lines[n + 1];
        line.strText = FormatTileItem(e, look.nItems[n], look.nBasis);
        line.nPoint = ItemPoint(look.nItems[n], look);
        line.eAlign = n == 0 ? STileLine::ALIGN_VCENTER : STileLine::ALIGN_BOTTOM;
    }

    face.candle = CBordLayout::Candle(nTile, e.m_valstart, e.m_valend, e.m_valhight, e.m_vallow);
    // The candle compares the close with its own open whatever nBasis says: 200 to 210 passes 5.0.
    if (face.candle.bShown)
        face.crCandle = look.changeColor((e.m_valend - e.m_valstart) / e.m_valstart * 100.0);
    return face;
}
