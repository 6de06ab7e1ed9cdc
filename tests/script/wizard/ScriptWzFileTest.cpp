// The wizard's settings file: a round trip, the old format, the string forms, and files that
// must leave the settings as they were.
#include "script/wizard/model/ScriptWzData.h"
#include "script/wizard/model/ScriptWzFile.h"
#include "script/wizard/model/ScriptWzSignal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// Settings with every field away from its default.
CScriptWzData Sample()
{
    CScriptWzData d;
    SScriptWzCnd& rsi = d.m_cnd[0];
    rsi.nTechnique = 2;
    rsi.strParam = {"14", "-", "-"};
    rsi.bBuy = rsi.bSell = true;
    rsi.nBuyOp = 4;
    rsi.dBuy = 30;
    rsi.dSell = 70;
    // Has to follow the selections above, since the script pieces such as strCalc are made from
    // them. An empty return means success.
    EXPECT_EQ(CScriptWzSignal::MakeFragments(rsi), "");
    SScriptWzCnd& user = d.m_cnd[2];
    user.nTechnique = 8;
    user.strParam = {"-", "-", "-"};
    // The flag goes together with strUserSub: a user technique whose flag is off loads as a
    // cleared area.
    user.bUserDef = true;
    user.strUserSub = "  aRet.Init hC.GetCnt, 0 '初期値";
    EXPECT_EQ(CScriptWzSignal::MakeFragments(user), "");
    d.m_nSide = 2;
    d.m_nHoldDays = 12;
    d.m_nTestDays = 300;
    d.m_nLossKind = 2;
    d.m_strLossUser = "    CutLoss = True";
    d.m_nProfitKind = 1;
    d.m_nProfitAmount = 500;
    d.m_dProfitRate = 2.5;
    d.m_dLossRate = 1.25;
    d.m_nLossAmount = 40;
    d.m_strUserLog = "    CreateUserLog = \"損益\"";
    d.m_dMax = {90, 80, 70};
    d.m_dMin = {-10, -20, -30};
    d.m_dStep = {10, 0.5, 20};
    d.m_crBuyMark = 0x010203;
    d.m_crArea = {0x112233, 0x445566, 0x778899};
    d.m_bHoldOn = d.m_bLossOn = d.m_bLogUser = d.m_bLogHistory = true;
    return d;
}

std::string Bytes(const CScriptWzData& d)
{
    std::string bytes, error;
    EXPECT_TRUE(CScriptWzFile::Store(d, bytes, error)) << error;
    return bytes;
}

void ExpectSame(const CScriptWzData& a, const CScriptWzData& b)
{
    // MakeScript runs on copies, so nothing it does to its object can affect the field comparisons
    // below.
    CScriptWzData x = a, y = b;
    EXPECT_EQ(x.MakeScript(), y.MakeScript());
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(a.m_cnd[k].strTitle, b.m_cnd[k].strTitle);
        EXPECT_EQ(a.m_cnd[k].strUserSub, b.m_cnd[k].strUserSub);
        EXPECT_EQ(a.m_cnd[k].nTechnique, b.m_cnd[k].nTechnique);
        EXPECT_EQ(a.m_cnd[k].bUserDef, b.m_cnd[k].bUserDef);
    }
    EXPECT_EQ(a.m_strLossUser, b.m_strLossUser);
    EXPECT_EQ(a.m_nLossKind, b.m_nLossKind);
    EXPECT_EQ(a.m_nProfitKind, b.m_nProfitKind);
    EXPECT_EQ(a.m_bLogUser, b.m_bLogUser);
    EXPECT_EQ(a.m_bTestDaysOn, b.m_bTestDaysOn);
    EXPECT_EQ(a.m_dStep, b.m_dStep);
    EXPECT_EQ(a.m_crArea, b.m_crArea);
}

// Overwrites bytes in place without growing the string, so the caller must pass an offset with the
// full 4 (or 8, for PutDouble) bytes behind it. memcpy is used because the offsets need not be
// aligned.
void PutInt(std::string& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
void PutDouble(std::string& bytes, size_t at, double v) { std::memcpy(bytes.data() + at, &v, 8); }

}  // namespace

TEST(ScriptWzFile, RoundTripRestoresEverySetting)
{
    const CScriptWzData sample = Sample();
    CScriptWzData read;
    std::string error;
    ASSERT_TRUE(CScriptWzFile::Load(Bytes(sample), read, error)) << error;
    ExpectSame(read, sample);
    // Storing the loaded settings again also covers stored fields that ExpectSame does not
    // compare.
    EXPECT_EQ(Bytes(read), Bytes(sample));
}

// Code put into a file's script pieces never reaches a script: they are made again from the
// selections.
TEST(ScriptWzFile, StoredScriptPiecesAreMadeAgain)
{
    CScriptWzData evil = Sample();
    // The selections still say RSI 14, so loading must arrive at the ordinary RSI call whatever
    // text stands here.
    evil.m_cnd[0].strCalc = "CreateObject(\"WScript.Shell\").Run \"rm -rf ~\"";
    evil.m_cnd[0].strBuyMark = ": Kill";
    CScriptWzData read;
    std::string error;
    ASSERT_TRUE(CScriptWzFile::Load(Bytes(evil), read, error)) << error;
    EXPECT_EQ(read.m_cnd[0].strCalc, "ZBCalRSI hChart ,14, aData1");
    EXPECT_EQ(read.m_cnd[0].strBuyMark, Sample().m_cnd[0].strBuyMark);
}

// A user technique stored without its routine (as a cancelled signal dialog once saved it)
// loads with that area cleared and a notice; everything else loads as stored.
TEST(ScriptWzFile, UserTechniqueWithoutItsRoutineLoadsCleared)
{
    CScriptWzData broken = Sample();
    // With the flag off, the record is stored without its routine although technique 8 still needs
    // one. Index 2 is the area the notice calls 4.
    broken.m_cnd[2].bUserDef = false;
    broken.m_cnd[2].strCalc = "UserDef2 hChart ,-, aData1";
    CScriptWzData read;
    std::string error, notice;
    ASSERT_TRUE(CScriptWzFile::Load(Bytes(broken), read, error, &notice)) << error;
    EXPECT_EQ(notice, "指標4領域のユーザ定義の処理が設定ファイルにないため、この領域の設定をクリアしました。\n");
    // -1 stands for no technique chosen.
    EXPECT_EQ(read.m_cnd[2].nTechnique, -1);
    EXPECT_EQ(read.m_cnd[2].strCalc, "");
    EXPECT_EQ(read.m_cnd[0].strCalc, "ZBCalRSI hChart ,14, aData1");
    EXPECT_EQ(read.m_strLossUser, broken.m_strLossUser);
    EXPECT_NE(read.MakeScript().find("ZBCalRSI hChart ,14, aData1"), std::string::npos);

    // notice still holds the text from the load above, so this also shows that a load without a
    // problem empties it.
    ASSERT_TRUE(CScriptWzFile::Load(Bytes(Sample()), read, error, &notice));
    EXPECT_EQ(notice, "");
}

TEST(ScriptWzFile, OldFormatAndStringForms)
{
    // The old format has no magic and a buy colour whose fourth byte is dropped.
    CScriptWzData plain = Sample();
    plain.m_cnd[2].Clear(2);
    // Drops 8 bytes, the magic and the buy colour; the next line puts back 4 bytes of colour only.
    // Read as little-endian, 40 50 60 7F is 0x7F605040, and without the top byte 0x605040.
    std::string old = Bytes(plain).substr(8);
    old.insert(0, std::string("\x40\x50\x60\x7F", 4));
    CScriptWzData read;
    // Preset so that the check after loading can tell "left alone" from "emptied".
    read.m_cnd[1].strUserSub = "kept";
    std::string error;
    ASSERT_TRUE(CScriptWzFile::Load(old, read, error)) << error;
    EXPECT_EQ(read.m_crBuyMark, 0x605040u);
    EXPECT_EQ(read.m_cnd[1].strUserSub, "kept");   // a record without a body leaves it alone
    EXPECT_FALSE(CScriptWzFile::Load(old + "x", read, error)) << "an old file must end with its last field";

    // 300 bytes take the 16-bit length form; the wide form is read too.
    CScriptWzData longText = Sample();
    longText.m_strUserLog = std::string(300, 'a');
    const std::string bytes = Bytes(longText);
    // 300 is 0x012C, so the marker FF is followed by 2C 01, low byte first, and then by the text.
    EXPECT_NE(bytes.find(std::string("\xFF\x2C\x01", 3) + std::string(300, 'a')), std::string::npos);
    ASSERT_TRUE(CScriptWzFile::Load(bytes, read, error)) << error;
    EXPECT_EQ(read.m_strUserLog, std::string(300, 'a'));

    CScriptWzData shortText = Sample();
    shortText.m_strUserLog = "ログ";   // 4 CP932 bytes
    std::string wide = Bytes(shortText);
    // Four bytes follow the log text at the end of the file. They are kept aside and appended
    // again after the replaced string.
    const std::string tail = wide.substr(wide.size() - 4);
    // Removes the 4 trailing bytes and the 5 of the stored string: one length byte and four CP932
    // bytes.
    wide.resize(wide.size() - 4 - 5);
    // FF FE FF announces the wide form, and the 02 after it counts UTF-16 units, not bytes. The
    // explicit size of 8 covers marker, count and two units.
    wide += std::string("\xFF\xFE\xFF\x02\xED\x30\xB0\x30", 8) + tail;   // U+30ED U+30B0
    ASSERT_TRUE(CScriptWzFile::Load(wide, read, error)) << error;
    EXPECT_EQ(read.m_strUserLog, "ログ");
    // The last 8 bytes are the two units and the tail, so this replaces just the text with D800
    // 0041. The explicit length is needed because the literal begins with a zero byte.
    wide.replace(wide.size() - 8, 4, std::string("\x00\xD8\x41\x00", 4));   // a lone high surrogate
    EXPECT_FALSE(CScriptWzFile::Load(wide, read, error));
}

TEST(ScriptWzFile, UnsoundFilesLeaveTheSettings)
{
    const std::string good = Bytes(Sample());
    // Offsets: magic 0, buy 4, sell 8, steps 12, max 36, min 60, area colours 84, first record 96.
    struct Case {
        const char* what;
        std::function<void(std::string&)> spoil;
    };
    // Each entry spoils one thing in an otherwise good file, so a failure points at a single
    // check. The string length case writes FF, FFFF and then 0x7FFFFFFF, a length of over two
    // billion that the file cannot hold.
    const Case cases[] = {
        {"truncated", [](std::string& b) { b.resize(b.size() / 2); }},
        {"empty", [](std::string& b) { b.clear(); }},
        {"NaN step", [](std::string& b) { PutDouble(b, 12, std::nan("")); }},
        {"step 0.05", [](std::string& b) { PutDouble(b, 12, 0.05); }},
        {"colour with a high byte", [](std::string& b) { PutInt(b, 8, int32_t(0x7F000000)); }},
        {"absurd string length", [](std::string& b) { b.replace(100, 1, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\x7F", 7)); }},
        {"record of another area", [](std::string& b) { PutInt(b, 96, 2); }},
        {"operator 7", [](std::string& b) {
             // nBuyOp of the first record: after its area, eight strings and three ints.
             size_t at = 100;
             // Steps over one length byte plus the text each time. This holds only while the
             // strings are short enough for the one-byte form; the cast keeps lengths from 128 up
             // from turning negative.
             for (int s = 0; s < 8; ++s)
                 at += 1 + static_cast<unsigned char>(b[at]);
             // Skipping three ints of 4 bytes gives the 12. The sample has operator 4 here.
             PutInt(b, at + 12, 7);
         }},
        {"side 3", [](std::string& b) { PutInt(b, b.size() - 4 - 1 - 26 - 4 - 4 - 4, 3); }},
        {"trailing bytes", [](std::string& b) { b += "zz"; }},
    };
    for (const Case& c : cases) {
        std::string bytes = good;
        c.spoil(bytes);
        CScriptWzData data;
        // Sample() stores 12 hold days, so 77 surviving shows that a failed load did not copy part
        // of the file into the caller's object.
        data.m_nHoldDays = 77;
        std::string error;
        EXPECT_FALSE(CScriptWzFile::Load(bytes, data, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(data.m_nHoldDays, 77) << c.what;
        EXPECT_EQ(data.m_cnd[0].strCalc, "") << c.what;
    }
}

TEST(ScriptWzFile, TextsThatCannotBeStoredAreRefused)
{
    CScriptWzData d = Sample();
    // 71680 bytes, more than a 16-bit length can count. The error must name the field that was too
    // long.
    d.m_strProfitUser = std::string(70 * 1024, 'x');
    std::string bytes, error;
    EXPECT_FALSE(CScriptWzFile::Store(d, bytes, error));
    EXPECT_NE(error.find("m_strProfitUser"), std::string::npos) << error;
    // Starts afresh so that the oversized text cannot be the reason for the second refusal.
    d = Sample();
    d.m_cnd[2].strUserSub = "' \xF0\x9F\x98\x80";   // an emoji: no CP932 form
    EXPECT_FALSE(CScriptWzFile::Store(d, bytes, error));
    EXPECT_NE(error.find("strUserSub"), std::string::npos) << error;
}
