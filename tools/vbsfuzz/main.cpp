// vbs-fuzz: a random-mutation fuzzer of the VBScript parser and evaluator. Starting from a
// small corpus of scripts it flips bytes, inserts keywords and operators, and splices
// scripts, then runs each result on a fresh engine with a test host; a watchdog aborts runs
// that take too long. Build it with -DZB_SANITIZE=address,undefined so that memory and
// undefined-behaviour faults stop the run.
//   vbs-fuzz [seconds] [seed]
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "script/vbs/Engine.h"
#include "script/vbs/ScriptThread.h"
#include "tools/vbsrun/VbsRunHost.h"

namespace {

// Splicing these loops and recursive calls can give scripts that do not end by themselves or grow
// without limit; the watchdog and the memory budget in main are there for them.
const char* const kCorpus[] = {
    "Dim a, b\na = 1 + 2 * 3\nb = a & \"x\"\nPrint b\n",
    "Function F(n)\n If n < 2 Then F = 1 Else F = n * F(n - 1)\nEnd Function\nPrint F(5)\n",
    "Class C\n Private m\n Public Property Get P() : P = m : End Property\n Public Property Let P(v) : m = v : End Property\n"
    " Sub Class_Terminate() : Print \"t\" : End Sub\nEnd Class\nDim o : Set o = New C : o.P = 3 : Print o.P\n",
    "Dim a(3), i\nFor i = 0 To 3 : a(i) = i * i : Next\nReDim Preserve a(5)\nFor Each i In a : Print i : Next\n",
    "On Error Resume Next\nDim x : x = 1 / 0\nPrint Err.Number & Err.Description\nErr.Raise 5\n",
    "Select Case 2\n Case 0:Print 0\n Case 1, 2: Print 1\n Case Else\n Print 2\nEnd Select\n",
    "Dim s : s = Replace(\"abc\", \"b\", \"x\") : s = Mid(s, 2) & Left(s, 1) : Print UCase(s) & Len(s)\n",
    "Dim d : d = DateAdd(\"m\", 1, #2024/1/31#) : Print Year(d) & FormatDateTime(d, 1) & DateDiff(\"d\", d, Now)\n",
    "Dim v : v = Split(\"a,b,c\", \",\") : Print Join(v, \"-\") & UBound(v)\n",
    "Do While x < 3 : x = x + 1 : Loop\nWhile y < 2 : y = y + 1 : Wend\nPrint x & y\n",
    "With New RegExp\nEnd With\nPrint Twice(2) & AddLong(1, 2) & ToShort(3.5) & Negate(True) & NextDay(#2024/1/1#)\n",
    "Sub S(ByRef a, ByVal b) : a = a + 1 : b = b + 1 : End Sub\nDim p, q : S p, q : Call S(p, (q)) : Print p & q\n",
    "Const K = &HFF : Print Hex(K) & Oct(8) & CStr(1E+20) & CInt(2.5) & Round(3.456, 2) & CCur(1.5) & CSng(2)\n",
    "Dim m(2, 2) : m(1, 1) = \"x\" : Erase m : Print IsEmpty(m(1, 1)) & TypeName(m) & VarType(m)\n",
    "Dim re, ms, m : Set re = New RegExp : re.Pattern = \"(\\w+)@(\\d+)?\" : re.Global = True : re.IgnoreCase = True\n"
    "Set ms = re.Execute(\"ab@12 cd@ x\") : For Each m In ms : Print m.Value & m.FirstIndex & m.SubMatches(1) : Next\n"
    "Print re.Replace(\"ab@12\", \"$2-$1$$\") & re.Test(\"\") : re.Pattern = \"(a)\\1(?=b)\" : Print ms.Count & ms(0)\n",
    "Function G(x) : G = x * 2 : End Function\nDim f : Set f = GetRef(\"G\") : Print f(3) & Eval(\"G(2) + 1\")\n"
    "Execute \"Dim q : q = 1\" : ExecuteGlobal \"Sub H() : Print q : End Sub\" : H\n",
    "Print LenB(\"ab\") & MidB(\"abc\", 2, 3) & InStrB(\"abc\", \"b\") & AscB(\"x\") & ChrB(66) & Escape(\"a b\") & "
    "Unescape(\"%u3042\") & SetLocale(1041) & FormatCurrency(-1.5) & FormatNumber(2.5, 0)\n",
    "Class N : Public Nx : Sub Class_Terminate() : Print \"t\" : End Sub : End Class\n"
    "Dim h, i, k : For i = 1 To 50 : Set k = New N : Set k.Nx = h : Set h = k : Next : Set h = Nothing : Set k = Nothing\n",
    "total = 0\nSub Add(x) : total = total + x : End Sub\nAdd 2 : Dim s : s = s & total & \"a\" & 1 : Print s & (Date + Time)\n",
    "Sub L(p)\n Execute \"Dim v, w(2) : v = p : ReDim z(1)\" : u = Eval(\"v\") : Execute \"Dim u : u = w(2) & z(1)\"\n"
    " If p < 3 Then L p + 1\n Print u & v\nEnd Sub\nL 0\n",
    "Dim b, i : For i = 0 To 9 : b = b & ChrB(i * 25) : Next\nPrint LenB(b) & AscB(MidB(b, 3)) & InStrB(b, ChrB(50)) & "
    "(LeftB(b, 3) & ChrB(1) = RightB(b, 4)) & Len(b & \"x\") & Len(ChrB(1) + \"x\")\n",
    "Sub Swap(a, b) : Dim t : t = a : a = b : b = t : End Sub\nDim p(2), x : p(0) = 3 : p(1) = \"2\" : Swap p(0), p(1)\n"
    "Sub G(a) : ReDim p(4) : Erase p : a = 9 : p(1) = a : End Sub\nOn Error Resume Next : G p(2) : x = Array(Array(1, 2), p)\n"
    "x(0)(1) = 5 : x(1)(0) = x(0)(1) : Swap x(0)(0), x(1)(1) : Print p(0) & p(1) & x(0)(1) & Err.Number\n",
    "Dim d, k : Set d = CreateObject(\"Scripting.Dictionary\") : d.Add \"a\", 1 : d(2) = Array(1) : Set d(\"o\") = New RegExp\n"
    "d.Key(\"a\") = \"b\" : For Each k In d : d.Remove k : Print k & d.Count : Next : d.CompareMode = 1 : d.RemoveAll\n"
    "Print Join(d.Keys, \",\") & Join(d.Items) & d.Exists(Empty) & d(Null) & TypeName(CreateObject(\"X.Y\"))\n",
    "Dim x, s : x = 5 : s = \"5\" : Print (x = \"\") & (\"5\" = 5) & (s > x) & (\"True\" = True) & (Err <> 0) & -x ^ 2\n"
    "Select Case x : Case \"\" : Print 1 : Case \"5\" Print 2 : End Select : If x Then Print 3 Else Print 4 End If\n"
    "Public Const K = 1 : Print \"k\" &high & (1 >< 2) & FormatCurrency(x,,,-1) & CDbl(Err) & Not x = Not s\n",
    "On Error Resume Next\nDim o, i, v\nFor i = 1 To o.x : Print i : Next\nFor Each v In o : Print v : Next\n"
    "Do While o.y : i = i + 1 : If i > 3 Then Exit Do\nLoop\nSelect Case o.z : Case 1 : Print 1 : End Select\n"
    "With o.w : .q = 1 : End With\n.r = 2\nErr.Raise 1000, \"s\", \"d\", \"h\", 1 : Err.Raise 5 : Print Err & Err.HelpFile\n",
    "On Error Resume Next\nPrint TypeName(Split(Null)) & Replace(\"ab\", Null, \"c\") & Space(Null) & DateValue(Null) & MonthName(1, Null)\n"
    "Print DateDiff(\"ww\", #1/1/2000#, Now, 2, 4) & DatePart(\"d\", Now, 1, 0) & InStrRev(Null, \"a\") & Round(True) & "
    "Asc(Chr(129)) & Chr(253) & (Empty And \"7\") & Filter(Array(1), Null, True, 3)\n",
};

// Openers and closers are separate tokens, so edits readily unbalance blocks. The trailing space
// keeps a keyword such as "If " apart from the name after it, while "Next" or "Me" can run into
// one. 32768 and 2147483647 lie at the edges of 16-bit and 32-bit signed integers.
const char* const kTokens[] = {
    " ", "\n", ":", "(", ")", ",", ".", "=", "<>", "<=", "&", "+", "-", "*", "/", "\\", "^", "\"", "'", "_\n",
    "#", "&H", "1", "0", "-1", "2147483647", "32768", "1E308", "1.5", "\"s\"", "Null", "Empty", "Nothing", "True",
    "If ", " Then ", " Else ", "End If", "For ", " To ", " Step ", "Next", "Do ", "Loop", " While ", " Until ",
    "Wend", "Select Case ", "Case ", "End Select", "Sub ", "End Sub", "Function ", "End Function", "Class ",
    "End Class", "Property Get ", "Property Let ", "End Property", "Dim ", "ReDim ", "Preserve ", "Erase ",
    "Const ", "Set ", "New ", "Me", "With ", "End With", "Exit For", "Exit Do", "Exit Sub", "Exit Function",
    "On Error Resume Next", "On Error GoTo 0", "Call ", "ByRef ", "ByVal ", "Option Explicit\n", " And ", " Or ",
    " Not ", " Mod ", " Is ", "Err.Raise ", "Err.Clear", "Print ", "Array(", "Split(", "Mid(", "String(",
    "Space(", "CDate(", "UBound(", "Twice(", "x", "a", "o", "F(", "C", "Randomize", "Rnd", "Stop",
    "New RegExp", ".Pattern = ", ".Global = True", ".Execute(", ".Replace(", ".Test(", ".SubMatches(", "(?=", "(?!",
    "\\1", "[^", "]", "*?", "+", "{2,}", "Eval(", "Execute ", "ExecuteGlobal ", "GetRef(", "LenB(", "MidB(",
    "InStrB(", "ChrB(", "Escape(", "Unescape(", "SetLocale(", "FormatCurrency(", " & s & s", "Class_Terminate",
    "CreateObject(\"Scripting.Dictionary\")", ".Add ", ".Remove ", ".Key(", ".Items", ".Keys", ".CompareMode = 1",
    "Err <> 0", " >< ", " = \"\"", "&high", "Public Const ", ", , ", "(0)(1)", " End If", " End Sub", "Case 1 ",
};

// Bounds the time of one engine. The constructor starts a thread that waits up to 100 ms; if the
// object is still there by then, that thread calls Abort on the engine while the script runs on
// another. The destructor wakes and joins the thread, so a quick script does not wait out the full
// time. The engine has to outlive this object.
class CWatchdog {
public:
  explicit CWatchdog(zb::vbs::CVbsEngine& e) : m_engine(e), m_thread([this] { Watch(); }) {}
  ~CWatchdog() {
    {
      // The flag is changed under the mutex; otherwise the change could fall between the waiter's
      // test and its sleep, and the wake-up would be lost.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_bDone = true;
    }
    m_cv.notify_all();
    // Without the join the std::thread destructor would end the program.
    m_thread.join();
  }

private:
  void Watch() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate guards against spurious wake-ups and against a flag set before the wait began.
    // wait_for gives false only if the time ran out with the flag still unset. Abort is called
    // with the mutex held, so the destructor cannot pass its lock until that call returns.
    if (!m_cv.wait_for(lock, std::chrono::milliseconds(100), [this] { return m_bDone; })) m_engine.Abort("fuzz timeout");
  }
  zb::vbs::CVbsEngine& m_engine;
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bDone = false;
  // Has to stay the last member: members are built in the order of declaration, and the thread may
  // use the mutex, the condition variable and the flag as soon as it is built.
  std::thread m_thread;
};

// Makes one to three edits, each on the result of the one before. About a third of them insert a
// token, since two of the six cases share that branch.
std::string Mutate(std::mt19937& rng, const std::vector<std::string>& pool) {
  std::string s = pool[rng() % pool.size()];
  int edits = 1 + static_cast<int>(rng() % 3);
  for (int k = 0; k < edits; ++k) {
    size_t pos = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (rng() % 6) {
      case 0:
        if (!s.empty() && pos < s.size()) s[pos] = static_cast<char>(rng() % 256);
        break;
      case 1:
        if (!s.empty() && pos < s.size()) s.erase(pos, 1 + rng() % 8);
        break;
      case 2:
      case 3:
        s.insert(pos, kTokens[rng() % (sizeof kTokens / sizeof kTokens[0])]);
        break;
      case 4: {
        const std::string& o = pool[rng() % pool.size()];
        if (o.empty()) break;
        size_t a = rng() % o.size(), len = 1 + rng() % 64;
        s.insert(pos, o.substr(a, len));
        break;
      }
      default:
        if (s.size() > 2 && pos < s.size()) {
          size_t len = 1 + rng() % 16;
          // Repeats a stretch right where it stands: with "abcd", pos 1 and len 2 the result is
          // "abcbcd".
          s.insert(pos, s.substr(pos, len));
        }
    }
  }
  // Successful scripts return to the pool and are edited again, so without a cap they could grow
  // from one generation to the next.
  if (s.size() > 4096) s.resize(4096);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  unsigned seed = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 12345u;
  // The seed fixes the sequence of draws, but a timeout can change which scripts are kept, and so
  // the later inputs.
  std::mt19937 rng(seed);
  std::vector<std::string> pool(std::begin(kCorpus), std::end(kCorpus));
  auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0, compileErrors = 0, runtimeErrors = 0, aborts = 0;
  std::FILE* devnull = std::fopen("/dev/null", "w");
  while (std::chrono::steady_clock::now() < until) {
    std::string text = Mutate(rng, pool);
    CVbsRunHost host;
    // Set by the worker and read here after Join, which orders the two accesses.
    bool ok;
    std::FILE* saved = stdout;
    // The swap affects the whole process, so it is made before the worker starts and undone after
    // Join.
    stdout = devnull;  // the scripts' Print output
    // Each script runs on a script thread, as the program runs them.
    zb::vbs::CVbsScriptThread worker([&] {
      // A new engine for each script keeps the variables and classes of one from reaching the
      // next; it is also destroyed on this thread, while output is still discarded.
      zb::vbs::CVbsEngine engine;
      engine.AddNamedItem("Host", &host, true);
      // 64 << 20 is 67,108,864 bytes, a bound for scripts that keep doubling a string.
      engine.SetMemoryBudget(size_t(64) << 20);
      // Answers at once, so a message box call does not wait for a user.
      engine.SetMsgBoxHandler([](const std::string&, int, const std::string&) { return 1; });
      {
        // Both runs share the one 100 ms limit. The inner block ends the watchdog before the error
        // is read, so no late Abort can alter it meanwhile.
        CWatchdog dog(engine);
        ok = engine.Run(text);
        if (ok) ok = engine.Run(text);  // a second block on the same scope, from the cache
      }
      const zb::vbs::SVbsErrorInfo& e = engine.GetError();
      // At most one counter rises per script, with compile errors tested first. The counters need
      // no lock because main reads them after Join.
      if (!ok && e.bCompile) ++compileErrors;
      else if (!ok && e.bAborted) ++aborts;
      else if (!ok) ++runtimeErrors;
    });
    worker.Join();
    stdout = saved;
    ++runs;
    // The draw comes last in the condition, so it is spent only on scripts that ran while the pool
    // still had room.
    if (ok && pool.size() < 400 && rng() % 4 == 0) pool.push_back(text);  // keep scripts that run
  }
  std::printf("vbs-fuzz: %ld runs in %.0f s (seed %u): %ld compile errors, %ld run-time errors, %ld aborted, %zu in pool\n",
              runs, seconds, seed, compileErrors, runtimeErrors, aborts, pool.size());
  return 0;
}
