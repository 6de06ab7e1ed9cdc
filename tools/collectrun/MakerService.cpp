/*
 * Generates the text files of a data service and registers them as pages of a fake web server. The
 * line builders are static and depend only on their arguments, so the same stock number gives the
 * same line each time. Every page goes through ServeText, and the date file and the directive
 * point to other pages by full address.
 */
#include "tools/collectrun/MakerService.h"

#include "platform/Text.h"
#include "tools/fakeweb/FakeWebServer.h"

std::string CMakerService::Code(int i)
{
    return i == 0 ? "TOPIX" : std::to_string(1000 + i);
}

std::string CMakerService::MasterLine(int i, bool valid)
{
    // Close runs from 1000 to 1490 and diff from -10 to 10, so the divisor close - diff cannot be
    // zero. Stock 7 has close 1070 and diff -3, hence the ratio -300 / 1073, printed as -0.28.
    const int close = 1000 + (i % 50) * 10;
    const int diff = (i % 21) - 10;
    const double ratio = diff * 100.0 / (close - diff);
    return zb::Sprintf("%s,x,東証プライム,銘柄%d,輸送用機器,%d,%d,%d,%d,%d,%d,%.2f,3,2,100,1.1,12.5,60,8.5,4.2,"
                       "自動車80、金融%d,5,%s,40000,-,-,1200,1100,",
                       Code(i).c_str(), i, close, close - 5, close + 20, close - 20, 1000 * (i + 1), diff, ratio,
                       10 + i % 20, valid ? "1" : "0");
}

std::string CMakerService::Data2Line(const std::string& code)
{
    return code + ",東証プライム,輸送用機器,3,2,100,1.1,12.5,60,8.5,4.2,自動車,5,40000,-,-,1200,1100,";
}

void CMakerService::ServeText(const std::string& path, const std::string& utf8)
{
    // The literals here are UTF-8, so the bytes are converted before the server gets them.
    m_web.AddPage(path, zb::Utf8ToCp932(utf8), "text/plain");
}

std::string CMakerService::Url(const std::string& path) const
{
    return m_web.Url(path);
}

void CMakerService::ServeMaster(int rows, int valid, const std::string& dateLine, const std::string& path)
{
    std::string text = dateLine + "\r\n";
    // Reserved ahead so that a list of many rows does not regrow the string again and again.
    text.reserve(static_cast<size_t>(rows) * 160);
    for (int i = 0; i < rows; ++i) text += MasterLine(i, i < valid) + "\r\n";
    ServeText(path, text);
}

void CMakerService::ServeDateFile(const std::string& dateLine, const std::string& path)
{
    ServeText("/ZBData/ZBVornDate2.txt", dateLine + "\r\n" + Url(path) + "\r\n");
}

void CMakerService::ServeDirective(const std::string& bunkatu, const std::string& master, const std::string& data2)
{
    // An empty path must stay empty: passed to Url it would turn into an address and the key would
    // no longer be blank.
    const auto address = [&](const std::string& path) { return path.empty() ? std::string() : Url(path); };
    ServeText("/ZBData/ZBCollect.txt", "ZBCollect,1,\ndata2," + address(data2) + ",\nbunkatu," + address(bunkatu)
                                           + ",\nmaster," + address(master)
                                           + ",\nrows,60000,\npause1,1500,\npause2,3000,\nrefdate,2024/12/13,\n");
}
