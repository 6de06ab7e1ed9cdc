/*
 * Moves stock lists between the board, a vector of CDownData held by reference, and the tool's
 * files. Each direction finds the tool's folder and version, lets Target turn the kind and number
 * into a file and an index, and picks one of three file classes; CollectStocks and WriteStocks are
 * templates so that one body serves all three. Reading runs through ReadStocks and PlaceOnBord,
 * writing through BordStocks, WriteStocks and WriteReport. The board is filled from the front
 * without gaps, so its first empty code marks its end in both directions.
 */
#include "collect/DLJExchange.h"

#include "collect/DLJShareFunc.h"
#include "collect/SymbolZAJP3023.h"
#include "collect/TorokiMeigara.h"
#include "collect/ZAJP3023Dat2.h"
#include "core/ErrorReporter.h"
#include "db/DaoCode.h"
#include "db/DownData.h"
#include "platform/DbException.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <algorithm>

namespace {

// The registered-stock file and the board file name their group and page operations apart.
bool HasIndex(const CTorokiMeigara& file, int group) { return file.HasGroup(group); }
// Overload resolution prefers the plain function above for CTorokiMeigara, so this template serves
// the board files, whose page count is the constant kPages.
template <class TFile>
bool HasIndex(const TFile&, int page) { return page >= 0 && page < TFile::kPages; }
void ClearIndex(CTorokiMeigara& file, int group) { file.ClearGroup(group); }
template <class TFile>
void ClearIndex(TFile& file, int page) { file.ClearPage(page); }

} // namespace

// Kind 2 with n = 3 gives page (2 - 1) * 10 + 3 - 1 = 12 of the board file; kind 6 with my-page 2
// and n = 3 gives group 2 of ESJP9100.dat2. Only the kind is judged here: whether the index exists
// is asked of the file by HasIndex.
CDLJExchange::STarget CDLJExchange::Target(int nKind, int n, int nMyPage, int nMajor)
{
    STarget target;
    if (nKind == kKindRegist || nKind == kKindMyPage) {
        target.m_bValid = true;
        target.m_bRegistFile = true;
        target.m_strFile = nKind == kKindRegist ? "ESJP3005.dat2" : "ESJP9" + std::to_string(nMyPage - 1) + "00.dat2";
        target.m_nIndex = n - 1;
        return target;
    }
    target.m_strFile = "ZAJP3023.dat2";
    target.m_nIndex = (nKind - 1) * 10 + n - 1;
    target.m_bSecondFormat = nMajor > 5;
    target.m_bValid = nKind >= 1 && nKind <= 5 && (nKind <= 3 || target.m_bSecondFormat);
    return target;
}

CDLJExchange::CDLJExchange(std::vector<CDownData>& bord, int& nCount, CErrorReporter& reporter)
    : m_bord(bord), m_nCount(nCount), m_reporter(reporter)
{
}

// ---- tool to board -------------------------------------------------------------------------

template <class TFile>
bool CDLJExchange::CollectStocks(TFile& file, int nIndex, int nLimit, std::vector<SStock>& stocks)
{
    // The index is looked at only after a successful read.
    if (!file.DataRead() || !HasIndex(file, nIndex))
        return false;
    const int nStocks = file.StockCount(nIndex);
    const int nTaken = std::min(nStocks, nLimit);
    for (int m = 0; m < nTaken; ++m) {
        SStock stock;
        // One unreadable stock fails the whole list; ReadFromMS then returns before the board is
        // touched, so the stocks collected so far are simply dropped.
        if (!file.GetSymbol(nIndex, m, stock.m_code, stock.m_name, stock.m_market))
            return false;
        stocks.push_back(std::move(stock));
    }
    if (nStocks > nTaken)
        UserServices().MessageBox(zb::Sprintf("登録されている%d銘柄のうち、読み込めるのは%d銘柄までです。\n"
                                              "残りの%d銘柄は読み込みませんでした。",
                                              nStocks, nTaken, nStocks - nTaken),
                                  "", MB_OK | MB_ICONWARNING);
    return true;
}

bool CDLJExchange::ReadStocks(const STarget& target, const std::string& folder, const std::string& version,
                              std::vector<SStock>& stocks)
{
    if (target.m_bRegistFile) {
        CTorokiMeigara file(folder + "/" + target.m_strFile, version, m_reporter);
        return CollectStocks(file, target.m_nIndex, CTorokiMeigara::kMaxStocks, stocks);
    }
    if (target.m_bSecondFormat) {
        CZAJP3023Dat2_600 file(m_reporter);
        return CollectStocks(file, target.m_nIndex, file.Capacity(target.m_nIndex), stocks);
    }
    CZAJP3023Dat2_2 file(m_reporter);
    return CollectStocks(file, target.m_nIndex, file.Capacity(target.m_nIndex), stocks);
}

// The result is both the number of stocks on the board and the place of the next one: with codes
// in entries 0 to 2 and none in entry 3 it is 3. A full board gives the number of entries.
int CDLJExchange::FirstEmptyEntry() const
{
    const int nEntries = std::min<int>(kBordEntries, static_cast<int>(m_bord.size()));
    for (int n = 0; n < nEntries; ++n) {
        if (m_bord[n].m_code.empty())
            return n;
    }
    return nEntries;
}

void CDLJExchange::PlaceOnBord(const std::vector<SStock>& stocks)
{
    // Entries are cleared in place, so the vector keeps its size and later entries can be written
    // by index.
    if (m_nMethod == kOverwrite) {
        for (CDownData& entry : m_bord)
            entry.Clear();
    }
    int nNext = FirstEmptyEntry();
    try {
        CDaoCode code;
        code.m_strFilter = "code = codeParam";
        for (const SStock& stock : stocks) {
            // The search covers just the filled entries, which include those placed earlier in
            // this loop, so a code already on the board or listed twice is placed once.
            const auto end = m_bord.begin() + nNext;
            if (nNext >= kBordEntries ||
                std::any_of(m_bord.begin(), end, [&](const CDownData& e) { return e.m_code == stock.m_code; }))
                continue;
            code.m_codeParam = stock.m_code;
            // One recordset serves the whole list: the first stock opens it, later ones run it
            // again with the new m_codeParam.
            if (code.IsOpen())
                code.Requery();
            else
                code.Open(CDaoRecordset::dbOpenSnapshot);
            // A code that table code does not hold takes no entry. nNext moves on only when an
            // entry is filled, which keeps the board free of gaps.
            if (code.IsEOF())
                continue;
            m_bord[nNext++].SetFromCode(code);
        }
    } catch (const CDaoException& e) {
        m_reporter.ReportDaoException(&e, ZB_HERE, "CDLJExchange::PlaceOnBord", "");
    }
}

bool CDLJExchange::ReadFromMS(int n)
{
    std::string folder, version;
    if (!CDLJShareFunc().GetMSPath(folder, version))
        return false;
    const STarget target = Target(m_nKind, n, m_nMyPage, CDLJShareFunc::MajorVersion(version));
    std::vector<SStock> stocks;
    if (!target.m_bValid || !ReadStocks(target, folder, version, stocks))
        return false;
    // Up to this call the tool's files are only read, so the returns above leave the board, its
    // count and m_bChanged as they were.
    PlaceOnBord(stocks);
    m_bChanged = true;
    // Counted anew from the board, since PlaceOnBord may have passed over some of the stocks.
    m_nCount = FirstEmptyEntry();
    if (m_fnShowFirstPage)
        m_fnShowFirstPage();
    return true;
}

// ---- board to tool -------------------------------------------------------------------------

// The board's stocks up to the first empty entry, without the index codes; a stock whose market
// the tool has no code for is set aside in m_skipped.
std::vector<CDLJExchange::SStock> CDLJExchange::BordStocks()
{
    std::vector<SStock> stocks;
    const int nEntries = std::min<int>(m_nCount, static_cast<int>(m_bord.size()));
    for (int n = 0; n < nEntries; ++n) {
        const CDownData& entry = m_bord[n];
        if (entry.m_code.empty())
            break;
        // Index codes are dropped without entering m_skipped, so the report does not mention them.
        if (std::find(m_indexCodes.begin(), m_indexCodes.end(), entry.m_code) != m_indexCodes.end())
            continue;
        SStock stock{entry.m_code, entry.m_name, entry.m_market};
        if (CSymbolZAJP3023::MarketCode(entry.m_market) == 0)
            m_skipped.push_back(std::move(stock));
        else
            stocks.push_back(std::move(stock));
    }
    return stocks;
}

// Works on the loaded file object and calls DataWrite only when at least one stock was added. The
// result tells WriteToMS which message to show.
template <class TFile>
int CDLJExchange::WriteStocks(TFile& file, int nIndex, const std::vector<SStock>& stocks)
{
    if (!file.DataRead() || !HasIndex(file, nIndex))
        return kNotRead;
    // This must come before ClearIndex: with nothing to write, an overwrite would otherwise empty
    // the group or page.
    if (stocks.empty())
        return kNothingAdded;
    if (m_nMethod == kOverwrite)
        ClearIndex(file, nIndex);
    // A stock that is already present is passed over without being counted. Another result than
    // kAdded or kPresent ends the loop, yet the stocks added before it are still written.
    for (const SStock& stock : stocks) {
        const int nResult = file.AddSymbol(nIndex, stock.m_code, stock.m_name, stock.m_market);
        if (nResult == TFile::kAdded)
            ++m_nAdded;
        else if (nResult != TFile::kPresent)
            break;   // the limit, after its message
    }
    if (m_nAdded == 0)
        return kNothingAdded;
    return file.DataWrite() ? kWritten : kWriteFailed;
}

int CDLJExchange::WriteToMS(int n)
{
    // Reset before the first return, so that a failed call does not show the results of the one
    // before.
    m_nAdded = 0;
    m_skipped.clear();
    std::string folder, version;
    if (!CDLJShareFunc().GetMSPath(folder, version))
        return kNotRead;
    const STarget target = Target(m_nKind, n, m_nMyPage, CDLJShareFunc::MajorVersion(version));
    if (!target.m_bValid)
        return kNotRead;
    // Also fills m_skipped, which WriteReport lists, so it has to run before the report is built.
    const std::vector<SStock> stocks = BordStocks();
    int nResult = kNotRead;
    if (target.m_bRegistFile) {
        CTorokiMeigara file(folder + "/" + target.m_strFile, version, m_reporter);
        nResult = WriteStocks(file, target.m_nIndex, stocks);
    } else if (target.m_bSecondFormat) {
        CZAJP3023Dat2_600 file(m_reporter);
        nResult = WriteStocks(file, target.m_nIndex, stocks);
    } else {
        CZAJP3023Dat2_2 file(m_reporter);
        nResult = WriteStocks(file, target.m_nIndex, stocks);
    }
    if (nResult != kNotRead)
        UserServices().MessageBox(WriteReport(nResult), "銘柄の登録", MB_OK);
    return nResult;
}

// Names at most kSkippedShown stocks but counts them all: with 25 skipped, the heading says 25, 20
// are named and "..." follows.
std::string CDLJExchange::WriteReport(int nResult) const
{
    std::string text = nResult == kWritten        ? "データを追加しました。"
                       : nResult == kWriteFailed ? "データの追加に失敗しました。"
                                                 : "追加できる銘柄がありませんでした。";
    if (nResult == kWritten)
        text += zb::Sprintf("\n(%d銘柄を登録しました)", m_nAdded);
    if (!m_skipped.empty()) {
        text += zb::Sprintf("\n\nMarketSpeedに無い市場の%d銘柄は登録しませんでした:", static_cast<int>(m_skipped.size()));
        const size_t nShown = std::min<size_t>(m_skipped.size(), kSkippedShown);
        for (size_t i = 0; i < nShown; ++i)
            text += "\n" + m_skipped[i].m_code + " " + m_skipped[i].m_name + " (" + m_skipped[i].m_market + ")";
        if (m_skipped.size() > nShown)
            text += "\n...";
    }
    return text;
}
