// A data object that a chart script made and that the chart document keeps in a slot
// (bars, fundamentals rows, arrays). It is valid from its making until the script releases it
// or the document lets go of it; an invalid object stays callable through the references a
// script still holds, and every call then reports the release.
#pragma once

#include "script/vbs/Object.h"

class CScriptSlotObject : public zb::vbs::CVbsObject {
public:
    bool IsValid() const { return m_bValid; }
    void Invalidate() { m_bValid = false; }

protected:
    bool m_bValid = true;
};
