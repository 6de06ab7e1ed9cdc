// The older bars of the charts' long histories, read a step at a time while the program is idle,
// each chart's once its view has painted the new series' first picture; and the one guard that
// keeps the user from acting on a series that does not hold every bar yet: while any read is
// left, every key, click, wheel turn, scroll, command and close the program takes first finishes
// every chart's read. The pointer's moves do not: the tooltip and the cross show the bars the
// first picture shows. Nor do timers: the chart's own (the pointer's rest, the areas' room, the
// toolbar's icons) look at the bars shown, and the slide show's loads the next chart, which
// replaces the series and its read.
#pragma once

#include <wx/eventfilter.h>

class wxIdleEvent;

class CHistoryReadSteps : public wxEventFilter {
public:
    // A chart's view shows a new series whose older rows are left to read.
    static void ReadWhenIdle();
    // Finishes the read of every chart now.
    static void FinishAll();
    // Some chart's read has rows left.
    static bool AnyLeft();

    int FilterEvent(wxEvent& event) override;

private:
    static void OnIdle(wxIdleEvent& event);
    // One step of one chart's read; false when no chart has rows left.
    static bool Step();
    static void Stop();
    static bool IsUserAction(wxEventType type);

    // Among the program's event filters from the first read on, for the rest of its run: taken out
    // again while the toolkit walks the filters, it would cut that walk short.
    static CHistoryReadSteps* s_pGuard;
    static bool s_bOn;
};
