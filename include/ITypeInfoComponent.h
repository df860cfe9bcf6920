// The host's type information component as the symbol model calls it.
//
// An outside COM component: the library creates it through the class
// registry (CoCreateInstance with the class context 7: in-process server,
// in-process handler or local server) for each question and releases it
// before returning. Only the slots the library calls are named; the others
// hold their places so that the named ones keep their positions.
//
// The same component also answers the date/time checker's interface (its
// own interface id, with the operation CheckDateTime), which the value
// syntax checks use; that interface is declared here beside this one.
#pragma once

#include "ESTypes.h"

#include "winplat/com.h"
#include "winplat/guid.h"

// {3D59C4A3-4795-4F4F-BEF5-AAB9A508356A}
inline constexpr CLSID CLSID_TypeInfoComponent =
    winplat::GuidLiteral("{3D59C4A3-4795-4F4F-BEF5-AAB9A508356A}");

// {136EACA5-84A8-49AD-8843-1D568DDF548D}
inline constexpr IID IID_ITypeInfoComponent =
    winplat::GuidLiteral("{136EACA5-84A8-49AD-8843-1D568DDF548D}");

// The class context the library creates the component with.
inline constexpr DWORD TYPEINFO_CLSCTX =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

struct ITypeInfoComponent : IUnknown {
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    // Slot 7: the memory size of a type. `type` names a user type (the null
    // GUID for an elementary one), `kind` is always 1 from the library,
    // `spec` points to the elementary type. The size is meaningful when the
    // call succeeds with `status` 0.
    virtual HRESULT GetMemSizeForType(GUID type, LONG kind, ESTypeSpec* spec, LONG* size,
                                      LONG* status) = 0;

protected:
    ~ITypeInfoComponent() = default;
};
WINPLAT_DECLARE_INTERFACE(ITypeInfoComponent, IUnknown, IID_ITypeInfoComponent);

// {3A33B94E-6C74-4603-BBCA-FAFF6A1ADB01}
inline constexpr IID IID_ITypeInfoDateTime =
    winplat::GuidLiteral("{3A33B94E-6C74-4603-BBCA-FAFF6A1ADB01}");

// The class context the library creates the component with for a date/time
// check: in-process or as a local server.
inline constexpr DWORD TYPEINFO_DATETIME_CLSCTX = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;

// The date/time checker's interface of the type information component.
struct ITypeInfoDateTime : IUnknown {
    virtual HRESULT Reserved3() = 0;
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    // Slot 6: whether `text` is a valid literal of a date or time type.
    // `typeName` (null or empty: not given) and `typeSpec` (an ESTypeSpec
    // code; ES_ANY for any date or time type) say which kinds of literal are
    // wanted; the component documents what it accepts for them. `*result`
    // is 0 for a valid literal; any other value rejects it. The library
    // passes an empty `typeName` and ES_ANY, and relies only on this: a
    // successful call with `*result` 0 means valid.
    virtual HRESULT CheckDateTime(const char* typeName, const char* text, LONG typeSpec,
                                  LONG* result) = 0;

protected:
    ~ITypeInfoDateTime() = default;
};
WINPLAT_DECLARE_INTERFACE(ITypeInfoDateTime, IUnknown, IID_ITypeInfoDateTime);
