// A text on screen that long history work keeps up to date: the caption of the deletion dialog,
// the progress control of the compaction dialog. Windows implement it; tests record it.
#pragma once

#include <string>

class IStatusText {
public:
    virtual ~IStatusText() = default;
    virtual void SetText(const std::string& text) = 0;
};
