// The 16 x 16 pictures of the chart toolbar: each button shows a short mark of what it does
// (the three buttons with changing pictures show the period, drawing tool or volume unit).
#pragma once

#include <wx/bitmap.h>

class CChartToolArt {
public:
    // The picture of a toolbar command; the changing buttons show their first state.
    static wxBitmap Picture(int nCommand);
    // The picture of one of the document's icon numbers (period, drawing mode, volume unit).
    static wxBitmap IconPicture(int nIcon);
    // The mark drawn for a command or icon ("" when there is none).
    static const char* CommandMark(int nCommand);
    static const char* IconMark(int nIcon);

private:
    // The picture of a mark, drawn on first use.
    static wxBitmap Shared(const char* pszMark);
    static wxBitmap Draw(const char* pszMark);
};
