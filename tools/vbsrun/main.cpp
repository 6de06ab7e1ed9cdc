// vbs-run: runs a .vbs file on the engine with a test host ("Host", global members Print,
// Twice, AddLong, ToShort, Negate, NextDay) and reports the error record of the run.
//   vbs-run file.vbs [--timeout-ms N]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "script/vbs/Engine.h"
#include "tools/vbsrun/VbsRunHost.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vbs-run file.vbs [--timeout-ms N]\n");
    return 2;
  }
  long timeoutMs = 0;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--timeout-ms") == 0) timeoutMs = std::atol(argv[i + 1]);
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  std::string unix;
  unix.reserve(text.size());
  for (char c : text)
    if (c != '\r') unix += c;

  CVbsRunHost host;
  zb::vbs::CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  engine.SetMsgBoxHandler([](const std::string& t, int, const std::string&) {
    std::printf("[MsgBox] %s\n", t.c_str());
    return 1;
  });
  std::thread watchdog;
  bool done = false;
  if (timeoutMs > 0) {
    watchdog = std::thread([&] {
      auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!done) engine.Abort("timeout");
    });
  }
  bool ok = engine.Run(unix);
  done = true;
  if (watchdog.joinable()) watchdog.join();
  std::fflush(stdout);
  if (!ok) {
    const zb::vbs::SVbsErrorInfo& e = engine.GetError();
    std::fprintf(stderr, "%s (%ld): %s  line %d, column %d%s\n", e.strSource.c_str(), e.nNumber,
                 e.strDescription.c_str(), e.nLine, e.nColumn, e.bAborted ? " [aborted]" : "");
    return 1;
  }
  return 0;
}
