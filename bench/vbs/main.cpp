// Benchmarks of the VBScript engine: a tight loop, host calls through a named item, string
// building and the parse throughput of a function file.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "script/vbs/Engine.h"
#include "script/vbs/HostClass.h"

namespace {

using namespace zb::vbs;

class CBenchHost : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  // Cheap on purpose of the measurement: the result cycles through 1000 to 1007, so i = 9 gives
  // 1001.
  double ZBGetClose(int32_t i) { return 1000.0 + (i & 7); }
  static const CVbsHostClass<CBenchHost>& Info() {
    // The method table is filled once, on the first call, and shared by all instances afterwards.
    static const CVbsHostClass<CBenchHost> info = [] {
      CVbsHostClass<CBenchHost> c("BenchHost");
      c.Method<&CBenchHost::ZBGetClose>("ZBGetClose");
      return c;
    }();
    return info;
  }

protected:
  // Empty because main keeps the host on its stack; deleting it here would free memory that was
  // never allocated.
  void OnFinalRelease() override {}
};

double Seconds(const std::chrono::steady_clock::time_point& t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// A failed run is reported on stderr, yet the time up to the failure is still returned, so check
// stderr before trusting a figure.
double TimeRun(CVbsEngine& engine, const std::string& text) {
  auto t0 = std::chrono::steady_clock::now();
  if (!engine.Run(text)) {
    std::fprintf(stderr, "run failed: %s line %d\n", engine.GetError().strDescription.c_str(), engine.GetError().nLine);
  }
  return Seconds(t0);
}

// Adds whole functions until the text reaches 5120 bytes, so it ends slightly above that and never
// in the middle of a function. The counter gives each function its own name.
std::string FunctionFile() {
  std::string f;
  int n = 0;
  while (f.size() < 5 * 1024) {
    f += "' 移動平均の乖離率 " + std::to_string(n) + "\n";
    f += "Function Kairi" + std::to_string(n) + "(a, b, term)\n";
    f += "  Dim i, sum, avg\n";
    f += "  sum = 0\n";
    f += "  For i = 0 To term - 1\n";
    f += "    sum = sum + a * i + b\n";
    f += "  Next\n";
    f += "  If term > 0 Then avg = sum / term Else avg = 0\n";
    f += "  Kairi" + std::to_string(n) + " = Round((a - avg) / avg * 100, 2) & \"%\"\n";
    f += "End Function\n\n";
    ++n;
  }
  return f;
}

std::string TightLoop(int n) { return "Dim s, i\nFor i = 1 To " + std::to_string(n) + " : s = s + i * 2 : Next\n"; }

}  // namespace

std::string HostLoop(int n) { return "Dim x, i\nFor i = 1 To " + std::to_string(n) + " : x = ZBGetClose(i) : Next\n"; }

// The form may use only s, a, b and i. The pieces are 3 and 2 bytes long, so both forms in use
// lengthen s by 5 bytes per pass.
std::string AppendLoop(const char* form, int n) {
  return "Dim s, i, a, b : a = \"abc\" : b = \"de\"\nFor i = 1 To " + std::to_string(n) + " : " + form + " : Next\n";
}

// "vbs_bench tight N", "vbs_bench host N", "vbs_bench chain N" (s = s & a & b) and "vbs_bench
// pieces N" (s = s & (a & b)) run only that loop N times (for counting instructions per
// iteration under callgrind).
int main(int argc, char** argv) {
  // Declared before every engine, so it outlives those that hold a pointer to it.
  CBenchHost host;
  if (argc == 3) {
    CVbsEngine engine;
    engine.AddNamedItem("ZembraxScript", &host, true);
    std::string mode = argv[1];
    int n = std::atoi(argv[2]);
    // Any unknown mode runs the tight loop, and a count that is not a number becomes 0, which
    // leaves the loop body unexecuted.
    std::string text = mode == "host"     ? HostLoop(n)
                       : mode == "chain"  ? AppendLoop("s = s & a & b", n)
                       : mode == "pieces" ? AppendLoop("s = s & (a & b)", n)
                                          : TightLoop(n);
    return engine.Run(text) ? 0 : 1;
  }
  {
    CVbsEngine engine;
    const int n = 10000000;
    double s = TimeRun(engine, TightLoop(n));
    std::printf("tight loop:        %8.1f million iterations/s (%d in %.3f s)\n", n / s / 1e6, n, s);
  }
  {
    CVbsEngine engine;
    engine.AddNamedItem("ZembraxScript", &host, true);
    const int n = 5000000;
    double s = TimeRun(engine, HostLoop(n));
    std::printf("host calls:        %8.1f million calls/s (%d in %.3f s, loop included)\n", n / s / 1e6, n, s);
  }
  {
    CVbsEngine engine;
    const int n = 2000000;
    double s = TimeRun(engine, "Dim s, i\nFor i = 1 To " + std::to_string(n) + " : s = s & \"abcdefgh\" : Next\n");
    std::printf("string building:   %8.1f MB/s (%d appends of 8 bytes in %.3f s)\n", n * 8.0 / s / 1e6, n, s);
  }
  // The first form appends to s twice, as (s & a) & b; the second joins the short pieces first and
  // appends once. Either way s ends at 1,000,000 bytes.
  for (const char* form : {"s = s & a & b", "s = s & (a & b)"}) {
    CVbsEngine engine;
    const int n = 200000;
    double s = TimeRun(engine, AppendLoop(form, n));
    std::printf("append two pieces: %8.1f ms for %d of \"%s\"\n", s * 1000, n, form);
  }
  {
    CVbsEngine engine;
    // Every pass runs the same text, so a parse kept from the first pass would leave nothing to
    // measure in the others.
    engine.SetCacheLimit(0);
    std::string file = FunctionFile();
    const int reps = 2000;
    auto t0 = std::chrono::steady_clock::now();
    // The file only defines functions and calls none, so their bodies are parsed but not executed.
    for (int i = 0; i < reps; ++i) engine.Run(file);
    double s = Seconds(t0);
    std::printf("parse:             %8.1f MB/s (%zu-byte function file x %d in %.3f s)\n",
                static_cast<double>(file.size()) * reps / s / 1e6, file.size(), reps, s);
  }
  {
    // Latency of an interrupt from another thread into "Do : Loop" (request to return).
    std::vector<double> ms;
    for (int k = 0; k < 20; ++k) {
      CVbsEngine engine;
      // The async policy is required: a deferred task would not start before get(), and the wait
      // for IsRunning below would never end.
      auto run = std::async(std::launch::async, [&] { return engine.Run("Do : Loop\n"); });
      while (!engine.IsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      auto t0 = std::chrono::steady_clock::now();
      engine.Interrupt("stop");
      // Waits until Run has returned on the other thread, so the sample covers the whole way from
      // the request to the stop.
      run.get();
      ms.push_back(Seconds(t0) * 1000);
    }
    // Ascending order puts the worst of the 20 samples last and the median at index 10.
    std::sort(ms.begin(), ms.end());
    std::printf("interrupt latency: %8.3f ms median, %.3f ms worst of %zu\n", ms[ms.size() / 2], ms.back(), ms.size());
  }
  return 0;
}
