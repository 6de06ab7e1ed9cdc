/*
 * Keeps trees and compiled code under one mutex in a vector ordered by use: Parse makes an entry,
 * TakeCode moves its code out, and KeepCode puts code in if the entry is still there.
 */
#include "script/vbs/SyntaxCache.h"

#include <algorithm>

#include "script/vbs/Parser.h"

namespace zb::vbs {

std::vector<CVbsSyntaxCache::SEntry>::iterator CVbsSyntaxCache::Lookup(std::string_view text) {
  return std::find_if(m_entries.begin(), m_entries.end(), [&](const SEntry& e) { return e.text == text; });
}

CVbsSyntaxCache::SEntry* CVbsSyntaxCache::Find(std::string_view text) {
  const auto kept = Lookup(text);
  if (kept == m_entries.end()) return nullptr;
  // With entries A B C D, finding B leaves A C D B; kept then points at C, hence back().
  std::rotate(kept, kept + 1, m_entries.end());
  return &m_entries.back();
}

std::shared_ptr<const SAstBlock> CVbsSyntaxCache::Parse(std::string_view text) {
  std::lock_guard lock(m_mutex);
  if (SEntry* kept = Find(text)) return kept->tree;
  auto tree = std::make_shared<const SAstBlock>(CVbsParser::Parse(text));
  // Parsing came first, so a syntax error evicts nothing.
  if (m_entries.size() >= kTexts) m_entries.erase(m_entries.begin());
  m_entries.push_back(SEntry{std::string(text), tree, nullptr});
  return tree;
}

std::unique_ptr<CVbsSyntaxCache::SCode> CVbsSyntaxCache::TakeCode(std::string_view text,
                                                                   const std::vector<SItem>& items) {
  std::lock_guard lock(m_mutex);
  SEntry* kept = Find(text);
  if (!kept || !kept->code || kept->code->items != items) return nullptr;
  return std::move(kept->code);
}

void CVbsSyntaxCache::KeepCode(std::string_view text, std::unique_ptr<SCode> code) {
  std::lock_guard lock(m_mutex);
  // Lookup, not Find: returning code does not count as a use.
  if (const auto kept = Lookup(text); kept != m_entries.end()) kept->code = std::move(code);
}

}  // namespace zb::vbs
