// The screening pattern: one engine for a whole screening, each stock's text a new block with
// the same function file, On Error Resume Next and GetErrInfo; and the persistent scope rules
// behind it (later definitions replace earlier ones, Option Explicit and On Error per block,
// the compiled-block cache).
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "script/vbs/Engine.h"
#include "script/vbs/HostClass.h"
#include "tests/script/vbs/VbsTestHost.h"

namespace zb::vbs::test {
namespace {

// The search object as the screening scripts see it.
class CMockSearch : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  double ZBGetClose(int32_t i) { return i == 0 ? m_dClose : m_dPrev; }
  double CAL1(double v) {
    m_bCal1 = true;
    m_dCal1 = v;
    return v;
  }
  void GetErrInfo(int32_t number, const std::string& desc, const std::string& source) {
    m_nErr = number;
    m_strErrDesc = desc;
    m_strErrSource = source;
  }
  static const CVbsHostClass<CMockSearch>& Info() {
    static const CVbsHostClass<CMockSearch> info = [] {
      CVbsHostClass<CMockSearch> c("CMyScriptObject2");
      c.Method<&CMockSearch::ZBGetClose>("ZBGetClose");
      c.Method<&CMockSearch::CAL1>("CAL1");
      c.Method<&CMockSearch::GetErrInfo>("GetErrInfo");
      return c;
    }();
    return info;
  }
  void NextStock(double close, double prev) {
    m_dClose = close;
    m_dPrev = prev;
    m_bCal1 = false;
    m_dCal1 = 0;
    m_nErr = -1;
    m_strErrDesc.clear();
    m_strErrSource.clear();
  }
  double m_dClose = 0, m_dPrev = 0;
  bool m_bCal1 = false;
  double m_dCal1 = 0;
  int32_t m_nErr = -1;
  std::string m_strErrDesc, m_strErrSource;

protected:
  void OnFinalRelease() override {}
};

const char* const kFuncFile =
    "Function Ratio(a, b)\n"
    "  Ratio = (a - b) / b * 100\n"
    "End Function\n"
    "Function Spread()\n"
    "  Spread = ZBGetClose(0) - ZBGetClose(1)\n"
    "End Function\n"
    "\n";

std::string ScreeningText(const std::string& expr, bool trapped) {
  std::string s = "Option Explicit\n";
  if (trapped) s += "On Error Resume Next\n";
  s += kFuncFile;
  s += "Cal1 " + expr + "\n";
  if (trapped) s += "GetErrInfo Err.Number, Err.Description, Err.Source\n";
  return s;
}

TEST(VbsScreening, OneEngineManyStocks) {
  CMockSearch search;
  CVbsEngine engine;
  engine.AddNamedItem("ZembraxScript", &search, true);
  struct SStock {
    double close, prev;
  };
  const std::vector<SStock> stocks = {{110, 100}, {90, 0}, {50, 40}, {0, 0}};
  std::vector<double> values;
  std::vector<int32_t> errors;
  for (const SStock& s : stocks) {
    search.NextStock(s.close, s.prev);
    ASSERT_TRUE(engine.Run(ScreeningText("Ratio(ZBGetClose(0), ZBGetClose(1))", true)));
    errors.push_back(search.m_nErr);
    values.push_back(search.m_bCal1 ? search.m_dCal1 : -999);
    if (search.m_nErr == 0) continue;
    // Division by zero and 0/0 are trapped: no value, the error's description for the note.
    EXPECT_FALSE(search.m_bCal1);
    EXPECT_EQ(search.m_strErrSource, VBS_SOURCE_RUNTIME);
  }
  EXPECT_EQ(errors, (std::vector<int32_t>{0, 11, 0, 6}));
  EXPECT_DOUBLE_EQ(values[0], 10);
  EXPECT_DOUBLE_EQ(values[2], 25);
  search.NextStock(90, 0);
  engine.Run(ScreeningText("Ratio(ZBGetClose(0), ZBGetClose(1))", true));
  EXPECT_EQ(search.m_strErrDesc, "0 で除算しました。");
  // The same text for every stock was compiled once.
  EXPECT_EQ(engine.GetCompileCount(), 1u);
}

TEST(VbsScreening, ParenthesisedStartIsOneArgument) {
  CMockSearch search;
  CVbsEngine engine;
  engine.AddNamedItem("ZembraxScript", &search, true);
  search.NextStock(7, 3);
  ASSERT_TRUE(engine.Run(ScreeningText("(ZBGetClose(0) + ZBGetClose(1)) * 2", true)));
  EXPECT_EQ(search.m_nErr, 0);
  EXPECT_DOUBLE_EQ(search.m_dCal1, 20);
  ASSERT_TRUE(engine.Run(ScreeningText("Spread", true)));
  EXPECT_DOUBLE_EQ(search.m_dCal1, 4);
}

TEST(VbsScreening, UntrappedRetryReportsTheLine) {
  CMockSearch search;
  CVbsEngine engine;
  engine.AddNamedItem("ZembraxScript", &search, true);
  search.NextStock(5, 0);
  ASSERT_TRUE(engine.Run(ScreeningText("Ratio(1, 0) + Foo", true)));
  EXPECT_EQ(search.m_nErr, 11);
  EXPECT_FALSE(engine.Run(ScreeningText("Ratio(1, 0) + Foo", false)));
  const SVbsErrorInfo& e = engine.GetError();
  EXPECT_FALSE(e.bCompile);
  EXPECT_EQ(e.nNumber, 11);
  EXPECT_EQ(e.nLine, 3);  // inside Ratio, in the function file's lines
  // An undeclared name under Option Explicit is error 500 at the Cal line.
  EXPECT_FALSE(engine.Run(ScreeningText("Undeclared1 + 1", false)));
  EXPECT_EQ(engine.GetError().nNumber, 500);
  EXPECT_EQ(engine.GetError().nLine, 9);
}

TEST(VbsScreening, SyntaxErrorRunsNothing) {
  CMockSearch search;
  CVbsEngine engine;
  engine.AddNamedItem("ZembraxScript", &search, true);
  search.NextStock(5, 4);
  EXPECT_FALSE(engine.Run(ScreeningText("Ratio(1, 2", true)));
  EXPECT_TRUE(engine.GetError().bCompile);
  EXPECT_EQ(engine.GetError().nNumber, 1006);
  EXPECT_EQ(engine.GetError().nLine, 10);
  EXPECT_EQ(search.m_nErr, -1);
  EXPECT_FALSE(search.m_bCal1);
  // The engine stays usable for the next stock.
  EXPECT_TRUE(engine.Run(ScreeningText("Spread", true)));
  EXPECT_DOUBLE_EQ(search.m_dCal1, 1);
}

// A row after the function file: the header and file compiled once as a head, each row's line
// as its tail. Values, trapped errors and the lines of untrapped ones are those of the joined
// text; the head's procedures are bound once for every stock and row.
TEST(VbsScreening, ARowAfterTheFunctionFileRunsAsTheJoinedText) {
  CMockSearch search;
  CVbsEngine engine;
  engine.AddNamedItem("ZembraxScript", &search, true);
  const std::shared_ptr<CBlockCode> head = engine.Prepare(std::string("Option Explicit\nOn Error Resume Next\n") + kFuncFile);
  ASSERT_TRUE(head);
  const std::string trap = "GetErrInfo Err.Number, Err.Description, Err.Source\n";
  const std::shared_ptr<CBlockCode> ratio = engine.PrepareAfter(head, "Cal1 Ratio(ZBGetClose(0), ZBGetClose(1))\n" + trap);
  const std::shared_ptr<CBlockCode> spread = engine.PrepareAfter(head, "Cal1 Spread\n" + trap);
  ASSERT_TRUE(ratio && spread);
  struct SStock {
    double close, prev;
  };
  const std::vector<SStock> stocks = {{110, 100}, {90, 0}, {50, 40}, {0, 0}};
  std::vector<int32_t> errors;
  std::vector<double> values;
  for (const SStock& s : stocks) {
    search.NextStock(s.close, s.prev);
    ASSERT_TRUE(engine.Run(spread));
    EXPECT_DOUBLE_EQ(search.m_dCal1, s.close - s.prev);
    search.NextStock(s.close, s.prev);
    ASSERT_TRUE(engine.Run(ratio));
    errors.push_back(search.m_nErr);
    values.push_back(search.m_bCal1 ? search.m_dCal1 : -999);
  }
  EXPECT_EQ(errors, (std::vector<int32_t>{0, 11, 0, 6}));
  EXPECT_EQ(values, (std::vector<double>{10, -999, 25, -999}));
  EXPECT_EQ(engine.GetCompileCount(), 3u);  // the head, then each row's line
  EXPECT_EQ(engine.GetBindCount(), 2u);     // Ratio and Spread, once

  // Untrapped, an error's line counts in the joined text: inside Ratio in the file's lines, or
  // the row's line after the file's.
  const std::shared_ptr<CBlockCode> plain = engine.Prepare(std::string("Option Explicit\n") + kFuncFile);
  for (const auto& [tail, number, line] : {std::tuple{"Cal1 Ratio(1, 0) + Foo\n", 11L, 3}, {"Cal1 Undeclared1 + 1\n", 500L, 9}}) {
    EXPECT_FALSE(engine.Run(engine.PrepareAfter(plain, tail))) << tail;
    EXPECT_EQ(engine.GetError().nNumber, number) << tail;
    EXPECT_EQ(engine.GetError().nLine, line) << tail;
  }
}

// A tail that cannot go on alone gives no block and records no error: the joined text, compiled
// whole, tells the error or runs as one block.
TEST(VbsScreening, WhatCannotGoOnAfterAHeadIsLeftToTheJoinedText) {
  CMockSearch search;
  CVbsEngine engine;
  engine.AddNamedItem("ZembraxScript", &search, true);
  const std::shared_ptr<CBlockCode> head = engine.Prepare(std::string("Option Explicit\n") + kFuncFile);
  const struct {
    const char* what;
    std::shared_ptr<CBlockCode> head;
    const char* tail;
  } cases[] = {
      {"a syntax error", head, "Cal1 Ratio(1, 2\n"},
      {"a declaration", head, "Cal1 1 : Dim q\n"},
      {"a procedure", head, "Function G() : G = 1 : End Function\n"},
      {"Option Explicit", head, "Option Explicit\nCal1 1\n"},
      {"a head whose last line runs on", engine.Prepare("Dim a\na = 1 _\n"), "a = 2\n"},
      {"a head without a line feed at its end", engine.Prepare("Dim a"), "\na = 1\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(c.head) << c.what;
    EXPECT_FALSE(engine.PrepareAfter(c.head, c.tail)) << c.what;
    EXPECT_FALSE(engine.GetError().bError) << c.what;
  }
  EXPECT_TRUE(engine.PrepareAfter(head, "Cal1 Ratio(1, 2)\n"));
}

// A head's procedures stay bound while no other block declares anything: code that declares
// (a block, ExecuteGlobal with a definition) makes the next run bind them again; its variables
// start anew every run, globals made elsewhere live on.
TEST(VbsPersistentScope, AHeadsProceduresStayBoundUntilAnotherBlockDeclares) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  const std::shared_ptr<CBlockCode> head = engine.Prepare("Dim n\nFunction F() : F = 1 : End Function\n");
  const std::shared_ptr<CBlockCode> tail = engine.PrepareAfter(head, "n = n + 1 : Print F() & n & kept\n");
  ASSERT_TRUE(head && tail);
  const struct {
    const char* between;  // run on the engine before the tail
    size_t binds;         // after the tail ran
  } steps[] = {
      {"", 1},
      {"kept = \"k\"\n", 1},                                   // no declaration
      {"Function F() : F = 2 : End Function\nPrint F()\n", 3},  // F bound again by both
      {"ExecuteGlobal \"Function F() : F = 3 : End Function\"\n", 5},
      {"", 5},
  };
  for (const auto& step : steps) {
    if (*step.between) {
      ASSERT_TRUE(engine.Run(step.between)) << step.between;
    }
    ASSERT_TRUE(engine.Run(tail)) << step.between;
    EXPECT_EQ(engine.GetBindCount(), step.binds) << step.between;
  }
  EXPECT_EQ(host.Output(), "11\n11k\n2\n11k\n11k\n11k\n");
}

TEST(VbsPersistentScope, LaterBlocksReplaceDefinitions) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  ASSERT_TRUE(engine.Run("Function F() : F = 1 : End Function\nDim g : g = \"kept\"\nDim h : h = 1\n"));
  ASSERT_TRUE(engine.Run("Print F() & g\n"));
  ASSERT_TRUE(engine.Run("Function F() : F = 2 : End Function\nDim h\nPrint F() & IsEmpty(h)\n"));
  ASSERT_TRUE(engine.Run("Print F()\n"));
  EXPECT_EQ(host.Output(), "1kept\n2True\n2\n");
}

TEST(VbsPersistentScope, OptionExplicitAndOnErrorArePerBlock) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  ASSERT_TRUE(engine.Run("Option Explicit\nOn Error Resume Next\nDim x : x = 1 / 0\nPrint Err.Number\n"));
  ASSERT_TRUE(engine.Run("y = 5\nPrint y\n"));  // no Option Explicit here
  EXPECT_FALSE(engine.Run("Dim z : z = 1 / 0\n"));  // no On Error here
  EXPECT_EQ(engine.GetError().nNumber, 11);
  EXPECT_EQ(host.Output(), "11\n5\n");
}

TEST(VbsPersistentScope, CacheKeysOnTheExactText) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(engine.Run("Dim n : n = n + 1 : Print n\n"));
  EXPECT_EQ(engine.GetCompileCount(), 1u);
  ASSERT_TRUE(engine.Run("Dim n : n = n + 1 : Print n \n"));
  EXPECT_EQ(engine.GetCompileCount(), 2u);
  EXPECT_EQ(host.Output(), "1\n1\n1\n1\n1\n1\n");
}

// Engines made one after another share the syntax of a text, never its names: each binds the
// text's names in its own scope, and a text that does not parse is reported by every engine.
TEST(VbsPersistentScope, EnginesSharingASyntaxCacheBindNamesOfTheirOwn) {
  const auto cache = std::make_shared<CVbsSyntaxCache>();
  const std::string text = "Function Seen()\nSeen = made\nEnd Function\nPrint Seen() & \"|\" & TypeName(made)\n";
  CVbsTestHost first, second;
  CVbsEngine a, b;
  a.AddNamedItem("Host", &first, true);
  b.AddNamedItem("Host", &second, true);
  a.SetSyntaxCache(cache);
  b.SetSyntaxCache(cache);
  ASSERT_TRUE(a.Run("made = 5\n"));
  ASSERT_TRUE(a.Run(text));
  ASSERT_TRUE(b.Run(text));
  EXPECT_EQ(first.Output(), "5|Integer\n");
  EXPECT_EQ(second.Output(), "|Empty\n");
  for (CVbsEngine* engine : {&a, &b}) {
    EXPECT_FALSE(engine->Run("Print 1 +\n"));
    EXPECT_TRUE(engine->GetError().bCompile);
    EXPECT_EQ(engine->GetError().nLine, 1);
  }
}

// Engines made one after another with the same named items take the code of a first text that
// an engine before compiled, never its scope: each starts from what its own compile of the
// text would give (variables, arrays, constants, procedures, classes and names the text only
// uses), whatever the engine before did with them. An engine with another object compiles the
// text itself, and so does one made while another holds the code; an edited text is compiled
// anew.
TEST(VbsPersistentScope, EnginesTakeAFirstTextsCodeFromTheEngineBeforeButNotItsScope) {
  const auto cache = std::make_shared<CVbsSyntaxCache>();
  const std::string file =
      "Dim counter\nConst K = 5\nDim a(1)\n"
      "Function Bump()\ncounter = counter + 1\na(0) = a(0) + K\n"
      "Bump = counter & \"/\" & a(0) & \"/\" & TypeName(made)\nEnd Function\n"
      "Function F()\nF = 1\nEnd Function\nClass CBox\nPublic v\nEnd Class\n";
  const std::string rows[] = {
      "Option Explicit\nOn Error Resume Next\nDim x : x = made\nPrint Err.Number\n",
      "Print Bump() & \"|\" & F() & \"|\" & TypeName(box)\nmade = 7\n"
      "ExecuteGlobal \"Function F() : F = 2 : End Function\"\nSet box = New CBox : box.v = Bump()\n"
      "Print box.v & \"|\" & F() & \"|\" & Rnd()\n",
  };
  const std::string expected = "500\n1/5/Empty|1|Empty\n2/10/Integer|2|0.7055475\n";
  // Runs the file and the rows on a new engine (gone when it returns): its output, its compiles.
  const auto run = [&](CVbsTestHost& host, const std::string& text, CVbsEngine* alongside = nullptr) {
    CVbsEngine engine;
    engine.AddNamedItem("Host", &host, true);
    engine.SetSyntaxCache(cache);
    host.m_lines.clear();
    EXPECT_TRUE(engine.Run(text));
    for (const std::string& row : rows) EXPECT_TRUE(engine.Run(row)) << engine.GetError().strDescription;
    if (alongside) {
      EXPECT_TRUE(alongside->Run(rows[0]));
    }
    return std::make_pair(host.Output(), engine.GetCompileCount());
  };
  CVbsTestHost host, other;
  EXPECT_EQ(run(host, file), std::make_pair(expected, size_t(3)));
  EXPECT_EQ(run(host, file), std::make_pair(expected, size_t(2)));  // the file's code taken
  EXPECT_EQ(run(host, file), std::make_pair(expected, size_t(2)));
  EXPECT_EQ(run(other, file), std::make_pair(expected, size_t(3)));
  EXPECT_EQ(host.Output(), expected);  // nothing of the other engine's reached this host
  EXPECT_EQ(run(host, file), std::make_pair(expected, size_t(3)));  // the code kept is the other's
  {
    CVbsEngine holder;
    holder.AddNamedItem("Host", &host, true);
    holder.SetSyntaxCache(cache);
    ASSERT_TRUE(holder.Run(file));
    EXPECT_EQ(holder.GetCompileCount(), 0u);
    EXPECT_EQ(run(host, file, &holder), std::make_pair(expected + "500\n", size_t(3)));
  }
  std::string edited = file;
  edited.replace(edited.find("K = 5"), 5, "K = 6");
  const std::string edits = "500\n1/6/Empty|1|Empty\n2/12/Integer|2|0.7055475\n";
  EXPECT_EQ(run(host, edited), std::make_pair(edits, size_t(3)));
  EXPECT_EQ(run(host, file), std::make_pair(expected, size_t(2)));
  // Run as a head, the taken code binds its procedures on its new engine, whatever the engine
  // before counted of its own scope's changes.
  host.m_lines.clear();
  for (int declaring = 1; declaring <= 2; ++declaring) {
    CVbsEngine engine;
    engine.AddNamedItem("Host", &host, true);
    engine.SetSyntaxCache(cache);
    const std::shared_ptr<CBlockCode> head = engine.Prepare(file);
    ASSERT_TRUE(head);
    for (int i = 0; i < declaring; ++i) ASSERT_TRUE(engine.Run("Dim y" + std::to_string(i) + "\n"));
    const std::shared_ptr<CBlockCode> tail = engine.PrepareAfter(head, "Print F()\n");
    ASSERT_TRUE(tail);
    EXPECT_TRUE(engine.Run(tail)) << engine.GetError().strDescription;
  }
  EXPECT_EQ(host.Output(), "1\n1\n");
}

// The host learns that a block runs from the engine: once per run, cached texts included,
// before the first statement prints, and never for a syntax error.
TEST(VbsPersistentScope, RunStartHookMarksEveryRunThatCompiled) {
  CVbsTestHost host;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  std::vector<size_t> printedAtStart;
  engine.SetRunStartHook([&] { printedAtStart.push_back(host.Output().size()); });
  const struct {
    const char* text;
    bool ok;
    size_t starts;
  } cases[] = {
      {"Print 1\n", true, 1},
      {"Print 1\n", true, 2},     // from the cache
      {"If\n", false, 2},         // a syntax error runs nothing
      {"Err.Raise 5\n", false, 3},  // a run-time error had begun
      {"Print 2\n", true, 4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine.Run(c.text), c.ok) << c.text;
    EXPECT_EQ(printedAtStart.size(), c.starts) << c.text;
  }
  EXPECT_EQ(printedAtStart, (std::vector<size_t>{0, 2, 4, 4}));
  EXPECT_EQ(host.Output(), "1\n1\n2\n");
}

TEST(VbsOneShot, RunOnceReportsTheError) {
  CVbsTestHost host;
  SVbsErrorInfo err;
  EXPECT_TRUE(CVbsEngine::RunOnce("Print \"one\"\n", {{"Host", &host}}, &err));
  EXPECT_FALSE(CVbsEngine::RunOnce("Print 1\nPrint 1/0\n", {{"Host", &host}}, &err));
  EXPECT_EQ(err.nNumber, 11);
  EXPECT_EQ(err.nLine, 2);
  EXPECT_EQ(host.Output(), "one\n1\n");
}

}  // namespace
}  // namespace zb::vbs::test
