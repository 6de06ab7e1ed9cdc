#pragma once
// A host object for the engine's tests: Print collects lines, Capture keeps the last value as
// the script gave it, and typed methods show the conversions of host calls.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "script/vbs/Engine.h"
#include "script/vbs/HostClass.h"

namespace zb::vbs::test {

class CVbsTestHost : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }

  void Print(const std::string& text) { m_lines.push_back(text); }
  void Capture(CVbsVariant v) { m_captured = std::move(v); }
  int16_t TakeShort(int16_t v) { return v; }
  int32_t TakeLong(int32_t v) { return v; }
  double TakeDouble(double v) { return v; }
  bool TakeBool(bool v) { return v; }
  SVbsDate TakeDate(SVbsDate v) { return v; }
  std::string TakeString(const std::string& v) { return v; }
  bool IsNullObject(CVbsObject* o) { return o == nullptr; }
  int32_t Counter() { return ++m_nCounter; }
  // Blocks the script until the test releases it.
  void Hold() {
    m_bHeld = true;
    while (!m_bRelease) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_bResumed = true;
  }
  SVbsObjectResult Self() {
    AddRef();
    return SVbsObjectResult{this};
  }

  std::string Output() const {
    std::string s;
    for (const std::string& l : m_lines) s += l + "\n";
    return s;
  }

  std::vector<std::string> m_lines;
  CVbsVariant m_captured;
  std::atomic<int32_t> m_nCounter{0};   // read by the test while the script runs
  std::atomic<bool> m_bHeld{false};
  std::atomic<bool> m_bRelease{false};
  std::atomic<bool> m_bResumed{false};   // the script has gone on past Hold

  static const CVbsHostClass<CVbsTestHost>& Info() {
    static const CVbsHostClass<CVbsTestHost> info = [] {
      CVbsHostClass<CVbsTestHost> c("TestHost");
      c.Method<&CVbsTestHost::Print>("Print");
      c.Method<&CVbsTestHost::Capture>("Capture");
      c.Method<&CVbsTestHost::TakeShort>("TakeShort");
      c.Method<&CVbsTestHost::TakeLong>("TakeLong");
      c.Method<&CVbsTestHost::TakeDouble>("TakeDouble");
      c.Method<&CVbsTestHost::TakeBool>("TakeBool");
      c.Method<&CVbsTestHost::TakeDate>("TakeDate");
      c.Method<&CVbsTestHost::TakeString>("TakeString");
      c.Method<&CVbsTestHost::IsNullObject>("IsNullObject");
      c.Method<&CVbsTestHost::Counter>("Counter");
      c.Method<&CVbsTestHost::Self>("Self");
      c.Method<&CVbsTestHost::Hold>("Hold");
      return c;
    }();
    return info;
  }

protected:
  void OnFinalRelease() override {}  // owned by the test
};

// One script run on a fresh engine with the test host as the named item "Host".
struct SVbsTestRun {
  bool bOk = false;
  std::string strOut;
  SVbsErrorInfo err;
};

inline SVbsTestRun VbsTestRun(const std::string& text) {
  CVbsTestHost host;
  SVbsTestRun r;
  {
    CVbsEngine engine;
    engine.AddNamedItem("Host", &host, true);
    r.bOk = engine.Run(text);
    r.err = engine.GetError();
  }
  r.strOut = host.Output();
  return r;
}

}  // namespace zb::vbs::test
