// What a chart document asks of its window: the chart frame with its toolbar, dialog bar and
// views. A document without a window (being opened, or headless) has none and skips these.
#pragma once

#include <string>

class IChartFrameLink {
public:
    virtual ~IChartFrameLink() = default;

    // Select a chart-list entry in the stock combo of the dialog bar.
    virtual void SelectListEntry(int index) = 0;
    // Show the indicator kinds of areas 0 to 3 of the current period in their combos.
    virtual void ShowAreaKinds() = 0;
    // Set the icon of a toolbar button.
    virtual void SetButtonIcon(int command, int icon) = 0;
    // A toolbar button of a mutually exclusive choice: enabled and released, or (the active
    // choice) disabled and pressed.
    virtual void SetChoiceButton(int command, bool active) = 0;
    // Update every view with a hint (1 new series, 2 relayout, 3 relayout and repaint,
    // 4 price pane, 5-8 option areas 0-3, 9 volume pane).
    virtual void UpdateViews(int hint) = 0;
    // Show the chart's title (the stock shown) on the window.
    virtual void ShowTitle(const std::string& title) = 0;
};
