/*
 * Keeps one stock record as raw bytes and gives access to its code, name and market.
 * SerializeSymbol2 runs the same field sequence for loading and storing, so the order of its calls
 * is the file layout. Text goes through SetText on the way in and is converted back to UTF-8 by
 * the getters. The length field decides how large the tail is, and the two must agree whenever a
 * record is stored.
 */
#include "collect/SymbolZAJP3023.h"

#include "collect/DLJShareFunc.h"
#include "core/MsArchive.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <cstring>
#include <initializer_list>

namespace {

bool IsOneOf(const std::string& text, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (text == name) return true;
    return false;
}

// UTF-8 is self-synchronising: a match never starts inside a character.
bool HasAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (text.find(part) != std::string::npos) return true;
    return false;
}

// The cut is made before the conversion, so a two-byte character is never halved: the nine-byte
// code field takes four of them, not four and a half.
void SetText(const std::string& utf8, unsigned char* field, size_t width)
{
    CDLJShareFunc::SetFixedText(zb::Utf8ToCp932(zb::CutCp932(utf8, width)), field, width);
}

}  // namespace

void CSymbolZAJP3023::Init()
{
    // The length leaves out its own four bytes: 147 fixed bytes and a tail of 20 make 167,
    // matching the tail assigned below.
    m_nLength = kFixedBytes + 20;
    m_nValue = -8192;
    std::memset(m_type, 0, sizeof m_type);
    std::memcpy(m_type, "STK", 3);
    std::memset(m_code, 0, sizeof m_code);
    std::memset(m_name, 0, sizeof m_name);
    std::memset(m_reserved, 0, sizeof m_reserved);
    std::memset(m_market, 0, sizeof m_market);
    m_market[0] = '1';
    m_tail.assign(20, '\0');
}

bool CSymbolZAJP3023::SerializeSymbol2(CMsArchive& ar)
{
    CDLJShareFunc share;
    if (!share.SerializeData2(ar, m_nLength)) return false;
    // Widened to 64 bits so that a hugely negative length from a damaged file cannot wrap round to
    // a positive tail. A length of 200 gives a tail of 53.
    const int64_t tail = int64_t(m_nLength) - kFixedBytes;
    if (tail < 0) {
        UserServices().MessageBox(ar.IsLoading() ? "データサイズが不正です(ZAJP3023[r])。\nバージョンが違うかデータファイルが壊れている可能性があります。"
                                                 : "データサイズが不正です(ZAJP3023[w])。\nバージョンが違うかデータファイルが壊れている可能性があります。",
                                  "", MB_OK | MB_ICONERROR);
        return false;
    }
    if (ar.IsLoading()) {
        // Must precede the assign, which would otherwise allocate whatever size the file claims.
        if (!ar.CheckCount(m_nLength, 1, "CSymbolZAJP3023::SerializeSymbol2")) return false;
        m_tail.assign(static_cast<size_t>(tail), '\0');
    } else if (m_tail.size() != static_cast<size_t>(tail)) {
        // The length wins over the tail: zeros are added or bytes dropped until the record is as
        // long as its length field says.
        m_tail.resize(static_cast<size_t>(tail), '\0');
    }
    return share.SerializeData2(ar, m_nValue) && share.SerializeData2(ar, m_type, sizeof m_type) &&
           share.SerializeData2(ar, m_code, sizeof m_code) && share.SerializeData2(ar, m_name, sizeof m_name) &&
           share.SerializeData2(ar, m_reserved, sizeof m_reserved) &&
           share.SerializeData2(ar, m_market, sizeof m_market) &&
           share.SerializeData2(ar, m_tail.data(), m_tail.size());
}

void CSymbolZAJP3023::SetCode(const std::string& code) { SetText(code, m_code, kCodeWidth); }

void CSymbolZAJP3023::SetName(const std::string& name) { SetText(name, m_name, kNameWidth); }

std::string CSymbolZAJP3023::GetCode() const
{
    return zb::Cp932ToUtf8(CDLJShareFunc::GetFixedText(m_code, kCodeWidth));
}

std::string CSymbolZAJP3023::GetName() const
{
    return zb::Cp932ToUtf8(CDLJShareFunc::GetFixedText(m_name, kNameWidth));
}

// Passes the code through the same cut and conversion as SetCode and compares the results, so a
// code too long for the field still matches the record it was stored in.
bool CSymbolZAJP3023::HasCode(const std::string& code) const
{
    unsigned char field[kCodeWidth];
    std::memcpy(field, m_code, kCodeWidth);
    SetText(code, field, kCodeWidth);
    return CDLJShareFunc::GetFixedText(field, kCodeWidth) == CDLJShareFunc::GetFixedText(m_code, kCodeWidth);
}

// The order of the tests matters. Exact names come first, then the prefix, then substrings, so a
// name holding both "HC" and "J" gets '5' because that test runs earlier.
char CSymbolZAJP3023::MarketCode(const std::string& market)
{
    if (IsOneOf(market, {"東証", "東証外国", "東京1部", "東京2部", "東証1部", "東証2部", "東証１部", "東京１部",
                         "東京２部", "マザーズ"}))
        return '1';
    if (IsOneOf(market, {"大証", "大証外国部", "大阪1部", "大阪2部", "大阪１部", "大阪２部", "大証1部", "大証2部",
                         "大証１部", "大証２部"}))
        return '2';
    // The program's current names of the Tokyo markets (東証PRM, 東証STD外国, ...).
    if (market.rfind("東証", 0) == 0) return '1';
    if (HasAny(market, {"ヘラ", "HC", "ＨＣ"})) return '5';
    if (HasAny(market, {"J", "Ｊ", "NE", "ＮＥ"})) return '1';
    return 0;
}

bool CSymbolZAJP3023::SetMarket(const std::string& market)
{
    const char code = MarketCode(market);
    if (!code) {
        UserServices().MessageBox("[市場]データが不正です:" + market, "", MB_OK | MB_ICONWARNING);
        return false;
    }
    // Only the first byte changes; the other 28 of the field stay as they were read.
    m_market[0] = static_cast<unsigned char>(code);
    return true;
}

// Several names share one byte, so the name given to SetMarket need not come back: "マザーズ" is
// stored as '1' and reads as "東証".
std::string CSymbolZAJP3023::GetMarket() const
{
    switch (m_market[0]) {
    case '1': return "東証";
    case '2': return "大証";
    case '5': return "ＮＪ";
    case '9': return "店頭";
    // The signed cast shows bytes from 0x80 up as negative numbers, 0xFF as -1.
    default: return zb::Sprintf("不明なコードです[%d]", static_cast<int>(static_cast<signed char>(m_market[0])));
    }
}
