// The numbered slots in which the chart document keeps the data objects of the running or last
// script: 8 history objects, 4 information objects and 32 arrays (the pens live in
// CScriptPens). A slot holds one reference. Letting go of an object marks it invalid and drops
// that reference, so an object that a script variable still holds lives on and reports its
// release instead of being deleted under the script.
//
// The reference counts are not thread-safe: slots change only on the script's thread during a
// run and on the interface thread between runs.
#pragma once

#include "chart/model/ScriptSlotObject.h"

#include <array>
#include <vector>

class CScriptObjectSlots {
public:
    enum EKind { HIST = 0, INFO = 1, ARRAY = 2 };
    static constexpr int kHistSlots = 8;
    static constexpr int kInfoSlots = 4;
    static constexpr int kArraySlots = 32;

    CScriptObjectSlots();
    ~CScriptObjectSlots();
    CScriptObjectSlots(const CScriptObjectSlots&) = delete;
    CScriptObjectSlots& operator=(const CScriptObjectSlots&) = delete;

    static int Count(EKind kind);
    // The object of a slot, null when empty or outside the kind's slots.
    CScriptSlotObject* Get(EKind kind, int slot) const;
    // Puts an object into a slot, which takes over the reference given; an object that was
    // there is let go of first.
    void Put(EKind kind, int slot, CScriptSlotObject* obj);
    void Drop(EKind kind, int slot);
    // True when any slot of the kind holds an object (valid or not).
    bool AnyInUse(EKind kind) const;
    // The first slot that is empty or holds an invalid object; -1 when all hold valid ones.
    int FindFree(EKind kind) const;
    // Lets go of every object: history first, then arrays, then information objects.
    void Clear();

private:
    std::array<std::vector<CScriptSlotObject*>, 3> m_slots;
};
