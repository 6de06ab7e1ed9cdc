// The program's locale: the user's language for messages and the toolkit's dialogs, UTF-8
// text, and numbers in the C form.
#include "platform/ui/ProgramLocale.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/translation.h>
#include <wx/wx.h>

#include <libintl.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using CEnv = zbtest::CEnvScope;

TEST(ProgramLocale, JapaneseUserGetsJapaneseToolkitTextsAndCNumbers)
{
    // A Japanese locale of this test's own, so that the test needs none installed.
    zbtest::CTempDir dir;
    const std::string strMake = "localedef -i ja_JP -f UTF-8 " + dir.Path() + "ja_JP.UTF-8 >/dev/null 2>&1";
    if (std::system(strMake.c_str()) != 0)
        GTEST_SKIP() << "localedef cannot make a Japanese locale here";
    CEnv locPath("LOCPATH", dir.Path().c_str());
    CEnv all("LC_ALL", nullptr);
    CEnv messages("LC_MESSAGES", nullptr);
    CEnv lang("LANG", "ja_JP.UTF-8");
    CEnv language("LANGUAGE", nullptr);
    wxTranslations::Set(nullptr);

    CProgramLocale::SetUp();
    EXPECT_STREQ(std::setlocale(LC_MESSAGES, nullptr), "ja_JP.UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1234.5);
    EXPECT_STREQ(buf, "1234.50");
    // The toolkit's dialogs take their texts from these catalogs.
    EXPECT_STRNE(dgettext("gtk30", "_Cancel"), "_Cancel");
    EXPECT_NE(wxGetTranslation("Cancel"), "Cancel");

    wxTranslations::Set(nullptr);
    std::setlocale(LC_ALL, "C.UTF-8");
}

TEST(ProgramLocale, UserLocaleOfAnotherCharacterSetStillGivesUtf8Text)
{
    CEnv all("LC_ALL", nullptr);
    CEnv lang("LANG", "C");
    CProgramLocale::SetUp();
    EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    std::setlocale(LC_ALL, "C.UTF-8");
}
