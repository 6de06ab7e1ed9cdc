#include "app/model/ZembraxAppCore.h"

#include "platform/ProgramPaths.h"
#include "platform/ReplacingFile.h"
#include "platform/Text.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>

using zb::Sprintf;

namespace {

std::atomic<CZembraxAppCore*> g_core{nullptr};

// Puts a comma every three digits into the integer part of a formatted number: the digits
// that follow an optional sign and stop at the first other character.
std::string GroupDigits(const std::string& number)
{
    const size_t start = !number.empty() && (number[0] == '-' || number[0] == '+') ? 1 : 0;
    size_t end = start;
    while (end < number.size() && number[end] >= '0' && number[end] <= '9')
        ++end;
    std::string out = number.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        out += number[i];
        const size_t left = end - i - 1;
        if (left > 0 && left % 3 == 0)
            out += ',';
    }
    return out + number.substr(end);
}

// Drops trailing zeros of the fraction, and the point when nothing is left after it.
std::string TrimFraction(std::string s)
{
    if (s.find('.') == std::string::npos)
        return s;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// The whole value with its fraction to `significant` significant digits (as "%g" shows a
// fraction), trailing zeros dropped; no fraction when it is 0. Rounding carries into the
// integer part, and the integer part keeps every digit.
std::string FormatWithFraction(double value, int significant)
{
    if (!std::isfinite(value))
        return Sprintf("%g", value);
    if (value == 0)
        return "0";
    const double frac = value - std::trunc(value);
    if (frac == 0)
        return Sprintf("%.0f", value);
    int decimals = significant - 1 - static_cast<int>(std::floor(std::log10(std::fabs(frac))));
    decimals = std::clamp(decimals, 0, 340);
    return TrimFraction(Sprintf("%.*f", decimals, value));
}

// The value read back from eight significant digits (prices and ratios carry no more), but
// never from fewer digits than its integer part and the shown fraction need.
double Rounded(double value, int fractionDigits)
{
    if (!std::isfinite(value))
        return value;
    const double magnitude = std::fabs(value);
    const int intDigits = magnitude >= 1 ? static_cast<int>(std::floor(std::log10(magnitude))) + 1 : 0;
    const int significant = std::clamp(intDigits + fractionDigits, 8, 17);
    return std::strtod(Sprintf("%.*g", significant, value).c_str(), nullptr);
}

// "-0" is 0.
std::string NoNegativeZero(std::string s)
{
    if (s.find_first_not_of("-0.,") == std::string::npos && s.front() == '-')
        s.erase(0, 1);
    return s;
}

} // namespace

CZembraxAppCore* GetAppCore() { return g_core.load(); }
void SetAppCore(CZembraxAppCore* core) { g_core.store(core); }

CZembraxAppCore::CZembraxAppCore()
    : m_strAppDir(ProgramFolder()),
      m_strMdbPath(m_strAppDir + "Zembrax" + m_strMarket + ".mdb"),
      m_strHistDir(m_strAppDir + "HistDB" + m_strMarket),
      m_strVersion(MakeVersionText(kVersionParts))
{
}

CZembraxAppCore::~CZembraxAppCore()
{
    CZembraxAppCore* self = this;
    g_core.compare_exchange_strong(self, nullptr);
}

int CZembraxAppCore::RemoveStaleTemporaries() const
{
    namespace fs = std::filesystem;
    std::vector<std::string> folders = {m_strAppDir, fs::path(ProfilePath()).parent_path().string(),
                                        m_strAppDir + "chart"};
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_strAppDir + "chart", ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            folders.push_back(entry.path().string());
    int removed = 0;
    for (const std::string& folder : folders)
        removed += CReplacingFile::RemoveStale(folder);
    return removed;
}

// The parts major, minor, build and revision become major "." minor, then the build as a
// letter (1 = "a" ... 26 = "z"), then "β" and the revision when it is 1 to 99.
std::string CZembraxAppCore::MakeVersionText(const std::string& parts)
{
    std::string p[4];
    size_t pos = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t comma = parts.find(',', pos);
        if (comma == std::string::npos)
            return "0.99";
        p[i] = parts.substr(pos, comma - pos);
        pos = comma + 1;
    }
    p[3] = parts.substr(pos);
    std::string text = p[0] + "." + p[1];
    const int build = std::atoi(p[2].c_str());
    if (build >= 1 && build <= 26)
        text += static_cast<char>('a' + build - 1);
    const int revision = std::atoi(p[3].c_str());
    if (revision >= 1 && revision <= 99)
        text += "β" + std::to_string(revision);
    return text;
}

std::string CZembraxAppCore::AddComma(int32_t value) { return GroupDigits(Sprintf("%d", value)); }

std::string CZembraxAppCore::AddComma64(int64_t value)
{
    return GroupDigits(Sprintf("%lld", static_cast<long long>(value)));
}

std::string CZembraxAppCore::AddCommaU64(uint64_t value)
{
    return GroupDigits(Sprintf("%llu", static_cast<unsigned long long>(value)));
}

std::string CZembraxAppCore::AddCommaDbl(double value) { return GroupDigits(FormatWithFraction(value, 6)); }

std::string CZembraxAppCore::AddCommaFmt(double value, const std::string& fmt)
{
    if (fmt == "%.0f")
        return NoNegativeZero(GroupDigits(Sprintf("%.0f", value)));
    // Only the precision and the kind of a single floating conversion are taken from the
    // caller's format; the text itself is never used as a format.
    static const std::regex conversion(R"(^%[-+ #0]*[0-9]*(?:\.([0-9]*))?([fFeEgG])$)");
    std::smatch m;
    const bool valid = std::regex_match(fmt, m, conversion);
    const char kind = valid ? m[2].str()[0] : 'g';
    const int precision = valid && fmt.find('.') != std::string::npos ? std::atoi(m[1].str().c_str()) : 6;
    const bool fixed = kind == 'f' || kind == 'F';
    const int fractionDigits = fixed ? precision : kind == 'e' || kind == 'E' ? precision + 1 : std::max(precision, 1);
    const double v = Rounded(value, fractionDigits);
    if (fixed)
        return GroupDigits(Sprintf("%.*f", std::min(precision, 340), v));
    return GroupDigits(FormatWithFraction(v, fractionDigits));
}

std::string CZembraxAppCore::PadLeft(int width, const std::string& text)
{
    const size_t len = zb::Cp932Length(text);
    if (width > 0 && len < static_cast<size_t>(width))
        return std::string(static_cast<size_t>(width) - len, ' ') + text;
    return text;
}
