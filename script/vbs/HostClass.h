#pragma once
// Host objects with typed methods. A host class lists its methods once:
//
//   static const CVbsHostClass<CMyObj>& Info() {
//     static const CVbsHostClass<CMyObj> info = [] {
//       CVbsHostClass<CMyObj> c("MyObj");
//       c.Method<&CMyObj::GetClose>("GetClose");
//       return c;
//     }();
//     return info;
//   }
//
// Arguments are converted by VBScript's rules (half-even rounding to integers, overflow 6,
// type mismatch 13, wrong count 450, Nothing to a null object); results become Variants.
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "script/vbs/Convert.h"
#include "script/vbs/Error.h"
#include "script/vbs/Variant.h"

namespace zb::vbs {

// A date parameter or result (an automation date).
struct SVbsDate {
  double value = 0;
};

// An object result: takes over one reference (null gives Nothing).
struct SVbsObjectResult {
  CVbsObject* obj = nullptr;
};

template <class T>
struct TVbsArg;

// An object given where a value is wanted stands for the value of its default member.
inline const CVbsVariant& VbsArgValue(const CVbsVariant& v, CVbsVariant& tmp) {
  if (!v.IsObject() || !v.GetObject()) return v;
  if (!v.GetObject()->GetDefaultValue(tmp) || tmp.IsObject()) VbsThrow(VBSERR_TYPE_MISMATCH);
  return tmp;
}
template <class T>
T VbsArgOfObject(const CVbsVariant& v) {
  CVbsVariant tmp;
  return TVbsArg<T>::From(VbsArgValue(v, tmp));
}

template <>
struct TVbsArg<int16_t> {
  static int16_t From(const CVbsVariant& v) {
    if (v.IsObject() && v.GetObject()) return VbsArgOfObject<int16_t>(v);
    if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
    return VbsToInteger(v);
  }
};
template <>
struct TVbsArg<int32_t> {
  static int32_t From(const CVbsVariant& v) {
    if (v.IsObject() && v.GetObject()) return VbsArgOfObject<int32_t>(v);
    if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
    return VbsToLong(v);
  }
};
template <>
struct TVbsArg<double> {
  static double From(const CVbsVariant& v) {
    if (v.IsObject() && v.GetObject()) return VbsArgOfObject<double>(v);
    if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
    if (v.IsObject() || v.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
    return VbsToDouble(v);
  }
};
template <>
struct TVbsArg<bool> {
  static bool From(const CVbsVariant& v) {
    if (v.IsObject() && v.GetObject()) return VbsArgOfObject<bool>(v);
    if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
    if (v.IsObject() || v.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
    return VbsToBool(v);
  }
};
template <>
struct TVbsArg<SVbsDate> {
  static SVbsDate From(const CVbsVariant& v) {
    if (v.IsObject() && v.GetObject()) return VbsArgOfObject<SVbsDate>(v);
    if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
    if (v.IsObject() || v.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
    return SVbsDate{VbsToDate(v)};
  }
};
template <>
struct TVbsArg<std::string> {
  static std::string From(const CVbsVariant& v) {
    if (v.IsObject() && v.GetObject()) return VbsArgOfObject<std::string>(v);
    if (v.IsNull()) VbsThrow(VBSERR_INVALID_NULL);
    if (v.IsObject() || v.IsArray()) VbsThrow(VBSERR_TYPE_MISMATCH);
    return VbsToString(v);
  }
};
template <>
struct TVbsArg<const std::string&> : TVbsArg<std::string> {};
// The argument as the script gave it.
template <>
struct TVbsArg<CVbsVariant> {
  static CVbsVariant From(const CVbsVariant& v) { return v; }
};
// Objects: any object, or Nothing as null. A typed pointer also checks the class.
template <class O>
struct TVbsArg<O*> {
  static O* From(const CVbsVariant& v) {
    if (!v.IsObject()) VbsThrow(VBSERR_TYPE_MISMATCH);
    CVbsObject* o = v.GetObject();
    if (!o) return nullptr;
    if constexpr (std::is_same_v<O, CVbsObject>) {
      return o;
    } else {
      O* t = dynamic_cast<O*>(o);
      if (!t) VbsThrow(VBSERR_TYPE_MISMATCH);
      return t;
    }
  }
};

inline void VbsResult(CVbsVariant& out, int16_t v) { out = CVbsVariant::Integer(v); }
inline void VbsResult(CVbsVariant& out, int32_t v) { out = CVbsVariant::Long(v); }
inline void VbsResult(CVbsVariant& out, int64_t v) {
  if (v >= INT32_MIN && v <= INT32_MAX) out = CVbsVariant::Long(static_cast<int32_t>(v));
  else out = CVbsVariant::Double(static_cast<double>(v));
}
inline void VbsResult(CVbsVariant& out, double v) { out = CVbsVariant::Double(v); }
inline void VbsResult(CVbsVariant& out, bool v) { out = CVbsVariant::Bool(v); }
inline void VbsResult(CVbsVariant& out, SVbsDate v) { out = CVbsVariant::Date(v.value); }
inline void VbsResult(CVbsVariant& out, const std::string& v) { out = CVbsVariant::String(v); }
inline void VbsResult(CVbsVariant& out, CVbsObject* v) { out = CVbsVariant::Object(v); }
inline void VbsResult(CVbsVariant& out, SVbsObjectResult v) {
  out = CVbsVariant::Object(v.obj);
  if (v.obj) v.obj->Release();
}
inline void VbsResult(CVbsVariant& out, const CVbsVariant& v) { out = v; }

template <auto Fn>
struct TVbsMethod;

template <class R, class... A>
struct TVbsCall {
  static constexpr int kParams = sizeof...(A);
  template <auto Fn, class O, size_t... I>
  static void Call(O* obj, const SVbsArgs& args, CVbsVariant& result, std::index_sequence<I...>) {
    std::tuple<std::decay_t<A>...> vals{TVbsArg<std::decay_t<A>>::From(args[static_cast<int>(I)])...};
    if constexpr (std::is_void_v<R>) {
      (obj->*Fn)(std::get<I>(vals)...);
      result.Clear();
    } else {
      VbsResult(result, (obj->*Fn)(std::get<I>(vals)...));
    }
  }
};

template <class T, class R, class... A, R (T::*Fn)(A...)>
struct TVbsMethod<Fn> : TVbsCall<R, A...> {
  using Object = T;
  static void Invoke(CVbsObject* self, const SVbsArgs& args, CVbsVariant& result) {
    TVbsCall<R, A...>::template Call<Fn>(static_cast<T*>(self), args, result, std::index_sequence_for<A...>{});
  }
};

template <class T, class R, class... A, R (T::*Fn)(A...) const>
struct TVbsMethod<Fn> : TVbsCall<R, A...> {
  using Object = T;
  static void Invoke(CVbsObject* self, const SVbsArgs& args, CVbsVariant& result) {
    TVbsCall<R, A...>::template Call<Fn>(static_cast<const T*>(self), args, result, std::index_sequence_for<A...>{});
  }
};

// A host class lists its methods, its properties (a getter, and a setter that takes the
// property's arguments and then the assigned value), the member that serves as the object's
// default (o(1), o = ..., o in an expression) and the items For Each walks:
//
//   c.Property<&CMyObj::GetName, &CMyObj::SetName>("Name");
//   c.Property<&CMyObj::Item>("Item").Default();
//   c.Items<&CMyObj::AllItems>();  // std::vector<CVbsVariant> AllItems()
template <class T>
class CVbsHostClass : public CVbsClassInfo {
public:
  explicit CVbsHostClass(std::string typeName) : CVbsClassInfo(std::move(typeName)) {}
  template <auto Fn>
  CVbsHostClass& Method(const char* name) {
    m_nLast = AddMember(SVbsMember{name, TVbsMethod<Fn>::kParams, &TVbsMethod<Fn>::Invoke});
    return *this;
  }
  // A read-only property.
  template <auto Get>
  CVbsHostClass& Property(const char* name) {
    return Method<Get>(name);
  }
  template <auto Get, auto Let>
  CVbsHostClass& Property(const char* name) {
    m_nLast = AddMember(SVbsMember{name, TVbsMethod<Get>::kParams, &TVbsMethod<Get>::Invoke, TVbsMethod<Let>::kParams,
                                   &TVbsMethod<Let>::Invoke});
    return *this;
  }
  // Makes the member added last the default member.
  CVbsHostClass& Default() {
    SetDefaultMember(m_nLast);
    return *this;
  }
  template <auto Fn>
  CVbsHostClass& Items() {
    SetEnumerator([](CVbsObject* self, std::vector<CVbsVariant>& items) {
      items = (static_cast<typename TVbsMethod<Fn>::Object*>(self)->*Fn)();
    });
    return *this;
  }

private:
  int m_nLast = -1;
};

}  // namespace zb::vbs
