#pragma once
// The headline window's page: one section per selected news site with the site's latest
// items, drawn grey when the item was already listed in the previous cycle. Every scraped
// text is escaped into the page, and an item links only to an absolute http or https address;
// the page carries no script.

#include "core/VornHttpSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class CExtraDataBuf;

class CDaytimePage {
public:
    // Bits of the source mask (the settings dialog's check boxes).
    static constexpr uint32_t kQuotes = 0x001;
    static constexpr uint32_t kNikkei = 0x002;
    static constexpr uint32_t kMainichi = 0x004;
    static constexpr uint32_t kAsahi = 0x008;
    static constexpr uint32_t kJiji = 0x010;   // kept in the mask only
    static constexpr uint32_t kYomiuri = 0x020;
    static constexpr uint32_t kMsn = 0x040;    // kept in the mask only
    static constexpr uint32_t kSankei = 0x080;
    static constexpr uint32_t kYahoo = 0x100;
    static constexpr uint32_t kAllSources = 0x1FF;

    // The news sites in the order of their lists and sections.
    static constexpr int kSites = 6;
    struct SSite {
        uint32_t bit;
        const char* title;
        std::string CVornHttpSettings::*origin;
        const char* listPath;   // the site's own list page, which the section title links to
    };
    static const std::array<SSite, kSites> kSiteTable;

    // The page the window opens with, before the first page is built: empty, titled "Head Lines".
    static const char* StartPage();

    using Lists = std::array<CExtraDataBuf*, kSites>;
    static std::string BuildPage(uint32_t mask, const Lists& lists);
    // The items of one list, one line each.
    static std::string ListHtml(CExtraDataBuf& list);
    // Only absolute http and https addresses become links.
    static bool IsWebLink(std::string_view address);
};
