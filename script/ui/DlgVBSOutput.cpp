/*
 * Builds a read-only text window, widens it to its text and keeps the text box in step with the
 * window's size. BuildControls must run before InitOutput, which measures m_strText, records the
 * two rectangles and then resizes the window. OnSize works from those rectangles, so it does
 * nothing until InitOutput has set them.
 */
#include "script/ui/DlgVBSOutput.h"

#include "platform/ui/FontTable.h"
#include "platform/ui/ScreenMetrics.h"
#include "script/ui/ScriptBoxText.h"

#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

const char* const kFace = "ＭＳ ゴシック";
constexpr int kMargin = 8;
constexpr int kButtonTop = 8;
const wxSize kButtonSize(80, 26);
const wxSize kTemplateSize(360, 240);

wxString U(const char* psz) { return wxString::FromUTF8(psz); }

// A button of the template's size at x, larger where the desktop's button needs more for its text.
wxButton* AddButton(wxWindow* pParent, int nId, const wxString& label, int x)
{
    auto* pButton = new wxButton(pParent, nId, label, wxPoint(x, kButtonTop));
    wxSize size = kButtonSize;
    // IncTo takes the larger value of width and height separately, so the button can grow in one
    // direction alone.
    size.IncTo(pButton->GetBestSize());
    pButton->SetSize(size);
    return pButton;
}

} // namespace

CDlgVBSOutput::CDlgVBSOutput(wxWindow* pParent) : CDlgVBSOutput(pParent, IDC_TEXT)
{
    BuildControls(IDC_TEXT, false);
}

CDlgVBSOutput::CDlgVBSOutput(wxWindow* pParent, int)
    : wxDialog(pParent, wxID_ANY, "VBScript Oputput Dlg", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMINIMIZE_BOX | wxMAXIMIZE_BOX)
{
    SetFont(MakePointFont(kFace, 9));
}

void CDlgVBSOutput::BuildControls(int nTextId, bool bModeless)
{
    SetClientSize(kTemplateSize);
    const wxButton* pFirst = AddButton(this, wxID_OK, bModeless ? U("閉じる") : wxString("OK"), kMargin);
    if (!bModeless)
        AddButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ"), pFirst->GetRect().GetRight() + 1 + kMargin);
    // GetBottom is the last row inside the button, hence the 1 added before the margin.
    const int top = pFirst->GetRect().GetBottom() + 1 + kMargin;
    m_pText = new wxTextCtrl(this, nTextId, wxEmptyString, wxPoint(kMargin, top),
                             wxSize(kTemplateSize.x - 2 * kMargin, kTemplateSize.y - top - kMargin),
                             wxTE_MULTILINE | wxTE_READONLY | wxHSCROLL | wxTE_DONTWRAP);
    Bind(wxEVT_SIZE, &CDlgVBSOutput::OnSize, this);
}

int CDlgVBSOutput::WidestLine(const std::string& strText, const std::function<int(const std::string&)>& measure)
{
    int widest = 0;
    size_t from = 0;
    int lines = 0;
    for (size_t at = strText.find("\r\n"); at != std::string::npos && lines < kMeasuredLines;
         at = strText.find("\r\n", from)) {
        widest = std::max(widest, measure(strText.substr(from, at - from)));
        from = at + 2;
        ++lines;
    }
    // The text behind the last CR LF counts as a line too, unless a hundred were already measured:
    // "a\r\nbcd" measures "a" here in the loop and "bcd" now.
    if (lines < kMeasuredLines)
        widest = std::max(widest, measure(strText.substr(from)));
    return widest + 4;
}

int CDlgVBSOutput::WidthLimit() const
{
    return CScreenMetrics::WorkArea().GetWidth();
}

void CDlgVBSOutput::InitOutput()
{
    wxClientDC dc(m_pText);
    dc.SetFont(MakePointFont(kFace, 9));
    const int widest =
        WidestLine(m_strText, [&dc](const std::string& line) { return dc.GetTextExtent(wxString::FromUTF8(line)).x; });
    // Recorded before the window is widened, so that the size event this causes stretches the box
    // by the same amount.
    m_rcDialog = GetRect();
    m_rcText = m_pText->GetRect();
    const int client = m_pText->GetClientSize().x;
    // A line of 500 pixels in a client width of 340 widens the window by 160; the limit caps the
    // text width, not the window's.
    if (widest > client)
        SetSize(GetSize().x + std::min(widest, WidthLimit()) - client, GetSize().y);
    m_pText->ChangeValue(zb::ToBoxText(m_strText));
}

int CDlgVBSOutput::ShowModal()
{
    InitOutput();
    return wxDialog::ShowModal() == wxID_OK ? 1 : 2;
}

// The box keeps its distances to the right and bottom edges.
void CDlgVBSOutput::OnSize(wxSizeEvent& event)
{
    event.Skip();
    if (!m_pText || m_rcDialog.IsEmpty())
        return;
    const wxRect now = GetRect();
    // The recorded size is kept unclamped, even below zero, so that growing the window again
    // restores the exact margins; the limit of 1 applies to the size set below.
    m_rcText.width += now.width - m_rcDialog.width;
    m_rcText.height += now.height - m_rcDialog.height;
    m_rcDialog = now;
    m_pText->SetSize(std::max(m_rcText.width, 1), std::max(m_rcText.height, 1));
}
