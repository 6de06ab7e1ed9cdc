/*
 * Builds the wizard window, moves the settings between its controls and the CScriptWzData it
 * inherits, and turns them into a script to run, export or keep as settings. PutValues fills the
 * controls and TakeValues reads them back, while colours, conditions and user texts go into the
 * settings as soon as they are edited. Run and export go through ScriptToUse, which takes the
 * values, builds the script and then asks about loaded user routines. Controls are looked up by
 * id, so CreateControls must come before anything that reads or fills them.
 */
#include "script/wizard/DlgScriptWz.h"

#include "core/MsArchive.h"
#include "platform/Text.h"
#include "platform/UserServices.h"
#include "app/model/ZembraxAppCore.h"
#include "platform/ui/DialogFit.h"
#include "script/ui/DlgVBSEditCut.h"
#include "script/wizard/DlgScriptSetCnd.h"
#include "script/wizard/model/ScriptWzFile.h"
#include "platform/ui/FileChooser.h"

#include <wx/bitmap.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <charconv>

namespace {

// The settings hold text as UTF-8 std::string; this converts on the way to wxWidgets, and
// utf8_string() is used on the way back.
wxString U(const std::string& s) { return wxString::FromUTF8(s); }

// Every button that ColourOf can map to a colour. BindEvents and PutValues both walk this table,
// so a colour button left out of it would neither react to a click nor show its swatch. The last
// three are the line colours of the areas, with consecutive ids.
constexpr int kColourIds[] = {CDlgScriptWz::IDC_COL_BUY,    CDlgScriptWz::IDC_COL_SELL,  CDlgScriptWz::IDC_COL_TERM,
                              CDlgScriptWz::IDC_COL_LOSS,   CDlgScriptWz::IDC_COL_PROFIT, CDlgScriptWz::IDC_COL_AREA2,
                              CDlgScriptWz::IDC_COL_AREA2 + 1, CDlgScriptWz::IDC_COL_AREA2 + 2};

// Shown when MakeScript returns an empty string, which happens when no area has a calculation
// line.
const char* const kNoCondition = "条件が設定されていません。";

// Accepts a text only if the whole of it is one integer: "12" passes, while "", " 12", "+12",
// "12a" and a number too large for int fail. On a failure such as "12a" value may already hold 12,
// so the caller should use it only after a true result.
bool ParseInt(const std::string& text, int& value)
{
    const char* end = text.data() + text.size();
    const auto res = std::from_chars(text.data(), end, value);
    return !text.empty() && res.ec == std::errc() && res.ptr == end;
}

} // namespace

// The order matters: BindEvents connects handlers by id, and Reset ends in PutValues, which looks
// up the controls without testing for null, so they have to exist by then.
CDlgScriptWz::CDlgScriptWz(wxWindow* pParent)
    : wxDialog(pParent, IDD, U("シミュレーション用スクリプトウィザード"), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxMINIMIZE_BOX | wxRESIZE_BORDER)
{
    CreateControls();
    BindEvents();
    Reset();
}

// ---- controls ---------------------------------------------------------------------------

// The settings lie on a body that scrolls where the screen is too small for them; the buttons
// stay below it, in sight.
void CDlgScriptWz::CreateControls()
{
    auto* pBody = new wxScrolledWindow(this);
    zbui::ScrollWhenTooLarge(pBody);
    auto* body = new wxBoxSizer(wxVERTICAL);
    const auto colourButton = [this](wxWindow* parent, int id) {
        return new wxButton(parent, id, "", wxDefaultPosition, wxSize(36, 22));
    };
    // An edit with the room for the widest value it takes.
    const auto edit = [](wxWindow* parent, int id, const char* widest, int width = 70) {
        auto* pEdit = new wxTextCtrl(parent, id, "", wxDefaultPosition, wxSize(width, -1));
        zbui::FitWidestValue(pEdit, widest);
        return pEdit;
    };
    // An axis bound or step of a price or an indicator, a count of days, a rate in percent, an
    // amount in yen.
    const char* const kAxis = "-999999.9";
    const char* const kDays = "99999";
    const char* const kAmount = "99999999";
    const auto label = [](wxWindow* parent, const char* text) { return new wxStaticText(parent, wxID_ANY, U(text)); };

    auto* tech = new wxStaticBoxSizer(wxVERTICAL, pBody, U("テクニカル指数の設定"));
    // The controls of a group are created as children of its static box rather than of the dialog.
    // FindWindow searches the descendants, so looking them up by id from the dialog still works.
    wxWindow* box = tech->GetStaticBox();
    auto* marks = new wxBoxSizer(wxHORIZONTAL);
    marks->Add(label(box, "*買マーク色"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    marks->Add(colourButton(box, IDC_COL_BUY), 0, wxRIGHT, 12);
    marks->Add(label(box, "*売マーク色"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
    marks->Add(colourButton(box, IDC_COL_SELL));
    tech->Add(marks, 0, wxALL, 4);
    tech->Add(label(box, "*指標1領域は成績のグラフに使用します"), 0, wxLEFT, 4);
    // Each area's control ids are a base id plus k. The third area (k = 2) has the colour button
    // 1628 + 2 = 1630 and the title 2569 + 2 = 2571, and its heading shows k + 2 = 4. New ids must
    // leave these runs free.
    for (int k = 0; k < kAreas; ++k) {
        auto* area = new wxStaticBoxSizer(wxVERTICAL, box, U("指標" + std::to_string(k + 2) + "領域：線色"));
        wxWindow* abox = area->GetStaticBox();
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(colourButton(abox, IDC_COL_AREA2 + k), 0, wxRIGHT, 8);
        row->Add(new wxButton(abox, IDC_SET2 + k, U("設定")), 0, wxRIGHT, 4);
        row->Add(new wxButton(abox, IDC_CLEAR2 + k, "clear"), 0, wxRIGHT, 8);
        row->Add(new wxStaticText(abox, IDC_TITLE2 + k, "", wxDefaultPosition, wxSize(260, 48)));
        area->Add(row, 0, wxALL, 2);
        auto* axis = new wxBoxSizer(wxHORIZONTAL);
        axis->Add(label(abox, "Ｙ軸の設定  MAX"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        axis->Add(edit(abox, IDC_MAX2 + k, kAxis), 0, wxRIGHT, 8);
        axis->Add(label(abox, "MIN"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        axis->Add(edit(abox, IDC_MIN2 + k, kAxis), 0, wxRIGHT, 8);
        axis->Add(label(abox, "目盛幅"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        axis->Add(edit(abox, IDC_STEP2 + k, kAxis));
        area->Add(axis, 0, wxALL, 2);
        tech->Add(area, 0, wxALL | wxEXPAND, 4);
    }
    body->Add(tech, 0, wxALL | wxEXPAND, 6);

    auto* test = new wxStaticBoxSizer(wxVERTICAL, pBody, U("検証方法の設定"));
    box = test->GetStaticBox();
    test->Add(label(box, "[設定しない場合は全期間が対象]"), 0, wxLEFT, 4);
    // Captures box by reference, so the row lands in whichever group box points to at the time of
    // the call. The calls to checkRow and ruleRow must therefore stay before box is moved on to
    // the result group. An editId or colour of 0 leaves that part of the row out.
    const auto checkRow = [&](int check, const char* text, int editId, int colour) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxCheckBox(box, check, U(text)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
        if (editId)
            row->Add(edit(box, editId, kDays), 0, wxRIGHT, 6);
        if (colour) {
            row->Add(label(box, "マーク色"), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
            row->Add(colourButton(box, colour));
        }
        test->Add(row, 0, wxALL, 2);
    };
    checkRow(IDC_TEST_ON, "直近からの検証日数", IDC_TEST_DAYS, 0);
    checkRow(IDC_HOLD_ON, "保持期限日数", IDC_HOLD_DAYS, IDC_COL_TERM);
    const auto ruleRow = [&](int check, const char* text, int colour, int firstRadio, int rateId, int amountId,
                             int userId) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(new wxCheckBox(box, check, U(text)), 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 4);
        row->Add(colourButton(box, colour), 0, wxRIGHT, 8);
        // wxRB_GROUP starts a new group, so the profit and the loss row each keep their own
        // choice. The three buttons need consecutive ids from firstRadio, as their offset 0, 1 or
        // 2 is what the settings store as the kind.
        row->Add(new wxRadioButton(box, firstRadio, U("相対%"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP), 0,
                 wxALIGN_CENTER_VERTICAL);
        row->Add(edit(box, rateId, zbui::kWidestPercent, 60), 0, wxRIGHT, 6);
        row->Add(new wxRadioButton(box, firstRadio + 1, U("金額")), 0, wxALIGN_CENTER_VERTICAL);
        row->Add(edit(box, amountId, kAmount, 80), 0, wxRIGHT, 6);
        row->Add(new wxRadioButton(box, firstRadio + 2, U("ﾕｰｻﾞ定義")), 0, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxButton(box, userId, U("設定")));
        test->Add(row, 0, wxALL, 2);
    };
    ruleRow(IDC_PROFIT_ON, "利食い：色", IDC_COL_PROFIT, IDC_PROFIT_RATE_KIND, IDC_PROFIT_RATE, IDC_PROFIT_AMOUNT,
            IDC_PROFIT_USER);
    ruleRow(IDC_LOSS_ON, "ﾛｽｶｯﾄ：色", IDC_COL_LOSS, IDC_LOSS_RATE_KIND, IDC_LOSS_RATE, IDC_LOSS_AMOUNT, IDC_LOSS_USER);
    auto* side = new wxStaticBoxSizer(wxHORIZONTAL, box, U("売買方法"));
    // Again three consecutive ids, 2239 to 2241, whose offset from the first becomes m_nSide.
    side->Add(new wxRadioButton(side->GetStaticBox(), IDC_SIDE_BUY, U("買のみ"), wxDefaultPosition, wxDefaultSize,
                                wxRB_GROUP));
    side->Add(new wxRadioButton(side->GetStaticBox(), IDC_SIDE_SELL, U("売のみ")));
    side->Add(new wxRadioButton(side->GetStaticBox(), IDC_SIDE_BOTH, U("両方")));
    test->Add(side, 0, wxALL, 4);
    body->Add(test, 0, wxLEFT | wxRIGHT | wxEXPAND, 6);

    auto* result = new wxStaticBoxSizer(wxHORIZONTAL, pBody, U("結果表示の設定"));
    box = result->GetStaticBox();
    result->Add(new wxCheckBox(box, IDC_LOG_SUMMARY, U("概要")), 0, wxALL, 4);
    result->Add(new wxCheckBox(box, IDC_LOG_USER, U("ﾕｰｻﾞ定義")), 0, wxALL, 4);
    result->Add(new wxButton(box, IDC_LOG_USER_EDIT, U("設定")), 0, wxALL, 4);
    result->Add(new wxCheckBox(box, IDC_LOG_HISTORY, U("売買履歴")), 0, wxALL, 4);
    body->Add(result, 0, wxALL | wxEXPAND, 6);
    pBody->SetSizer(body);

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(pBody, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(this, IDC_READ, U("設定読込")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_WRITE, U("設定保存")), 0, wxRIGHT, 12);
    auto* run = new wxButton(this, wxID_OK, U("実行"));
    // Makes Enter start a run.
    run->SetDefault();
    buttons->Add(run, 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, IDC_EXPORT, U("zbc形式へ\n出力")), 0, wxRIGHT, 4);
    buttons->Add(new wxButton(this, wxID_CANCEL, U("閉じる")));
    top->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 6);
    // Has to come before SetSizerAndFit, which works out the window size from the sizes the
    // controls have at that moment.
    zbui::FitControlsToTexts(this);
    SetSizerAndFit(top);
}

// The handlers for wxID_OK, wxID_CANCEL and the close event do not call Skip, so the dialog's
// default handling of them does not follow. What happens to the window is up to OnRun and
// OnClosed.
void CDlgScriptWz::BindEvents()
{
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRun(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClosed(); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClosed(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnExport(); }, IDC_EXPORT);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnWrite(); }, IDC_WRITE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRead(); }, IDC_READ);
    // The id is captured by value because the loop variable is gone when the button is pressed.
    // The same holds for k and id in the loops below.
    for (int id : kColourIds)
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { OnColour(id); }, id);
    for (int k = 0; k < kAreas; ++k) {
        Bind(wxEVT_BUTTON, [this, k](wxCommandEvent&) { SetCondition(k); }, IDC_SET2 + k);
        Bind(wxEVT_BUTTON, [this, k](wxCommandEvent&) { ClearCondition(k); }, IDC_CLEAR2 + k);
    }
    for (int id : {IDC_LOSS_USER, IDC_PROFIT_USER, IDC_LOG_USER_EDIT})
        Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { EditUserText(id); }, id);
    // Bound without an id, so it hears every radio button of the window. The buttons it switches
    // depend on both rule groups, and a change in the sell side group merely repeats the same
    // result.
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { EnableUserButtons(); });
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { EnableUserButtons(); }, IDC_LOG_USER);
}

// ---- settings <-> window ----------------------------------------------------------------

// The user texts survive, and so does the question about those a settings file brought in: it
// is asked until the user has seen and accepted them.
void CDlgScriptWz::Reset()
{
    CScriptWzData fresh;
    fresh.m_strLossUser = m_strLossUser;
    fresh.m_strProfitUser = m_strProfitUser;
    fresh.m_strUserLog = m_strUserLog;
    for (int k = 0; k < kAreas; ++k) {
        // The body is copied before Clear is called, since Clear sets everything else back but
        // carries strUserSub over.
        fresh.m_cnd[size_t(k)].strUserSub = m_cnd[size_t(k)].strUserSub;
        fresh.m_cnd[size_t(k)].Clear(k);
    }
    fresh.m_bLogSummary = fresh.m_bLogHistory = true;
    // Assigns the settings part of the object and leaves the window's own members alone, among
    // them the paths, the callbacks and m_bAskUserCode.
    static_cast<CScriptWzData&>(*this) = fresh;
    PutValues();
}

// Shows the current settings in the controls, overwriting whatever was typed there and not yet
// taken. The user texts have no control of their own here; EditUserText opens them from the
// settings.
void CDlgScriptWz::PutValues()
{
    const auto setText = [this](int id, const std::string& text) {
        // ChangeValue, unlike SetValue, sends no text event, so filling the window does not look
        // like typing.
        static_cast<wxTextCtrl*>(FindWindow(id))->ChangeValue(U(text));
    };
    const auto check = [this](int id, bool on) { static_cast<wxCheckBox*>(FindWindow(id))->SetValue(on); };
    const auto radio = [this](int first, int index) {
        // An index outside 0 to 2, which a settings file could bring, selects the first button.
        // Without the bound, first + index could name another control or none, and the cast would
        // be wrong.
        static_cast<wxRadioButton*>(FindWindow(first + (index >= 0 && index <= 2 ? index : 0)))->SetValue(true);
    };
    for (int k = 0; k < kAreas; ++k) {
        const size_t a = size_t(k);
        setText(IDC_MAX2 + k, NumberText(m_dMax[a]));
        setText(IDC_MIN2 + k, NumberText(m_dMin[a]));
        setText(IDC_STEP2 + k, NumberText(m_dStep[a]));
        FindWindow(IDC_TITLE2 + k)->SetLabel(U(m_cnd[a].strTitle));
    }
    setText(IDC_TEST_DAYS, std::to_string(m_nTestDays));
    setText(IDC_HOLD_DAYS, std::to_string(m_nHoldDays));
    setText(IDC_PROFIT_RATE, NumberText(m_dProfitRate));
    setText(IDC_PROFIT_AMOUNT, std::to_string(m_nProfitAmount));
    setText(IDC_LOSS_RATE, NumberText(m_dLossRate));
    setText(IDC_LOSS_AMOUNT, std::to_string(m_nLossAmount));
    check(IDC_TEST_ON, m_bTestDaysOn);
    check(IDC_HOLD_ON, m_bHoldOn);
    check(IDC_PROFIT_ON, m_bProfitOn);
    check(IDC_LOSS_ON, m_bLossOn);
    check(IDC_LOG_SUMMARY, m_bLogSummary);
    check(IDC_LOG_USER, m_bLogUser);
    check(IDC_LOG_HISTORY, m_bLogHistory);
    radio(IDC_SIDE_BUY, m_nSide);
    radio(IDC_PROFIT_RATE_KIND, m_nProfitKind);
    radio(IDC_LOSS_RATE_KIND, m_nLossKind);
    for (int id : kColourIds)
        PaintColourButton(id);
    // Setting a radio button or check box from code sends no event, so the buttons that depend on
    // them are brought into line here.
    EnableUserButtons();
}

bool CDlgScriptWz::TakeValues()
{
    const auto fail = [this](int id, const std::string& message) {
        // Shows the message first and then focuses the field, so the focus is on the faulty entry
        // once the message box is closed.
        UserServices().MessageBox(message, "", MB_OK | MB_ICONEXCLAMATION);
        FindWindow(id)->SetFocus();
        return false;
    };
    const auto text = [this](int id) { return static_cast<wxTextCtrl*>(FindWindow(id))->GetValue().utf8_string(); };
    const auto intIn = [&](int id, int lo, int hi, int& value) {
        int v = 0;
        // The number goes into a local first, and the range is tested only after the text has
        // parsed. Both limits are allowed values.
        if (!ParseInt(text(id), v) || v < lo || v > hi)
            return fail(id, zb::Sprintf("%d から %d までの整数を入力してください。", lo, hi));
        value = v;
        return true;
    };
    const auto realIn = [&](int id, double lo, double hi, double& value) {
        double v = 0;
        // ParseNumber has already refused infinity and NaN. That matters for NaN, which compares
        // false with both limits and would otherwise pass the range test.
        if (!CScriptWzData::ParseNumber(text(id), v) || v < lo || v > hi)
            return fail(id, zb::Sprintf("%s から %s までの数値を入力してください。", NumberText(lo).c_str(),
                                        NumberText(hi).c_str()));
        value = v;
        return true;
    };
    const auto real = [&](int id, double& value) {
        // For fields without a range. ParseNumber may write to value before it refuses the text,
        // which does no harm here because value belongs to the copy that a failure throws away.
        return CScriptWzData::ParseNumber(text(id), value) || fail(id, "数値を入力してください。");
    };
    const auto radioIndex = [this](int first) {
        // Gives the offset of the chosen button from the first of its group, the reverse of radio
        // in PutValues. If none is chosen it falls back to 0.
        for (int i = 0; i < 3; ++i)
            if (static_cast<wxRadioButton*>(FindWindow(first + i))->GetValue())
                return i;
        return 0;
    };
    // Everything is read into a copy, and the settings are replaced at the end in one step. If the
    // third field is faulty, the first two have not changed the settings either. Starting from
    // *this keeps the colours, conditions and user texts, which are not read from controls here.
    CScriptWzData taken = *this;
    taken.m_nSide = radioIndex(IDC_SIDE_BUY);
    // The || chain stops at the first faulty field, so the user gets one message at a time. All
    // number fields are checked, also those whose rule is switched off.
    if (!intIn(IDC_LOSS_AMOUNT, 0, 100000000, taken.m_nLossAmount) ||
        !realIn(IDC_LOSS_RATE, 0, 1000, taken.m_dLossRate) || !intIn(IDC_HOLD_DAYS, 0, 10000, taken.m_nHoldDays) ||
        !intIn(IDC_TEST_DAYS, 0, 10000, taken.m_nTestDays))
        return false;
    // The lower limit of 0.1 keeps a zero or negative scale step out of the ZBSetYRange line of
    // the script.
    for (int k = 0; k < kAreas; ++k)
        if (!realIn(IDC_STEP2 + k, 0.1, 100000, taken.m_dStep[size_t(k)]))
            return false;
    for (int k = 0; k < kAreas; ++k)
        if (!real(IDC_MAX2 + k, taken.m_dMax[size_t(k)]))
            return false;
    for (int k = 0; k < kAreas; ++k)
        if (!real(IDC_MIN2 + k, taken.m_dMin[size_t(k)]))
            return false;
    if (!intIn(IDC_PROFIT_AMOUNT, 0, 100000000, taken.m_nProfitAmount) ||
        !realIn(IDC_PROFIT_RATE, 0, 1000, taken.m_dProfitRate))
        return false;
    taken.m_nLossKind = radioIndex(IDC_LOSS_RATE_KIND);
    taken.m_nProfitKind = radioIndex(IDC_PROFIT_RATE_KIND);
    const auto checked = [this](int id) { return static_cast<wxCheckBox*>(FindWindow(id))->GetValue(); };
    taken.m_bTestDaysOn = checked(IDC_TEST_ON);
    taken.m_bHoldOn = checked(IDC_HOLD_ON);
    taken.m_bProfitOn = checked(IDC_PROFIT_ON);
    taken.m_bLossOn = checked(IDC_LOSS_ON);
    taken.m_bLogSummary = checked(IDC_LOG_SUMMARY);
    taken.m_bLogUser = checked(IDC_LOG_USER);
    taken.m_bLogHistory = checked(IDC_LOG_HISTORY);
    static_cast<CScriptWzData&>(*this) = taken;
    return true;
}

// Lets a user routine be edited only while it is selected: the loss and profit ones by the third
// radio button of their row, the log by its check box. The text itself stays when its button is
// disabled.
void CDlgScriptWz::EnableUserButtons()
{
    const auto on = [this](int id) {
        wxWindow* p = FindWindow(id);
        // The id may belong to a radio button or a check box. The dynamic_cast tells them apart,
        // and whatever is not a radio button is taken to be a check box.
        if (auto* r = dynamic_cast<wxRadioButton*>(p))
            return r->GetValue();
        return static_cast<wxCheckBox*>(p)->GetValue();
    };
    FindWindow(IDC_LOSS_USER)->Enable(on(IDC_LOSS_USER_KIND));
    FindWindow(IDC_PROFIT_USER)->Enable(on(IDC_PROFIT_USER_KIND));
    FindWindow(IDC_LOG_USER_EDIT)->Enable(on(IDC_LOG_USER));
}

// ---- colours --------------------------------------------------------------------------------

CScriptWzData::Colour* CDlgScriptWz::ColourOf(int id)
{
    // Returns a pointer into the settings, so the caller can read or replace the colour. Ids not
    // named are taken as area colours by their distance from IDC_COL_AREA2: 1629 gives
    // m_crArea[1]. Call it only with ids from kColourIds, since others would index outside the
    // array.
    switch (id) {
    case IDC_COL_BUY: return &m_crBuyMark;
    case IDC_COL_SELL: return &m_crSellMark;
    case IDC_COL_TERM: return &m_crCutTerm;
    case IDC_COL_LOSS: return &m_crCutLoss;
    case IDC_COL_PROFIT: return &m_crCutProfit;
    default: return &m_crArea[size_t(id - IDC_COL_AREA2)];
    }
}

// Draws the stored colour as a small bitmap on the button. It has to be called after each change
// of the colour, as the button does not follow the settings by itself.
void CDlgScriptWz::PaintColourButton(int id)
{
    const Colour c = *ColourOf(id);
    wxBitmap swatch(24, 12);
    {
        // The inner block ends the life of the memory DC, which releases the bitmap. A bitmap
        // still selected into a DC must not be handed to the button.
        wxMemoryDC dc(swatch);
        // A Colour holds red in the lowest byte, then green, then blue: 0x0080FF is red 255, green
        // 128, blue 0.
        dc.SetBackground(wxBrush(wxColour(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)));
        dc.Clear();
    }
    static_cast<wxButton*>(FindWindow(id))->SetBitmap(swatch);
}

void CDlgScriptWz::OnColour(int id)
{
    wxColourData data;
    data.SetColour(*wxBLACK);
    wxColourDialog dlg(this, &data);
    if (dlg.ShowModal() != wxID_OK)
        return;
    // Packed the way PaintColourButton unpacks it. Red 255, green 128 and blue 0 give 255 + 128 *
    // 256 = 33023. The widening to Colour comes before the shifts.
    const wxColour c = dlg.GetColourData().GetColour();
    *ColourOf(id) = Colour(c.Red()) | Colour(c.Green()) << 8 | Colour(c.Blue()) << 16;
    PaintColourButton(id);
}

// ---- areas and user texts ---------------------------------------------------------------------

void CDlgScriptWz::SetCondition(int k)
{
    // The dialog gets the area's condition itself. After OK the title is read back from there, so
    // the label shows what the condition now says.
    CDlgScriptSetCnd dlg(this, &m_cnd[size_t(k)]);
    if (dlg.ShowModal() == wxID_OK)
        FindWindow(IDC_TITLE2 + k)->SetLabel(U(m_cnd[size_t(k)].strTitle));
}

// Empties both the label and the condition. Clear keeps the user-defined body but resets bUserDef,
// so the body is no longer written into the script and can still be taken up again later.
void CDlgScriptWz::ClearCondition(int k)
{
    FindWindow(IDC_TITLE2 + k)->SetLabel("");
    m_cnd[size_t(k)].Clear(k);
}

// Opens the editor on the routine that belongs to the pressed button. The head and foot are the
// lines the generated script puts around the body, so they should match the texts in AddCutLoss,
// AddCutProfit and AddLogs.
void CDlgScriptWz::EditUserText(int id)
{
    struct SText {
        int id;
        std::string* text;
        const char* head;
        const char* foot;
    };
    const SText texts[] = {
        {IDC_LOSS_USER, &m_strLossUser, "Private Function CutLoss(i, mode)\n  CutLoss = False", "End Function"},
        {IDC_PROFIT_USER, &m_strProfitUser, "Private Function CutProfit(i, mode)\n  CutProfit = False", "End Function"},
        {IDC_LOG_USER_EDIT, &m_strUserLog, "Private Function CreateUserLog()\n  CreateUserLog = \"\"", "End Function"},
    };
    for (const SText& t : texts) {
        if (t.id != id)
            continue;
        CDlgVBSEditCut editor(this);
        // The editor works on its own copy of the body, which is stored back only after OK.
        editor.m_strBody = *t.text;
        editor.m_strHead = t.head;
        editor.m_strFoot = t.foot;
        if (editor.ShowModal() == wxID_OK)
            *t.text = editor.m_strBody;
    }
}

// ---- run, export, settings files --------------------------------------------------------------

CErrorReporter& CDlgScriptWz::Reporter()
{
    // The application's reporter is used when there is an application core; otherwise errors go to
    // the reporter this window owns. The returned reference is valid as long as its owner lives.
    return GetAppCore() ? GetAppCore()->m_errReporter : m_ownReporter;
}

// The three rule and log texts count as soon as they are not empty, even if their rule is switched
// off. An area's body counts only with bUserDef set, because MakeMainText leaves it out of the
// script otherwise.
bool CDlgScriptWz::HasUserCode() const
{
    bool any = !m_strLossUser.empty() || !m_strProfitUser.empty() || !m_strUserLog.empty();
    for (const SScriptWzCnd& c : m_cnd)
        any = any || (c.bUserDef && !c.strUserSub.empty());
    return any;
}

// User routines are code by design; those a settings file brought in are shown once before
// they first run or leave the program.
bool CDlgScriptWz::ConfirmUserCode()
{
    if (!m_bAskUserCode)
        return true;
    // Collects the same texts that HasUserCode looks for, each under the name of its routine, so
    // that the user reads them before answering.
    std::string text = "読み込んだ設定ファイルにはユーザ定義のスクリプトが含まれています。\n"
                       "内容を確認してください。使用しますか?\n";
    for (const SScriptWzCnd& c : m_cnd)
        if (c.bUserDef && !c.strUserSub.empty())
            text += "\n[UserDef" + std::to_string(c.nArea) + "]\n" + c.strUserSub + "\n";
    for (const auto& [name, body] : {std::pair{"CutLoss", &m_strLossUser}, std::pair{"CutProfit", &m_strProfitUser},
                                     std::pair{"CreateUserLog", &m_strUserLog}})
        if (!body->empty())
            text += std::string("\n[") + name + "]\n" + *body + "\n";
    if (UserServices().MessageBox(text, "", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // Cleared only after a yes. After a no the question comes again at the next run or export.
    m_bAskUserCode = false;
    return true;
}

// The common way to a script for run and export; false means that nothing may be done with it.
// Values come first because MakeScript reads the settings, not the controls. The question about
// user code comes last, so it is not asked when a value is wrong or no condition is set.
bool CDlgScriptWz::ScriptToUse(std::string& script)
{
    if (!TakeValues())
        return false;
    script = MakeScript();
    if (script.empty()) {
        UserServices().MessageBox(kNoCondition, "", MB_OK);
        return false;
    }
    return ConfirmUserCode();
}

// The flag is cleared before the callback because the owner may destroy the window, so no member
// is used after m_fnClosed has been called.
void CDlgScriptWz::OnClosed()
{
    m_bSetAside = false;
    if (m_fnClosed)
        m_fnClosed();
}

bool CDlgScriptWz::Show(bool show)
{
    // Fits the window when it goes from hidden to shown; a Show on a window already in view leaves
    // its size alone.
    if (show && !IsShown())
        zbui::FitToWorkArea(this);
    return wxDialog::Show(show);
}

// Shows the window before it undoes a minimised state and raises it, so that it ends up visible
// and in front whether it was hidden, minimised or merely covered.
void CDlgScriptWz::Restore()
{
    m_bSetAside = false;
    Show();
    if (IsIconized())
        Iconize(false);
    Raise();
}

void CDlgScriptWz::OnRun()
{
    // Out of the way of the chart that shows the run. Hidden, not minimised: a window manager
    // minimises the owner together with a window it owns, and the chart would go with it.
    m_bSetAside = true;
    Hide();
    std::string script;
    if (!m_fnRun || !ScriptToUse(script))
        return;
    m_fnRun(script);
}

bool CDlgScriptWz::SaveFile(const std::string& path)
{
    std::string script;
    if (!ScriptToUse(script))
        return false;
    std::string crlf;
    // The script has bare line feeds, so each gets a carriage return in front. User bodies had
    // theirs removed by UserBlock and therefore do not end up with two.
    for (char c : script) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    CErrorReporter& reporter = Reporter();
    // Tested before the conversion, so that a character CP932 lacks, which a user text can
    // contain, is reported instead of being lost. In that case no file is written.
    if (!zb::IsCp932Text(crlf)) {
        reporter.Report(ZB_HERE, "CDlgScriptWz::SaveFile", "スクリプトに保存できない文字が含まれています。\n" + path, true);
        return false;
    }
    return CMsArchive::WriteFileAtomic(path, zb::Utf8ToCp932(crlf), reporter, "CDlgScriptWz::SaveFile");
}

// Needs valid values but, unlike SaveFile, no condition: settings still in progress can be kept.
bool CDlgScriptWz::WriteSettings(const std::string& path)
{
    if (!TakeValues())
        return false;
    CErrorReporter& reporter = Reporter();
    return CScriptWzFile::WriteFile(path, *this, reporter, "CDlgScriptWz::OnBWrite");
}

bool CDlgScriptWz::ReadSettings(const std::string& path)
{
    CErrorReporter& reporter = Reporter();
    std::string notice;
    if (!CScriptWzFile::ReadFile(path, *this, reporter, "CDlgScriptWz::OnBRead", &notice))
        return false;
    // Set anew after each successful read, so a file leading to settings without user code also
    // withdraws a question still open from an earlier one. It has to be set before the user can
    // start a run with the new settings.
    m_bAskUserCode = HasUserCode();
    PutValues();
    Refresh();
    if (!notice.empty())
        UserServices().MessageBox(notice + path, "", MB_OK | MB_ICONINFORMATION);
    return true;
}

// Returns the chosen path in UTF-8, or an empty string if the user cancels, in which case the
// remembered path and folder stay as they were. The name is offered only for saving. Saving asks
// before replacing a file, and opening demands that the file exists.
std::string CDlgScriptWz::ChooseFile(bool save, const char* name, const char* ext)
{
    const wxString filter = zbui::FileFilter(std::string(ext) == "zbc" ? "スクリプト" : "ウィザード設定", ext);
    wxFileDialog dlg(this, zbui::FileChooserTitle(save), U(m_strFolder), save ? U(name) : wxString(), filter,
                     save ? wxFD_SAVE | wxFD_OVERWRITE_PROMPT : wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dlg.ShowModal() != wxID_OK)
        return "";
    m_strPath = dlg.GetPath().utf8_string();
    // The next file dialog opens in this folder, whichever of the three actions calls it.
    m_strFolder = wxFileName(dlg.GetPath()).GetPath().utf8_string();
    return m_strPath;
}

void CDlgScriptWz::OnExport()
{
    const std::string path = ChooseFile(true, "sim.zbc", "zbc");
    if (!path.empty())
        SaveFile(path);
}

void CDlgScriptWz::OnWrite()
{
    const std::string path = ChooseFile(true, "sim.swz", "swz");
    if (!path.empty())
        WriteSettings(path);
}

void CDlgScriptWz::OnRead()
{
    const std::string path = ChooseFile(false, "", "swz");
    if (!path.empty())
        ReadSettings(path);
}
