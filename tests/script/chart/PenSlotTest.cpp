// Standard and line pens, the numbered pen functions and the limits of every kind of slot.
#include "ScriptChartFixture.h"

namespace {

using zbtest::ScriptChartTest;

// Checks pens from both ends: what a script may set through a pen object or a pen number, and what
// then stands in the document's slots. A pen is first created in a slot, then gets its conditions
// through SetCnd and its values bar by bar or from whole arrays. Slots last for one run and one
// loaded series; a new run or a load that replaces the series empties them. Table tests compare r
// and the reports, while the others read m_pens directly.
TEST_F(ScriptChartTest, PenMethodsTable)
{
    // The chart has 300 bars, so every pen has 300 and the arrays that fill them must too.
    const char* setup = "ZBCreateObjStdPen 2 : ZBCreateObjLinePen 1 : Set p = ZBObjStdPen(0) : Set q = ZBObjLinePen(0) : "
                        "Set a1 = ZBCreateObjArrayData : a1.Init 300, M : a1.SetData 0, -1 : a1.SetData 2, 2 : "
                        "Set d1 = ZBCreateObjArrayData : d1.Init 300, 7 : Set d2 = ZBCreateObjArrayData : "
                        "d2.Init 300, 8 : Set a2 = ZBCreateObjArrayData : a2.Init 300, 0 : a2.SetData 1, M : "
                        "a1.SetData 1, 5 : Set short = ZBCreateObjArrayData : short.Init 299, 1 : "
                        "Set a3 = ZBCreateObjArrayData : a3.Init 300, M : a3.SetData 0, -1 : a3.SetData 2, 2";
    // A bad area, width or style makes SetCnd return False; a bad pattern or mode is reported but
    // returns True. Width 0 is refused, 15 accepted. In a3 > 0, -1 fails and 2 holds, so index 2
    // takes 7 from d1, while indexes 1 and 3 hold M and stay at the unset 4294967295. In a1 < a2,
    // -1 < 0 holds, 2 < 0 fails, and 5 against M counts as true, so M on the right does take part.
    CheckTable(setup, {
        {"p.SetCnd 4, 2, 0, 3, 13 : r = p.SetCnd(6, 1, 0, 1, 13)", "False", "COleStdPen2::SetCnd\narea_noが不正です(6)"},
        {"r = p.SetCnd(4, 1, 0, 0, 13)", "False", "COleStdPen2::SetCnd\nwidth(0-15)が不正です(0)"},
        {"r = p.SetCnd(4, 1, 1, 15, 13)", "False", "COleStdPen2::SetCnd\nstyleが不正です(1)"},
        {"r = p.SetCnd(4, 1, 2, 15, 9)", "True", ""},
        {"r = p.SetCnd(4, 4, 0, 1, 13)", "True", "COleStdPen2::SetCnd\npatternが不正です(4)"},
        {"r = p.SetCnd(-1, 1, 0, 1, 7)", "True", "COleStdPen2::SetCnd\nmodeが不正です(7)"},
        {"r = q.SetCnd(5, 0, 16, 13)", "False", "COleLinePen2::SetCnd\nwidth(0-15)が不正です(16)"},
        {"r = q.SetData(-5, 1E+300, 99999, -1, False, &HFF)", "True", ""},
        {"r = p.SetData(299, 1, 2, True, 255) & \":\" & p.GetData1(299) & \":\" & p.GetData2(299)", "True:1:2", ""},
        {"r = p.SetData(300, 1, 2, True, 255)", "False", "COleStdPen2::SetData\n[index:300]が異常です。(0～299)"},
        {"r = p.GetData1(5)", "4294967295", ""},
        {"r = p.GetData2(-1)", "0", "COleStdPen2::GetData2\n[index:-1]が異常です。(0～299)"},
        {"r = p.SetAllData(short, d1, True, 0)", "False", "COleStdPen2::SetAllData\nObjArray1の要素数が不正です(299)"},
        {"r = p.SetAllData(d1, Nothing, True, 0)", "False", "COleStdPen2::SetAllData(ObjArray2)\npDisp == NULL"},
        {"r = p.SetAllData(d1, d2, True, 0) & \":\" & p.GetData1(100) & \",\" & p.GetData2(299)", "True:7,8", ""},
        {"r = p.IsSetDataConst(a3, \">\", 0, d1, d2, True, 255) & \":\" & p.GetData1(0) & \",\" & p.GetData1(1) & \",\" & "
         "p.GetData1(2) & \",\" & p.GetData1(3)",
         "True:4294967295,4294967295,7,4294967295", ""},
        {"r = p.IsSetDataConst(a1, \"==\", 0, d1, d2, True, 255)", "False",
         "COleStdPen2::IsSetDataConst\nstrOpeが不正です。(指定された種類:==)"},
        {"r = p.IsSetDataConst(a1, \">\", 0, d1, short, True, 255)", "False",
         "COleStdPen2::IsSetDataConst\nObjArrayD2の要素数が不正です(299)"},
        {"r = p.IsSetDataArray(a1, \"<\", a2, d1, d2, True, 255) & \":\" & p.GetData1(0) & \",\" & p.GetData1(1) & \",\" & "
         "p.GetData1(2)",
         "True:7,7,4294967295", ""},
        {"r = p.IsSetDataArray(a1, \"<\", Nothing, d1, d2, True, 255)", "False",
         "COleStdPen2::IsSetDataArray(ObjArray2)\npDisp == NULL"},
        {"r = p.IsSetDataArray(a1, \"<\", a2, d1, q, True, 255)", "False",
         "COleStdPen2::IsSetDataArray(ObjArrayD2)\nZBObjArrayDataではありません。"},
    });
}

TEST_F(ScriptChartTest, SetCndKeepsOrStoresAsTheChecksSay)
{
    NewRun();
    // Both scripts below contain a SetCnd call that reports; without the engine the report cannot
    // interrupt them.
    m_run.m_pEngine = nullptr;
    ASSERT_TRUE(Run("ZBCreateObjStdPen 1\nSet p = ZBObjStdPen(0)\np.SetCnd 4, 2, 2, 3, 9\np.SetCnd 6, 1, 0, 1, 13\n"));
    // Refers to the pen in the slot and is no copy, so it also shows the effect of the second Run.
    // A NewRun in between would empty the slot.
    const CStdPenData& pen = *m_doc.m_pens.m_std[0];
    EXPECT_EQ(pen.m_nArea, 4);   // the refused call changed nothing
    EXPECT_EQ(pen.m_nPattern, 2);
    EXPECT_EQ(pen.m_nStyle, 2);
    EXPECT_EQ(pen.m_nWidth, 3);
    EXPECT_EQ(pen.m_nRop, 9);
    // The arguments are area, pattern, style, width and mode. p is still set from the first Run,
    // since script globals last from one Run to the next.
    ASSERT_TRUE(Run("p.SetCnd 5, 4, 0, 1, 7\n"));
    EXPECT_EQ(pen.m_nArea, 5);   // a bad pattern or mode is reported and stored
    EXPECT_EQ(pen.m_nPattern, 4);
    EXPECT_EQ(pen.m_nRop, 7);
}

TEST_F(ScriptChartTest, SlotCreatorsAndNumberedLookupsTable)
{
    // The highest valid number is one below each limit, such as 31 for 32 standard pens. A second
    // creator call is refused even with room left, as after 4 of 32. ZBCreateLinePen fills the
    // same slots as ZBCreateObjLinePen and reports under that name. Setting h anew in the loops
    // frees no slot, so the ninth history object is refused. A bad pen number is reported by
    // CMyScriptObject3, a bad bar index by COleStdPen2.
    CheckTable("", {
        {"r = ZBCreateObjStdPen(4) & \"/\" & TypeName(ZBObjStdPen(3))", "True/COleStdPen2", ""},
        {"ZBCreateObjStdPen 4 : r = ZBCreateObjStdPen(1)", "False",
         "CMyScriptObject3::ZBCreateObjStdPen\n既にZBObjStdPenは作成されてます。"},
        {"r = ZBCreateObjStdPen(33)", "False", "CMyScriptObject3::ZBCreateObjStdPen\nnum:33 は制限(max:32)を超えています。"},
        {"ZBCreateObjStdPen 4 : r = TypeName(ZBObjStdPen(4))", "Nothing",
         "CMyScriptObject3::ZBObjStdPen\nこのnum(4)のZBObjStdPenは作成されていません。"},
        {"r = TypeName(ZBObjStdPen(32))", "Nothing", "CMyScriptObject3::ZBObjStdPen\n[num:32]が異常です。(0～31)"},
        {"r = TypeName(ZBObjStdPen(-1))", "Nothing", "CMyScriptObject3::ZBObjStdPen\n[num:-1]が異常です。(0～31)"},
        {"r = ZBCreateStdPen(2) & \"/\" & TypeName(ZBObjStdPen(1))", "True/COleStdPen2", ""},
        {"r = ZBCreateObjLinePen(512) & \"/\" & TypeName(ZBObjLinePen(511))", "True/COleLinePen2", ""},
        {"r = TypeName(ZBObjLinePen(512))", "Nothing", "CMyScriptObject3::ZBObjLinePen\n[num:512]が異常です。(0～511)"},
        {"ZBCreateLinePen 1 : r = TypeName(ZBObjLinePen(1))", "Nothing",
         "CMyScriptObject3::ZBObjLinePen\nこのnum(1)のZBObjLinePenは作成されていません。"},
        {"ZBCreateObjLinePen 1 : r = ZBCreateLinePen(1)", "False",
         "CMyScriptObject3::ZBCreateObjLinePen\n既にZBObjLinePenは作成されてます。"},
        {"r = ZBCreateObjLinePen(513)", "False", "CMyScriptObject3::ZBCreateObjLinePen\nnum:513 は制限(max:512)を超えています。"},
        {"r = ZBSetStdPenData(40, 0, 1, 2, True, 0)", "False", "CMyScriptObject3::ZBSetStdPenData\npen_no(40)が不正です。"},
        {"r = ZBSetStdPenCnd(5, 4, 1, 0, 1, 13)", "False", "CMyScriptObject3::ZBSetStdPenCnd\nこのpen_no(5)は作成されていません。"},
        {"ZBCreateStdPen 1 : r = ZBSetStdPenData(0, 3, 1, 2, True, 0) & \":\" & ZBGetStdPenData1(0, 3) & \":\" & "
         "ZBGetStdPenData2(0, 3)",
         "True:1:2", ""},
        {"ZBCreateStdPen 1 : r = ZBGetStdPenData1(0, 300)", "0",
         "COleStdPen2::GetData1\n[index:300]が異常です。(0～299)"},
        {"r = ZBSetLinePenCnd(512, 4, 0, 1, 13)", "False", "CMyScriptObject3::ZBSetLinePenCnd\npen_no(512)が不正です。"},
        {"r = ZBSetLinePenData(-1, 0, 1, 10, 2, True, 0)", "False", "CMyScriptObject3::ZBSetLinePenData\npen_no(-1)が不正です。"},
        {"ZBCreateLinePen 2 : r = ZBSetLinePenCnd(1, 4, 0, 1, 13) & ZBSetLinePenData(1, 10, 1, 20, 2, True, 255)",
         "TrueTrue", ""},
        {"For i = 1 To 8 : Set h = ZBCreateObjHistData : Next : r = TypeName(ZBCreateObjHistData)", "Nothing",
         "CMyScriptObject3::ZBCreateObjHistData\nZBObjHistDataは既に制限一杯(max:8)作成されています。"},
        {"ZBCreateHistData 8 : r = TypeName(ZBCreateObjHistData)", "Nothing",
         "CMyScriptObject3::ZBCreateObjHistData\nZBObjHistDataは既に制限一杯(max:8)作成されています。"},
        {"For i = 1 To 4 : Set h = ZBCreateObjInfoData : Next : r = TypeName(ZBCreateObjInfoData)", "Nothing",
         "CMyScriptObject3::ZBCreateObjInfoData\nZBObjInfoDataは既に制限一杯(max:4)作成されています。"},
        {"r = ZBCreateInfoData(5)", "False", "CMyScriptObject3::ZBCreateInfoData\nnum:5 は制限(max:4)を超えています。"},
        {"ZBCreateInfoData 1 : r = ZBCreateInfoData(1)", "False",
         "CMyScriptObject3::ZBCreateInfoData\n既にInfoDataは作成されてます。"},
        {"Set h = ZBCreateObjHistData : h.Release : Set g = ZBCreateObjHistData : r = h.GetCnt & \"/\" & g.GetCnt", "-1/0",
         "COleHistQuote::GetCnt\nこのZBObjHistDataは既にReleaseされてます。"},
    });
}

TEST_F(ScriptChartTest, PensWrittenByTheScriptAreWhatTheViewDraws)
{
    NewRun();
    // Fills one pen through its object and the other by number, to show that both ways reach the
    // document. The line pen takes two pairs of x and value, then flag and colour.
    ASSERT_TRUE(Run("ZBCreateObjStdPen 1\nZBCreateObjLinePen 1\nSet p = ZBObjStdPen(0)\np.SetCnd 0, 2, 2, 3, 9\n"
                    "p.SetData 7, 10, 20, True, &H0000FF\nZBSetLinePenCnd 0, 5, 0, 2, 13\n"
                    "ZBSetLinePenData 0, 15, 1.5, 25, 2.5, True, 255\n"));
    const CStdPenData& pen = *m_doc.m_pens.m_std[0];
    // Has to stop the test on a mismatch, because m_bars[7] is read next.
    ASSERT_EQ(pen.m_bars.size(), 300u);
    EXPECT_EQ(pen.m_bars[7].m_dData1, 10);
    EXPECT_EQ(pen.m_bars[7].m_dData2, 20);
    // The flag is stored as 1, although True counts as -1 in VBScript.
    EXPECT_EQ(pen.m_bars[7].m_nFlag, 1);
    EXPECT_EQ(pen.m_bars[7].m_crColour, 0xFFu);
    const CLinePenData& line = *m_doc.m_pens.m_line[0];
    EXPECT_EQ(line.m_nArea, 5);
    EXPECT_EQ(line.m_dX1, 15);
    EXPECT_EQ(line.m_dValue2, 2.5);
    EXPECT_TRUE(line.m_bLive);

    // A new run lets go of the pens: the view has nothing to draw, and a pen the script still
    // holds is no longer live, so the lookups refuse it.
    NewRun();
    m_run.m_pEngine = nullptr;
    // The references pen and line were taken from these slots, so they should not be read after
    // this NewRun.
    EXPECT_FALSE(m_doc.m_pens.m_std[0]);
    EXPECT_FALSE(m_doc.m_pens.m_line[0]);
    // p is left over from the earlier Run: the script's object outlasts its slot, and the call
    // must notice that it is no longer live.
    ASSERT_TRUE(Run("Set c = ZBCreateObjArrayData\nr = c.SetStdPenData1(p)\n"));
    EXPECT_EQ(Global("r"), "False");
    EXPECT_EQ(m_run.Reports(), "COleArrayData::SetStdPenData(StdPen)\nこのZBObjStdPenは既にReleaseされてます。");

    // A load that replaces the series drops the pens made for the old one.
    NewRun();
    ASSERT_TRUE(Run("ZBCreateObjStdPen 1\n"));
    // Without a pen here, the empty slot checked after the load would prove nothing.
    ASSERT_TRUE(m_doc.m_pens.m_std[0]);
    m_folder.AddRising("6758", 20);
    // The new series has 20 bars, so a pen kept from the old one would carry 300 entries that no
    // longer match.
    ASSERT_TRUE(m_doc.LoadChart("6758", CChartDocData::READ_BOARD));
    EXPECT_FALSE(m_doc.m_pens.m_std[0]);
}

TEST_F(ScriptChartTest, PensOfAChartWithoutBarsAreEmpty)
{
    // Empties the loaded series in place. The setup creates its pen afterwards, so the pen gets no
    // bars.
    m_doc.m_quotes.m_dqQuote.clear();
    // The messages print the count minus one as the upper end, so with no bars the range reads 0
    // to -1 and even index 0 is refused. SetCurrentChart still returns True for an empty chart;
    // the lack of bars is reported only when ZBCalMA needs them.
    CheckTable("ZBCreateObjStdPen 1 : Set p = ZBObjStdPen(0) : Set c = ZBCreateObjArrayData", {
        {"r = c.SetStdPenData1(p)", "False", "COleArrayData::SetStdPenData(StdPen)\nこのZBObjStdPenのデータは空です。"},
        {"r = p.SetData(0, 1, 1, True, 0)", "False", "COleStdPen2::SetData\n[index:0]が異常です。(0～-1)"},
        {"r = ZBGetOpen(-1)", "0", "CMyScriptObject3::ZBGetOpen\n[index:-1]が異常です。(0～-1)"},
        {"Set h = ZBCreateObjHistData : r = h.SetCurrentChart & \":\" & ZBCalMA(h, 3, c)", "True:False",
         "CMyScriptObject3::ZBCalMA(ObjHist)\nこのZBObjHistDataのデータは空です。"},
    });
}

} // namespace
