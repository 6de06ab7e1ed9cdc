/*
 * A live-updating splitter whose 10-pixel minimum keeps a drag from closing a pane.
 */
#include "chart/MySplitterWnd.h"

CMySplitterWnd::CMySplitterWnd(wxWindow* pParent)
    : wxSplitterWindow(pParent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_LIVE_UPDATE | wxSP_3DSASH)
{
    SetMinimumPaneSize(10);
}
