/*
 * Frees objects and arrays one at a time and serves member reads, assignments and default values
 * from an object's class description. While one release runs on a thread, further ones are queued
 * and drained by the outermost call. AddMember and FindMember fold names the same way, and the id
 * they return is the index that Invoke takes. GetDefaultValue goes through Invoke, while GetItems
 * calls the class's enumerator directly.
 */
#include "script/vbs/Object.h"

#include "script/vbs/Error.h"
#include "script/vbs/Variant.h"

namespace zb::vbs {

std::string VbsLowerName(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

bool VbsNameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

void VbsFinalReleaseNow(CVbsObject* obj) { obj->OnFinalRelease(); }

namespace {
// Objects and arrays whose release waits, linked through themselves: queueing one never
// allocates, so a release cannot fail when memory has run out (it runs in destructors).
struct SReleaseQueue {
  // Set by the outermost release, which must then call Drain, since only Drain clears it.
  bool bActive = false;
  CVbsObject* objects = nullptr;
  CVbsArray* arrays = nullptr;
};
thread_local SReleaseQueue t_release;

// Unlinks each entry before freeing it, because freeing may push new entries onto either list.
void Drain() {
  SReleaseQueue& q = t_release;
  while (q.objects || q.arrays) {
    if (q.arrays) {
      CVbsArray* a = q.arrays;
      q.arrays = a->pNextRelease;
      delete a;
    } else {
      CVbsObject* o = q.objects;
      q.objects = VbsReleaseLink(o);
      VbsFinalReleaseNow(o);
    }
  }
  q.bActive = false;
}
}  // namespace

CVbsObject*& VbsReleaseLink(CVbsObject* obj) { return obj->m_pNextRelease; }

// If A holds B and B holds C, dropping A queues B, and Drain frees B, which queues C; the stack
// stays flat.
void VbsFinalRelease(CVbsObject* obj) {
  SReleaseQueue& q = t_release;
  if (q.bActive) {
    VbsReleaseLink(obj) = q.objects;
    q.objects = obj;
    return;
  }
  q.bActive = true;
  VbsFinalReleaseNow(obj);
  Drain();
}

void VbsFinalRelease(CVbsArray* arr) {
  SReleaseQueue& q = t_release;
  if (q.bActive) {
    arr->pNextRelease = q.arrays;
    q.arrays = arr;
    return;
  }
  q.bActive = true;
  delete arr;
  Drain();
}

int CVbsClassInfo::FindMember(std::string_view name) const {
  auto it = m_index.find(VbsLowerName(name));
  return it == m_index.end() ? -1 : it->second;
}

// A repeated name maps to the newest member, while the older one stays reachable by its id.
int CVbsClassInfo::AddMember(SVbsMember member) {
  int id = static_cast<int>(m_members.size());
  m_index[VbsLowerName(member.strName)] = id;
  m_members.push_back(std::move(member));
  return id;
}

void CVbsObject::Invoke(int id, EVbsInvoke kind, const SVbsArgs& args, CVbsVariant& result) {
  const CVbsClassInfo* info = GetClassInfo();
  // The -1 of a failed FindMember also ends here.
  if (!info || id < 0 || id >= info->GetMemberCount()) VbsThrow(VBSERR_NO_MEMBER);
  const SVbsMember& m = info->GetMember(id);
  if (kind != EVbsInvoke::Get) {
    // Let and Set are handled alike, and the argument count includes the assigned value.
    if (!m.pPut || (m.nPutParams >= 0 && m.nPutParams != args.nCount)) VbsThrow(VBSERR_WRONG_ARGS);
    m.pPut(this, args, result);
    return;
  }
  if (m.nParams >= 0 && m.nParams != args.nCount) {
    // A property without arguments read with some: index its value (m.SubMatches(0)).
    if (m.nParams != 0) VbsThrow(VBSERR_WRONG_ARGS);
    CVbsVariant value;
    m.pInvoke(this, SVbsArgs{}, value);
    if (!value.IsObject() || !value.GetObject()) VbsThrow(VBSERR_WRONG_ARGS);
    CVbsObject* o = value.GetObject();
    const CVbsClassInfo* oi = o->GetClassInfo();
    if (!oi || oi->GetDefaultMember() < 0) VbsThrow(VBSERR_WRONG_ARGS);
    // The arguments move on to the default member, whose own count check applies to them.
    o->Invoke(oi->GetDefaultMember(), kind, args, result);
    return;
  }
  m.pInvoke(this, args, result);
}

// When it returns false, out is untouched; a default member that requires arguments raises an
// error instead.
bool CVbsObject::GetDefaultValue(CVbsVariant& out) {
  const CVbsClassInfo* info = GetClassInfo();
  if (!info || info->GetDefaultMember() < 0) return false;
  Invoke(info->GetDefaultMember(), EVbsInvoke::Get, SVbsArgs{}, out);
  return true;
}

bool CVbsObject::GetItems(std::vector<CVbsVariant>& items) {
  const CVbsClassInfo* info = GetClassInfo();
  if (!info || !info->GetEnumerator()) return false;
  info->GetEnumerator()(this, items);
  return true;
}

}  // namespace zb::vbs
