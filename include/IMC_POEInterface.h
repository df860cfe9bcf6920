// The host's interface to the program organisation units (POEs) of a
// project: functions, function blocks and programs of structured text.
//
// The host implements it; the library only calls it. Only the slots the
// library calls are named; the others hold their places (IUnknown's three
// methods are slots 1 to 3).
#pragma once

#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/types.h"

// One parameter of a POE, as the host delivers it. The texts (8-bit, null
// counts as empty) and the array of records are COM task memory; the caller
// frees each text and then the array with CoTaskMemFree.
struct S_POEParameter {
    char* paramName;    // the parameter's name; for the return value the POE's name or empty
    char* typeName;     // its type name, e.g. the return type
    char* initialValue; // its initial value, empty when it has none
    LONG kind;          // POE_PARAM_OUTPUT for an output or the return value
};

// `kind` of an output and of the return value; other values are inputs.
inline constexpr LONG POE_PARAM_OUTPUT = 0x8000;

inline constexpr IID IID_IMC_POEInterface =
    winplat::GuidLiteral("{A8F252F7-C1E5-4AAB-9C8A-BB0B119320C2}");

struct IMC_POEInterface : IUnknown {
    virtual HRESULT Reserved4() = 0;
    // Slot 5: the parameters of the POE `name` in their declaration order.
    virtual HRESULT GetPOEParameters(const char* name, ULONG* count, S_POEParameter** params,
                                     ULONG* ret) = 0;

protected:
    ~IMC_POEInterface() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_POEInterface, IUnknown, IID_IMC_POEInterface);
