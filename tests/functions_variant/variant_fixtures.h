// Small builders for the variant conversion tests: owned variants and
// arrays, and a call of variant_VariantToStr that returns what it wrote.
#pragma once

#include "wFunctionsVariant.h"
#include "winplat/oleauto.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vartest {

// A VARIANT that is cleared when it goes out of scope.
struct Owned {
    VARIANT v;
    Owned() { VariantInit(&v); }
    explicit Owned(VARTYPE vt) {
        VariantInit(&v);
        v.vt = vt;
    }
    ~Owned() { VariantClear(&v); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};

inline BSTR MakeBstr(const char16_t* text) {
    return SysAllocString(text);
}

// A zero-filled array of `vt` with bounds given first dimension first as
// {element count, lower bound} pairs.
inline SAFEARRAY* MakeArray(VARTYPE vt, std::vector<SAFEARRAYBOUND> bounds) {
    return SafeArrayCreate(vt, static_cast<UINT>(bounds.size()), bounds.data());
}

// What one call of variant_VariantToStr wrote.
struct ToStrResult {
    int code = 0;
    std::string value;
    std::string type;
    int dimensions = -7;  // -7: not written
    int elementType = -7; // -7: not written
};

struct ToStrOptions {
    int valueSize = 1024;
    int typeSize = 1024;
    bool fullPrecision = false;
    std::vector<LONG>* indices = nullptr; // null: no index list
    int indexCount = -1;                  // -1: the list's size
};

inline ToStrResult ToStr(const VARIANT& v, ToStrOptions options = {}) {
    ToStrResult result;
    std::vector<char> value(4096, 'X');
    std::vector<char> type(4096, 'X');
    value.back() = '\0'; // an untouched buffer still reads as a string
    type.back() = '\0';
    LONG* indices = options.indices ? options.indices->data() : nullptr;
    const int count = options.indexCount >= 0
                          ? options.indexCount
                          : (options.indices ? static_cast<int>(options.indices->size()) : 0);
    result.code = wFunctions::variant_VariantToStr(
        value.data(), options.valueSize, &v, type.data(), options.typeSize, indices, count,
        &result.dimensions, &result.elementType, options.fullPrecision, 0.01);
    result.value = value.data();
    result.type = type.data();
    return result;
}

// The text of a converted single value with default options.
inline std::string TextOf(const VARIANT& v, bool fullPrecision = false) {
    ToStrOptions options;
    options.fullPrecision = fullPrecision;
    return ToStr(v, options).value;
}

} // namespace vartest
