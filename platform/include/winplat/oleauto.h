// OLE Automation: BSTR, VARIANT, SAFEARRAY, and the compiler's COM support
// classes _bstr_t and _com_error.
//
// Layouts are those of the original on a 64-bit system: a VARIANT is 16
// bytes (type code, three reserved words, an 8-byte value), a DECIMAL
// overlays the whole VARIANT, integer members keep their LLP64 widths
// (lVal is 32-bit). Type codes (VT_*) carry the original numbers.
#pragma once

#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/result.h"
#include "winplat/types.h"

#include <compare>
#include <cstddef>
#include <string_view>

// ---------------------------------------------------------------------------
// BSTR: a pointer to 16-bit characters, preceded by their 32-bit length in
// bytes and followed by a 16-bit zero. A BSTR may hold zero characters
// inside; its length is the prefix, not the position of the first zero.
// A null BSTR is the empty string for every reader.
using BSTR = OLECHAR*;
using LPBSTR = BSTR*;

// A copy of the zero-terminated `text`; null for a null text.
BSTR SysAllocString(const OLECHAR* text);
// `length` characters from `text` (zeros included); with a null `text` the
// characters are zero. Null when out of memory.
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// `bytes` bytes from `bytes` (zero-filled for null); the byte length may be
// odd. The result is followed by zero bytes, so it reads as terminated.
BSTR SysAllocStringByteLen(const char* bytes, UINT length);
// Replace *target by a new copy; the source may lie inside *target. TRUE on
// success; on failure *target is unchanged.
INT SysReAllocString(BSTR* target, const OLECHAR* text);
INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
UINT SysStringByteLen(BSTR text);

namespace winplat {
// The characters of a BSTR (empty for null), zeros inside included.
inline std::u16string_view BstrView(const OLECHAR* text) {
    return text ? std::u16string_view(text, ::SysStringLen(const_cast<BSTR>(text)))
                : std::u16string_view();
}
} // namespace winplat

// ---------------------------------------------------------------------------
// Scalar types of automation values.
using VARTYPE = USHORT;
using VARIANT_BOOL = SHORT;
inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;
using DATE = double; // days since 1899-12-30 00:00; the fraction is the time of day
using FLOAT = float;
using DOUBLE = double;
using PVOID = void*;
using DISPID = LONG;
using LCID = DWORD;

// Currency: a 64-bit integer scaled by 10000.
union CY {
    struct {
        ULONG Lo;
        LONG Hi;
    };
    LONGLONG int64;
};
static_assert(sizeof(CY) == 8);

// 96-bit integer with a power-of-ten scale and a sign.
struct DECIMAL {
    USHORT wReserved; // lies over VARIANT::vt
    union {
        struct {
            BYTE scale; // 0..28
            BYTE sign;  // DECIMAL_NEG or 0
        };
        USHORT signscale;
    };
    ULONG Hi32;
    union {
        struct {
            ULONG Lo32;
            ULONG Mid32;
        };
        ULONGLONG Lo64;
    };
};
static_assert(sizeof(DECIMAL) == 16);
inline constexpr BYTE DECIMAL_NEG = 0x80;

enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_VOID = 24,
    VT_HRESULT = 25,
    VT_PTR = 26,
    VT_SAFEARRAY = 27,
    VT_CARRAY = 28,
    VT_USERDEFINED = 29,
    VT_LPSTR = 30,
    VT_LPWSTR = 31,
    VT_RECORD = 36,
    VT_INT_PTR = 37,
    VT_UINT_PTR = 38,
    VT_FILETIME = 64,
    VT_BLOB = 65,
    VT_STREAM = 66,
    VT_STORAGE = 67,
    VT_STREAMED_OBJECT = 68,
    VT_STORED_OBJECT = 69,
    VT_BLOB_OBJECT = 70,
    VT_CF = 71,
    VT_CLSID = 72,
    VT_VERSIONED_STREAM = 73,
    VT_BSTR_BLOB = 0xFFF,
    VT_VECTOR = 0x1000,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_RESERVED = 0x8000,
    VT_ILLEGAL = 0xFFFF,
    VT_ILLEGALMASKED = 0xFFF,
    VT_TYPEMASK = 0xFFF
};

// ---------------------------------------------------------------------------
// IDispatch: declared with its slots so that VARIANTs can hold it; nothing
// in the platform implements it.
struct ITypeInfo;
struct DISPPARAMS;
struct EXCEPINFO;
struct VARIANT;

struct IDispatch : IUnknown {
    virtual HRESULT GetTypeInfoCount(UINT* count) = 0;
    virtual HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT nameCount, LCID lcid,
                                  DISPID* dispIds) = 0;
    virtual HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                           VARIANT* result, EXCEPINFO* exception, UINT* argError) = 0;

protected:
    ~IDispatch() = default;
};
inline constexpr IID IID_IDispatch = winplat::GuidLiteral("{00020400-0000-0000-C000-000000000046}");
WINPLAT_DECLARE_INTERFACE(IDispatch, IUnknown, IID_IDispatch);

struct SAFEARRAY;

// ---------------------------------------------------------------------------
// VARIANT: a type code and a value. The members are reached by their plain
// names (v.vt, v.lVal, v.bstrVal, v.decVal).
struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                SHORT iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                SHORT* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                PVOID byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
            };
        };
        DECIMAL decVal;
    };
};
static_assert(sizeof(VARIANT) == 16, "VARIANT must be 16 bytes");
static_assert(offsetof(VARIANT, lVal) == 8);
using VARIANTARG = VARIANT;
using LPVARIANT = VARIANT*;
using LPVARIANTARG = VARIANT*;

// Accessors of the original headers; they take a pointer to the VARIANT.
#define V_VT(X) ((X)->vt)
#define V_ISBYREF(X) ((V_VT(X) & VT_BYREF) != 0)
#define V_ISARRAY(X) ((V_VT(X) & VT_ARRAY) != 0)
#define V_UI1(X) ((X)->bVal)
#define V_I2(X) ((X)->iVal)
#define V_I4(X) ((X)->lVal)
#define V_I8(X) ((X)->llVal)
#define V_R4(X) ((X)->fltVal)
#define V_R8(X) ((X)->dblVal)
#define V_CY(X) ((X)->cyVal)
#define V_DATE(X) ((X)->date)
#define V_BSTR(X) ((X)->bstrVal)
#define V_BOOL(X) ((X)->boolVal)
#define V_ERROR(X) ((X)->scode)
#define V_UNKNOWN(X) ((X)->punkVal)
#define V_DISPATCH(X) ((X)->pdispVal)
#define V_ARRAY(X) ((X)->parray)
#define V_BYREF(X) ((X)->byref)
#define V_I4REF(X) ((X)->plVal)
#define V_BSTRREF(X) ((X)->pbstrVal)
#define V_VARIANTREF(X) ((X)->pvarVal)
#define V_DECIMAL(X) ((X)->decVal)

// Sets the type to VT_EMPTY (the value bytes are zeroed too).
void VariantInit(VARIANTARG* v);
// Frees what the variant owns: a BSTR, a reference to an interface, a
// SAFEARRAY (with its elements); a by-reference variant owns nothing. Then
// the variant is VT_EMPTY. DISP_E_BADVARTYPE for a type that no VARIANT can
// hold (the variant is left as it is), DISP_E_ARRAYISLOCKED for a locked
// array, E_INVALIDARG for null.
HRESULT VariantClear(VARIANTARG* v);
// A deep copy: strings and arrays are copied, interfaces get a reference;
// a by-reference variant is copied as a reference. `dest` is cleared first;
// on failure it is VT_EMPTY (or unchanged when the source type is bad).
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);
// As VariantCopy, but a by-reference source is copied as the value it refers
// to (a VT_VARIANT reference: the referenced variant, which must not itself
// be a reference). dest and src may be the same variant.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANTARG* src);

// ---------------------------------------------------------------------------
// SAFEARRAY: a descriptor of a multi-dimensional array with bounds.
//
// Dimensions are numbered 1..cDims from the left, in the order the bounds
// are given to SafeArrayCreate; GetLBound/GetUBound take that number. The
// descriptor stores the bounds in reverse, as the original does:
// rgsabound[0] describes the last dimension (cDims), rgsabound[cDims-1] the
// first. Elements lie in memory with the first dimension varying fastest.
//
// An index list (SafeArrayGetElement, PutElement, PtrOfIndex) holds one
// index per dimension, rgIndices[0] for dimension 1, rgIndices[cDims-1] for
// dimension cDims: the same order as the bounds given to SafeArrayCreate.
struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};
using LPSAFEARRAYBOUND = SAFEARRAYBOUND*;

struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    PVOID pvData;
    SAFEARRAYBOUND rgsabound[1]; // cDims entries, last dimension first
};
using LPSAFEARRAY = SAFEARRAY*;

inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_STATIC = 0x0002;
inline constexpr USHORT FADF_EMBEDDED = 0x0004;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
inline constexpr USHORT FADF_RECORD = 0x0020;
inline constexpr USHORT FADF_HAVEIID = 0x0040;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;
inline constexpr USHORT FADF_RESERVED = 0xF008;

// A zero-filled array of `vt` elements; null for cDims 0, a null bound list,
// an element type an array cannot hold, or a size beyond 4 GiB.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT cDims, SAFEARRAYBOUND* bounds);
SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
// Frees the elements (BSTRs, interface references, VARIANTs), the data and
// the descriptor. S_OK for null; DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayDestroy(SAFEARRAY* psa);

// The descriptor and the data separately, for callers that fill the
// descriptor themselves (bounds in stored order, last dimension first).
HRESULT SafeArrayAllocDescriptor(UINT cDims, SAFEARRAY** out);
HRESULT SafeArrayAllocDescriptorEx(VARTYPE vt, UINT cDims, SAFEARRAY** out);
HRESULT SafeArrayAllocData(SAFEARRAY* psa);
HRESULT SafeArrayDestroyData(SAFEARRAY* psa);
HRESULT SafeArrayDestroyDescriptor(SAFEARRAY* psa);

UINT SafeArrayGetDim(SAFEARRAY* psa);
UINT SafeArrayGetElemsize(SAFEARRAY* psa);
// Bounds of dimension `dim` (1..cDims from the left). DISP_E_BADINDEX for a
// dimension outside that range. The upper bound of an empty dimension is
// its lower bound - 1.
HRESULT SafeArrayGetLBound(SAFEARRAY* psa, UINT dim, LONG* lowerBound);
HRESULT SafeArrayGetUBound(SAFEARRAY* psa, UINT dim, LONG* upperBound);
HRESULT SafeArrayGetVartype(SAFEARRAY* psa, VARTYPE* vt);
// The interface IID of a VT_UNKNOWN / VT_DISPATCH array.
HRESULT SafeArrayGetIID(SAFEARRAY* psa, GUID* iid);
HRESULT SafeArraySetIID(SAFEARRAY* psa, REFGUID iid);

// A locked array cannot be destroyed or resized. Locks nest.
HRESULT SafeArrayLock(SAFEARRAY* psa);
HRESULT SafeArrayUnlock(SAFEARRAY* psa); // E_UNEXPECTED when not locked
HRESULT SafeArrayAccessData(SAFEARRAY* psa, void** data);
HRESULT SafeArrayUnaccessData(SAFEARRAY* psa);

// The address of one element; DISP_E_BADINDEX for an index out of bounds.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* psa, const LONG* indices, void** element);
// Copies one element out. `out` is written without being cleared first: a
// BSTR element arrives as a new BSTR, an interface with a new reference, a
// VARIANT as a deep copy into the (uninitialised) VARIANT at `out`.
HRESULT SafeArrayGetElement(SAFEARRAY* psa, const LONG* indices, void* out);
// Stores a copy into one element, releasing what it held. As on the
// original, `value` is the BSTR itself for a BSTR array and the interface
// pointer itself for an interface array; for every other type it points to
// the value (a VARIANT* for a VARIANT array).
HRESULT SafeArrayPutElement(SAFEARRAY* psa, const LONG* indices, void* value);
// A deep copy; a null source gives a null copy and S_OK.
HRESULT SafeArrayCopy(SAFEARRAY* psa, SAFEARRAY** out);
// Changes the bounds of the last dimension (rgsabound[0]); elements that
// fall away are freed, new ones are zero. DISP_E_ARRAYISLOCKED while locked.
HRESULT SafeArrayRedim(SAFEARRAY* psa, SAFEARRAYBOUND* newBound);

// ---------------------------------------------------------------------------
// _com_error: the exception of the compiler's COM support.
class _com_error {
public:
    explicit _com_error(HRESULT hr) noexcept : hr_(hr) {}
    _com_error(const _com_error& other) noexcept : hr_(other.hr_) {}
    _com_error& operator=(const _com_error& other) noexcept;
    ~_com_error();

    HRESULT Error() const noexcept { return hr_; }
    // The code of an IDispatch error (0x80040200..0x8004FFFF) less 0x200; 0
    // for any other code.
    WORD WCode() const noexcept;
    // The system's message text without its line end; for a code without
    // one "IDispatch error #n" or "Unknown error 0x%X". Kept until the
    // object is destroyed.
    const char* ErrorMessage() const noexcept;

private:
    HRESULT hr_;
    mutable char* message_ = nullptr;
};

// Throws _com_error(hr).
[[noreturn]] void _com_issue_error(HRESULT hr);

// ---------------------------------------------------------------------------
// _bstr_t: a BSTR with value semantics. Copies share one counted block;
// every change makes a new block, so a copy never sees another's change.
// 8-bit text is in the process's ANSI code page: construction from 8-bit
// text that cannot be converted throws _com_error(E_INVALIDARG); the 8-bit
// view of a 16-bit text is converted leniently ('?' for what has no
// counterpart) and kept with the block.
//
// A default-constructed _bstr_t holds a null BSTR; it reads as empty.
class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const _bstr_t& other) noexcept;
    _bstr_t(_bstr_t&& other) noexcept : data_(other.data_) { other.data_ = nullptr; }
    _bstr_t(const char* text);
    _bstr_t(const OLECHAR* text);
    // Copies `text` when `copy` is true, otherwise takes ownership of it.
    _bstr_t(BSTR text, bool copy);
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& other) noexcept;
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const char* text);
    _bstr_t& operator=(const OLECHAR* text);

    _bstr_t& operator+=(const _bstr_t& other);
    _bstr_t operator+(const _bstr_t& other) const;
    friend _bstr_t operator+(const char* left, const _bstr_t& right);
    friend _bstr_t operator+(const OLECHAR* left, const _bstr_t& right);

    operator const OLECHAR*() const noexcept;
    operator OLECHAR*() const noexcept;
    // Null for a null BSTR.
    operator const char*() const;
    operator char*() const;

    bool operator!() const noexcept;
    UINT length() const noexcept;

    // A new BSTR copy for the caller to free (copy true), or the held BSTR
    // itself (copy false).
    BSTR copy(bool copy = true) const;
    // Replaces the content by a copy of `text`.
    void Assign(BSTR text);
    // Takes ownership of `text`.
    void Attach(BSTR text);
    // Hands the BSTR to the caller, who frees it; this object becomes null.
    // Copies that shared it keep their text.
    BSTR Detach();
    // A reference to the held BSTR for reading or replacing; the block is
    // made this object's own first, so copies are not affected.
    BSTR& GetBSTR();
    // Frees the content and gives the address for an out parameter.
    BSTR* GetAddress();

    friend bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept;
    friend std::strong_ordering operator<=>(const _bstr_t& a, const _bstr_t& b) noexcept;
    // Text comparisons; 8-bit text that cannot be converted is unequal.
    friend bool operator==(const _bstr_t& a, const OLECHAR* b) noexcept;
    friend bool operator==(const _bstr_t& a, const char* b) noexcept;

    // The characters, zeros inside included.
    std::u16string_view view() const noexcept;

private:
    struct Data;
    explicit _bstr_t(Data* data) noexcept : data_(data) {}
    void MakeUnique();

    Data* data_ = nullptr;
};
