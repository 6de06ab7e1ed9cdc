/*
 * Reads a board file whole into memory, lets single pages be queried and changed, and turns the
 * whole back into bytes. Both directions pass through the same Serialize and SerializePage: the
 * archive's mode decides whether a field is filled or written, so the field order stands in one
 * place. Writing uses the path remembered by Load, so a load has to come first. Pages are numbered
 * from 0 across the boards, ten to a board.
 */
#include "collect/ZAJP3023Dat2.h"

#include "core/MsArchive.h"
#include "core/ErrorReporter.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

namespace {

// The least bytes of a page's K part per entry: an empty text and an auxiliary entry.
constexpr size_t kMinTextAndGomi = 4 + CGomiData::kMinBytes;

}  // namespace

template <class TSymbol, int kBoards>
CZAJP3023Dat2<TSymbol, kBoards>::CZAJP3023Dat2(CErrorReporter& reporter) : m_reporter(reporter), m_pages(kPages)
{
}

template <class TSymbol, int kBoards>
std::string CZAJP3023Dat2<TSymbol, kBoards>::ClassName()
{
    return kSecondFormat ? "CZAJP3023Dat2_600" : "CZAJP3023Dat2_2";
}

template <class TSymbol, int kBoards>
int CZAJP3023Dat2<TSymbol, kBoards>::Capacity(int page)
{
    // Dividing by ten gives the board: page 25 is on board 2 and takes 9 stocks, page 15 is on
    // board 1 and takes 30. Page 45 exists only in the second format, where board 4 is small too.
    const int board = page / 10;
    return board == 2 || (kSecondFormat && board == 4) ? 9 : kSlots;
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::DataRead()
{
    std::string folder, bytes;
    if (!CDLJShareFunc().GetMSPath(folder, m_strVersion)) return false;
    const std::string path = folder + "/ZAJP3023.dat2";
    return CMsArchive::ReadFile(path, bytes, m_reporter, ClassName() + "::DataRead") && Load(bytes, path);
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::Load(const std::string& bytes, const std::string& path)
{
    // Store and DataWrite need this path later. A failed Serialize leaves the members partly
    // overwritten, so the object must not be stored after a false return.
    m_strPath = path;
    CMsArchive ar(bytes, path, m_reporter);
    if (!Serialize(ar, ClassName() + "::DataRead")) return false;
    m_bHasFinal = false;
    // The final value is optional and is taken only if four bytes are left. With 10 bytes left,
    // the second format takes 4 and carries 6 as trailing bytes; with 3 left, all 3 are trailing.
    if (kSecondFormat && ar.Remaining() >= 4) {
        m_nFinal = ar.ReadInt32();
        m_bHasFinal = true;
    }
    m_trailing = bytes.substr(bytes.size() - ar.Remaining());
    return true;
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::Store(std::string& bytes)
{
    for (int p = 0; p < kPages; ++p) {
        // The limit is the slot array, not Capacity: a small-board page read with 12 stocks can
        // still be written back.
        if (m_pages[p].m_nCount > kSlots) {
            UserServices().MessageBox(zb::Sprintf("登録銘柄数が多すぎます。\n[登録No:%d, 件数:%d]", p + 1,
                                                  m_pages[p].m_nCount),
                                      "", MB_OK | MB_ICONWARNING);
            return false;
        }
    }
    ComputeSizes();
    CMsArchive ar(m_strPath, m_reporter);
    if (!Serialize(ar, ClassName() + "::DataWrite")) return false;
    if (kSecondFormat && m_bHasFinal) ar.WriteInt32(m_nFinal);
    bytes = ar.Bytes() + m_trailing;
    return true;
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::DataWrite()
{
    std::string bytes, folder, version;
    // Store comes first, so an overfull page leaves the file untouched. The folder lookup counts
    // only for its success; the target is the path from Load.
    return Store(bytes) && CDLJShareFunc().GetMSPath(folder, version) &&
           CMsArchive::WriteFileAtomic(m_strPath, bytes, m_reporter, ClassName() + "::DataWrite");
}

template <class TSymbol, int kBoards>
void CZAJP3023Dat2<TSymbol, kBoards>::ComputeSizes()
{
    for (SPage& page : m_pages) {
        // The 8 bytes are K and M; the page's name and the size field itself are not counted. Two
        // stocks of FileLength 50 and no texts give 8 + 2 * (4 + 50) = 116.
        int64_t size = 8;
        for (const CTextBuf& text : page.m_texts) size += 4 + int64_t(text.Length());
        for (const CGomiData& gomi : page.m_gomi) size += gomi.GetDataSize();
        for (int m = 0; m < page.m_nCount; ++m) size += 4 + int64_t(page.m_slots[m].FileLength());
        page.m_nSize = static_cast<int32_t>(size);
    }
    // Boards come after the pages because each board size adds up the page sizes just computed.
    for (int b = 0; b < kBoards; ++b) {
        SBoard& board = m_boards[b];
        int64_t size = int64_t(board.m_name.Length()) + 4 * int64_t(board.m_tick.Count()) + (kSecondFormat ? 108 : 92);
        for (int p = b * 10; p < b * 10 + 10; ++p) size += int64_t(m_pages[p].m_name.Length()) + m_pages[p].m_nSize;
        board.m_nSize = static_cast<int32_t>(size);
    }
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::Serialize(CMsArchive& ar, const std::string& func)
{
    CDLJShareFunc share;
    if (!share.SerializeData2(ar, m_nHeader1) || !share.SerializeData2(ar, m_nHeader2)) return false;
    for (int p = 0; p < kPages; ++p) {
        SBoard& board = m_boards[p / 10];
        // One loop runs through all boards: page 20 first handles the head of board 2, and page 29
        // ends with its trailer in the second format.
        if (p % 10 == 0 && (!share.SerializeData2(ar, board.m_nSize) || !board.m_name.SerializeText2(ar) ||
                            !board.m_tick.SerializeTick(ar)))
            return false;
        if (!SerializePage(ar, p, func)) return false;
        if (kSecondFormat && p % 10 == 9)
            for (int32_t& value : board.m_trailer)
                if (!share.SerializeData2(ar, value)) return false;
    }
    return true;
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::SerializePage(CMsArchive& ar, int p, const std::string& func)
{
    CDLJShareFunc share;
    SPage& page = m_pages[p];
    // On writing, K is the number of texts held; on loading, the value read replaces it. One K
    // stands for both lists, so m_texts and m_gomi must keep equal lengths.
    int32_t k = static_cast<int32_t>(page.m_texts.size());
    if (!page.m_name.SerializeText2(ar) || !share.SerializeData2(ar, page.m_nSize) || !share.SerializeData2(ar, k) ||
        !share.SerializeData2(ar, page.m_nCount))
        return false;
    if (ar.IsLoading()) {
        if (page.m_nCount > kSlots) {
            UserServices().MessageBox(zb::Sprintf("データファイルの登録銘柄数が多すぎます。\n[登録No:%d, 件数:%d]", p + 1,
                                                  page.m_nCount),
                                      "", MB_OK | MB_ICONWARNING);
            return false;
        }
        if (!ar.CheckCount(k, kMinTextAndGomi, func) ||
            !ar.CheckCount(page.m_nCount, CSymbolZAJP3023::kMinFileBytes, func))
            return false;
        page.m_texts.assign(static_cast<size_t>(k), CTextBuf());
        page.m_gomi.assign(static_cast<size_t>(k), CGomiData());
        // Slots past the new count would otherwise keep stocks of an earlier load.
        for (TSymbol& slot : page.m_slots) slot.Init();
    }
    for (CTextBuf& text : page.m_texts)
        if (!text.SerializeText2(ar)) return false;
    for (CGomiData& gomi : page.m_gomi)
        if (!gomi.SerializeGomi(ar)) return false;
    for (int m = 0; m < page.m_nCount; ++m)
        if (!page.m_slots[m].SerializeSymbol2(ar)) return false;
    return true;
}

template <class TSymbol, int kBoards>
int CZAJP3023Dat2<TSymbol, kBoards>::StockCount(int page) const
{
    return page >= 0 && page < kPages ? m_pages[page].m_nCount : 0;
}

template <class TSymbol, int kBoards>
int CZAJP3023Dat2<TSymbol, kBoards>::AddSymbol(int page, const std::string& code, const std::string& name,
                                               const std::string& market)
{
    if (page < 0 || page >= kPages) return kRefused;
    SPage& target = m_pages[page];
    // Fullness is tested before presence, so a code already on a full page yields kRefused, not
    // kPresent.
    if (target.m_nCount >= Capacity(page)) {
        UserServices().MessageBox(zb::Sprintf("登録できる銘柄数は%dです。これ以上は無視されます。", Capacity(page)), "",
                                  MB_OK | MB_ICONWARNING);
        return kRefused;
    }
    const int check = CheckNewSymbol(page, code);
    if (check != 1) return check < 0 ? kRefused : kPresent;
    // The record is built apart and copied in last, so an unknown market leaves the page as it
    // was.
    TSymbol symbol;
    symbol.SetCode(code);
    symbol.SetName(name);
    if (!symbol.SetMarket(market)) return kNoMarket;
    target.m_slots[target.m_nCount++].CopyFrom(symbol);
    return kAdded;
}

template <class TSymbol, int kBoards>
int CZAJP3023Dat2<TSymbol, kBoards>::CheckNewSymbol(int page, const std::string& code) const
{
    if (code.empty() || page < 0 || page >= kPages || m_pages[page].m_nCount > Capacity(page)) return -1;
    for (int m = 0; m < m_pages[page].m_nCount; ++m)
        if (m_pages[page].m_slots[m].HasCode(code)) return 0;
    return 1;
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::GetSymbol(int page, int n, std::string& code, std::string& name,
                                                std::string& market) const
{
    // On a small-board page read with 12 stocks, n from 0 to 8 is served and 9 to 11 is refused,
    // though Store still writes those.
    if (page < 0 || page >= kPages || n < 0 || n >= Capacity(page) || n >= m_pages[page].m_nCount) return false;
    const TSymbol& symbol = m_pages[page].m_slots[n];
    code = symbol.GetCode();
    name = symbol.GetName();
    market = symbol.GetMarket();
    return true;
}

template <class TSymbol, int kBoards>
bool CZAJP3023Dat2<TSymbol, kBoards>::ClearPage(int page)
{
    if (page < 0 || page >= kPages) return false;
    for (TSymbol& slot : m_pages[page].m_slots) slot.Init();
    m_pages[page].m_nCount = 0;
    return true;
}

// The member bodies are in this source file, so each combination used elsewhere must be
// instantiated here and declared extern in the header.
template class CZAJP3023Dat2<CSymbolZAJP3023, 3>;
template class CZAJP3023Dat2<CSymbolZAJP3023_600, 5>;
