#include "platform/ui/OwnerModal.h"

#include <wx/dialog.h>
#include <wx/toplevel.h>

#include <dlfcn.h>

// GTK is loaded with the toolkit; its functions are looked up by name so that the program needs
// no GTK development files.
namespace {

template <typename F>
F Lookup(const char* pszName)
{
    return reinterpret_cast<F>(::dlsym(RTLD_DEFAULT, pszName));
}

using NewGroupFn = void* (*)();
using GroupWindowFn = void (*)(void* pGroup, void* pWindow);
using UnrefFn = void (*)(void*);

} // namespace

COwnerModal::COwnerModal(wxDialog* pDialog)
{
    wxWindow* pOwner = pDialog && pDialog->GetParent() ? wxGetTopLevelParent(pDialog->GetParent()) : nullptr;
    const auto newGroup = Lookup<NewGroupFn>("gtk_window_group_new");
    const auto add = Lookup<GroupWindowFn>("gtk_window_group_add_window");
    if (!pDialog || !pDialog->GetHandle() || !newGroup || !add)
        return;
    m_pGroup = newGroup();
    add(m_pGroup, pDialog->GetHandle());
    if (pOwner && pOwner->GetHandle()) {
        m_pOwner = pOwner->GetHandle();
        add(m_pGroup, m_pOwner);
    }
}

COwnerModal::~COwnerModal()
{
    const auto remove = Lookup<GroupWindowFn>("gtk_window_group_remove_window");
    const auto unref = Lookup<UnrefFn>("g_object_unref");
    if (m_pOwner && remove)
        remove(m_pGroup, m_pOwner);
    if (m_pGroup && unref)
        unref(m_pGroup);
}
