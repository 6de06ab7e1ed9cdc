// Checks that dialogs fit their texts in the user interface's font: no two visible sibling
// controls overlap, none lies across a group box's frame lines, none sticks out of its parent
// (a group box's own controls out of the room inside its frame), none is smaller than its best
// size, an input box shows the widest value it takes (its range, its choices, its length, or the
// widest value its dialog declares for it) in its own font, and no static text or group box title
// is cut short where the toolkit shows it, also while the boxes hold the widest values declared
// for them. On the screen it opens on, a dialog fits the work area with its window manager's
// frame, and none of its controls lies off it; a body laid out on a scrolling panel holds its
// controls in the area it scrolls through, and scrolls where that is larger than it shows, with a
// scroll bar in sight (not one that shows only under the pointer).
// Property sheets are checked on every page. The dialogs are opened as a user opens
// them, by a command or a button given to the checker.
#pragma once

#include <wx/defs.h>

#include <functional>
#include <string>
#include <vector>

class wxDialog;

namespace zbtest {

// Lets the program run for about nMs milliseconds.
void Pump(int nMs = 60);

// What does not fit in dlg, one text a fault.
std::vector<std::string> LayoutFaults(wxDialog& dlg);

// What does not fit in dlg while each input box and label given a widest value holds it (a box
// as typed, on every page of a book): the labels that show amounts worked out from the boxes, or
// read from the data, show them whole. The boxes and labels get their texts back after.
std::vector<std::string> WidestValueFaults(wxDialog& dlg);

// Inside a shown dialog: gives `act` (a button's work, a run) and checks the texts it set.
void CheckTextsAfter(wxDialog& dlg, const std::string& strStep, const std::function<void()>& act);

// A dialog whose body scrolls where the screen is small: it is resizable, and its body (the
// scrolling panel that shows) takes what the user adds to it where the work area has room,
// with every control still whole.
void CheckBodyFollowsResize(wxDialog& dlg);

// One dialog of a chain: its name, what then happens inside it (`inside` opens the dialogs of
// its buttons), the button that ends a modal one, and which of the dialogs that show is the
// step's (`is`; any when empty): a window that comes up beside it, such as a script run's own
// window, is left alone.
struct SDialog {
    std::string strName;
    std::function<void(wxDialog&)> inside;
    int nEnd = wxID_CANCEL;
    std::function<bool(wxDialog&)> is;
};

// Gives `open` and checks the dialogs it shows one after the other, each ended as its step
// says before the next comes up; a fault or a dialog that never comes fails the test.
void CheckDialogsOf(const std::vector<SDialog>& chain, const std::function<void()>& open);
void CheckDialogOf(const std::string& strName, const std::function<void()>& open,
                   const std::function<void(wxDialog&)>& inside = {});

} // namespace zbtest
