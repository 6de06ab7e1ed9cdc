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

// Board view commands of the stock popup and the selection popup.
inline constexpr int ID_DAILY_CHART = Command(32819);
inline constexpr int ID_DAILY_CHART_SEL = Command(32820);
inline constexpr int ID_MONTHLY_CHART = Command(32827);
inline constexpr int ID_MONTHLY_CHART_SEL = Command(32828);
inline constexpr int ID_WEEKLY_CHART = Command(32830);
inline constexpr int ID_WEEKLY_CHART_SEL = Command(32831);
inline constexpr int ID_COPY_NAME = Command(32832);
inline constexpr int ID_COPY_CODE = Command(32833);
inline constexpr int ID_CO_INFO = Command(32835);
inline constexpr int ID_GROUP_DEL_UPDATE = Command(32942);
inline constexpr int ID_SEL_ALL_DEL = Command(32981);
inline constexpr int ID_SEL_COPY = Command(32982);
inline constexpr int ID_SEL_BORD_DEL = Command(32983);
inline constexpr int ID_INSERT_PASTE = Command(33013);
inline constexpr int ID_SEL_BORD_MOVE = Command(33047);

// The stock popup's own items: web links, the document search, favourites, the new-window
// option and nothing else; every other item of that popup belongs to the view that shows it.
inline constexpr int ID_LINK_QUOTE_PORTAL = Command(33007);
inline constexpr int ID_LINK_QUOTE_RAKUTEN = Command(32880);
inline constexpr int ID_LINK_QUOTE_NIKKEI = Command(32906);
inline constexpr int ID_LINK_QUOTE_REUTERS = Command(32945);
inline constexpr int ID_EDINET_SECURITIES = Command(33074);
inline constexpr int ID_EDINET_HOLDINGS = Command(33075);
inline constexpr int ID_EDINET_OTHERS = Command(33076);
inline constexpr int ID_LINK_NEWS_PORTAL = Command(33009);
inline constexpr int ID_LINK_NEWS_RAKUTEN = Command(32881);
inline constexpr int ID_LINK_NEWS_REUTERS = Command(32944);
inline constexpr int ID_LINK_NEWS_NIKKEI = Command(32905);
inline constexpr int ID_LINK_NEWS_SEARCH = Command(33010);
inline constexpr int ID_LINK_GOOGLE_NEWS = Command(32861);
inline constexpr int ID_LINK_GOOGLE_WEB = Command(33069);
inline constexpr int ID_LINK_PROFILE_PORTAL = Command(33008);
inline constexpr int ID_LINK_PROFILE_RAKUTEN = Command(32879);
inline constexpr int ID_LINK_FINANCE_RAKUTEN = Command(32883);
inline constexpr int ID_LINK_RATING_IFIS = Command(32920);
inline constexpr int ID_LINK_RATING_RAKUTEN = Command(32919);
inline constexpr int ID_LINK_BOARD_PORTAL = Command(33005);
inline constexpr int kFavorite[3] = {Command(33001), Command(33002), Command(33003)};
inline constexpr int ID_NEW_BROWSER = Command(32908);

// The twenty group commands, by group number 0 to 19: register the stock under the mouse,
// register the selection, remove the selection, and call the group onto the board.
inline constexpr int kRegistToGroup[20] = {
    Command(32922), Command(32923), Command(32934), Command(32935), Command(32936), Command(32937), Command(32938),
    Command(32939), Command(32940), Command(32941), Command(32924), Command(32925), Command(32926), Command(32927),
    Command(32928), Command(32929), Command(32930), Command(32931), Command(32932), Command(32933)};
inline constexpr int kSelAllAdd[20] = {
    Command(32961), Command(32962), Command(32973), Command(32974), Command(32975), Command(32976), Command(32977),
    Command(32978), Command(32979), Command(32980), Command(32963), Command(32964), Command(32965), Command(32966),
    Command(32967), Command(32968), Command(32969), Command(32970), Command(32971), Command(32972)};
inline constexpr int kSelDell[20] = {
    Command(33015), Command(33016), Command(33017), Command(33029), Command(33030), Command(33031), Command(33032),
    Command(33033), Command(33034), Command(33035), Command(33036), Command(33037), Command(33028), Command(33038),
    Command(33039), Command(33040), Command(33041), Command(33042), Command(33043), Command(33044)};
constexpr int GroupCall(int nGroup) { return Command(33049 + nGroup); }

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

// The headline window: its opener in the main window's 日中モード submenu, and its own menu.
inline constexpr int ID_HEADLINE_WINDOW = Command(33090);
inline constexpr int ID_DAYTIME_END = Command(32813);
inline constexpr int ID_DAYTIME_START = Command(32817);
inline constexpr int ID_DAYTIME_STOP = Command(32809);
inline constexpr int ID_DAYTIME_SETTINGS = Command(32816);

} // namespace cmd
