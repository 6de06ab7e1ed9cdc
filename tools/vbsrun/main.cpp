// vbs-run: runs a .vbs file on the engine with a test host ("Host", global members Print,
// Twice, AddLong, ToShort, Negate, NextDay) and reports the error record of the run.
//   vbs-run file.vbs [--timeout-ms N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <thread>

#include "script/vbs/Engine.h"
#include "tools/vbsrun/VbsRunHost.h"

namespace {

// The script's text without carriage returns, read in one piece of the file's size: the
// runner itself must not need several copies of a large script (under a memory limit the
// engine is what runs out, with its own error). False after telling why on stderr.
bool ReadScript(const char* path, std::string& text) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", path);
    return false;
  }
  try {
    const std::streamoff size = in.tellg();
    text.resize(size > 0 ? static_cast<size_t>(size) : 0);
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.gcount() != static_cast<std::streamsize>(text.size())) {
      std::fprintf(stderr, "cannot read %s\n", path);
      return false;
    }
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "cannot read %s: not enough memory\n", path);
    return false;
  }
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vbs-run file.vbs [--timeout-ms N]\n");
    return 2;
  }
  long timeoutMs = 0;
  for (int i = 2; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], "--timeout-ms") == 0) timeoutMs = std::atol(argv[i + 1]);
  std::string unix;
  if (!ReadScript(argv[1], unix)) return 2;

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
