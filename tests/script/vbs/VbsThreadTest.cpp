// Interrupt (trappable) and abort (not trappable) requested from another thread while a
// script loops. (How fast they stop a loop is measured by the benchmark.)
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "tests/script/vbs/VbsTestHost.h"

namespace zb::vbs::test {
namespace {

// Holds the script before the statement of a line until the test thread has made its request,
// so that the script can only see the request inside that statement: in its loop or its
// built-in, never at a statement's start.
class CRequestAtLine {
public:
  CRequestAtLine(CVbsEngine& engine, int line) {
    engine.SetStatementHook([this, line](const SVbsPosition& at) {
      if (at.nLine != line || m_bReached.exchange(true)) return;
      while (!m_bMade) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  template <class Request>
  void Make(Request request) {
    while (!m_bReached) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    request();
    m_bMade = true;
  }

private:
  std::atomic<bool> m_bReached{false};
  std::atomic<bool> m_bMade{false};
};

TEST(VbsThreads, InterruptStopsAnEmptyLoopQuickly) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  CRequestAtLine at(engine, 1);
  auto run = std::async(std::launch::async, [&] { return engine.Run("Do : Loop\nPrint \"after\"\n"); });
  at.Make([&] { EXPECT_TRUE(engine.Interrupt("強制中断による終了", 1234)); });
  bool ok = run.get();
  EXPECT_FALSE(ok);
  EXPECT_FALSE(engine.GetError().bAborted);
  EXPECT_EQ(engine.GetError().nNumber, 1234);
  EXPECT_EQ(engine.GetError().strDescription, "強制中断による終了");
  EXPECT_EQ(engine.GetError().nLine, 1);
  EXPECT_EQ(host.Output(), "");
}

TEST(VbsThreads, InterruptCanBeTrapped) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  // The interrupt comes once the script is past its On Error Resume Next, however slowly a
  // loaded machine runs it.
  auto run = std::async(std::launch::async, [&] {
    return engine.Run("On Error Resume Next\nHold\nDo : Loop\nPrint Err.Number & \" \" & Err.Description\n");
  });
  while (!host.m_bHeld) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  host.m_bRelease = true;
  while (!host.m_bResumed) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(engine.Interrupt("未サポート", 77));
  EXPECT_TRUE(run.get());
  EXPECT_EQ(host.Output(), "77 未サポート\n");
  EXPECT_FALSE(engine.Interrupt("idle"));  // nothing runs
}

TEST(VbsThreads, SecondInterruptWhilePendingDoesNothing) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  auto run = std::async(std::launch::async, [&] {
    return engine.Run("On Error Resume Next\nHold\nDim x : x = 1\nPrint Err.Description\n");
  });
  while (!host.m_bHeld) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(engine.Interrupt("first"));
  EXPECT_FALSE(engine.Interrupt("second"));
  host.m_bRelease = true;
  EXPECT_TRUE(run.get());
  EXPECT_EQ(host.Output(), "first\n");
}

TEST(VbsThreads, AbortCannotBeTrapped) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  CRequestAtLine at(engine, 4);
  auto run = std::async(std::launch::async, [&] {
    return engine.Run(
        "On Error Resume Next\n"
        "Sub Spin()\n On Error Resume Next\n Do : Loop\nEnd Sub\n"
        "Spin\nPrint \"after\"\n");
  });
  at.Make([&] { engine.Abort("中止"); });
  EXPECT_FALSE(run.get());
  EXPECT_TRUE(engine.GetError().bAborted);
  EXPECT_EQ(engine.GetError().strDescription, "中止");
  EXPECT_EQ(host.Output(), "");
  // The engine runs the next block normally.
  EXPECT_TRUE(engine.Run("Print \"next\"\n"));
  EXPECT_EQ(host.Output(), "next\n");
}

// The abort is seen by the built-in itself: it never hands its result on.
TEST(VbsThreads, AbortStopsALongBuiltIn) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  CRequestAtLine at(engine, 2);
  auto run = std::async(std::launch::async, [&] {
    return engine.Run("Dim s : s = String(4000000, \"a\")\nPrint Len(Replace(s, \"a\", \"b\"))\n");
  });
  at.Make([&] { engine.Abort("stop"); });
  EXPECT_FALSE(run.get());
  EXPECT_TRUE(engine.GetError().bAborted);
  EXPECT_EQ(host.Output(), "");
}

}  // namespace
}  // namespace zb::vbs::test
