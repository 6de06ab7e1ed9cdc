// Conformance tables of the VBScript engine: expressions with their value and subtype,
// snippets with their output, snippets with their error number, line and column.
#include <gtest/gtest.h>

#include "script/vbs/Convert.h"
#include "tests/script/vbs/VbsTestHost.h"

namespace zb::vbs::test {
namespace {

// Runs VBScript source through the engine and compares the results with fixed expectations. Three
// constant tables drive parameterized tests: expression rows are evaluated by an engine set up in
// the test itself, while snippet and error rows go through VbsTestRun, whose result carries a
// success flag, the printed output and the error. Plain tests then cover error texts, a host
// object written in C++, compilation before execution, and the limits on recursion and sizes.
// Table rows hand nothing on to one another, so a new behaviour usually needs just a new row and
// no new test code.
struct SExprCase {
  // Pasted both after "Capture " and between the parentheses of TypeName, so it has to be a single
  // expression that stays on one line. It is evaluated twice, in two engines, and so must give the
  // same result both times; a value that depends on the clock or on random numbers would not fit
  // here.
  const char* expr;
  const char* text;  // CStr of the value ("Null" for Null)
  const char* type;  // TypeName
};

const SExprCase kExprCases[] = {
    // Arithmetic and promotion.
    {"1 + 2", "3", "Integer"},
    {"32767 + 1", "32768", "Long"},
    {"2147483647 + 1", "2147483648", "Double"},
    {"-32768 - 1", "-32769", "Long"},
    {"300 * 300", "90000", "Long"},
    {"1.5 + 1", "2.5", "Double"},
    {"\"1\" + 2", "3", "Double"},
    {"\"a\" + \"b\"", "ab", "String"},
    {"\"a\" & 1", "a1", "String"},
    {"1 & Null", "1", "String"},
    {"Empty + 1", "1", "Integer"},
    {"Empty & \"x\"", "x", "String"},
    {"Null + 1", "Null", "Null"},
    {"7 / 2", "3.5", "Double"},
    {"6 / 2", "3", "Double"},
    {"7 \\ 2", "3", "Integer"},
    {"7.5 \\ 2", "4", "Long"},
    {"-7 Mod 3", "-1", "Integer"},
    {"7.5 Mod 2", "0", "Long"},
    {"2 ^ 10", "1024", "Double"},
    {"-2 ^ 2", "4", "Double"},
    {"2 + 3 * 4 - 6 / 2", "11", "Double"},
    {"(2 + 3) * 4", "20", "Integer"},
    {"10 \\ 3 * 2", "1", "Integer"},
    {"True + True", "-2", "Integer"},
    {"1 / 3", "0.333333333333333", "Double"},
    {"0.1 + 0.2", "0.3", "Double"},
    {"1E+20", "1E+20", "Double"},
    {"123456789012345678", "1.23456789012346E+17", "Double"},
    {"0.00001", "1E-05", "Double"},
    {"CDbl(\"1.5E3\")", "1500", "Double"},
    {"&HFF", "255", "Integer"},
    {"&HFFFF", "-1", "Integer"},
    {"&H10000", "65536", "Long"},
    {"&O17", "15", "Integer"},
    {"CCur(1.23456)", "1.2346", "Currency"},
    {"CSng(1.5)", "1.5", "Single"},
    {"CByte(200) + CByte(100)", "300", "Integer"},
    // Logic and comparison.
    {"True", "True", "Boolean"},
    {"Not 0", "-1", "Integer"},
    {"Not True", "False", "Boolean"},
    {"5 And 3", "1", "Integer"},
    {"3 Xor 5", "6", "Integer"},
    {"True Imp False", "False", "Boolean"},
    {"Null And False", "False", "Boolean"},
    {"Null Or True", "True", "Boolean"},
    {"Null And True", "Null", "Null"},
    {"1 = 1", "True", "Boolean"},
    {"1 = \"1\"", "True", "Boolean"},
    {"\"abc\" < \"abd\"", "True", "Boolean"},
    {"\"B\" < \"a\"", "True", "Boolean"},
    {"1 < 2 And 3 > 2", "True", "Boolean"},
    {"Null = 1", "Null", "Null"},
    // Conversion with half-to-even rounding.
    {"CInt(2.5)", "2", "Integer"},
    {"CInt(3.5)", "4", "Integer"},
    {"CLng(-2.5)", "-2", "Long"},
    {"CLng(\"12\")", "12", "Long"},
    {"CBool(\"True\")", "True", "Boolean"},
    {"CBool(0)", "False", "Boolean"},
    {"CStr(True)", "True", "String"},
    {"CStr(#12:30:00#)", "12:30:00", "String"},
    {"Round(2.5)", "2", "Double"},
    {"Round(3.5)", "4", "Double"},
    {"Round(-2.5)", "-2", "Double"},
    {"Round(2.345, 2)", "2.34", "Double"},
    {"Round(1.005, 1)", "1", "Double"},
    {"Round(7)", "7", "Integer"},
    {"Hex(255)", "FF", "String"},
    {"Hex(-1)", "FFFF", "String"},
    {"Hex(65536)", "10000", "String"},
    {"Oct(8)", "10", "String"},
    // Math.
    {"Abs(-3)", "3", "Integer"},
    {"Abs(-2.5)", "2.5", "Double"},
    {"Int(-1.5)", "-2", "Double"},
    {"Fix(-1.5)", "-1", "Double"},
    {"Sgn(-2)", "-1", "Integer"},
    {"Sqr(16)", "4", "Double"},
    {"Exp(0)", "1", "Double"},
    {"RGB(255, 128, 0)", "33023", "Long"},
    // Strings.
    {"Len(\"日本語\")", "3", "Long"},
    {"Len(12.5)", "4", "Long"},
    {"Left(\"日本語abc\", 2)", "日本", "String"},
    {"Right(\"abcdef\", 2)", "ef", "String"},
    {"Mid(\"abcdef\", 2, 3)", "bcd", "String"},
    {"Mid(\"abcdef\", 5)", "ef", "String"},
    {"InStr(\"abcabc\", \"c\")", "3", "Long"},
    {"InStr(4, \"abcabc\", \"c\")", "6", "Long"},
    {"InStr(1, \"ABC\", \"b\", 1)", "2", "Long"},
    {"InStrRev(\"abcabc\", \"c\")", "6", "Long"},
    {"Replace(\"aXbXc\", \"x\", \"-\", 1, -1, 1)", "a-b-c", "String"},
    {"Replace(\"abcabc\", \"b\", \"\", 3)", "cac", "String"},
    {"UCase(\"abcｚ\")", "ABCＺ", "String"},
    {"LCase(\"ABC\")", "abc", "String"},
    {"Trim(\"  a b  \") & \"|\"", "a b|", "String"},
    {"LTrim(\"  a \") & \"|\"", "a |", "String"},
    {"StrComp(\"a\", \"B\", 1)", "-1", "Integer"},
    {"StrComp(\"a\", \"B\")", "1", "Integer"},
    {"Join(Split(\"a,b,c\", \",\"), \"-\")", "a-b-c", "String"},
    {"UBound(Split(\"\", \",\"))", "-1", "Long"},
    {"UBound(Split(\"a b c\"))", "2", "Long"},
    {"Join(Filter(Array(\"ab\", \"cd\", \"ax\"), \"a\"), \",\")", "ab,ax", "String"},
    {"String(3, \"ab\")", "aaa", "String"},
    {"Space(2) & \"x\"", "  x", "String"},
    {"StrReverse(\"abc\")", "cba", "String"},
    {"Asc(\"A\")", "65", "Integer"},
    {"Asc(\"あ\")", "-32096", "Integer"},
    {"AscW(\"あ\")", "12354", "Integer"},
    {"Chr(65)", "A", "String"},
    {"Chr(&H82A0)", "あ", "String"},
    {"ChrW(12354)", "あ", "String"},
    {"FormatNumber(1234.5)", "1,234.50", "String"},
    {"FormatNumber(-0.5, 1)", "-0.5", "String"},
    {"FormatNumber(1234.567, 0)", "1,235", "String"},
    {"FormatPercent(0.256)", "25.60%", "String"},
    // The Format functions round halves away from zero (Round and CInt stay half-even).
    {"FormatNumber(2.5, 0)", "3", "String"},
    {"FormatNumber(1234.5, 0)", "1,235", "String"},
    {"FormatNumber(-2.5, 0)", "-3", "String"},
    {"FormatPercent(0.125, 0)", "13%", "String"},
    {"FormatCurrency(1234.5)", "\xc2\xa5" "1,235", "String"},
    {"FormatCurrency(-5.25, 1)", "-\xc2\xa5" "5.3", "String"},
    // Dates.
    {"#2024/1/5#", "2024/01/05", "Date"},
    {"#2024/1/5 9:05:03#", "2024/01/05 9:05:03", "Date"},
    {"DateSerial(2024, 13, 1)", "2025/01/01", "Date"},
    {"DateSerial(2024, 3, 0)", "2024/02/29", "Date"},
    {"DateAdd(\"m\", 1, #2024/1/31#)", "2024/02/29", "Date"},
    {"DateAdd(\"d\", -1, #2024/3/1#)", "2024/02/29", "Date"},
    {"DateAdd(\"h\", 25, #2024/3/1#)", "2024/03/02 1:00:00", "Date"},
    {"DateDiff(\"d\", #2024/1/1#, #2024/3/1#)", "60", "Long"},
    {"DateDiff(\"m\", #2023/12/31#, #2024/1/1#)", "1", "Long"},
    {"DateDiff(\"yyyy\", #2023/12/31#, #2024/1/1#)", "1", "Long"},
    {"DatePart(\"y\", #2024/3/1#)", "61", "Integer"},
    {"Weekday(#2024/1/7#)", "1", "Integer"},
    {"WeekdayName(2)", "月曜日", "String"},
    {"MonthName(3)", "3月", "String"},
    {"Year(#2024/1/7#)", "2024", "Integer"},
    {"Hour(#2024/1/7 13:45:10#)", "13", "Integer"},
    {"TimeSerial(25, 0, 0)", "1899/12/31 1:00:00", "Date"},
    {"CDate(\"2024/2/3\")", "2024/02/03", "Date"},
    {"DateValue(\"2024/2/3 10:00\")", "2024/02/03", "Date"},
    {"FormatDateTime(#2024/1/5 9:05:03#, 1)", "2024年1月5日", "String"},
    {"FormatDateTime(#2024/1/5 9:05:03#, 4)", "09:05", "String"},
    {"#2024/1/5# + 1", "2024/01/06", "Date"},
    {"#2024/1/5# + #9:30:00#", "2024/01/05 9:30:00", "Date"},
    {"#2024/1/5# - #2024/1/4#", "1", "Double"},
    // Inspection.
    {"TypeName(Null)", "Null", "String"},
    {"TypeName(Nothing)", "Nothing", "String"},
    {"TypeName(Array())", "Variant()", "String"},
    {"VarType(\"x\")", "8", "Integer"},
    {"VarType(Array(1))", "8204", "Integer"},
    {"IsNumeric(\"1.5\")", "True", "Boolean"},
    {"IsNumeric(\"abc\")", "False", "Boolean"},
    {"IsNumeric(Empty)", "True", "Boolean"},
    {"IsDate(\"2024/1/5\")", "True", "Boolean"},
    {"IsDate(\"abc\")", "False", "Boolean"},
    {"IsEmpty(Empty)", "True", "Boolean"},
    {"IsNull(Null)", "True", "Boolean"},
    {"IsObject(Nothing)", "True", "Boolean"},
    {"IsArray(Array())", "True", "Boolean"},
    {"UBound(Array())", "-1", "Long"},
    {"LBound(Array(1, 2))", "0", "Long"},
    {"vbCrLf = Chr(13) & Chr(10)", "True", "Boolean"},
    {"vbObjectError", "-2147221504", "Long"},
    {"vbRed", "255", "Long"},
    // Byte strings: a text built from bytes may hold an odd number of them; joining texts
    // joins their bytes, so the byte after an odd one pairs with it into a character.
    {"LenB(ChrB(65))", "1", "Long"},
    {"Len(ChrB(65))", "0", "Long"},
    {"TypeName(ChrB(65))", "String", "String"},
    {"LenB(ChrB(65) & ChrB(66))", "2", "Long"},
    {"ChrB(65) & ChrB(0) = \"A\"", "True", "Boolean"},
    {"ChrB(65) & ChrB(66) = ChrW(&H4241)", "True", "Boolean"},
    {"ChrB(65) + ChrB(66) = ChrW(&H4241)", "True", "Boolean"},
    {"LenB(\"A\" & ChrB(66) & \"C\")", "5", "Long"},
    {"LenB(ChrB(65) & 1)", "3", "Long"},
    {"AscB(ChrB(200))", "200", "Byte"},
    {"LenB(LeftB(\"abc\", 3))", "3", "Long"},
    {"AscB(RightB(\"ab\", 1))", "0", "Byte"},
    {"AscB(MidB(\"ab\", 3, 1))", "98", "Byte"},
    {"LenB(MidB(\"abc\", 2))", "5", "Long"},
    {"MidB(\"abc\", 2, 3) & ChrB(0) = ChrW(&H6200) & ChrW(0)", "True", "Boolean"},
    {"LeftB(ChrB(65) & ChrB(66) & ChrB(67), 2) = ChrW(&H4241)", "True", "Boolean"},
    {"InStrB(ChrB(1) & ChrB(2) & ChrB(3), ChrB(3))", "3", "Long"},
    {"InStrB(\"abc\", ChrB(98))", "3", "Long"},
    {"ChrB(65) = ChrB(65)", "True", "Boolean"},
    {"ChrB(65) = ChrB(66)", "False", "Boolean"},
    {"ChrB(65) = \"\"", "False", "Boolean"},
    {"ChrB(65) > \"\"", "True", "Boolean"},
};

// Has no members of its own; it exists to give the table a test suite. Every row becomes a
// separate test, so a failing expression does not keep the rows after it from running.
class VbsExpressionTest : public ::testing::TestWithParam<SExprCase> {};

TEST_P(VbsExpressionTest, ValueAndSubtype) {
  const SExprCase& c = GetParam();
  // The host is declared before the engine and so is destroyed after it. Keep this order, since
  // the engine is handed the address of the host and must not outlive it.
  CVbsTestHost host;
  CVbsEngine engine;
  // With true as the last argument the script can use the members of the host without a prefix,
  // which is why Capture and Print stand alone in the scripts below.
  engine.AddNamedItem("Host", &host, true);
  // The expression becomes the argument of a call without parentheses, so rows such as "-7 Mod 3"
  // or "(2 + 3) * 4" also check that the parser takes a leading sign or parenthesis as the start
  // of the argument. ASSERT leaves the test on failure, because there would be no captured value
  // worth comparing.
  ASSERT_TRUE(engine.Run(std::string("Capture ") + c.expr + "\n")) << c.expr << ": " << engine.GetError().strDescription;
  const CVbsVariant& v = host.m_captured;
  // Null gets its own branch and is written as a word, so that it can stand in the table as plain
  // text. A String holding "Null" would look the same here; the type check below separates the
  // two, as with Null + 1 (type Null) and TypeName(Null) (type String).
  std::string text = v.IsNull() ? "Null" : VbsToString(v);
  EXPECT_EQ(text, c.text) << c.expr;
  // A second host and engine keep the passes apart: Output() then holds the type line and nothing
  // printed or declared by the first pass.
  CVbsTestHost probe;
  CVbsEngine typer;
  typer.AddNamedItem("Host", &probe, true);
  ASSERT_TRUE(typer.Run(std::string("Print TypeName(") + c.expr + ")\n")) << c.expr;
  // Print ends its text with a line feed, hence the one added to the expected type. The comparison
  // is exact, so a stray extra line would fail as well.
  EXPECT_EQ(probe.Output(), std::string(c.type) + "\n") << c.expr;
}

// No name generator is passed, so GoogleTest numbers the rows. Expressions could not serve as
// names, which may hold just letters, digits and underscores. Inserting a row shifts the numbers
// after it; the expression printed with a failure is the reliable way to find its row.
INSTANTIATE_TEST_SUITE_P(Table, VbsExpressionTest, ::testing::ValuesIn(kExprCases));

// A whole script with the complete text it prints. It suits behaviour that a single expression
// cannot show, such as scoping, loops, classes and error handling.
struct SSnippetCase {
  // Becomes part of the test name, so it must be unique in its table and made of letters, digits
  // and underscores; GoogleTest rejects the suite otherwise.
  const char* name;
  const char* script;
  // Every Print contributes one line ending in a line feed, and the lines stand in the order of
  // execution. Output from Class_Initialize and Class_Terminate is included, so ClassMembers also
  // fixes the moment when an object dies: "term 7" comes before "end".
  const char* output;
};

// ByRefByVal: Change x, y raises x to 2 but not the ByVal y; (x) passes a temporary, so x stays 2;
// Call passes x itself again and gives 3. Loops: 10 To 1 Step -3 leaves i at -2, the first value
// past the limit. StringCompareLiterals: a number and a string held in two variables are unequal,
// yet a literal on either side makes them compare equal. ErrObject: Err.Raise 13 without a
// description keeps the text of the earlier error until Err.Clear. ExecuteDeclaresLocally: each
// nested call has its own x, so they print 2, 1, 0.
const SSnippetCase kSnippetCases[] = {
    {"ClassMembers",
     "Class CCounter\n"
     "  Private m_n\n"
     "  Public Name\n"
     "  Private Sub Class_Initialize() : m_n = 10 : Print \"init\" : End Sub\n"
     "  Private Sub Class_Terminate() : Print \"term \" & m_n : End Sub\n"
     "  Public Property Get Count() : Count = m_n : End Property\n"
     "  Public Property Let Count(v) : m_n = v : End Property\n"
     "  Public Function Bump(by) : m_n = m_n + by : Bump = Me.Count : End Function\n"
     "End Class\n"
     "Dim c : Set c = New CCounter\n"
     "c.Count = 5 : c.Name = \"n\"\n"
     "Print c.Bump(2) & c.Name & TypeName(c)\n"
     "Set c = Nothing\n"
     "Print \"end\"\n",
     "init\n7nCCounter\nterm 7\nend\n"},
    {"ByRefByVal",
     "Sub Change(a, ByVal b) : a = a + 1 : b = b + 1 : End Sub\n"
     "Dim x, y : x = 1 : y = 1\n"
     "Change x, y : Print x & \",\" & y\n"
     "Change (x), y : Print x\n"
     "Call Change(x, y) : Print x\n",
     "2,1\n2\n3\n"},
    {"ArraysAreValues",
     "Dim a(2), b\n"
     "a(0) = 1 : b = a : b(0) = 2\n"
     "Print a(0) & b(0)\n"
     "ReDim c(1, 2) : c(1, 2) = \"z\" : Print UBound(c, 1) & UBound(c, 2) & c(1, 2)\n"
     "Dim d() : ReDim d(1) : d(1) = 5 : ReDim Preserve d(3) : Print d(1) & UBound(d)\n"
     "Dim e : e = Array(3, 4, 5) : Dim s, v : For Each v In e : s = s & v : Next : Print s\n"
     "Erase d : Print \"erased\"\n",
     "12\n12z\n53\n345\nerased\n"},
    {"Loops",
     "Dim i, s\n"
     "For i = 10 To 1 Step -3 : s = s & i & \" \" : Next : Print s & \"/\" & i\n"
     "i = 0 : Do While i < 3 : i = i + 1 : Loop : Print i\n"
     "Do : i = i - 1 : Loop Until i <= 0 : Print i\n"
     "Do Until i = 5 : i = i + 1 : If i = 2 Then Exit Do\n Loop : Print i\n"
     "While i < 4 : i = i + 1 : Wend : Print i\n"
     "For i = 1 To 100 : If i = 7 Then Exit For\n Next : Print i\n"
     "For i = 1.5 To 3 : s = i : Next : Print s\n",
     "10 7 4 1 /-2\n3\n0\n2\n4\n7\n2.5\n"},
    {"SelectCase",
     "Dim k, r\n"
     "For k = 0 To 4\n"
     "  Select Case k\n"
     "    Case 0:r = \"zero\"\n"
     "    Case 1, 2: r = \"small\"\n"
     "    Case Else\n"
     "      r = \"big\"\n"
     "  End Select\n"
     "  Print r\n"
     "Next\n",
     "zero\nsmall\nsmall\nbig\nbig\n"},
    {"IfForms",
     "Dim a : a = 5\n"
     "If a > 3 Then Print \"gt\" Else Print \"le\"\n"
     "If a = 1 Then\n Print \"one\"\nElseIf a = 5 Then\n Print \"five\"\nElse\n Print \"other\"\nEnd If\n"
     "If a Then Print \"x\" : Print \"y\"\n",
     "gt\nfive\nx\ny\n"},
    {"FunctionNameIsItsValue",
     "Function Build(n)\n"
     "  Dim i : Build = \"\"\n"
     "  For i = 1 To n : Build = i & Build : Next\n"
     "End Function\n"
     "Print Build(3)\n",
     "321\n"},
    {"HoistingAndRecursion",
     "Print Fib(10)\n"
     "Function Fib(n)\n If n < 2 Then Fib = n Else Fib = Fib(n - 1) + Fib(n - 2)\nEnd Function\n",
     "55\n"},
    {"WithAndNothing",
     "Class P : Public X : Public Sub Show() : Print \"x=\" & X : End Sub : End Class\n"
     "Dim o : Set o = New P\n"
     "With o\n .X = 3\n .Show\nEnd With\n"
     "Dim q : Set q = o : Print (q Is o) & (q Is Nothing)\n",
     "x=3\nTrueFalse\n"},
    {"ContinuationAndComments",
     "Dim s : s = \"a\" & _\n    \"b\" ' comment\n"
     "Rem another comment\n"
     "Print s : Print \"say \"\"hi\"\"\"\n",
     "ab\nsay \"hi\"\n"},
    {"ErrObject",
     "On Error Resume Next\n"
     "Err.Raise vbObjectError + 1, \"mine\", \"custom\"\n"
     "Print Err.Number & \"|\" & Err.Source & \"|\" & Err.Description\n"
     "Err.Clear : Print Err.Number\n"
     "Dim x : x = 1 / 0 : Print Err.Number & \" \" & Err.Description\n"
     "Err.Raise 13 : Print Err.Description\n"
     "Err.Clear : Err.Raise 13 : Print Err.Description\n"
     "On Error GoTo 0 : Print Err.Number\n",
     "-2147221503|mine|custom\n0\n11 0 で除算しました。\n0 で除算しました。\n型が一致しません。\n0\n"},
    {"ErrorInCalleeResumesInCaller",
     "Function Bad() : Bad = 1 / 0 : Print \"not here\" : End Function\n"
     "On Error Resume Next\n"
     "Dim v : v = Bad() : Print \"after \" & Err.Number & IsEmpty(v)\n",
     "after 11True\n"},
    {"HostCalls",
     "Print TakeShort(2.5) & TakeShort(3.5) & TakeLong(\"7\")\n"
     "Print TakeDouble(\"1.25\") & TakeBool(1) & TakeString(12)\n"
     "Print IsNullObject(Nothing) & IsNullObject(Host)\n"
     "Print Counter + Counter\n"
     "Host.Print \"qualified\"\n"
     "Print TypeName(Self) & (Self Is Host)\n"
     "Self.Print \"chained\"\n"
     "Print (1 + 2) * 2\n",
     "247\n1.25True12\nTrueFalse\n3\nqualified\nTestHostTrue\nchained\n6\n"},
    {"ConstAndOptionExplicit",
     "Option Explicit\n"
     "Const MAXN = 3, NAME = \"n\"\n"
     "Dim i, t\n"
     "For i = 1 To MAXN : t = t & NAME : Next\n"
     "Print t\n",
     "nnn\n"},
    {"StringCompareLiterals",
     "Dim n, s : n = 1 : s = \"1\"\n"
     "Print (n = s) & (n = \"1\") & (1 = s) & (s = \"1\")\n",
     "FalseTrueTrueTrue\n"},
    {"UndeclaredGlobalSeenInProcedures",
     "total = 0\n"
     "Sub Add(x) : total = total + x : End Sub\n"
     "Function Twice() : Twice = total * 2 : End Function\n"
     "Sub OwnLocal() : fresh = 5 : End Sub\n"
     "Add 5 : Add 2 : OwnLocal\n"
     "Print total & \" \" & Twice() & \" \" & IsEmpty(fresh)\n",
     "7 14 True\n"},
    {"WithDotArguments",
     "Class P : Public Name, Code, Price : End Class\n"
     "Sub Log2(a, b) : Print a & \"/\" & b : End Sub\n"
     "Dim o : Set o = New P : o.Name = \"n\" : o.Code = 7203 : o.Price = 2.5\n"
     "With o\n Print .Name\n Log2 .Code, .Price\n Print .5\n Host.Print .Name & \"!\"\nEnd With\n",
     "n\n7203/2.5\n0.5\nn!\n"},
    // Under On Error Resume Next an error in an If condition goes on with the first statement
    // of that branch (what VBScript does); an error in an ElseIf condition takes that branch.
    {"ErrorInIfConditionEntersBranch",
     "On Error Resume Next\n"
     "If 1 / 0 > 1 Then\n Print \"then \" & Err.Number\nElse\n Print \"else\"\nEnd If\n"
     "Err.Clear\n"
     "If False Then\n Print \"a\"\nElseIf CInt(\"x\") Then\n Print \"elseif \" & Err.Number\nEnd If\n"
     "Dim o : Set o = Nothing : If o.X Then Print \"inline\" Else Print \"no\"\n",
     "then 11\nelseif 13\ninline\n"},
    {"AppendChains",
     "Dim s, i, t : s = \"\"\n"
     "For i = 1 To 3 : s = s & i & \",\" & Null : Next\n"
     "t = 5 : t = t & \"a\" & 1\n"
     "Print s & \"|\" & t\n",
     "1,2,3,|5a1\n"},
    {"RegExpBasics",
     "Dim re, ms, m, s : Set re = New RegExp\n"
     "re.Pattern = \"(\\d+)-(\\d+)\" : re.Global = True\n"
     "Print TypeName(re) & re.Test(\"a 12-34\") & re.Replace(\"a 12-34 b 5-6\", \"$2:$1 $$ $&\")\n"
     "Set ms = re.Execute(\"株価 12-34 b 5-6\")\n"
     "Print ms.Count & \" \" & ms(1) & \" \" & ms.Item(0).FirstIndex & \" \" & ms(0).Length & \" \" & ms(0).SubMatches(1) & \" \" & ms(1).SubMatches.Count\n"
     "For Each m In ms : s = s & \"[\" & m.Value & \"@\" & m.FirstIndex & \"]\" : Next : Print s\n"
     "re.Global = False : Print re.Replace(\"1-2 3-4\", \"x\")\n"
     "re.Pattern = \"^b.\" : re.IgnoreCase = True : re.Multiline = True : Print re.Execute(\"a\" & vbLf & \"BC\")(0)\n"
     "re.Pattern = \"(o)(x)?\" : Print IsEmpty(re.Execute(\"o\")(0).SubMatches(1))\n",
     "IRegExp2Truea 34:12 $ 12-34 b 6:5 $ 5-6\n2 5-6 3 5 34 2\n[12-34@3][5-6@11]\nx 3-4\nBC\nTrue\n"},
    // Back-references and lookahead run on the bounded backtracking matcher.
    {"RegExpBackReferenceAndLookahead",
     "Dim re : Set re = New RegExp : re.Global = True\n"
     "re.Pattern = \"(\\w)\\1\" : Print re.Replace(\"aabcdd\", \"<$1>\")\n"
     "re.Pattern = \"\\d+(?=円)\" : Print re.Execute(\"100ドル 200円\")(0)\n"
     "re.Pattern = \"^(?!x)\\w+\" : Print re.Test(\"xab\") & re.Test(\"ab\")\n",
     "<a>bc<d>\n200\nFalseTrue\n"},
    {"EvalExecuteGetRef",
     "Function Add(a, b) : Add = a + b : End Function\n"
     "Sub Scope(p)\n Dim loc : loc = 7\n Print Eval(\"loc * p\")\n Execute \"loc = loc + 1 : p = p + 1\"\n Print loc & \" \" & p\nEnd Sub\n"
     "Dim g : g = 2 : Scope g : Print g\n"
     "Print Eval(\"Add(2, 3) = 5\")\n"
     "ExecuteGlobal \"Dim made : made = 9 : Function Twice(x) : Twice = 2 * x : End Function\"\n"
     "Print made & \" \" & Twice(4)\n"
     "Dim f : Set f = GetRef(\"Add\") : Print f(20, 22)\n",
     "14\n8 3\n3\nTrue\n9 8\n42\n"},
    // Execute inside a procedure declares in that call of the procedure (a name its own code
    // used without declaring included); ExecuteGlobal, and Execute outside procedures, globally.
    {"ExecuteDeclaresLocally",
     "Dim v : v = \"global\"\n"
     "Sub Bump(q) : q = q + 1 : End Sub\n"
     "Sub T\n"
     " Execute \"Dim v : v = \"\"local\"\" : Dim a(2) : a(2) = 5\"\n"
     " Execute \"Print v & a(2)\"\n"
     " Print Eval(\"v\") & \" \" & v\n"
     " Execute \"Dim n : n = 1\"\n"
     " n = n + 1 : Print n\n"
     " Execute \"Dim z : z = 1 : Bump z : Print z\"\n"
     " Execute \"ReDim rr(1) : rr(1) = 7\" : Print Eval(\"rr(1)\")\n"
     "End Sub\n"
     "T\n"
     "Print v & \" \" & IsEmpty(n) & IsEmpty(z) & IsEmpty(rr)\n"
     "Sub Nest(d)\n Execute \"Dim x : x = d\"\n If d < 2 Then Nest d + 1\n Execute \"Print x\"\nEnd Sub\n"
     "Nest 0\n"
     "Sub G : ExecuteGlobal \"Dim gv : gv = 3\" : End Sub\n"
     "G : Print gv\n"
     "Execute \"Dim top : top = 1\" : Print top\n",
     "local5\nlocal global\n2\n2\n7\nglobal TrueTrueTrue\n2\n1\n0\n3\n1\n"},
    {"ByteFunctions",
     "Print LenB(\"ab日\") & \" \" & AscB(\"A\") & \" \" & AscB(\"日\") & \" \" & LeftB(\"abc\", 4) & \" \" & RightB(\"abc\", 2)\n"
     "Print MidB(\"abc\", 3, 2) & \" \" & InStrB(\"abc\", \"c\") & \" \" & InStrB(2, \"abab\", \"a\") & \" \" & AscB(ChrB(65)) & \" \" & TypeName(AscB(\"A\"))\n",
     "6 65 229 ab c\nb 5 5 65 Byte\n"},
    // Byte strings grown in a loop and by a chain of pieces: an odd byte is not appended in place.
    {"ByteStringAppends",
     "Dim s, i : For i = 1 To 5 : s = s & ChrB(64 + i) : Next\n"
     "Print LenB(s) & \" \" & AscB(RightB(s, 1)) & \" \" & (LeftB(s, 4) = ChrW(&H4241) & ChrW(&H4443))\n"
     "s = \"ab\" : s = s & ChrB(0) & \"c\" : Print LenB(s) & \" \" & (s = \"ab\" & ChrW(&H6300) & ChrB(0))\n",
     "5 69 True\n7 True\n"},
    {"EscapeAndLocale",
     "Print Escape(\"a b+/@*_-.é日\") & \" \" & Unescape(\"%41%u65E5%zz\")\n"
     "Print SetLocale(\"ja-jp\") & \" \" & SetLocale(1041) & \" \" & GetLocale()\n",
     "a%20b+/@*_-.%E9%u65E5 A日%zz\n1041 1041 1041\n"},
    {"DefaultProperty",
     "Class V\n Public Default Property Get Item(i) : Item = i * 2 : End Property\nEnd Class\n"
     "Dim o : Set o = New V : Print o(21)\n",
     "42\n"},
};

class VbsSnippetTest : public ::testing::TestWithParam<SSnippetCase> {};

// Uses EXPECT throughout, so after an unexpected error the output printed up to that point is
// still compared. The difference shows how far the script got, next to the error number and line.
TEST_P(VbsSnippetTest, Output) {
  const SSnippetCase& c = GetParam();
  SVbsTestRun r = VbsTestRun(c.script);
  EXPECT_TRUE(r.bOk) << c.name << ": " << r.err.nNumber << " " << r.err.strDescription << " line " << r.err.nLine;
  EXPECT_EQ(r.strOut, c.output) << c.name;
}

// The lambda names the tests after their rows, so a single snippet can be picked with a GoogleTest
// filter and keeps its name when rows are added or moved.
INSTANTIATE_TEST_SUITE_P(Table, VbsSnippetTest, ::testing::ValuesIn(kSnippetCases),
                         [](const ::testing::TestParamInfo<SSnippetCase>& i) { return std::string(i.param.name); });

// A script that must fail, with the place and kind of the failure. Position and phase are part of
// the expectation, so a change to the parser that merely moves the reported spot is caught too.
struct SErrorCase {
  const char* name;
  const char* script;
  long number;
  int line;
  // Counts from 0. Runtime errors give the start of the statement: in "Dim x : x = 0 / 0" that is
  // 8, the position of the second x and not of the division. Compile errors give the spot where
  // parsing stopped: "x = (1 + 2" expects 10, just past its last character.
  int column;
  // True when the script is refused before it starts, false when it fails while running. The
  // expected error source follows from it, so the table needs no separate field.
  bool compile;
};

// Near-identical rows mark real distinctions: 1 / 0 is error 11, but 0 / 0 is the overflow error
// 6. When another block's End turns up, the column is that of the word after End: in "ElseIf True
// Then x = 3 End Sub" End stands at 23 and Sub at 27, and 27 is expected. ExecuteDimOfParameter
// has the number of a compile error but counts as a runtime one, placed at the Execute statement,
// because the outer script was already running when the inner text was refused.
const SErrorCase kErrorCases[] = {
    {"DivByZero", "Dim x\n  x = 1 / 0\n", 11, 2, 2, false},
    {"ZeroByZero", "Dim x : x = 0 / 0\n", 6, 1, 8, false},
    {"Undefined", "Option Explicit\nDim a\nb = 1\n", 500, 3, 0, false},
    {"Subscript", "Dim a(2)\na(3) = 1\n", 9, 2, 0, false},
    {"ObjectRequired", "Dim o\no.Foo\n", 424, 2, 0, false},
    {"NotSet", "Dim o\nSet o = Nothing\no.Foo\n", 424, 3, 0, false},
    {"NoCreateObject", "Dim o\nSet o = CreateObject(\"Scripting.FileSystemObject\")\n", 429, 2, 0, false},
    {"NoMember", "Class C\nEnd Class\nDim o : Set o = New C\no.Nope\n", 438, 4, 0, false},
    {"WrongArgCount", "Print 1, 2\n", 450, 1, 0, false},
    {"SubArgCount", "Sub S(a) : End Sub\nS 1, 2\n", 450, 2, 0, false},
    {"Overflow", "Dim x : x = CInt(40000)\n", 6, 1, 8, false},
    {"HostOverflow", "TakeShort 40000\n", 6, 1, 0, false},
    {"TypeMismatch", "Dim x : x = \"a\" * 2\n", 13, 1, 8, false},
    {"HostTypeMismatch", "TakeDouble \"abc\"\n", 13, 1, 0, false},
    {"NotACollection", "Dim v\nFor Each v In 5 : Next\n", 451, 2, 0, false},
    {"InnerLine", "Sub Inner()\n  Dim z\n  z = 1 / 0\nEnd Sub\nInner\n", 11, 3, 2, false},
    {"SecondStatement", "Dim a, b : a = 1 : b = 1 / 0\n", 11, 1, 19, false},
    {"FixedArray", "Dim a(2)\nReDim a(3)\n", 10, 2, 0, false},
    {"MissingEndIf", "If 1 Then\nPrint 1\n", 1014, 3, 0, true},
    {"MissingParen", "Dim x\nx = (1 + 2\n", 1006, 2, 10, true},
    {"ExpectedExpression", "x = 1 +\n", 1023, 1, 7, true},
    {"Redefined", "Dim x, x\n", 1041, 1, 7, true},
    {"ParensOnSub", "Print(1, 2)\n", 1044, 1, 11, true},
    {"BadChar", "x = 1 $ 2\n", 1032, 1, 6, true},
    {"Unterminated", "x = \"abc\n", 1033, 1, 8, true},
    {"ExpectedStatement", "Dim x\n)\n", 1024, 2, 0, true},
    {"ExpectedEndOfStatement", "Dim x\nx = 1 2\n", 1025, 2, 6, true},
    {"IdentifierExpected", "Dim 1\n", 1010, 1, 4, true},
    {"ExpectedNext", "For i = 1 To 2\n", 1020, 2, 0, true},
    {"ExpectedLoop", "Do\n", 1019, 2, 0, true},
    {"ExpectedWend", "While True\n", 1018, 2, 0, true},
    {"ExpectedThen", "If 1 Print 1\n", 1017, 1, 5, true},
    {"ExitOutsideLoop", "Exit Do\n", 1039, 1, 0, true},
    // An End of another block on a branch's line is an error at that line.
    {"ElseIfLineEndsOtherBlock", "Dim x\nIf False Then\n x = 1\nElseIf True Then x = 3 End Sub\nClass C\nEnd Class\n", 1012, 4, 27, true},
    {"WithLineEndsOtherBlock", "With o\n .v = 1 End If\nClass C\nEnd Class\n", 1029, 2, 12, true},
    {"CaseLineEndsOtherBlock", "Select Case 1\nCase 1 x = 1 End Sub\nSub S\nEnd Sub\n", 1022, 2, 17, true},
    {"MethodLineEndsOtherBlock", "Class C\n Sub M() x = 1 End Function\nEnd Class\n", 1016, 2, 19, true},
    {"OptionNotFirst", "Dim a\nOption Explicit\n", 1042, 2, 0, true},
    {"ExecuteDimOfParameter", "Sub S(p)\n Execute \"Dim p\"\nEnd Sub\nS 1\n", 1041, 2, 1, false},
    {"RegExpSyntax", "Dim r : Set r = New RegExp\nr.Pattern = \"(a\"\nr.Test \"a\"\n", 5017, 3, 0, false},
    {"OtherLocale", "SetLocale 1033\n", 5, 1, 0, false},
    {"GetRefOfNothing", "Dim f : Set f = GetRef(\"Nope\")\n", 5, 1, 8, false},
};

class VbsErrorTest : public ::testing::TestWithParam<SErrorCase> {};

// Checks the parts of the error one by one without stopping at the first mismatch, so one run
// shows whether the number, the position or the phase is off.
TEST_P(VbsErrorTest, NumberLineColumn) {
  const SErrorCase& c = GetParam();
  SVbsTestRun r = VbsTestRun(c.script);
  EXPECT_FALSE(r.bOk) << c.name;
  EXPECT_EQ(r.err.nNumber, c.number) << c.name << ": " << r.err.strDescription;
  EXPECT_EQ(r.err.nLine, c.line) << c.name;
  EXPECT_EQ(r.err.nColumn, c.column) << c.name;
  EXPECT_EQ(r.err.bCompile, c.compile) << c.name;
  EXPECT_EQ(r.err.strSource, c.compile ? VBS_SOURCE_COMPILE : VBS_SOURCE_RUNTIME) << c.name;
  // The text may go on with the name concerned ("...: 'b'").
  EXPECT_EQ(r.err.strDescription.rfind(VbsErrorText(c.number), 0), 0u) << c.name << ": " << r.err.strDescription;
}

INSTANTIATE_TEST_SUITE_P(Table, VbsErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const ::testing::TestParamInfo<SErrorCase>& i) { return std::string(i.param.name); });

// Pins the wording itself, which the error table compares just with whatever VbsErrorText returns.
// Scripts can see these texts through Err.Description; the ErrObject snippet expects the same ones
// for 11 and 13. The comparison is byte by byte, so the encoding of the literals has to match that
// of the engine's texts.
TEST(VbsErrorTexts, JapaneseDescriptions) {
  EXPECT_EQ(VbsErrorText(13), "型が一致しません。");
  EXPECT_EQ(VbsErrorText(9), "インデックスが有効範囲にありません。");
  EXPECT_EQ(VbsErrorText(11), "0 で除算しました。");
  EXPECT_EQ(VbsErrorText(424), "オブジェクトがありません。");
  EXPECT_EQ(VbsErrorText(438), "オブジェクトでサポートされていないプロパティまたはメソッドです。");
  EXPECT_EQ(VbsErrorText(500), "変数が定義されていません。");
  EXPECT_EQ(VbsErrorText(1002), "構文エラーです。");
}

// A host collection: a property with Get and Let, an indexed default member, and items for
// For Each.
class CTestList : public CVbsObject {
public:
  // Hands the engine the member table through which it finds properties by name, the default
  // member and the items for For Each.
  const CVbsClassInfo* GetClassInfo() const override { return &Info(); }
  std::string GetName() const { return m_strName; }
  void SetName(const std::string& v) { m_strName = v; }
  // The sign is tested first, because a negative index cast to size_t would become a huge positive
  // one. Reading past the end is an error and does not grow the list, unlike SetItem. The code
  // counts on VbsThrow not returning, as the access below has no other guard.
  CVbsVariant GetItem(int32_t i) {
    if (i < 0 || static_cast<size_t>(i) >= m_items.size()) VbsThrow(VBSERR_SUBSCRIPT);
    return m_items[static_cast<size_t>(i)];
  }
  // Writing past the end grows the list to fit: setting index 5 of an empty list makes six
  // elements, and 0 to 4 hold default-constructed variants. Just a negative index is refused.
  void SetItem(int32_t i, CVbsVariant v) {
    if (i < 0) VbsThrow(VBSERR_SUBSCRIPT);
    if (static_cast<size_t>(i) >= m_items.size()) m_items.resize(static_cast<size_t>(i) + 1);
    m_items[static_cast<size_t>(i)] = std::move(v);
  }
  int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
  // Returns a copy, so a loop over the result is not disturbed when SetItem resizes m_items in the
  // meantime.
  std::vector<CVbsVariant> Items() { return m_items; }
  // Builds the table on the first call and shares it among the instances of the class. It is a
  // function-local static, so the reference and the pointer from GetClassInfo stay valid after the
  // call.
  static const CVbsHostClass<CTestList>& Info() {
    // The lambda lets the table be filled by several calls and still end up const.
    static const CVbsHostClass<CTestList> info = [] {
      CVbsHostClass<CTestList> c("TestList");
      // Default() makes List(0) and List.Item(0) the same access. The index from the script
      // arrives as the int32_t argument of the getter and setter, and an assigned value as the
      // last argument of the setter.
      c.Property<&CTestList::GetItem, &CTestList::SetItem>("Item").Default();
      c.Property<&CTestList::GetName, &CTestList::SetName>("Name");
      // Registered with a getter alone, which makes Count read-only: assigning to it is reported
      // as VBSERR_WRONG_ARGS, as the test below expects.
      c.Property<&CTestList::Count>("Count");
      c.Items<&CTestList::Items>();
      return c;
    }();
    return info;
  }
  std::string m_strName;
  std::vector<CVbsVariant> m_items;

protected:
  // Deliberately empty: the list in the test is a local variable whose life ends with its scope.
  // Deleting it here would destroy it a second time.
  void OnFinalRelease() override {}
};

// Exercises CTestList from a script in both directions: values written by the script are read back
// by the script and also from the C++ object.
TEST(VbsHostObjects, PropertiesDefaultMemberAndForEach) {
  CVbsTestHost host;
  CTestList list;
  CVbsEngine engine;
  engine.AddNamedItem("Host", &host, true);
  // Registered with false, so the script reaches its members through the name List, while those of
  // the host are open without a prefix. Both objects are declared above the engine and so outlive
  // it.
  engine.AddNamedItem("List", &list, false);
  // The three assignments grow the list from empty to 3 elements, switching between the default
  // member and Item by name. List(2) reads 7203 back and stores 7204, so the loop collects
  // "7203,x,7204," with the comma after the last item kept.
  ASSERT_TRUE(engine.Run("List.Name = \"銘柄\" : List(0) = 7203 : List.Item(1) = \"x\" : List(2) = List(0) + 1\n"
                         "Dim v, s : For Each v In List : s = s & v & \",\" : Next\n"
                         "Print List.Name & \" \" & List.Count & \" \" & s & \" \" & TakeLong(List.Item(0))\n"))
      << engine.GetError().strDescription;
  EXPECT_EQ(host.Output(), "銘柄 3 7203,x,7204, 7203\n");
  // Reads the C++ member directly, to show that the Let reached the object and was not kept on the
  // script side.
  EXPECT_EQ(list.m_strName, "銘柄");
  struct SCase {
    const char* script;
    long number;
  } errors[] = {
      {"List.Count = 3\n", VBSERR_WRONG_ARGS},  // no Let
      {"List.Nope\n", VBSERR_NO_MEMBER},
      {"Dim v : For Each v In Host : Next\n", VBSERR_NO_MEMBER},  // no items
      {"Print Host\n", VBSERR_TYPE_MISMATCH},                    // no default member
  };
  // Runs the failing scripts on the engine that has just succeeded, so they also show that it
  // stays usable after an error and that GetError describes the latest run. One of them declares v
  // again although the first script already did: that is allowed from one Run to the next, whereas
  // "Dim x, x" within one script is error 1041.
  for (const SCase& c : errors) {
    EXPECT_FALSE(engine.Run(c.script)) << c.script;
    EXPECT_EQ(engine.GetError().nNumber, c.number) << c.script;
  }
}

// The first line is valid and the fault, a missing End If, comes after it. Empty output therefore
// proves that the whole text is compiled before its first statement runs.
TEST(VbsSyntax, ErrorAnywhereRunsNothing) {
  SVbsTestRun r = VbsTestRun("Print \"first\"\nIf x Then\n");
  EXPECT_FALSE(r.bOk);
  EXPECT_TRUE(r.err.bCompile);
  EXPECT_EQ(r.strOut, "");
}

// F has no end condition, so the engine's own depth limit has to stop it with a script error
// before the native stack runs out, which would bring down the test process.
TEST(VbsSafety, RecursionDepthIsBounded) {
  SVbsTestRun r = VbsTestRun("Function F(n) : F = F(n + 1) : End Function\nF 1\n");
  EXPECT_EQ(r.err.nNumber, VBSERR_OUT_OF_STACK);
}

// Covers three ways to ask for too much memory: one large request, a product of dimensions, and
// growth in small steps. Each must come back as a script error and not as a failed allocation in
// the process.
TEST(VbsSafety, StringAndArraySizesAreBounded) {
  // 2000000000 still fits in a Long, so the error comes from the size limit and not from
  // converting the argument.
  EXPECT_EQ(VbsTestRun("Dim s : s = Space(2000000000)\n").err.nNumber, VBSERR_OUT_OF_STRING_SPACE);
  // Bounds are inclusive, so this asks for 100001 * 100001 = 10000200001 elements. That is more
  // than 32 bits can hold; a product that wrapped around would come out as 1410265409 and hide the
  // real size.
  EXPECT_EQ(VbsTestRun("Dim a : ReDim a(100000, 100000)\n").err.nNumber, VBSERR_OUT_OF_MEMORY);
  // The text doubles on each pass, from 16 characters to 32 and 64, and would reach 2^30 after 26
  // passes. The loop has no exit of its own, so the test ends through the limit on concatenation,
  // a different path from the single request made by Space.
  SVbsTestRun r = VbsTestRun("Dim s : s = \"xxxxxxxxxxxxxxxx\"\nDo : s = s & s : Loop\n");
  EXPECT_EQ(r.err.nNumber, VBSERR_OUT_OF_STRING_SPACE);
}

}  // namespace
}  // namespace zb::vbs::test
