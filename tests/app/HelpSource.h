// The help book as it stands in the source tree: its pages in the order of the book's file
// list, and a page's text.
#pragma once

#include <string>
#include <vector>

namespace zbtest {

std::vector<std::string> BookPages();
std::string ReadPage(const std::string& page);

} // namespace zbtest
