// VARIANT life cycle: initialise, clear, copy, copy with dereference.
#include "winplat/oleauto.h"

#include "oleauto_internal.h"

#include <cstring>

namespace winplat::detail {

bool IsValidVariantType(VARTYPE vt) {
    if (vt & (VT_VECTOR | VT_RESERVED))
        return false;
    const VARTYPE base = vt & VT_TYPEMASK;
    const bool flagged = (vt & (VT_ARRAY | VT_BYREF)) != 0;
    switch (base) {
    case VT_EMPTY:
    case VT_NULL:
        return !flagged;
    case VT_VARIANT:
        return flagged; // only as an array or a reference
    case VT_I2:
    case VT_I4:
    case VT_R4:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_ERROR:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_DECIMAL:
    case VT_I1:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_I8:
    case VT_UI8:
    case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

std::size_t ScalarSize(VARTYPE base) {
    switch (base) {
    case VT_I1:
    case VT_UI1:
        return 1;
    case VT_I2:
    case VT_UI2:
    case VT_BOOL:
        return 2;
    case VT_I4:
    case VT_UI4:
    case VT_R4:
    case VT_ERROR:
    case VT_INT:
    case VT_UINT:
        return 4;
    case VT_I8:
    case VT_UI8:
    case VT_R8:
    case VT_CY:
    case VT_DATE:
        return 8;
    case VT_BSTR:
        return sizeof(BSTR);
    case VT_UNKNOWN:
    case VT_DISPATCH:
        return sizeof(IUnknown*);
    case VT_VARIANT:
    case VT_DECIMAL:
        return 16;
    default:
        return 0;
    }
}

} // namespace winplat::detail

using winplat::detail::IsValidVariantType;

void VariantInit(VARIANTARG* v) {
    if (v)
        std::memset(static_cast<void*>(v), 0, sizeof(VARIANT));
}

HRESULT VariantClear(VARIANTARG* v) {
    if (!v)
        return E_INVALIDARG;
    const VARTYPE vt = v->vt;
    if (!IsValidVariantType(vt))
        return DISP_E_BADVARTYPE;
    if (!(vt & VT_BYREF)) {
        if (vt & VT_ARRAY) {
            HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr))
                return hr; // a locked array stays with the variant
        } else if (vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (vt == VT_UNKNOWN) {
            if (v->punkVal)
                v->punkVal->Release();
        } else if (vt == VT_DISPATCH) {
            if (v->pdispVal)
                v->pdispVal->Release();
        }
    }
    VariantInit(v);
    return S_OK;
}

namespace {

// Makes `out` (uninitialised) a deep copy of the value `src`, which is not
// a reference. On failure `out` is VT_EMPTY.
HRESULT CopyValue(VARIANT* out, const VARIANT* src) {
    std::memcpy(static_cast<void*>(out), src, sizeof(VARIANT));
    const VARTYPE vt = src->vt;
    if (vt & VT_BYREF)
        return S_OK;
    if (vt & VT_ARRAY) {
        out->parray = nullptr;
        HRESULT hr = SafeArrayCopy(src->parray, &out->parray);
        if (FAILED(hr)) {
            VariantInit(out);
            return hr;
        }
    } else if (vt == VT_BSTR) {
        if (src->bstrVal) {
            out->bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(src->bstrVal),
                                                 SysStringByteLen(src->bstrVal));
            if (!out->bstrVal) {
                VariantInit(out);
                return E_OUTOFMEMORY;
            }
        }
    } else if (vt == VT_UNKNOWN) {
        if (out->punkVal)
            out->punkVal->AddRef();
    } else if (vt == VT_DISPATCH) {
        if (out->pdispVal)
            out->pdispVal->AddRef();
    }
    return S_OK;
}

// Makes `out` (uninitialised) a copy of the value a reference `src` points to.
HRESULT CopyReferenced(VARIANT* out, const VARIANT* src) {
    VariantInit(out);
    const VARTYPE vt = src->vt;
    const VARTYPE base = vt & VT_TYPEMASK;
    if (!src->byref)
        return E_INVALIDARG;
    if (vt & VT_ARRAY) {
        SAFEARRAY* copy = nullptr;
        HRESULT hr = SafeArrayCopy(*src->pparray, &copy);
        if (FAILED(hr))
            return hr;
        out->vt = static_cast<VARTYPE>(vt & ~VT_BYREF);
        out->parray = copy;
        return S_OK;
    }
    switch (base) {
    case VT_VARIANT: {
        const VARIANT* inner = src->pvarVal;
        // A reference to a reference is not dereferenced twice.
        if (inner->vt & VT_BYREF)
            return E_INVALIDARG;
        if (!IsValidVariantType(inner->vt))
            return DISP_E_BADVARTYPE;
        return CopyValue(out, inner);
    }
    case VT_DECIMAL:
        // The DECIMAL covers the whole VARIANT; its first word is the type.
        std::memcpy(static_cast<void*>(out), src->pdecVal, sizeof(DECIMAL));
        out->vt = VT_DECIMAL;
        return S_OK;
    case VT_BSTR: {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = *src->pbstrVal;
        return CopyValue(out, &value);
    }
    case VT_UNKNOWN:
        out->vt = VT_UNKNOWN;
        out->punkVal = *src->ppunkVal;
        if (out->punkVal)
            out->punkVal->AddRef();
        return S_OK;
    case VT_DISPATCH:
        out->vt = VT_DISPATCH;
        out->pdispVal = *src->ppdispVal;
        if (out->pdispVal)
            out->pdispVal->AddRef();
        return S_OK;
    default: {
        const std::size_t size = winplat::detail::ScalarSize(base);
        out->vt = base;
        std::memcpy(&out->llVal, src->byref, size);
        return S_OK;
    }
    }
}

// Puts a finished copy into `dest`, clearing what `dest` held.
HRESULT Install(VARIANT* dest, VARIANT* made) {
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        VariantClear(made);
        return hr;
    }
    std::memcpy(static_cast<void*>(dest), made, sizeof(VARIANT));
    return S_OK;
}

} // namespace

HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (dest == src)
        return S_OK;
    if (!IsValidVariantType(src->vt))
        return DISP_E_BADVARTYPE;
    // Clear first, as the original does; the copy is made into a temporary
    // so that a source reachable from `dest` is read before it is freed.
    VARIANT made;
    HRESULT hr = CopyValue(&made, src);
    if (FAILED(hr)) {
        VariantClear(dest);
        return hr;
    }
    return Install(dest, &made);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src) {
    if (!dest || !src)
        return E_INVALIDARG;
    if (!IsValidVariantType(src->vt))
        return DISP_E_BADVARTYPE;
    if (!(src->vt & VT_BYREF))
        return VariantCopy(dest, src);
    VARIANT made;
    HRESULT hr = CopyReferenced(&made, src);
    if (FAILED(hr))
        return hr;
    if (dest == src) {
        // A reference owns nothing: overwrite it.
        std::memcpy(static_cast<void*>(dest), &made, sizeof(VARIANT));
        return S_OK;
    }
    return Install(dest, &made);
}
