#pragma once
// What the values of one engine hold (texts and arrays), against the engine's memory budget.
// A value is charged to the meter of the engine running on its thread when it is made or grows,
// and refunds the meter when it is freed, on whichever thread that happens; the meter lives as
// long as a value holds a charge on it. Values made while no engine runs are not counted.
#include <atomic>
#include <cstddef>

namespace zb::vbs {

class CVbsMemoryMeter {
public:
  explicit CVbsMemoryMeter(size_t budget) : m_nBudget(budget) {}
  CVbsMemoryMeter(const CVbsMemoryMeter&) = delete;
  CVbsMemoryMeter& operator=(const CVbsMemoryMeter&) = delete;

  // The meter of the engine running on this thread (null: none); Enter returns the one before.
  static CVbsMemoryMeter* Current();
  static CVbsMemoryMeter* Enter(CVbsMemoryMeter* meter);

  void SetBudget(size_t bytes) { m_nBudget.store(bytes); }
  size_t Budget() const { return m_nBudget.load(); }
  size_t Used() const { return m_nUsed.load(); }
  // What may still be charged.
  size_t Left() const;
  // Adds `bytes`; error 7, with nothing added, when the total would pass the budget.
  void Charge(size_t bytes);
  void Refund(size_t bytes) { m_nUsed.fetch_sub(bytes); }

  void AddRef() { m_nRef.fetch_add(1); }
  void Release();

private:
  ~CVbsMemoryMeter() = default;

  std::atomic<size_t> m_nBudget;
  std::atomic<size_t> m_nUsed{0};
  std::atomic<int> m_nRef{1};
};

// The charge one value holds: nothing until its size is first set while an engine runs.
class CVbsCharge {
public:
  CVbsCharge() = default;
  CVbsCharge(const CVbsCharge&) = delete;
  CVbsCharge& operator=(const CVbsCharge&) = delete;
  ~CVbsCharge();

  // The value now takes `bytes`: the difference is charged (error 7 past the budget, the
  // charge then unchanged) or refunded.
  void Set(size_t bytes);

private:
  CVbsMemoryMeter* m_pMeter = nullptr;
  size_t m_nBytes = 0;
};

}  // namespace zb::vbs
