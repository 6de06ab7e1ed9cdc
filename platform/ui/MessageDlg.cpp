/*
 * Builds a modal message box whose text is fitted to the screen before the window gets its size.
 * The constructor makes the icon and the buttons first, because the room left for the text depends
 * on their sizes; the text is then wrapped to that width and, if still too tall, put in a
 * scrolling pane. Buttons, Esc and the close box all finish through EndModal, whose value Run
 * returns.
 */
#include "platform/ui/MessageDlg.h"

#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"
#include "platform/ui/ScreenMetrics.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <gtk/gtk.h>

#include <algorithm>

namespace {

wxArtID IconArt(int nIcon)
{
    switch (nIcon) {
    case MB_ICONERROR: return wxART_ERROR;
    case MB_ICONWARNING: return wxART_WARNING;
    case MB_ICONQUESTION: return wxART_QUESTION;
    case MB_ICONINFORMATION: return wxART_INFORMATION;
    // An empty art id makes the constructor leave out the picture, and the text then gets the full
    // width.
    default: return wxArtID();
    }
}

} // namespace

CMessageDlg::CMessageDlg(wxWindow* pParent, const std::string& strText, const std::string& strCaption,
                         const std::vector<std::string>& buttons, int nDefault, int nIcon, bool bCanEscape)
    : wxDialog(pParent, wxID_ANY, wxString::FromUTF8(strCaption.empty() ? "Zembrax" : strCaption)),
      m_strText(strText), m_bCanEscape(bCanEscape)
{
    constexpr int kBorder = 10;   // around the icon and the text
    constexpr int kButtonsBottom = 6;
    auto* pTop = new wxBoxSizer(wxHORIZONTAL);
    const wxArtID art = IconArt(nIcon);
    int nIconWidth = 0;
    if (!art.empty()) {
        const wxBitmap bmp = wxArtProvider::GetBitmap(art, wxART_MESSAGE_BOX);
        if (bmp.IsOk()) {
            pTop->Add(new wxStaticBitmap(this, wxID_ANY, bmp), 0, wxALL, kBorder);
            nIconWidth = bmp.GetWidth() + 2 * kBorder;
        }
    }
    auto* pButtons = new wxBoxSizer(wxHORIZONTAL);
    wxButton* pDefault = nullptr;
    for (size_t n = 0; n < buttons.size(); ++n) {
        auto* pButton = new wxButton(this, ButtonId(static_cast<int>(n)), wxString::FromUTF8(buttons[n]));
        // The button's index, not its window identifier, becomes the modal result.
        pButton->Bind(wxEVT_BUTTON, [this, n](wxCommandEvent&) { EndModal(static_cast<int>(n)); });
        pButtons->Add(pButton, 0, wxALL, 4);
        if (static_cast<int>(n) == nDefault)
            pDefault = pButton;
    }
    // The text has a border on all four sides, so two borders are added in each direction; a 48
    // pixel icon passes 68 + 20 = 88 as the width.
    const wxSize room = TextRoom(nIconWidth + 2 * kBorder, pButtons->CalcMin().y + kButtonsBottom + 2 * kBorder);
    auto* pText = new wxStaticText(this, wxID_STATIC, wxEmptyString);
    // The label is created empty because wrapping needs its widget and font. SetLabelText keeps an
    // ampersand in the message as a plain character.
    pText->SetLabelText(WrapToWidth(pText, strText, room.x));
    pTop->Add(TextView(pText, room.y), 1, wxALL | wxALIGN_CENTER_VERTICAL, kBorder);

    auto* pMain = new wxBoxSizer(wxVERTICAL);
    pMain->Add(pTop, 1, wxEXPAND);
    pMain->Add(pButtons, 0, wxALIGN_CENTER | wxBOTTOM, kButtonsBottom);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
    // Turns off the toolkit's own Esc handling, so that the handler below alone decides by
    // m_bCanEscape.
    SetEscapeId(wxID_NONE);
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && m_bCanEscape)
            EndModal(-1);
        else
            event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (m_bCanEscape)
            EndModal(-1);
        else if (event.CanVeto())
            event.Veto();
    });
    if (pDefault) {
        pDefault->SetDefault();
        pDefault->SetFocus();
    }
    // Centring needs the final size, so it follows the fit.
    CentreOnParent();
}

wxSize CMessageDlg::TextRoom(int nIconWidth, int nButtonsHeight)
{
    wxWindow* pParent = GetParent();
    // The middle of a visible parent picks the screen, which settles the case of a parent lying
    // across two.
    const wxRect rcArea = pParent && pParent->IsShown()
                              ? CScreenMetrics::WorkAreaAt(pParent->GetScreenRect().GetPosition() +
                                                           pParent->GetScreenRect().GetSize() / 2)
                              : CScreenMetrics::WorkArea();
    // A line longer than five eighths of the screen's width is hard to follow; the window
    // manager's frame takes a caption and a border on every side.
    const int nFrame = FromDIP(8);
    // With a frame of 8 and 88 for the icon, an area 1920 wide gives min(1200, 1816) = 1200, while
    // one 240 wide gives min(150, 136) = 136.
    const int nWidth = std::min(rcArea.width * 5 / 8, rcArea.width - nIconWidth - 2 * nFrame);
    const int nHeight = rcArea.height - CScreenMetrics::CaptionHeight(this) - 2 * nFrame -
                        nButtonsHeight;
    // The lower limits keep the room positive on a tiny work area, at the price of a box that may
    // then exceed it.
    return wxSize(std::max(nWidth, FromDIP(100)), std::max(nHeight, FromDIP(50)));
}

wxString CMessageDlg::WrapToWidth(wxWindow* pLabel, const std::string& strText, int nWidth)
{
    // A name of a file in another encoding shows its other characters.
    gchar* pszValid = g_utf8_make_valid(strText.c_str(), static_cast<gssize>(strText.size()));
    const std::string text(pszValid);
    g_free(pszValid);
    // The toolkit's own line breaking, as it lays out the label: where no break between words
    // or characters fits (a long path), a break between any two characters.
    PangoLayout* pLayout = gtk_widget_create_pango_layout(pLabel->GetHandle(), text.c_str());
    // Pango takes the width in its own units, PANGO_SCALE to a pixel.
    pango_layout_set_width(pLayout, nWidth * PANGO_SCALE);
    pango_layout_set_wrap(pLayout, PANGO_WRAP_WORD_CHAR);
    std::string wrapped;
    size_t nFrom = 0;
    for (GSList* pLine = pango_layout_get_lines_readonly(pLayout); pLine; pLine = pLine->next) {
        const auto nStart = static_cast<size_t>(static_cast<PangoLayoutLine*>(pLine->data)->start_index);
        // Only breaks that Pango added need a newline; a line at the start or after a newline has
        // its own. For "aaa bbb\nccc" broken after "aaa ", the lines start at bytes 0, 4 and 8:
        // only 4 adds a break, giving "aaa\nbbb\nccc".
        if (nStart == 0 || text[nStart - 1] == '\n')
            continue;
        wrapped.append(text, nFrom, nStart - nFrom);
        // The space at a break between words would only widen the line.
        while (!wrapped.empty() && wrapped.back() == ' ')
            wrapped.pop_back();
        wrapped += '\n';
        nFrom = nStart;
    }
    // The layout owns the lines walked above, so it is released only after the loop.
    g_object_unref(pLayout);
    wrapped.append(text, nFrom, std::string::npos);
    return wxString::FromUTF8(wrapped);
}

// The caller must go on with the returned window, since pLabel is destroyed when the text needs a
// pane.
wxWindow* CMessageDlg::TextView(wxStaticText* pLabel, int nHeight)
{
    const wxSize text = pLabel->GetBestSize();
    if (text.y <= nHeight)
        return pLabel;
    auto* pPane = new wxScrolledWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL);
    auto* pSizer = new wxBoxSizer(wxVERTICAL);
    // A new label is made with the pane as its parent. GetLabel returns the wrapped text with
    // ampersands still escaped, the form the constructor expects.
    pSizer->Add(new wxStaticText(pPane, wxID_STATIC, pLabel->GetLabel()));
    pLabel->Destroy();
    pPane->SetSizer(pSizer);
    pPane->SetScrollRate(0, pPane->GetCharHeight());
    // The scroll bar's width is added so that it does not cover the ends of the wrapped lines.
    pPane->SetMinSize(wxSize(text.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), nHeight));
    return pPane;
}

int CMessageDlg::Run()
{
    return ShowModal();
}
