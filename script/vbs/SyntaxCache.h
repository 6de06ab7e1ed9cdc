#pragma once
// The syntax trees of texts that engines made one after another compile again and again (the
// function file ahead of a screening's rows, in every search of the dialog): a text is parsed
// once, however many engines compile it. A tree holds no name of an engine; only the compile
// binds its names. The engines that share a cache run one at a time.
//
// Beside a tree the cache may keep the text's compiled code, when an engine compiled the text
// before anything else: the code with the global entries its compile made, as the compile left
// them (names only: no values, nothing bound). The next engine that compiles the same text
// first, with the same named items, takes both instead of compiling: its scope is then what
// its own compile would have made. An engine gives the code back when it goes, its entries
// put back as they were.
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "script/vbs/Ast.h"
#include "script/vbs/Runtime.h"

namespace zb::vbs {

class CVbsSyntaxCache {
public:
  // A named item as the compiled code saw it: the object, its class and how its members are
  // reached decide what its names compiled to.
  struct SItem {
    std::string name;
    const CVbsObject* obj = nullptr;
    const CVbsClassInfo* info = nullptr;
    bool bGlobalMembers = false;
    bool operator==(const SItem& o) const {
      return name == o.name && obj == o.obj && info == o.info && bGlobalMembers == o.bGlobalMembers;
    }
  };
  // The compiled code of a text compiled first on an engine.
  struct SCode {
    std::shared_ptr<CBlockCode> block;
    std::deque<SGlobal> globals;                        // the entries the compile made
    std::unordered_map<std::string, SGlobal*> index;    // their lower-case names
    size_t nGlobalBytes = 0;                            // what the entries take
    std::vector<SItem> items;                           // the named items it was compiled with
  };

  // The tree of the text, kept from an earlier call with the same text or parsed now. Throws
  // what CVbsParser::Parse throws; a text with a syntax error is not kept.
  std::shared_ptr<const SAstBlock> Parse(std::string_view text);
  // Hands over the kept code of the text, compiled with these named items; null when there is
  // none (not kept, compiled with other items, or held by another engine).
  std::unique_ptr<SCode> TakeCode(std::string_view text, const std::vector<SItem>& items);
  // Keeps the code of a text whose tree is still kept, for the next engine that compiles it.
  void KeepCode(std::string_view text, std::unique_ptr<SCode> code);

private:
  struct SEntry {
    std::string text;
    std::shared_ptr<const SAstBlock> tree;
    std::unique_ptr<SCode> code;  // null while an engine holds it, or before one gave it
  };
  static constexpr size_t kTexts = 4;  // the texts of the latest calls
  // The entry of the text, or end; the order of the entries unchanged. Caller holds m_mutex.
  std::vector<SEntry>::iterator Lookup(std::string_view text);
  // The entry of the text, made the latest; null when none is kept. Caller holds m_mutex.
  SEntry* Find(std::string_view text);

  std::mutex m_mutex;
  std::vector<SEntry> m_entries;  // latest last
};

}  // namespace zb::vbs
