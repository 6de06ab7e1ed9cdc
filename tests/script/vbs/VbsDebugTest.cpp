// Debugging hooks: a per-statement callback, break at the first statement, stepping, Stop,
// breakpoints, the call stack and the variables of a frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/script/vbs/VbsTestHost.h"

namespace zb::vbs::test {
namespace {

// Runs short scripts with a statement hook or this debugger attached and compares the source lines
// reported with the order of execution. Each break appends its line and, inside Add, the frame's
// variables, then answers Step until m_nSteps runs out and m_final after that. The recordings pile
// up across breaks and runs, so a test that reuses the debugger clears m_lines in between.
class CRecordingDebugger : public IVbsDebugger {
public:
  EAction OnBreak(CVbsEngine& engine, const SVbsPosition& where) override {
    m_lines.push_back(where.nLine);
    auto stack = engine.GetCallStack();
    if (!stack.empty() && stack[0].strProc == "Add") {
      for (const SVbsVariableInfo& v : engine.GetLocals(0)) m_locals += v.strName + "=" + v.strValue + ";";
      m_stackDepth = stack.size();
    }
    // With m_nSteps at 0 the first break already returns m_final; the counter then goes negative,
    // which still counts as used up.
    if (m_nSteps-- > 0) return EAction::Step;
    return m_final;
  }
  std::vector<int> m_lines;
  std::string m_locals;
  size_t m_stackDepth = 0;
  int m_nSteps = 0;
  EAction m_final = EAction::Continue;
};

const char* const kScript =
    "Function Add(a, b)\n"      // 1
    "  Dim s\n"                 // 2
    "  s = a + b\n"             // 3
    "  Add = s\n"               // 4
    "End Function\n"            // 5
    "Dim x\n"                   // 6
    "x = Add(2, 3)\n"           // 7
    "Print x\n";                // 8

TEST(VbsDebug, StatementHookSeesEveryStatement) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  std::vector<int> lines;
  engine.SetStatementHook([&](const SVbsPosition& p) { lines.push_back(p.nLine); });
  ASSERT_TRUE(engine.Run(kScript));
  EXPECT_EQ(lines, (std::vector<int>{7, 3, 4, 8}));
}

TEST(VbsDebug, BreakAtFirstAndStepThroughACall) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  CRecordingDebugger dbg;
  // More steps than the four stops need, so every answer is Step.
  dbg.m_nSteps = 10;
  engine.SetDebugger(&dbg);
  engine.SetBreakAtFirstStatement(true);
  ASSERT_TRUE(engine.Run(kScript));
  EXPECT_EQ(dbg.m_lines, (std::vector<int>{7, 3, 4, 8}));
  EXPECT_EQ(dbg.m_stackDepth, 2u);
  EXPECT_NE(dbg.m_locals.find("a=2;b=3;s=;"), std::string::npos) << dbg.m_locals;
  EXPECT_NE(dbg.m_locals.find("s=5;"), std::string::npos) << dbg.m_locals;
  EXPECT_EQ(host.Output(), "5\n");
}

TEST(VbsDebug, StopAndBreakpointsAndAbortFromTheDebugger) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  CRecordingDebugger dbg;
  engine.SetDebugger(&dbg);
  ASSERT_TRUE(engine.Run("Print 1\nStop\nPrint 2\nPrint 3\n"));
  EXPECT_EQ(dbg.m_lines, (std::vector<int>{3}));
  dbg.m_lines.clear();
  // The breakpoint is set before its code exists, so it names the block number the next Run will
  // get.
  engine.SetBreakpoint(engine.GetLastBlock() + 1, 2, true);
  dbg.m_final = IVbsDebugger::EAction::Abort;
  EXPECT_FALSE(engine.Run("Print 4\nPrint 5\nPrint 6\n"));
  EXPECT_TRUE(engine.GetError().bAborted);
  EXPECT_EQ(dbg.m_lines, (std::vector<int>{2}));
  EXPECT_EQ(host.Output(), "1\n2\n3\n4\n");
}

TEST(VbsDebug, GlobalsAreListed) {
  CVbsEngine engine;
  ASSERT_TRUE(engine.Run("Dim a, b : a = 1.5 : b = \"t\"\nConst C = 3\n"));
  std::string all;
  for (const SVbsVariableInfo& v : engine.GetGlobals()) all += v.strName + ":" + v.strType + "=" + v.strValue + ";";
  // Constants are listed along with variables.
  EXPECT_EQ(all, "a:Double=1.5;b:String=t;C:Integer=3;");
}

}  // namespace
}  // namespace zb::vbs::test
