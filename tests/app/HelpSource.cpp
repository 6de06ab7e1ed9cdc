#include "tests/app/HelpSource.h"

#include <fstream>
#include <sstream>

namespace zbtest {

std::vector<std::string> BookPages()
{
    std::ifstream in(ZB_SOURCE_DIR "/res/help/zembrax.hhp");
    std::vector<std::string> pages;
    bool bFiles = false;
    for (std::string line; std::getline(in, line);) {
        if (bFiles && !line.empty())
            pages.push_back(line);
        bFiles = bFiles || line == "[FILES]";
    }
    return pages;
}

std::string ReadPage(const std::string& page)
{
    std::ifstream in(ZB_SOURCE_DIR "/res/help/" + page);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace zbtest
