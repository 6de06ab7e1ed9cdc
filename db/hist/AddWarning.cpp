/*
 * Keeps the installed asker in a function-local static, created on first use, and passes each
 * question to it.
 */
#include "db/hist/AddWarning.h"

#include <utility>

namespace {
AddWarningAsk& Asker()
{
    static AddWarningAsk ask;
    return ask;
}
} // namespace

void SetAddWarningAsk(AddWarningAsk ask)
{
    Asker() = std::move(ask);
}

bool AskAddWarning(CAddWarning& warning)
{
    if (!Asker())
        return false;
    Asker()(warning);
    return true;
}
