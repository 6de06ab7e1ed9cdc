#pragma once
// A thread for running scripts, made with a stack of a size the engine can count on: the
// engine measures the stack of the thread it runs on and ends deep recursion with error 28
// while enough of it is left.
#include <pthread.h>

#include <cstddef>
#include <functional>

namespace zb::vbs {

class CVbsScriptThread {
public:
  static constexpr size_t kStackBytes = size_t(16) << 20;

  // Starts fn on the new thread; throws std::system_error when no thread can be made.
  explicit CVbsScriptThread(std::function<void()> fn, size_t stackBytes = kStackBytes);
  ~CVbsScriptThread();  // waits for the thread
  CVbsScriptThread(const CVbsScriptThread&) = delete;
  CVbsScriptThread& operator=(const CVbsScriptThread&) = delete;
  void Join();

private:
  static void* Main(void* self);
  std::function<void()> m_fn;
  pthread_t m_thread{};
  bool m_bJoinable = false;
};

}  // namespace zb::vbs
