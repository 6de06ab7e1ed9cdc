#include "platform/ui/ProgramLocale.h"

#include <wx/intl.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include <langinfo.h>

#include <clocale>
#include <cstring>

void CProgramLocale::SetUp()
{
    // The toolkit's controls (calendars) and stock dialogs take their language and formats
    // from its own locale, not from the C library's: without it they speak the C locale's.
    if (!wxUILocale::UseDefault() && !std::setlocale(LC_ALL, ""))
        std::setlocale(LC_ALL, "C.UTF-8");
    // Text inside the program is UTF-8: a user locale of another character set keeps its
    // language but not its character set.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    std::setlocale(LC_NUMERIC, "C");

    if (!wxTranslations::Get()) {
        auto* pTranslations = new wxTranslations;
        pTranslations->SetLanguage(wxLANGUAGE_DEFAULT);
        pTranslations->AddStdCatalog();
        wxTranslations::Set(pTranslations);
    }
}
