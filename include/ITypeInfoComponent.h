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
