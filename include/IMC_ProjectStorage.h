// The host's project storage as the conversion info store calls it: named
// streams of the project, the synchronisation call made around every read
// and write of a stream, and the removal of a storage element.
//
// The host implements these interfaces; the library only calls them. Only
// the slots the library calls are named; the others hold their places so
// that the named ones keep their positions (IUnknown's three methods are
// slots 1 to 3).
#pragma once

#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/oleauto.h"
#include "winplat/stream.h"
#include "winplat/types.h"

// Third argument of OpenProjectStream and CreateProjectStream: the stream
// belongs to the project itself rather than to one of its objects.
inline constexpr LONG MC_STREAM_PROJECT = 1;
// Fourth argument: the stream is opened for reading and writing.
inline constexpr LONG MC_STREAM_READWRITE = 2;
// Argument of IMC_StorageSync::Synchronize: the project's streams.
inline constexpr LONG MC_SYNC_STREAMS = 2;
// Second argument of IMC_StorageElements::RemoveElement: the element is a
// stream.
inline constexpr LONG MC_ELEMENT_STREAM = 2;

// ---------------------------------------------------------------------------
// The project storage; obtained from the project.
inline constexpr IID IID_IMC_ProjectStorage =
    winplat::GuidLiteral("{119F8020-218A-11D3-9F2C-AD8133970E31}");

struct IMC_ProjectStorage : IUnknown {
    virtual HRESULT Reserved4() = 0;
    virtual HRESULT Reserved5() = 0;
    virtual HRESULT Reserved6() = 0;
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
    virtual HRESULT Reserved18() = 0;
    virtual HRESULT Reserved19() = 0;
    virtual HRESULT Reserved20() = 0;
    virtual HRESULT Reserved21() = 0;
    virtual HRESULT Reserved22() = 0;
    virtual HRESULT Reserved23() = 0;
    virtual HRESULT Reserved24() = 0;
    virtual HRESULT Reserved25() = 0;
    virtual HRESULT Reserved26() = 0;
    virtual HRESULT Reserved27() = 0;
    virtual HRESULT Reserved28() = 0;
    virtual HRESULT Reserved29() = 0;
    virtual HRESULT Reserved30() = 0;
    virtual HRESULT Reserved31() = 0;
    virtual HRESULT Reserved32() = 0;
    virtual HRESULT Reserved33() = 0;
    virtual HRESULT Reserved34() = 0;
    virtual HRESULT Reserved35() = 0;
    virtual HRESULT Reserved36() = 0;
    virtual HRESULT Reserved37() = 0;
    virtual HRESULT Reserved38() = 0;
    virtual HRESULT Reserved39() = 0;
    virtual HRESULT Reserved40() = 0;
    virtual HRESULT Reserved41() = 0;
    // Slot 42: opens the stream `name` (8-bit), positioned at its start.
    // STG_E_FILENOTFOUND when there is none.
    virtual HRESULT OpenProjectStream(const char* name, IStream** stream, LONG location,
                                      LONG access) = 0;
    // Slot 43: creates the stream `name`, empty, replacing one of that name.
    virtual HRESULT CreateProjectStream(const char* name, IStream** stream, LONG location,
                                        LONG access) = 0;

protected:
    ~IMC_ProjectStorage() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_ProjectStorage, IUnknown, IID_IMC_ProjectStorage);

// ---------------------------------------------------------------------------
// Synchronisation of the storage with the project's database; obtained from
// the project storage. Called with MC_SYNC_STREAMS before a stream is read
// and after it was written.
inline constexpr IID IID_IMC_StorageSync =
    winplat::GuidLiteral("{D1422660-205B-11D6-967F-00047620D4CE}");

struct IMC_StorageSync : IUnknown {
    virtual HRESULT Reserved4() = 0;
    // Slot 5.
    virtual HRESULT Synchronize(LONG what) = 0;

protected:
    ~IMC_StorageSync() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_StorageSync, IUnknown, IID_IMC_StorageSync);

// ---------------------------------------------------------------------------
// The elements of the storage; obtained from the project storage.
inline constexpr IID IID_IMC_StorageElements =
    winplat::GuidLiteral("{F45F52D3-5A26-11D3-8B9A-00105A2E94FC}");

struct IMC_StorageElements : IUnknown {
    virtual HRESULT Reserved4() = 0;
    // Slot 5: removes the element `name` of kind `kind` (MC_ELEMENT_STREAM).
    // STG_E_FILENOTFOUND when there is none.
    virtual HRESULT RemoveElement(BSTR name, LONG kind) = 0;

protected:
    ~IMC_StorageElements() = default;
};
WINPLAT_DECLARE_INTERFACE(IMC_StorageElements, IUnknown, IID_IMC_StorageElements);
