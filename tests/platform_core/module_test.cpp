/*
 * Checks the module layer that maps Windows module calls onto shared objects: a name such as
 * "X.dll" becomes "libx.so", LoadLibraryA finds it under a modules directory and returns a
 * reference-counted handle, and GetProcAddress and GetModuleFileNameA query that handle. System
 * module names resolve to the platform library itself. The tests also check thread ids, the
 * last-error codes these calls set, and the per-thread module state that AFX_MANAGE_STATE switches
 * for the length of a scope. Each test frees a module as often as it loaded it.
 */
#include "winplat/module.h"
#include "winplat/result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>

namespace {
using AnswerFn = int (*)();
}

TEST(Module, SharedObjectNames) {
    // The name is lower-cased, its directory and its .dll extension are dropped, and "lib" and
    // ".so" are added around it; a name without an extension just gets both.
    EXPECT_EQ(winplat::SharedObjectName("zxwtrcax.dll"), "libzxwtrcax.so");
    EXPECT_EQ(winplat::SharedObjectName("ZXToolAx6.DLL"), "libzxtoolax6.so");
    EXPECT_EQ(winplat::SharedObjectName("C:\\tools\\zxcputax6.dll"), "libzxcputax6.so");
    EXPECT_EQ(winplat::SharedObjectName("plain"), "libplain.so");
}

TEST(Module, LoadsByWindowsNameFromModulePath) {
    HMODULE h = LoadLibraryA("RzTestModule.dll");
    ASSERT_NE(h, nullptr);
    // The test module's rztest_answer returns 42, so the call shows that the right entry was
    // found.
    auto fn = reinterpret_cast<AnswerFn>(GetProcAddress(h, "rztest_answer"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(GetProcAddress(h, "no_such_entry"), nullptr);
    // A failed lookup sets the last error to ERROR_PROC_NOT_FOUND.
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // Loaded twice: the same handle; GetModuleHandle finds it without a reference.
    HMODULE again = LoadLibraryA("rztestmodule.dll");
    EXPECT_EQ(again, h);
    EXPECT_EQ(GetModuleHandleA("rztestmodule.dll"), h);

    char path[MAX_PATH];
    // The path shows where the module was found: in the modules directory, under its shared-object
    // name.
    DWORD n = GetModuleFileNameA(h, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_NE(std::strstr(path, "/modules/librztestmodule.so"), nullptr) << path;
    // ModuleFileNameOfAddress maps a function address back to the file of its module, the same
    // path as above.
    EXPECT_EQ(winplat::ModuleFileNameOfAddress(reinterpret_cast<const void*>(fn)), path);

    // Two loads need two frees; only after the second free does GetModuleHandleA stop finding the
    // module.
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleHandleA("rztestmodule.dll"), nullptr);
}

TEST(Module, MissingModule) {
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("no_such_module_anywhere.dll"), nullptr);
    // A module that cannot be found sets ERROR_MOD_NOT_FOUND; an empty or null name also gives a
    // null handle.
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryA(""), nullptr);
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
    EXPECT_EQ(GetModuleHandleA("no_such_module_anywhere.dll"), nullptr);
    // A null handle makes FreeLibrary fail and GetProcAddress return null.
    EXPECT_FALSE(FreeLibrary(nullptr));
    EXPECT_EQ(GetProcAddress(nullptr, "x"), nullptr);
}

TEST(Module, SystemModuleNamesGiveThePlatformLayer) {
    HMODULE advapi = LoadLibraryA("Advapi32.dll");
    ASSERT_NE(advapi, nullptr);
    // Both system names give the same handle, the platform library, so a second name adds a
    // reference to the first handle.
    EXPECT_EQ(LoadLibraryA("KERNEL32.DLL"), advapi);
    // The platform's own functions are found in it.
    EXPECT_NE(GetProcAddress(advapi, "OutputDebugStringA"), nullptr);
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(advapi, path, sizeof path), 0u);
    EXPECT_NE(std::strstr(path, "libridorezo6-platform.so"), nullptr) << path;
    // Freed twice to match the two loads above.
    FreeLibrary(advapi);
    FreeLibrary(advapi);
}

TEST(Module, ModuleOfAnAddress) {
    HMODULE h = nullptr;
    // With GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, no FreeLibrary is owed for h.
    ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                       GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                   reinterpret_cast<const char*>(&LoadLibraryA), &h));
    char path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameA(h, path, sizeof path), 0u);
    EXPECT_NE(std::strstr(path, "libridorezo6-platform.so"), nullptr) << path;
    // Starts non-null so the test can see the failing call reset the output to null.
    HMODULE none = reinterpret_cast<HMODULE>(1);
    EXPECT_FALSE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                    reinterpret_cast<const char*>(16), &none));
    EXPECT_EQ(none, nullptr);
}

TEST(Module, FileNameIsCutToTheBuffer) {
    char small[5];
    // With a 5-byte buffer the path is cut to 4 characters plus the terminator; the return value
    // counts the 4 written characters and the last error reports the cut.
    DWORD n = GetModuleFileNameA(nullptr, small, sizeof small);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(small[4], '\0');
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A buffer size of zero writes nothing and returns 0.
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, 0), 0u);
}

TEST(Module, ThreadIdsDiffer) {
    DWORD mine = GetCurrentThreadId();
    DWORD other = mine;
    // The thread writes other before join returns, so reading it afterwards sees the new value.
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(mine, other);
    EXPECT_NE(mine, 0u);
}

TEST(Module, ModuleStateGuardRestoresOnEveryExit) {
    AFX_MODULE_STATE mine{nullptr, "mine"};
    AFX_MODULE_STATE* before = AfxGetModuleState();
    // Before any guard, the current state is the application's.
    EXPECT_EQ(before, AfxGetAppModuleState());
    auto call = [&](bool throwIt) {
        // The guard sets the state for the rest of the scope and puts the previous state back when
        // the scope ends, by normal exit or by exception, as the two calls below check.
        AFX_MANAGE_STATE(&mine);
        EXPECT_EQ(AfxGetModuleState(), &mine);
        {
            AFX_MODULE_STATE inner{nullptr, "inner"};
            AFX_MANAGE_STATE(&inner);
            EXPECT_EQ(AfxGetModuleState(), &inner);
        }
        EXPECT_EQ(AfxGetModuleState(), &mine);
        if (throwIt)
            throw 1;
    };
    call(false);
    EXPECT_EQ(AfxGetModuleState(), before);
    EXPECT_THROW(call(true), int);
    EXPECT_EQ(AfxGetModuleState(), before);
    // The state is per thread.
    AFX_MANAGE_STATE(&mine);
    AFX_MODULE_STATE* seen = nullptr;
    std::thread([&] { seen = AfxGetModuleState(); }).join();
    EXPECT_EQ(seen, AfxGetAppModuleState());
}
