/*
 * Keeps key and item pairs in a vector in the order they were added, with a hash index from a text
 * made of each key to its position there. Lookup builds that text, Find turns it into a position,
 * and Append adds to both structures once the memory is charged. A change that shifts or drops
 * entries must also bring the index and the charge back in line.
 */
#include "script/vbs/Dictionary.h"

#include <cstdio>

#include "script/vbs/Nodes.h"

namespace zb::vbs {

namespace {
// An entry with its slot in the index: the two Variants, the lookup text and the hash node.
constexpr size_t kEntryBytes = sizeof(CVbsVariant) * 2 + sizeof(std::string) * 2 + 4 * sizeof(void*);

// The upper bound is the size minus one: three values give 0 to 2, none gives -1, an array without
// elements.
CVbsVariant ArrayOf(std::vector<CVbsVariant> values) {
  CVbsArray* a = VbsNewArray({static_cast<int32_t>(values.size()) - 1});
  CVbsVariant v = CVbsVariant::Array(a);
  for (size_t i = 0; i < values.size(); ++i) a->data[i] = std::move(values[i]);
  return v;
}
}  // namespace

const CVbsClassInfo* CVbsDictionary::GetClassInfo() const {
  // Built once, at the first call, and shared by all dictionaries, so nothing of a single instance
  // may go in here.
  static const CVbsHostClass<CVbsDictionary> info = [] {
    CVbsHostClass<CVbsDictionary> c("Dictionary");
    // As the default member, Item is what d(key) reads and d(key) = x writes.
    c.Property<&CVbsDictionary::GetItem, &CVbsDictionary::SetItem>("Item").Default();
    c.Method<&CVbsDictionary::Add>("Add");
    c.Method<&CVbsDictionary::Exists>("Exists");
    c.Method<&CVbsDictionary::Items>("Items");
    c.Method<&CVbsDictionary::Keys>("Keys");
    c.Method<&CVbsDictionary::Remove>("Remove");
    c.Method<&CVbsDictionary::RemoveAll>("RemoveAll");
    c.Property<&CVbsDictionary::Count>("Count");
    c.Property<&CVbsDictionary::GetCompareMode, &CVbsDictionary::SetCompareMode>("CompareMode");
    // Key can only be assigned (d.Key(old) = new).
    c.AddMember(SVbsMember{"Key", 1, [](CVbsObject*, const SVbsArgs&, CVbsVariant&) { VbsThrow(VBSERR_NO_MEMBER); }, 2,
                           &TVbsMethod<&CVbsDictionary::SetKey>::Invoke});
    c.Items<&CVbsDictionary::KeyList>();
    return c;
  }();
  return &info;
}

// The first letter keeps the kinds of key apart: the text "1" gives "s1" and the number 1 gives
// "n1", so they are two keys.
std::string CVbsDictionary::Lookup(const CVbsVariant& key) const {
  switch (key.Type()) {
    case EVbsType::String:
      return "s" + (m_nCompareMode == 0 ? key.GetString() : VbsLowerName(key.GetString()));
    case EVbsType::Object: {
      char buf[32];
      // Objects are keys by identity, their address, not by what they hold.
      std::snprintf(buf, sizeof buf, "o%p", static_cast<void*>(key.GetObject()));
      return buf;
    }
    case EVbsType::Empty: return "e";
    case EVbsType::Null: return "z";
    case EVbsType::Array: VbsThrow(VBSERR_TYPE_MISMATCH);
    default: {
      char buf[40];
      // 17 significant digits tell any two different Doubles apart, while an Integer 2 and a
      // Double 2.0 both give "n2".
      std::snprintf(buf, sizeof buf, "n%.17g", VbsToDouble(key));
      return buf;
    }
  }
}

size_t CVbsDictionary::Find(const CVbsVariant& key) const {
  auto it = m_index.find(Lookup(key));
  return it == m_index.end() ? std::string::npos : it->second;
}

// Takes the total number of entries, not a difference, so callers pass the size after their
// change.
void CVbsDictionary::Charge(size_t entries) { m_charge.Set(sizeof(*this) + entries * kEntryBytes); }

// The caller must know that lookup is not in the index yet: emplace keeps an older position, and
// the new entry could not be found by its key.
size_t CVbsDictionary::Append(const std::string& lookup, CVbsVariant key, CVbsVariant item) {
  Charge(m_entries.size() + 1);  // error 7 before anything is added
  m_entries.push_back(SEntry{std::move(key), std::move(item)});
  m_index.emplace(lookup, m_entries.size() - 1);
  return m_entries.size() - 1;
}

void CVbsDictionary::Reindex() {
  m_index.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) m_index.emplace(Lookup(m_entries[i].key), i);
}

void CVbsDictionary::Add(CVbsVariant key, CVbsVariant item) {
  std::string lookup = Lookup(key);
  if (m_index.count(lookup)) VbsThrow(VBSERR_KEY_EXISTS);
  Append(lookup, std::move(key), std::move(item));
}

bool CVbsDictionary::Exists(CVbsVariant key) { return Find(key) != std::string::npos; }

CVbsVariant CVbsDictionary::GetItem(CVbsVariant key) {
  size_t i = Find(key);
  if (i == std::string::npos) {
    // Built before key is moved into the new entry.
    std::string lookup = Lookup(key);
    i = Append(lookup, std::move(key), CVbsVariant());
  }
  return m_entries[i].item;
}

// An existing key keeps its place in the order; a new one goes to the end.
void CVbsDictionary::SetItem(CVbsVariant key, CVbsVariant item) {
  size_t i = Find(key);
  if (i != std::string::npos) {
    m_entries[i].item = std::move(item);
    return;
  }
  std::string lookup = Lookup(key);
  Append(lookup, std::move(key), std::move(item));
}

// Renames in place, so position and item stay. Both checks come before the first change, so a
// missing old key or a taken new one leaves the dictionary as it was.
void CVbsDictionary::SetKey(CVbsVariant key, CVbsVariant newKey) {
  size_t i = Find(key);
  if (i == std::string::npos) VbsThrow(VBSERR_ELEMENT_NOT_FOUND);
  std::string lookup = Lookup(newKey);
  if (m_index.count(lookup)) VbsThrow(VBSERR_KEY_EXISTS);
  m_index.erase(Lookup(key));
  m_index.emplace(std::move(lookup), i);
  m_entries[i].key = std::move(newKey);
}

// Same order as Keys, so element i of one belongs to element i of the other.
CVbsVariant CVbsDictionary::Items() {
  std::vector<CVbsVariant> v;
  v.reserve(m_entries.size());
  for (const SEntry& e : m_entries) v.push_back(e.item);
  return ArrayOf(std::move(v));
}

CVbsVariant CVbsDictionary::Keys() { return ArrayOf(KeyList()); }

std::vector<CVbsVariant> CVbsDictionary::KeyList() {
  std::vector<CVbsVariant> v;
  v.reserve(m_entries.size());
  for (const SEntry& e : m_entries) v.push_back(e.key);
  return v;
}

void CVbsDictionary::Remove(CVbsVariant key) {
  size_t i = Find(key);
  if (i == std::string::npos) VbsThrow(VBSERR_ELEMENT_NOT_FOUND);
  SEntry gone = std::move(m_entries[i]);  // released after the dictionary is consistent again
  m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
  // Later entries have moved down by one: after position 1 of four is erased, 2 and 3 become 1 and
  // 2, and their index values are stale.
  Reindex();
  Charge(m_entries.size());
}

void CVbsDictionary::RemoveAll() {
  std::vector<SEntry> gone;
  // The old entries are released when gone leaves scope, after the index and the charge are reset.
  gone.swap(m_entries);
  m_index.clear();
  Charge(0);
}

int32_t CVbsDictionary::Count() { return static_cast<int32_t>(m_entries.size()); }

int32_t CVbsDictionary::GetCompareMode() { return m_nCompareMode; }

// The mode can change only while the dictionary is empty.
void CVbsDictionary::SetCompareMode(int32_t mode) {
  // The index holds texts made under the current mode, so a change with entries present would make
  // their keys impossible to find reliably.
  if (!m_entries.empty() || mode < 0 || mode > 2) VbsThrow(VBSERR_INVALID_CALL);
  m_nCompareMode = mode;
}

}  // namespace zb::vbs
