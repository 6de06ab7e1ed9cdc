/*
 * Lets the user choose the news sources and the wait between polling cycles. The table kBoxes ties
 * each check box to one bit of m_nMask, and both transfer methods walk it to turn the mask into
 * ticks and back. The caller sets m_nMask and m_nWait before ShowModal and reads them after OK; on
 * cancel they keep what the caller put in.
 */
#include "collect/DlgOptDayTime.h"

#include "collect/model/DaytimePage.h"
#include "collect/model/DaytimePoll.h"
#include "platform/ui/DialogFit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {

wxString U(const char* text) { return wxString::FromUTF8(text); }

}  // namespace

// m_boxes runs parallel to this table by index. The first entry has to stay first, because the
// constructor places index 0 outside the NEWS group.
const std::array<CDlgOptDayTime::SBox, 9> CDlgOptDayTime::kBoxes = {{
    {1951, "Yahoo株価データ", CDaytimePage::kQuotes, false},
    {1927, "産経新聞", CDaytimePage::kSankei, false},
    {1846, "朝日新聞", CDaytimePage::kAsahi, false},
    {1893, "毎日新聞速報", CDaytimePage::kMainichi, false},
    {1952, "読売新聞", CDaytimePage::kYomiuri, false},
    {1896, "日経新聞", CDaytimePage::kNikkei, false},
    {1887, "YahooNews", CDaytimePage::kYahoo, false},
    {1886, "時事通信", CDaytimePage::kJiji, true},
    {1895, "MSN最新ﾆｭｰｽ", CDaytimePage::kMsn, true},
}};

CDlgOptDayTime::CDlgOptDayTime(wxWindow* pParent) : wxDialog(pParent, wxID_ANY, U("Head Line NEWS 初期設定"))
{
    auto* pMain = new wxBoxSizer(wxHORIZONTAL);
    auto* pLeft = new wxBoxSizer(wxVERTICAL);
    auto* pWait = new wxBoxSizer(wxHORIZONTAL);
    pWait->Add(new wxStaticText(this, wxID_ANY, U("待機時間(sec)")), 0, wxALIGN_CENTER_VERTICAL | wxALL, 4);
    m_pSpin = new wxSpinCtrl(this, IDC_SPIN1, "180", wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                             CDaytimePoll::kMinWait, CDaytimePoll::kMaxWait, 180);
    pWait->Add(m_pSpin, 0, wxALL, 4);
    pLeft->Add(pWait);
    auto* pNews = new wxStaticBoxSizer(wxVERTICAL, this, "NEWS");
    auto* pGrid = new wxGridSizer(2, 2, 4);
    for (size_t i = 0; i < kBoxes.size(); ++i) {
        const SBox& box = kBoxes[i];
        wxWindow* pOwner = i == 0 ? static_cast<wxWindow*>(this) : pNews->GetStaticBox();
        m_boxes[i] = new wxCheckBox(pOwner, box.id, U(box.text));
        if (i == 0) pLeft->Add(m_boxes[i], 0, wxALL, 4);
        else pGrid->Add(m_boxes[i]);
        // A hidden box still exists and takes part in both transfers, so a bit set for it in the
        // mask survives OK.
        if (box.hidden) m_boxes[i]->Hide();
    }
    pNews->Add(pGrid, 0, wxALL, 4);
    pLeft->Add(pNews, 0, wxEXPAND | wxALL, 4);
    pMain->Add(pLeft);
    auto* pButtons = new wxBoxSizer(wxVERTICAL);
    auto* pOk = new wxButton(this, wxID_OK, U("設定"));
    pOk->SetDefault();
    pButtons->Add(pOk, 0, wxALL, 4);
    pButtons->Add(new wxButton(this, wxID_CANCEL, U("ｷｬﾝｾﾙ")), 0, wxALL, 4);
    pMain->Add(pButtons);
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(pMain);
}

wxCheckBox* CDlgOptDayTime::Box(int id) const
{
    for (size_t i = 0; i < kBoxes.size(); ++i)
        if (kBoxes[i].id == id) return m_boxes[i];
    return nullptr;
}

// The toolkit calls this as the dialog opens. Only the low 16 bits of the wait are used: 65716
// gives 180.
bool CDlgOptDayTime::TransferDataToWindow()
{
    for (size_t i = 0; i < kBoxes.size(); ++i) m_boxes[i]->SetValue((m_nMask & kBoxes[i].bit) != 0);
    m_pSpin->SetValue(m_nWait & 0xFFFF);
    return true;
}

// The toolkit calls this when OK is pressed.
bool CDlgOptDayTime::TransferDataFromWindow()
{
    // The mask is built anew from the boxes: bits without a box are dropped.
    m_nMask = 0;
    for (size_t i = 0; i < kBoxes.size(); ++i)
        if (m_boxes[i]->GetValue()) m_nMask |= kBoxes[i].bit;
    m_nWait = m_pSpin->GetValue();
    return true;
}
