/*
 * Turns the wizard's settings into a byte string and back, and saves or loads that string as a
 * file. The format has no field names or offsets, so the writing and reading sides must go through
 * the fields in exactly the same order. Files without the leading mark are read as an older
 * layout. Loading fills a working copy and tests flags, records, texts and ranges before the
 * caller's settings are replaced, so a refused file changes nothing. WriteFile and ReadFile wrap
 * Store and Load and pass failures to the reporter.
 */
#include "script/wizard/model/ScriptWzFile.h"

#include "core/ErrorReporter.h"
#include "core/MsArchive.h"
#include "platform/Text.h"
#include "script/wizard/model/ScriptWzData.h"
#include "script/wizard/model/ScriptWzSignal.h"

#include <cmath>

namespace {

// Exactly four bytes with no terminating zero, so comparisons must give the length. The mark also
// tells LoadFields that a user technique's routine text follows its record.
constexpr const char kMagic[4] = {'W', '1', '0', '1'};

// ---- writing --------------------------------------------------------------------------

class CWriter {
public:
    explicit CWriter(CMsArchive& ar) : m_ar(ar) {}
    void Int(int value) { m_ar.WriteInt32(value); }
    void Double(double value) { m_ar.WriteDouble(value); }
    // False with the refusal when the text has a character CP932 cannot hold or is too long.
    bool Text(const std::string& utf8, const char* field, std::string& error)
    {
        // Tested before converting, so a character that CP932 lacks is refused by field name and
        // nothing is written for it.
        if (!zb::IsCp932Text(utf8)) {
            error = std::string(field) + ": 保存できない文字が含まれています。";
            return false;
        }
        const std::string cp932 = zb::Utf8ToCp932(utf8);
        // The limit counts CP932 bytes, not characters: a kanji takes two. Text in CReader passes
        // the same limit to ReadString, so a stored text can be read back.
        if (cp932.size() > CScriptWzFile::kMaxText) {
            error = std::string(field) + ": 文字数が多すぎます。";
            return false;
        }
        m_ar.WriteString(cp932);
        return true;
    }

private:
    CMsArchive& m_ar;
};

// Field order here is the file format; LoadRecord must change with it.
bool StoreRecord(CWriter& w, const SScriptWzCnd& c, std::string& error)
{
    w.Int(c.nArea);
    // The first pair is spelled out to fix the element type for the rest of the list. Pointers
    // avoid copying the strings, and the loop stops at the first refused text.
    for (const auto& [text, field] : {std::pair{&c.strCalc, "strCalc"}, {&c.strData, "strData"},
                                      {&c.strBuyMark, "strBuyMark"}, {&c.strSellMark, "strSellMark"},
                                      {&c.strTitle, "strTitle"}, {&c.strParam[0], "strParam"},
                                      {&c.strParam[1], "strParam"}, {&c.strParam[2], "strParam"}})
        if (!w.Text(*text, field, error))
            return false;
    for (int v : {c.nTechnique, c.nKind, c.nCalcMode, c.nBuyOp, c.nSellOp, int(c.bBuy), int(c.bSell)})
        w.Int(v);
    w.Double(c.dBuy);
    w.Double(c.dSell);
    // The flag goes ahead of the routine because the reader needs it to know whether one more text
    // follows. Without the flag nothing is written in its place.
    w.Int(c.bUserDef ? 1 : 0);
    return !c.bUserDef || w.Text(c.strUserSub, "strUserSub", error);
}

// ---- reading ------------------------------------------------------------------------------

class CReader {
public:
    explicit CReader(CMsArchive& ar) : m_ar(ar) {}
    int Int() { return m_ar.ReadInt32(); }
    double Double() { return m_ar.ReadDouble(); }
    // A text as UTF-8; a text that is not CP932 (or not UTF-16 in the wide form) fails the file.
    std::string Text()
    {
        bool wide = false;
        const std::string bytes = m_ar.ReadString(CScriptWzFile::kMaxText, wide);
        std::string utf8;
        // A bad text only sets a flag, so reading goes on in step and Load asks BadText once at
        // the end.
        if (wide ? !Utf16ToUtf8(bytes, utf8) : !Cp932(bytes, utf8))
            m_bBadText = true;
        return utf8;
    }
    bool BadText() const { return m_bBadText; }

private:
    static bool Cp932(const std::string& bytes, std::string& utf8)
    {
        const std::optional<std::string> text = zb::Cp932ToUtf8Strict(bytes);
        if (text)
            utf8 = *text;
        return text.has_value();
    }
    // UTF-16LE to UTF-8; an unpaired surrogate fails.
    static bool Utf16ToUtf8(const std::string& bytes, std::string& utf8)
    {
        // Low byte first. The cast to uint8_t keeps bytes from 0x80 up from being sign-extended
        // where char is signed.
        const auto unit = [&](size_t i) {
            return uint32_t(uint8_t(bytes[2 * i])) | uint32_t(uint8_t(bytes[2 * i + 1])) << 8;
        };
        const size_t n = bytes.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            uint32_t cp = unit(i);
            // A low surrogate is valid only as the second half of a pair, and the branch below
            // consumes those, so one met here stands alone.
            if (cp >= 0xDC00 && cp <= 0xDFFF)
                return false;
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (i + 1 >= n || unit(i + 1) < 0xDC00 || unit(i + 1) > 0xDFFF)
                    return false;
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i steps over the
                // second unit so the loop does not meet it again.
                cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(++i) - 0xDC00);
            }
            zb::AppendUtf8(utf8, cp);
        }
        // Wide text must fit CP932 too, otherwise settings that loaded could not be stored again.
        return zb::IsCp932Text(utf8);
    }

    CMsArchive& m_ar;
    bool m_bBadText = false;
};

// Both ends are included; NaN and infinities fail.
bool InRange(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }
bool IsCheck(int v) { return v == 0 || v == 1; }
// Colours are 0x00BBGGRR, so the top byte must be zero: 0x00FFFFFF passes, 0x01000000 does not.
// The unsigned cast keeps the mask test clear of the sign.
bool IsColour(int v) { return (static_cast<uint32_t>(v) & 0xFF000000u) == 0; }

// A parameter the technique does not use holds "-"; any other a whole number.
bool ParamsSound(const SScriptWzCnd& c)
{
    for (const std::string& p : c.strParam)
        if (p != "-" && !CScriptWzSignal::IsParameter(p))
            return false;
    return true;
}

// One record; false when it is not one the signal dialog could have made. A user technique
// without its routine (as a cancelled signal dialog once saved it) cannot run: the area is
// cleared and `notice` says so, the rest of the file still loads.
bool LoadRecord(CReader& r, bool w101, int area, SScriptWzCnd& c, std::string& notice)
{
    c.nArea = r.Int();
    c.strCalc = r.Text();
    c.strData = r.Text();
    c.strBuyMark = r.Text();
    c.strSellMark = r.Text();
    c.strTitle = r.Text();
    for (std::string& p : c.strParam)
        p = r.Text();
    c.nTechnique = r.Int();
    c.nKind = r.Int();
    c.nCalcMode = r.Int();
    c.nBuyOp = r.Int();
    c.nSellOp = r.Int();
    // The two declarators are evaluated left to right, so buy is read before sell, as stored.
    const int buy = r.Int(), sell = r.Int();
    c.dBuy = r.Double();
    c.dSell = r.Double();
    const int userDef = r.Int();
    // The record must carry the number of its own position, so swapped records fail. This comes
    // before the cleared-area exit below, so even a cleared area needs valid flags and parameters.
    if (!IsCheck(buy) || !IsCheck(sell) || !IsCheck(userDef) || c.nArea != area || !ParamsSound(c))
        return false;
    c.bBuy = buy == 1;
    c.bSell = sell == 1;
    c.bUserDef = userDef == 1;
    if (c.bUserDef && w101)
        c.strUserSub = r.Text();
    // Cleared only after all its fields are read, which leaves the archive at the start of the
    // next record.
    if (c.nTechnique == -1) {   // a cleared area
        c.Clear(area);
        return true;
    }
    if (c.nTechnique == CScriptWzSignal::kUserDefined && !c.bUserDef) {
        c.Clear(area);
        // The notice counts areas from 2: index 0 is reported as 2, index 2 as 4.
        notice += zb::Sprintf(CScriptWzFile::kUserRoutineMissing, area + 2);
        return true;
    }
    // Technique, kind and operators are not range-checked here; the record is accepted only if
    // MakeFragments returns an empty result.
    return CScriptWzSignal::MakeFragments(c).empty();
}

// Checks only records and check boxes; number and colour ranges are left to Sound.
bool LoadFields(CReader& r, CMsArchive& ar, CScriptWzData& d, std::string& notice)
{
    unsigned char head[4];
    ar.Read(head, 4);
    // Both layouts spend four bytes here, so later reads line up. In an old file, FF 80 00
    // followed by any byte gives the colour 0x000080FF.
    const bool w101 = std::string(reinterpret_cast<char*>(head), 4) == std::string(kMagic, 4);
    // An old file begins with the buy colour; its fourth byte is not part of it.
    d.m_crBuyMark = w101 ? static_cast<CScriptWzData::Colour>(r.Int()) : (head[0] | head[1] << 8 | head[2] << 16);
    d.m_crSellMark = static_cast<CScriptWzData::Colour>(r.Int());
    // Step, then maximum, then minimum, three values each; this is not the order in which the
    // class declares them.
    for (auto* values : {&d.m_dStep, &d.m_dMax, &d.m_dMin})
        for (double& v : *values)
            v = r.Double();
    for (CScriptWzData::Colour& c : d.m_crArea)
        c = static_cast<CScriptWzData::Colour>(r.Int());
    for (int k = 0; k < CScriptWzData::kAreas; ++k)
        if (!LoadRecord(r, w101, k, d.m_cnd[size_t(k)], notice))
            return false;
    // Check boxes stay integers until all are read, so a value such as 2 is refused instead of
    // counting as on.
    const int testOn = r.Int();
    d.m_nTestDays = r.Int();
    const int holdOn = r.Int();
    d.m_nHoldDays = r.Int();
    d.m_crCutTerm = static_cast<CScriptWzData::Colour>(r.Int());
    const int profitOn = r.Int();
    d.m_crCutProfit = static_cast<CScriptWzData::Colour>(r.Int());
    d.m_nProfitKind = r.Int();
    d.m_nProfitAmount = r.Int();
    d.m_dProfitRate = r.Double();
    d.m_strProfitUser = r.Text();
    const int lossOn = r.Int();
    d.m_crCutLoss = static_cast<CScriptWzData::Colour>(r.Int());
    d.m_nLossKind = r.Int();
    d.m_nLossAmount = r.Int();
    d.m_dLossRate = r.Double();
    d.m_strLossUser = r.Text();
    d.m_nSide = r.Int();
    const int summary = r.Int(), userLog = r.Int();
    d.m_strUserLog = r.Text();
    const int history = r.Int();
    for (int check : {testOn, holdOn, profitOn, lossOn, summary, userLog, history})
        if (!IsCheck(check))
            return false;
    d.m_bTestDaysOn = testOn == 1;
    d.m_bHoldOn = holdOn == 1;
    d.m_bProfitOn = profitOn == 1;
    d.m_bLossOn = lossOn == 1;
    d.m_bLogSummary = summary == 1;
    d.m_bLogUser = userLog == 1;
    d.m_bLogHistory = history == 1;
    return true;
}

// Ranges apply even when the matching check box is off. A holding limit of 10000 passes and 10001
// fails; maximum and minimum need only be finite and are not compared with each other.
bool Sound(const CScriptWzData& d)
{
    for (int k = 0; k < CScriptWzData::kAreas; ++k) {
        const size_t a = size_t(k);
        if (!InRange(d.m_dStep[a], 0.1, 100000.0) || !std::isfinite(d.m_dMax[a]) || !std::isfinite(d.m_dMin[a]) ||
            !IsColour(int(d.m_crArea[a])))
            return false;
    }
    for (CScriptWzData::Colour c : {d.m_crBuyMark, d.m_crSellMark, d.m_crCutTerm, d.m_crCutProfit, d.m_crCutLoss})
        if (!IsColour(int(c)))
            return false;
    return InRange(d.m_nTestDays, 0, 10000) && InRange(d.m_nHoldDays, 0, 10000) && InRange(d.m_nSide, 0, 2) &&
           InRange(d.m_nProfitKind, 0, 2) && InRange(d.m_nLossKind, 0, 2) && InRange(d.m_dProfitRate, 0.0, 1000.0) &&
           InRange(d.m_dLossRate, 0.0, 1000.0) && InRange(d.m_nProfitAmount, 0, 100000000) &&
           InRange(d.m_nLossAmount, 0, 100000000);
}

}  // namespace

// On failure `error` names the refused field and `bytes` keeps its old content, since it is
// assigned only after the last field.
bool CScriptWzFile::Store(const CScriptWzData& d, std::string& bytes, std::string& error)
{
    CErrorReporter quiet;
    CMsArchive ar(std::string(), quiet);
    CWriter w(ar);
    ar.Write(kMagic, 4);
    w.Int(int(d.m_crBuyMark));
    w.Int(int(d.m_crSellMark));
    for (const auto* values : {&d.m_dStep, &d.m_dMax, &d.m_dMin})
        for (double v : *values)
            w.Double(v);
    for (CScriptWzData::Colour c : d.m_crArea)
        w.Int(int(c));
    for (const SScriptWzCnd& c : d.m_cnd)
        if (!StoreRecord(w, c, error))
            return false;
    // Integers are grouped only up to the next double or text; regrouping is harmless, reordering
    // breaks LoadFields.
    for (int v : {int(d.m_bTestDaysOn), d.m_nTestDays, int(d.m_bHoldOn), d.m_nHoldDays, int(d.m_crCutTerm),
                  int(d.m_bProfitOn), int(d.m_crCutProfit), d.m_nProfitKind, d.m_nProfitAmount})
        w.Int(v);
    w.Double(d.m_dProfitRate);
    if (!w.Text(d.m_strProfitUser, "m_strProfitUser", error))
        return false;
    for (int v : {int(d.m_bLossOn), int(d.m_crCutLoss), d.m_nLossKind, d.m_nLossAmount})
        w.Int(v);
    w.Double(d.m_dLossRate);
    if (!w.Text(d.m_strLossUser, "m_strLossUser", error))
        return false;
    for (int v : {d.m_nSide, int(d.m_bLogSummary), int(d.m_bLogUser)})
        w.Int(v);
    if (!w.Text(d.m_strUserLog, "m_strUserLog", error))
        return false;
    w.Int(int(d.m_bLogHistory));
    bytes = ar.Bytes();
    return true;
}

bool CScriptWzFile::Load(const std::string& bytes, CScriptWzData& data, std::string& error, std::string* notice)
{
    std::string notes;
    CErrorReporter quiet;
    CMsArchive ar(bytes, std::string(), quiet);
    CReader r(ar);
    // Starting from the caller's settings keeps members the format does not carry, such as
    // m_strClassText.
    CScriptWzData read = data;
    bool ok = false;
    try {
        // The order matters: BadText and Sound mean something only once LoadFields has read
        // everything.
        ok = LoadFields(r, ar, read, notes) && !r.BadText() && Sound(read);
        if (ok && ar.Remaining() != 0)   // what follows the last field is not ours
            ok = false;
    } catch (const CArchiveException& e) {
        // Running out of bytes gets its own message, that the file is cut short; other archive
        // errors share the bad-format message used below.
        error = e.m_cause == CArchiveException::endOfFile ? "設定ファイルが途中で切れています。"
                                                          : "設定ファイルの形式が正しくありません。";
        return false;
    }
    if (!ok) {
        error = "設定ファイルの形式が正しくありません。";
        return false;
    }
    data = read;
    // Overwritten on success even when there is nothing to tell, so an old notice does not linger;
    // a null pointer means the caller does not want it.
    if (notice)
        *notice = notes;
    return true;
}

bool CScriptWzFile::WriteFile(const std::string& path, const CScriptWzData& data, CErrorReporter& reporter,
                              const std::string& func)
{
    std::string bytes, error;
    // The bytes are built in full before the path is touched, so a refused text leaves an existing
    // file as it was.
    if (!Store(data, bytes, error)) {
        reporter.Report(ZB_HERE, func, error + "\n" + path, true);
        return false;
    }
    return CMsArchive::WriteFileAtomic(path, bytes, reporter, func);
}

bool CScriptWzFile::ReadFile(const std::string& path, CScriptWzData& data, CErrorReporter& reporter,
                             const std::string& func, std::string* notice)
{
    std::string bytes, error;
    if (!CMsArchive::ReadFile(path, bytes, reporter, func))
        return false;
    // `notice` is set only when loading succeeds; on failure the caller's settings and notice both
    // stay as they were.
    if (!Load(bytes, data, error, notice)) {
        reporter.Report(ZB_HERE, func, error + "\n" + path, true);
        return false;
    }
    return true;
}
