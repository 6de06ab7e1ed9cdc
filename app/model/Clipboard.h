// Text to and from the system clipboard. Code without windows goes through the IClipboard
// interface; the application installs the toolkit's implementation at start, tests a fake one.
#pragma once

#include <string>

class IClipboard {
public:
    virtual ~IClipboard() = default;
    // Replaces the clipboard's content by the text; false when the clipboard cannot be set.
    virtual bool SetText(const std::string& strUtf8) = 0;
    // Reads plain text; false when the clipboard cannot be opened or holds no text.
    virtual bool GetText(std::string& strUtf8) = 0;
};

// The installed clipboard; nullptr before one is installed.
IClipboard* GetClipboard();
void SetClipboard(IClipboard* pClipboard);

class CAppClipboard {
public:
    // An empty text returns true without touching the clipboard; a failure is reported through
    // the application's error reporter and returns false.
    static bool ToClip(const std::string& strText);
    // True when a non-empty text was read.
    static bool GetClipText(std::string& strText);
};
