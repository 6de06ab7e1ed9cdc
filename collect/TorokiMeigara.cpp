/*
 * Loads the registered-stock file into groups, edits the stock records of one group and turns
 * everything back into bytes. Load and Store share Serialize and SerializeGroup, where the
 * archive's direction decides whether a field is filled or written, so both follow one layout.
 * DataRead and DataWrite add the disk access around them. Groups must be loaded before they can be
 * edited, because nothing here creates one. Edits stay in memory until DataWrite.
 */
#include "collect/TorokiMeigara.h"

#include "core/MsArchive.h"
#include "core/ErrorReporter.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

namespace {

// The least bytes of a group in a file: an empty name, block size, K and M.
constexpr size_t kMinGroupBytes = 16;

}  // namespace

CTorokiMeigara::CTorokiMeigara(std::string path, std::string version, CErrorReporter& reporter)
    : m_strPath(std::move(path)), m_strVersion(std::move(version)), m_reporter(reporter)
{
}

bool CTorokiMeigara::DataRead()
{
    std::string bytes;
    return CMsArchive::ReadFile(m_strPath, bytes, m_reporter, "CTorokiMeigara::DataRead") && Load(bytes);
}

bool CTorokiMeigara::Load(const std::string& bytes)
{
    CMsArchive ar(bytes, m_strPath, m_reporter);
    if (!Serialize(ar)) return false;
    // What the groups did not use up is kept for Store to append: if 20 of 1000 bytes remain, the
    // copy starts at 980.
    m_trailing = bytes.substr(bytes.size() - ar.Remaining());
    return true;
}

bool CTorokiMeigara::Store(std::string& bytes)
{
    CMsArchive ar(m_strPath, m_reporter);
    if (!Serialize(ar)) return false;
    bytes = ar.Bytes() + m_trailing;
    return true;
}

bool CTorokiMeigara::DataWrite()
{
    std::string folder, version;
    // Nothing is built or written when GetMSPath fails.
    if (!CDLJShareFunc().GetMSPath(folder, version)) return false;
    std::string bytes;
    return Store(bytes) && CMsArchive::WriteFileAtomic(m_strPath, bytes, m_reporter, "CTorokiMeigara::DataWrite");
}

bool CTorokiMeigara::Serialize(CMsArchive& ar)
{
    CDLJShareFunc share;
    // Written as it stands when storing, replaced by the file's number when loading.
    int32_t count = static_cast<int32_t>(m_groups.size());
    if (!share.SerializeData2(ar, m_nHeader) || !share.SerializeData2(ar, count)) return false;
    if (ar.IsLoading()) {
        // Each group takes at least 16 bytes, so with 100 bytes left a count above 6 is refused
        // before the vector grows.
        if (!ar.CheckCount(count, kMinGroupBytes, "CTorokiMeigara::DataRead")) return false;
        m_groups.assign(static_cast<size_t>(count), SGroup());
    }
    for (SGroup& group : m_groups)
        if (!SerializeGroup(ar, group)) return false;
    return true;
}

bool CTorokiMeigara::SerializeGroup(CMsArchive& ar, SGroup& group)
{
    CDLJShareFunc share;
    if (ar.IsStoring()) {
        // The block size is worked out afresh on every store, since added or cleared stocks change
        // it. The 8 covers K and M; each stock adds its length field and the bytes after it, so
        // two new records of 167 add 2 x 171 = 342.
        int64_t size = 8 + group.m_gomi.GetDataSize();
        for (const CSymbolZAJP3023& symbol : group.m_symbols) size += 4 + int64_t(symbol.FileLength());
        group.m_nSize = static_cast<int32_t>(size);
    }
    int32_t k = group.m_gomi.Count();
    int32_t m = static_cast<int32_t>(group.m_symbols.size());
    if (!group.m_name.SerializeText2(ar) || !share.SerializeData2(ar, group.m_nSize) ||
        !share.SerializeData2(ar, k) || !share.SerializeData2(ar, m))
        return false;
    if (ar.IsLoading()) {
        if (!ar.CheckCount(k, CGomiData2::kMinEntryBytes, "CTorokiMeigara::DataRead")) return false;
        group.m_gomi.Create(k);
    }
    // The list's entries lie between the counts and the stocks, so M is checked only after they
    // are read, against the bytes that are really left for stock records.
    if (!group.m_gomi.SerializeGomi2(ar)) return false;
    if (ar.IsLoading()) {
        if (!ar.CheckCount(m, CSymbolZAJP3023::kMinFileBytes, "CTorokiMeigara::DataRead")) return false;
        group.m_symbols.assign(static_cast<size_t>(m), CSymbolZAJP3023());
    }
    for (CSymbolZAJP3023& symbol : group.m_symbols)
        if (!symbol.SerializeSymbol2(ar)) return false;
    return true;
}

bool CTorokiMeigara::HasGroup(int group) const
{
    if (group >= 0 && group < GroupCount()) return true;
    // Groups count from 0 in the code and from 1 in the message.
    UserServices().MessageBox(zb::Sprintf("登録番号%dはデータファイルにありません(登録数:%d)。", group + 1, GroupCount()),
                              "", MB_OK | MB_ICONWARNING);
    return false;
}

int CTorokiMeigara::StockCount(int group) const
{
    return group >= 0 && group < GroupCount() ? static_cast<int>(m_groups[group].m_symbols.size()) : 0;
}

// The limit is tested before the duplicate, so a full group answers kRefused even for a code it
// already holds. The record is built apart and appended last; an unknown market therefore leaves
// the group unchanged.
int CTorokiMeigara::AddSymbol(int group, const std::string& code, const std::string& name, const std::string& market)
{
    if (group < 0 || group >= GroupCount()) return kRefused;
    std::vector<CSymbolZAJP3023>& symbols = m_groups[group].m_symbols;
    if (symbols.size() >= kMaxStocks) {
        UserServices().MessageBox(zb::Sprintf("登録できる銘柄数は%dです。これ以上は無視されます。", kMaxStocks), "",
                                  MB_OK | MB_ICONWARNING);
        return kRefused;
    }
    const int check = CheckNewSymbol(group, code);
    if (check != 1) return check < 0 ? kRefused : kPresent;
    CSymbolZAJP3023 symbol;
    symbol.SetCode(code);
    symbol.SetName(name);
    if (!symbol.SetMarket(market)) return kNoMarket;
    symbols.push_back(symbol);
    return kAdded;
}

// Codes are compared in their stored form, so two long codes that are cut to the same field bytes
// count as one.
int CTorokiMeigara::CheckNewSymbol(int group, const std::string& code) const
{
    if (code.empty() || group < 0 || group >= GroupCount()) return -1;
    for (const CSymbolZAJP3023& symbol : m_groups[group].m_symbols)
        if (symbol.HasCode(code)) return 0;
    return 1;
}

bool CTorokiMeigara::GetSymbol(int group, int n, std::string& code, std::string& name, std::string& market) const
{
    // StockCount gives 0 for a group that does not exist, so this one test covers both indexes. On
    // false the output strings are untouched.
    if (n < 0 || n >= StockCount(group)) return false;
    const CSymbolZAJP3023& symbol = m_groups[group].m_symbols[n];
    code = symbol.GetCode();
    name = symbol.GetName();
    market = symbol.GetMarket();
    return true;
}

// Only the stocks go; the group keeps its name and auxiliary list, and its index stays valid.
void CTorokiMeigara::ClearGroup(int group)
{
    if (group >= 0 && group < GroupCount()) m_groups[group].m_symbols.clear();
}
