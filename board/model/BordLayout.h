// Geometry and paging of the board: ten columns by five rows of 65 x 72 pixel cells, 50 tiles
// a page. Pure arithmetic, shared by the painting, the mouse and the tests.
#pragma once

struct SBordRect {
    int left = 0;
    int top = 0;
    int right = 0;  // excluded
    int bottom = 0; // excluded
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const SBordRect&) const = default;
};

// The small candle at the right edge of a tile, in client coordinates.
struct SBordCandle {
    bool bShown = false;
    int x = 0;          // the wick's column
    int nTop = 0;       // wick from nTop to nBottom (excluded)
    int nBottom = 0;
    int nBodyLeft = 0;  // body rectangle, right and bottom excluded
    int nBodyRight = 0;
    int nBodyTop = 0;
    int nBodyBottom = 0;
    bool operator==(const SBordCandle&) const = default;
};

class CBordLayout {
public:
    static constexpr int kColumns = 10;
    static constexpr int kRows = 5;
    static constexpr int kTiles = kColumns * kRows;
    static constexpr int kCellWidth = 65;
    static constexpr int kCellHeight = 72;
    static constexpr int kGridWidth = kColumns * kCellWidth;  // 650
    static constexpr int kGridHeight = kRows * kCellHeight;   // 360
    static constexpr int kClientWidth = kGridWidth + 3;       // the view's client area
    static constexpr int kClientHeight = kGridHeight + 3;
    static constexpr int kMaxEntries = 5000;
    static constexpr int kLines = 4;

    static SBordRect CellRect(int nTile);
    // The part of a cell inside the tile frame: 59 x 66 pixels.
    static SBordRect InnerRect(int nTile);
    // Text line 0 (code or time) to 3 of a tile.
    static SBordRect LineRect(int nTile, int nLine);
    // The tile under a client point, -1 outside the grid.
    static int TileFromPoint(int x, int y);

    // Paging: the board has LastPage + 1 pages, so 50 entries make two pages.
    static int LastPage(int nNameCount);
    // The page that a request for page n shows: n when it exists, 0 beyond the last page,
    // the last page below 0.
    static int ClampPage(int nPage, int nNameCount);
    static int EntryOfTile(int nPage, int nTile) { return nPage * kTiles + nTile; }

    // The candle of one day's prices in a tile; not shown unless all four prices are non-zero
    // and the high differs from the low.
    static SBordCandle Candle(int nTile, double dOpen, double dClose, double dHigh, double dLow);
};
