// Escape is a dialog's cancel wherever the keyboard focus is in it, as on the system the
// program was made for. The toolkit takes Escape as a click of the dialog's cancel button only:
// a dialog without one (its cancel is a hidden button, or none: it just ends), or a dialog
// whose focus went nowhere (the focused button was disabled for a run, a message box over it
// closed), let the key pass unanswered. A list open in the dialog (a drop-down, a code list, a
// calendar) takes the Escape first: it closes, and nothing else happens. A dialog's own handling
// of Escape (holding it back while it works) comes next; a disabled cancel button holds it back
// too.
#pragma once

class CDialogEscape {
public:
    // Once the toolkit has started, before the first dialog shows; installing twice is harmless.
    static void Install();
};
