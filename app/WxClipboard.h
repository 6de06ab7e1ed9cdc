// The system clipboard for code without windows: plain text in and out through the toolkit.
#pragma once

#include "app/model/Clipboard.h"

class CWxClipboard : public IClipboard {
public:
    bool SetText(const std::string& strUtf8) override;
    bool GetText(std::string& strUtf8) override;
};
