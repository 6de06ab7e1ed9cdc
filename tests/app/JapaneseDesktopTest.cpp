// The program on a Japanese desktop (LANG=ja_JP.UTF-8): the toolkit's own controls and dialogs
// follow the user's language, so a date picker shows year, month and day in the Japanese order
// and a file chooser speaks Japanese, while numbers in generated texts keep the C form.
#include "board/BordWindow.h"
#include "board/ChooserReader.h"
#include "board/InModal.h"
#include "collect/imports/DlgInport3.h"
#include "platform/ui/ProgramLocale.h"
#include "res/CommandIds.h"
#include "screen/DlgScreenTec.h"
#include "support/EnvScope.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/combo.h>
#include <wx/datectrl.h>
#include <wx/textctrl.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using CEnv = zbtest::CEnvScope;

namespace {

// The edit of a date picker, where its date shows and the user types one.
wxTextCtrl* PickerEdit(wxWindow& picker)
{
    for (wxWindow* pChild : picker.GetChildren()) {
        if (auto* pCombo = dynamic_cast<wxComboCtrl*>(pChild))
            return pCombo->GetTextCtrl();
    }
    return nullptr;
}

// Makes the Japanese locale in a folder of the test's own (the machine may have none
// installed) and sets the program's locale up as a Japanese user's start does. The test has a
// program of its own: the toolkit keeps the locale to the end.
class JapaneseDesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string strMake = "localedef -i ja_JP -f UTF-8 " + m_locales.Path() + "ja_JP.UTF-8 >/dev/null 2>&1";
        if (std::system(strMake.c_str()) != 0)
            GTEST_SKIP() << "localedef cannot make a Japanese locale here";
        setenv("LOCPATH", m_locales.Path().c_str(), 1);
        wxTranslations::Set(nullptr);
        CProgramLocale::SetUp();
    }

    zbtest::CTempDir m_locales;
    zbtest::CTempDir m_home{true};
    CEnv m_locPath{"LOCPATH", nullptr};
    CEnv m_all{"LC_ALL", nullptr};
    CEnv m_messages{"LC_MESSAGES", nullptr};
    CEnv m_time{"LC_TIME", nullptr};
    CEnv m_lang{"LANG", "ja_JP.UTF-8"};
    CEnv m_language{"LANGUAGE", nullptr};
};

} // namespace

TEST_F(JapaneseDesktopTest, DatePickersShowYearMonthDayAndFileChoosersSpeakJapanese)
{
    ASSERT_STREQ(std::setlocale(LC_TIME, nullptr), "ja_JP.UTF-8");

    zbtest::CBordWindow board(4);
    board.ShowStocks();

    // The technical screening's date picker, set to 13 December 2024, shows the short Japanese
    // form whatever long form the C library gives; a date typed in that form is taken.
    std::string strShown;
    wxDateTime typed;
    InModal<CDlgScreenTec>([&](CDlgScreenTec& dlg) {
        auto* pPicker = dynamic_cast<wxDatePickerCtrlBase*>(dlg.FindWindow(CDlgScreenTec::IDC_DATE));
        wxTextCtrl* pEdit = pPicker ? PickerEdit(*pPicker) : nullptr;
        if (pEdit) {
            pPicker->SetValue(wxDateTime(13, wxDateTime::Dec, 2024));
            strShown = pEdit->GetValue().utf8_string();
            pEdit->SetValue("2025/01/06");   // as typing does, with its text events
            typed = pPicker->GetValue();
        }
        dlg.EndModal(wxID_CANCEL);
    });
    board.Command(cmd::ID_SEARCH_TECHNICAL);
    EXPECT_EQ(strShown, "2024/12/13");
    EXPECT_EQ(typed.Format("%Y-%m-%d").utf8_string(), "2025-01-06");

    // The CSV import's file chooser, opened by its "参照" button.
    CChooserReader chooser;
    InModal<CDlgInport3>([](CDlgInport3& dlg) {
        Click(dlg.FindWindow(CDlgInport3::IDC_BPATH));
        dlg.EndModal(wxID_CANCEL);
    });
    board.Command(cmd::ID_CSV_IMPORT);
    EXPECT_EQ(chooser.m_strTitle, "ファイルを開く");
    EXPECT_EQ(chooser.m_strFilter, "CSVファイル (*.csv)|*.csv");

    // Numbers the program writes keep the decimal point whatever the desktop's language.
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", 1234.5);
    EXPECT_STREQ(buf, "1234.50");
    EXPECT_EQ(wxString::Format("%.1f", 2.5), "2.5");
}
