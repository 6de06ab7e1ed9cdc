// Scripts as users write and test them on Windows, with the output Windows' VBScript gives:
// one table per behaviour. A run that stops adds "error N" (the number it stopped with).
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/script/vbs/VbsTestHost.h"

namespace zb::vbs::test {
namespace {

// Runs short VBScript texts and compares what they print, or the error number they stop with, with
// expected text held in tables. A row goes from its table through a parameterised test to Outcome,
// which runs the script on an engine and host of its own and flattens the result into one string,
// so output and failure are checked by a single comparison. Tables of whole scripts share one
// fixture. A second fixture wraps a single call in TypeName, to check its result type or error.
// One further test builds a long script from a template and predicts its running total.
struct SRuleCase {
  // The whole text handed to the engine as one block, with \n between lines and no line feed
  // needed after the last. It is also streamed into the failure message, since a test's name
  // carries only the row's index.
  const char* script;
  // Every Print contributes its text and a line feed, so two Prints expect "a\nb\n". Where the run
  // stops, the error line comes last, after whatever was printed before it.
  const char* output;
};

// Joins printed text and failure into one string. For example, "Print 1\nPrint 1/0" gives
// "1\nerror 11\n": the first Print's line stays, then the division's number follows. Only the
// number is kept, so a wrong error line or description would not fail a row here.
std::string Outcome(const std::string& script) {
  // Globals and definitions live on between blocks of one engine, so a fresh engine and host per
  // call keep rows independent of each other and of their order. The result holds its own strings,
  // and is still valid after both are gone.
  SVbsTestRun r = VbsTestRun(script);
  // Output ends each printed item with a line feed, so the error text added below starts on a line
  // of its own.
  std::string out = r.strOut;
  // Compile and run-time errors look the same here: a syntax error yields only this line, because
  // nothing ran before it. An error trapped by On Error Resume Next lets the run succeed and adds
  // nothing, which is why such rows print Err.Number themselves.
  if (!r.bOk) out += "error " + std::to_string(r.err.nNumber) + "\n";
  return out;
}

// Has no state of its own. It ties the parameter type to the test, so that several tables can be
// instantiated on one test body; each instantiation needs a prefix of its own within this suite.
class VbsWindowsRules : public ::testing::TestWithParam<SRuleCase> {};

// GoogleTest runs this body once per row of every table instantiated on the fixture, with names
// such as Comparisons/VbsWindowsRules.Output/0. The last part is the row's position, so a row
// inserted in the middle of a table renumbers the tests after it.
TEST_P(VbsWindowsRules, Output) {
  const SRuleCase& c = GetParam();
  // One side is a std::string, so the characters are compared and not the pointers. The match is
  // exact, including the final line feed.
  EXPECT_EQ(Outcome(c.script), c.output) << c.script;
}

// A string against a number: a numeric or date literal reads the string as a number, a
// string literal compares the number's text, and with no literal the string is greater.
const SRuleCase kComparisons[] = {
    {"Print \"42\" = 42", "True\n"},
    {"Print \"0\" < 30", "True\n"},
    {"Print \"10\" > 9", "True\n"},
    {"Print \" 5\" = 5", "True\n"},
    {"Print \"+5\" = 5", "True\n"},
    {"Print \"1e2\" = 100", "True\n"},
    {"Print \"&hff\" = 255", "True\n"},
    {"Print 5.5 = \"5.5\"", "True\n"},
    {"Print #1/15/2024# < \"45307\"", "True\n"},
    {"Dim s : s = \"7\" : Print s = 7", "True\n"},
    {"Print \"abc\" = 5", "error 13\n"},
    {"Print \"\" = 5", "error 13\n"},
    {"Dim n5 : n5 = 5 : Print \"abc\" = n5", "False\n"},
    {"Dim n10 : n10 = 10 : Print \"010\" = n10", "False\n"},
    {"Print \"5\" = CInt(5)", "True\n"},
    {"Print \"10\" > CDbl(5)", "False\n"},
    {"Print \"5\" = CByte(5) And \"5\" = CCur(5)", "True\n"},
    {"Const K = 10 : Print \"9\" < K", "False\n"},
    {"Dim a : a = 2 : Print \"9\" < a * 5", "False\n"},
    {"Dim x : x = 5 : If x = \"\" Then Print \"blank\" Else Print \"number\"", "number\n"},
    {"Print Len(\"ab\") > \"\"", "True\n"},
    {"Function F() : F = 3 : End Function : Print F() = \"3\"", "True\n"},
    {"Sub S(p) : Print p = \"\" : End Sub : S 0", "False\n"},
    {"Dim s, n : s = \"5\" : n = CInt(5) : Print (s = n) & \" \" & (s > n) & \" \" & (n < s)", "False True True\n"},
    {"Dim e, n : e = \"\" : n = 9 : Print e > n", "True\n"},
    {"Print \"True\" = True", "True\n"},
    {"Print \"true\" = True", "False\n"},
    {"Print \"-1\" = True", "False\n"},
    {"Print \"abc\" = True", "False\n"},
    {"Print \"False\" = (1 = 2)", "True\n"},
    {"Dim b, s : b = True : s = \"True\" : Print s = b", "False\n"},
    {"Dim d : d = Date : Print d = \"\"", "False\n"},
    {"Dim v : Print v = \"\"", "True\n"},
    {"Dim n : n = 5\nSelect Case n\nCase \"\" : Print \"blank\"\nCase \"text\" : Print \"text\"\nCase \"5\" : Print \"five\"\n"
     "Case Else : Print \"other\"\nEnd Select",
     "five\n"},
    {"Dim n : n = 0\nSelect Case n\nCase \"\" : Print \"blank\"\nCase Else : Print \"other\"\nEnd Select", "other\n"},
    {"Select Case \"42\"\nCase 42 : Print \"42\"\nEnd Select", "42\n"},
};
// The operand's form decides, not just its value. "10" > 9 has a numeric literal, so 10 is
// compared with 9 and gives True; "10" > CDbl(5) has only a string literal, so "10" is compared
// with the text "5" and gives False. A Const does not count as a literal: "9" < K with K = 10
// compares "9" with "10" as text and gives False. With two variables the contents do not matter,
// so even an empty string is greater than 9. Text that is no number beside a numeric literal is
// error 13.
INSTANTIATE_TEST_SUITE_P(Comparisons, VbsWindowsRules, ::testing::ValuesIn(kComparisons));

// Err stands for its Number where a value is wanted.
const SRuleCase kErrDefault[] = {
    {"On Error Resume Next\nDim x : x = 1 / 0\nIf Err <> 0 Then Print \"failed \" & Err", "failed 11\n"},
    {"If Err = 0 Then Print \"clean\"", "clean\n"},
    {"On Error Resume Next\nErr.Raise 5\nDim e : e = Err\nPrint e & \" \" & TypeName(e) & \" \" & (Err + 1)", "5 Long 6\n"},
    {"On Error Resume Next\nErr.Raise 9\nSelect Case Err\nCase 9 : Print \"nine\"\nEnd Select", "nine\n"},
    {"On Error Resume Next\nErr.Raise 13\nErr.Clear\nPrint Err = 0", "True\n"},
};
// Assigning Err without Set copies the number, so e is a Long holding 5 and not a reference to the
// object, and Err + 1 is 6. The rows that raise an error need On Error Resume Next first, because
// otherwise the run would stop at the raise and never reach the check.
INSTANTIATE_TEST_SUITE_P(ErrDefault, VbsWindowsRules, ::testing::ValuesIn(kErrDefault));

// An array element passed to a ByRef parameter is the element itself.
const SRuleCase kElementReferences[] = {
    {"Sub Swap(a, b) : Dim t : t = a : a = b : b = t : End Sub\n"
     "Dim p(1) : p(0) = 1 : p(1) = 2 : Swap p(0), p(1) : Print p(0) & p(1)",
     "21\n"},
    {"Sub Swap(ByRef a, ByRef b) : Dim t : t = a : a = b : b = t : End Sub\n"
     "Dim p : ReDim p(2) : p(0) = \"x\" : p(2) = \"z\" : Call Swap(p(0), p(2)) : Print p(0) & p(1) & p(2)",
     "zx\n"},
    {"Sub Bump(n) : n = n + 1 : End Sub\n"
     "Dim m(1, 1) : m(1, 0) = 5 : Bump m(1, 0) : Print m(1, 0)",
     "6\n"},
    {"Sub Swap(a, b) : Dim t : t = a : a = b : b = t : End Sub\n"
     "Sub SortIt()\n Dim v(3), i, j : v(0) = 4 : v(1) = 1 : v(2) = 3 : v(3) = 2\n"
     " For i = 0 To 2 : For j = 0 To 2 - i : If v(j) > v(j + 1) Then Swap v(j), v(j + 1)\n Next : Next\n"
     " Print Join(v, \",\")\nEnd Sub\nSortIt",
     "1,2,3,4\n"},
    {"Sub SetIt(ByVal a) : a = 9 : End Sub\nDim p(0) : p(0) = 1 : SetIt p(0) : Print p(0)", "1\n"},
    {"Sub SetIt(a) : a = 9 : End Sub\nDim p(0) : p(0) = 1 : SetIt (p(0)) : Print p(0)", "1\n"},
    {"Sub Grow(a) : ReDim p(5) : a = 9 : End Sub\nDim p() : ReDim p(1)\nOn Error Resume Next\nGrow p(0)\n"
     "Print Err.Number & \" \" & UBound(p) & p(0)",
     "10 1\n"},
    {"Sub Fill(a, b) : a = 1 : q(0) = 7 : b = 2 : End Sub\nDim q(1) : Fill q(0), q(1) : Print q(0) & q(1)", "72\n"},
    {"Dim x : x = Array(Array(1, 2), 3) : x(0)(1) = 5 : Print x(0)(1) & x(0)(0) & x(1)", "513\n"},
    {"Class C\n Public a(1)\n Sub Swap2() : Swap a(0), a(1) : End Sub\nEnd Class\n"
     "Sub Swap(a, b) : Dim t : t = a : a = b : b = t : End Sub\n"
     "Dim o : Set o = New C : o.a(0) = 1 : o.a(1) = 2 : o.Swap2 : Print o.a(0) & o.a(1)",
     "21\n"},
    // The element takes a copy of its own array as it was, never the array itself.
    {"Dim p(1) : p(1) = 4\nSub S(a) : a = p : End Sub\nS p(0)\n"
     "Print UBound(p(0)) & IsArray(p(0)(0)) & p(0)(1)",
     "1False4\n"},
    // An array read while one of its elements is bound to a parameter is a copy as it was then,
    // wherever the copy goes: another variable, the bound element, a deeper one, a dictionary.
    {"Dim p : p = Array(Array(1, 2), 3)\nSub S(a) : a = p : End Sub\nS p(0)(1)\n"
     "Print IsArray(p(0)(1)(0)(1)) & p(0)(1)(0)(1) & p(0)(1)(1)",
     "False23\n"},
    {"Dim p : p = Array(Array(1, 2), 3)\nSub S(a) : a(1) = p : End Sub\nS p(0)\n"
     "Print IsArray(p(0)(1)(0)(1)) & p(0)(1)(0)(1)",
     "False2\n"},
    {"Dim p(1) : p(0) = 1\nSub S(a) : Dim q : q = p : a = 5 : Print q(0) & p(0) : End Sub\nS p(0)", "15\n"},
    {"Dim p : p = Array(1, 2)\nSub S(a)\n Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\n"
     " d(1) = p : a = 9 : Print d(1)(0) & p(0)\nEnd Sub\nS p(0)",
     "19\n"},
};
// In the Fill row, a is q(0) itself: a = 1 is overwritten by q(0) = 7, then b = 2 lands in q(1),
// giving "72". In the Grow row, ReDim fails with error 10 while p(0) is bound, and the caller's On
// Error Resume Next goes on after the call, so a = 9 never runs: UBound is still 1 and p(0) prints
// as nothing. Parentheses, as in SetIt (p(0)), pass a value instead of the element, so p(0) stays
// 1. ByVal has the same effect.
INSTANTIATE_TEST_SUITE_P(ElementReferences, VbsWindowsRules, ::testing::ValuesIn(kElementReferences));

// Built-in functions read an object's default member.
const SRuleCase kDefaultMembers[] = {
    {"Dim re, ms : Set re = New RegExp : re.Pattern = \"\\d+\" : re.Global = True\n"
     "Set ms = re.Execute(\"price 1234 and 56\")\n"
     "Print CDbl(ms(0)) + 1 & \" \" & Len(ms(1)) & \" \" & CInt(ms(1)) & \" \" & CLng(ms(0)) & \" \" & FormatNumber(ms(0), 0)",
     "1235 2 56 1234 1,234\n"},
    {"Class P\n Public Default Property Get V() : V = -2.5 : End Property\nEnd Class\nDim o : Set o = New P\n"
     "Print CStr(o) & \" \" & CBool(o) & \" \" & Int(o) & \" \" & Round(o) & \" \" & Abs(o) & \" \" & Hex(o) & \" \" & IsNumeric(o)",
     "-2.5 True -3 -2 2.5 FFFFFFFE True\n"},
    {"Class N\n Public x\nEnd Class\nDim o : Set o = New N : Print IsNumeric(o) & \" \" & IsObject(o) & \" \" & TypeName(o)",
     "False True N\n"},
    {"Class N\n Public x\nEnd Class\nDim o : Set o = New N : Print CDbl(o)", "error 438\n"},
    {"Dim s : Set s = Self() : Print Len(s)", "error 438\n"},
};
// With a default value of -2.5, Int goes down to -3, Round takes the half to the even -2, and Hex
// rounds to -2 before printing FFFFFFFE. IsObject and TypeName look at the object itself, not at
// its default member. An object without one makes IsNumeric answer False, while CDbl and Len stop
// with error 438.
INSTANTIATE_TEST_SUITE_P(DefaultMembers, VbsWindowsRules, ::testing::ValuesIn(kDefaultMembers));

// Under On Error Resume Next an error in a loop or block header goes on where Windows goes on.
const SRuleCase kHeaderErrors[] = {
    {"On Error Resume Next\nDim i\nFor i = 1 To \"x\"\n Print \"body\"\nNext\nPrint Err.Number", "body\n92\n"},
    {"On Error Resume Next\nDim v, e\nFor Each v In e\n Print \"body\"\nNext\nPrint Err.Number", "body\n451\n"},
    {"On Error Resume Next\nDim n, o : n = 0\nDo While o.Missing\n n = n + 1 : If n = 3 Then Exit Do\nLoop\n"
     "Print n & \" \" & Err.Number",
     "3 424\n"},
    {"On Error Resume Next\nDim n, o : n = 0\nDo\n n = n + 1\nLoop Until o.Missing Or n > 5\nPrint n & \" \" & Err.Number",
     "1 424\n"},
    {"On Error Resume Next\nDim o\nSelect Case o.Missing\nCase 1 : Print \"one\"\nCase Else : Print \"else\"\nEnd Select\n"
     "Print Err.Number",
     "one\n424\n"},
    {"On Error Resume Next\nDim n : n = 3\nSelect Case n\nCase 1 : Print \"one\"\nCase 1 / 0 : Print \"errs\"\n"
     "Case 3 : Print \"three\"\nEnd Select\nPrint Err.Number",
     "errs\n11\n"},
    {"On Error Resume Next\nDim o\nWith o.Missing\n Print \"body\"\n .x = 1\nEnd With\nPrint Err.Number", "body\n424\n"},
};
// An error in a header mostly leads into the body: For, For Each and With each run theirs once. Do
// While enters its body on every round, so that row needs its Exit Do at n = 3. A failing Loop
// Until condition leaves the loop instead, with n = 1. A failing Select expression runs the first
// Case, and a failing Case expression runs that Case's statements, so "errs" is printed and the
// matching Case 3 is passed over.
INSTANTIATE_TEST_SUITE_P(HeaderErrors, VbsWindowsRules, ::testing::ValuesIn(kHeaderErrors));

// Unary minus binds closer than ^.
const SRuleCase kNegation[] = {
    {"Dim x : x = 3 : Print -x ^ 2", "9\n"},
    {"Print -2 ^ 2 & \" \" & 2 ^ -1 & \" \" & -2 ^ 3", "4 0.5 -8\n"},
    {"Dim x : x = 3 : Print 1 - x ^ 2 & \" \" & -x ^ 2 * 2", "-8 18\n"},
};
// With x = 3, -x ^ 2 is (-3) ^ 2 = 9, and -x ^ 2 * 2 is 18. The minus in 1 - x ^ 2 is subtraction,
// which binds looser than ^, so that gives 1 - 9 = -8. An exponent may carry its own sign: 2 ^ -1
// is 0.5.
INSTANTIATE_TEST_SUITE_P(Negation, VbsWindowsRules, ::testing::ValuesIn(kNegation));

// Forms Windows accepts.
const SRuleCase kAcceptedForms[] = {
    {"Print FormatCurrency(-5,,,-1) & FormatNumber(1234.5,,,,0)", "(¥5)1234.50\n"},
    {"Function F(a, b, c) : F = IsEmpty(b) & c : End Function\nPrint F(1, , 3)", "True3\n"},
    {"Public Const A = 1\nPrivate Const B = 2\nPrint A + B", "3\n"},
    {"Dim high, ok : high = 1 : ok = 2 : Print \"x\" &high & \"y\" &ok & &hA", "x1y210\n"},
    {"Dim a, b, x, y, z : b = False : a = Not b : y = True : z = False : x = y = Not z : Print a & x", "TrueTrue\n"},
    {"Sub S : Print 1 : End Sub\nSub S : Print 2 : End Sub\nS", "2\n"},
    {"Function F : F = 1 : End Function\nFunction F : F = 2 : End Function\nPrint F", "2\n"},
    {"Dim x\nIf False Then\n x = 1\nElse x = 3 End If\nPrint x", "3\n"},
    {"Dim a, b, c : c = False\nif c then a = 1 else b = 2 end if\nPrint a & b", "2\n"},
    {"Dim a : If True Then a = 1 End If\nPrint a", "1\n"},
    {"Dim x\nIf false Then\n x = 2\nElseIf true Then x = 3 End If\nClass C\nEnd Class\nSub S : End Sub\nPrint x", "3\n"},
    {"Dim x\nIf false Then\n x = 2\nElseIf true Then x = 3 : End If\nFunction F : End Function\nPrint x", "3\n"},
    {"Dim x\nIf false Then\n x = 2\nElseIf false Then x = 3 Else x = 4 End If\nPrint x", "4\n"},
    {"Select Case 1\nCase 1  Print \"one\"\nCase 2  Print \"two\"\nEnd Select", "one\n"},
    {"If False Then\nSub Hidden : Print \"hidden\" : End Sub\nEnd If\nHidden", "hidden\n"},
    {"Dim x\nSub f() x = 1 End Sub\nf : Print x", "1\n"},
    {"Class C\n Sub m : Print \"m\" : End Sub\nEnd Class\nCall (New C).m", "m\n"},
    {"Sub f(v) : Print v : End Sub\ncall (((f))) (7)", "7\n"},
    {"Print (1 >< 2) & (1 >< 1)", "TrueFalse\n"},
    {"Dim Property : Property = 4 : Print Property + 1", "5\n"},
    {"On Error Resume Next\n.x = 1\nPrint Err.Number", "505\n"},
    {"Print (&h01or&h02) & (&h0Cxor&h05)", "39\n"},
    {"Class K\n Function Ret() : Set Ret = Me : End Function\nEnd Class\nDim chainObj : Set chainObj = New K\nchainObj.Ret() _\n.Ret()\nPrint \"ok\"", "ok\n"},
    {"Class K\n Function Ret() : Set Ret = Me : End Function\nEnd Class\nDim chainObj : Set chainObj = New K\nchainObj _\n.Ret() _\n.Ret()\nPrint \"ok\"", "ok\n"},
    {"If (Not \"#FALSE#\") Then Print \"yes\" Else Print \"no\"", "yes\n"},
    {"Select Case 3\nCase \"test\" : Print \"text\"\nCase 3 : Print \"three\"\nEnd Select", "three\n"},
    {"Print .x", "error 505\n"},
};
// Several rows pin down where a token ends. &high is the operator & and the name high, because i
// is no hex digit, while &hA is the number 10, so the row prints x1y210. In &h01or&h02 the digits
// stop before the o, giving 3, and &h0C Xor &h05 is 9. Other rows show that a procedure written
// inside If False is still defined, that the later of two procedures of one name wins, and that a
// leading dot outside With is error 505 when it runs, so it can be trapped.
INSTANTIATE_TEST_SUITE_P(AcceptedForms, VbsWindowsRules, ::testing::ValuesIn(kAcceptedForms));

// Every form that ends a block on the line of a branch's statement closes that block: a long
// script that uses them all, each followed by a Class, a Sub and a Function, compiles and runs.
TEST(VbsOneLineEnds, LongScriptWithClassesAndSubsAfterRuns) {
  // Each pass adds 11 to x. The seven If forms add 1 each. Then o.P = 1, o.M and the two With
  // blocks bring v to 4, so the first Select adds 4 - 3 + 1 = 2, as x Mod 1 is 0 and F1 returns 1.
  // The second Select adds G's 1 and the call of S1 adds the last 1. Changing a form that touches
  // x or v changes this total. # stands for the pass number, so the text cannot hold a date
  // literal or any other #.
  const char* const kForms =
      "If False Then x = 1 Else x = x + 1 End If\n"
      "If True Then x = x + 1 End If\n"
      "If False Then\n x = 0\nElseIf True Then x = x + 1 End If\n"
      "If False Then\n x = 0\nElseIf True Then x = x + 1 : End If\n"
      "If False Then\n x = 0\nElseIf False Then\n x = 0\nElse x = x + 1 End If\n"
      "If False Then\n x = 0\nElse:x = x + 1 End If\n"
      "If False Then\n x = 0\nElse x = x + 1 : End If\n"
      "Sub S1_# () x = x + 1 End Sub\n"
      "Function F1_# () F1_# = 1 End Function\n"
      "Class C1_# : Public v : End Class\n"
      "Class C2_#\n Public v\n Property Get P() P = v End Property\n Property Let P(a) v = a End Property\n"
      " Function G() G = 1 End Function\n Sub M() v = v + 1 End Sub\nEnd Class\n"
      "Set o = New C2_# : o.P = 1 : o.M\n"
      "With o : .v = .v + 1 : End With\n"
      "With o\n .v = .v + 1 End With\n"
      "Select Case x Mod 1\nCase 0 x = x + o.P - 3 + F1_# () End Select\n"
      "Select Case 0 : Case 0 : x = x + o.G() : End Select\n"
      "S1_#\n"
      "Class After_#\n Sub M : End Sub\nEnd Class\n"
      "Sub AfterSub_# : End Sub\n"
      "Function AfterFunction_# : End Function\n"
      "Print x\n";
  // Declared once, ahead of all passes, so that x carries its total from one to the next. It
  // starts as Empty, which counts as 0 in the first addition.
  std::string script = "Dim x, o\n";
  std::string expected;
  // All passes go into one script, so a block left open in an early pass would swallow the classes
  // and procedures that follow it.
  for (int i = 1; i <= 5; ++i) {
    // A fresh copy for each pass, since the replacement below uses up the markers.
    std::string forms = kForms;
    // Searches from the start each time and ends when no # is left; it cannot loop forever,
    // because the digits put in contain none. In pass 2, S1_# becomes S1_2, giving each pass names
    // of its own.
    for (size_t at; (at = forms.find('#')) != std::string::npos;) forms.replace(at, 1, std::to_string(i));
    script += forms;
    // x is never reset, so the totals printed are 11, 22, 33, 44 and 55.
    expected += std::to_string(11 * i) + "\n";
  }
  // Guards the length the test depends on: 43 lines per pass, times five, plus the Dim line make
  // 216. Shortening the forms or the loop too far fails here instead of quietly weakening the
  // test.
  ASSERT_GE(std::count(script.begin(), script.end(), '\n'), 200);
  // If a form did not compile, nothing would run and the outcome would be a lone error line in
  // place of the five totals.
  EXPECT_EQ(Outcome(script), expected) << script;
}

// Scripting.Dictionary, the one object a script may create.
const SRuleCase kDictionary[] = {
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add \"7203\", \"Toyota\" : d.Add \"6758\", \"Sony\" : d(\"9984\") = \"SoftBank\"\n"
     "Print d.Count & d.Exists(\"6758\") & d.Exists(\"0000\") & d.Item(\"7203\") & d(\"9984\") & TypeName(d)",
     "3TrueFalseToyotaSoftBankDictionary\n"},
    {"Dim d, k : Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add \"b\", 2 : d.Add \"a\", 1 : d.Add 3, \"c\"\n"
     "For Each k In d : Print k & \"=\" & d(k) : Next\n"
     "Print Join(d.Keys, \",\") & \" \" & Join(d.Items, \",\") & \" \" & UBound(d.Keys)",
     "b=2\na=1\n3=c\nb,a,3 2,1,c 2\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\n"
     "d.Add \"a\", 1 : d.Add \"b\", 2 : d.Remove \"a\" : d.Key(\"b\") = \"c\"\n"
     "Print d.Count & d.Exists(\"b\") & d(\"c\") : d.RemoveAll : Print d.Count",
     "1False2\n0\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\nPrint IsEmpty(d(\"x\")) & d.Count", "True1\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add 1, \"int\"\nPrint d.Exists(\"1\") & d.Exists(1) & d.Exists(CLng(1))",
     "FalseTrueTrue\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\nd.CompareMode = 1 : d.Add \"Abc\", 1\n"
     "Print d.Exists(\"ABC\") & d.CompareMode",
     "True1\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"Abc\", 1\nPrint d.Exists(\"ABC\") & d.CompareMode",
     "False0\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"a\", 1\nd.Add \"a\", 2", "error 457\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\nd.Remove \"a\"", "error 32811\n"},
    {"Dim d : Set d = CreateObject(\"Scripting.Dictionary\")\nd.Add \"a\", 1\nd.CompareMode = 1", "error 5\n"},
    {"Dim d, o : Set d = CreateObject(\"Scripting.Dictionary\") : Set o = New RegExp\n"
     "Set d(\"re\") = o : Print TypeName(d(\"re\")) & (d(\"re\") Is o)",
     "IRegExp2True\n"},
    {"Dim f : Set f = CreateObject(\"Scripting.FileSystemObject\")", "error 429\n"},
    {"Dim f : Set f = CreateObject(\"WScript.Shell\")", "error 429\n"},
};
// Keys compare by type as well as value: after Add 1, the string "1" is not found, but CLng(1) is.
// Merely reading d("x") adds the key with an Empty value, so Count becomes 1; Exists is the way to
// ask without adding. Keys and Items keep the order of insertion (b, a, 3), and renaming a key
// keeps its value. CompareMode can be set only while the dictionary is empty, otherwise it is
// error 5.
INSTANTIATE_TEST_SUITE_P(Dictionary, VbsWindowsRules, ::testing::ValuesIn(kDictionary));

// Smaller rules, each as Windows gives it.
const SRuleCase kSmallerRules[] = {
    {"Option Explicit\nOn Error Resume Next\nZBFoo = 1\nPrint Err.Number & \" \" & Err.Description",
     "500 変数が定義されていません。: 'ZBFoo'\n"},
    {"Print DatePart(\"ww\", DateSerial(2000, 1, 1), vbSunday, vbFirstFourDays) & \" \" & "
     "DatePart(\"ww\", DateSerial(2000, 1, 1)) & \" \" & DatePart(\"ww\", DateSerial(2024, 12, 30), vbMonday, vbFirstFullWeek)",
     "52 1 53\n"},
    {"Print AscW(Chr(128)) & \" \" & AscW(Chr(160)) & \" \" & AscW(Chr(253)) & \" \" & AscW(Chr(255))",
     "128 -1808 -1807 -1805\n"},
    {"Print Asc(Chr(128)) & \" \" & Asc(Chr(160)) & \" \" & Asc(Chr(254)) & \" \" & Len(Chr(129)) & Len(Chr(224)) & Len(Chr(252))",
     "128 160 254 111\n"},
    {"On Error Resume Next\nErr.Raise 1000, \"src\", \"desc\", \"help.chm\", 42\n"
     "Print Err.Number & Err.Source & Err.Description & Err.HelpFile & Err.HelpContext\n"
     "Err.Raise 5\nPrint Err.Number & Err.Source & Err.Description",
     "1000srcdeschelp.chm42\n5srcdesc\n"},
    {"On Error Resume Next\nErr.Raise 5\nPrint Err.Source & \" \" & Err.Description",
     "Microsoft VBScript 実行時エラー プロシージャの呼び出し、または引数が不正です。\n"},
    {"On Error Resume Next\nErr.Raise &h10000&\nPrint Err.Number", "5\n"},
    {"Dim x : Set x = Nothing : x.Prop = 1", "error 424\n"},
    {"Dim x : Set x = Nothing : Print x.Prop", "error 424\n"},
    {"With 42\nEnd With", "error 424\n"},
    {"Print LBound(Nothing)", "error 91\n"},
    {"On Error Resume Next\nDim x : x = Eval(\"1 +\")\nPrint Err.Number & \" \" & Err.Source", "1002 Microsoft VBScript コンパイル エラー\n"},
    {"On Error Resume Next\nExecute \"If\"\nPrint Err.Number", "1002\n"},
    {"Dim x\nx = Eval(\"1 +\")", "error 1002\n"},
    {"On Error Resume Next\nExecute \"Dim q, q\"\nPrint Err.Number & \" \" & Err.Source", "1041 Microsoft VBScript 実行時エラー\n"},
    {"Option Explicit\nSub S\n Execute \"Dim v\"\n v = 5\n Print v\nEnd Sub\nS", "5\n"},
    {"Call CInt(1)", "error 458\n"},
    // A literal is an Integer when it fits one, -32768 excepted; & takes the hex digits as 32 bits.
    {"Print VarType(&h10&) & \" \" & VarType(&H8000) & \" \" & &H8000 & \" \" & VarType(vbSystemModal)", "2 3 -32768 3\n"},
    {"Print VarType(&hFFF&) & \" \" & VarType(&hFFFFFFFF&) & \" \" & &hFFFFFFFF& & \" \" & VarType(&hFFFF&) & \" \" & &hFFFF& & \" \" & VarType(&hFFFF)",
     "2 2 -1 3 65535 2\n"},
    {"Print vbMsgBoxHelpButton & \" \" & vbMsgBoxSetForeground & \" \" & vbMsgBoxRight & \" \" & vbMsgBoxRtlReading",
     "16384 65536 524288 1048576\n"},
    {"Print Join(Array(\"a\", \"b\"), Empty) & \" \" & CBool(\"#TRUE#\") & CBool(\"#FALSE#\") & \" \" & CByte(True)", "ab TrueFalse 255\n"},
    {"Print CSng(0.001 * 0.001) = 0.000001", "True\n"},
    {"Print Rnd(0) = CSng(327680 / 16777216)", "True\n"},
    {"Dim re : Set re = New RegExp : re.Pattern = \"a\" : Print re.Replace(\"xay\", True)", "x-1y\n"},
    {"Print VarType(Round(True)) & \" \" & Round(True) & \" \" & VarType(Round(False, 2)) & \" \" & VarType(Round(CByte(3)))",
     "11 True 11 17\n"},
    {"Print VarType(Empty And Empty) & VarType(Empty And Null) & VarType(Empty And True) & VarType(Empty And CInt(7)) & "
     "VarType(Empty And CLng(7)) & VarType(Empty And \"7\") & \" \" & (Empty And -1) & (Empty Or CLng(5))",
     "333333 05\n"},
    {"Print VarType(Empty Or 1) & VarType(Empty Xor 1) & VarType(Empty Eqv 1) & VarType(Empty Imp 1) & VarType(Not Empty) & \" \" & Not Empty",
     "33333 -1\n"},
    {"Print VarType(CByte(0) Imp Null) & \" \" & (CByte(0) Imp Null) & \" \" & (CByte(170) Imp Null) & \" \" & (CByte(255) Imp Null)",
     "17 255 85 0\n"},
    // Every single byte but a lead byte comes back from Asc(Chr(n)); a lead byte alone is
    // code page 932's stand-in character, the katakana middle dot.
    {"Dim n, lone : For n = 128 To 255\n If Asc(Chr(n)) <> n Then lone = lone + 1 : If Chr(n) <> ChrW(&H30FB) Then Print n\nNext\n"
     "Print lone & \" \" & AscW(Chr(129)) & \" \" & Asc(Chr(252)) & \" \" & Chr(161) & Chr(223)",
     "60 12539 -32443 ｡ﾟ\n"},
    // A subscript whose code changes the array's variable to a number indexes the number.
    {"Dim g : g = Array(1, 2)\nFunction F() : g = 5 : F = 0 : End Function\nPrint g(F())", "error 13\n"},
    {"Dim g : g = Array(1, 2)\nFunction F() : g = Empty : F = 0 : End Function\ng(F()) = 3", "error 13\n"},
    {"Function G(x) : x = 5 : G = 0 : End Function\nSub T : Dim a : a = Array(1) : Print a(G(a)) : End Sub\nT", "error 13\n"},
    {"Dim g : g = Array(1, 2)\nFunction F() : ReDim g(3) : g(1) = 7 : F = 1 : End Function\nPrint g(F())", "7\n"},
    {"Function G(x) : x = 5 : G = 0 : End Function\nSub T\n Execute \"Dim a : a = Array(1)\"\n Print a(G(a))\nEnd Sub\nT", "error 13\n"},
    {"Print Space(Null)", "error 94\n"},
    {"Print Space(-1)", "error 5\n"},
    {"Print Right(\"abc\", Null)", "error 94\n"},
    {"Print Mid(\"abc\", Null)", "error 94\n"},
    {"Print MonthName(13)", "error 5\n"},
    {"Print MonthName(Null)", "error 94\n"},
    {"Print DateAdd(\"x\", 1, Date)", "error 5\n"},
    {"Print Join(Null)", "error 94\n"},
    // Conversions called as statements convert first.
    {"Call CInt(Null)", "error 94\n"},
    {"CStr(Null)", "error 94\n"},
    {"Call CInt(Nothing)", "error 91\n"},
    {"CStr(1)", "error 458\n"},
    // Execute, ExecuteGlobal and Eval.
    {"Sub S\n Dim x\n Execute \"Dim x\"\n x = 2 : Print x\nEnd Sub\nS", "2\n"},
    {"Sub S\n Execute \"Dim x\"\n Execute \"Dim x\"\n Print \"ok\"\nEnd Sub\nS", "ok\n"},
    {"Execute 42", "error 13\n"},
    {"ExecuteGlobal 42", "error 13\n"},
    {"Execute 123", "error 13\n"},
    {"Execute Null", "error 13\n"},
    {"Execute Empty", "error 13\n"},
    {"Print TypeName(Eval(Null))", "Null\n"},
    {"Print TypeName(Eval(Empty))", "Empty\n"},
    {"On Error Resume Next\nExecute \"x = 1e309\"\nPrint Err.Number\nExecute \"x = -1e309\"\nPrint Err.Number\nExecute \"x = 1.8e308\"\nPrint Err.Number",
     "1031\n1031\n1031\n"},
    {"Dim a(2)\nExecute \"Dim a(3)\"", "error 13\n"},
    // Objects and properties.
    {"Class EmptyClass\nEnd Class\nPrint IsDate(New EmptyClass)", "False\n"},
    {"Class A\n Public Default Property Get V() : V = Array(1, 2) : End Property\nEnd Class\nDim o : Set o = New A\nPrint LBound(o) & UBound(o)",
     "01\n"},
    {"Class D\n Public Default Property Get V() : V = 3 : End Property\nEnd Class\n"
     "Class A\n Public Property Let P(v) : Print TypeName(v) : End Property\nEnd Class\nDim o : Set o = New A\no.P = New D",
     "D\n"},
    {"Class A\n Public Property Let P(v) : End Property\nEnd Class\nDim o : Set o = New A\nSet o.P = New A", "error 438\n"},
    {"Class A\n Public publicProp\nEnd Class\nDim o : Set o = New A\nPrint o.publicProp(0)", "error 438\n"},
    {"Class A\n Public Default Function F() : Print \"called\" : End Function\nEnd Class\nDim o : Set o = New A\no", "called\n"},
    {"Dim x : x = 1\nx", "error 13\n"},
    {"Dim x : x = \"a\"\nx", "error 13\n"},
    {"Dim x\nx", "error 13\n"},
    {"Dim x : x = True\nx", "error 13\n"},
    {"Dim x : Set x = Nothing\nx(0) = 5", "error 13\n"},
    {"Dim o : Set o = New Undeclared", "error 500\n"},
    // A parenthesised name followed by arguments is that name called or indexed with them.
    {"Function seta0(arr)\n arr(0) = 2\n seta0 = 1\nEnd Function\nDim x, y : x = Array(Array(3))\n"
     "y = (seta0)(x)\nPrint y & \" \" & ((x))(0)",
     "1 2\n"},
    {"Function Dbl(n) : Dbl = n * 2 : End Function\nDim y : y = ((Dbl))(4) + (Dbl)(1) : Print y", "10\n"},
    {"Dim a, y : a = Array(5, 6) : y = (a)(1) & ((a))(0) : Print y", "65\n"},
    {"Dim d, y : Set d = CreateObject(\"Scripting.Dictionary\") : d(1) = \"v\" : y = (d)(1) : Print y", "v\n"},
    // Empty parentheses after a plain field call it as a method.
    {"Class A\n Public publicProp\nEnd Class\nDim o : Set o = New A\nPrint o.publicProp()", "error 5\n"},
    {"Class A\n Public publicProp\nEnd Class\nDim o : Set o = New A\no.publicProp = 4\nPrint o.publicProp & \" \" & o.publicProp()",
     "error 5\n"},
    // An array Execute text declares inside a procedure is the procedure's own, whatever the
    // first use of it is.
    {"Sub S\n Execute \"Dim fixedArr(2)\"\n fixedArr(0) = 1\n Print fixedArr(0) & UBound(fixedArr)\nEnd Sub\nS\nPrint IsEmpty(fixedArr)",
     "12\nTrue\n"},
    {"Sub S\n Execute \"Dim fixedArr(2)\"\n Print IsEmpty(fixedArr(1))\n fixedArr(1) = 3 : Print fixedArr(1)\nEnd Sub\nS", "True\n3\n"},
    {"Sub Bump(n) : n = n + 1 : End Sub\nSub S\n Execute \"Dim fixedArr(2)\"\n fixedArr(2) = 4 : Bump fixedArr(2) : Print fixedArr(2)\nEnd Sub\nS\nS",
     "5\n5\n"},
    {"Option Explicit\nSub S\n Execute \"Dim fixedArr(2)\"\n fixedArr(0) = 1 : Print fixedArr(0)\nEnd Sub\nS", "1\n"},
    {"Option Explicit\nSub S\n fixedArr(0) = 1\nEnd Sub\nS", "error 500\n"},
    // Code page 932 gives the byte 255 the private-use U+F8F3, not U+00FF; U+00FF goes back to a
    // byte by the code page's best fit, "y".
    {"Print AscW(Chr(255)) & \" \" & AscW(ChrW(255)) & \" \" & Asc(Chr(255)) & \" \" & (Chr(255) = ChrW(255)) & \" \" & "
     "(ChrW(255) = \"ÿ\") & \" \" & Asc(ChrW(255))",
     "-1805 255 255 False True 121\n"},
    {"Print Asc(ChrW(&HE9)) & \" \" & Asc(ChrW(&HC6)) & \" \" & Asc(ChrW(&HA9)) & \" \" & Asc(ChrW(&HA5)) & \" \" & "
     "Asc(ChrW(&HB0)) & \" \" & Asc(ChrW(&HAB)) & \" \" & Asc(ChrW(&HA4)) & \" \" & Asc(ChrW(&HA0)) & \" \" & Asc(ChrW(&HBC))",
     "101 65 99 92 -32373 -32287 63 63 63\n"},
};
// Some expected values can be worked out. Code page 932 has 31 lead bytes in 81-9F and 29 in
// E0-FC, hence the 60 lone ones. AscW gives a signed 16-bit number, so U+F8F3 is 63731 - 65536 =
// -1805. A Byte Imp Null is the Byte's complement: 170 gives 85. A raise without source or
// description keeps those already in Err, hence "5srcdesc". Subscripts are evaluated before the
// array is read, so when F re-dimensions g, sets g(1) = 7 and returns 1, g(F()) reads the new
// array's 7.
INSTANTIATE_TEST_SUITE_P(SmallerRules, VbsWindowsRules, ::testing::ValuesIn(kSmallerRules));

// Null and out-of-range arguments of the built-in functions: the type of the result, or the
// error the call stops with.
struct SArgumentCase {
  // An expression, not a statement: it is placed inside TypeName( ), so it has to yield a value
  // whenever it does not fail.
  const char* call;
  // Either a type name as TypeName spells it or "error N", written without the line feed, which
  // the test adds.
  const char* outcome;
};

// Separate from the other fixture because the rows mean something else: a bare call and a type
// name, where the other has a whole script and its output.
class VbsArgumentChecks : public ::testing::TestWithParam<SArgumentCase> {};

// Checks only the type of a successful result, not its value. TypeName accepts Null without an
// error, so a built-in that passes Null on can be told from one that rejects it.
TEST_P(VbsArgumentChecks, Outcome) {
  const SArgumentCase& c = GetParam();
  // Put before every call, though only the Join(Array2D()) row uses it, to get a two-dimensional
  // array within an expression. It prints nothing, so the other rows are unaffected. Its line feed
  // puts the Print on a line of its own.
  const std::string array2D = "Function Array2D() : Dim a(1, 1) : Array2D = a : End Function\n";
  // Exactly one line comes out either way. A failing call stops the script before Print has a
  // value, leaving just "error 94", for example; otherwise the type name is printed.
  EXPECT_EQ(Outcome(array2D + "Print TypeName(" + c.call + ")"), std::string(c.outcome) + "\n") << c.call;
}

// Null is looked at before the range: Mid("abc", 0, Null) is error 94, although the start of 0
// alone would be error 5. Optional arguments are checked even where the interval has no use for
// them, so DatePart("d", ..., 1, 4) is error 5. What a Null subject does depends on the function:
// Mid, Right and InStrRev return Null, while Replace, Split and Join stop with 94. For a start or
// count, -1 is the accepted default, and -2 is error 5.
const SArgumentCase kArgumentChecks[] = {
    {"InStrRev(Null, \"a\")", "Null"},
    {"InStrRev(\"abc\", Null)", "Null"},
    {"InStrRev(\"abc\", \"a\", Null)", "error 94"},
    {"InStrRev(\"abc\", \"a\", -1, Null)", "error 94"},
    {"InStrRev(\"abc\", \"a\", 0)", "error 5"},
    {"InStrRev(\"abc\", \"a\", -2)", "error 5"},
    {"InStrRev(\"abc\", \"a\", -1, 3)", "error 5"},
    {"Mid(Null, 1)", "Null"},
    {"Mid(\"abc\", Null)", "error 94"},
    {"Mid(\"abc\", 1, Null)", "error 94"},
    {"Mid(\"abc\", 0)", "error 5"},
    {"Mid(\"abc\", 1, -1)", "error 5"},
    {"Right(Null, 1)", "Null"},
    {"Right(\"abc\", Null)", "error 94"},
    {"Right(\"abc\", -1)", "error 5"},
    {"Join(Null)", "error 94"},
    {"Join(\"a b\")", "error 13"},
    {"Join(Array(\"a\"), Null)", "error 94"},
    {"Split(Null)", "error 94"},
    {"Split(\"a b\", Null)", "error 94"},
    {"Split(\"a b\", \" \", Null)", "error 94"},
    {"Split(\"a b\", \" \", -1, Null)", "error 94"},
    {"Split(\"a b\", \" \", -2)", "error 5"},
    {"Split(\"a b\", \" \", -1, 3)", "error 5"},
    {"Space(Null)", "error 94"},
    {"Space(-1)", "error 5"},
    {"Replace(Null, \"a\", \"b\")", "error 94"},
    {"Replace(\"abc\", Null, \"b\")", "error 94"},
    {"Replace(\"abc\", \"a\", Null)", "error 94"},
    {"Replace(\"abc\", \"a\", \"b\", Null)", "error 94"},
    {"Replace(\"abc\", \"a\", \"b\", 1, Null)", "error 94"},
    {"Replace(\"abc\", \"a\", \"b\", 1, -1, Null)", "error 94"},
    {"Replace(\"abc\", \"a\", \"b\", 0)", "error 5"},
    {"Replace(\"abc\", \"a\", \"b\", 1, -2)", "error 5"},
    {"Replace(\"abc\", \"a\", \"b\", 1, -1, 3)", "error 5"},
    {"DateAdd(Null, 1, #1/1/2000#)", "error 94"},
    {"DateAdd(\"d\", Null, #1/1/2000#)", "error 94"},
    {"DateAdd(\"d\", 1, Null)", "error 94"},
    {"DateAdd(\"x\", 1, #1/1/2000#)", "error 5"},
    {"DateAdd(\"d\", 1, \"abc\")", "error 13"},
    {"DateDiff(Null, #1/1/2000#, #1/9/2000#)", "error 94"},
    {"DateDiff(\"d\", Null, #1/9/2000#)", "Null"},
    {"DateDiff(\"d\", #1/1/2000#, Null)", "Null"},
    {"DateDiff(\"x\", #1/1/2000#, #1/9/2000#)", "error 5"},
    {"DateDiff(\"ww\", #1/1/2000#, #1/9/2000#, Null)", "error 94"},
    {"DateDiff(\"ww\", #1/1/2000#, #1/9/2000#, 8)", "error 5"},
    {"DateDiff(\"ww\", #1/1/2000#, #1/9/2000#, 1, Null)", "error 94"},
    {"DateDiff(\"ww\", #1/1/2000#, #1/9/2000#, 1, 4)", "error 5"},
    {"DateDiff(\"d\", #1/1/2000#, #1/9/2000#, 1, 3)", "Long"},
    {"DatePart(Null, #1/1/2000#)", "error 94"},
    {"DatePart(\"d\", Null)", "Null"},
    {"DatePart(\"x\", #1/1/2000#)", "error 5"},
    {"DatePart(\"w\", #1/1/2000#, Null)", "error 94"},
    {"DatePart(\"w\", #1/1/2000#, 8)", "error 5"},
    {"DatePart(\"w\", #1/1/2000#, -1)", "error 5"},
    {"DatePart(\"d\", #1/1/2000#, 1, Null)", "error 94"},
    {"DatePart(\"d\", #1/1/2000#, 1, 4)", "error 5"},
    {"Weekday(Null)", "Null"},
    {"Weekday(#1/1/2000#, Null)", "error 94"},
    {"Weekday(#1/1/2000#, 8)", "error 5"},
    {"Weekday(\"abc\")", "error 13"},
    {"MonthName(Null)", "error 94"},
    {"MonthName(0)", "error 5"},
    {"MonthName(13)", "error 5"},
    {"MonthName(1, Null)", "error 94"},
    {"DateValue(Null)", "error 94"},
    {"DateValue(\"abc\")", "error 13"},
    {"TimeValue(Null)", "error 94"},
    {"TimeValue(\"abc\")", "error 13"},
    {"Escape(Null)", "error 94"},
    {"Unescape(Null)", "error 94"},
    {"Filter(Null, \"a\")", "error 94"},
    {"Filter(Array(\"a\"), Null)", "error 94"},
    {"Filter(Array(\"a\"), \"a\", Null)", "error 94"},
    {"Filter(Array(\"a\"), \"a\", True, Null)", "error 94"},
    {"Filter(Array(\"a\"), \"a\", True, 3)", "error 5"},
    {"ChrB(Null)", "error 94"},
    {"ChrB(-1)", "error 6"},
    {"ChrB(256)", "error 6"},
    {"Join(Array(1, Null))", "error 13"},
    {"Join(Array2D())", "error 13"},
    {"Mid(\"abc\", 0, Null)", "error 94"},
    {"Mid(\"abc\", -1, Null)", "error 94"},
    {"DateValue(5)", "error 13"},
    {"GetRef(5)", "error 13"},
    {"GetRef(Null)", "error 13"},
    {"GetRef(Empty)", "error 13"},
};
// Without this the table would be defined but its rows would never run. Each row becomes a test of
// its own, so one failing call does not hide the rest.
INSTANTIATE_TEST_SUITE_P(NullAndInvalid, VbsArgumentChecks, ::testing::ValuesIn(kArgumentChecks));

}  // namespace
}  // namespace zb::vbs::test
