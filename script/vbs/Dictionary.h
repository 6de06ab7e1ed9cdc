#pragma once
// Scripting.Dictionary, the one object a script may create with CreateObject: items under
// keys, kept in the order they were added. Numbers are keys by value whatever their subtype;
// texts compare binary or, with CompareMode 1, without regard to case.
#include <string>
#include <unordered_map>
#include <vector>

#include "script/vbs/HostClass.h"

namespace zb::vbs {

class CVbsDictionary : public CVbsObject {
public:
  const CVbsClassInfo* GetClassInfo() const override;

  void Add(CVbsVariant key, CVbsVariant item);
  bool Exists(CVbsVariant key);
  CVbsVariant GetItem(CVbsVariant key);  // a missing key is added with an Empty item
  void SetItem(CVbsVariant key, CVbsVariant item);
  void SetKey(CVbsVariant key, CVbsVariant newKey);
  CVbsVariant Items();
  CVbsVariant Keys();
  void Remove(CVbsVariant key);
  void RemoveAll();
  int32_t Count();
  int32_t GetCompareMode();
  void SetCompareMode(int32_t mode);
  std::vector<CVbsVariant> KeyList();  // what For Each walks

private:
  struct SEntry {
    CVbsVariant key;
    CVbsVariant item;
  };
  // The text a key is found by; error 13 for an array.
  std::string Lookup(const CVbsVariant& key) const;
  size_t Find(const CVbsVariant& key) const;  // index in m_entries, or npos
  size_t Append(const std::string& lookup, CVbsVariant key, CVbsVariant item);
  void Charge(size_t entries);
  void Reindex();

  std::vector<SEntry> m_entries;
  std::unordered_map<std::string, size_t> m_index;  // lookup text -> index in m_entries
  int32_t m_nCompareMode = 0;
  CVbsCharge m_charge;  // the entries and their index, on the engine's meter
};

}  // namespace zb::vbs
