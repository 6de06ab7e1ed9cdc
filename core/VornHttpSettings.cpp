/*
 * Matches addresses against origins and reads replacement origins from the profile. IsLocalOrigin
 * splits both sides into parts and compares those, while IsUnder works on the raw text, because
 * its base may carry a path. ReadOrigins overwrites a built-in origin only after the new value has
 * passed its checks, so a refused value leaves the settings as they were.
 */
#include "core/VornHttpSettings.h"

#include "core/ErrorReporter.h"
#include "platform/ProfileStore.h"
#include "platform/inet/InetRequest.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool SameOrigin(const zb::CUrlParts& a, const zb::CUrlParts& b)
{
    return a.scheme == b.scheme && Lower(a.host) == Lower(b.host) && a.port == b.port;
}

} // namespace

bool CVornHttpSettings::IsLocalOrigin(const std::string& url) const
{
    zb::CUrlParts parts;
    if (!zb::SplitHttpUrl(url, parts))
        return false;
    // The path of `url` plays no part. An entry that cannot be split matches nothing, and an empty
    // list gives false.
    return std::any_of(localOrigins.begin(), localOrigins.end(), [&](const std::string& origin) {
        zb::CUrlParts local;
        return zb::SplitHttpUrl(origin, local) && SameOrigin(parts, local);
    });
}

void CVornHttpSettings::ReadOrigins(const CProfileStore& store, CErrorReporter& reporter)
{
    const std::pair<const char*, std::string*> origins[] = {
        {"Maker", &strMakerOrigin},           {"Portal", &strPortalOrigin},
        {"History", &strHistoryOrigin},       {"Stocks", &strStocksOrigin},
        {"Exchange", &strExchangeOrigin},     {"Newspaper", &strNewspaperOrigin},
        {"NewsNikkei", &strNewsNikkeiOrigin}, {"NewsMainichi", &strNewsMainichiOrigin},
        {"NewsAsahi", &strNewsAsahiOrigin},   {"NewsYomiuri", &strNewsYomiuriOrigin},
        {"NewsSankei", &strNewsSankeiOrigin}, {"NewsYahoo", &strNewsYahooOrigin},
    };
    for (const auto& [key, target] : origins) {
        if (!store.HasValue(kServicesSection, key)) continue;
        std::string value = store.GetString(kServicesSection, key, "");
        if (!value.empty() && value.back() == '/') value.pop_back();
        zb::CUrlParts parts;
        // The raw text is searched as well, so a user name, query or fragment is refused however
        // SplitHttpUrl divides the value.
        const bool origin = zb::SplitHttpUrl(value, parts) && (parts.object.empty() || parts.object == "/")
                            && value.find_first_of("@#?") == std::string::npos;
        if (!origin) {
            reporter.Report(ZB_HERE, "CVornHttpSettings::ReadOrigins",
                            std::string("[") + kServicesSection + "] " + key + "=" + value
                                + " はhttp(s)のオリジン（http://host:port）ではないため使いません",
                            false);
            continue;
        }
        *target = value;
    }
}

CVornHttpSettings& CVornHttpSettings::Current()
{
    static CVornHttpSettings settings;
    return settings;
}

bool CVornHttpSettings::IsUnder(const std::string& url, const std::string& base)
{
    std::string root = base;
    while (!root.empty() && root.back() == '/') root.pop_back();
    if (root.empty() || url.size() < root.size()) return false;
    // Scheme and host compare without case, the path as it stands.
    const size_t hostEnd = root.find('/', root.find("://") == std::string::npos ? 0 : root.find("://") + 3);
    const size_t fold = hostEnd == std::string::npos ? root.size() : hostEnd;
    for (size_t i = 0; i < root.size(); ++i) {
        const auto a = static_cast<unsigned char>(url[i]);
        const auto b = static_cast<unsigned char>(root[i]);
        if (i < fold ? std::tolower(a) != std::tolower(b) : a != b) return false;
    }
    if (url.size() == root.size()) return true;
    // Stops a longer name from passing as the base: "/finance?q=1" lies under "/finance",
    // "/finances" does not.
    const char next = url[root.size()];
    return next == '/' || next == '?' || next == '#';
}
