// Numeric command and control identifiers of the main window, its menus, toolbar and bars.
// Controls keep the program's long-standing numbers. Commands were numbered from 32768 up,
// beyond the toolkit's limit for menu identifiers (0x7FFF), so each command's identifier is
// its long-standing number less kCommandBase. The framework's own commands (new, open,
// print, about, exit) use the toolkit's identifiers.
#pragma once

namespace cmd {

inline constexpr int kCommandBase = 20000;
constexpr int Command(int nNumber) { return nNumber - kCommandBase; }

// Main window commands.
inline constexpr int ID_ARRANGE_CHARTS = Command(32805);
inline constexpr int ID_SLIDE_SHOW = Command(32808);
inline constexpr int ID_PREV_PAGE = Command(32811);
inline constexpr int ID_NEXT_PAGE = Command(32904);
inline constexpr int ID_AMBI_PARA = Command(32801);     // general settings sheet
inline constexpr int ID_CHART_PARA = Command(32802);    // chart defaults sheet
inline constexpr int ID_COLLECT_CHARTS = Command(32822);
inline constexpr int ID_COMPACT_DATABASE = Command(32836);
inline constexpr int ID_CSV_CHART = Command(32837);
inline constexpr int ID_DELETE_DATA = Command(32838);
inline constexpr int ID_CORRECT_DATA = Command(32839);
inline constexpr int ID_DAYTIME = Command(32841);
inline constexpr int ID_DB_DELL = Command(32843);
inline constexpr int ID_SPLIT_SEARCH = Command(32848);
inline constexpr int ID_GROUP_BORD = Command(32862);
inline constexpr int ID_HELP = Command(32872);
inline constexpr int ID_DATA_COLLECT = Command(32882);
inline constexpr int ID_CSV_IMPORT = Command(32884);
inline constexpr int ID_BROKER_EXCHANGE = Command(32902);
inline constexpr int ID_PASTE_NEW = Command(32914);
inline constexpr int ID_LIST_EXCHANGE = Command(32915);
inline constexpr int ID_TRADE_HISTORY = Command(32917);
inline constexpr int ID_RSS = Command(32951);
inline constexpr int ID_SEARCH = Command(32953);
inline constexpr int ID_SEARCH_MEMO = Command(32955);
inline constexpr int ID_SEARCH_SCRIPT = Command(32956);
inline constexpr int ID_SEARCH_TECHNICAL = Command(32957);
inline constexpr int ID_SEARCH_RATE = Command(32958);
inline constexpr int ID_SEARCH_TREND = Command(32959);
inline constexpr int ID_SELECT_ALL = Command(32960);
inline constexpr int ID_SELECT_NONE = Command(32986);
inline constexpr int ID_SELECT_INVERT = Command(32987);
inline constexpr int ID_HISTORICAL = Command(33006);
inline constexpr int ID_PASTE_ADD = Command(33012);

// Status bar panes' sizing samples.
inline constexpr int ID_INDICATOR_TITLE = Command(32878);
inline constexpr int ID_INDICATOR_PAGE = Command(32877);

// Controls of the main window's dialog bar (template 207).
inline constexpr int IDC_CHANGE_BASIS = 1933;
inline constexpr int IDC_CODE_EDIT = 2392;
inline constexpr int IDC_CODE_SEARCH = 1621;
inline constexpr int IDC_NAME_EDIT = 2487;
inline constexpr int IDC_NAME_SEARCH = 1663;
inline constexpr int IDC_ADD_PASTE = 1845;
inline constexpr int IDD_MAIN_BAR = 207;

// Chart dialog bar (template 172) scroll buttons.
inline constexpr int IDC_BAR_LEFT = 1656;
inline constexpr int IDC_BAR_RIGHT = 1683;

} // namespace cmd
