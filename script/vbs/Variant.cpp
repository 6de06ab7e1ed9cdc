#include "script/vbs/Variant.h"

#include "script/vbs/Error.h"

#include <memory>

namespace zb::vbs {

CVbsVariant CVbsVariant::String(std::string v) { return MakeString(v, -1); }

CVbsVariant CVbsVariant::ByteString(std::string v, int oddByte) { return MakeString(v, oddByte); }

CVbsVariant CVbsVariant::MakeString(std::string& v, int oddByte) {
  std::unique_ptr<CVbsStringBuf> buf(new CVbsStringBuf{1, static_cast<int16_t>(oddByte), std::move(v), {}});
  buf->charge.Set(sizeof(CVbsStringBuf) + buf->str.size());  // error 7 before the value holds it
  CVbsVariant r = Make(EVbsType::String);
  r.m_u.str = buf.release();
  return r;
}

CVbsVariant CVbsVariant::Object(CVbsObject* obj) {
  CVbsVariant r = Make(EVbsType::Object);
  r.m_u.obj = obj;
  if (obj) obj->AddRef();
  return r;
}

CVbsVariant CVbsVariant::Array(CVbsArray* arr) {
  CVbsVariant r = Make(EVbsType::Array);
  r.m_u.arr = arr;
  return r;
}

bool CVbsVariant::IsNumeric() const {
  switch (m_type) {
    case EVbsType::Integer:
    case EVbsType::Long:
    case EVbsType::Single:
    case EVbsType::Double:
    case EVbsType::Currency:
    case EVbsType::Byte:
    case EVbsType::Boolean:
      return true;
    default:
      return false;
  }
}

// An array with an element bound to a parameter is written in place through that binding, so
// a value read from it is a copy of its own: the writes never show in the copy, and the array
// can never come to hold itself through it. (Locked arrays within it copy themselves alike.)
void CVbsVariant::AddRefArray() {
  const CVbsArray* a = m_u.arr;
  if (a->nLocks == 0) {
    ++m_u.arr->nRef;
    return;
  }
  auto copy = std::make_unique<CVbsArray>();
  copy->ChargeFor(a->dims.size(), a->data.size());
  copy->dims = a->dims;
  copy->data = a->data;
  copy->bFixed = a->bFixed;
  m_u.arr = copy.release();
}

void CVbsVariant::ReleaseSlow() {
  if (m_type == EVbsType::String) {
    if (--m_u.str->nRef == 0) delete m_u.str;
  } else if (m_type == EVbsType::Object) {
    CVbsObject* o = m_u.obj;
    m_type = EVbsType::Empty;
    if (o) o->Release();
  } else if (m_type == EVbsType::Array) {
    CVbsArray* a = m_u.arr;
    m_type = EVbsType::Empty;
    if (--a->nRef == 0) VbsFinalRelease(a);
  }
}

CVbsArray* CVbsVariant::MutableArray() {
  // Locks keep the array for the element they hold; they do not make it shared.
  if (m_u.arr->nRef - m_u.arr->nLocks > 1) {
    auto copy = std::make_unique<CVbsArray>();
    copy->ChargeFor(m_u.arr->dims.size(), m_u.arr->data.size());
    copy->dims = m_u.arr->dims;
    copy->data = m_u.arr->data;
    copy->bFixed = m_u.arr->bFixed;
    --m_u.arr->nRef;
    m_u.arr = copy.release();
  }
  return m_u.arr;
}

namespace {
void Unlock(CVbsArray* a) {
  --a->nLocks;
  if (--a->nRef == 0) VbsFinalRelease(a);
}
}  // namespace

CVbsArrayLocks::~CVbsArrayLocks() {
  for (int i = 0; i < m_nInline; ++i) Unlock(m_inline[i]);
  for (CVbsArray* a : m_more) Unlock(a);
}

void CVbsArrayLocks::Add(CVbsArray* a) {
  if (m_nInline < kInline) m_inline[m_nInline++] = a;
  else m_more.push_back(a);
  ++a->nRef;
  ++a->nLocks;
}

CVbsVariant& CVbsArray::At(const int32_t* idx, int n) {
  if (n != static_cast<int>(dims.size())) VbsThrow(VBSERR_SUBSCRIPT);
  size_t pos = 0, mul = 1;
  for (int i = 0; i < n; ++i) {
    const SDim& d = dims[static_cast<size_t>(i)];
    int64_t k = static_cast<int64_t>(idx[i]) - d.nLower;
    if (k < 0 || k >= d.nCount) VbsThrow(VBSERR_SUBSCRIPT);
    pos += static_cast<size_t>(k) * mul;
    mul *= static_cast<size_t>(d.nCount);
  }
  return data[pos];
}

}  // namespace zb::vbs
