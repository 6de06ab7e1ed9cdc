// What the saved-condition operations of CZembraxDB need of a screening dialog: its condition
// combo box (a sorted drop-down list), its save/load/button routines, and the condition-name
// input. Windows implement these; tests script them.
#pragma once

#include <functional>
#include <string>

class CAdoRecordset;

class IScrCndComboBox {
public:
    virtual ~IScrCndComboBox() = default;
    virtual int GetCount() const = 0;
    virtual int GetCurSel() const = 0;
    virtual void SetCurSel(int index) = 0;
    virtual std::string GetLBText(int index) const = 0;
    virtual int AddString(const std::string& text) = 0; // sorted insertion; answers the index
    virtual void DeleteString(int index) = 0;
};

class IScrCndDialog {
public:
    virtual ~IScrCndDialog() = default;
    // Writes type, name, sorce and the dialog's cnd columns into the current row (new or existing)
    // and updates it; false after reporting its own error.
    virtual bool SaveCondition(CAdoRecordset& rs, const std::string& name) = 0;
    // Reads the current row into the dialog's controls.
    virtual bool LoadCondition(CAdoRecordset& rs) = 0;
    // Enables add always, and load, overwrite and delete (types 4 and 5: the combo box too) by the flag.
    virtual void EnableCndButtons(bool enable) = 0;
};

// The condition-name input (dialog 192 in the program): true with the name on OK.
using ScrCndNameAsker = std::function<bool(std::string& name)>;
void SetScrCndNameAsker(ScrCndNameAsker asker);
bool AskScrCndName(std::string& name); // false (cancelled) when no asker is installed
