// A status text that records every text it is given.
#pragma once

#include "db/hist/StatusText.h"

#include <string>
#include <vector>

class CRecordedText : public IStatusText {
public:
    void SetText(const std::string& text) override { m_texts.push_back(text); }
    std::vector<std::string> m_texts;
};
