/*
 * Switches the board's live mode on and off and carries feed values into the board entries.
 * OnRss2Start creates the client in the document and advises the stocks of the page on show,
 * giving each record its tile number and item kind. The client then calls OnRssAdvData with a
 * record number; the tile is turned into a board entry, and ApplyValue stores the value by its
 * kind and asks the view for redraws, flashes and chart updates. The client's existence is itself
 * the mode flag. Tile numbers count within the current page, so after a page change RestartForPage
 * has to run.
 */
#include "board/model/RssBord.h"

#include "app/model/DecimalText.h"
#include "app/model/ZembraxAppCore.h"
#include "board/model/BordLayout.h"
#include "board/model/ZembraxDocData.h"
#include "core/ErrorReporter.h"
#include "platform/Text.h"
#include "platform/UserServices.h"

#include <algorithm>
#include <array>

namespace {

const char* const kRssTitle = "日中モード(RSS)";

// The sixteen items advised for every stock, in advise order, with their kinds.
struct SItemKind {
    const char* pszName;
    int nKind;
};
// The names are what the feed is asked for, so they must stay exactly as written, full-width
// digits included. The kinds are the numbers ApplyValue switches on; 14 has no case there, so that
// value changes no board entry in it.
constexpr std::array<SItemKind, 16> kItems = {{
    {"現在値", 1}, {"始値", 2}, {"高値", 3}, {"安値", 4}, {"出来高", 5}, {"前日比", 6}, {"前日比率", 7},
    {"前日終値", 14}, {"現在日付", 8}, {"前日日付", 15}, {"更新時刻", 9}, {"現在値時刻", 18},
    {"最良売気配値１", 10}, {"最良売気配数量１", 11}, {"最良買気配値１", 12}, {"最良買気配数量１", 13},
}};

// Works byte by byte, so pszChars may hold only single-byte characters.
std::string Without(std::string text, const char* pszChars)
{
    std::erase_if(text, [pszChars](char c) { return std::string_view(pszChars).find(c) != std::string_view::npos; });
    return text;
}

// Dates come as "2020/01/15" or "2020-01-15"; read with the program's fixed parser.
std::string SlashDate(std::string text)
{
    std::replace(text.begin(), text.end(), '-', '/');
    return text;
}

// The result tells whether the field really changed; ApplyValue uses it to spare the redraw when a
// value is repeated.
template <typename T>
bool Store(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

// Null without an application core; the client then falls back on a reporter of its own, and other
// users must test the pointer.
CErrorReporter* Reporter()
{
    CZembraxAppCore* pCore = GetAppCore();
    return pCore ? &pCore->m_errReporter : nullptr;
}

} // namespace

CRssBord::CRssBord(CZembraxDocData& doc, IRssBordView& view, zb::dde::Dispatcher post)
    : m_doc(doc), m_view(view), m_post(std::move(post))
{
}

CRssBord::~CRssBord()
{
    // The document owns the client, which may outlive this object, so its pointer back is cut
    // here.
    if (m_doc.m_pRSS)
        m_doc.m_pRSS->SetOwner(nullptr);
}

bool CRssBord::IsLive() const
{
    return m_doc.m_pRSS != nullptr;
}

bool CRssBord::IsIndexCode(const std::string& strCode) const
{
    const CZembraxAppCore* pCore = GetAppCore();
    if (!pCore)
        return strCode == "NIKKEI_AVE" || strCode == "TOPIX" || strCode == "JASDAQ";
    return strCode == pCore->m_strNikkeiCode || strCode == pCore->m_strTopixCode || strCode == pCore->m_strJasdaqCode;
}

// Ends the mode without touching the entries, so prices already received stay on the board.
void CRssBord::Abandon()
{
    m_doc.m_pRSS.reset();
    m_doc.m_strBordTitle.clear();
    m_view.InvalidateBord();
}

void CRssBord::OnRss2Start()
{
    // With a client present the command means off.
    if (m_doc.m_pRSS) {
        Abandon();
        return;
    }
    m_doc.m_pRSS = std::make_unique<CRSS2>(Reporter(), m_post);
    CRSS2& rss = *m_doc.m_pRSS;
    rss.SetOwner(this);

    std::vector<int> advised;
    bool bVisited = false;
    for (int t = 0; t < CBordLayout::kTiles; ++t) {
        const int nEntry = CBordLayout::EntryOfTile(m_doc.m_nPage, t);
        if (nEntry >= CZembraxDocData::kMaxEntries)
            break;
        const CDownData& entry = m_doc.m_BordData[static_cast<size_t>(nEntry)];
        if (entry.m_code.empty())
            break;   // stocks behind a gap are not advised
        // Set before the topic test: a page whose stocks all lack a topic does not bring up the
        // message below, and the mode goes on with nothing advised.
        bVisited = true;
        const std::string strTopic = CRSS2::MakeTopic(entry.m_code, entry.m_market);
        if (strTopic.empty()) {
            if (CErrorReporter* pErr = Reporter())
                pErr->Report(ZB_HERE, "CZembraxView::OnRss2Start",
                             zb::Sprintf("code:%s, i:%d", entry.m_code.c_str(), t), false);
            continue;
        }
        for (const SItemKind& item : kItems) {
            if (!rss.DoTransaction(strTopic, item.pszName, t, item.nKind)) {
                // One refused item gives up the whole start. Abandon destroys the client that rss
                // refers to, so the method must return at once.
                Abandon();
                return;
            }
        }
        advised.push_back(nEntry);
    }
    if (!bVisited) {
        UserServices().MessageBox("RSSで取得できる銘柄がボード上にありません", "", MB_OK);
        Abandon();
        return;
    }
    // Only once every advise started do the tiles drop their old values, so that an abandoned
    // start leaves the board as it was.
    for (int nEntry : advised) {
        CDownData& entry = m_doc.m_BordData[static_cast<size_t>(nEntry)];
        entry.m_strDateTime.clear();
        // A zero opening price makes a stock count as not yet traded in IsPreTrade, and a zero
        // current price makes the first real price count as a change.
        entry.m_valend = 0;
        entry.m_valstart = 0;
    }
    m_doc.m_strBordTitle = kRssTitle;
    m_view.InvalidateBord();
}

void CRssBord::RestartForPage()
{
    if (!m_doc.m_pRSS)
        return;
    // The client goes first, because OnRss2Start would otherwise take the call as switching off.
    // If the new page shows no stock, the mode ends with the message there.
    m_doc.m_pRSS.reset();
    OnRss2Start();
}

int CRssBord::TimeOfText(const std::string& strTime)
{
    // "*9:05" becomes "905" and gives 905, so a marked time compares like an unmarked one.
    return zb::AtoiClassic(Without(strTime, "*: "));
}

bool CRssBord::IsPreTrade(bool bIndex, double dOpen, int nUpdateTime, int nPriceTime)
{
    if (bIndex)
        return false;
    if (dOpen == 0)
        return true;
    // Covers the afternoon restart: an update at 12:31 with the last price at 11:00 is true (1231
    // and 1100), with the last price at 11:30 it is false.
    return nUpdateTime >= 1201 && nUpdateTime <= 1510 && nPriceTime < 1101;
}

int CRssBord::OnRssAdvData(int i)
{
    if (!m_doc.m_pRSS || i < 0 || static_cast<size_t>(i) >= m_doc.m_pRSS->m_vecItem.size())
        return 1;
    const SRSSItem& item = m_doc.m_pRSS->m_vecItem[static_cast<size_t>(i)];
    if (item.nUser1 < 0 || item.nUser1 >= CBordLayout::kTiles)
        return 1;
    const int nEntry = CBordLayout::EntryOfTile(m_doc.m_nPage, item.nUser1);
    // An empty text is dropped here, since as a number it would wipe out a good price.
    if (nEntry >= CZembraxDocData::kMaxEntries || item.strValue.empty())
        return 1;
    return ApplyValue(item, nEntry);
}

int CRssBord::ApplyValue(const SRSSItem& item, int nEntry)
{
    CDownData& entry = m_doc.m_BordData[static_cast<size_t>(nEntry)];
    const int t = item.nUser1;
    const std::string& strValue = item.strValue;
    const bool bIndex = IsIndexCode(entry.m_code);
    // For kind 9 the arriving text is itself the update time; for the others the entry's stored
    // text serves. This and bPreTrade are worked out before the switch, so they see the entry as
    // it was before this value.
    const int nUpdate = TimeOfText(item.nUser2 == 9 ? strValue : entry.m_strDateTime);
    const bool bPreTrade =
        IsPreTrade(bIndex, entry.m_valstart, nUpdate, TimeOfText(m_doc.RSSGetItemStr(item.hConv, 18)));
    bool bChanged = false;

    auto flash = [&] {
        if (entry.m_nTick != 0)
            m_view.StartTickTimer(t);
    };
    // The leading star marks a time shown while no trade has taken place; TimeOfText ignores it.
    auto timeText = [&] {
        bChanged = Store(entry.m_strDateTime, bPreTrade ? "*" + strValue : strValue);
    };

    switch (item.nUser2) {
    case 1: {
        const double dNew = zb::AtofClassic(strValue);
        if (dNew != entry.m_valend) {
            if (dNew > 0)
                entry.m_strDateTime = Without(entry.m_strDateTime, "*");
            // The direction needs the old price, so it is set before the overwrite: 1000 to 998
            // gives -1, 998 to 1000 gives 1. It must also precede flash, which does nothing while
            // the tick is 0.
            entry.m_nTick = entry.m_valend > dNew ? -1 : 1;
            entry.m_valend = dNew;
            bChanged = true;
            flash();
        }
        break;
    }
    case 2: bChanged = Store(entry.m_valstart, zb::AtofClassic(strValue)); break;
    case 3: bChanged = Store(entry.m_valhight, zb::AtofClassic(strValue)); break;
    case 4: bChanged = Store(entry.m_vallow, zb::AtofClassic(strValue)); break;
    case 6: bChanged = Store(entry.m_diff, zb::AtofClassic(strValue)); break;
    case 7: bChanged = Store(entry.m_ratio, zb::AtofClassic(strValue)); break;
    case 5: bChanged = Store(entry.m_sell, zb::Atoi64Classic(strValue)); break;
    case 8: {
        const CDateTime date = CDateTime::Parse(SlashDate(strValue));
        if (date.IsValid()) {
            entry.m_date = date;
            bChanged = true;
        }
        break;
    }
    case 9:
        if (bIndex)
            bChanged = Store(entry.m_strDateTime, strValue);
        else
            timeText();
        break;
    case 18:
        // Leaves before the redraw: an index takes its time from kind 9 alone.
        if (bIndex)
            return 0;
        timeText();
        break;
    case 10:
    case 11:
    case 12:
    case 13:
        // Quotes reach the entry only before the first trade; afterwards the current price rules.
        // The old star is removed before the new one is added, so repeated quotes never pile up
        // stars.
        if (!bIndex && bPreTrade && m_doc.RSSSetPrice(item.hConv, nEntry)) {
            entry.m_strDateTime = "*" + Without(entry.m_strDateTime, "*");
            bChanged = true;
            flash();
        }
        break;
    case 15:
        // Used only while there is no price: the time field then shows the day, "01/15" from
        // "2020/01/15".
        if (!bIndex && entry.m_valend == 0) {
            const std::string strDate = SlashDate(strValue);
            const CDateTime date = CDateTime::Parse(strDate);
            if (date.IsValid()) {
                entry.m_date = date;
                entry.m_strDateTime = strDate.size() > 5 ? strDate.substr(strDate.size() - 5) : strDate;
                bChanged = true;
            }
        }
        break;
    default:
        break;
    }
    if (bChanged)
        m_view.InvalidateTile(t);
    // Independent of bChanged: a repeated current price still goes to the charts, as do the ask
    // and bid prices (10 and 12) before trading.
    if (item.nUser2 == 1 || (bPreTrade && (item.nUser2 == 10 || item.nUser2 == 12)))
        m_view.RSSUpdateChart(nEntry);
    return 1;
}

int CRssBord::OnRssAllReceived(int)
{
    // Nothing is left to do, as each value was applied when it arrived.
    return 1;
}

void CRssBord::OnRssDisconnected()
{
    UserServices().MessageBox("RSSが切断されました", "", MB_OK);
    // Destroys the client that is making this call, which is allowed only because the call comes
    // from a queued event.
    Abandon();
}

void CRssBord::OnTimer(int nTimer)
{
    // Timer 10003 belongs to tile 3; other numbers are ignored. The entry is looked up on the page
    // on show now, which may differ from the one that started the timer.
    const int t = nTimer - kTickTimerBase;
    if (t < 0 || t >= CBordLayout::kTiles)
        return;
    const int nEntry = CBordLayout::EntryOfTile(m_doc.m_nPage, t);
    if (nEntry < CZembraxDocData::kMaxEntries)
        m_doc.m_BordData[static_cast<size_t>(nEntry)].m_nTick = 0;
    m_view.InvalidateTile(t);
}
