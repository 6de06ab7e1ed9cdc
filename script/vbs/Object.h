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
class CVbsArray;

// The last reference of an object or array went. Releases that this causes (the fields of a
// class instance, the elements of an array) run one after another rather than nested, so that
// a long chain of linked objects is freed without deep recursion.
void VbsFinalRelease(CVbsObject* obj);
void VbsFinalRelease(CVbsArray* arr);
void VbsFinalReleaseNow(CVbsObject* obj);  // runs OnFinalRelease
// The link of an object waiting in the release queue.
CVbsObject*& VbsReleaseLink(CVbsObject* obj);

// How a member is used at a call site.
enum class EVbsInvoke : uint8_t { Get, Let, Set };

// Arguments of a call as the callee sees them (by reference to the caller's values).
struct SVbsArgs {
  CVbsVariant* const* pArgs = nullptr;
  int nCount = 0;
  const CVbsVariant& operator[](int i) const { return *pArgs[i]; }
};

using VbsInvokeFn = void (*)(CVbsObject* self, const SVbsArgs& args, CVbsVariant& result);

// A member of a host class: a method or property read (pInvoke, always set) and a property assignment
// (pPut, which gets the assigned value as its last argument), each with a fixed argument count.
struct SVbsMember {
  std::string strName;
  int nParams = 0;  // -1: any number
  VbsInvokeFn pInvoke = nullptr;
  int nPutParams = 0;
  VbsInvokeFn pPut = nullptr;  // null: the member cannot be assigned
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
  // The member used when the object itself is read, called or indexed; -1 when none.
  int GetDefaultMember() const { return m_nDefault; }
  void SetDefaultMember(int id) { m_nDefault = id; }
  // The items For Each walks (a snapshot); null for objects that are no collection.
  using EnumFn = void (*)(CVbsObject* self, std::vector<CVbsVariant>& items);
  EnumFn GetEnumerator() const { return m_pEnum; }
  void SetEnumerator(EnumFn fn) { m_pEnum = fn; }

private:
  std::string m_strTypeName;
  int m_nDefault = -1;
  EnumFn m_pEnum = nullptr;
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
    if (--m_nRef == 0) VbsFinalRelease(this);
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
  // The value of the object's default member; false when it has none.
  virtual bool GetDefaultValue(CVbsVariant& out);
  // The items of a collection for For Each; false when the object is none.
  virtual bool GetItems(std::vector<CVbsVariant>& items);

protected:
  friend void VbsFinalReleaseNow(CVbsObject* obj);
  friend CVbsObject*& VbsReleaseLink(CVbsObject* obj);
  // Called when the last reference goes; the default deletes the object. Objects owned by
  // the host (with a reference of their own that they never give up) never get here.
  virtual void OnFinalRelease() { delete this; }
  // Takes back a reference without the final release (an object that revived itself).
  int DropRef() { return --m_nRef; }

private:
  int m_nRef = 1;
  CVbsObject* m_pNextRelease = nullptr;  // while its release waits
};

// Lower-case ASCII letters of a name (names compare without case).
std::string VbsLowerName(std::string_view name);
bool VbsNameEquals(std::string_view a, std::string_view b);

}  // namespace zb::vbs
