// Command identifiers of the chart windows: the chart menu, its toolbar and keys, and the
// view's context menus. Numbered as the main window's commands (res/CommandIds.h): the
// long-standing number less cmd::kCommandBase. Printing (Ctrl+P prints at once, the menu's
// item previews) and closing use the toolkit's ids.
#pragma once

#include "res/CommandIds.h"

namespace cmd {

// ---- the chart document's commands (chart list, period, display, scale, export, board)
inline constexpr int ID_CHART_PREV = Command(32810);
inline constexpr int ID_CHART_NEXT = Command(32903);
inline constexpr int ID_ALL_CHARTS_PREV = Command(33083);   // Shift+Backspace
inline constexpr int ID_ALL_CHARTS_NEXT = Command(33084);   // Shift+Space
inline constexpr int ID_CHART_SLIDE_SHOW = Command(32807);
inline constexpr int ID_CHART_DAY = Command(32840);
inline constexpr int ID_CHART_WEEK = Command(33004);
inline constexpr int ID_CHART_MONTH = Command(32897);
inline constexpr int ID_PERIOD_CYCLE = Command(32826);
inline constexpr int ID_SHOW_CANDLES = Command(32947);
inline constexpr int ID_SHOW_CLOSE_LINE = Command(32889);
inline constexpr int ID_SHOW_AVERAGES = Command(32874);
inline constexpr int ID_SHOW_BOLLINGER = Command(32814);
inline constexpr int ID_SHOW_PIVOT = Command(32916);
inline constexpr int ID_SHOW_ICHIMOKU = Command(32873);
inline constexpr int ID_SHOW_VOLUME = Command(32999);
inline constexpr int ID_SHOW_VOLUME_AVERAGES = Command(32875);
inline constexpr int ID_VOLUME_SHARES = Command(32985);
inline constexpr int ID_VOLUME_VALUE = Command(32984);
inline constexpr int ID_VOLUME_CYCLE = Command(33000);
inline constexpr int ID_SPLIT_ADJUST = Command(32818);
inline constexpr int ID_AUTO_SCALE = Command(32954);
inline constexpr int ID_RESCALE = Command(32921);
inline constexpr int ID_SCALE_UP = Command(32829);
inline constexpr int ID_SCALE_DOWN = Command(32821);
inline constexpr int ID_SHOW_CROSS = Command(32988);
inline constexpr int ID_SHOW_TOOLTIP = Command(32989);
inline constexpr int ID_SCRIPT_ON = Command(32996);
inline constexpr int ID_SCRIPT_FILE = Command(32997);
inline constexpr int ID_SCRIPT_DEBUG = Command(33100);
inline constexpr int ID_SAVE_DRAWINGS = Command(32849);
inline constexpr int ID_EXPORT_SERIES = Command(32857);
inline constexpr int ID_AREA_DEFAULT = Command(32803);
inline constexpr int ID_COPY_LIST_REPLACE = Command(32823);
inline constexpr int ID_COPY_LIST_APPEND = Command(32824);
inline constexpr int ID_LIST_REMOVE = Command(32825);

// ---- the view's commands
inline constexpr int ID_SAVE_AREA_SETTINGS = Command(32804);
inline constexpr int ID_COMPARE_CHART = Command(32834);
inline constexpr int ID_SCRIPT_WIZARD = Command(32998);
inline constexpr int ID_DRAW_OFF = Command(32852);
inline constexpr int ID_DRAW_LINE = Command(32858);
inline constexpr int ID_DRAW_TEXT = Command(32854);
inline constexpr int ID_DRAW_CYCLE = Command(32853);
inline constexpr int ID_DRAW_LINE_BOLD = Command(32859);
inline constexpr int ID_DRAW_LINE_COLOUR = Command(32860);
inline constexpr int ID_DRAW_DELETE_SELECTED = Command(32850);
inline constexpr int ID_DRAW_DELETE_ALL = Command(32851);
inline constexpr int ID_DRAW_DELETE_LINES = Command(32891);
inline constexpr int ID_DRAW_DELETE_TEXTS = Command(32993);
inline constexpr int ID_PAGE_OLDER = Command(33087);        // PageDown
inline constexpr int ID_PAGE_NEWER = Command(33089);        // PageUp
inline constexpr int ID_ALL_PAGE_OLDER = Command(33088);    // Shift+PageDown
inline constexpr int ID_ALL_PAGE_NEWER = Command(33090);    // Shift+PageUp
inline constexpr int ID_SPLIT_VIEW = Command(33085);        // Insert
inline constexpr int ID_ALL_SPLIT_VIEW = Command(33086);    // Shift+Insert
inline constexpr int ID_ALL_DAY = Command(33095);           // Shift+D
inline constexpr int ID_ALL_WEEK = Command(33093);          // Shift+W
inline constexpr int ID_ALL_MONTH = Command(33097);         // Shift+M

} // namespace cmd
