#include "script/vbs/SyntaxCache.h"

#include <algorithm>

#include "script/vbs/Parser.h"

namespace zb::vbs {

std::shared_ptr<const SAstBlock> CVbsSyntaxCache::Parse(std::string_view text) {
  std::lock_guard lock(m_mutex);
  const auto kept = std::find_if(m_trees.begin(), m_trees.end(), [&](const auto& t) { return t.first == text; });
  if (kept != m_trees.end()) {
    std::rotate(kept, kept + 1, m_trees.end());
    return m_trees.back().second;
  }
  auto tree = std::make_shared<const SAstBlock>(CVbsParser::Parse(text));
  if (m_trees.size() >= kTexts) m_trees.erase(m_trees.begin());
  m_trees.emplace_back(std::string(text), tree);
  return tree;
}

}  // namespace zb::vbs
