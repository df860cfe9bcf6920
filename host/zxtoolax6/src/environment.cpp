// The tool library's plain entry points: the settings read by name, the
// platform flag and the installation directory.
#include "zxtl/zxtoolax6.h"

#include <atomic>
#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>
#include <string>
#include <string_view>

#ifndef RIDOREZO6_INSTALL_LIBDIR
#define RIDOREZO6_INSTALL_LIBDIR "lib"
#endif

namespace {

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// Texts handed out by ZXTL_GetInstallPath. They are never freed, so a caller
// may keep the pointer for the life of the process; an equal text is handed
// out again instead of a new copy. The list is lock-free, so a forked child
// can never find it locked.
struct InternedText {
    std::string text;
    InternedText* next;
};
std::atomic<InternedText*> g_interned{nullptr};

const char* Intern(const std::string& text) {
    InternedText* head = g_interned.load(std::memory_order_acquire);
    for (InternedText* p = head; p; p = p->next)
        if (p->text == text)
            return p->text.c_str();
    auto* node = new InternedText{text, head};
    // A text pushed by another thread meanwhile may repeat this one; that
    // costs a few bytes and nothing else.
    while (!g_interned.compare_exchange_weak(node->next, node, std::memory_order_acq_rel,
                                             std::memory_order_acquire)) {
    }
    return node->text.c_str();
}

void DropTrailingSeparators(std::string& path) {
    while (path.size() > 1 && (path.back() == '/' || path.back() == '\\'))
        path.pop_back();
}

// The folder above this library's folder: the installation prefix when the
// library is installed, the build folder when it runs from the build tree.
std::string PrefixOfThisLibrary() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&ZXTL_GetInstallPath), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[PATH_MAX];
    if (!::realpath(info.dli_fname, resolved))
        return {};
    std::string dir(resolved);
    const std::size_t slash = dir.find_last_of('/');
    if (slash == std::string::npos)
        return {};
    dir.erase(slash == 0 ? 1 : slash);
    // A library folder of several levels ("lib/x86_64-linux-gnu") is taken
    // off whole.
    const std::string libdir = RIDOREZO6_INSTALL_LIBDIR;
    if (!libdir.empty() && libdir.front() != '/' && dir.size() > libdir.size() &&
        dir.compare(dir.size() - libdir.size(), libdir.size(), libdir) == 0 &&
        dir[dir.size() - libdir.size() - 1] == '/') {
        dir.erase(dir.size() - libdir.size() - 1);
        return dir.empty() ? "/" : dir;
    }
    const std::size_t up = dir.find_last_of('/');
    if (up == std::string::npos)
        return {};
    dir.erase(up == 0 ? 1 : up);
    return dir;
}

} // namespace

extern "C" {

int ZXTL_SettingGetValue(const int* location, const int* base, const char16_t* const* name,
                         std::uint32_t* value) {
    if (!location || !base || !name || !*name || !value)
        return zxtl::SETTING_E_INVALID_ARG;
    const zxtl::SettingPath path(static_cast<zxtl::SettingLocationEnum>(*location),
                                 static_cast<zxtl::SettingBaseEnum>(*base), u"");
    const zxtl::Setting setting(path, nullptr);
    ULONG number = 0;
    const LONG r = setting.GetValue(std::u16string(*name), number);
    if (r != 0)
        return r;
    *value = number;
    return 0;
}

bool ZXTL_EnvironmentPlatform() {
    if (const char* text = std::getenv("RIDOREZO6_PLATFORM")) {
        for (const char* yes : {"1", "true", "yes", "on"})
            if (EqualsNoCase(text, yes))
                return true;
        for (const char* no : {"0", "false", "no", "off"})
            if (EqualsNoCase(text, no))
                return false;
    }
    const zxtl::Setting setting(
        zxtl::SettingPath(zxtl::SettingLocationLocalMachine, zxtl::SettingBaseTool, u"workbench"),
        nullptr);
    ULONG flag = 0;
    return setting.GetValue(u"EnvironmentPlatform", flag) == 0 && flag != 0;
}

int ZXTL_GetInstallPath(const char** path) {
    if (!path)
        return E_POINTER;
    std::string dir;
    if (const char* env = std::getenv("RIDOREZO6_INSTALL_PATH"); env && *env) {
        dir = env;
    } else {
        static const std::string prefix = PrefixOfThisLibrary();
        dir = prefix;
    }
    if (dir.empty())
        return zxtl::SETTING_E_UNAVAILABLE;
    DropTrailingSeparators(dir);
    *path = Intern(dir);
    return 0;
}

} // extern "C"
