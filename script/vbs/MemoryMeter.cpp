#include "script/vbs/MemoryMeter.h"

#include "script/vbs/Error.h"

namespace zb::vbs {

namespace {
thread_local CVbsMemoryMeter* t_pMeter = nullptr;
}

CVbsMemoryMeter* CVbsMemoryMeter::Current() { return t_pMeter; }

CVbsMemoryMeter* CVbsMemoryMeter::Enter(CVbsMemoryMeter* meter) {
  CVbsMemoryMeter* old = t_pMeter;
  t_pMeter = meter;
  return old;
}

size_t CVbsMemoryMeter::Left() const {
  const size_t budget = Budget(), used = Used();
  return used < budget ? budget - used : 0;
}

void CVbsMemoryMeter::Charge(size_t bytes) {
  const size_t before = m_nUsed.fetch_add(bytes);
  if (before + bytes < before || before + bytes > Budget()) {
    m_nUsed.fetch_sub(bytes);
    VbsThrow(VBSERR_OUT_OF_MEMORY);
  }
}

void CVbsMemoryMeter::Release() {
  if (m_nRef.fetch_sub(1) == 1) delete this;
}

CVbsCharge::~CVbsCharge() {
  if (!m_pMeter) return;
  m_pMeter->Refund(m_nBytes);
  m_pMeter->Release();
}

void CVbsCharge::Set(size_t bytes) {
  if (!m_pMeter) {
    m_pMeter = CVbsMemoryMeter::Current();
    if (!m_pMeter) return;
    m_pMeter->AddRef();
  }
  if (bytes > m_nBytes)
    m_pMeter->Charge(bytes - m_nBytes);
  else
    m_pMeter->Refund(m_nBytes - bytes);
  m_nBytes = bytes;
}

}  // namespace zb::vbs
