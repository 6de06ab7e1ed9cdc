/*
 * Keeps script objects in one fixed-size table per kind, indexed by the EKind value. Put and Clear
 * let go of objects through Drop, so invalidating and releasing stay in one place. Put and Drop
 * need a slot from 0 to Count(kind) - 1; only Get answers null outside that range.
 */
#include "chart/model/ScriptObjectSlots.h"

CScriptObjectSlots::CScriptObjectSlots()
{
    for (int kind = HIST; kind <= ARRAY; ++kind)
        m_slots[size_t(kind)].assign(size_t(Count(EKind(kind))), nullptr);
}

CScriptObjectSlots::~CScriptObjectSlots()
{
    Clear();
}

int CScriptObjectSlots::Count(EKind kind)
{
    switch (kind) {
    case HIST: return kHistSlots;
    case INFO: return kInfoSlots;
    default: return kArraySlots;
    }
}

CScriptSlotObject* CScriptObjectSlots::Get(EKind kind, int slot) const
{
    if (slot < 0 || slot >= Count(kind))
        return nullptr;
    return m_slots[size_t(kind)][size_t(slot)];
}

void CScriptObjectSlots::Put(EKind kind, int slot, CScriptSlotObject* obj)
{
    Drop(kind, slot);
    m_slots[size_t(kind)][size_t(slot)] = obj;
}

void CScriptObjectSlots::Drop(EKind kind, int slot)
{
    CScriptSlotObject*& held = m_slots[size_t(kind)][size_t(slot)];
    if (!held)
        return;
    // The slot is emptied first, so it never shows an object being let go; Invalidate precedes
    // Release because Release may end the object's life.
    CScriptSlotObject* obj = held;
    held = nullptr;
    obj->Invalidate();
    obj->Release();
}

bool CScriptObjectSlots::AnyInUse(EKind kind) const
{
    for (const CScriptSlotObject* obj : m_slots[size_t(kind)])
        if (obj)
            return true;
    return false;
}

int CScriptObjectSlots::FindFree(EKind kind) const
{
    const auto& slots = m_slots[size_t(kind)];
    for (size_t i = 0; i < slots.size(); ++i)
        if (!slots[i] || !slots[i]->IsValid())
            return int(i);
    return -1;
}

void CScriptObjectSlots::Clear()
{
    for (EKind kind : {HIST, ARRAY, INFO})
        for (int slot = 0; slot < Count(kind); ++slot)
            Drop(kind, slot);
}
