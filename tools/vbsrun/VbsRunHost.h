#pragma once
// The named item of the runner: Print writes a line to standard output; a few typed methods
// let a script try the host calling conventions by hand.
#include <cstdio>
#include <string>

#include "script/vbs/HostClass.h"

class CVbsRunHost : public zb::vbs::CVbsObject {
public:
  const zb::vbs::CVbsClassInfo* GetClassInfo() const override { return &Info(); }

  void Print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
  }
  double Twice(double v) { return v * 2; }
  int32_t AddLong(int32_t a, int32_t b) { return a + b; }
  int16_t ToShort(int16_t v) { return v; }
  bool Negate(bool v) { return !v; }
  zb::vbs::SVbsDate NextDay(zb::vbs::SVbsDate d) { return zb::vbs::SVbsDate{d.value + 1}; }

  static const zb::vbs::CVbsHostClass<CVbsRunHost>& Info() {
    static const zb::vbs::CVbsHostClass<CVbsRunHost> info = [] {
      zb::vbs::CVbsHostClass<CVbsRunHost> c("RunHost");
      c.Method<&CVbsRunHost::Print>("Print");
      c.Method<&CVbsRunHost::Twice>("Twice");
      c.Method<&CVbsRunHost::AddLong>("AddLong");
      c.Method<&CVbsRunHost::ToShort>("ToShort");
      c.Method<&CVbsRunHost::Negate>("Negate");
      c.Method<&CVbsRunHost::NextDay>("NextDay");
      return c;
    }();
    return info;
  }

protected:
  void OnFinalRelease() override {}  // lives on the runner's stack
};
