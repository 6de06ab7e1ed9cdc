/*
 * Builds the property page for the board's colour bands, tile items, window-place options and data
 * options, and moves their values between the controls and the shared sheet data. Colours and
 * accepted thresholds go into that data as soon as the user changes them; check boxes, choices and
 * the buffer size wait for TransferDataFromWindow. The controls start without values and get them
 * in TransferDataToWindow. Edits are checked after they lose the focus, and the buffer size once
 * more before the page's values are taken over.
 */
#include "app/sheets/ProPageBord.h"

#include "app/model/DecimalText.h"
#include "app/sheets/DlgHelpers.h"
#include "platform/UserServices.h"
#include "platform/ui/DialogFit.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>

namespace {

// Literals and sheet data are UTF-8 here, so the conversion is spelled out rather than left to the
// locale.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }
wxColour FromColorref(std::uint32_t cr) { return wxColour(cr & 0xFF, (cr >> 8) & 0xFF, (cr >> 16) & 0xFF); }

// The position in this list is the number kept in m_nBordItem, so reordering the items would
// change what saved settings mean.
const char* const kTileItems[] = {"コード", "銘柄名", "始値", "終値", "高値", "安値", "出来高", "騰落差", "騰落率"};
const char* const kWPosTexts[12] = {"ボード",   "チャート", "一般検索",     "騰落検索", "テクニカル検索", "トレンド検索",
                                    "メモ検索", "企業情報", "売買履歴", "ヘッドラインニュース", "スクリプト検索",
                                    "SHIFT保存"};
// Runs parallel to kWPosTexts and kWPosIds: entry i of each belongs to the same check box. The
// last one is CWindowPos::SHIFT_SAVE_BIT, which is why the bits jump from 10 to 31.
constexpr int kWPosBits[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 31};

// The lower bound of a colour band, shown beside the threshold above it.
wxString UpperText(const std::string& strSection) { return U(strSection + "未満～"); }

} // namespace

// Keeps a reference to the sheet's data, and the colour buttons keep pointers into it, so the data
// must outlive the page.
CProPageBord::CProPageBord(wxWindow* pParent, CAmbiSheetData& data) : wxPanel(pParent, wxID_ANY), m_data(data)
{
    auto* pMain = new wxBoxSizer(wxHORIZONTAL);
    pMain->Add(MakeBandGrid(), 0, wxALL, 4);
    pMain->Add(MakeOptions(), 1, wxALL | wxEXPAND, 4);
    SetSizer(pMain);
}

// The grid sizer fills its four columns in the order of the Add calls, so each row must add
// exactly four cells; spacers stand in where a row has no control. Row r covers the rates from its
// own threshold up to the one of row r - 1: with 5 and 3 in the first two boxes, the second row is
// the band from 3 to below 5.
wxWindow* CProPageBord::MakeBandGrid()
{
    auto* pHolder = new wxPanel(this);
    auto* pSizer = new wxStaticBoxSizer(wxVERTICAL, pHolder, U("騰落率による色分け"));
    wxStaticBox* pBox = pSizer->GetStaticBox();
    auto* pGrid = new wxFlexGridSizer(4, 4, 4);
    pGrid->Add(new wxStaticText(pBox, wxID_ANY, U("背景色")), 0, wxALIGN_CENTER_VERTICAL);
    m_pBackSample = new wxWindow(pBox, IDC_BACK_SAMPLE, wxDefaultPosition, wxSize(60, 18), wxBORDER_SIMPLE);
    pGrid->Add(m_pBackSample, 0, wxALIGN_CENTER_VERTICAL);
    pGrid->AddSpacer(0);
    auto* pBack = new wxButton(pBox, IDC_BACK_BUTTON, U("色変更"));
    pGrid->Add(pBack);
    pBack->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_data.m_crBordBack = PickColor(this, m_data.m_crBordBack);
        RepaintSamples();
    });
    for (int r = 0; r < CAmbiSheetData::kRows; ++r) {
        m_pSample[r] = new wxStaticText(pBox, IDC_SAMPLE0 + r, U("Sample" + std::to_string(r)), wxDefaultPosition,
                                        wxSize(60, -1), wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        pGrid->Add(m_pSample[r], 0, wxALIGN_CENTER_VERTICAL);
        // The last band is open downwards and has no threshold of its own.
        if (r < CAmbiSheetData::kThresholds) {
            m_pThreshold[r] = new wxTextCtrl(pBox, IDC_THRESHOLD0 + r, "", wxDefaultPosition, wxSize(70, -1),
                                             wxTE_RIGHT | wxTE_PROCESS_ENTER);
            zbui::FitWidestValue(m_pThreshold[r], zbui::kWidestPercent);
            VCenterEditText(m_pThreshold[r]);
            // The check may move the focus and open a message box, which must not happen while the
            // focus is still changing. Skip lets the control finish its own handling, and
            // CallAfter runs the check once this event is done.
            m_pThreshold[r]->Bind(wxEVT_KILL_FOCUS, [this, r](wxFocusEvent& e) {
                e.Skip();
                CallAfter([this, r] { CheckThreshold(r); });
            });
            pGrid->Add(m_pThreshold[r], 0, wxALIGN_CENTER_VERTICAL);
        } else {
            pGrid->AddSpacer(0);
        }
        if (r > 0) {
            // The label in row r repeats the threshold of row r - 1, hence the shifted index; the
            // first row has no upper bound.
            m_pUpper[r - 1] = new wxStaticText(pBox, IDC_UPPER0 + r - 1, "", wxDefaultPosition, wxSize(80, -1),
                                               wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
            // It shows the threshold above as that box's check writes it back.
            zbui::FitWidestValue(m_pUpper[r - 1], UpperText(CAmbiSheetData::FormatThreshold(zbui::kWidestPercent)));
            pGrid->Add(m_pUpper[r - 1], 0, wxALIGN_CENTER_VERTICAL);
        } else {
            pGrid->Add(new wxStaticText(pBox, wxID_ANY, U("以上")), 0, wxALIGN_CENTER_VERTICAL);
        }
        auto* pButton = new wxButton(pBox, IDC_ROW_BUTTON0 + r, U("色変更"));
        pButton->Bind(wxEVT_BUTTON, [this, r](wxCommandEvent&) {
            m_data.m_crRow[r] = PickColor(this, m_data.m_crRow[r]);
            RepaintSamples();
        });
        pGrid->Add(pButton);
    }
    pSizer->Add(pGrid, 0, wxALL, 4);
    pHolder->SetSizer(pSizer);
    return pHolder;
}

wxWindow* CProPageBord::MakeOptions()
{
    auto* pHolder = new wxPanel(this);
    auto* pCol = new wxBoxSizer(wxVERTICAL);

    auto* pTile = new wxStaticBoxSizer(wxVERTICAL, pHolder, U("ボードの表示項目"));
    pTile->Add(new wxStaticText(pTile->GetStaticBox(), wxID_ANY, U("1行目: コード(固定)")), 0, wxALL, 2);
    for (int i = 0; i < 3; ++i) {
        auto* pRow = new wxBoxSizer(wxHORIZONTAL);
        pRow->Add(new wxStaticText(pTile->GetStaticBox(), wxID_ANY, U(std::to_string(i + 2) + "行目:")), 0,
                  wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        // Choice i sets tile line i + 2, as the first line is fixed to the code.
        m_pItem[i] = new wxChoice(pTile->GetStaticBox(), IDC_ITEM2 + i);
        for (const char* item : kTileItems)
            m_pItem[i]->Append(U(item));
        pRow->Add(m_pItem[i]);
        pTile->Add(pRow, 0, wxALL, 2);
    }
    pCol->Add(pTile, 0, wxEXPAND | wxBOTTOM, 4);

    auto* pWPos = new wxStaticBoxSizer(wxVERTICAL, pHolder, U("ウィンドウの位置を保存する"));
    auto* pWGrid = new wxGridSizer(3, 2, 8);
    for (int i = 0; i < 12; ++i) {
        m_pWPos[i] = new wxCheckBox(pWPos->GetStaticBox(), kWPosIds[i], U(kWPosTexts[i]));
        pWGrid->Add(m_pWPos[i]);
    }
    pWPos->Add(pWGrid, 0, wxALL, 2);
    pCol->Add(pWPos, 0, wxEXPAND | wxBOTTOM, 4);

    auto* pList = new wxStaticBoxSizer(wxHORIZONTAL, pHolder, U("リストの文字色"));
    pList->Add(new wxStaticText(pList->GetStaticBox(), wxID_ANY, U("文字(プラス)")), 0, wxALIGN_CENTER_VERTICAL);
    // These two buttons write straight into m_data, so neither transfer method deals with the list
    // colours.
    pList->Add(new CColourButton(pList->GetStaticBox(), IDC_LIST_TEXT_P, &m_data.m_crListTextP), 0, wxLEFT | wxRIGHT, 6);
    pList->Add(new wxStaticText(pList->GetStaticBox(), wxID_ANY, U("文字(マイナス)")), 0, wxALIGN_CENTER_VERTICAL);
    pList->Add(new CColourButton(pList->GetStaticBox(), IDC_LIST_TEXT_N, &m_data.m_crListTextN), 0, wxLEFT, 6);
    pCol->Add(pList, 0, wxEXPAND | wxBOTTOM, 4);

    m_pAddPaste = new wxCheckBox(pHolder, IDC_ADD_PASTE, U("簡易検索の結果をボードに追加貼付する"));
    m_pCodeSort = new wxCheckBox(pHolder, IDC_CODE_SORT, U("グループ銘柄読込時、コード順に表示"));
    m_pCookie = new wxCheckBox(pHolder, IDC_COOKIE, U("データ収集時にIEのクッキーを使用する"));
    m_pBunkatu = new wxCheckBox(pHolder, IDC_BUNKATU, U("分割調整を行う"));
    m_pBunkatu2 = new wxCheckBox(pHolder, IDC_BUNKATU2, U("データ収集時に前日比データを調整する"));
    for (wxCheckBox* pCheck : {m_pAddPaste, m_pCodeSort, m_pCookie, m_pBunkatu, m_pBunkatu2})
        pCol->Add(pCheck, 0, wxALL, 2);

    auto* pBuffRow = new wxBoxSizer(wxHORIZONTAL);
    pBuffRow->Add(new wxStaticText(pHolder, wxID_ANY, U("受信バッファ(byte)")), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    m_pBuff = new wxTextCtrl(pHolder, IDC_BUFF, "", wxDefaultPosition, wxSize(70, -1), wxTE_RIGHT);
    zbui::FitWidestValue(m_pBuff, "10240");
    VCenterEditText(m_pBuff);
    // Deferred for the same reason as the threshold check.
    m_pBuff->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        e.Skip();
        CallAfter([this] { CheckBuff(); });
    });
    pBuffRow->Add(m_pBuff);
    pCol->Add(pBuffRow, 0, wxALL, 2);
    pHolder->SetSizer(pCol);
    return pHolder;
}

// All samples share the board's background, so one changed colour means redrawing the whole
// column. Everything is read from m_data, which must be updated before the call.
void CProPageBord::RepaintSamples()
{
    const wxColour back = FromColorref(m_data.m_crBordBack);
    m_pBackSample->SetBackgroundColour(back);
    m_pBackSample->Refresh();
    for (int r = 0; r < CAmbiSheetData::kRows; ++r) {
        m_pSample[r]->SetBackgroundColour(back);
        m_pSample[r]->SetForegroundColour(FromColorref(m_data.m_crRow[r]));
        m_pSample[r]->Refresh();
    }
}

bool CProPageBord::TransferDataToWindow()
{
    // ChangeValue, unlike SetValue, sends no text event, so filling the page does not look like
    // typing.
    for (int k = 0; k < CAmbiSheetData::kThresholds; ++k) {
        m_pThreshold[k]->ChangeValue(U(m_data.m_strSection[k]));
        m_pUpper[k]->SetLabel(UpperText(m_data.m_strSection[k]));
    }
    // The cast keeps the shift free of the sign, since bit 31 is in use: 0x80000001 ticks the
    // first and the last box.
    for (int i = 0; i < 12; ++i)
        m_pWPos[i]->SetValue((static_cast<unsigned>(m_data.m_nWPosOpt) >> kWPosBits[i]) & 1u);
    // A stored number outside 0 to 8 selects the first item instead of leaving the choice empty.
    for (int i = 0; i < 3; ++i)
        m_pItem[i]->SetSelection(m_data.m_nBordItem[i] >= 0 && m_data.m_nBordItem[i] < 9 ? m_data.m_nBordItem[i] : 0);
    m_pAddPaste->SetValue(m_data.m_bAddPaste);
    m_pCodeSort->SetValue(m_data.m_bCodeSort);
    m_pCookie->SetValue(m_data.m_bCookie);
    m_pBunkatu->SetValue(m_data.m_bBunkatu);
    m_pBunkatu2->SetValue(m_data.m_bBunkatu2);
    m_pBuff->ChangeValue(std::to_string(m_data.m_nBuff));
    RepaintSamples();
    return true;
}

bool CProPageBord::TransferDataFromWindow()
{
    // Checked before anything is copied, so a refusal leaves m_data as it was.
    if (!CheckBuff())
        return false;
    // Built up from zero, so the result holds no bits but those of the twelve boxes: the first and
    // the last ticked give 0x80000001.
    unsigned nOpt = 0;
    for (int i = 0; i < 12; ++i) {
        if (m_pWPos[i]->GetValue())
            nOpt |= 1u << kWPosBits[i];
    }
    m_data.m_nWPosOpt = static_cast<int>(nOpt);
    for (int i = 0; i < 3; ++i)
        m_data.m_nBordItem[i] = m_pItem[i]->GetSelection();
    m_data.m_bAddPaste = m_pAddPaste->GetValue();
    m_data.m_bCodeSort = m_pCodeSort->GetValue();
    m_data.m_bCookie = m_pCookie->GetValue();
    m_data.m_bBunkatu = m_pBunkatu->GetValue();
    m_data.m_bBunkatu2 = m_pBunkatu2->GetValue();
    m_data.m_nBuff = zb::AtoiClassic(m_pBuff->GetValue().utf8_string());
    return true;
}

// Takes the values of all boxes, because the check gets the whole row of thresholds along with the
// index of the edited one. An empty answer means accepted; otherwise it is the text to show the
// user.
bool CProPageBord::CheckThreshold(int k)
{
    double v[CAmbiSheetData::kThresholds];
    for (int i = 0; i < CAmbiSheetData::kThresholds; ++i)
        v[i] = zb::AtofClassic(m_pThreshold[i]->GetValue().utf8_string());
    const std::string strRefusal = CAmbiSheetData::CheckThreshold(k, v);
    if (!strRefusal.empty()) {
        // m_data still holds the last accepted text, so the box returns to that.
        m_pThreshold[k]->ChangeValue(U(m_data.m_strSection[k]));
        m_pThreshold[k]->SetFocus();
        UserServices().MessageBox(strRefusal, "", MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // The formatted text goes back into the box and into the label of the next row, so both show
    // exactly what is stored.
    m_data.m_strSection[k] = CAmbiSheetData::FormatThreshold(m_pThreshold[k]->GetValue().utf8_string());
    m_pThreshold[k]->ChangeValue(U(m_data.m_strSection[k]));
    m_pUpper[k]->SetLabel(UpperText(m_data.m_strSection[k]));
    return true;
}

bool CProPageBord::CheckBuff()
{
    const std::string text = m_pBuff->GetValue().utf8_string();
    // Digits only, so signs, blanks and an empty box are refused. At most six of them reach the
    // conversion, which keeps the number well inside an int: "10240" goes on to the range test,
    // while "0010240" with its seven characters is refused.
    const bool bDigits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
    if (bDigits && text.size() < 7 && CAmbiSheetData::IsBuffInRange(zb::AtoiClassic(text)))
        return true;
    // Unlike a refused threshold, the typed text stays in the box for the user to correct.
    m_pBuff->SetFocus();
    UserServices().MessageBox("512 から 10240 までの整数を入力して下さい。", "", MB_OK | MB_ICONEXCLAMATION);
    return false;
}
