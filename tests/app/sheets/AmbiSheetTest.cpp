// The general settings sheet opened from its menu command on the main window: the checks of
// its pages, OK writing the tables, the settings and the profile (and the board following the
// new colours), Cancel writing nothing. A screenshot of every page is kept in the build tree.
#include "app/model/AmbiSheetData.h"
#include "app/sheets/ProPageBord.h"
#include "app/sheets/ProPageChart.h"
#include "app/sheets/ProPageGroup.h"
#include "app/sheets/ProSheetAmbi.h"
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "platform/ProfileStore.h"
#include "platform/jet/DaoDatabase.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/combobox.h>
#include <wx/imagpng.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Gives null when the id is absent or is not a text box. Callers use the result unchecked.
wxTextCtrl* Edit(wxWindow* pPage, int nId) { return dynamic_cast<wxTextCtrl*>(pPage->FindWindow(nId)); }

// The entries the sheet writes, as "section/entry=value" lines.
std::string WrittenEntries()
{
    const CProfileStore store;
    std::ostringstream out;
    // Only the keys are taken from the fixture; each value comes from the profile. The result
    // equals the fixture exactly when every listed entry was stored with the listed value. Entries
    // the fixture does not list go unnoticed.
    std::ifstream in(std::string(ZB_SOURCE_DIR) + "/tests/app/sheets/fixtures/entries.txt");
    for (std::string line; std::getline(in, line);) {
        // A line "A/B=5" gives the key "A/B", the section "A" and the entry "B"; the 5 is dropped.
        const std::string key = line.substr(0, line.find('='));
        const size_t slash = key.find('/');
        const std::string section = key.substr(0, slash), entry = key.substr(slash + 1);
        out << key << "=";
        // The stored kind picks the getter. A number that is missing comes out as -1.
        if (store.GetKind(section, entry) == CProfileStore::Kind::String)
            out << store.GetString(section, entry, "") << "\n";
        else
            out << store.GetInt(section, entry, -1) << "\n";
    }
    // Each line ends in a single line feed, the last one too, so the fixture file must have the
    // same form to compare equal.
    return out.str();
}

// Binary mode keeps the bytes as they are, line ends included. A file that cannot be opened gives
// an empty string.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class AmbiSheetTest : public ::testing::Test {
protected:
    // The temporary home is declared before the board and so exists when the board starts, and it
    // outlives the board at the end.
    AmbiSheetTest() : m_home(true), m_board(120) { m_board.ShowStocks(); }

    // Returns only after the sheet has closed, so each test hands its action to InModal first.
    void OpenSheet() { m_board.Command(cmd::ID_AMBI_PARA); }

    zbtest::CTempDir m_home;
    zbtest::CBordWindow m_board;
};

} // namespace

TEST_F(AmbiSheetTest, PagesCheckThresholdsCandleWidthAndBuffer)
{
    InModal<CProSheetAmbi>([this](CProSheetAmbi& sheet) {
        const std::string strArtefacts = std::string(ZB_BINARY_DIR) + "/tests/app/sheets/artefacts/";
        std::filesystem::create_directories(strArtefacts);
        // Saving as PNG needs this handler. It is added only when no earlier test has done so, and
        // wxImage owns it from then on.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        for (size_t p = 0; p < sheet.GetBookCtrl()->GetPageCount(); ++p) {
            sheet.GetBookCtrl()->SetSelection(p);
            // The picture is taken from the screen rectangle, so the sheet has to be in front.
            sheet.Raise();
            // Ten rounds of 20 ms give each page about 200 ms to paint before it is captured.
            for (int n = 0; n < 10; ++n) {
                wxYield();
                wxMilliSleep(20);
            }
            const wxImage img = ScreenImage(sheet.GetScreenRect());
            EXPECT_TRUE(img.SaveFile(strArtefacts + "ambi-page" + std::to_string(p) + ".png", wxBITMAP_TYPE_PNG));
        }

        CProPageBord& bord = *sheet.m_pPageBord;
        wxTextCtrl* p1 = Edit(&bord, CProPageBord::IDC_THRESHOLD0 + 1);
        const wxString before = p1->GetValue();
        // Thresholds fall from 0 to 7, so threshold 1 must lie between 2 and 0. 99 is above
        // threshold 0: the check refuses it and puts the former text back.
        p1->ChangeValue("99");
        EXPECT_FALSE(bord.CheckThreshold(1));
        EXPECT_EQ(m_board.m_ui.Messages().back(), "区間0以下、区間2以上の値を設定して下さい。");
        EXPECT_EQ(p1->GetValue(), before);
        p1->ChangeValue(Edit(&bord, CProPageBord::IDC_THRESHOLD0)->GetValue()); // equal to threshold 0
        // The limits are inclusive, so a value equal to its neighbour passes.
        EXPECT_TRUE(bord.CheckThreshold(1));
        // The last threshold has no lower neighbour, so its message names only the one above.
        Edit(&bord, CProPageBord::IDC_THRESHOLD0 + 7)->ChangeValue("50");
        EXPECT_FALSE(bord.CheckThreshold(7));
        EXPECT_EQ(m_board.m_ui.Messages().back(), "区間6以下の値を設定して下さい。");

        wxTextCtrl* pBuff = Edit(&bord, CProPageBord::IDC_BUFF);
        // 511 and 10241 lie one step outside the accepted range of 512 to 10240; "x" is no number.
        for (const char* refused : {"511", "10241", "x"}) {
            pBuff->ChangeValue(refused);
            EXPECT_FALSE(bord.CheckBuff()) << refused;
        }
        for (const char* accepted : {"512", "10240"}) {
            pBuff->ChangeValue(accepted);
            EXPECT_TRUE(bord.CheckBuff()) << accepted;
        }
        auto* pHaba = dynamic_cast<wxComboBox*>(sheet.m_pPageChart->FindWindow(CProPageChart::IDC_HABA));
        ASSERT_NE(pHaba, nullptr);
        // Widths run from 3 to 15, which makes 13 choices.
        EXPECT_EQ(pHaba->GetCount(), 13u);
        pHaba->SetValue("2");
        sheet.EndModal(wxID_CANCEL);
    });
    OpenSheet();
    // Values outside 3 to 15 go to the nearer end, so 2 becomes 3 and 16 becomes 15. Text that is
    // no number gives 3, and 7 stays.
    for (const auto& [text, width] : {std::pair{"2", 3}, {"16", 15}, {"x", 3}, {"7", 7}})
        EXPECT_EQ(CAmbiSheetData::ClampHaba(text), width) << text;
}

// The lower bound of each colour band shows whole with the widest threshold above it, as the
// threshold's check writes it back.
TEST_F(AmbiSheetTest, TheBandBoundsShowWholeWithTheWidestThresholds)
{
    InModal<CProSheetAmbi>([](CProSheetAmbi& sheet) {
        CProPageBord& bord = *sheet.m_pPageBord;
        sheet.GetBookCtrl()->SetSelection(sheet.GetBookCtrl()->FindPage(&bord));
        // From the top band down, so that each threshold stays at or below the one above.
        for (int k = 0; k < CAmbiSheetData::kThresholds; ++k) {
            Edit(&bord, CProPageBord::IDC_THRESHOLD0 + k)->ChangeValue("999.99");
            EXPECT_TRUE(bord.CheckThreshold(k)) << k;
        }
        // A second pass, made once all thresholds are final, measures the labels as the checks
        // left them.
        for (int k = 0; k < CAmbiSheetData::kThresholds; ++k) {
            wxWindow* pUpper = bord.FindWindow(CProPageBord::IDC_UPPER0 + k);
            EXPECT_EQ(pUpper->GetLabel().utf8_string(), "+999.99未満～");
            // The text is measured in the label's own font; a wider text than the control would be
            // cut off.
            EXPECT_LE(pUpper->GetTextExtent(pUpper->GetLabel()).x, pUpper->GetSize().x) << k;
        }
        sheet.EndModal(wxID_CANCEL);
    });
    OpenSheet();
}

TEST_F(AmbiSheetTest, OkWritesTheTablesTheSettingsAndTheProfileAndTheBoardFollows)
{
    // The low byte is red: 0x203040 means red 0x40, green 0x30 and blue 0x20. Three different
    // bytes make a swapped channel show in the pixel checks below.
    const CZembraxSettings::Colour crBack = 0x203040;
    InModal<CProSheetAmbi>([&](CProSheetAmbi& sheet) {
        CAmbiSheetData& data = sheet.GetData();
        // The colour is set straight in the sheet's data, while the name, width and buffer go
        // through their controls, so OnOK has to gather both.
        data.m_crBordBack = crBack;
        Edit(sheet.m_pPageGroup, CProPageGroup::kGroupEditIds[3])->ChangeValue(wxString::FromUTF8("自動車"));
        dynamic_cast<wxComboBox*>(sheet.m_pPageChart->FindWindow(CProPageChart::IDC_HABA))->SetValue("16");
        Edit(sheet.m_pPageBord, CProPageBord::IDC_BUFF)->ChangeValue("4096");
        sheet.OnOK();
    });
    OpenSheet();
    const CZembraxSettings& s = m_board.m_pCore->m_settings;
    EXPECT_EQ(s.m_crBordBackCol, crBack);
    // The 16 typed in the sheet is stored as 15, the widest candle allowed.
    EXPECT_EQ(s.m_Rosoku.m_nHaba, 15);
    EXPECT_EQ(s.m_Import.m_nBuff, 4096);
    EXPECT_EQ(m_board.m_pCore->m_strGroupName[3], "自動車");
    EXPECT_EQ(WrittenEntries(), ReadFile(std::string(ZB_SOURCE_DIR) + "/tests/app/sheets/fixtures/entries.txt"));

    // The board must have handled its pending events before its image is read.
    m_board.Settle();
    const wxImage img = m_board.m_pView->GetBordImage();
    const SBordRect cell = CBordLayout::CellRect(0);
    EXPECT_EQ(img.GetRed(cell.left + 4, cell.top + 68), 0x40);
    EXPECT_EQ(img.GetGreen(cell.left + 4, cell.top + 68), 0x30);
    EXPECT_EQ(img.GetBlue(cell.left + 4, cell.top + 68), 0x20);
}

TEST_F(AmbiSheetTest, OkWithAShortGroupTableStoresAllTwentyNames)
{
    {
        // The inner block closes this connection before the sheet opens. The rows from notice 5 up
        // are gone, so OK has to add rows and not merely update them.
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        db.Execute("DELETE FROM [group] WHERE notice >= 5");
    }
    InModal<CProSheetAmbi>([](CProSheetAmbi& sheet) {
        for (int g = 0; g < 20; ++g)
            Edit(sheet.m_pPageGroup, CProPageGroup::kGroupEditIds[g])->ChangeValue(wxString::Format("G%d", g));
        sheet.OnOK();
    });
    OpenSheet();
    CDaoDatabase db;
    db.Open(m_board.m_pCore->m_strMdbPath);
    // Exactly 20 rows means that none is missing and none was added twice; notice 19 is the last
    // of them.
    EXPECT_EQ(db.QueryValue("SELECT count(*) FROM [group]").AsInt64(), 20);
    EXPECT_EQ(db.QueryValue("SELECT [group] FROM [group] WHERE notice = 19").AsString(), "G19");
}

TEST_F(AmbiSheetTest, CancelWritesNothing)
{
    // The whole profile file is kept as text, so a change to any entry would show after Cancel.
    const std::string strProfile = ReadFile(CProfileStore().Path());
    const CZembraxSettings::Colour crBefore = m_board.m_pCore->m_settings.m_crBordBackCol;
    InModal<CProSheetAmbi>([](CProSheetAmbi& sheet) {
        // Two values are changed in the sheet's data and one in a control; Cancel has to drop both
        // kinds.
        sheet.GetData().m_chart.m_strZbcFile1 = "/tmp/other.zbc";
        sheet.GetData().m_crBordBack = 0x010203;
        Edit(sheet.m_pPageGroup, CProPageGroup::kGroupEditIds[0])->ChangeValue("X");
        sheet.EndModal(wxID_CANCEL);
    });
    OpenSheet();
    EXPECT_EQ(ReadFile(CProfileStore().Path()), strProfile);
    EXPECT_EQ(m_board.m_pCore->m_settings.m_crBordBackCol, crBefore);
    EXPECT_NE(m_board.m_pCore->m_settings.m_strZbcFile1, "/tmp/other.zbc");
    CDaoDatabase db;
    db.Open(m_board.m_pCore->m_strMdbPath);
    EXPECT_NE(db.QueryValue("SELECT [group] FROM [group] WHERE notice = 0").AsString(), "X");
}

// A table of the sheet that cannot be read is reported under the command with the database's
// words, and the sheet does not open.
TEST_F(AmbiSheetTest, ATableThatCannotBeReadIsReportedUnderTheCommand)
{
    {
        // The table is dropped in its own block, so this connection is closed before the command
        // reads the tables.
        CDaoDatabase db;
        db.Open(m_board.m_pCore->m_strMdbPath);
        db.Execute("DROP TABLE PortName");
    }
    // Counted beforehand, so that only reports made by the command are judged.
    const size_t nReports = m_board.m_pCore->m_errReporter.m_arrReport.size();
    OpenSheet();   // a sheet that opened would wait here for ever
    const auto& reports = m_board.m_pCore->m_errReporter.m_arrReport;
    // Stops the test here if no report was added, since back() needs a list that is not empty.
    ASSERT_EQ(reports.size(), nReports + 1);
    // One report must carry both the command's name and the name of the table that failed.
    EXPECT_NE(reports.back().find("CZembraxView::OnAmbiPara"), std::string::npos) << reports.back();
    EXPECT_NE(reports.back().find("PortName"), std::string::npos) << reports.back();
}
