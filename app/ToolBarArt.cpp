/*
 * Draws the toolbar's pictures from SVG text held in the program, so no image files are needed. A
 * table pairs each command id with the inner shapes of its picture. PictureSvg finds the row and
 * wraps the shapes in a complete SVG document, and Picture turns that into a bitmap bundle that
 * can be rendered at different sizes. A command without a row gives an empty string and then an
 * empty bundle.
 */
#include "app/ToolBarArt.h"

#include "res/CommandIds.h"

#include <wx/defs.h>

#include <array>

namespace {

// Each picture on a 16 x 16 grid, in the spirit of its command's tooltip.
struct SPicture {
    // The same id the toolbar button carries; it is the only link between a button and its
    // picture.
    int nCommand;
    // Only the shapes, without an svg element around them, since Svg() adds that. The pointer
    // refers to a string literal, so nothing has to be freed.
    const char* pszBody;
};

// Neighbouring literals join into one string without a separator, so a path split over several
// must still read correctly at the seams: the gear's last part starts with a space, or -1.7 and
// 1.4 would run together. The raw strings end at the first closing bracket followed by a quote, so
// an attribute such as a url(...) reference needs a custom delimiter. Many lines lie on half
// units: a stroke one unit wide centred on 1.5 covers 1 to 2, exactly one pixel at size 16. Later
// shapes paint over earlier ones, and what no shape covers stays transparent.
constexpr std::array kPictures{
    // データ収集: a database with an arrow coming in.
    SPicture{cmd::ID_DATA_COLLECT,
             R"(<ellipse cx="8" cy="4.5" rx="5.5" ry="2" fill="#5b8fd0" stroke="#1f4f8f"/>)"
             R"(<path d="M2.5 4.5v7c0 1.1 2.5 2 5.5 2s5.5-.9 5.5-2v-7" fill="#3a72b8" stroke="#1f4f8f"/>)"
             R"(<path d="M8 6.5v5M5.8 9.3 8 11.5l2.2-2.2" fill="none" stroke="#fff" stroke-width="1.4"/>)"},
    // スクリーニング: a magnifier.
    SPicture{cmd::ID_SEARCH,
             R"(<circle cx="6.5" cy="6.5" r="4.3" fill="#d8ecff" stroke="#1f6f3f" stroke-width="1.6"/>)"
             R"(<path d="M9.7 9.7 14.5 14.5" stroke="#1f6f3f" stroke-width="2.4" stroke-linecap="round"/>)"},
    // 騰落率: a magnifier over a rising and a falling arrow.
    SPicture{cmd::ID_SEARCH_RATE,
             R"(<circle cx="6.5" cy="6.5" r="4.6" fill="#fff" stroke="#1f6f3f" stroke-width="1.4"/>)"
             R"(<path d="M4.6 8.5V4.2M3.2 5.6 4.6 4.2 6 5.6" fill="none" stroke="#d02020" stroke-width="1.2"/>)"
             R"(<path d="M8.4 4.5v4.3M7 7.4l1.4 1.4 1.4-1.4" fill="none" stroke="#2050c0" stroke-width="1.2"/>)"
             R"(<path d="M10 10 14.5 14.5" stroke="#1f6f3f" stroke-width="2.2" stroke-linecap="round"/>)"},
    // ﾃｸﾆｶﾙ: an oscillator curve over a chart's axes.
    SPicture{cmd::ID_SEARCH_TECHNICAL,
             R"(<path d="M1.5 1.5v13h13" fill="none" stroke="#404040"/>)"
             R"(<path d="M2.5 10c2-6 3.5-6 5 0s3.5 6 6-3" fill="none" stroke="#1f8f4f" stroke-width="1.6"/>)"},
    // ﾄﾚﾝﾄﾞ: prices with their trend line.
    SPicture{cmd::ID_SEARCH_TREND,
             R"(<path d="M1.5 1.5v13h13" fill="none" stroke="#404040"/>)"
             R"(<path d="M3 12 14 3" stroke="#d07010" stroke-width="1.6"/>)"
             R"(<circle cx="4.5" cy="9" r="1.2" fill="#1f6f3f"/><circle cx="8" cy="9" r="1.2" fill="#1f6f3f"/>)"
             R"(<circle cx="10" cy="5" r="1.2" fill="#1f6f3f"/><circle cx="12.5" cy="6.5" r="1.2" fill="#1f6f3f"/>)"},
    // スクリプト: a page of code.
    SPicture{cmd::ID_SEARCH_SCRIPT,
             R"(<path d="M3 1.5h7l3 3v10H3z" fill="#fff" stroke="#505050"/>)"
             R"(<path d="M7 7 5 9l2 2M9 7l2 2-2 2" fill="none" stroke="#1f6f3f" stroke-width="1.3"/>)"},
    // 登録銘柄: a folder with a star.
    SPicture{cmd::ID_GROUP_BORD,
             R"(<path d="M1.5 4.5V13.5h13V5.5H7.5l-1.5-2h-4z" fill="#f0c040" stroke="#a06000"/>)"
             R"(<path d="M8 6.6l1 2 2.2.3-1.6 1.5.4 2.2-2-1-2 1 .4-2.2-1.6-1.5 2.2-.3z" fill="#c02020"/>)"},
    // 前ページ and 次ページ: arrows to the left and to the right.
    SPicture{cmd::ID_PREV_PAGE, R"(<path d="M11.5 2.5 4.5 8l7 5.5z" fill="#404040"/>)"},
    // オートスライド: pages turning by themselves.
    SPicture{cmd::ID_SLIDE_SHOW,
             R"(<rect x="1.5" y="3.5" width="10" height="9" fill="#fff" stroke="#404040"/>)"
             R"(<rect x="4.5" y="1.5" width="10" height="9" fill="#e8e8e8" stroke="#404040"/>)"
             R"(<path d="M7.5 3.5v5l4-2.5z" fill="#2060b0"/>)"},
    SPicture{cmd::ID_NEXT_PAGE, R"(<path d="M4.5 2.5 11.5 8l-7 5.5z" fill="#404040"/>)"},
    // 全選択, 選択反転, 全選択解除: a board of tiles, all, half or none of them marked.
    SPicture{cmd::ID_SELECT_ALL,
             R"(<path d="M1.5 1.5h13v13h-13z" fill="#3050a0" stroke="#202040"/>)"
             R"(<path d="M1.5 8h13M8 1.5v13" stroke="#fff"/>)"},
    SPicture{cmd::ID_SELECT_INVERT,
             R"(<path d="M1.5 1.5h13v13h-13z" fill="#fff" stroke="#202040"/>)"
             R"(<path d="M1.5 1.5H8V8H1.5zM8 8h6.5v6.5H8z" fill="#3050a0"/>)"
             R"(<path d="M1.5 8h13M8 1.5v13" stroke="#202040"/>)"},
    SPicture{cmd::ID_SELECT_NONE,
             R"(<path d="M1.5 1.5h13v13h-13z" fill="#fff" stroke="#202040"/>)"
             R"(<path d="M1.5 8h13M8 1.5v13" stroke="#202040"/>)"},
    // チャートの整列: windows side by side.
    SPicture{cmd::ID_ARRANGE_CHARTS,
             R"(<rect x="1.5" y="1.5" width="6" height="6" fill="#fff" stroke="#604080"/>)"
             R"(<rect x="8.5" y="1.5" width="6" height="6" fill="#fff" stroke="#604080"/>)"
             R"(<rect x="1.5" y="8.5" width="6" height="6" fill="#fff" stroke="#604080"/>)"
             R"(<rect x="8.5" y="8.5" width="6" height="6" fill="#fff" stroke="#604080"/>)"
             R"(<path d="M2 2h5v1.5H2zM9 2h5v1.5H9zM2 9h5v1.5H2zM9 9h5v1.5H9z" fill="#604080"/>)"},
    // メモ検索: a note and a magnifier.
    SPicture{cmd::ID_SEARCH_MEMO,
             R"(<path d="M1.5 1.5h9v12h-9z" fill="#fff8c0" stroke="#806000"/>)"
             R"(<path d="M3 4h6M3 6.5h6M3 9h4" stroke="#806000"/>)"
             R"(<circle cx="10.5" cy="10" r="2.7" fill="#d8ecff" stroke="#206080" stroke-width="1.2"/>)"
             R"(<path d="M12.5 12 15 14.5" stroke="#206080" stroke-width="1.8" stroke-linecap="round"/>)"},
    // ポートフォリオ: a briefcase.
    SPicture{cmd::ID_TRADE_HISTORY,
             R"(<path d="M6 4.5V3h4v1.5" fill="none" stroke="#602010" stroke-width="1.2"/>)"
             R"(<rect x="1.5" y="4.5" width="13" height="9" rx="1" fill="#b04020" stroke="#602010"/>)"
             R"(<path d="M1.5 8.5h13" stroke="#602010"/><rect x="7" y="7.5" width="2" height="2" fill="#f0c040"/>)"},
    // 環境設定: a gear.
    SPicture{cmd::ID_AMBI_PARA,
             R"(<path d="M7 1h2l.4 2 1.5.7 1.7-1.2 1.4 1.4-1.2 1.7.7 1.5 2 .4v2l-2 .4-.7 1.5 1.2 1.7-1.4 1.4)"
             R"(-1.7-1.2-1.5.7-.4 2H7l-.4-2-1.5-.7-1.7 1.2-1.4-1.4 1.2-1.7-.7-1.5-2-.4V7l2-.4.7-1.5-1.2-1.7)"
             R"( 1.4-1.4 1.7 1.2 1.5-.7z" fill="#707070" stroke="#404040" stroke-width=".6"/>)"
             R"(<circle cx="8" cy="8" r="2.2" fill="#fff" stroke="#404040"/>)"},
    // チャート設定: a candle and a small gear.
    SPicture{cmd::ID_CHART_PARA,
             R"(<path d="M4.5 1v12" stroke="#404040"/><rect x="2.5" y="3.5" width="4" height="7" fill="#d03030" stroke="#802020"/>)"
             R"(<circle cx="11.5" cy="11.5" r="3" fill="#707070" stroke="#404040" stroke-width="1.6" stroke-dasharray="1.2 .9"/>)"
             R"(<circle cx="11.5" cy="11.5" r="1.1" fill="#fff"/>)"},
    // ヘルプ: a question mark in a circle.
    SPicture{cmd::ID_HELP,
             R"(<circle cx="8" cy="8" r="6.8" fill="#3070c0" stroke="#1a4a8a"/>)"
             R"(<path d="M5.8 6.2c0-1.4 1-2.3 2.3-2.3s2.3.8 2.3 2c0 1.7-2.3 1.7-2.3 3.4" fill="none" stroke="#fff" stroke-width="1.6"/>)"
             R"(<circle cx="8.1" cy="11.7" r="1" fill="#fff"/>)"},
};

// Adds the frame that all pictures share, so that size and coordinate system are set in one place.
std::string Svg(const char* pszBody)
{
    // The viewBox ties the shapes to a 16 x 16 grid whatever size is rendered: at 32 pixels each
    // unit becomes two, and the table needs no change. Starting with a std::string lets + append
    // the two character pointers.
    return std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)") +
           pszBody + "</svg>";
}

} // namespace

// Kept apart from Picture, so the text of a picture can be had without making a bitmap.
std::string CToolBarArt::PictureSvg(int nCommand)
{
    // The first row with the id wins, so a second row for the same command would never be shown.
    // The table is short and is searched once per button when the toolbar is built.
    for (const SPicture& picture : kPictures) {
        if (picture.nCommand == nCommand)
            return Svg(picture.pszBody);
    }
    // Empty means that there is no picture; a picture found is never empty, because the svg
    // element is always added.
    return {};
}

// Accepts any command id; an unknown one gives a bundle whose IsOk() is false rather than an
// error.
wxBitmapBundle CToolBarArt::Picture(int nCommand)
{
    const std::string strSvg = PictureSvg(nCommand);
    // The empty case is settled first, so the SVG parser isn't given an empty text. The size is
    // the bundle's default and matches the 16 x 16 the main window sets for its toolbar; larger
    // bitmaps for a denser screen are drawn from the shapes instead of being stretched. The parser
    // works on its own copy, so the local string may go afterwards.
    return strSvg.empty() ? wxBitmapBundle() : wxBitmapBundle::FromSVG(strSvg.c_str(), wxSize(16, 16));
}
