// The locale the program runs in: the user's language for messages, the toolkit's own
// dialogs (print, page setup, file choosers, help) and their translations; UTF-8 text
// whatever the user's character set; numbers always read and written the C way.
#pragma once

class CProgramLocale {
public:
    // Call once at start, before the first window.
    static void SetUp();
};
