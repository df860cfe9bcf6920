// The host's symbol data server as the symbol model calls it, and the
// server's descriptor of one base symbol.
//
// The library never creates, keeps or releases a server: the caller passes
// an interface pointer for the duration of one call. Only the slots the
// library calls are named; the others hold their places in the table so that
// the named ones keep their positions.
#pragma once

#include "ESTypes.h"

#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/oleauto.h"

#include <cstddef>

// Descriptor of one base symbol, handed in by the server.
struct ESSymDsc {
    const char* name;        // the symbol's name
    const char* typeName;    // the type name
    const char* designation; // the designation
    LONG symClass;           // ESSymClass code 0 to 8
    ESTypeSpec typeSpec;     // elementary type
    DWORD flags;             // access rights in 0x0F000000, retain 0x40000000
    VARIANT initialValue;    // the initial value
    VARIANT secondValue;     // shown as the symbol's first additional value
    VARIANT thirdValue;      // shown as the symbol's second additional value
    LONG unitId;             // -1 for none
};

inline constexpr DWORD ESSYMDSC_ACCESS_MASK = 0x0F000000;
inline constexpr DWORD ESSYMDSC_READ = 0x01000000;
inline constexpr DWORD ESSYMDSC_WRITE = 0x02000000;
inline constexpr DWORD ESSYMDSC_RETAIN = 0x40000000;

// One element value of an array (96 bytes, the value at byte 24).
struct ESArrayElement {
    BYTE header[24];
    VARIANT value;
    BYTE trailer[56];
};
static_assert(sizeof(ESArrayElement) == 96 && offsetof(ESArrayElement, value) == 24);

// One value of an enumeration (32 bytes): its name, its value, and a second
// block of the server's that the caller frees as well. The name, the extra
// block and the array of entries come from the COM task allocator.
struct ESEnumEntry {
    char* name;
    VARIANT value;
    void* extra;
};
static_assert(sizeof(ESEnumEntry) == 32 && offsetof(ESEnumEntry, value) == 8 &&
              offsetof(ESEnumEntry, extra) == 24);

// {6E2A19C4-3B57-4D0B-9A3F-5C1D8E7B2A61}
inline constexpr IID IID_IEKMSymboldatenserver =
    winplat::GuidLiteral("{6E2A19C4-3B57-4D0B-9A3F-5C1D8E7B2A61}");

struct IEKMSymboldatenserver : IUnknown {
    virtual HRESULT Reserved3() = 0;
    // Slot 4: prepares reading the element values of an array; `a` and `b`
    // identify the prepared read for slot 5.
    virtual HRESULT OpenArrayValues(GUID objectId, VARIANT key, ULONG passThrough, LONG* a, LONG* b,
                                    LONG* status) = 0;
    // Slot 5: the element values prepared by slot 4; the entries stay the
    // server's.
    virtual HRESULT GetArrayValues(GUID objectId, LONG fixed64, LONG a, LONG b, LONG* count,
                                   ESArrayElement** entries, LONG* status) = 0;
    // Slot 6: the values of an enumeration type; the caller frees them.
    virtual HRESULT GetEnumValues(GUID objectId, VARIANT key, LONG* count, ESEnumEntry** entries,
                                  LONG* status) = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    virtual HRESULT Reserved11() = 0;
    virtual HRESULT Reserved12() = 0;
    virtual HRESULT Reserved13() = 0;
    virtual HRESULT Reserved14() = 0;
    virtual HRESULT Reserved15() = 0;
    virtual HRESULT Reserved16() = 0;
    virtual HRESULT Reserved17() = 0;
    // Slot 18: the texts of a unit; the first is the unit itself. The caller
    // frees every text with SysFreeString (and the array with the task
    // allocator).
    virtual HRESULT GetUnitTexts(GUID objectId, LONG unitId, LONG* count, BSTR** texts,
                                 LONG* status) = 0;
    // Slot 19: the number of elements of an array.
    virtual HRESULT GetArrayLength(GUID objectId, VARIANT key, LONG* length, LONG* status) = 0;
    virtual HRESULT Reserved20() = 0;
    virtual HRESULT Reserved21() = 0;
    // Slot 22: the maximum length of a STRING value.
    virtual HRESULT GetMaxStringLength(GUID objectId, VARIANT key, LONG* maxLength,
                                       LONG* status) = 0;
};
WINPLAT_DECLARE_INTERFACE(IEKMSymboldatenserver, IUnknown, IID_IEKMSymboldatenserver);
