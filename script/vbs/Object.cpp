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

int CVbsClassInfo::FindMember(std::string_view name) const {
  auto it = m_index.find(VbsLowerName(name));
  return it == m_index.end() ? -1 : it->second;
}

int CVbsClassInfo::AddMember(SVbsMember member) {
  int id = static_cast<int>(m_members.size());
  m_index[VbsLowerName(member.strName)] = id;
  m_members.push_back(std::move(member));
  return id;
}

void CVbsObject::Invoke(int id, EVbsInvoke kind, const SVbsArgs& args, CVbsVariant& result) {
  const CVbsClassInfo* info = GetClassInfo();
  if (!info || id < 0 || id >= info->GetMemberCount() || kind != EVbsInvoke::Get) VbsThrow(VBSERR_NO_MEMBER);
  const SVbsMember& m = info->GetMember(id);
  if (m.nParams >= 0 && m.nParams != args.nCount) VbsThrow(VBSERR_WRONG_ARGS);
  m.pInvoke(this, args, result);
}

}  // namespace zb::vbs
