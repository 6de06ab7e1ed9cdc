// An import's view for tests that look only at what the import stored and said at its end.
#pragma once

#include "collect/CsvBarImport.h"

class CQuietView : public ICsvImportView {
public:
    void ShowFile(int, int, const std::string&) override {}
    void ShowStock(const std::string&, const std::string&) override {}
    void ShowDate(const CDateTime&) override {}
    void ShowOutcome(const std::string&) override {}
};
