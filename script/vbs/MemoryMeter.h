#pragma once
// What the values of one engine hold (texts and arrays), against the engine's memory budget.
// A value is charged to the meter of the engine running on its thread when it is made or grows,
// and refunds the meter when it is freed, on whichever thread that happens. Values made while
// no engine runs are not counted.
//
// Charges and refunds on the thread running the engine (nearly all of them) are plain
// additions: a text made and dropped in a loop must not pay for atomic operations. Values
// freed or grown on other threads meet on an atomic counter. The engine closes its meter when
// it goes; the meter then lives until the last value charged to it is freed.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zb::vbs {

// What the allocator adds to each block it hands out, counted with what an object holds.
inline constexpr size_t kVbsHeapBlock = 16;

class CVbsMemoryMeter {
public:
  explicit CVbsMemoryMeter(size_t budget) : m_nBudget(budget) {}
  CVbsMemoryMeter(const CVbsMemoryMeter&) = delete;
  CVbsMemoryMeter& operator=(const CVbsMemoryMeter&) = delete;

  // The meter of the engine running on this thread (null: none); Enter returns the one before.
  static CVbsMemoryMeter* Current() { return s_pCurrent; }
  static CVbsMemoryMeter* Enter(CVbsMemoryMeter* meter) {
    CVbsMemoryMeter* old = s_pCurrent;
    s_pCurrent = meter;
    return old;
  }

  void SetBudget(size_t bytes) { m_nBudget.store(bytes); }
  size_t Budget() const { return m_nBudget.load(); }
  // What the engine's values hold; read on the engine's thread or while it does not run.
  size_t Used() const { return m_nHere - m_nAway.load(std::memory_order_relaxed); }
  // What may still be charged.
  size_t Left() const {
    const size_t budget = Budget(), used = Used();
    return used < budget ? budget - used : 0;
  }
  // Adds `bytes`; on the engine's thread error 7, with nothing added, when the total would
  // pass the budget.
  void Charge(size_t bytes) {
    if (s_pCurrent == this && bytes <= Left())
      m_nHere += bytes;
    else
      ChargeSlow(bytes);
  }
  // Takes `bytes` back; may delete a closed meter (the last charge is then gone).
  void Refund(size_t bytes) {
    if (s_pCurrent == this)
      m_nHere -= bytes;
    else
      DeleteIfDone(m_nAway.fetch_add(bytes) + bytes);
  }
  // The engine is done with its meter.
  void Close();

private:
  // Added to m_nAway by Close; far above any amount of memory, so a closed meter is told
  // apart from one whose values grew elsewhere (m_nAway below zero).
  static constexpr uint64_t kClosed = uint64_t(1) << 62;

  static inline thread_local CVbsMemoryMeter* s_pCurrent = nullptr;

  ~CVbsMemoryMeter() = default;
  // A charge past the budget on the engine's thread (error 7), or one made elsewhere.
  void ChargeSlow(size_t bytes);
  // Deletes the meter when it is closed and nothing is charged any more (`away` is what the
  // caller's change left on m_nAway).
  void DeleteIfDone(uint64_t away);

  std::atomic<size_t> m_nBudget;
  size_t m_nHere = 0;                   // charged minus refunded on the engine's thread
  std::atomic<uint64_t> m_nAway{0};     // refunded minus charged elsewhere (+ kClosed)
};

// The charge one value holds: nothing until its size is first set while an engine runs.
class CVbsCharge {
public:
  CVbsCharge() = default;
  CVbsCharge(const CVbsCharge&) = delete;
  CVbsCharge& operator=(const CVbsCharge&) = delete;
  ~CVbsCharge() {
    if (m_pMeter) m_pMeter->Refund(m_nBytes);
  }

  // The value now takes `bytes`: the difference is charged (error 7 past the budget, the
  // charge then unchanged) or refunded.
  void Set(size_t bytes) {
    if (!m_pMeter) {
      CVbsMemoryMeter* meter = CVbsMemoryMeter::Current();
      if (!meter || bytes == 0) return;
      meter->Charge(bytes);
      m_pMeter = meter;
      m_nBytes = bytes;
      return;
    }
    if (bytes > m_nBytes) m_pMeter->Charge(bytes - m_nBytes);
    else if (bytes < m_nBytes) m_pMeter->Refund(m_nBytes - bytes);
    m_nBytes = bytes;
    if (bytes == 0) m_pMeter = nullptr;  // a closed meter may be gone with that refund
  }

private:
  CVbsMemoryMeter* m_pMeter = nullptr;  // set while m_nBytes > 0
  size_t m_nBytes = 0;
};

}  // namespace zb::vbs
