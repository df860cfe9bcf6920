// Global memory blocks and COM streams on them.
//
// GlobalAlloc hands out blocks by handle. A GMEM_FIXED block's handle is the
// address of its bytes (GlobalLock returns it unchanged); a GMEM_MOVEABLE
// block's handle is an opaque token whose bytes GlobalLock gives. The
// platform keeps a table of live handles, so an unknown handle is refused
// (null or FALSE, last error ERROR_INVALID_HANDLE) instead of being used.
//
// CreateStreamOnHGlobal puts an IStream over a block: reads, writes, seeks,
// size changes and clones all share the block, and GlobalSize of the block
// is always the stream's size.
#pragma once

#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/result.h"
#include "winplat/types.h"

// ---------------------------------------------------------------------------
// Global memory

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_NOCOMPACT = 0x0010;
inline constexpr UINT GMEM_NODISCARD = 0x0020;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GMEM_MODIFY = 0x0080;
inline constexpr UINT GMEM_DISCARDABLE = 0x0100;
inline constexpr UINT GMEM_SHARE = 0x2000;
inline constexpr UINT GMEM_DDESHARE = GMEM_SHARE;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT); null when out of
// memory. A block of 0 bytes is valid and can grow with GlobalReAlloc.
HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes);
// Changes the size; new bytes are zero with GMEM_ZEROINIT. Returns the
// block's handle, null on failure (last error ERROR_NOT_ENOUGH_MEMORY; the
// block is unchanged). A moveable block keeps its handle. A fixed block moves
// only when `flags` holds GMEM_MOVEABLE; it then gets a new handle (its new
// address) and the old one becomes invalid. A locked moveable block is never
// moved, so addresses handed out stay valid: growing it beyond the room it
// has fails.
HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags);
// Frees the block; null on success, the handle itself on failure.
HGLOBAL GlobalFree(HGLOBAL mem);
// The address of the bytes; for a moveable block the lock count rises.
LPVOID GlobalLock(HGLOBAL mem);
// Lowers the lock count of a moveable block; TRUE while it stays locked,
// FALSE when it is unlocked now (last error NO_ERROR) or was not locked
// (last error ERROR_NOT_LOCKED, 158). FALSE for a fixed block.
BOOL GlobalUnlock(HGLOBAL mem);
// The size in bytes; 0 for an invalid handle.
SIZE_T GlobalSize(HGLOBAL mem);

// ---------------------------------------------------------------------------
// Streams

struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

inline constexpr DWORD STREAM_SEEK_SET = 0;
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;

inline constexpr DWORD STATFLAG_DEFAULT = 0;
inline constexpr DWORD STATFLAG_NONAME = 1;
inline constexpr DWORD STATFLAG_NOOPEN = 2;

inline constexpr DWORD STGTY_STORAGE = 1;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STGTY_LOCKBYTES = 3;
inline constexpr DWORD STGTY_PROPERTY = 4;

inline constexpr DWORD STGM_READ = 0x0;
inline constexpr DWORD STGM_WRITE = 0x1;
inline constexpr DWORD STGM_READWRITE = 0x2;

inline constexpr DWORD STGC_DEFAULT = 0;
inline constexpr DWORD LOCK_WRITE = 1;
inline constexpr DWORD LOCK_EXCLUSIVE = 2;
inline constexpr DWORD LOCK_ONLYONCE = 4;

struct ISequentialStream : IUnknown {
    virtual HRESULT Read(void* buffer, ULONG bytes, ULONG* bytesRead) = 0;
    virtual HRESULT Write(const void* buffer, ULONG bytes, ULONG* bytesWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    virtual HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) = 0;
    virtual HRESULT SetSize(ULARGE_INTEGER newSize) = 0;
    virtual HRESULT CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* bytesRead,
                           ULARGE_INTEGER* bytesWritten) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD lockType) = 0;
    virtual HRESULT UnlockRegion(ULARGE_INTEGER offset, ULARGE_INTEGER bytes, DWORD lockType) = 0;
    virtual HRESULT Stat(STATSTG* stat, DWORD statFlag) = 0;
    virtual HRESULT Clone(IStream** clone) = 0;

protected:
    ~IStream() = default;
};
using LPSTREAM = IStream*;

inline constexpr IID IID_ISequentialStream =
    winplat::GuidLiteral("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");
inline constexpr IID IID_IStream = winplat::GuidLiteral("{0000000C-0000-0000-C000-000000000046}");
WINPLAT_DECLARE_INTERFACE(ISequentialStream, IUnknown, IID_ISequentialStream);
WINPLAT_DECLARE_INTERFACE(IStream, ISequentialStream, IID_IStream);

// A stream over `mem` (its whole size is the stream's content), or over a
// new empty moveable block when `mem` is null. The position starts at 0.
// Writing past the end grows the block; a gap left by a seek past the end
// reads as zeros. When the last of the stream and its clones is released,
// the block is freed if `deleteOnRelease` is TRUE and left to the caller
// otherwise. Streams are limited to 4 GiB - 1 bytes (STG_E_MEDIUMFULL).
// Use a moveable block: growing a fixed one moves it (see GlobalReAlloc),
// and GetHGlobalFromStream then gives the new handle.
HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream);
// The block under a stream made by CreateStreamOnHGlobal; E_INVALIDARG for
// any other stream.
HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* mem);
