#include "script/vbs/MemoryMeter.h"

#include "script/vbs/Error.h"

namespace zb::vbs {

void CVbsMemoryMeter::ChargeSlow(size_t bytes) {
  if (s_pCurrent == this) VbsThrow(VBSERR_OUT_OF_MEMORY);
  m_nAway.fetch_sub(bytes);
}

void CVbsMemoryMeter::Close() { DeleteIfDone(m_nAway.fetch_add(kClosed) + kClosed); }

void CVbsMemoryMeter::DeleteIfDone(uint64_t away) {
  // Closed: m_nAway holds kClosed plus an amount far below it. Only then is m_nHere final (no
  // engine runs on the meter any more) and may be read here; the change that leaves m_nAway
  // equal to it, made once, deletes the meter.
  if (away >= kClosed / 2 && away < kClosed + kClosed / 2 && away - kClosed == m_nHere) delete this;
}


}  // namespace zb::vbs
