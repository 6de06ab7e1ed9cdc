#pragma once
// The syntax trees of texts that engines made one after another compile again and again (the
// function file ahead of a screening's rows, in every search of the dialog): a text is parsed
// once, however many engines compile it. A tree holds no name of an engine; only the compile
// binds its names. The engines that share a cache run one at a time.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/vbs/Ast.h"

namespace zb::vbs {

class CVbsSyntaxCache {
public:
  // The tree of the text, kept from an earlier call with the same text or parsed now. Throws
  // what CVbsParser::Parse throws; a text with a syntax error is not kept.
  std::shared_ptr<const SAstBlock> Parse(std::string_view text);

private:
  static constexpr size_t kTexts = 4;  // the texts of the latest calls
  std::mutex m_mutex;
  std::vector<std::pair<std::string, std::shared_ptr<const SAstBlock>>> m_trees;  // latest last
};

}  // namespace zb::vbs
