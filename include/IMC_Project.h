// The host's project interfaces as the engineering-support functions call
// them: the project with its temporary object sets, the navigation over a
// set, access to project objects by identifier, the compile settings of the
// project-wide settings object and the flag bits of project objects.
//
// The host implements these interfaces; the library only calls them. Every
// call returns an HRESULT and, through an out parameter, a 32-bit return
// code: it succeeded only when the HRESULT is not negative and the return
// code is 0 (the callers name their exceptions). Only the slots the library
// calls are named; the others hold their places so that the named ones keep
// their positions in the table (IUnknown's three methods are slots 1 to 3).
#pragma once

#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/types.h"

#include <cstdint>

// Mode in which an object set is opened, reopened and saved. The values are
// the host's; the library passes them through unchanged.
enum ESAccessMode : std::int32_t {
    ES_ACCESS_READ = 0,      // read the members
    ES_ACCESS_READWRITE = 1, // read and change the members
    ES_ACCESS_EXCLUSIVE = 2, // read and change, no other set may open them
};

// The project-wide settings object: holds the global compiler switches and
// the conversion info flag bit.
inline constexpr GUID GUID_ProjectSettingsObject =
    winplat::GuidLiteral("{D2545197-FB39-11D3-85A7-0050046A30DE}");

// ---------------------------------------------------------------------------
// A project object as the project hands it out. The library passes it on
// without calling it.
inline constexpr IID IID_IMC_Ident = winplat::GuidLiteral("{412737BF-9A0C-47F3-BCAA-6C2413E44259}");

struct IMC_Ident : IUnknown {
    // Slot 4: the object's identifier.
    virtual HRESULT GetIdent(GUID* object) = 0;

protected:
    ~IMC_Ident() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_Ident, IUnknown, IID_IMC_Ident);

// ---------------------------------------------------------------------------
// The project: temporary sets of project objects, each named by a handle the
// project hands out.
inline constexpr IID IID_IMC_Project =
    winplat::GuidLiteral("{6984345D-5DA7-4817-8364-626101A6C2B6}");

struct IMC_Project : IUnknown {
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    // Slot 9: creates an empty object set and hands out its handle.
    virtual HRESULT CreateObjectSet(LONG* handle) = 0;
    // Slot 10: destroys the set.
    virtual HRESULT DestroyObjectSet(LONG handle, ULONG* ret) = 0;
    // Slot 11: opens the set in `mode`.
    virtual HRESULT OpenObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) = 0;
    // Slot 12: opens the set again in `mode`.
    virtual HRESULT ReopenObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) = 0;
    // Slot 13: saves the set in `mode`.
    virtual HRESULT SaveObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) = 0;
    virtual HRESULT Reserved14() = 0;
    // Slot 15: adds an object; return code 4 when it is a member already.
    virtual HRESULT AddToObjectSet(LONG handle, GUID object, ULONG* ret) = 0;
    virtual HRESULT Reserved16() = 0;
    // Slot 17: removes an object.
    virtual HRESULT RemoveFromObjectSet(LONG handle, GUID object, ULONG* ret) = 0;
    // Slot 18: removes every object.
    virtual HRESULT RemoveAllFromObjectSet(LONG handle, ULONG* ret) = 0;

protected:
    ~IMC_Project() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_Project, IUnknown, IID_IMC_Project);

// ---------------------------------------------------------------------------
// Navigation over the project's object sets; obtained from the project.
inline constexpr IID IID_IMC_ProjectNavigate =
    winplat::GuidLiteral("{14B174C0-DC32-4B1A-8D46-C41AD43F4890}");

struct IMC_ProjectNavigate : IUnknown {
    // Slot 4: the members of a set. `*objects` is COM task memory, freed by
    // the caller with CoTaskMemFree.
    virtual HRESULT GetObjectSetMembers(LONG handle, ULONG* count, GUID** objects, ULONG* ret) = 0;
    // Slot 5: an object by its identifier; return code 7 when the object is
    // not in an open object set.
    virtual HRESULT GetObjectByID(GUID object, IMC_Ident** ident, ULONG* ret) = 0;

protected:
    ~IMC_ProjectNavigate() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_ProjectNavigate, IUnknown, IID_IMC_ProjectNavigate);

// ---------------------------------------------------------------------------
// Access to any project object by identifier, set or no set; obtained from
// the project.
inline constexpr IID IID_IMC_ProjectObjectAccess =
    winplat::GuidLiteral("{C7672CD5-18FD-11D3-8B69-00105A2E94FC}");

struct IMC_ProjectObjectAccess : IUnknown {
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    virtual HRESULT Reserved10() = 0;
    // Slot 11: the object with the identifier `object`.
    virtual HRESULT GetObjectByIdentifier(GUID object, IUnknown** found, ULONG* ret) = 0;

protected:
    ~IMC_ProjectObjectAccess() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_ProjectObjectAccess, IUnknown, IID_IMC_ProjectObjectAccess);

// ---------------------------------------------------------------------------
// The compile settings of the project-wide settings object.
inline constexpr IID IID_IMC_CompileSettings =
    winplat::GuidLiteral("{9840E1A2-25F3-4701-B687-97D9F6388703}");

struct IMC_CompileSettings : IUnknown {
    virtual HRESULT Reserved4() = 0;
    // Slot 5: the project's global compiler switch text (8-bit, may be
    // empty), allocated with CoTaskMemAlloc; the caller frees it.
    virtual HRESULT GetGlobalSwitches(char** text, ULONG* ret) = 0;

protected:
    ~IMC_CompileSettings() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_CompileSettings, IUnknown, IID_IMC_CompileSettings);

// ---------------------------------------------------------------------------
// Flag bits of project objects, in groups of 32; obtained from the project.
inline constexpr IID IID_IMC_ObjectFlags =
    winplat::GuidLiteral("{5860060E-458F-433F-A809-C02EF7C5F413}");

// The fourth argument of ChangeFlagBits.
inline constexpr LONG MC_FLAGS_SET = 0;   // set the bits of the mask
inline constexpr LONG MC_FLAGS_CLEAR = 1; // clear the bits of the mask

struct IMC_ObjectFlags : IUnknown {
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
    virtual HRESULT Reserved7() = 0;
    virtual HRESULT Reserved8() = 0;
    virtual HRESULT Reserved9() = 0;
    // Slot 10: sets (MC_FLAGS_SET) or clears (MC_FLAGS_CLEAR) the bits of
    // `mask` in flag group `group` of an object.
    virtual HRESULT ChangeFlagBits(GUID object, LONG group, ULONG mask, LONG change,
                                   ULONG* ret) = 0;
    // Slot 11: the bits of flag group `group` of an object.
    virtual HRESULT GetFlagBits(GUID object, LONG group, ULONG* bits, ULONG* ret) = 0;

protected:
    ~IMC_ObjectFlags() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_ObjectFlags, IUnknown, IID_IMC_ObjectFlags);
