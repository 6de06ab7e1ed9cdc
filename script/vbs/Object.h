#pragma once
// Objects a script can hold: class instances of the script itself and the host's objects.
// Reference counted (the engine is single-threaded per run); identity is the pointer.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zb::vbs {

class CVbsVariant;
class CVbsObject;

// How a member is used at a call site.
enum class EVbsInvoke : uint8_t { Get, Let, Set };

// Arguments of a call as the callee sees them (by reference to the caller's values).
struct SVbsArgs {
  CVbsVariant* const* pArgs = nullptr;
  int nCount = 0;
  const CVbsVariant& operator[](int i) const { return *pArgs[i]; }
};

// A member of a host class: a method with a fixed argument count.
struct SVbsMember {
  std::string strName;
  int nParams = 0;  // -1: any number
  void (*pInvoke)(CVbsObject* self, const SVbsArgs& args, CVbsVariant& result) = nullptr;
};

// The description of a class of objects: its type name (TypeName) and members.
class CVbsClassInfo {
public:
  explicit CVbsClassInfo(std::string typeName) : m_strTypeName(std::move(typeName)) {}
  virtual ~CVbsClassInfo() = default;
  const std::string& GetTypeName() const { return m_strTypeName; }
  int FindMember(std::string_view name) const;  // -1 when the class has no such member
  const SVbsMember& GetMember(int id) const { return m_members[static_cast<size_t>(id)]; }
  int GetMemberCount() const { return static_cast<int>(m_members.size()); }
  int AddMember(SVbsMember member);

private:
  std::string m_strTypeName;
  std::vector<SVbsMember> m_members;
  std::unordered_map<std::string, int> m_index;  // lower-case name -> member
};

class CVbsObject {
public:
  CVbsObject() = default;
  CVbsObject(const CVbsObject&) = delete;
  CVbsObject& operator=(const CVbsObject&) = delete;
  virtual ~CVbsObject() = default;

  void AddRef() { ++m_nRef; }
  void Release() {
    if (--m_nRef == 0) OnFinalRelease();
  }
  int GetRefCount() const { return m_nRef; }

  // The class of a host object; script class instances answer through the engine instead.
  virtual const CVbsClassInfo* GetClassInfo() const = 0;
  virtual std::string GetTypeName() const { return GetClassInfo()->GetTypeName(); }
  // A member by name for callers that work by name (script classes override).
  virtual int FindMember(std::string_view name) const { return GetClassInfo()->FindMember(name); }
  virtual void Invoke(int id, EVbsInvoke kind, const SVbsArgs& args, CVbsVariant& result);
  // True for instances of a script's own Class.
  virtual bool IsScriptClass() const { return false; }

protected:
  // Called when the last reference goes; the default deletes the object. Objects owned by
  // the host (with a reference of their own that they never give up) never get here.
  virtual void OnFinalRelease() { delete this; }
  // Takes back a reference without the final release (an object that revived itself).
  int DropRef() { return --m_nRef; }

private:
  int m_nRef = 1;
};

// Lower-case ASCII letters of a name (names compare without case).
std::string VbsLowerName(std::string_view name);
bool VbsNameEquals(std::string_view a, std::string_view b);

}  // namespace zb::vbs
