// SAFEARRAY: descriptors, element storage, element access, copy and resize.
//
// A descriptor made here is preceded by 16 bytes that hold, as on the
// original, either the element type (a 32-bit value just before the
// descriptor, FADF_HAVEVARTYPE) or the interface IID of an interface array
// (the whole 16 bytes, FADF_HAVEIID). Descriptors marked FADF_AUTO,
// FADF_STATIC or FADF_EMBEDDED belong to their maker: their memory is never
// freed or reallocated here, only their elements are cleared.
#include "winplat/oleauto.h"

#include "oleauto_internal.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using winplat::detail::ScalarSize;

// Room before each descriptor for a full IID; an element type takes only the last 4 of these
// bytes, just before the descriptor.
constexpr std::size_t kPrefix = 16;
// Any of these flags means the caller owns the descriptor or data memory, so destroy, copy and
// redim treat it as not to be freed or resized here.
constexpr USHORT kForeignMemory = FADF_AUTO | FADF_STATIC | FADF_EMBEDDED;
// Element kinds whose cells own a resource, a string, a reference or a variant, and so need
// per-cell copying and clearing rather than plain bytes.
constexpr USHORT kElementKinds = FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH | FADF_VARIANT;
// Data blocks stay within 32-bit sizes, as on the original.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull;

// Size of the descriptor with its trailing bound array; it does not include the prefix.
std::size_t DescriptorBytes(UINT cDims) {
    return offsetof(SAFEARRAY, rgsabound) + std::size_t{cDims} * sizeof(SAFEARRAYBOUND);
}

// The stored bounds, last dimension first.
SAFEARRAYBOUND* StoredBounds(SAFEARRAY* psa) {
    // Index 0 holds the bound of dimension cDims, the last index the bound of dimension 1.
    return psa->rgsabound;
}

// The bound of dimension `dim`, numbered 1..cDims from the left.
SAFEARRAYBOUND& BoundOf(SAFEARRAY* psa, UINT dim) {
    // Maps left-to-right numbering onto the reversed storage: with cDims 3, dimension 1 is stored
    // at [2] and dimension 3 at [0]. The caller must keep dim in 1..cDims.
    return StoredBounds(psa)[psa->cDims - dim];
}

char* Prefix(SAFEARRAY* psa) {
    // Only valid for descriptors laid out with the 16-byte prefix, as SafeArrayAllocDescriptor
    // makes them.
    return reinterpret_cast<char*>(psa) - kPrefix;
}

// Product of all dimension sizes; any dimension of 0 elements gives 0 cells.
std::uint64_t CellCount(SAFEARRAY* psa) {
    std::uint64_t cells = 1;
    for (UINT i = 0; i < psa->cDims; ++i) {
        cells *= StoredBounds(psa)[i].cElements;
        // Stopping once the product passes the byte limit keeps later multiplications from
        // overflowing 64 bits, and the returned sentinel still fails the size check.
        if (cells > kMaxDataBytes)
            return kMaxDataBytes + 1; // too large in any case
    }
    return cells;
}

std::optional<std::size_t> DataBytes(std::uint64_t cells, ULONG elementSize) {
    // Cannot overflow: cells is at most 2^32 (the sentinel) and elementSize below 2^32. Example:
    // 70000 cells of 65536 bytes gives 4587520000 bytes, above the limit, so nullopt.
    const std::uint64_t bytes = cells * elementSize;
    if (cells > kMaxDataBytes || bytes > kMaxDataBytes)
        return std::nullopt;
    return static_cast<std::size_t>(bytes);
}

char* CellAddress(SAFEARRAY* psa, std::uint64_t cell) {
    // Does no bounds check; callers pass a cell from CellOf or below CellCount.
    return static_cast<char*>(psa->pvData) + cell * psa->cbElements;
}

// The cell of an index list (indices[0] for dimension 1); nullopt when an
// index lies outside its dimension.
std::optional<std::uint64_t> CellOf(SAFEARRAY* psa, const LONG* indices) {
    // Dimension 1 varies fastest. Example: dimension 1 {3 elements, lower 0}, dimension 2 {4
    // elements, lower 1}, indices {2, 3}: offset 2 gives cell 2 and stride 3, then offset 2 adds
    // 6, so cell 8.
    std::uint64_t cell = 0;
    std::uint64_t stride = 1;
    for (UINT k = 0; k < psa->cDims; ++k) {
        const SAFEARRAYBOUND& bound = BoundOf(psa, k + 1);
        // Computed in 64 bits so an index far below a negative lower bound cannot wrap.
        const std::int64_t offset = std::int64_t{indices[k]} - bound.lLbound;
        if (offset < 0 || offset >= std::int64_t{bound.cElements})
            return std::nullopt;
        cell += static_cast<std::uint64_t>(offset) * stride;
        stride *= bound.cElements;
    }
    return cell;
}

// Frees what cells [first, first + count) own and zeroes them.
void ClearCells(SAFEARRAY* psa, std::uint64_t first, std::uint64_t count) {
    // With no data block there is nothing to free; a null pvData marks data not yet allocated.
    if (!psa->pvData)
        return;
    // Reads each pointer by memcpy, so no alignment of the cell is assumed. The dispatch test
    // precedes the unknown test, and only one kind applies per array.
    for (std::uint64_t cell = first; cell < first + count; ++cell) {
        char* at = CellAddress(psa, cell);
        if (psa->fFeatures & FADF_BSTR) {
            BSTR text;
            std::memcpy(&text, at, sizeof text);
            SysFreeString(text);
        } else if (psa->fFeatures & FADF_DISPATCH) {
            IDispatch* object;
            std::memcpy(&object, at, sizeof object);
            if (object)
                object->Release();
        } else if (psa->fFeatures & FADF_UNKNOWN) {
            IUnknown* object;
            std::memcpy(&object, at, sizeof object);
            if (object)
                object->Release();
        } else if (psa->fFeatures & FADF_VARIANT) {
            VariantClear(reinterpret_cast<VARIANT*>(at));
        }
    }
    // Zeroing afterwards leaves no freed pointer behind, so a later clear or destroy of the same
    // cells frees nothing twice.
    if (count)
        std::memset(CellAddress(psa, first), 0, count * psa->cbElements);
}

// Copies the value of one cell into `out` the way the element kind asks:
// a new BSTR, a new reference, a deep VARIANT copy, or the bytes.
HRESULT CopyCellOut(SAFEARRAY* psa, const char* at, void* out) {
    // On any failure `out` is left unwritten, so the caller owns nothing extra.
    if (psa->fFeatures & FADF_BSTR) {
        BSTR text;
        std::memcpy(&text, at, sizeof text);
        BSTR copy = nullptr;
        // A null string copies as null, not as an empty string.
        if (text) {
            copy =
                SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
            if (!copy)
                return E_OUTOFMEMORY;
        }
        std::memcpy(out, &copy, sizeof copy);
    } else if (psa->fFeatures & FADF_DISPATCH) {
        IDispatch* object;
        std::memcpy(&object, at, sizeof object);
        if (object)
            object->AddRef();
        std::memcpy(out, &object, sizeof object);
    } else if (psa->fFeatures & FADF_UNKNOWN) {
        IUnknown* object;
        std::memcpy(&object, at, sizeof object);
        if (object)
            object->AddRef();
        std::memcpy(out, &object, sizeof object);
    } else if (psa->fFeatures & FADF_VARIANT) {
        VARIANT copy;
        VariantInit(&copy);
        // A failed deep copy returns before `out` is touched.
        HRESULT hr = VariantCopy(&copy, reinterpret_cast<const VARIANT*>(at));
        if (FAILED(hr))
            return hr;
        std::memcpy(out, &copy, sizeof copy);
    } else {
        // Other kinds, including record arrays, are copied as raw bytes of cbElements.
        std::memcpy(out, at, psa->cbElements);
    }
    return S_OK;
}

bool IsArrayElementType(VARTYPE vt) {
    // Only a bare base type with a known size qualifies, so array or reference flags, VT_EMPTY and
    // VT_NULL are refused.
    return (vt & ~VT_TYPEMASK) == 0 && ScalarSize(vt) != 0;
}

} // namespace

// ---------------------------------------------------------------------------
// Descriptor and data

HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // cDims is stored in a USHORT, hence the 0xFFFF ceiling.
    if (cDims == 0 || cDims > 0xFFFF)
        return E_INVALIDARG;
    // calloc leaves every field zero: no features, element size 0, no locks and a null pvData.
    auto* block = static_cast<char*>(std::calloc(1, kPrefix + DescriptorBytes(cDims)));
    if (!block)
        return E_OUTOFMEMORY;
    auto* psa = reinterpret_cast<SAFEARRAY*>(block + kPrefix);
    psa->cDims = static_cast<USHORT>(cDims);
    *out = psa;
    return S_OK;
}

// Features and element size follow from vt; the caller still fills the bounds and allocates the
// data.
HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out) {
    if (out)
        *out = nullptr;
    // Checked before allocating, so an invalid type leaves *out null.
    if (!IsArrayElementType(vt))
        return E_INVALIDARG;
    HRESULT hr = SafeArrayAllocDescriptor(cDims, out);
    if (FAILED(hr))
        return hr;
    SAFEARRAY* psa = *out;
    psa->cbElements = static_cast<ULONG>(ScalarSize(vt));
    switch (vt) {
    case VT_UNKNOWN:
        // Interface arrays record the IID in the whole prefix instead of a type code;
        // SafeArrayGetVartype then falls back on the kind flag.
        psa->fFeatures = FADF_UNKNOWN | FADF_HAVEIID;
        std::memcpy(Prefix(psa), &IID_IUnknown, sizeof(IID));
        break;
    case VT_DISPATCH:
        psa->fFeatures = FADF_DISPATCH | FADF_HAVEIID;
        std::memcpy(Prefix(psa), &IID_IDispatch, sizeof(IID));
        break;
    default: {
        psa->fFeatures = FADF_HAVEVARTYPE;
        if (vt == VT_BSTR)
            psa->fFeatures |= FADF_BSTR;
        else if (vt == VT_VARIANT)
            psa->fFeatures |= FADF_VARIANT;
        const DWORD stored = vt;
        // The type sits in the last 4 prefix bytes, directly before the descriptor, where
        // SafeArrayGetVartype reads it.
        std::memcpy(Prefix(psa) + kPrefix - sizeof stored, &stored, sizeof stored);
        break;
    }
    }
    return S_OK;
}

HRESULT SafeArrayAllocData(SAFEARRAY* psa) {
    // A zero element size means a descriptor without a type, whose cell size is unknown.
    if (!psa || psa->cbElements == 0)
        return E_INVALIDARG;
    auto bytes = DataBytes(CellCount(psa), psa->cbElements);
    if (!bytes)
        return E_OUTOFMEMORY;
    // Zero cells still get a 1-byte block, so pvData is non-null once data exists. Zero fill makes
    // every cell a null string, null pointer or VT_EMPTY variant.
    void* data = std::calloc(1, *bytes ? *bytes : 1);
    if (!data)
        return E_OUTOFMEMORY;
    psa->pvData = data;
    return S_OK;
}

HRESULT SafeArrayDestroyData(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    // A locked array keeps its data; callers holding a pointer from SafeArrayAccessData stay
    // valid.
    if (std::atomic_ref<ULONG>(psa->cLocks).load() != 0)
        return DISP_E_ARRAYISLOCKED;
    if (!psa->pvData)
        return S_OK;
    ClearCells(psa, 0, CellCount(psa));
    // Cells of caller-owned storage are still cleared, but the block and pvData are left to their
    // owner.
    if (!(psa->fFeatures & kForeignMemory)) {
        std::free(psa->pvData);
        psa->pvData = nullptr;
    }
    return S_OK;
}

HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa) {
    // A null descriptor counts as already destroyed.
    if (!psa)
        return S_OK;
    if (std::atomic_ref<ULONG>(psa->cLocks).load() != 0)
        return DISP_E_ARRAYISLOCKED;
    // The allocation began at the prefix, so that address is what gets freed.
    if (!(psa->fFeatures & kForeignMemory))
        std::free(Prefix(psa));
    return S_OK;
}

SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds) {
    if (!bounds || cDims == 0)
        return nullptr;
    SAFEARRAY* psa = nullptr;
    // Failure here covers an invalid type and an out-of-memory descriptor alike.
    if (FAILED(SafeArrayAllocDescriptorEx(vt, cDims, &psa)))
        return nullptr;
    // Given first dimension first; stored last dimension first.
    for (UINT i = 0; i < cDims; ++i)
        StoredBounds(psa)[cDims - 1 - i] = bounds[i];
    // The descriptor is released on failure so nothing leaks; the caller sees only null.
    if (FAILED(SafeArrayAllocData(psa))) {
        SafeArrayDestroyDescriptor(psa);
        return nullptr;
    }
    return psa;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements) {
    // SAFEARRAYBOUND lists the element count before the lower bound.
    SAFEARRAYBOUND bound{elements, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

HRESULT SafeArrayDestroy(SAFEARRAY* psa) {
    if (!psa)
        return S_OK;
    // Checked before any cell is cleared, so a locked array is left whole.
    if (std::atomic_ref<ULONG>(psa->cLocks).load() != 0)
        return DISP_E_ARRAYISLOCKED;
    HRESULT hr = SafeArrayDestroyData(psa);
    if (FAILED(hr))
        return hr;
    return SafeArrayDestroyDescriptor(psa);
}

// ---------------------------------------------------------------------------
// Queries

UINT SafeArrayGetDim(SAFEARRAY* psa) {
    // A null array reports 0 dimensions and, below, a 0 element size rather than an error.
    return psa ? psa->cDims : 0;
}

UINT SafeArrayGetElemsize(SAFEARRAY* psa) {
    return psa ? psa->cbElements : 0;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lowerBound) {
    if (!psa || !lowerBound)
        return E_INVALIDARG;
    if (dim < 1 || dim > psa->cDims)
        return DISP_E_BADINDEX;
    *lowerBound = BoundOf(psa, dim).lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* upperBound) {
    if (!psa || !upperBound)
        return E_INVALIDARG;
    if (dim < 1 || dim > psa->cDims)
        return DISP_E_BADINDEX;
    // Example: lower bound 1 with 4 elements gives 4; with 0 elements it gives lower bound minus
    // 1. The sum is formed in 64 bits before narrowing.
    const SAFEARRAYBOUND& bound = BoundOf(psa, dim);
    *upperBound =
        static_cast<LONG>(std::int64_t{bound.lLbound} + std::int64_t{bound.cElements} - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt) {
    if (!psa || !vt)
        return E_INVALIDARG;
    // The stored code wins; otherwise the kind flags give the type, and arrays with neither are
    // refused.
    if (psa->fFeatures & FADF_HAVEVARTYPE) {
        DWORD stored;
        std::memcpy(&stored, Prefix(psa) + kPrefix - sizeof stored, sizeof stored);
        *vt = static_cast<VARTYPE>(stored);
    } else if (psa->fFeatures & FADF_BSTR) {
        *vt = VT_BSTR;
    } else if (psa->fFeatures & FADF_UNKNOWN) {
        *vt = VT_UNKNOWN;
    } else if (psa->fFeatures & FADF_DISPATCH) {
        *vt = VT_DISPATCH;
    } else if (psa->fFeatures & FADF_VARIANT) {
        *vt = VT_VARIANT;
    } else if (psa->fFeatures & FADF_RECORD) {
        *vt = VT_RECORD;
    } else {
        return E_INVALIDARG;
    }
    return S_OK;
}

HRESULT SafeArrayGetIID(SAFEARRAY* psa, GUID* iid) {
    // Only interface arrays made with an IID carry one; reading the prefix of any other descriptor
    // is refused.
    if (!psa || !iid || !(psa->fFeatures & FADF_HAVEIID))
        return E_INVALIDARG;
    std::memcpy(iid, Prefix(psa), sizeof(GUID));
    return S_OK;
}

HRESULT SafeArraySetIID(SAFEARRAY* psa, REFGUID iid) {
    if (!psa || !(psa->fFeatures & FADF_HAVEIID))
        return E_INVALIDARG;
    std::memcpy(Prefix(psa), &iid, sizeof(GUID));
    return S_OK;
}

// ---------------------------------------------------------------------------
// Locks and raw access

HRESULT SafeArrayLock(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    // The count is updated atomically so several threads may lock and unlock the same array.
    std::atomic_ref<ULONG> locks(psa->cLocks);
    ULONG current = locks.load();
    do {
        // On a failed exchange `current` is reloaded, so the limit is rechecked each round.
        if (current >= 0xFFFF) // the original's limit
            return E_UNEXPECTED;
    } while (!locks.compare_exchange_weak(current, current + 1));
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* psa) {
    if (!psa)
        return E_INVALIDARG;
    std::atomic_ref<ULONG> locks(psa->cLocks);
    ULONG current = locks.load();
    do {
        // Refuses to go below zero rather than wrapping to a huge count.
        if (current == 0)
            return E_UNEXPECTED;
    } while (!locks.compare_exchange_weak(current, current - 1));
    return S_OK;
}

HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data) {
    if (!psa || !data)
        return E_INVALIDARG;
    HRESULT hr = SafeArrayLock(psa);
    *data = SUCCEEDED(hr) ? psa->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* psa) {
    return SafeArrayUnlock(psa);
}

HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** element) {
    if (!psa || !indices || !element)
        return E_INVALIDARG;
    *element = nullptr;
    auto cell = CellOf(psa, indices);
    if (!cell)
        return DISP_E_BADINDEX;
    // Checked after the index, so a bad index reports DISP_E_BADINDEX even without data.
    if (!psa->pvData)
        return E_UNEXPECTED;
    *element = CellAddress(psa, *cell);
    return S_OK;
}

// ---------------------------------------------------------------------------
// Element access

HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out) {
    if (!psa || !indices || !out)
        return E_INVALIDARG;
    auto cell = CellOf(psa, indices);
    if (!cell)
        return DISP_E_BADINDEX;
    if (!psa->pvData)
        return E_UNEXPECTED;
    // Locking for the copy keeps the array from being destroyed or resized meanwhile; the unlock
    // runs whether or not the copy failed.
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr))
        return hr;
    hr = CopyCellOut(psa, CellAddress(psa, *cell), out);
    SafeArrayUnlock(psa);
    return hr;
}

HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* value) {
    if (!psa || !indices)
        return E_INVALIDARG;
    // For string and interface arrays `value` is the string or pointer itself and may be null; for
    // every other kind it points at the element data.
    const bool byPointer = !(psa->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH));
    if (byPointer && !value)
        return E_INVALIDARG;
    auto cell = CellOf(psa, indices);
    if (!cell)
        return DISP_E_BADINDEX;
    if (!psa->pvData)
        return E_UNEXPECTED;
    HRESULT hr = SafeArrayLock(psa);
    if (FAILED(hr))
        return hr;
    char* at = CellAddress(psa, *cell);
    if (psa->fFeatures & FADF_BSTR) {
        auto text = static_cast<BSTR>(value);
        BSTR copy = nullptr;
        if (text) {
            copy =
                SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
            // On failure the old string stays in the cell.
            if (!copy)
                hr = E_OUTOFMEMORY;
        }
        if (SUCCEEDED(hr)) {
            BSTR old;
            std::memcpy(&old, at, sizeof old);
            SysFreeString(old);
            std::memcpy(at, &copy, sizeof copy);
        }
    } else if (psa->fFeatures & FADF_DISPATCH) {
        auto* object = static_cast<IDispatch*>(value);
        // AddRef comes before the old Release, so putting the object already in the cell cannot
        // free it.
        if (object)
            object->AddRef();
        IDispatch* old;
        std::memcpy(&old, at, sizeof old);
        std::memcpy(at, &object, sizeof object);
        if (old)
            old->Release();
    } else if (psa->fFeatures & FADF_UNKNOWN) {
        auto* object = static_cast<IUnknown*>(value);
        if (object)
            object->AddRef();
        IUnknown* old;
        std::memcpy(&old, at, sizeof old);
        std::memcpy(at, &object, sizeof object);
        if (old)
            old->Release();
    } else if (psa->fFeatures & FADF_VARIANT) {
        // VariantCopy clears the old content of the cell before installing the copy.
        hr = VariantCopy(reinterpret_cast<VARIANT*>(at), static_cast<const VARIANT*>(value));
    } else {
        // memmove tolerates a `value` that overlaps the cell.
        std::memmove(at, value, psa->cbElements);
    }
    SafeArrayUnlock(psa);
    return hr;
}

// ---------------------------------------------------------------------------
// Copy and resize

HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out) {
    if (!out)
        return E_INVALIDARG;
    *out = nullptr;
    // Copying a null array succeeds with a null result.
    if (!psa)
        return S_OK;
    SAFEARRAY* copy = nullptr;
    HRESULT hr = SafeArrayAllocDescriptor(psa->cDims, &copy);
    if (FAILED(hr))
        return hr;
    // The copy is always owned here and resizable, whatever the source's storage was.
    copy->fFeatures = static_cast<USHORT>(psa->fFeatures & ~(kForeignMemory | FADF_FIXEDSIZE));
    copy->cbElements = psa->cbElements;
    if (psa->fFeatures & (FADF_HAVEVARTYPE | FADF_HAVEIID))
        std::memcpy(Prefix(copy), Prefix(psa), kPrefix);
    std::memcpy(StoredBounds(copy), StoredBounds(psa), psa->cDims * sizeof(SAFEARRAYBOUND));
    if (!psa->pvData) {
        *out = copy;
        return S_OK;
    }
    // The block comes zeroed, which CopyCellOut relies on: it writes into empty cells without
    // clearing them.
    hr = SafeArrayAllocData(copy);
    if (FAILED(hr)) {
        SafeArrayDestroyDescriptor(copy);
        return hr;
    }
    const std::uint64_t cells = CellCount(psa);
    if (psa->fFeatures & kElementKinds) {
        for (std::uint64_t cell = 0; cell < cells && SUCCEEDED(hr); ++cell)
            hr = CopyCellOut(psa, CellAddress(psa, cell), CellAddress(copy, cell));
        if (FAILED(hr)) {
            // Destroying the partial copy frees the cells already copied; the rest are zero.
            SafeArrayDestroy(copy);
            return hr;
        }
    } else {
        // The byte count was already checked by SafeArrayAllocData for the same bounds.
        std::memcpy(copy->pvData, psa->pvData, cells * psa->cbElements);
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* newBound) {
    if (!psa || !newBound)
        return E_INVALIDARG;
    if (std::atomic_ref<ULONG>(psa->cLocks).load() != 0)
        return DISP_E_ARRAYISLOCKED;
    // Only arrays owned here and not marked fixed may change size.
    if (psa->fFeatures & (kForeignMemory | FADF_FIXEDSIZE))
        return E_INVALIDARG;
    // Only the stored first bound changes, which is dimension cDims, the rightmost.
    SAFEARRAYBOUND& last = StoredBounds(psa)[0];
    const std::uint64_t oldCells = CellCount(psa);
    const SAFEARRAYBOUND oldBound = last;
    last = *newBound;
    const std::uint64_t newCells = CellCount(psa);
    auto newBytes = DataBytes(newCells, psa->cbElements);
    if (!newBytes) {
        // The descriptor is restored so a refused size leaves the array as it was.
        last = oldBound;
        return E_OUTOFMEMORY;
    }
    if (!psa->pvData)
        return S_OK; // only the descriptor describes anything yet
    // The last dimension varies slowest: the cells that fall away or come
    // in lie at the end of the block.
    if (newCells < oldCells)
        ClearCells(psa, newCells, oldCells - newCells);
    // Example: a 3 by 4 array redimmed to 4 by 2 keeps cells 0..5 and, before this, cleared cells
    // 6..11.
    void* data = std::realloc(psa->pvData, *newBytes ? *newBytes : 1);
    if (!data) {
        if (newCells < oldCells)
            return S_OK; // the old, larger block still serves
        // On a failed growth the old block and bound stay, so nothing is lost.
        last = oldBound;
        return E_OUTOFMEMORY;
    }
    psa->pvData = data;
    // New cells are zeroed so they read as empty values and clear safely later.
    if (newCells > oldCells)
        std::memset(CellAddress(psa, oldCells), 0, (newCells - oldCells) * psa->cbElements);
    return S_OK;
}
