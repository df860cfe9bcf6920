// The reference symbol data server.
#include "refsymbol/ReferenceSymbolServer.h"

#include <cstring>

namespace refsymbol {

// ---------------------------------------------------------------------------
// OwnedVariant

OwnedVariant::OwnedVariant(const VARIANT& v) {
    // VariantCopy clears its destination first, so `v_` must be initialised to VT_EMPTY before the
    // deep copy.
    VariantInit(&v_);
    VariantCopy(&v_, &v);
}

OwnedVariant::OwnedVariant(const OwnedVariant& other) {
    VariantInit(&v_);
    VariantCopy(&v_, &other.v_);
}

// VariantCopy frees the old value of `v_` before copying. The self-check keeps a self-assignment
// from clearing the source before it is read.
OwnedVariant& OwnedVariant::operator=(const OwnedVariant& other) {
    if (this != &other)
        VariantCopy(&v_, &other.v_);
    return *this;
}

// Each factory starts from the VT_EMPTY default and sets the tag and field directly; no owned
// memory is involved except in Text.
OwnedVariant OwnedVariant::Long(LONG value) {
    OwnedVariant o;
    o.v_.vt = VT_I4;
    o.v_.lVal = value;
    return o;
}

OwnedVariant OwnedVariant::Short(SHORT value) {
    OwnedVariant o;
    o.v_.vt = VT_I2;
    o.v_.iVal = value;
    return o;
}

OwnedVariant OwnedVariant::Byte(BYTE value) {
    OwnedVariant o;
    o.v_.vt = VT_UI1;
    o.v_.bVal = value;
    return o;
}

OwnedVariant OwnedVariant::Bool(bool value) {
    OwnedVariant o;
    o.v_.vt = VT_BOOL;
    o.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return o;
}

OwnedVariant OwnedVariant::Real(float value) {
    OwnedVariant o;
    o.v_.vt = VT_R4;
    o.v_.fltVal = value;
    return o;
}

OwnedVariant OwnedVariant::Double(double value) {
    OwnedVariant o;
    o.v_.vt = VT_R8;
    o.v_.dblVal = value;
    return o;
}

// SysAllocStringLen copies exactly value.size() UTF-16 units, so embedded zeros survive; the BSTR
// is freed by VariantClear in the destructor.
OwnedVariant OwnedVariant::Text(const std::u16string& value) {
    OwnedVariant o;
    o.v_.vt = VT_BSTR;
    o.v_.bstrVal = SysAllocStringLen(value.data(), static_cast<UINT>(value.size()));
    return o;
}

// ---------------------------------------------------------------------------
// The table

ReferenceSymbolServer::~ReferenceSymbolServer() {
    // Element values still handed out by GetArrayValues are cleared here, so pointers a caller got
    // from slot 5 become invalid when the server goes away.
    ReleaseElements();
}

// A replaced symbol keeps its place in the table, so an `a` handle from OpenArrayValues (its
// position plus 1) still points at it.
void ReferenceSymbolServer::AddSymbol(ServerSymbol symbol) {
    for (auto& s : symbols_) {
        if (IsEqualGUID(s.objectId, symbol.objectId) && s.key == symbol.key) {
            s = std::move(symbol);
            return;
        }
    }
    symbols_.push_back(std::move(symbol));
}

void ReferenceSymbolServer::AddUnit(LONG unitId, std::vector<std::u16string> texts) {
    units_[unitId] = std::move(texts);
}

// Slot numbers outside 0 to 22 are ignored. The array is indexed by the slot number itself, and
// only the slots that call Enter and Leave ever act on a plan.
void ReferenceSymbolServer::FailSlot(int slot, HRESULT hr, LONG status, bool withData) {
    if (slot < 0 || slot >= static_cast<int>(failures_.size()))
        return;
    failures_[static_cast<std::size_t>(slot)] = Failure{true, hr, status, withData};
}

// All plans are cleared; call counts are kept.
void ReferenceSymbolServer::ClearFailures() {
    failures_.fill(Failure{});
}

int ReferenceSymbolServer::Calls(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(calls_.size()))
        return 0;
    return calls_[static_cast<std::size_t>(slot)];
}

// Only VT_I4 keys can match; any other variant type finds nothing, which the slots report as
// REFSERVER_STATUS_UNKNOWN. AddSymbol keeps each (objectId, key) pair unique, so the first match
// is the only one.
const ServerSymbol* ReferenceSymbolServer::Find(const GUID& objectId, const VARIANT& key) const {
    if (key.vt != VT_I4)
        return nullptr;
    for (const auto& s : symbols_)
        if (IsEqualGUID(s.objectId, objectId) && s.key == key.lVal)
            return &s;
    return nullptr;
}

// Calls rejected with E_POINTER return before this point and are not counted. A plan with data but
// a failing HRESULT is treated like a plain failure.
bool ReferenceSymbolServer::Enter(int slot, HRESULT& hr, LONG* status) {
    ++calls_[static_cast<std::size_t>(slot)];
    const Failure& f = failures_[static_cast<std::size_t>(slot)];
    // A failing HRESULT never hands anything out, as COM requires.
    if (f.active && (!f.withData || FAILED(f.hr))) {
        hr = f.hr;
        if (status)
            *status = f.status;
        return true;
    }
    return false;
}

// A plan with data and a successful HRESULT overrides the status and result after the normal work.
// For example, FailSlot(19, S_FALSE, 5, true) still hands out the length, but with status 5 and
// S_FALSE.
HRESULT ReferenceSymbolServer::Leave(int slot, HRESULT hr, LONG* status) const {
    const Failure& f = failures_[static_cast<std::size_t>(slot)];
    if (f.active && f.withData) {
        if (status)
            *status = f.status;
        return f.hr;
    }
    return hr;
}

// Frees each handed-out value before the vector drops the elements.
void ReferenceSymbolServer::ReleaseElements() {
    for (auto& e : handedOut_)
        VariantClear(&e.value);
    handedOut_.clear();
}

// ---------------------------------------------------------------------------
// Slots

HRESULT ReferenceSymbolServer::OpenArrayValues(GUID objectId, VARIANT key, ULONG passThrough,
                                               LONG* a, LONG* b, LONG* status) {
    // The out-parameters are zeroed before Enter, so a planned failure leaves them at 0.
    if (!a || !b || !status)
        return E_POINTER;
    *a = 0;
    *b = 0;
    HRESULT hr = S_OK;
    if (Enter(4, hr, status))
        return hr;
    // The pass-through and object id are recorded only when the slot is not failing without data.
    lastPassThrough_ = passThrough;
    lastObjectId_ = objectId;
    const ServerSymbol* s = Find(objectId, key);
    // An unknown symbol, or one without elements, is not an error: the result is S_OK with the
    // unknown status, unless a plan with data overrides it.
    if (!s || s->elements.empty()) {
        *status = REFSERVER_STATUS_UNKNOWN;
        return Leave(4, S_OK, status);
    }
    // `a` names the prepared read (the symbol's place in the table, from 1),
    // `b` the number of elements.
    *a = static_cast<LONG>(s - symbols_.data()) + 1;
    *b = static_cast<LONG>(s->elements.size());
    *status = 0;
    return Leave(4, S_OK, status);
}

// `a` must be the handle from OpenArrayValues and `b` its element count. For example, the symbol
// at index 2 with 3 elements is read with a = 3 and b = 3; any mismatch reports the unknown
// status.
HRESULT ReferenceSymbolServer::GetArrayValues(GUID objectId, LONG fixed64, LONG a, LONG b,
                                              LONG* count, ESArrayElement** entries, LONG* status) {
    if (!count || !entries || !status)
        return E_POINTER;
    *count = 0;
    *entries = nullptr;
    HRESULT hr = S_OK;
    if (Enter(5, hr, status))
        return hr;
    lastObjectId_ = objectId;
    // This E_INVALIDARG bypasses Leave, so a plan with data does not change it.
    if (fixed64 != 64)
        return E_INVALIDARG;
    if (a < 1 || a > static_cast<LONG>(symbols_.size())) {
        *status = REFSERVER_STATUS_UNKNOWN;
        return Leave(5, S_OK, status);
    }
    const ServerSymbol& s = symbols_[static_cast<std::size_t>(a - 1)];
    if (!IsEqualGUID(s.objectId, objectId) || b != static_cast<LONG>(s.elements.size())) {
        *status = REFSERVER_STATUS_UNKNOWN;
        return Leave(5, S_OK, status);
    }
    // The previous block is freed only here, after the checks, so an earlier pointer stays valid
    // until the next successful read.
    ReleaseElements();
    handedOut_.resize(s.elements.size());
    for (std::size_t i = 0; i < s.elements.size(); ++i) {
        ESArrayElement& e = handedOut_[i];
        // The other fields of the element are zeroed before its value is initialised and
        // deep-copied from the table.
        std::memset(static_cast<void*>(&e), 0, sizeof e);
        VariantInit(&e.value);
        VariantCopy(&e.value, &s.elements[i].get());
    }
    *count = static_cast<LONG>(handedOut_.size());
    *entries = handedOut_.data();
    *status = 0;
    return Leave(5, S_OK, status);
}

HRESULT ReferenceSymbolServer::GetEnumValues(GUID objectId, VARIANT key, LONG* count,
                                             ESEnumEntry** entries, LONG* status) {
    if (!count || !entries || !status)
        return E_POINTER;
    *count = 0;
    *entries = nullptr;
    HRESULT hr = S_OK;
    if (Enter(6, hr, status))
        return hr;
    lastObjectId_ = objectId;
    const ServerSymbol* s = Find(objectId, key);
    if (!s || s->enumValues.empty()) {
        *status = REFSERVER_STATUS_UNKNOWN;
        return Leave(6, S_OK, status);
    }
    // Everything handed out comes from the task allocator: the caller frees
    // the names, the extra blocks and the array.
    const std::size_t n = s->enumValues.size();
    // On allocation failure the result is E_OUTOFMEMORY with `*entries` still null and `*count`
    // still 0.
    auto* out = static_cast<ESEnumEntry*>(CoTaskMemAlloc(n * sizeof(ESEnumEntry)));
    if (!out)
        return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& [name, value] = s->enumValues[i];
        ESEnumEntry& e = out[i];
        // If the name allocation fails the entry is still handed out, with a null name.
        e.name = static_cast<char*>(CoTaskMemAlloc(name.size() + 1));
        if (e.name)
            std::memcpy(e.name, name.c_str(), name.size() + 1);
        VariantInit(&e.value);
        if (s->enumValuesAsShort) {
            e.value.vt = VT_I2;
            // The cast truncates values outside the SHORT range; for example, 70000 is reported as
            // 4464.
            e.value.iVal = static_cast<SHORT>(value);
        } else {
            e.value.vt = VT_I4;
            e.value.lVal = value;
        }
        // The server's own block: the entry's position.
        e.extra = CoTaskMemAlloc(sizeof(LONG));
        if (e.extra) {
            LONG index = static_cast<LONG>(i);
            std::memcpy(e.extra, &index, sizeof index);
        }
    }
    *count = static_cast<LONG>(n);
    *entries = out;
    *status = 0;
    return Leave(6, S_OK, status);
}

// `objectId` is only recorded; the texts are looked up by `unitId` alone.
HRESULT ReferenceSymbolServer::GetUnitTexts(GUID objectId, LONG unitId, LONG* count, BSTR** texts,
                                            LONG* status) {
    if (!count || !texts || !status)
        return E_POINTER;
    *count = 0;
    *texts = nullptr;
    HRESULT hr = S_OK;
    if (Enter(18, hr, status))
        return hr;
    lastObjectId_ = objectId;
    auto it = units_.find(unitId);
    // A unit registered with an empty text list is reported as unknown, just like a missing one.
    if (it == units_.end() || it->second.empty()) {
        *status = REFSERVER_STATUS_UNKNOWN;
        return Leave(18, S_OK, status);
    }
    const auto& unit = it->second;
    // The BSTR array comes from the task allocator and each text from SysAllocStringLen, so the
    // caller frees both the strings and the array.
    auto* out = static_cast<BSTR*>(CoTaskMemAlloc(unit.size() * sizeof(BSTR)));
    if (!out)
        return E_OUTOFMEMORY;
    for (std::size_t i = 0; i < unit.size(); ++i)
        out[i] = SysAllocStringLen(unit[i].data(), static_cast<UINT>(unit[i].size()));
    *count = static_cast<LONG>(unit.size());
    *texts = out;
    *status = 0;
    return Leave(18, S_OK, status);
}

HRESULT ReferenceSymbolServer::GetArrayLength(GUID objectId, VARIANT key, LONG* length,
                                              LONG* status) {
    if (!length || !status)
        return E_POINTER;
    *length = 0;
    HRESULT hr = S_OK;
    if (Enter(19, hr, status))
        return hr;
    lastObjectId_ = objectId;
    const ServerSymbol* s = Find(objectId, key);
    // Only a negative length means no array; a length of 0 is reported with status 0.
    if (!s || s->arrayLength < 0) {
        *status = REFSERVER_STATUS_UNKNOWN;
        return Leave(19, S_OK, status);
    }
    *length = s->arrayLength;
    *status = 0;
    return Leave(19, S_OK, status);
}

HRESULT ReferenceSymbolServer::GetMaxStringLength(GUID objectId, VARIANT key, LONG* maxLength,
                                                  LONG* status) {
    if (!maxLength || !status)
        return E_POINTER;
    *maxLength = 0;
    HRESULT hr = S_OK;
    if (Enter(22, hr, status))
        return hr;
    lastObjectId_ = objectId;
    const ServerSymbol* s = Find(objectId, key);
    // Only a negative maximum means none; 0 is handed out as a real limit.
    if (!s || s->maxStringLength < 0) {
        *status = REFSERVER_STATUS_UNKNOWN;
        return Leave(22, S_OK, status);
    }
    *maxLength = s->maxStringLength;
    *status = 0;
    return Leave(22, S_OK, status);
}

} // namespace refsymbol
