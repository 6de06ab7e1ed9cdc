#pragma once
// The VBScript Variant: a subtype tag and a value. Strings and arrays are shared by reference
// count; an array is copied before it is changed while shared, so arrays behave as values.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/vbs/MemoryMeter.h"
#include "script/vbs/Object.h"

namespace zb::vbs {

// Subtypes with the numbers VarType reports.
enum class EVbsType : uint16_t {
  Empty = 0,
  Null = 1,
  Integer = 2,
  Long = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  String = 8,
  Object = 9,
  Error = 10,
  Boolean = 11,
  Byte = 17,
  Array = 8204,  // vbArray + vbVariant
};

struct CVbsStringBuf {
  int nRef = 1;
  // A text built from bytes (ChrB, MidB, ...) may end in half a UTF-16 unit: that last byte,
  // or -1. The byte functions and concatenation see it; everything else sees only str.
  int16_t nOddByte = -1;
  std::string str;
  CVbsCharge charge;   // the buffer and its text, on the engine's meter
};

class CVbsArray;

class CVbsVariant {
public:
  CVbsVariant() : m_type(EVbsType::Empty) { m_u.i64 = 0; }
  CVbsVariant(const CVbsVariant& o) : m_type(o.m_type), m_u(o.m_u) {
    if (IsCounted(m_type)) AddRefPayload();
  }
  CVbsVariant(CVbsVariant&& o) noexcept : m_type(o.m_type), m_u(o.m_u) { o.m_type = EVbsType::Empty; }
  CVbsVariant& operator=(const CVbsVariant& o) {
    if (!IsCounted(m_type) && !IsCounted(o.m_type)) {
      m_type = o.m_type;
      m_u = o.m_u;
    } else if (this != &o) {
      CVbsVariant tmp(o);
      Swap(tmp);
    }
    return *this;
  }
  CVbsVariant& operator=(CVbsVariant&& o) noexcept {
    if (this != &o) {
      ReleasePayload();
      m_type = o.m_type;
      m_u = o.m_u;
      o.m_type = EVbsType::Empty;
    }
    return *this;
  }
  ~CVbsVariant() { ReleasePayload(); }
  void Swap(CVbsVariant& o) noexcept {
    std::swap(m_type, o.m_type);
    std::swap(m_u, o.m_u);
  }
  void Clear() {
    ReleasePayload();
    m_type = EVbsType::Empty;
  }

  static CVbsVariant Null() { return Make(EVbsType::Null); }
  static CVbsVariant Integer(int16_t v) { CVbsVariant r = Make(EVbsType::Integer); r.m_u.i16 = v; return r; }
  static CVbsVariant Long(int32_t v) { CVbsVariant r = Make(EVbsType::Long); r.m_u.i32 = v; return r; }
  static CVbsVariant Single(float v) { CVbsVariant r = Make(EVbsType::Single); r.m_u.f = v; return r; }
  static CVbsVariant Double(double v) { CVbsVariant r = Make(EVbsType::Double); r.m_u.d = v; return r; }
  // Currency holds the value times 10000.
  static CVbsVariant Currency(int64_t scaled) { CVbsVariant r = Make(EVbsType::Currency); r.m_u.i64 = scaled; return r; }
  static CVbsVariant Date(double v) { CVbsVariant r = Make(EVbsType::Date); r.m_u.d = v; return r; }
  static CVbsVariant Bool(bool v) { CVbsVariant r = Make(EVbsType::Boolean); r.m_u.b = v; return r; }
  static CVbsVariant Byte(uint8_t v) { CVbsVariant r = Make(EVbsType::Byte); r.m_u.u8 = v; return r; }
  static CVbsVariant ErrorValue(int32_t code) { CVbsVariant r = Make(EVbsType::Error); r.m_u.i32 = code; return r; }
  static CVbsVariant String(std::string v);
  // A text with an odd last byte (0..255; -1 for none).
  static CVbsVariant ByteString(std::string v, int oddByte);
  // An object reference (adds a reference); null gives Nothing.
  static CVbsVariant Object(CVbsObject* obj);
  static CVbsVariant Nothing() { CVbsVariant r = Make(EVbsType::Object); r.m_u.obj = nullptr; return r; }
  // Takes over one reference of the array.
  static CVbsVariant Array(CVbsArray* arr);

  EVbsType Type() const { return m_type; }
  bool IsEmpty() const { return m_type == EVbsType::Empty; }
  bool IsNull() const { return m_type == EVbsType::Null; }
  bool IsString() const { return m_type == EVbsType::String; }
  bool IsObject() const { return m_type == EVbsType::Object; }
  bool IsNothing() const { return m_type == EVbsType::Object && !m_u.obj; }
  bool IsArray() const { return m_type == EVbsType::Array; }
  bool IsIntegral() const {
    return m_type == EVbsType::Integer || m_type == EVbsType::Long || m_type == EVbsType::Byte ||
           m_type == EVbsType::Boolean;
  }
  bool IsNumeric() const;  // a numeric subtype (not a numeric string)

  int16_t GetInteger() const { return m_u.i16; }
  int32_t GetLong() const { return m_u.i32; }
  float GetSingle() const { return m_u.f; }
  double GetDouble() const { return m_u.d; }
  int64_t GetCurrency() const { return m_u.i64; }
  double GetDate() const { return m_u.d; }
  bool GetBool() const { return m_u.b; }
  uint8_t GetByte() const { return m_u.u8; }
  const std::string& GetString() const { return m_u.str->str; }
  CVbsStringBuf* GetStringBuf() const { return m_u.str; }
  int OddByte() const { return m_u.str->nOddByte; }  // of a String
  CVbsObject* GetObject() const { return m_u.obj; }
  CVbsArray* GetArray() const { return m_u.arr; }
  // The array, copied first when another Variant shares it.
  CVbsArray* MutableArray();
  // The string for appending in place when this Variant is its only holder and it has no odd
  // last byte, else null.
  std::string* UniqueString() {
    return m_type == EVbsType::String && m_u.str->nRef == 1 && m_u.str->nOddByte < 0 ? &m_u.str->str : nullptr;
  }

  // Integral value of Integer, Long, Byte and Boolean (True = -1).
  int32_t IntegralValue() const {
    switch (m_type) {
      case EVbsType::Integer: return m_u.i16;
      case EVbsType::Long: return m_u.i32;
      case EVbsType::Byte: return m_u.u8;
      case EVbsType::Boolean: return m_u.b ? -1 : 0;
      default: return 0;
    }
  }

private:
  static CVbsVariant Make(EVbsType t) { CVbsVariant r; r.m_type = t; return r; }
  static CVbsVariant MakeString(std::string& v, int oddByte);  // takes v's text
  static bool IsCounted(EVbsType t) {
    return t == EVbsType::String || t == EVbsType::Object || t == EVbsType::Array;
  }
  void AddRefPayload() {
    if (m_type == EVbsType::String) ++m_u.str->nRef;
    else if (m_type == EVbsType::Object) { if (m_u.obj) m_u.obj->AddRef(); }
    else if (m_type == EVbsType::Array) AddRefArray();
  }
  void ReleasePayload() {
    if (IsCounted(m_type)) ReleaseSlow();
  }
  void ReleaseSlow();
  void AddRefArray();

  EVbsType m_type;
  union U {
    int16_t i16;
    int32_t i32;
    int64_t i64;
    float f;
    double d;
    bool b;
    uint8_t u8;
    CVbsStringBuf* str;
    CVbsObject* obj;
    CVbsArray* arr;
  } m_u;
};

// A VBScript array: up to 60 dimensions, first index varying fastest (as the engine's
// For Each and ReDim Preserve expect).
class CVbsArray {
public:
  struct SDim {
    int32_t nLower;
    int32_t nCount;
  };
  int nRef = 1;
  int nLocks = 0;       // references held by CVbsArrayLocks (counted in nRef too)
  bool bFixed = false;  // declared with bounds (Dim a(3)): ReDim is refused
  std::vector<SDim> dims;
  std::vector<CVbsVariant> data;
  CVbsCharge charge;    // the array and its elements' slots, on the engine's meter
  CVbsArray* pNextRelease = nullptr;  // while its release waits

  // What an array of `nDims` dimensions and `nSlots` elements takes, the allocator's share of
  // its three blocks included.
  static constexpr size_t Bytes(size_t nDims, size_t nSlots) {
    return kVbsHeapBlock + sizeof(CVbsArray) + (nDims ? kVbsHeapBlock + std::max<size_t>(nDims * sizeof(SDim), 16) : 0) +
           (nSlots ? kVbsHeapBlock + nSlots * sizeof(CVbsVariant) : 0);
  }
  // Charges what the array will take once it has that shape, before it is built (error 7 past
  // the engine's budget, the array then unchanged).
  void ChargeFor(size_t nDims, size_t nSlots) { charge.Set(Bytes(nDims, nSlots)); }
  // Charges what the array now takes.
  void Charge() { ChargeFor(dims.size(), data.size()); }

  // Element by subscripts; raises 9 when out of range or the count of subscripts differs.
  CVbsVariant& At(const int32_t* idx, int n);
  int32_t UBound(int dim) const { return dims[static_cast<size_t>(dim)].nLower + dims[static_cast<size_t>(dim)].nCount - 1; }
  // ReDim and Erase are refused (error 10) while fixed or while an element is held.
  bool IsLocked() const { return bFixed || nLocks > 0; }
};

// Arrays whose elements are used in place (ByRef arguments, x(0)(1) = v): each stays alive
// and locked against ReDim and Erase until the holder goes, so the element stays where it is.
class CVbsArrayLocks {
public:
  CVbsArrayLocks() = default;
  CVbsArrayLocks(const CVbsArrayLocks&) = delete;
  CVbsArrayLocks& operator=(const CVbsArrayLocks&) = delete;
  ~CVbsArrayLocks();
  void Add(CVbsArray* a);

private:
  static constexpr int kInline = 4;
  CVbsArray* m_inline[kInline];
  int m_nInline = 0;
  std::vector<CVbsArray*> m_more;
};

}  // namespace zb::vbs
