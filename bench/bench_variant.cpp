// variant_VariantToStr for each type it converts: single values, array
// elements (1-D and 3-D), VARIANT-typed elements, and the refused types for
// comparison; plus variant_StrToVariant for the main targets. Google
// Benchmark reports the time per call (ns/op).
#include "wFunctionsVariant.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>

namespace {

// A VARIANT kept for the whole run, cleared at the end.
struct Held {
    // VariantInit marks the value empty; VariantClear at destruction frees the BSTR or SAFEARRAY
    // the value owns.
    VARIANT v;
    Held() { VariantInit(&v); }
    ~Held() { VariantClear(&v); }
};

void ConvertLoop(benchmark::State& state, const VARIANT& v, bool fullPrecision = false,
                 bool array = false) {
    char value[1024];
    char type[1024];
    for (auto _ : state) {
        // Index 1 in each of the first three dimensions; the other seven entries are zero.
        LONG indices[10] = {1, 1, 1};
        // Reset each iteration so that every call starts from the same outputs.
        int dimensions = 0;
        int elementType = 0;
        const int code = wFunctions::variant_VariantToStr(
            value, sizeof value, &v, type, sizeof type, array ? indices : nullptr, 10, &dimensions,
            &elementType, fullPrecision, 0.01);
        benchmark::DoNotOptimize(code);
        benchmark::DoNotOptimize(value[0]);
    }
}

void BM_ToStr_Scalar(benchmark::State& state, VARTYPE vt, std::function<void(VARIANT&)> set,
                     bool fullPrecision) {
    Held held;
    // The type is set before the setter runs, so each lambda only fills the union member that
    // matches it.
    held.v.vt = vt;
    set(held.v);
    ConvertLoop(state, held.v, fullPrecision);
}

BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, Empty, VT_EMPTY, [](VARIANT&) {}, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, I1, VT_I1, [](VARIANT& v) { v.cVal = -100; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, UI1, VT_UI1, [](VARIANT& v) { v.bVal = 200; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, I2, VT_I2, [](VARIANT& v) { v.iVal = -12345; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, UI2, VT_UI2, [](VARIANT& v) { v.uiVal = 54321; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, I4, VT_I4, [](VARIANT& v) { v.lVal = -123456789; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, UI4, VT_UI4, [](VARIANT& v) { v.ulVal = 4000000000u; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, Bool, VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, R4, VT_R4, [](VARIANT& v) { v.fltVal = 3.14159f; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, R8, VT_R8, [](VARIANT& v) { v.dblVal = 1.0 / 3.0; }, false);
// The same value as R8 with full precision on, so the two differ only in that flag.
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, R8FullPrecision, VT_R8, [](VARIANT& v) { v.dblVal = 1.0 / 3.0; }, true);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, R8Exponential, VT_R8, [](VARIANT& v) { v.dblVal = 6.02214076e23; }, false);
// In an OLE date the whole part counts days and the fraction .5123 is the time of day.
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, Date, VT_DATE, [](VARIANT& v) { v.date = 45352.5123; }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, Bstr, VT_BSTR,
    [](VARIANT& v) { v.bstrVal = SysAllocString(u"Sollwert Achse 1 (Größe)"); }, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, ByRef, VT_BYREF | VT_I4, [](VARIANT&) {}, false);
BENCHMARK_CAPTURE(
    BM_ToStr_Scalar, RefusedCurrency, VT_CY, [](VARIANT&) {}, false);

// Element (1) of a vector of 4 elements of each type.
void BM_ToStr_ArrayElement(benchmark::State& state, VARTYPE vt) {
    Held held;
    held.v.vt = static_cast<VARTYPE>(VT_ARRAY | vt);
    // Lower bound 0 and four elements, so index 1 below is the second element.
    held.v.parray = SafeArrayCreateVector(vt, 0, 4);
    LONG index = 1;
    if (vt == VT_BSTR) {
        BSTR text = SysAllocString(u"Element");
        // SafeArrayPutElement stores its own copy of the string, so the local one is freed at
        // once.
        SafeArrayPutElement(held.v.parray, &index, text);
        SysFreeString(text);
    } else if (vt == VT_VARIANT) {
        VARIANT element;
        VariantInit(&element);
        element.vt = VT_I4;
        element.lVal = 42;
        // The element is copied into the array; as an integer it owns nothing that needs clearing.
        SafeArrayPutElement(held.v.parray, &index, &element);
    } else {
        double value = 0; // zero bits are a valid value of every fixed-size type
        // As many bytes as the array's element size are read from value; its eight bytes cover the
        // widest of these types.
        SafeArrayPutElement(held.v.parray, &index, &value);
    }
    ConvertLoop(state, held.v, false, true);
}

BENCHMARK_CAPTURE(BM_ToStr_ArrayElement, I2, VT_I2);
BENCHMARK_CAPTURE(BM_ToStr_ArrayElement, I4, VT_I4);
BENCHMARK_CAPTURE(BM_ToStr_ArrayElement, UI1, VT_UI1);
BENCHMARK_CAPTURE(BM_ToStr_ArrayElement, R8, VT_R8);
BENCHMARK_CAPTURE(BM_ToStr_ArrayElement, Date, VT_DATE);
BENCHMARK_CAPTURE(BM_ToStr_ArrayElement, Bstr, VT_BSTR);
BENCHMARK_CAPTURE(BM_ToStr_ArrayElement, Variant, VT_VARIANT);

void BM_ToStr_ThreeDimensionalElement(benchmark::State& state) {
    Held held;
    // Three dimensions of four elements with lower bounds 1, -1 and 0; the indices {1, 1, 1} fall
    // within each, e.g. -1 to 2 for the second. The elements stay zero as SafeArrayCreate leaves
    // them.
    SAFEARRAYBOUND bounds[] = {{4, 1}, {4, -1}, {4, 0}};
    held.v.vt = VT_ARRAY | VT_I4;
    held.v.parray = SafeArrayCreate(VT_I4, 3, bounds);
    ConvertLoop(state, held.v, false, true);
}
BENCHMARK(BM_ToStr_ThreeDimensionalElement);

void BM_StrToVariant(benchmark::State& state, VARTYPE vt, const char* text) {
    for (auto _ : state) {
        VARIANT v;
        VariantInit(&v);
        // The type set here is the target that the text is converted to.
        v.vt = vt;
        const int code = wFunctions::variant_StrToVariant(text, &v, nullptr, VT_EMPTY);
        benchmark::DoNotOptimize(code);
        VariantClear(&v); // the string of a VT_BSTR or VT_VARIANT result
    }
}

BENCHMARK_CAPTURE(BM_StrToVariant, I4, VT_I4, "-123456789");
// The same target type as I4, with the text in hexadecimal form.
BENCHMARK_CAPTURE(BM_StrToVariant, I4Hex, VT_I4, "0x7FFF1234");
BENCHMARK_CAPTURE(BM_StrToVariant, UI1, VT_UI1, "200");
BENCHMARK_CAPTURE(BM_StrToVariant, R8, VT_R8, "0.333333333333333315");
BENCHMARK_CAPTURE(BM_StrToVariant, Bool, VT_BOOL, "TRUE");
BENCHMARK_CAPTURE(BM_StrToVariant, Date, VT_DATE, "2024-03-01 12:17:42");
BENCHMARK_CAPTURE(BM_StrToVariant, Bstr, VT_BSTR, "Sollwert Achse 1");
BENCHMARK_CAPTURE(BM_StrToVariant, Variant, VT_VARIANT, "42");

} // namespace
