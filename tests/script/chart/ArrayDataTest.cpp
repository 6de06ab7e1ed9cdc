// The array object: its methods, their reports and the arrays and objects they refuse.
#include "ScriptChartFixture.h"

namespace {

using zbtest::ScriptChartTest;

// Runs short scripts against the array object and compares the value left in r and the reports
// raised with the expected ones. CheckTable takes a common setup and rows of script, result and
// reports; the setup applies afresh to each row, so one may resize or release an array without
// disturbing the next. The last test drives NewRun and Run directly, because it needs variables
// that live on from one script to another and across a reset.
TEST_F(ScriptChartTest, ArrayMethodsTable)
{
    // a and b have three elements and c starts empty, so c serves as the target and also as the
    // case of an array without data. A refused Init leaves the old three elements in place.
    const char* setup = "Set a = Arr(Array(1, 2, 3)) : Set b = Arr(Array(10, 20, 30)) : Set c = ZBCreateObjArrayData";
    // The last argument of CalArray shifts the second array: with 1, "+" gives 1, 2+10, 3+20, and
    // with -1, "-" gives 1-20, 2-30, 3. Division stops at the first zero divisor, so 1,2,3 over
    // 2,0,4 leaves 0.5,0,0. Window results begin where the window is full: CalMA over 3 of 1 to 5
    // starts with 2 at index 2. CalCross answers 1 when the first array rises above the second and
    // -1 when it falls back to it, equality included; a single element leaves the target
    // unchanged, hence the 7.
    CheckTable(setup, {
        {"r = a.Init(0, 1) & \":\" & a.GetCnt", "False:3", "COleArrayData::Init\n[maxcnt:0]が異常です。"},
        {"r = a.Init(2000000000, 1) & \":\" & a.GetCnt", "False:3", "COleArrayData::Init\n[maxcnt:2000000000]が異常です。"},
        {"r = a.Init(16777216, 1) & \":\" & a.GetCnt", "True:16777216", ""},
        {"Set t = Arr(Array(1,2,3,4,5,6,7,8,9,10)) : t.Init 3, 2.5 : r = Show(t)", "2.5,2.5,2.5", ""},
        {"r = c.GetData(0)", "0", "COleArrayData::GetData\nm_decData.size()が0です。"},
        {"r = c.SetData(0, 1)", "False", "COleArrayData::SetData\nこのObjArrayDataの要素数は空です。"},
        {"r = a.GetData(3)", "0", "COleArrayData::GetData\n[index:3]が異常です。(0～2)"},
        {"r = a.SetData(-1, 5)", "False", "COleArrayData::SetData\n[index:-1]が異常です。(0～2)"},
        {"r = c.CalArray(a, \"+\", b, 1) & \":\" & Show(c)", "True:1,12,23", ""},
        {"r = c.CalArray(a, \"-\", b, -1) & \":\" & Show(c)", "True:-19,-28,3", ""},
        {"r = c.CalArray(a, \"*\", b, 0) & \":\" & Show(c)", "True:10,40,90", ""},
        {"Set d = Arr(Array(2, 0, 4)) : r = c.CalArray(a, \"/\", d, 0) & \":\" & Show(c)", "False:0.5,0,0",
         "COleArrayData::CalArray\nOで除算しようとしました。(ObjArray2:index=1)"},
        {"Set d = Arr(Array(2, M, 4)) : r = c.CalArray(a, \"/\", d, 0) & \":\" & Show(c)", "True:0.5,2,0.75", ""},
        {"r = c.CalArray(a, \"%\", b, 0) & \":\" & Show(c)", "False:0,0,0",
         "COleArrayData::CalArray\nstrOpeが不正です。(指定された演算子:%)"},
        {"Set d = Arr(Array(4, -4, 9)) : r = c.CalConst(d, \"POW\", 0.5) & \":\" & Show(c)", "False:2,0,0",
         "COleArrayData::CalConst\n乗数が整数(0.50)でない場合は、負の値[ZBObjArrayData(1):-4.000000]は計算出来ません。"},
        {"Set d = Arr(Array(M, -3)) : r = c.CalConst(d, \"pow\", 2) & \":\" & Show(c)", "True:1,9", ""},
        {"Set d = Arr(Array(M, 2)) : r = c.CalConst(d, \"+\", 1) & \":\" & Show(c)", "True:1,3", ""},
        {"r = c.CalConst(a, \"/\", 0) & \":\" & Show(c)", "False:0,0,0", "COleArrayData::CalConst\nOで除算しようとしました。"},
        {"r = c.CalConst(a, \"mod\", 2)", "False", "COleArrayData::CalConst\nstrOpeが不正です。(指定された演算子:mod)"},
        {"Set d = Arr(Array(1, 2, 3, 4, 5)) : r = c.CalMA(d, 3) & \":\" & Show(c)", "True:-,-,2,3,4", ""},
        {"Set d = Arr(Array(1, 2)) : r = c.CalMA(d, 3) & \":\" & Show(c)", "True:-,-", ""},
        {"Set d = Arr(Array(1, M, 5, M, M)) : r = c.CalMax(d, 3) & \":\" & Show(c)", "True:-,-,5,5,5", ""},
        {"Set d = Arr(Array(1, M, 5, M, M)) : r = c.CalMin(d, 2) & \":\" & Show(c)", "True:-,1,5,5,-", ""},
        {"Set d = Arr(Array(1, 9, 5)) : r = c.CalMaxEx(d, 3, 9) & \":\" & Show(c)", "True:-,-,5", ""},
        {"Set d = Arr(Array(-1, 2, -3)) : r = c.CalABS(d) & \":\" & Show(c)", "True:1,2,3", ""},
        {"Set d = Arr(Array(1, 2)) : r = c.CalCross(a, d)", "False",
         "COleArrayData::CalCross\nObjArray1(3)とObjArray2(2)の要素数が異なります。"},
        {"Set d = Arr(Array(3, 1, 3)) : r = c.CalCross(a, d) & \":\" & Show(c)", "True:-,1,-1", ""},
        {"Set d = Arr(Array(1)) : Set e = Arr(Array(2)) : c.Init 1, 7 : r = c.CalCross(d, e) & \":\" & Show(c)",
         "True:7", ""},
        {"r = a.CalMA(a, 2) & \":\" & Show(a)", "True:-,1.5,2.5", ""},
        {"Set h = ZBCreateObjHistData : h.SetCurrentChart : r = c.SetHistData(h, \"CLOSE\") & \":\" & c.GetData(299)",
         "True:1299", ""},
        {"Set h = ZBCreateObjHistData : h.SetCurrentChart : r = c.SetHistData(h, \"High\") & \":\" & c.GetCnt",
         "False:300", "COleArrayData::SetHistData\nstrKindが不正です。(指定された種類:high)"},
        {"a.Release : r = a.GetCnt", "0", "COleArrayData::GetCnt\nこのZBObjArrayは既にReleaseされてます。"},
        {"a.Release : a.Release : r = a.GetData(0)", "0",
         "COleArrayData::Release\nこのZBObjArrayは既にReleaseされてます。 | "
         "COleArrayData::GetData\nこのZBObjArrayは既にReleaseされてます。"},
    });
}

TEST_F(ScriptChartTest, ObjectArgumentsAreLookedUpWithTheirLabels)
{
    // h is created but never given a chart, so it is a valid object with no data. g is released in
    // advance, for the case of an object that exists but no longer answers.
    const char* setup = "Set a = Arr(Array(1, 2, 3)) : Set c = ZBCreateObjArrayData : Set h = ZBCreateObjHistData : "
                        "Set g = ZBCreateObjArrayData : g.Release : ZBCreateObjStdPen 1 : ZBCreateObjLinePen 1";
    // The name in parentheses in a report tells which argument was refused. Nothing, an object of
    // another kind, a released one and an empty one have different messages. In the pen row,
    // SetData puts 7 and 8 at index 3; SetStdPenData2 takes the second value, and index 4, which
    // was not set, reads 4294967295.
    CheckTable(setup, {
        {"r = c.CalMA(Nothing, 3)", "False", "COleArrayData::CalMA(ObjArray)\npDisp == NULL"},
        {"r = c.CalMA(h, 3)", "False", "COleArrayData::CalMA(ObjArray)\nZBObjArrayDataではありません。"},
        {"r = c.CalMA(g, 3)", "False", "COleArrayData::CalMA(ObjArray)\nこのZBObjArrayDataは既にReleaseされてます。"},
        {"r = c.CalArray(a, \"+\", Nothing, 0)", "False", "COleArrayData::CalArray(ObjArray2)\npDisp == NULL"},
        {"r = c.SetHistData(h, \"close\")", "False", "COleArrayData::SetHistData(ObjHist)\nこのZBObjHistDataのデータは空です。"},
        {"r = c.SetHistData(a, \"close\")", "False", "COleArrayData::SetHistData(ObjHist)\nZBObjHistDataではありません。"},
        {"h.Release : r = c.SetHistData(h, \"close\")", "False",
         "COleArrayData::SetHistData(ObjHist)\nこのZBObjHistDataは既にReleaseされてます。"},
        {"r = c.SetStdPenData1(ZBObjLinePen(0))", "False", "COleArrayData::SetStdPenData(StdPen)\nZBObjStdPenではありません。"},
        {"Set p = ZBObjStdPen(0) : p.SetData 3, 7, 8, True, 0 : r = c.SetStdPenData2(p) & \":\" & c.GetCnt & \":\" & "
         "c.GetData(3) & \":\" & c.GetData(4)",
         "True:300:8:4294967295", ""},
        {"r = ZBCalMA(h, 5, a)", "False", "CMyScriptObject3::ZBCalMA(ObjHist)\nこのZBObjHistDataのデータは空です。"},
    });
}

// A released array whose slot a new array took keeps answering through the script's variable;
// the new array is another object. Under AddressSanitizer this also shows that nothing touches
// a freed object.
TEST_F(ScriptChartTest, ReleasedArrayStaysAnsweringAfterItsSlotIsReused)
{
    NewRun();
    m_run.m_pEngine = nullptr;
    // Fills all 32 slots, then releases the array in slot 5 while old still refers to it. Setting
    // the other variables to Nothing does not free their slots, so fresh can only take the
    // released one.
    ASSERT_TRUE(Run(std::string(zbtest::kHelpers) +
                    "Dim arrays(31), old, fresh, r1, r2\n"
                    "For i = 0 To 31 : Set arrays(i) = ZBCreateObjArrayData : Next\n"
                    "Set old = arrays(5) : old.Init 2, 1 : old.Release\n"
                    "For i = 0 To 31 : Set arrays(i) = Nothing : Next\n"
                    "Set fresh = ZBCreateObjArrayData : fresh.Init 3, 9\n"
                    "r2 = old.GetCnt & \"/\" & fresh.GetCnt\n"));
    m_run.m_bFuncError = false;   // the release report set the guard
    // All slots are taken again, so creation yields Nothing and reports the limit of 32.
    ASSERT_TRUE(Run("r1 = TypeName(ZBCreateObjArrayData)"));
    EXPECT_EQ(Global("r1"), "Nothing");
    // old answers 0 as a released array although its slot now belongs to fresh, which has 3
    // elements.
    EXPECT_EQ(Global("r2"), "0/3");
    EXPECT_EQ(m_run.Reports(), "COleArrayData::GetCnt\nこのZBObjArrayは既にReleaseされてます。 | "
                               "CMyScriptObject3::ZBCreateObjArrayData\nZBObjArrayDataは既に制限一杯(max:32)作成されています。");
    EXPECT_EQ(m_doc.m_scriptObjects.FindFree(CScriptObjectSlots::ARRAY), -1);

    // The next run's reset lets go of every object; the script's variables still answer.
    NewRun();
    // The script never released fresh, yet it answers as released, because the reset did that for
    // it.
    ASSERT_TRUE(Run("r3 = fresh.GetData(0) & \"/\" & old.GetCnt"));
    EXPECT_EQ(m_run.Reports(), "COleArrayData::GetData\nこのZBObjArrayは既にReleaseされてます。 | "
                               "COleArrayData::GetCnt\nこのZBObjArrayは既にReleaseされてます。");
}

} // namespace
