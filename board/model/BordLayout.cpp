#include "board/model/BordLayout.h"

#include <algorithm>
#include <cmath>

SBordRect CBordLayout::CellRect(int nTile)
{
    const int x = kCellWidth * (nTile % kColumns);
    const int y = kCellHeight * (nTile / kColumns);
    return {x, y, x + kCellWidth, y + kCellHeight};
}

SBordRect CBordLayout::InnerRect(int nTile)
{
    const SBordRect cell = CellRect(nTile);
    return {cell.left + 3, cell.top + 3, cell.left + 62, cell.top + 69};
}

SBordRect CBordLayout::LineRect(int nTile, int nLine)
{
    const SBordRect inner = InnerRect(nTile);
    const int y = CellRect(nTile).top;
    if (nLine == 0)
        return {inner.left, y + 4, inner.right, y + 19};
    const int top = y + 20 + 16 * (nLine - 1);
    return {inner.left, top, inner.right, top + 15};
}

int CBordLayout::TileFromPoint(int x, int y)
{
    if (x < 0 || y < 0 || x / kCellWidth > kColumns - 1 || y / kCellHeight > kRows - 1)
        return -1;
    return x / kCellWidth + kColumns * (y / kCellHeight);
}

int CBordLayout::LastPage(int nNameCount)
{
    return std::max(nNameCount, 0) / kTiles;
}

int CBordLayout::ClampPage(int nPage, int nNameCount)
{
    const int nLast = LastPage(nNameCount);
    if (nNameCount < 0)
        return 0;
    if (nPage < 0)
        return nLast;
    if (nPage > nLast)
        return 0;
    return nPage;
}

SBordCandle CBordLayout::Candle(int nTile, double dOpen, double dClose, double dHigh, double dLow)
{
    SBordCandle candle;
    // Inconsistent prices (a high below the low) draw nothing rather than a candle that
    // reaches into the neighbouring tiles.
    if (dOpen == 0 || dClose == 0 || dHigh == 0 || dLow == 0 || dHigh <= dLow)
        return candle;
    const SBordRect cell = CellRect(nTile);
    // A low at or below zero (a spread, an adjusted series) has no day range in percent: the
    // candle takes the whole band rather than a negative height outside the tile.
    const double m = dLow > 0 ? std::min(1.0, (dHigh - dLow) * 8.0 / dLow) : 1.0;
    const double h = m * 16.5;
    const int top = cell.top + 3 - static_cast<int>(std::trunc((m - 1.0) * 16.5 * 0.5));
    const int bottom = top + static_cast<int>(std::trunc(h));
    const double range = dHigh - dLow;
    // An open or close outside the day's range stays inside the candle's band.
    const auto level = [&](double dPrice) {
        const int y = bottom - static_cast<int>(std::trunc((dPrice - dLow) * h / range));
        return std::clamp(y, top, bottom);
    };
    const int yOpen = level(dOpen);
    const int yClose = level(dClose);
    candle.bShown = true;
    candle.x = cell.left + 59;
    candle.nTop = top;
    candle.nBottom = bottom;
    candle.nBodyLeft = cell.left + 57;
    candle.nBodyRight = cell.left + 62;
    candle.nBodyTop = std::min(yOpen, yClose);
    candle.nBodyBottom = std::max(yOpen, yClose) + 1;
    return candle;
}
