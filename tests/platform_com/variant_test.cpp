// VARIANT layout, clearing and copying.
#include "winplat/oleauto.h"

#include "com_test_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using comtest::Counted;
using comtest::RefsOf;

// The layout a caller that reads VARIANTs by offset relies on.
static_assert(sizeof(VARIANT) == 16);
static_assert(offsetof(VARIANT, vt) == 0);
static_assert(offsetof(VARIANT, wReserved1) == 2);
static_assert(offsetof(VARIANT, wReserved3) == 6);
// decVal at offset 0 means the 16-byte DECIMAL covers the whole variant, so its first word shares
// storage with vt.
static_assert(offsetof(VARIANT, llVal) == 8 && offsetof(VARIANT, bstrVal) == 8 &&
              offsetof(VARIANT, decVal) == 0);
static_assert(sizeof(VARIANT{}.lVal) == 4 && sizeof(VARIANT{}.ulVal) == 4 &&
              sizeof(VARIANT{}.scode) == 4 && sizeof(VARIANT{}.intVal) == 4);
static_assert(sizeof(VARIANT{}.llVal) == 8 && sizeof(VARIANT{}.cyVal) == 8 &&
              sizeof(VARIANT{}.date) == 8 && sizeof(VARIANT{}.boolVal) == 2);
static_assert(offsetof(DECIMAL, scale) == 2 && offsetof(DECIMAL, sign) == 3 &&
              offsetof(DECIMAL, Hi32) == 4 && offsetof(DECIMAL, Lo64) == 8);
// VT_TYPEMASK keeps the low 12 bits, which strips the VT_VECTOR, VT_ARRAY and VT_BYREF flag bits
// (0x1000, 0x2000, 0x4000) and leaves the base type.
static_assert(VT_UI8 == 21 && VT_INT == 22 && VT_UINT == 23 && VT_LPSTR == 30 &&
              VT_ARRAY == 0x2000 && VT_BYREF == 0x4000 && VT_VECTOR == 0x1000 &&
              VT_TYPEMASK == 0xFFF);
// VARIANT_TRUE is all bits set in the 2-byte boolVal, not 1.
static_assert(VARIANT_TRUE == -1 && VARIANT_FALSE == 0);

// VariantInit runs before vt is overwritten, so the payload is left as VariantInit leaves it;
// callers set the payload field themselves.
VARIANT Make(VARTYPE vt) {
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    return v;
}

VARIANT MakeBstr(const char16_t* text) {
    VARIANT v = Make(VT_BSTR);
    v.bstrVal = SysAllocString(text);
    return v;
}

// Each temporary BSTR is freed right after SafeArrayPutElement, so the vector relies on PutElement
// storing its own copy of the string.
SAFEARRAY* MakeBstrVector(std::initializer_list<const char16_t*> texts) {
    SAFEARRAY* psa = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    LONG i = 0;
    for (const char16_t* t : texts) {
        BSTR b = SysAllocString(t);
        SafeArrayPutElement(psa, &i, b);
        SysFreeString(b);
        ++i;
    }
    return psa;
}

// SafeArrayGetElement hands back a copy of the BSTR, which is converted and then freed here, so
// the array keeps its element.
std::u16string ElementText(SAFEARRAY* psa, LONG index) {
    BSTR b = nullptr;
    EXPECT_EQ(S_OK, SafeArrayGetElement(psa, &index, &b));
    std::u16string text(winplat::BstrView(b));
    SysFreeString(b);
    return text;
}

// ---------------------------------------------------------------------------

TEST(VariantLayout, DecimalLiesOverTheWholeVariant) {
    VARIANT v;
    VariantInit(&v);
    v.decVal.Hi32 = 0x11223344;
    v.decVal.Lo64 = 0x5566778899AABBCCull;
    v.decVal.scale = 2;
    v.decVal.sign = DECIMAL_NEG;
    // vt is written last because setting the DECIMAL fields first would overwrite it through the
    // overlapping wReserved word.
    v.vt = VT_DECIMAL; // after the DECIMAL: its first word is the type
    EXPECT_EQ(VT_DECIMAL, v.decVal.wReserved);
    EXPECT_EQ(0x5566778899AABBCCull, static_cast<ULONGLONG>(v.llVal));
    // scale sits at offset 2, the same place as wReserved1, so the low byte of wReserved1 reads
    // back as the scale of 2.
    EXPECT_EQ(2, v.wReserved1 & 0xFF);
}

TEST(VariantInitTest, MakesEmpty) {
    VARIANT v;
    // Filling with 0xCC means a passing check shows VariantInit really wrote vt, not that the
    // memory happened to be zero.
    std::memset(&v, 0xCC, sizeof v);
    VariantInit(&v);
    EXPECT_EQ(VT_EMPTY, v.vt);
    EXPECT_EQ(VT_EMPTY, V_VT(&v));
}

TEST(VariantClearTest, FreesWhatTheVariantOwns) {
    std::atomic<int> alive{0};
    VARIANT unk = Make(VT_UNKNOWN);
    unk.punkVal = new Counted(&alive);
    VARIANT disp = Make(VT_DISPATCH);
    disp.pdispVal = new comtest::Dispatch;
    VARIANT text = MakeBstr(u"freed");
    VARIANT array = Make(VT_ARRAY | VT_BSTR);
    array.parray = MakeBstrVector({u"one", u"two"});
    VARIANT nullText = Make(VT_BSTR);
    VARIANT nullUnk = Make(VT_UNKNOWN);

    // The last two entries hold a null BSTR and a null IUnknown; clearing them must still succeed
    // and must not dereference the null.
    for (VARIANT* v : {&unk, &disp, &text, &array, &nullText, &nullUnk}) {
        EXPECT_EQ(S_OK, VariantClear(v));
        EXPECT_EQ(VT_EMPTY, v->vt);
    }
    EXPECT_EQ(0, alive.load()) << "the interface was released";
    // Freed strings and arrays are checked by the address sanitizer's leak
    // detection in the sanitizer build.
}

TEST(VariantClearTest, ReferencesOwnNothing) {
    std::atomic<int> alive{0};
    IUnknown* object = new Counted(&alive);
    BSTR text = SysAllocString(u"kept");
    LONG number = 5;
    // By-reference variants point at caller-owned storage, so clearing them must only reset vt,
    // with no Release or SysFreeString through the pointer.
    VARIANT refs[3] = {Make(VT_BYREF | VT_UNKNOWN), Make(VT_BYREF | VT_BSTR),
                       Make(VT_BYREF | VT_I4)};
    refs[0].ppunkVal = &object;
    refs[1].pbstrVal = &text;
    refs[2].plVal = &number;
    for (VARIANT& v : refs) {
        EXPECT_EQ(S_OK, VariantClear(&v));
        EXPECT_EQ(VT_EMPTY, v.vt);
    }
    // The count is still the single reference from new, which the test drops itself below.
    EXPECT_EQ(1u, RefsOf(object));
    EXPECT_EQ(u"kept", std::u16string(winplat::BstrView(text)));
    object->Release();
    SysFreeString(text);
    EXPECT_EQ(0, alive.load());
}

TEST(VariantClearTest, BadTypesAreRefusedAndLeftAlone) {
    const VARTYPE bad[] = {VT_VARIANT,
                           VT_BYREF | VT_EMPTY,
                           VT_BYREF | VT_NULL,
                           VT_ARRAY | VT_EMPTY,
                           15,
                           VT_VOID,
                           VT_HRESULT,
                           VT_PTR,
                           VT_LPSTR,
                           VT_LPWSTR,
                           VT_RECORD,
                           VT_FILETIME,
                           VT_VECTOR | VT_I4,
                           VT_RESERVED | VT_I4,
                           VT_ILLEGAL};
    for (VARTYPE vt : bad) {
        VARIANT v = Make(vt);
        // A marker in the payload lets the loop confirm that a refused clear leaves both vt and
        // the data untouched.
        v.llVal = 0x1234;
        EXPECT_EQ(DISP_E_BADVARTYPE, VariantClear(&v)) << "vt " << vt;
        EXPECT_EQ(vt, v.vt);
        EXPECT_EQ(0x1234, v.llVal);
    }
    const VARTYPE good[] = {VT_EMPTY,
                            VT_NULL,
                            VT_I2,
                            VT_I4,
                            VT_R4,
                            VT_R8,
                            VT_CY,
                            VT_DATE,
                            VT_ERROR,
                            VT_BOOL,
                            VT_DECIMAL,
                            VT_I1,
                            VT_UI1,
                            VT_UI2,
                            VT_UI4,
                            VT_I8,
                            VT_UI8,
                            VT_INT,
                            VT_UINT,
                            VT_BYREF | VT_VARIANT,
                            VT_BYREF | VT_I8,
                            VT_BYREF | VT_DECIMAL};
    for (VARTYPE vt : good) {
        VARIANT v = Make(vt);
        // With a null payload, the by-reference good types show that VariantClear does not follow
        // the pointer, even for VT_BYREF | VT_VARIANT.
        v.byref = nullptr;
        EXPECT_EQ(S_OK, VariantClear(&v)) << "vt " << vt;
    }
    // A null variant pointer is rejected with E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, VariantClear(nullptr));
}

TEST(VariantClearTest, LockedArrayStays) {
    VARIANT v = Make(VT_ARRAY | VT_I4);
    v.parray = SafeArrayCreateVector(VT_I4, 0, 3);
    // While the array's lock count is above zero, VariantClear refuses with DISP_E_ARRAYISLOCKED
    // and keeps vt, so the array is not destroyed. After the unlock the clear succeeds and frees
    // it.
    ASSERT_EQ(S_OK, SafeArrayLock(v.parray));
    EXPECT_EQ(DISP_E_ARRAYISLOCKED, VariantClear(&v));
    EXPECT_EQ(VT_ARRAY | VT_I4, v.vt);
    ASSERT_EQ(S_OK, SafeArrayUnlock(v.parray));
    EXPECT_EQ(S_OK, VariantClear(&v));
}

// ---------------------------------------------------------------------------

TEST(VariantCopyTest, StringsAreCopiedDeeply) {
    VARIANT src = Make(VT_BSTR);
    // An odd byte length of 3 checks that the copy keeps the exact byte length, not a rounded
    // count of 16-bit characters.
    src.bstrVal = SysAllocStringByteLen("odd", 3);
    // The target already owns a string, so VariantCopy has to clear it before copying in or the
    // string would leak.
    VARIANT dst = MakeBstr(u"old content, freed by the copy");
    ASSERT_EQ(S_OK, VariantCopy(&dst, &src));
    EXPECT_EQ(VT_BSTR, dst.vt);
    EXPECT_NE(src.bstrVal, dst.bstrVal);
    EXPECT_EQ(3u, SysStringByteLen(dst.bstrVal));
    EXPECT_EQ(0, std::memcmp(dst.bstrVal, "odd", 3));
    VariantClear(&src);
    EXPECT_EQ(0, std::memcmp(dst.bstrVal, "odd", 3)) << "independent of the source";
    VariantClear(&dst);

    // A null BSTR copies as null, not as a newly allocated empty string.
    VARIANT nullText = Make(VT_BSTR);
    ASSERT_EQ(S_OK, VariantCopy(&dst, &nullText));
    EXPECT_EQ(VT_BSTR, dst.vt);
    EXPECT_EQ(nullptr, dst.bstrVal);
}

TEST(VariantCopyTest, InterfacesGetAReference) {
    std::atomic<int> alive{0};
    VARIANT src = Make(VT_UNKNOWN);
    src.punkVal = new Counted(&alive);
    VARIANT dst = Make(VT_EMPTY);
    ASSERT_EQ(S_OK, VariantCopy(&dst, &src));
    EXPECT_EQ(src.punkVal, dst.punkVal);
    EXPECT_EQ(2u, RefsOf(src.punkVal));
    // Copying over a variant that holds the same object keeps it alive.
    ASSERT_EQ(S_OK, VariantCopy(&dst, &src));
    EXPECT_EQ(2u, RefsOf(src.punkVal));
    VariantClear(&dst);
    EXPECT_EQ(1u, RefsOf(src.punkVal));
    VariantClear(&src);
    EXPECT_EQ(0, alive.load());

    VARIANT disp = Make(VT_DISPATCH);
    disp.pdispVal = new comtest::Dispatch;
    ASSERT_EQ(S_OK, VariantCopy(&dst, &disp));
    EXPECT_EQ(2u, RefsOf(disp.pdispVal));
    VariantClear(&dst);
    VariantClear(&disp);
}

TEST(VariantCopyTest, ArraysAreCopiedDeeply) {
    VARIANT src = Make(VT_ARRAY | VT_BSTR);
    src.parray = MakeBstrVector({u"alpha", u"beta"});
    VARIANT dst = Make(VT_EMPTY);
    ASSERT_EQ(S_OK, VariantCopy(&dst, &src));
    EXPECT_EQ(VT_ARRAY | VT_BSTR, dst.vt);
    ASSERT_NE(src.parray, dst.parray);
    BSTR* a = nullptr;
    BSTR* b = nullptr;
    // SafeArrayAccessData locks both arrays. Both must be unaccessed before VariantClear, which
    // otherwise refuses a locked array.
    SafeArrayAccessData(src.parray, reinterpret_cast<void**>(&a));
    SafeArrayAccessData(dst.parray, reinterpret_cast<void**>(&b));
    EXPECT_NE(a[0], b[0]) << "elements are new strings";
    SafeArrayUnaccessData(src.parray);
    SafeArrayUnaccessData(dst.parray);
    VariantClear(&src);
    // The copy's elements stay readable after the source array and its strings are freed.
    EXPECT_EQ(u"beta", ElementText(dst.parray, 1));
    VariantClear(&dst);
}

TEST(VariantCopyTest, ReferencesStayReferences) {
    LONG number = 42;
    VARIANT src = Make(VT_BYREF | VT_I4);
    src.plVal = &number;
    VARIANT dst = Make(VT_EMPTY);
    ASSERT_EQ(S_OK, VariantCopy(&dst, &src));
    EXPECT_EQ(VT_BYREF | VT_I4, dst.vt);
    // A by-reference value copies only the pointer; the copy refers to the same caller variable.
    EXPECT_EQ(&number, dst.plVal);
}

TEST(VariantCopyTest, ScalarsAndDecimalsCopyWhole) {
    VARIANT src = Make(VT_R8);
    src.dblVal = 2.5;
    VARIANT dst = Make(VT_EMPTY);
    ASSERT_EQ(S_OK, VariantCopy(&dst, &src));
    EXPECT_EQ(VT_R8, dst.vt);
    EXPECT_EQ(2.5, dst.dblVal);

    VARIANT dec;
    VariantInit(&dec);
    dec.decVal.Hi32 = 7;
    dec.decVal.Lo64 = 99;
    dec.decVal.scale = 3;
    dec.vt = VT_DECIMAL;
    ASSERT_EQ(S_OK, VariantCopy(&dst, &dec));
    // Comparing all 16 bytes covers the DECIMAL fields and vt, since the DECIMAL lies over the
    // whole variant.
    EXPECT_EQ(0, std::memcmp(&dst, &dec, sizeof dec));
}

TEST(VariantCopyTest, SameVariantAndBadSource) {
    VARIANT v = MakeBstr(u"self");
    BSTR before = v.bstrVal;
    // Copying a variant onto itself must not free the string before reading it; the same BSTR
    // pointer survives.
    EXPECT_EQ(S_OK, VariantCopy(&v, &v));
    EXPECT_EQ(before, v.bstrVal) << "copying onto itself changes nothing";

    VARIANT bad = Make(VT_VOID);
    // The source type is checked before the target is cleared, so the target still owns its
    // original string.
    EXPECT_EQ(DISP_E_BADVARTYPE, VariantCopy(&v, &bad));
    EXPECT_EQ(before, v.bstrVal) << "a refused copy leaves the target";
    EXPECT_EQ(E_INVALIDARG, VariantCopy(nullptr, &v));
    EXPECT_EQ(E_INVALIDARG, VariantCopy(&v, nullptr));
    VariantClear(&v);
}

// ---------------------------------------------------------------------------

struct ScalarRef {
    // Base type read through the by-reference pointer.
    VARTYPE base;
    // Number of bytes that type occupies, and so how many bytes of storage the copy must
    // reproduce.
    std::size_t size;
};

TEST(VariantCopyIndTest, ScalarReferencesBecomeValues) {
    const ScalarRef cases[] = {{VT_I1, 1},   {VT_UI1, 1}, {VT_I2, 2},    {VT_UI2, 2},
                               {VT_BOOL, 2}, {VT_I4, 4},  {VT_UI4, 4},   {VT_INT, 4},
                               {VT_UINT, 4}, {VT_R4, 4},  {VT_ERROR, 4}, {VT_I8, 8},
                               {VT_UI8, 8},  {VT_R8, 8},  {VT_CY, 8},    {VT_DATE, 8}};
    for (const ScalarRef& c : cases) {
        // Distinct bytes 0x11, 0x22 … 0x88 make a copy of the wrong width or from the wrong offset
        // visible. For example, VT_I2 must produce 0x11 0x22 at llVal's offset.
        unsigned char storage[8];
        for (std::size_t i = 0; i < 8; ++i)
            storage[i] = static_cast<unsigned char>(0x11 * (i + 1));
        VARIANT src = Make(VT_BYREF | c.base);
        src.byref = storage;
        VARIANT dst = Make(VT_EMPTY);
        ASSERT_EQ(S_OK, VariantCopyInd(&dst, &src)) << "vt " << c.base;
        EXPECT_EQ(c.base, dst.vt);
        // Only the first c.size bytes are compared, because the bytes past the type's width are
        // not defined by the copy.
        EXPECT_EQ(0, std::memcmp(&dst.llVal, storage, c.size)) << "vt " << c.base;
    }
}

TEST(VariantCopyIndTest, OwnedReferencesAreCopied) {
    BSTR text = SysAllocString(u"referenced");
    VARIANT src = Make(VT_BYREF | VT_BSTR);
    src.pbstrVal = &text;
    VARIANT dst = Make(VT_EMPTY);
    ASSERT_EQ(S_OK, VariantCopyInd(&dst, &src));
    EXPECT_EQ(VT_BSTR, dst.vt);
    // The referenced BSTR is duplicated, so dst owns its own string and text is freed separately.
    EXPECT_NE(text, dst.bstrVal);
    EXPECT_EQ(u"referenced", std::u16string(winplat::BstrView(dst.bstrVal)));
    VariantClear(&dst);
    SysFreeString(text);

    std::atomic<int> alive{0};
    IUnknown* object = new Counted(&alive);
    src = Make(VT_BYREF | VT_UNKNOWN);
    src.ppunkVal = &object;
    ASSERT_EQ(S_OK, VariantCopyInd(&dst, &src));
    EXPECT_EQ(VT_UNKNOWN, dst.vt);
    // Dereferencing an interface reference takes a new reference: one from new and one held by
    // dst.
    EXPECT_EQ(2u, RefsOf(object));
    VariantClear(&dst);
    object->Release();
    EXPECT_EQ(0, alive.load());

    SAFEARRAY* array = MakeBstrVector({u"x", u"y"});
    src = Make(VT_BYREF | VT_ARRAY | VT_BSTR);
    src.pparray = &array;
    ASSERT_EQ(S_OK, VariantCopyInd(&dst, &src));
    EXPECT_EQ(VT_ARRAY | VT_BSTR, dst.vt);
    // The referenced array is deep-copied; both the copy and the original are destroyed
    // independently.
    EXPECT_NE(array, dst.parray);
    EXPECT_EQ(u"y", ElementText(dst.parray, 1));
    VariantClear(&dst);
    SafeArrayDestroy(array);

    DECIMAL dec{};
    dec.Hi32 = 1;
    dec.Lo64 = 2;
    dec.sign = DECIMAL_NEG;
    // dec.wReserved is zero, so dst.vt reading VT_DECIMAL shows the type is written after the
    // DECIMAL is copied over the whole variant.
    src = Make(VT_BYREF | VT_DECIMAL);
    src.pdecVal = &dec;
    ASSERT_EQ(S_OK, VariantCopyInd(&dst, &src));
    EXPECT_EQ(VT_DECIMAL, dst.vt);
    EXPECT_EQ(1u, dst.decVal.Hi32);
    EXPECT_EQ(2u, dst.decVal.Lo64);
    EXPECT_EQ(DECIMAL_NEG, dst.decVal.sign);
}

TEST(VariantCopyIndTest, VariantReferenceCopiesTheReferencedVariant) {
    VARIANT inner = MakeBstr(u"inner");
    VARIANT src = Make(VT_BYREF | VT_VARIANT);
    src.pvarVal = &inner;
    VARIANT dst = Make(VT_EMPTY);
    ASSERT_EQ(S_OK, VariantCopyInd(&dst, &src));
    EXPECT_EQ(VT_BSTR, dst.vt);
    // The referenced variant's content is copied deeply, giving dst its own string rather than
    // inner's.
    EXPECT_NE(inner.bstrVal, dst.bstrVal);
    VariantClear(&dst);

    // A reference to a reference is refused.
    LONG number = 1;
    VARIANT ref = Make(VT_BYREF | VT_I4);
    ref.plVal = &number;
    // The referenced variant is itself by-reference, so the nesting goes only one level and is
    // refused with E_INVALIDARG.
    src.pvarVal = &ref;
    EXPECT_EQ(E_INVALIDARG, VariantCopyInd(&dst, &src));

    // The target may be the variant referred to.
    src.pvarVal = &inner;
    // Here the target is the variant being referenced, so the value must be read before inner is
    // overwritten; the string is still intact afterwards.
    ASSERT_EQ(S_OK, VariantCopyInd(&inner, &src));
    EXPECT_EQ(u"inner", std::u16string(winplat::BstrView(inner.bstrVal)));
    VariantClear(&inner);
}

TEST(VariantCopyIndTest, InPlaceNullAndPlainValues) {
    LONG number = -7;
    VARIANT v = Make(VT_BYREF | VT_I4);
    v.plVal = &number;
    // In place, the LONG is read through plVal before the variant is rewritten as a plain VT_I4.
    ASSERT_EQ(S_OK, VariantCopyInd(&v, &v));
    EXPECT_EQ(VT_I4, v.vt);
    EXPECT_EQ(-7, v.lVal);

    // A by-reference variant whose pointer is left null is rejected with E_INVALIDARG rather than
    // dereferenced.
    VARIANT dangling = Make(VT_BYREF | VT_I4);
    VARIANT dst = MakeBstr(u"kept");
    EXPECT_EQ(E_INVALIDARG, VariantCopyInd(&dst, &dangling));
    EXPECT_EQ(VT_BSTR, dst.vt) << "a failed copy leaves the target";

    // A source without VT_BYREF is copied as VariantCopy would copy it, with a new string.
    VARIANT plain = MakeBstr(u"plain");
    ASSERT_EQ(S_OK, VariantCopyInd(&dst, &plain));
    EXPECT_EQ(u"plain", std::u16string(winplat::BstrView(dst.bstrVal)));
    EXPECT_NE(plain.bstrVal, dst.bstrVal);
    VariantClear(&dst);
    VariantClear(&plain);
}

} // namespace
