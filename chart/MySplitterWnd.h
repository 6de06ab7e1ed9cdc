// The splitter of a chart frame: one chart view, or two side by side over the same chart.
#pragma once

#include <wx/splitter.h>

class CChartView2;

class CMySplitterWnd : public wxSplitterWindow {
public:
    explicit CMySplitterWnd(wxWindow* pParent);
};
