// SAFEARRAY: bounds and their order, element access, element ownership,
// locks, copy and resize.
#include "winplat/oleauto.h"

#include "com_test_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using comtest::Counted;
using comtest::RefsOf;

SAFEARRAYBOUND Bound(ULONG elements, LONG lower) {
    // The fields are element count first and lower bound second, so Bound(3, 1) covers indices 1
    // through 3.
    return SAFEARRAYBOUND{elements, lower};
}

// The stored bounds, read the way a caller that walks the descriptor does.
const SAFEARRAYBOUND& Stored(SAFEARRAY* psa, int i) {
    // Reads rgsabound directly instead of through SafeArrayGetLBound/GetUBound, so tests can check
    // the storage order. That order runs opposite to the 1-based dimension numbers the API uses.
    const SAFEARRAYBOUND* bounds = psa->rgsabound;
    return bounds[i];
}

std::u16string Text(BSTR b) {
    // Copies the characters out, so the caller can free the BSTR and still compare the text.
    return std::u16string(winplat::BstrView(b));
}

// ---------------------------------------------------------------------------

TEST(SafeArrayBounds, DimensionsAreNumberedFromTheLeftAndStoredReversed) {
    // Dimension 1 has 3 elements from 1, so its upper bound is 1 + 3 - 1 = 3. Dimension 2 has 4
    // elements from -2, so its upper bound is -2 + 4 - 1 = 1.
    SAFEARRAYBOUND bounds[] = {Bound(3, 1), Bound(4, -2)};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(nullptr, psa);
    EXPECT_EQ(2u, SafeArrayGetDim(psa));
    // VT_I4 elements take 4 bytes each.
    EXPECT_EQ(4u, SafeArrayGetElemsize(psa));
    LONG value = 0;
    EXPECT_EQ(S_OK, SafeArrayGetLBound(psa, 1, &value));
    EXPECT_EQ(1, value);
    EXPECT_EQ(S_OK, SafeArrayGetUBound(psa, 1, &value));
    EXPECT_EQ(3, value);
    EXPECT_EQ(S_OK, SafeArrayGetLBound(psa, 2, &value));
    EXPECT_EQ(-2, value);
    EXPECT_EQ(S_OK, SafeArrayGetUBound(psa, 2, &value));
    EXPECT_EQ(1, value);
    // rgsabound[0] describes the last dimension.
    EXPECT_EQ(4u, Stored(psa, 0).cElements);
    EXPECT_EQ(-2, Stored(psa, 0).lLbound);
    EXPECT_EQ(3u, Stored(psa, 1).cElements);
    EXPECT_EQ(1, Stored(psa, 1).lLbound);

    // Dimensions are numbered 1 through cDims. For this 2-D array, 0 and 3 are both outside that
    // range and give DISP_E_BADINDEX.
    for (UINT dim : {0u, 3u}) {
        EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetLBound(psa, dim, &value)) << dim;
        EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetUBound(psa, dim, &value)) << dim;
    }
    // A null out-pointer or a null array gives E_INVALIDARG, while SafeArrayGetDim on null just
    // returns 0.
    EXPECT_EQ(E_INVALIDARG, SafeArrayGetLBound(psa, 1, nullptr));
    EXPECT_EQ(E_INVALIDARG, SafeArrayGetUBound(nullptr, 1, &value));
    EXPECT_EQ(0u, SafeArrayGetDim(nullptr));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArrayBounds, EmptyDimensionHasUpperBoundBelowLower) {
    // The arguments are lower bound 5 and zero elements. The upper bound is therefore 5 + 0 - 1 =
    // 4, one below the lower bound. No index is valid, so 5 is refused.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I2, 5, 0);
    ASSERT_NE(nullptr, psa);
    LONG upper = 0;
    EXPECT_EQ(S_OK, SafeArrayGetUBound(psa, 1, &upper));
    EXPECT_EQ(4, upper);
    LONG index = 5;
    SHORT value = 1;
    EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPutElement(psa, &index, &value));
    SafeArrayDestroy(psa);
}

TEST(SafeArrayIndex, IndexListRunsFirstDimensionFirstAndItVariesFastest) {
    SAFEARRAYBOUND bounds[] = {Bound(3, 1), Bound(4, -2)};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    ASSERT_NE(nullptr, psa);
    for (LONG i = 1; i <= 3; ++i)
        for (LONG j = -2; j <= 1; ++j) {
            LONG index[2] = {i, j};
            LONG value = i * 100 + j;
            // The index array lists dimension 1 first, in the same order as the bounds passed to
            // SafeArrayCreate.
            ASSERT_EQ(S_OK, SafeArrayPutElement(psa, index, &value));
        }
    LONG* data = nullptr;
    // SafeArrayAccessData yields pvData and holds a lock. It must be matched by
    // SafeArrayUnaccessData before SafeArrayDestroy, which refuses locked arrays.
    ASSERT_EQ(S_OK, SafeArrayAccessData(psa, reinterpret_cast<void**>(&data)));
    for (LONG i = 1; i <= 3; ++i)
        for (LONG j = -2; j <= 1; ++j) {
            // Dimension 1 varies fastest, so its stride is 1 and dimension 2's stride is dimension
            // 1's count, 3. For example, (2, -1) maps to (2 - 1) + (-1 + 2) * 3 = 4.
            const int cell = (i - 1) + (j + 2) * 3;
            EXPECT_EQ(i * 100 + j, data[cell]) << i << "," << j;
            LONG index[2] = {i, j};
            void* at = nullptr;
            ASSERT_EQ(S_OK, SafeArrayPtrOfIndex(psa, index, &at));
            EXPECT_EQ(&data[cell], at);
            LONG read = 0;
            ASSERT_EQ(S_OK, SafeArrayGetElement(psa, index, &read));
            EXPECT_EQ(i * 100 + j, read);
        }
    EXPECT_EQ(S_OK, SafeArrayUnaccessData(psa));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

TEST(SafeArrayIndex, ThreeDimensionsOffsets) {
    SAFEARRAYBOUND bounds[] = {Bound(2, 0), Bound(3, 10), Bound(4, -1)};
    SAFEARRAY* psa = SafeArrayCreate(VT_R8, 3, bounds);
    ASSERT_NE(nullptr, psa);
    for (LONG a = 0; a < 2; ++a)
        for (LONG b = 10; b < 13; ++b)
            for (LONG c = -1; c < 3; ++c) {
                LONG index[3] = {a, b, c};
                void* at = nullptr;
                ASSERT_EQ(S_OK, SafeArrayPtrOfIndex(psa, index, &at));
                // Each stride is the product of the counts of the dimensions before it: 1, 2 and 2
                // * 3 = 6. For example, (1, 12, 0) maps to 1 + 2 * 2 + 1 * 6 = 11, which is byte
                // 88 for 8-byte VT_R8 cells.
                const std::ptrdiff_t cell = a + (b - 10) * 2 + (c + 1) * 6;
                EXPECT_EQ(static_cast<char*>(psa->pvData) + cell * 8, at);
            }
    SafeArrayDestroy(psa);
}

TEST(SafeArrayIndex, OutOfBoundsIsBadIndexForEveryAccess) {
    SAFEARRAYBOUND bounds[] = {Bound(3, 1), Bound(4, -2)};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    // The first four rows each fall just outside one dimension: below or above 1..3, then below or
    // above -2..1. The last two use the LONG minimum and maximum, which must also come back as
    // DISP_E_BADINDEX.
    const LONG bad[][2] = {{0, 0}, {4, 0}, {1, -3}, {1, 2}, {-2147483647 - 1, 0}, {2147483647, 1}};
    for (const auto& index : bad) {
        LONG value = 9;
        // Starting with a non-null value lets the test see SafeArrayPtrOfIndex write nullptr on
        // failure.
        void* at = reinterpret_cast<void*>(1);
        EXPECT_EQ(DISP_E_BADINDEX, SafeArrayGetElement(psa, index, &value));
        EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPutElement(psa, index, &value));
        EXPECT_EQ(DISP_E_BADINDEX, SafeArrayPtrOfIndex(psa, index, &at));
        EXPECT_EQ(nullptr, at);
    }
    // cLocks is read straight from the descriptor. Zero after all the refused calls means none of
    // them left a lock, which would otherwise make SafeArrayDestroy fail.
    EXPECT_EQ(0u, psa->cLocks) << "failed accesses leave no lock behind";
    SafeArrayDestroy(psa);
}

// ---------------------------------------------------------------------------

TEST(SafeArrayTypes, ElementSizesAndTypes) {
    // Expected cbElements for each element type. The three pointer-valued types are expected at 8
    // bytes, and VARIANT and DECIMAL at 16.
    const struct {
        VARTYPE vt;
        UINT size;
    } cases[] = {{VT_I1, 1},      {VT_UI1, 1},  {VT_I2, 2},      {VT_UI2, 2},      {VT_BOOL, 2},
                 {VT_I4, 4},      {VT_UI4, 4},  {VT_R4, 4},      {VT_ERROR, 4},    {VT_INT, 4},
                 {VT_UINT, 4},    {VT_I8, 8},   {VT_UI8, 8},     {VT_R8, 8},       {VT_CY, 8},
                 {VT_DATE, 8},    {VT_BSTR, 8}, {VT_UNKNOWN, 8}, {VT_DISPATCH, 8}, {VT_VARIANT, 16},
                 {VT_DECIMAL, 16}};
    for (const auto& c : cases) {
        // The arguments are lower bound 0 and 2 elements. Each array reports its element size and
        // gives back the VARTYPE it was created with.
        SAFEARRAY* psa = SafeArrayCreateVector(c.vt, 0, 2);
        ASSERT_NE(nullptr, psa) << "vt " << c.vt;
        EXPECT_EQ(c.size, SafeArrayGetElemsize(psa)) << "vt " << c.vt;
        VARTYPE vt = 0;
        EXPECT_EQ(S_OK, SafeArrayGetVartype(psa, &vt));
        EXPECT_EQ(c.vt, vt);
        SafeArrayDestroy(psa);
    }
    GUID iid{};
    // Only interface arrays carry an IID: VT_UNKNOWN gives IID_IUnknown and VT_DISPATCH gives
    // IID_IDispatch. VT_I4 has none, so the call returns E_INVALIDARG.
    SAFEARRAY* unk = SafeArrayCreateVector(VT_UNKNOWN, 0, 1);
    EXPECT_EQ(S_OK, SafeArrayGetIID(unk, &iid));
    EXPECT_EQ(IID_IUnknown, iid);
    SAFEARRAY* disp = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    EXPECT_EQ(S_OK, SafeArrayGetIID(disp, &iid));
    EXPECT_EQ(IID_IDispatch, iid);
    SAFEARRAY* ints = SafeArrayCreateVector(VT_I4, 0, 1);
    EXPECT_EQ(E_INVALIDARG, SafeArrayGetIID(ints, &iid));
    SafeArrayDestroy(unk);
    SafeArrayDestroy(disp);
    SafeArrayDestroy(ints);
}

TEST(SafeArrayTypes, UnsuitableRequestsGiveNoArray) {
    SAFEARRAYBOUND one = Bound(1, 0);
    // None of these types may be an element type: empty, null, by-reference, array-of, VT_LPSTR,
    // void and the raw value 15. Each must yield no array.
    for (VARTYPE vt : {VARTYPE(VT_EMPTY), VARTYPE(VT_NULL), VARTYPE(VT_BYREF | VT_I4),
                       VARTYPE(VT_ARRAY | VT_I4), VARTYPE(VT_LPSTR), VARTYPE(VT_VOID), VARTYPE(15)})
        EXPECT_EQ(nullptr, SafeArrayCreate(vt, 1, &one)) << "vt " << vt;
    // Zero dimensions or a null bounds pointer also yield nullptr.
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_I4, 0, &one));
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_I4, 1, nullptr));
    // More than 4 GiB of data.
    SAFEARRAYBOUND huge[] = {Bound(0x10000, 0), Bound(0x10000, 0)};
    // 0x10000 * 0x10000 is 2^32 elements, and at 16 bytes per VARIANT that is 64 GiB.
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_VARIANT, 2, huge));
    // (2^32 - 1)^2 * 2 elements does not fit in 64 bits. The size computation must refuse it
    // rather than wrap.
    SAFEARRAYBOUND wide[] = {Bound(0xFFFFFFFF, 0), Bound(0xFFFFFFFF, 0), Bound(2, 0)};
    EXPECT_EQ(nullptr, SafeArrayCreate(VT_UI1, 3, wide));
}

// ---------------------------------------------------------------------------

TEST(SafeArrayElements, StringsAreCopiedInAndOut) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 3);
    ASSERT_NE(nullptr, psa);
    BSTR mine = SysAllocString(u"first");
    LONG i = 0;
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, mine)); // the BSTR itself
    SysFreeString(mine);                                 // the array holds its own copy
    BSTR replaced = SysAllocString(u"second");
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, replaced)); // the old copy is freed
    SysFreeString(replaced);
    i = 1;
    // Three bytes is not a whole number of UTF-16 characters. Reading it back must keep the byte
    // length 3, checked further down.
    BSTR odd = SysAllocStringByteLen("abc", 3);
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, odd));
    SysFreeString(odd);
    i = 2;
    // A null BSTR is accepted and stored as null, and reading it back yields nullptr.
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, nullptr));

    BSTR out = nullptr;
    i = 0;
    // For VT_BSTR, SafeArrayGetElement gives the caller a new string that the caller must free.
    // The next check shows it differs from the pointer stored in the cell.
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &out));
    EXPECT_EQ(u"second", Text(out));
    BSTR* cells = static_cast<BSTR*>(psa->pvData);
    EXPECT_NE(cells[0], out) << "a new string for the caller";
    SysFreeString(out);
    i = 1;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &out));
    EXPECT_EQ(3u, SysStringByteLen(out));
    SysFreeString(out);
    i = 2;
    // A non-null starting value lets the test see the null element actually written out.
    out = reinterpret_cast<BSTR>(1);
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa)); // frees the element strings
}

TEST(SafeArrayElements, InterfacesAreCounted) {
    // Each Counted gets the address of alive. The test expects alive to be 0 once every reference
    // to both objects is released.
    std::atomic<int> alive{0};
    IUnknown* a = new Counted(&alive);
    IUnknown* b = new Counted(&alive);
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UNKNOWN, 0, 2);
    LONG i = 0;
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, a));
    // The test's own reference plus the array's makes 2.
    EXPECT_EQ(2u, RefsOf(a));
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, a)); // the same object again
    EXPECT_EQ(2u, RefsOf(a));
    // Replacing a with b at the same index drops a back to the test's single reference and gives b
    // a second one.
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, b));
    EXPECT_EQ(1u, RefsOf(a)) << "the replaced element is released";
    EXPECT_EQ(2u, RefsOf(b));
    IUnknown* out = nullptr;
    // The interface returned by SafeArrayGetElement carries its own reference, so b is at 3 until
    // the Release below.
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &out));
    EXPECT_EQ(b, out);
    EXPECT_EQ(3u, RefsOf(b));
    out->Release();

    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(S_OK, SafeArrayCopy(psa, &copy));
    EXPECT_EQ(3u, RefsOf(b)) << "the copy holds its own reference";
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
    EXPECT_EQ(S_OK, SafeArrayDestroy(copy));
    // With both arrays destroyed, b is left with only the test's reference.
    EXPECT_EQ(1u, RefsOf(b));
    a->Release();
    b->Release();
    EXPECT_EQ(0, alive.load());

    SAFEARRAY* disp = SafeArrayCreateVector(VT_DISPATCH, 0, 1);
    IDispatch* d = new comtest::Dispatch;
    i = 0;
    // VT_DISPATCH elements follow the same counting: storing adds one reference and destroying the
    // array removes it.
    ASSERT_EQ(S_OK, SafeArrayPutElement(disp, &i, d));
    EXPECT_EQ(2u, RefsOf(d));
    SafeArrayDestroy(disp);
    EXPECT_EQ(1u, RefsOf(d));
    d->Release();
}

TEST(SafeArrayElements, VariantsAreDeepCopies) {
    // The arguments are lower bound 1 and 2 elements, so the indices are 1 and 2. Index 2 is the
    // second cell, cells[1].
    SAFEARRAY* psa = SafeArrayCreateVector(VT_VARIANT, 1, 2);
    VARIANT in;
    VariantInit(&in);
    in.vt = VT_BSTR;
    in.bstrVal = SysAllocString(u"inside");
    LONG i = 2;
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, &in));
    // Clearing in frees the test's BSTR, so the read below only works if the array stored its own
    // copy.
    VariantClear(&in);

    VARIANT out;
    std::memset(&out, 0xCC, sizeof out); // uninitialised on purpose
    // The test expects SafeArrayGetElement to fill out without treating its 0xCC bytes as a value
    // to clear.
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &out));
    EXPECT_EQ(VT_BSTR, out.vt);
    EXPECT_EQ(u"inside", Text(out.bstrVal));
    const VARIANT* cells = static_cast<const VARIANT*>(psa->pvData);
    // A different BSTR pointer shows the returned VARIANT is a deep copy, not a share of the
    // stored one.
    EXPECT_NE(cells[1].bstrVal, out.bstrVal);
    VariantClear(&out);

    i = 1;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &i, &out));
    // Index 1 was never written, and elements of a new VARIANT array read as VT_EMPTY.
    EXPECT_EQ(VT_EMPTY, out.vt) << "untouched elements are empty";
    // A null VARIANT pointer is E_INVALIDARG. A VARIANT of type VT_VOID is refused as
    // DISP_E_BADVARTYPE.
    EXPECT_EQ(E_INVALIDARG, SafeArrayPutElement(psa, &i, nullptr));
    VARIANT bad;
    VariantInit(&bad);
    bad.vt = VT_VOID;
    EXPECT_EQ(DISP_E_BADVARTYPE, SafeArrayPutElement(psa, &i, &bad));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
}

// ---------------------------------------------------------------------------

TEST(SafeArrayLocks, LockedArraysCannotBeDestroyedOrResized) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I4, 0, 4);
    // SafeArrayLock and SafeArrayAccessData each add one lock, so cLocks reaches 2. Destroy and
    // Redim are refused while any lock remains.
    ASSERT_EQ(S_OK, SafeArrayLock(psa));
    void* data = nullptr;
    ASSERT_EQ(S_OK, SafeArrayAccessData(psa, &data));
    EXPECT_EQ(psa->pvData, data);
    EXPECT_EQ(2u, psa->cLocks);
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa));
    SAFEARRAYBOUND bigger = Bound(8, 0);
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayRedim(psa, &bigger));
    EXPECT_EQ(S_OK, SafeArrayUnaccessData(psa));
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, SafeArrayDestroy(psa)) << "still locked once";
    EXPECT_EQ(S_OK, SafeArrayUnlock(psa));
    // With the count already at zero, both SafeArrayUnlock and SafeArrayUnaccessData return
    // E_UNEXPECTED rather than going negative.
    EXPECT_EQ(E_UNEXPECTED, SafeArrayUnlock(psa)) << "not locked any more";
    EXPECT_EQ(E_UNEXPECTED, SafeArrayUnaccessData(psa));
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
    // Destroying nullptr succeeds and does nothing.
    EXPECT_EQ(S_OK, SafeArrayDestroy(nullptr));
}

// ---------------------------------------------------------------------------

TEST(SafeArrayCopyTest, DeepCopyKeepsBoundsAndData) {
    // Dimension 1 covers 5..6 and dimension 2 covers -1..1.
    SAFEARRAYBOUND bounds[] = {Bound(2, 5), Bound(3, -1)};
    SAFEARRAY* psa = SafeArrayCreate(VT_BSTR, 2, bounds);
    for (LONG i = 5; i <= 6; ++i)
        for (LONG j = -1; j <= 1; ++j) {
            LONG index[2] = {i, j};
            // Each string is "e", then the digit for i, then the digit for j + 1. For example, (6,
            // 1) gives "e62".
            std::u16string text = u"e" + std::u16string(1, char16_t(u'0' + i)) +
                                  std::u16string(1, char16_t(u'1' + j));
            BSTR b = SysAllocString(text.c_str());
            SafeArrayPutElement(psa, index, b);
            SysFreeString(b);
        }
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(S_OK, SafeArrayCopy(psa, &copy));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(2u, SafeArrayGetDim(copy));
    VARTYPE vt = 0;
    EXPECT_EQ(S_OK, SafeArrayGetVartype(copy, &vt));
    EXPECT_EQ(VT_BSTR, vt);
    for (UINT dim = 1; dim <= 2; ++dim) {
        LONG l1, l2, u1, u2;
        SafeArrayGetLBound(psa, dim, &l1);
        SafeArrayGetLBound(copy, dim, &l2);
        SafeArrayGetUBound(psa, dim, &u1);
        SafeArrayGetUBound(copy, dim, &u2);
        EXPECT_EQ(l1, l2);
        EXPECT_EQ(u1, u2);
    }
    // The original is destroyed before the copy is read. Reading "e62" afterwards shows the copy
    // owns its own strings.
    EXPECT_EQ(S_OK, SafeArrayDestroy(psa));
    LONG index[2] = {6, 1};
    BSTR out = nullptr;
    ASSERT_EQ(S_OK, SafeArrayGetElement(copy, index, &out));
    EXPECT_EQ(u"e62", Text(out)) << "the copy outlives the original";
    SysFreeString(out);
    EXPECT_EQ(S_OK, SafeArrayDestroy(copy));

    // A non-null starting value shows that copying a null array succeeds and writes nullptr.
    SAFEARRAY* none = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(S_OK, SafeArrayCopy(nullptr, &none));
    EXPECT_EQ(nullptr, none);
}

TEST(SafeArrayCopyTest, PlainDataIsCopied) {
    // The arguments are lower bound -3 and 4 elements, covering indices -3 through 0. Values reach
    // 3 * 10^12 in magnitude, so they need the 8-byte VT_I8.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_I8, -3, 4);
    for (LONG i = -3; i <= 0; ++i) {
        LONGLONG v = i * 1000000000000LL;
        SafeArrayPutElement(psa, &i, &v);
    }
    SAFEARRAY* copy = nullptr;
    ASSERT_EQ(S_OK, SafeArrayCopy(psa, &copy));
    EXPECT_NE(psa->pvData, copy->pvData);
    // Four 8-byte elements are compared byte for byte between two separate data blocks.
    EXPECT_EQ(0, std::memcmp(psa->pvData, copy->pvData, 4 * 8));
    SafeArrayDestroy(psa);
    SafeArrayDestroy(copy);
}

// ---------------------------------------------------------------------------

TEST(SafeArrayRedimTest, ShrinkFreesGrowZeroes) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, 5);
    for (LONG i = 0; i < 5; ++i) {
        std::u16string text(1, char16_t(u'a' + i));
        BSTR b = SysAllocString(text.c_str());
        SafeArrayPutElement(psa, &i, b);
        SysFreeString(b);
    }
    SAFEARRAYBOUND smaller = Bound(2, 0);
    ASSERT_EQ(S_OK, SafeArrayRedim(psa, &smaller)); // "c".."e" are freed
    LONG upper = 0;
    SafeArrayGetUBound(psa, 1, &upper);
    EXPECT_EQ(1, upper);
    SAFEARRAYBOUND larger = Bound(6, 0);
    // Growing back to 6 keeps "a" and "b" in cells 0 and 1. The four new cells are null, and "c",
    // "d" and "e" do not return.
    ASSERT_EQ(S_OK, SafeArrayRedim(psa, &larger));
    BSTR* cells = static_cast<BSTR*>(psa->pvData);
    EXPECT_EQ(u"a", Text(cells[0]));
    EXPECT_EQ(u"b", Text(cells[1]));
    for (int i = 2; i < 6; ++i)
        EXPECT_EQ(nullptr, cells[i]) << "new elements are empty";
    // Only the bounds move when the lower bound changes.
    SAFEARRAYBOUND shifted = Bound(6, 10);
    ASSERT_EQ(S_OK, SafeArrayRedim(psa, &shifted));
    // With the lower bound moved from 0 to 10, the element that was at index 1 is now read at
    // index 11.
    LONG index = 11;
    BSTR out = nullptr;
    ASSERT_EQ(S_OK, SafeArrayGetElement(psa, &index, &out));
    EXPECT_EQ(u"b", Text(out));
    SysFreeString(out);
    SafeArrayDestroy(psa);
}

TEST(SafeArrayRedimTest, OnlyTheLastDimensionChanges) {
    SAFEARRAYBOUND bounds[] = {Bound(2, 0), Bound(3, 0)};
    SAFEARRAY* psa = SafeArrayCreate(VT_I4, 2, bounds);
    for (LONG i = 0; i < 2; ++i)
        for (LONG j = 0; j < 3; ++j) {
            LONG index[2] = {i, j};
            LONG v = 10 * i + j;
            SafeArrayPutElement(psa, index, &v);
        }
    SAFEARRAYBOUND last = Bound(5, 0);
    // Redim takes one bound and applies it to the last dimension, dimension 2, turning a 2x3 array
    // into 2x5. Dimension 1 varies fastest, so each j is a contiguous pair of cells. New j values
    // are appended after the existing data, and old cells keep their indices.
    ASSERT_EQ(S_OK, SafeArrayRedim(psa, &last));
    LONG lower = -1, upper = -1;
    SafeArrayGetUBound(psa, 1, &upper);
    EXPECT_EQ(1, upper) << "the first dimension keeps its bounds";
    SafeArrayGetLBound(psa, 2, &lower);
    SafeArrayGetUBound(psa, 2, &upper);
    EXPECT_EQ(0, lower);
    EXPECT_EQ(4, upper);
    for (LONG i = 0; i < 2; ++i)
        for (LONG j = 0; j < 5; ++j) {
            LONG index[2] = {i, j};
            LONG v = -1;
            ASSERT_EQ(S_OK, SafeArrayGetElement(psa, index, &v));
            // Cells with j of 3 or 4 are new and read as 0.
            EXPECT_EQ(j < 3 ? 10 * i + j : 0, v) << i << "," << j;
        }
    SafeArrayDestroy(psa);
}

TEST(SafeArrayDescriptor, FilledByTheCaller) {
    SAFEARRAY* psa = nullptr;
    // Two-step creation: the descriptor gets cbElements from the type, the caller writes the
    // bounds, and SafeArrayAllocData then allocates the data.
    ASSERT_EQ(S_OK, SafeArrayAllocDescriptorEx(VT_BSTR, 1, &psa));
    EXPECT_EQ(sizeof(BSTR), psa->cbElements);
    psa->rgsabound[0] = Bound(2, 0);
    ASSERT_EQ(S_OK, SafeArrayAllocData(psa));
    LONG i = 1;
    BSTR b = SysAllocString(u"filled");
    ASSERT_EQ(S_OK, SafeArrayPutElement(psa, &i, b));
    SysFreeString(b);
    // SafeArrayDestroyData frees the element strings and the data and sets pvData to null. The
    // descriptor survives until SafeArrayDestroyDescriptor.
    EXPECT_EQ(S_OK, SafeArrayDestroyData(psa)); // frees the element
    EXPECT_EQ(nullptr, psa->pvData);
    EXPECT_EQ(S_OK, SafeArrayDestroyDescriptor(psa));

    // Zero dimensions is refused with E_INVALIDARG, and psa is set to nullptr. VT_EMPTY is refused
    // as an element type.
    EXPECT_EQ(E_INVALIDARG, SafeArrayAllocDescriptor(0, &psa));
    EXPECT_EQ(nullptr, psa);
    EXPECT_EQ(E_INVALIDARG, SafeArrayAllocDescriptorEx(VT_EMPTY, 1, &psa));
}

TEST(SafeArrayDescriptor, StaticArraysAreClearedButNotFreed) {
    // A descriptor and data owned by the caller, as a host may build them.
    struct {
        SAFEARRAY sa;
    } owned{};
    BSTR cells[2] = {SysAllocString(u"x"), nullptr};
    owned.sa.cDims = 1;
    // FADF_BSTR marks the cells as BSTRs to release, and FADF_STATIC marks the data as owned by
    // the caller. Destroy frees and nulls the string but leaves pvData pointing at cells.
    owned.sa.fFeatures = FADF_STATIC | FADF_BSTR;
    owned.sa.cbElements = sizeof(BSTR);
    owned.sa.pvData = cells;
    owned.sa.rgsabound[0] = Bound(2, 0);
    EXPECT_EQ(S_OK, SafeArrayDestroy(&owned.sa));
    EXPECT_EQ(nullptr, cells[0]) << "the element was freed and cleared";
    EXPECT_EQ(static_cast<void*>(cells), owned.sa.pvData);
    SAFEARRAYBOUND more = Bound(4, 0);
    // A static array cannot be resized, so SafeArrayRedim returns E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, SafeArrayRedim(&owned.sa, &more));
}

} // namespace
