// Modules by Windows-style name, the module that contains an address, the
// framework's module state, debugger output and thread ids.
#pragma once

#include "winplat/types.h"

#include <string>

// LoadLibraryA("zxwtrcax.dll") loads "libzxwtrcax.so": the name without
// its extension, lower-cased, with "lib" before it. The directories in
// RIDOREZO6_MODULE_PATH (colon-separated) are searched first, then the
// directory of the module that calls LoadLibrary, then the loader's own
// search path. Names of the original platform's system modules
// ("kernel32.dll", "advapi32.dll", "ole32.dll", ...) give the platform
// layer's own module. A name with a directory part is loaded from there.
// Every successful LoadLibrary adds a reference that FreeLibrary removes.
extern "C" {
HMODULE LoadLibraryA(const char* name);
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, const char* procName);
// The module already loaded under that Windows-style name (no reference
// added); null when none. A null name gives the main program.
HMODULE GetModuleHandleA(const char* name);
// The full file name of a module (null: the main program) into `buffer`;
// returns the length written, 0 on failure; cut to size-1 and terminated.
DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size);

inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 0x00000002;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 0x00000004;
// With FROM_ADDRESS, `name` is an address inside the module looked for.
BOOL GetModuleHandleExA(DWORD flags, const char* name, HMODULE* module);
} // extern "C"

namespace winplat {
// The file name of the module that contains `address`; empty when none.
std::string ModuleFileNameOfAddress(const void* address);
// Maps a Windows-style module name to the shared object's file name.
std::string SharedObjectName(const std::string& windowsName);
} // namespace winplat

// The platform's functions have C linkage, as on the original, so that
// GetProcAddress finds them by their plain names.

// Writes a text to the debugger output: standard error, unless the
// environment variable RIDOREZO6_DEBUG_OUTPUT names a file to append to, or
// is "off".
extern "C" void OutputDebugStringA(const char* text);

// The operating system's number of the calling thread.
extern "C" DWORD GetCurrentThreadId();
extern "C" DWORD GetCurrentProcessId();

// The framework's per-library module state. Each library keeps one
// AFX_MODULE_STATE; the current one is per thread. An exported function that
// uses its library's resources makes the library's state current for the
// duration of the call with AFX_MANAGE_STATE.
struct AFX_MODULE_STATE {
    HMODULE module = nullptr; // the library's module handle (resources)
    const char* name = "";    // the library's name, for diagnostics
};
AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetAppModuleState();
HMODULE AfxGetResourceHandle();

// Makes `state` current on construction and restores the previous one on
// destruction, on every exit of the scope.
class AFX_MAINTAIN_STATE2 {
public:
    explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE2();
    AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
    AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

private:
    AFX_MODULE_STATE* previous_;
};
#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 afxManageState_(p)
