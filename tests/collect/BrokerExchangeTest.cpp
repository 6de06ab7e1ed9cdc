// The exchange with the broker tool through command 32902 on the main window, over synthetic
// files built from the record layouts: the dialog's states for tool versions 5 and 6, the board
// written with the program's current market names, an overwrite that has nothing to write, a
// board-3 page of 12 stocks read onto the board, reading with append, and the page limit.
#include "board/BordWindow.h"
#include "board/InModal.h"
#include "collect/DLJExchange.h"
#include "collect/DLJShareFunc.h"
#include "collect/MsFileBuilder.h"
#include "collect/TorokiMeigara.h"
#include "collect/ZAJP3023Dat2.h"
#include "collect/broker/DlgDLJUtili2.h"
#include "core/ErrorReporter.h"
#include "res/CommandIds.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <iterator>

using zbtest::BuildBoards;
using zbtest::BuildToroki;

namespace {

// Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an empty
// string, so a comparison of two reads means something only when the file was there for the first.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The temporary stream closes at the end of the statement, so the
// bytes are written out before the next statement runs a command on the file.
void WriteAll(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Selects a radio button as a click does, with its event.
void Choose(wxWindow& dlg, int nId)
{
    // The lookup is not checked: nId has to be the id of a radio button that exists in dlg.
    auto* pRadio = static_cast<wxRadioButton*>(dlg.FindWindow(nId));
    pRadio->SetValue(true);
    // SetValue sends no event in wxWidgets, so without this one the dialog's handlers would not
    // run and the controls that depend on the choice would keep their old state.
    wxCommandEvent select(wxEVT_RADIOBUTTON, nId);
    select.SetEventObject(pRadio);
    pRadio->GetEventHandler()->ProcessEvent(select);
}

bool Enabled(wxWindow& dlg, int nId) { return dlg.FindWindow(nId)->IsEnabled(); }
wxSpinCtrl& Spin(wxWindow& dlg) { return *static_cast<wxSpinCtrl*>(dlg.FindWindow(CDlgDLJUtili2::IDC_SPIN)); }

// Starts each test with an empty tool folder and version 6 settings; tests for version 5 call
// SetMSPath again before their command. The usual order is to write the tool's file, arrange the
// board with ShowCodes, run Exchange, and then look at the file, the board or the messages.
class BrokerExchangeTest : public ::testing::Test {
protected:
    BrokerExchangeTest() : m_home(true), m_board(40)
    {
        // The folder must exist before a command runs: with a missing one the command asks about
        // the settings instead of opening the dialog.
        std::filesystem::create_directory(Folder());
        CDLJShareFunc::SetMSPath(Folder(), "6.1.0.0");
    }
    std::string Folder() const { return m_home.File("ms"); }
    std::string FilePath(const std::string& name) const { return Folder() + "/" + name; }

    // The board shows these codes in this order; market names as the program stores them.
    void ShowCodes(const std::vector<std::string>& codes)
    {
        // Comes first because the wanted entries are picked from what it puts into m_BordData,
        // which brings their names and markets along.
        m_board.ShowStocks();
        std::vector<CDownData>& bord = m_board.m_pDoc->m_BordData;
        // Collected apart from the board: writing straight into bord could overwrite an entry that
        // a later code still has to find there.
        std::vector<CDownData> shown;
        for (const std::string& code : codes) {
            const auto it = std::find_if(bord.begin(), bord.end(), [&](const CDownData& e) { return e.m_code == code; });
            // A code the board doesn't have becomes a default entry that carries nothing but the
            // code.
            CDownData entry = it != bord.end() ? *it : CDownData();
            entry.m_code = code;
            shown.push_back(entry);
        }
        // The vector keeps its size and the places after the last code are blanked. There must not
        // be more codes than places, since the rest would be dropped here while m_NameCount still
        // counted them.
        for (size_t n = 0; n < bord.size(); ++n)
            bord[n] = n < shown.size() ? shown[n] : CDownData();
        m_board.m_pDoc->m_NameCount = static_cast<int>(codes.size());
    }
    // Reads as many entries as m_NameCount says, because the vector is longer than the list shown
    // and its tail is blank.
    std::vector<std::string> BoardCodes() const
    {
        std::vector<std::string> codes;
        for (int n = 0; n < m_board.m_pDoc->m_NameCount; ++n)
            codes.push_back(m_board.m_pDoc->m_BordData[n].m_code);
        return codes;
    }
    // Runs one exchange through the command: kind, number (1 based), direction, method.
    void Exchange(int nKind, int nNumber, int nDirection, int nMethod)
    {
        // Handed over before the command is sent, since Command does not return while the modal
        // dialog is open. The action runs inside that call and takes its numbers by copy.
        InModal<CDlgDLJUtili2>([=](CDlgDLJUtili2& d) {
            Choose(d, CDlgDLJUtili2::kKindIds[static_cast<size_t>(nKind)]);
            // Kinds count from 0 and numbers from 1, so Exchange(3, 3, 1, 0) picks kKindIds[3] and
            // kNumberIds[2], then reading from the tool with overwrite.
            Choose(d, CDlgDLJUtili2::kNumberIds[static_cast<size_t>(nNumber - 1)]);
            Choose(d, nDirection == 0 ? CDlgDLJUtili2::IDC_TO_MS : CDlgDLJUtili2::IDC_FROM_MS);
            Choose(d, nMethod == 0 ? CDlgDLJUtili2::IDC_OVERWRITE : CDlgDLJUtili2::IDC_APPEND);
            d.OnStart();
            // Ends the modal loop so that Command can return. What the exchange did has already
            // happened in OnStart, so the cancel result takes nothing back.
            d.EndModal(wxID_CANCEL);
        });
        m_board.Command(cmd::ID_BROKER_EXCHANGE);
    }
    // Reads the file anew from disk and gives "code/market" for each stock. nGroup counts from 0,
    // so registration number 1 in the dialog is group 0 here.
    std::vector<std::string> GroupCodes(const std::string& file, int nGroup)
    {
        CTorokiMeigara toroki(FilePath(file), "6", m_reporter);
        // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
        // After a failed read the test is marked as failed and the loop still runs.
        EXPECT_TRUE(toroki.DataRead());
        std::vector<std::string> codes;
        std::string code, name, market;
        for (int n = 0; toroki.GetSymbol(nGroup, n, code, name, market); ++n)
            codes.push_back(code + "/" + market);
        return codes;
    }

    // Declared first and so destroyed last, after the board window that works on files inside it.
    zbtest::CTempDir m_home;
    zbtest::CBordWindow m_board;
    CErrorReporter m_reporter;
};

} // namespace

// For kinds 1 to 5 the expected index is (kind - 1) * 10 + (n - 1): kind 3, number 3 gives 22 and
// kind 5, number 3 gives 42. Kinds 0 and 6 use n - 1 alone. For kind 6 the my-page number less one
// goes into the file name, so page 1 gives ESJP9000 and page 15 gives ESJP91400.
TEST(BrokerTargets, KindNumberAndVersionChooseFileAndIndex)
{
    struct SCase {
        int nKind, n, nMyPage, nMajor;
        bool bValid, bRegist;
        const char* pszFile;
        int nIndex;
        bool bSecond;
    };
    const SCase cases[] = {
        {0, 1, 1, 5, true, true, "ESJP3005.dat2", 0, false},
        {6, 2, 1, 6, true, true, "ESJP9000.dat2", 1, false},
        {6, 10, 15, 6, true, true, "ESJP91400.dat2", 9, false},
        {1, 1, 1, 5, true, false, "ZAJP3023.dat2", 0, false},
        {3, 3, 1, 5, true, false, "ZAJP3023.dat2", 22, false},
        {5, 3, 1, 6, true, false, "ZAJP3023.dat2", 42, true},
        {4, 1, 1, 5, false, false, "ZAJP3023.dat2", 30, false},
    };
    for (const SCase& c : cases) {
        const CDLJExchange::STarget t = CDLJExchange::Target(c.nKind, c.n, c.nMyPage, c.nMajor);
        EXPECT_EQ(t.m_bValid, c.bValid) << c.nKind << "/" << c.n;
        // An invalid target is compared by its flag alone, so the file name and index 30 in the
        // last row are not checked.
        if (!c.bValid)
            continue;
        EXPECT_EQ(t.m_bRegistFile, c.bRegist);
        EXPECT_EQ(t.m_strFile, c.pszFile);
        EXPECT_EQ(t.m_nIndex, c.nIndex);
        EXPECT_EQ(t.m_bSecondFormat, c.bSecond);
    }
}

TEST_F(BrokerExchangeTest, DialogFollowsTheToolVersion)
{
    // Version 5 is written with commas and version 6 with dots; both forms have to yield the major
    // number. Set before the command, because the dialog takes its first state from it.
    CDLJShareFunc::SetMSPath(Folder(), "5, 2, 0, 3");
    InModal<CDlgDLJUtili2>([](CDlgDLJUtili2& d) {
        EXPECT_FALSE(Enabled(d, CDlgDLJUtili2::kKindIds[4]));
        EXPECT_FALSE(Enabled(d, CDlgDLJUtili2::kKindIds[5]));
        EXPECT_EQ(Spin(d).GetMax(), 10);
        // The my-page number belongs to kind 6, so it is disabled for the kind selected at opening
        // and again as soon as another kind is chosen.
        EXPECT_FALSE(Spin(d).IsEnabled());
        Choose(d, CDlgDLJUtili2::kKindIds[6]);
        EXPECT_TRUE(Spin(d).IsEnabled());
        Choose(d, CDlgDLJUtili2::kKindIds[3]);
        EXPECT_FALSE(Spin(d).IsEnabled());

        // The version edited in the dialog: five boards and 15 my-page files.
        static_cast<wxTextCtrl*>(d.FindWindow(CDlgDLJUtili2::IDC_VERSION))->SetValue("6.1.0.0");
        // Saving has to refresh the open dialog: kind 5 becomes available and the limit goes from
        // 10 to 15 without opening it again.
        EXPECT_TRUE(d.OnSaveSettings());
        EXPECT_TRUE(Enabled(d, CDlgDLJUtili2::kKindIds[5]));
        EXPECT_EQ(Spin(d).GetMax(), 15);
        Choose(d, CDlgDLJUtili2::kKindIds[6]);
        EXPECT_TRUE(Spin(d).IsEnabled());
        Choose(d, CDlgDLJUtili2::kKindIds[5]);
        EXPECT_FALSE(Spin(d).IsEnabled());
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_BROKER_EXCHANGE);
    std::string folder, version;
    // Read back after the dialog ended with cancel, which shows that OnSaveSettings itself stores
    // the version.
    ASSERT_TRUE(CDLJShareFunc().GetMSPath(folder, version));
    EXPECT_EQ(version, "6.1.0.0");
}

// Without usable settings the command asks once, in one box that says what is missing, whether
// to set them: No opens nothing, Yes opens the dialog where they are set.
TEST_F(BrokerExchangeTest, MissingSettingsAreOneQuestionThatOpensTheDialogOnYes)
{
    // The first row lacks both settings and yet expects the folder text alone: the folder is
    // reported before the version, and one box names one problem.
    const struct {
        const char* what;
        std::string folder, version;
        std::string told;
    } kCases[] = {
        {"nothing set", "", "", "MarketSpeedのデータフォルダが設定されていません。"},
        {"a folder that is gone", m_home.File("gone"), "6", "MarketSpeedのデータフォルダが見つかりません。\n" + m_home.File("gone")},
        {"no version", Folder(), "", "MarketSpeedのバージョンが設定されていません。"},
    };
    const std::string question = "\n\nMarketSpeedのデータフォルダとバージョンを設定しますか？";
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        CDLJShareFunc::SetMSPath(c.folder, c.version);
        // The message log grows over all the cases, so each case counts from where it starts.
        const size_t nBefore = m_board.m_ui.Messages().size();
        m_board.Command(cmd::ID_BROKER_EXCHANGE);   // "no" is the default answer
        const std::vector<std::string> shown = m_board.m_ui.Messages();
        ASSERT_EQ(shown.size(), nBefore + 1);
        EXPECT_EQ(shown.back(), c.told + question);
        // The mask removes the icon and default-button bits, leaving the set of buttons to
        // compare.
        EXPECT_EQ(m_board.m_ui.Entries().back().style & MB_TYPEMASK, MB_YESNO);

        // Serves the one question of the next command. The total of nBefore + 2 below is then the
        // "no" question and this one, with no further box from the dialog.
        m_board.m_ui.QueueAnswer(IDYES);
        bool bOpened = false;
        InModal<CDlgDLJUtili2>([&](CDlgDLJUtili2& d) {
            bOpened = true;
            d.EndModal(wxID_CANCEL);
        });
        m_board.Command(cmd::ID_BROKER_EXCHANGE);
        EXPECT_TRUE(bOpened);
        EXPECT_EQ(m_board.m_ui.Messages().size(), nBefore + 2);
    }

    // Set in the dialog, they are the tool's from then on.
    CDLJShareFunc::SetMSPath("", "");
    m_board.m_ui.QueueAnswer(IDYES);
    InModal<CDlgDLJUtili2>([this](CDlgDLJUtili2& d) {
        // Folder() is a UTF-8 string, and a plain conversion to wxString would go by the current
        // locale.
        static_cast<wxTextCtrl*>(d.FindWindow(CDlgDLJUtili2::IDC_FOLDER))->SetValue(wxString::FromUTF8(Folder()));
        static_cast<wxTextCtrl*>(d.FindWindow(CDlgDLJUtili2::IDC_VERSION))->SetValue("6.1.0.0");
        EXPECT_TRUE(d.OnSaveSettings());
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_BROKER_EXCHANGE);
    std::string folder, version;
    EXPECT_TRUE(CDLJShareFunc().GetMSPath(folder, version));
    EXPECT_EQ(folder, Folder());
}

TEST_F(BrokerExchangeTest, WritingTakesCurrentMarketNamesAndNeverEmptiesAGroupSilently)
{
    // Group 1 starts with two stocks that are not on the board, so an overwrite that merely added
    // would leave 9001 and 9002 in the result.
    WriteAll(FilePath("ESJP3005.dat2"), BuildToroki({{"G1", 1, {"9001", "9002"}}, {"G2", 0, {}}}));
    ShowCodes({"NIKKEI_AVE", "1000", "1001", "1002", "1003"});
    // Entry 1 is stock 1000. Of the five codes the index is left out without a word, 1000 is named
    // in the message for its market, and 1001 to 1003 are registered, hence 3 and 1 in the text.
    m_board.m_pDoc->m_BordData[1].m_market = "名証";
    Exchange(0, 1, 0, 0);
    EXPECT_EQ(GroupCodes("ESJP3005.dat2", 0), (std::vector<std::string>{"1001/東証", "1002/東証", "1003/東証"}));
    EXPECT_EQ(m_board.m_ui.Messages().back(),
              "データを追加しました。\n(3銘柄を登録しました)\n\nMarketSpeedに無い市場の1銘柄は登録しませんでした:\n"
              "1000 トヨタ自動車0 (名証)");

    // Nothing the tool can take: the group keeps its stocks and the file its bytes.
    const std::string before = ReadAll(FilePath("ESJP3005.dat2"));
    ShowCodes({"TOPIX", "1000"});
    // Set again because ShowCodes has just rebuilt the entries. With an index and a stock of a
    // foreign market, nothing remains to register.
    m_board.m_pDoc->m_BordData[1].m_market = "名証";
    Exchange(0, 1, 0, 0);
    EXPECT_EQ(ReadAll(FilePath("ESJP3005.dat2")), before);
    // rfind with position 0 tests for a prefix, so the rest of the message may differ.
    EXPECT_EQ(m_board.m_ui.Messages().back().rfind("追加できる銘柄がありませんでした。", 0), 0u);

    // Appending stocks already there writes nothing either.
    ShowCodes({"1001", "1002"});
    Exchange(0, 1, 0, 1);
    EXPECT_EQ(ReadAll(FilePath("ESJP3005.dat2")), before);

    // A registration number beyond the file's groups is refused with its message alone.
    Exchange(0, 3, 0, 0);
    // The file has two groups, so number 3 would be index 2, one past the last.
    EXPECT_EQ(m_board.m_ui.Messages().back(), "登録番号3はデータファイルにありません(登録数:2)。");
    EXPECT_EQ(ReadAll(FilePath("ESJP3005.dat2")), before);
}

TEST_F(BrokerExchangeTest, TheThirtyFirstStockOfABoardOnePageStopsAtTheLimit)
{
    CDLJShareFunc::SetMSPath(Folder(), "5, 2, 0, 3");
    WriteAll(FilePath("ZAJP3023.dat2"), BuildBoards(3, {}, false));
    std::vector<std::string> codes;
    // Codes 1000 to 1030 make 31 stocks, one more than a page takes.
    for (int i = 0; i < 31; ++i)
        codes.push_back(std::to_string(1000 + i));
    ShowCodes(codes);
    Exchange(1, 1, 0, 0);
    const std::vector<std::string> shown = m_board.m_ui.Messages();
    // Has to stop the test here: with fewer than two messages the unsigned size() - 2 below would
    // wrap around.
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "登録できる銘柄数は30です。これ以上は無視されます。");
    EXPECT_EQ(shown.back(), "データを追加しました。\n(30銘柄を登録しました)");
    // Gets no path, so it finds the file through the folder set with SetMSPath.
    CZAJP3023Dat2_2 file(m_reporter);
    ASSERT_TRUE(file.DataRead());
    EXPECT_EQ(file.StockCount(0), 30);
}

TEST_F(BrokerExchangeTest, ABoardThreePageOfTwelveStocksComesOntoTheBoardAsNine)
{
    CDLJShareFunc::SetMSPath(Folder(), "5, 2, 0, 3");
    std::vector<std::vector<std::string>> pages(30);
    // Page 22 is what kind 3, number 3 addresses: (3 - 1) * 10 + (3 - 1). It gets the codes 1010
    // to 1021, of which 1019 to 1021 are the three left out.
    for (int i = 0; i < 12; ++i)
        pages[22].push_back(std::to_string(1010 + i));
    WriteAll(FilePath("ZAJP3023.dat2"), BuildBoards(3, pages, false));
    ShowCodes({"1000", "1001"});
    // Makes the board look like a group's, so that the checks below can see the title replaced and
    // the group flag cleared by the reading.
    m_board.m_pDoc->m_strBordTitle = "[ｸﾞﾙｰﾌﾟ:1] G";
    m_board.m_pDoc->m_bGroupBord = true;
    Exchange(3, 3, 1, 0);
    EXPECT_EQ(BoardCodes(), (std::vector<std::string>{"1010", "1011", "1012", "1013", "1014", "1015", "1016", "1017",
                                                      "1018"}));
    EXPECT_EQ(m_board.m_pDoc->m_BordData[0].m_name, "株10");
    EXPECT_EQ(m_board.m_ui.Messages().back(),
              "登録されている12銘柄のうち、読み込めるのは9銘柄までです。\n残りの3銘柄は読み込みませんでした。");
    EXPECT_EQ(m_board.m_pDoc->m_strBordTitle, "MSのデータ");
    EXPECT_FALSE(m_board.m_pDoc->m_bGroupBord);
    EXPECT_EQ(m_board.m_pDoc->m_nPage, 0);

    // A damaged file keeps the board as it was, overwrite or not.
    WriteAll(FilePath("ZAJP3023.dat2"), BuildBoards(3, pages, false).substr(0, 500));
    // The board still holds the nine stocks just read. Reading with overwrite must get through the
    // file before it clears them, or this would leave an empty board.
    Exchange(3, 3, 1, 0);
    EXPECT_EQ(BoardCodes().size(), 9u);
    EXPECT_EQ(m_board.m_pDoc->m_BordData[0].m_code, "1010");
}

TEST_F(BrokerExchangeTest, ReadingWithAppendSkipsStocksOnTheBoardAndUnknownCodes)
{
    // My page 2 is file ESJP9100 and number 2 is group B. Its four codes cover a stock already on
    // the board (1019), an unknown one (9999) and two new ones.
    WriteAll(FilePath("ESJP9100.dat2"), BuildToroki({{"A", 0, {}}, {"B", 2, {"1019", "1025", "9999", "1026"}}}));
    std::vector<std::string> codes;
    for (int i = 0; i < 20; ++i)
        codes.push_back(std::to_string(1000 + i));
    ShowCodes(codes);
    InModal<CDlgDLJUtili2>([](CDlgDLJUtili2& d) {
        // Exchange does not set the my-page number, so the steps are spelled out here. The kind
        // comes first because it enables the spin control.
        Choose(d, CDlgDLJUtili2::kKindIds[6]);
        Spin(d).SetValue(2);
        Choose(d, CDlgDLJUtili2::kNumberIds[1]);
        Choose(d, CDlgDLJUtili2::IDC_FROM_MS);
        Choose(d, CDlgDLJUtili2::IDC_APPEND);
        d.OnStart();
        d.EndModal(wxID_CANCEL);
    });
    m_board.Command(cmd::ID_BROKER_EXCHANGE);
    const std::vector<std::string> board = BoardCodes();
    // 20 stocks on the board plus 1025 and 1026. The new ones follow the old in file order, and
    // 1019 stays where it was at index 19.
    ASSERT_EQ(board.size(), 22u);
    EXPECT_EQ(board[19], "1019");
    EXPECT_EQ(board[20], "1025");
    EXPECT_EQ(board[21], "1026");
}
