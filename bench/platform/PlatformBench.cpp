// Figures of the platform services on the hot paths: converting downloaded CP932 pages,
// measuring and cutting texts, parsing and formatting dates, and writing the profile.
#include "platform/DateTime.h"
#include "platform/ProfileStore.h"
#include "platform/Text.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

double Seconds(std::chrono::steady_clock::time_point start)
{
    // Callers pass this straight to printf, so the clock is read before the line is formatted.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main()
{
    using clock = std::chrono::steady_clock;

    // A 1 MB page of mixed Japanese and markup.
    std::string utf8;
    // Whole lines are appended until 1,048,576 bytes are reached, so the page ends slightly above
    // 1 MB and never inside a character.
    while (utf8.size() < 1 << 20)
        utf8 += "<td class=\"price\">トヨタ自動車 7203 東証プライム 2,345.5</td>\n";
    // Converted before the clock starts, so the first figure covers decoding alone.
    const std::string cp932 = zb::Utf8ToCp932(utf8);
    auto t = clock::now();
    // Gathers the result sizes of the loops below; because it decides the exit status, the
    // compiler can't discard the conversions as unused.
    size_t total = 0;
    for (int i = 0; i < 20; ++i)
        total += zb::Cp932ToUtf8(cp932).size();
    // The rate counts input bytes in millions, here CP932 and in the next test UTF-8. The same
    // Japanese text is longer in UTF-8, so the two rates don't compare directly.
    std::printf("Cp932ToUtf8: %.1f MB/s (%zu bytes)\n", 20.0 * cp932.size() / 1e6 / Seconds(t), total);
    t = clock::now();
    for (int i = 0; i < 20; ++i)
        total += zb::Utf8ToCp932(utf8).size();
    std::printf("Utf8ToCp932: %.1f MB/s\n", 20.0 * utf8.size() / 1e6 / Seconds(t));

    t = clock::now();
    const int names = 200000;
    for (int i = 0; i < names; ++i)
        total += zb::CutCp932("トヨタ自動車株式会社 普通株式", 20).size();
    std::printf("CutCp932 of a stock name: %.0f per second\n", names / Seconds(t));

    t = clock::now();
    const int dates = 1000000;
    double sum = 0;
    for (int i = 0; i < dates; ++i)
        sum += CDateTime::Parse("2024/2/29 15:00").GetDate();
    // Printing the sum keeps the parsed values in use.
    std::printf("CDateTime::Parse: %.0f per second (%.0f)\n", dates / Seconds(t), sum);
    t = clock::now();
    const CDateTime day(2024, 2, 29);
    // The offset runs from 0 to 4999 and starts again, so each value is formatted 200 times.
    for (int i = 0; i < dates; ++i)
        total += (day + i % 5000).Format("%Y/%m/%d").size();
    std::printf("CDateTime::Format: %.0f per second\n", dates / Seconds(t));

    const zbtest::CTempDir dir;
    const std::string path = dir.File("profile.ini");
    t = clock::now();
    {
        // The inner block destroys the store before the time is read, so work done in its
        // destructor is part of the figure.
        CProfileStore store(path);
        // Spreads 370 entries over 30 sections: 13 each in Section0 to Section9, 12 in the others.
        for (int i = 0; i < 370; ++i)
            store.WriteInt("Section" + std::to_string(i % 30), "Entry" + std::to_string(i), i);
    }
    std::printf("Profile: 370 first-start writes in %.0f ms\n", Seconds(t) * 1000);
    t = clock::now();
    {
        // A new store on the same path has to get its values from what the first one left there.
        CProfileStore store(path);
        // The names are in lower case although they were written with capitals, so a stored value
        // is found only if the lookup ignores case; otherwise the default 0 is added.
        for (int i = 0; i < 370; ++i)
            sum += store.GetInt("section" + std::to_string(i % 30), "entry" + std::to_string(i), 0);
    }
    std::printf("Profile: 370 reads in %.1f ms\n", Seconds(t) * 1000);
    return total == 0;
}
