// The help book as it stands in the source tree: its pages in the order of the book's file
// list, a page's text, and the lines of text the help window lays a page out in.
#pragma once

#include <string>
#include <vector>

namespace zbtest {

std::vector<std::string> BookPages();
std::string ReadPage(const std::string& page);
// The page's text without its tags, its line breaks as written.
std::string PageText(const std::string& page);
// The page as the help window shows it (its break marks set), in a window wide enough that
// only the page's own blocks and line breaks start new lines: the text of each line.
std::vector<std::string> LaidOutLines(const std::string& page);

} // namespace zbtest
