// Scripts that try the engine's limits end in an error, never a crash: deep recursion (on
// the smallest stack a script runs on), long flat expressions, long chains of objects, values
// larger than the memory budget, and a Class_Terminate that makes its own class.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "script/vbs/ScriptThread.h"
#include "tests/script/vbs/VbsTestHost.h"

namespace zb::vbs::test {
namespace {

// Runs a script on a script thread with the given stack.
SVbsTestRun RunOnThread(const std::string& text, size_t stackBytes) {
  SVbsTestRun r;
  CVbsScriptThread t([&] { r = VbsTestRun(text); }, stackBytes);
  t.Join();
  return r;
}

const char* const kDeepRecursion =
    "Dim depth\n"
    "Function F(n) : depth = n : F = F(n + 1) + 1 : End Function\n"
    "On Error Resume Next\n"
    "F 1\n"
    "Print Err.Number & \" \" & (depth >= 3000)\n";

TEST(VbsLimits, RecursionGoesPastThreeThousandOnAScriptThread) {
  SVbsTestRun r = RunOnThread(kDeepRecursion, CVbsScriptThread::kStackBytes);
  EXPECT_TRUE(r.bOk) << r.err.strDescription;
  EXPECT_EQ(r.strOut, "28 True\n");
}

TEST(VbsLimits, RecursionEndsInErrorOnSmallStacks) {
  for (size_t stack : {size_t(256) << 10, size_t(1) << 20, size_t(3) << 20}) {
    SVbsTestRun r = RunOnThread("Function F(n) : F = F(n + 1) : End Function\nF 1\n", stack);
    EXPECT_EQ(r.err.nNumber, VBSERR_OUT_OF_STACK) << stack;
    EXPECT_FALSE(r.err.bCompile);
  }
}

TEST(VbsLimits, RecursionThroughDefaultMembersAndExecuteEnds) {
  EXPECT_EQ(RunOnThread("Sub S() : Execute \"S\" : End Sub\nS\n", size_t(2) << 20).err.nNumber, VBSERR_OUT_OF_STACK);
  EXPECT_EQ(RunOnThread("Class C\n Public Default Function V() : Dim o : Set o = New C : V = o + 1 : End Function\n"
                        "End Class\nDim x : Set x = New C : Print x + 1\n",
                        size_t(2) << 20)
                .err.nNumber,
            VBSERR_OUT_OF_STACK);
}

std::string Repeat(const std::string& head, const std::string& piece, int n) {
  std::string s = head;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Long flat expressions compile and run up to a length, and stop with compile error 28 beyond
// it; the compiler never recurses as deep as the text is long.
TEST(VbsLimits, LongFlatExpressions) {
  SVbsTestRun ok = RunOnThread("Dim a : a = 1\nPrint " + Repeat("a", "+a", 1500) + "\n", size_t(1) << 20);
  EXPECT_TRUE(ok.bOk) << ok.err.strDescription;
  EXPECT_EQ(ok.strOut, "1501\n");
  struct SCase {
    std::string text;
  } cases[] = {
      {"Dim a\nx = " + Repeat("a", "+a", 40000) + "\n"},
      {"x = " + Repeat("\"ab\"", " & \"ab\"", 80000) + "\n"},
      {"Dim x\nx.a" + Repeat("", ".a", 40000) + " = 1\n"},
      {"x = 2" + Repeat("", "^2", 40000) + "\n"},
      {"x = " + Repeat("", "(", 40000) + "1" + Repeat("", ")", 40000) + "\n"},
  };
  for (const SCase& c : cases) {
    SVbsTestRun r = RunOnThread(c.text, size_t(1) << 20);
    EXPECT_EQ(r.err.nNumber, VBSERR_OUT_OF_STACK) << c.text.substr(0, 20);
    EXPECT_TRUE(r.err.bCompile) << c.text.substr(0, 20);
  }
}

TEST(VbsLimits, LongChainsOfObjectsAndArraysAreReleased) {
  SVbsTestRun r = RunOnThread(
      "Class CNode : Public Nxt : End Class\n"
      "Dim head, n, i : Set head = Nothing\n"
      "For i = 1 To 320000 : Set n = New CNode : Set n.Nxt = head : Set head = n : Next\n"
      "Set n = Nothing : Set head = Nothing\n"
      "Dim a : a = Array()\n"
      "For i = 1 To 320000 : a = Array(a) : Next\n"
      "a = Empty : Print \"freed\"\n",
      size_t(1) << 20);
  EXPECT_TRUE(r.bOk) << r.err.strDescription;
  EXPECT_EQ(r.strOut, "freed\n");
}

TEST(VbsLimits, TerminateThatMakesItsOwnClassEndsInError28) {
  SVbsTestRun r = RunOnThread(
      "Class C\n Sub Class_Terminate() : Dim o : Set o = New C : End Sub\nEnd Class\n"
      "Dim x : Set x = New C : Set x = Nothing\nPrint \"not here\"\n",
      size_t(2) << 20);
  EXPECT_EQ(r.err.nNumber, VBSERR_OUT_OF_STACK);
  EXPECT_EQ(r.strOut, "");
}

TEST(VbsLimits, MemoryBudget) {
  // The result of Replace is sized before it is built.
  SVbsTestRun r = VbsTestRun("Dim s : s = Replace(String(200000, \"a\"), \"a\", String(200000, \"b\"))\n");
  EXPECT_EQ(r.err.nNumber, VBSERR_OUT_OF_STRING_SPACE);
  struct SCase {
    const char* script;
    long number;
  } cases[] = {
      {"Dim s : s = String(3000000, \"a\")\n", VBSERR_OUT_OF_MEMORY},
      {"Dim a : ReDim a(200000)\n", VBSERR_OUT_OF_MEMORY},
      {"Dim s : s = Space(600000) : s = Replace(s, \" \", \"xxxxx\")\n", VBSERR_OUT_OF_MEMORY},
      {"Dim s : s = \"ab\" : Do : s = s & s & s : Loop\n", VBSERR_OUT_OF_MEMORY},
      {"Dim r : Set r = New RegExp : r.Global = True : r.Pattern = \".\"\nr.Replace Space(1000000), \"xxxxx\"\n",
       VBSERR_OUT_OF_MEMORY},
      {"Dim s : s = Join(Split(Space(600000), \" \"), \"xxxx\")\n", VBSERR_OUT_OF_MEMORY},
  };
  for (const SCase& c : cases) {
    CVbsTestHost host;
    CVbsEngine engine;
    engine.AddNamedItem("Host", &host, true);
    engine.SetMemoryBudget(size_t(2) << 20);
    EXPECT_FALSE(engine.Run(c.script)) << c.script;
    EXPECT_EQ(engine.GetError().nNumber, c.number) << c.script;
  }
}

// The budget holds for all the engine keeps, not only for each value: texts and arrays, each
// far below it, fill it up together, texts grown in place included; values freed give their
// room back.
TEST(VbsLimits, MemoryBudgetCoversTheEnginesTotal) {
  struct SCase {
    const char* script;
    long number;
  } cases[] = {
      {"Dim a(100), i : For i = 0 To 100 : a(i) = String(100000, \"x\") : Next\n", VBSERR_OUT_OF_MEMORY},
      {"Dim a(100), i, s\nFor i = 0 To 100 : s = \"\" : s = s & String(50000, \"y\") : s = s & String(50000, \"z\")\n"
       "a(i) = s : Next\n",
       VBSERR_OUT_OF_MEMORY},
      {"Dim a(100), b, i : For i = 0 To 100 : ReDim b(20000) : a(i) = b : Next\n", VBSERR_OUT_OF_MEMORY},
      // Many short texts: the budget runs out while a text is being made, not before.
      {"Dim a(50000), i : For i = 0 To 50000 : a(i) = \"k\" & i : Next\n", VBSERR_OUT_OF_MEMORY},
      {"Dim i, s, b : For i = 1 To 300 : s = String(500000, \"x\") : ReDim b(20000) : s = Empty : Next\n", 0},
  };
  for (const SCase& c : cases) {
    CVbsTestHost host;
    CVbsEngine engine;
    engine.AddNamedItem("Host", &host, true);
    engine.SetMemoryBudget(size_t(2) << 20);
    EXPECT_EQ(engine.Run(c.script), c.number == 0) << c.script;
    EXPECT_EQ(engine.GetError().nNumber, c.number) << c.script;
    EXPECT_LE(engine.GetMemoryUsed(), size_t(2) << 20) << c.script;
  }
}

// What the engine itself keeps for a script (class instances, code made by Execute and
// ExecuteGlobal with the names it declares, dictionaries, regular expressions) is charged
// too: each script ends with error 7 at the default budget, within it, in a process whose
// address space is limited to 2 GiB, and the process lives on. Runs in a child process so that
// the limit binds only the scripts; the child's peak memory shows that the budget stopped the
// script, not the address limit.
TEST(VbsLimits, WhatTheEngineKeepsIsChargedUnderAnAddressLimit) {
  const char* const scripts[] = {
      "Class C : Public nxt : End Class\n"
      "Dim o, prev : Set prev = Nothing : Do : Set o = New C : Set o.nxt = prev : Set prev = o : Loop\n",
      "Dim i : For i = 1 To 2000000 : Execute \"Sub S\" & i & \" : End Sub\" : Next\n",
      "Dim i : Do : i = i + 1 : ExecuteGlobal \"Dim v\" & i : Loop\n",
      "Dim d, i : Set d = CreateObject(\"Scripting.Dictionary\") : Do : i = i + 1 : d.Add i, i : Loop\n",
      "Dim a(), i : ReDim a(3000000) : For i = 0 To 3000000 : Set a(i) = New RegExp : a(i).Pattern = \"x\" & i & \"(a|b)+\" : a(i).Test \"x\" : Next\n",
  };
  for (const char* script : scripts) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const rlimit limit{size_t(2) << 30, size_t(2) << 30};
      setrlimit(RLIMIT_AS, &limit);
      bool ok = false, within = false;
      {
        CVbsEngine engine;
        ok = !engine.Run(script) && engine.GetError().nNumber == VBSERR_OUT_OF_MEMORY;
        within = engine.GetMemoryUsed() <= CVbsEngine::kDefaultMemoryBudget;
      }
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      const bool small = usage.ru_maxrss < 1024 * 1024;  // KiB: under 1 GiB
      _exit((ok ? 0 : 1) | (within ? 0 : 2) | (small ? 0 : 4));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << script << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << script << " (bits: 1 no error 7, 2 beyond the budget, 4 above 1 GiB)";
  }
}

// Arrays made by Array (nested in one another) and by Split are charged, with what the
// allocator adds to their blocks, before they are built: the process stops near the default
// budget, not far beyond it. Runs in a child process so that its peak memory is the script's.
TEST(VbsLimits, ArraysAreChargedBeforeTheyAreBuilt) {
  const char* const scripts[] = {
      "Dim x : x = Array(1, 2, 3, 4) : Do : x = Array(x, x) : Loop\n",
      "Dim x : x = Array(1) : Do : x = Array(x) : Loop\n",
      "Dim s, a : s = String(20000000, \",\") : a = Split(s, \",\")\n",
  };
  for (const char* script : scripts) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = false;
      {
        CVbsEngine engine;
        ok = !engine.Run(script) && engine.GetError().nNumber == VBSERR_OUT_OF_MEMORY;
      }
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      const bool near = usage.ru_maxrss < 320 * 1024;  // KiB: the 256 MiB budget and the process itself
      _exit((ok ? 0 : 1) | (near ? 0 : 2));
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status)) << script << " ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << script << " (bits: 1 no error 7, 2 peak above 320 MiB)";
  }
}

// A value the host keeps is refunded wherever it is freed: on another thread while the engine
// lives (the engine's total drops by it), and after the engine is gone (the engine's meter then
// goes with the last such value).
TEST(VbsLimits, MemoryOfValuesFreedElsewhere) {
  CVbsTestHost host;
  {
    CVbsEngine engine;
    engine.AddNamedItem("Host", &host, true);
    ASSERT_TRUE(engine.Run("Capture String(100000, \"x\")\n"));
    const size_t used = engine.GetMemoryUsed();
    ASSERT_GE(used, size_t(100000));
    std::thread([&] { host.m_captured.Clear(); }).join();
    EXPECT_LE(engine.GetMemoryUsed(), used - 100000);
    ASSERT_TRUE(engine.Run("Capture Array(String(1000, \"y\"), 2)\n"));
  }
  std::thread([&] { host.m_captured.Clear(); }).join();
}

// A pattern that backtracks without end stops with an error (the bounded matcher takes it
// because of its back-reference); the same pattern without one runs in linear time.
TEST(VbsLimits, RegExpBacktrackingIsBounded) {
  SVbsTestRun r = VbsTestRun("Dim re : Set re = New RegExp : re.Pattern = \"^(a+)+\\1$\"\n"
                             "Print re.Test(String(40, \"a\") & \"b\")\n");
  EXPECT_EQ(r.err.nNumber, VBSERR_INVALID_CALL);
  r = VbsTestRun("Dim re : Set re = New RegExp : re.Pattern = \"^(a+)+$\"\nPrint re.Test(String(100000, \"a\") & \"b\")\n");
  EXPECT_TRUE(r.bOk) << r.err.strDescription;
  EXPECT_EQ(r.strOut, "False\n");
}

}  // namespace
}  // namespace zb::vbs::test
