/*
 * Runs a callable on a pthread of a chosen stack size and joins it no later than the destructor.
 */
#include "script/vbs/ScriptThread.h"

#include <system_error>

namespace zb::vbs {

CVbsScriptThread::CVbsScriptThread(std::function<void()> fn, size_t stackBytes) : m_fn(std::move(fn)) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  int rc = pthread_attr_setstacksize(&attr, stackBytes);
  if (rc == 0) rc = pthread_create(&m_thread, &attr, &CVbsScriptThread::Main, this);
  pthread_attr_destroy(&attr);
  // A throwing constructor runs no destructor, so Join never sees a thread that was not made.
  if (rc != 0) throw std::system_error(rc, std::generic_category(), "script thread");
  m_bJoinable = true;
}

CVbsScriptThread::~CVbsScriptThread() { Join(); }

void CVbsScriptThread::Join() {
  if (!m_bJoinable) return;
  pthread_join(m_thread, nullptr);
  m_bJoinable = false;
}

void* CVbsScriptThread::Main(void* self) {
  static_cast<CVbsScriptThread*>(self)->m_fn();
  return nullptr;
}

}  // namespace zb::vbs
