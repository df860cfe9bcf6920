// Modules by Windows-style name on top of the dynamic loader.
//
// A module handle is the loader's handle of the shared object. Loading the
// same module twice gives the same handle and a second reference, as on the
// original platform.
#include "winplat/module.h"
#include "winplat/result.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <mutex>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace winplat {
namespace {

std::string Lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The original platform's own modules: their functions live in this layer.
bool IsSystemModule(const std::string& lowerBase) {
    static const char* const names[] = {"kernel32", "user32",  "gdi32",    "advapi32", "ole32",
                                        "oleaut32", "shlwapi", "mpr",      "comctl32", "shell32",
                                        "version",  "ntdll",   "olepro32", "comdlg32", "msvcrt",
                                        "rpcrt4",   "crypt32", "secur32",  "netapi32"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](const char* n) { return lowerBase == n; });
}

std::string BaseName(const std::string& path) {
    auto p = path.find_last_of("/\\");
    return p == std::string::npos ? path : path.substr(p + 1);
}

std::string DirName(const std::string& path) {
    auto p = path.find_last_of('/');
    return p == std::string::npos ? std::string() : path.substr(0, p);
}

std::string StripExtension(const std::string& name) {
    auto lower = Lower(name);
    for (const char* ext : {".dll", ".exe", ".drv", ".ocx"}) {
        std::size_t n = std::strlen(ext);
        if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0)
            return lower.substr(0, lower.size() - n);
    }
    return lower;
}

std::string PlatformModulePath() {
    return ModuleFileNameOfAddress(reinterpret_cast<const void*>(&PlatformModulePath));
}

// Candidate files for a Windows-style name, in search order.
std::vector<std::string> Candidates(const std::string& name, const void* caller) {
    std::vector<std::string> out;
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    std::string dir = DirName(path);
    std::string file = path.substr(dir.empty() ? 0 : dir.size() + 1);
    std::string lowerFile = Lower(file);
    bool isSharedObject = lowerFile.find(".so") != std::string::npos;
    std::string base = StripExtension(file);
    if (!isSharedObject && IsSystemModule(base)) {
        out.push_back(PlatformModulePath());
        return out;
    }
    std::string so = isSharedObject ? file : SharedObjectName(file);
    if (!dir.empty()) {
        out.push_back(dir + "/" + so);
        return out;
    }
    if (const char* env = std::getenv("RIDOREZO6_MODULE_PATH")) {
        std::string list(env);
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            if (end > start)
                out.push_back(list.substr(start, end - start) + "/" + so);
            start = end + 1;
        }
    }
    std::string callerDir = DirName(ModuleFileNameOfAddress(caller));
    if (!callerDir.empty())
        out.push_back(callerDir + "/" + so);
    out.push_back(so); // the loader's own search path
    return out;
}

bool Exists(const std::string& path) {
    return path.find('/') == std::string::npos || ::access(path.c_str(), F_OK) == 0;
}

} // namespace

std::string SharedObjectName(const std::string& windowsName) {
    std::string base = StripExtension(BaseName(windowsName));
    return "lib" + base + ".so";
}

std::string ModuleFileNameOfAddress(const void* address) {
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fname)
        return {};
    std::string name = info.dli_fname;
    if (name.empty() || name.find('/') == std::string::npos) {
        // The main program: the loader gives no path for it.
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0)
            return std::string(buf, static_cast<std::size_t>(n));
    }
    return name;
}

} // namespace winplat

namespace {

HMODULE LoadFrom(const std::string& name, const void* caller) {
    for (const auto& candidate : winplat::Candidates(name, caller)) {
        if (!winplat::Exists(candidate))
            continue;
        if (void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL))
            return static_cast<HMODULE>(h);
    }
    return nullptr;
}

} // namespace

HMODULE LoadLibraryA(const char* name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HMODULE h = LoadFrom(name, __builtin_return_address(0));
    SetLastError(h ? ERROR_SUCCESS : ERROR_MOD_NOT_FOUND);
    return h;
}

BOOL FreeLibrary(HMODULE module) {
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return dlclose(module) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, const char* procName) {
    if (!module || !procName) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* sym = dlsym(module, procName);
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE GetModuleHandleA(const char* name) {
    if (!name)
        return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
    for (const auto& candidate : winplat::Candidates(name, __builtin_return_address(0))) {
        if (void* h = dlopen(candidate.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
            dlclose(h); // a handle without a reference of its own
            return static_cast<HMODULE>(h);
        }
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}

BOOL GetModuleHandleExA(DWORD flags, const char* name, HMODULE* module) {
    if (!module) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *module = nullptr;
    if (flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) {
        std::string file = winplat::ModuleFileNameOfAddress(name);
        void* h = file.empty() ? nullptr : dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!h) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return FALSE;
        }
        if (flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT)
            dlclose(h);
        *module = static_cast<HMODULE>(h);
        return TRUE;
    }
    HMODULE h = GetModuleHandleA(name);
    if (!h)
        return FALSE;
    if (!(flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) && name)
        h = LoadLibraryA(name);
    *module = h;
    return h ? TRUE : FALSE;
}

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path;
    if (!module) {
        char buf[4096];
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0)
            path.assign(buf, static_cast<std::size_t>(n));
    } else {
        struct link_map* map = nullptr;
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
            path = map->l_name;
        if (path.empty()) {
            char buf[4096];
            ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
            if (n > 0)
                path.assign(buf, static_cast<std::size_t>(n));
        }
    }
    if (path.empty()) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::size_t n = std::min<std::size_t>(path.size(), size - 1);
    std::memcpy(buffer, path.data(), n);
    buffer[n] = '\0';
    SetLastError(n < path.size() ? ERROR_INSUFFICIENT_BUFFER : ERROR_SUCCESS);
    return static_cast<DWORD>(n);
}

void OutputDebugStringA(const char* text) {
    if (!text)
        return;
    static std::mutex lock;
    const char* target = std::getenv("RIDOREZO6_DEBUG_OUTPUT");
    if (target && std::strcmp(target, "off") == 0)
        return;
    std::lock_guard<std::mutex> guard(lock);
    if (target && *target) {
        if (FILE* f = std::fopen(target, "a")) {
            std::fputs(text, f);
            std::fclose(f);
        }
        return;
    }
    std::fputs(text, stderr);
    std::fflush(stderr);
}

DWORD GetCurrentThreadId() {
    return static_cast<DWORD>(::syscall(SYS_gettid));
}
DWORD GetCurrentProcessId() {
    return static_cast<DWORD>(::getpid());
}

namespace {
AFX_MODULE_STATE& AppState() {
    static AFX_MODULE_STATE state{static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW)), "application"};
    return state;
}
thread_local AFX_MODULE_STATE* t_current = nullptr;
} // namespace

AFX_MODULE_STATE* AfxGetAppModuleState() {
    return &AppState();
}
AFX_MODULE_STATE* AfxGetModuleState() {
    return t_current ? t_current : &AppState();
}
HMODULE AfxGetResourceHandle() {
    return AfxGetModuleState()->module;
}

AFX_MAINTAIN_STATE2::AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) : previous_(t_current) {
    t_current = state;
}
AFX_MAINTAIN_STATE2::~AFX_MAINTAIN_STATE2() {
    t_current = previous_;
}
