#pragma once
// The headline window's frame: its menu (終了, 開始, 中断, 設定), a status bar of two panes,
// opened maximised over its normal place (CDaytimePlacement), which it keeps in profile section
// WPos under "Head" when it goes. While the view polls, closing it is refused: the title bar's
// close cannot be disabled on every desktop.

#include <wx/docview.h>

#include <functional>
#include <string>

class CDaytimeFrame : public wxDocChildFrame {
public:
    CDaytimeFrame(wxDocument* pDoc, wxView* pView, wxWindow* pParent);
    ~CDaytimeFrame() override;

    // Asked on every close that may be refused; false keeps the window open.
    std::function<bool()> m_fnMayClose;
    // Idle: 終了, 開始, 設定 and the close available; running: 中断 only.
    void EnableCommands(bool bIdle);
    void SetStatusText1(const std::string& text);
    // The rectangle it restores to: the placed one, then the last one while neither maximised
    // nor minimised.
    const wxRect& NormalRect() const { return m_rcNormal; }

private:
    // A window manager carries out a change in steps (its new size may come before its new
    // state), so the place is read once the events of a change have come in. It is followed
    // only while the frame is shown: once hidden to go, the window manager withdraws it,
    // dropping its maximised state and its border, and what the toolkit then reports is no
    // longer the user's window.
    void FollowPlace(wxEvent& event);
    void ReadPlace();

    wxRect m_rcNormal;
    wxRect m_rcShown;
    bool m_bZoomed = false;
    bool m_bReadQueued = false;
};
