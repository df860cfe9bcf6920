// Result codes (HRESULT) and Win32 error codes with the original values,
// the calling thread's last error, and the system message texts.
#pragma once

#include "winplat/types.h"

#include <string>

inline constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
inline constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

inline constexpr HRESULT MAKE_HRESULT(unsigned sev, unsigned fac, unsigned code) {
    return static_cast<HRESULT>((static_cast<std::uint32_t>(sev) << 31) |
                                (static_cast<std::uint32_t>(fac) << 16) |
                                static_cast<std::uint32_t>(code & 0xFFFF));
}
inline constexpr unsigned HRESULT_FACILITY(HRESULT hr) {
    return (static_cast<std::uint32_t>(hr) >> 16) & 0x1FFF;
}
inline constexpr unsigned HRESULT_CODE(HRESULT hr) {
    return static_cast<std::uint32_t>(hr) & 0xFFFF;
}

inline constexpr unsigned FACILITY_ITF = 4;
inline constexpr unsigned FACILITY_WIN32 = 7;

// A Win32 error as HRESULT: 0x8007xxxx; 0 stays S_OK.
inline constexpr HRESULT HRESULT_FROM_WIN32(DWORD err) {
    return err == 0 ? 0
                    : static_cast<HRESULT>((err & 0xFFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

#define RZ_HR(v) static_cast<HRESULT>(static_cast<std::uint32_t>(v))
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = RZ_HR(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = RZ_HR(0x80004002u);
inline constexpr HRESULT E_POINTER = RZ_HR(0x80004003u);
inline constexpr HRESULT E_ABORT = RZ_HR(0x80004004u);
inline constexpr HRESULT E_FAIL = RZ_HR(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = RZ_HR(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = RZ_HR(0x80070005u);
inline constexpr HRESULT E_HANDLE = RZ_HR(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = RZ_HR(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = RZ_HR(0x80070057u);
inline constexpr HRESULT NTE_BAD_KEYSET = RZ_HR(0x80090016u);

inline constexpr HRESULT CLASS_E_NOAGGREGATION = RZ_HR(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = RZ_HR(0x80040111u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = RZ_HR(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = RZ_HR(0x800401F3u);
inline constexpr HRESULT CO_E_OBJNOTREG = RZ_HR(0x800401FBu);

inline constexpr HRESULT DISP_E_BADVARTYPE = RZ_HR(0x80020008u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = RZ_HR(0x80020005u);
inline constexpr HRESULT DISP_E_OVERFLOW = RZ_HR(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = RZ_HR(0x8002000Bu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = RZ_HR(0x8002000Du);

inline constexpr HRESULT STG_E_INVALIDFUNCTION = RZ_HR(0x80030001u);
inline constexpr HRESULT STG_E_FILENOTFOUND = RZ_HR(0x80030002u);
inline constexpr HRESULT STG_E_ACCESSDENIED = RZ_HR(0x80030005u);
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = RZ_HR(0x80030008u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = RZ_HR(0x80030009u);
inline constexpr HRESULT STG_E_WRITEFAULT = RZ_HR(0x8003001Du);
inline constexpr HRESULT STG_E_READFAULT = RZ_HR(0x8003001Eu);
inline constexpr HRESULT STG_E_MEDIUMFULL = RZ_HR(0x80030070u);
inline constexpr HRESULT STG_E_INVALIDPARAMETER = RZ_HR(0x80030057u);
#undef RZ_HR

// Win32 error codes used by the library.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD NO_ERROR = 0;
inline constexpr DWORD ERROR_INVALID_FUNCTION = 1;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_OUTOFMEMORY = 14;
inline constexpr DWORD ERROR_NO_MORE_FILES = 18;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
inline constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_BAD_DEVICE = 1200;
inline constexpr DWORD ERROR_CONNECTION_UNAVAIL = 1201;
inline constexpr DWORD ERROR_NO_NET_OR_BAD_PATH = 1203;
inline constexpr DWORD ERROR_EXTENDED_ERROR = 1208;
inline constexpr DWORD ERROR_NO_NETWORK = 1222;
inline constexpr DWORD ERROR_LOGON_FAILURE = 1326;
inline constexpr DWORD ERROR_NOT_CONNECTED = 2250;

// The calling thread's last error.
extern "C" DWORD GetLastError();
extern "C" void SetLastError(DWORD err);

// Flags of FormatMessage that the library uses.
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

inline constexpr WORD LANG_NEUTRAL = 0x00;
inline constexpr WORD SUBLANG_DEFAULT = 0x01;
inline constexpr DWORD MAKELANGID(WORD primary, WORD sub) {
    return (static_cast<DWORD>(sub) << 10) | primary;
}

// FormatMessageA from the system message table (FORMAT_MESSAGE_FROM_SYSTEM).
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a `char**` that
// receives a block to be freed with LocalFree. Returns the number of
// characters written (without the terminating zero), 0 when the system has
// no text for the code (last error then ERROR_MR_MID_NOT_FOUND, 317).
extern "C" DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                                char* buffer, DWORD size, void* arguments);
extern "C" HGLOBAL LocalFree(HGLOBAL mem);

// The system message text of a code, as FormatMessage gives it (with its
// trailing "\r\n"); empty when the system has none.
std::string SystemMessageText(DWORD code);
