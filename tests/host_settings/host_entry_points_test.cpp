// The plain entry points of the host components: the settings read that the
// trace frame resolves by name, the platform flag, the installation
// directory and the platform colours.
#include "test_tmp.h"
#include "zxcputax6.h"
#include "zxtl/zxtoolax6.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace zxtl;

using SettingGetValueFn = int (*)(const int*, const int*, const char16_t* const*, std::uint32_t*);

// Checks the library's exported C entry points against the settings store, the environment and a
// fixed colour table. SetUp points RIDOREZO6_SETTINGS at a settings file in a fresh scratch
// directory and clears the platform and install-path variables. Values written in one test
// therefore never reach another, and each entry point starts from its non-environment source. The
// settings test writes through the C++ Setting class, then loads the library with dlopen and calls
// the resolved ZXTL_SettingGetValue to show that both routes meet in the same store. The other
// tests call the entry points directly.
class HostEntryPoints : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the path is chosen here; nothing creates the settings file until a test writes a
        // value.
        dir_ = rztest::ScratchDir();
        ::setenv("RIDOREZO6_SETTINGS", (dir_ / "settings.db").c_str(), 1);
        ::unsetenv("RIDOREZO6_PLATFORM");
        ::unsetenv("RIDOREZO6_INSTALL_PATH");
    }

    // A new Setting on each call, addressing the root (empty key) of the tool base under the trace
    // location, where the switches below are plain value names.
    static Setting TraceSettings() {
        return Setting(SettingPath(SettingLocationTrace, SettingBaseTool, u""), nullptr);
    }

    fs::path dir_;
};

// The trace frame loads the tool library by name and looks the entry up by
// its unmangled name; both ways of naming the library must lead to it.
TEST_F(HostEntryPoints, SettingGetValueIsFoundByNameAndReadsTraceSwitches) {
    ASSERT_EQ(TraceSettings().SetValue(u"silent-trace", 1), 0);
    // A stored zero must read back as found with value 0, which is distinct from a missing value.
    ASSERT_EQ(TraceSettings().SetValue(u"debug-trace\\20008", 0), 0);
    // Stored as text so that the numeric read below must refuse it, even though the text looks
    // like a number.
    ASSERT_EQ(TraceSettings().SetString(u"debug-trace\\20000", u"1"), 0);
    // Under a key "debug-trace": not what the frame asks for.
    ASSERT_EQ(Setting(SettingPath(SettingLocationTrace, SettingBaseTool, u"debug-trace"), nullptr)
                  .SetValue(u"30000", 1),
              0);

    // The whole check repeats for each way of naming the library, and SCOPED_TRACE tags any
    // failure with the name in use.
    for (const char* library : {ZXTOOLAX6_FILE, ZXTOOLAX6_FILE_NAME}) {
        SCOPED_TRACE(library);
        // RTLD_NOW resolves every symbol at load time, so a library with an unresolved dependency
        // fails here with dlerror's message rather than at the first call.
        void* handle = ::dlopen(library, RTLD_NOW);
        ASSERT_NE(handle, nullptr) << ::dlerror();
        // The lookup uses the unmangled name, so the entry must be exported with C linkage;
        // otherwise dlsym returns null and the next assertion stops the test.
        auto read = reinterpret_cast<SettingGetValueFn>(::dlsym(handle, "ZXTL_SettingGetValue"));
        ASSERT_NE(read, nullptr);

        // Raw integers passed by pointer, as the frame passes them; the expectations below require
        // them to reach the same tree TraceSettings writes to.
        const int location = 18;
        const int base = 1;
        const struct {
            const char16_t* name;
            bool found;
            std::uint32_t value;
        } cases[] = {
            {u"silent-trace", true, 1},
            {u"SILENT-TRACE", true, 1},
            {u"debug-trace\\20008", true, 0},
            {u"debug-trace\\20000", false, 0}, // a string, not a number
            {u"debug-trace\\30000", false, 0}, // only under a key of that name
            {u"missing", false, 0},
        };
        // The SILENT-TRACE case finds the value written as silent-trace, so name lookup through
        // this entry ignores ASCII case.
        for (const auto& c : cases) {
            // 0xDEADBEEF is a sentinel: a failed read that wrote anything at all would change it.
            std::uint32_t value = 0xDEADBEEF;
            const int result = read(&location, &base, &c.name, &value);
            if (c.found) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(value, c.value);
            } else {
                EXPECT_NE(result, 0);
                EXPECT_EQ(value, 0xDEADBEEF) << "a failed read must leave the value alone";
            }
        }
        // Another location or base holds none of these.
        const int otherBase = 0;
        const int otherLocation = SettingLocationLocalMachine;
        const char16_t* name = u"silent-trace";
        std::uint32_t value = 0;
        // Both reads return not found rather than invalid, because base 0 and the local-machine
        // location are valid addresses of trees where nothing was written.
        EXPECT_EQ(read(&location, &otherBase, &name, &value), SETTING_E_NOT_FOUND);
        EXPECT_EQ(read(&otherLocation, &base, &name, &value), SETTING_E_NOT_FOUND);
        // Null arguments are refused, not followed.
        EXPECT_EQ(read(nullptr, &base, &name, &value), SETTING_E_INVALID_ARG);
        EXPECT_EQ(read(&location, nullptr, &name, &value), SETTING_E_INVALID_ARG);
        EXPECT_EQ(read(&location, &base, nullptr, &value), SETTING_E_INVALID_ARG);
        // A valid pointer to a null name needs a second dereference to detect, so it is checked
        // separately from a null pointer to the name.
        const char16_t* nullName = nullptr;
        EXPECT_EQ(read(&location, &base, &nullName, &value), SETTING_E_INVALID_ARG);
        EXPECT_EQ(read(&location, &base, &name, nullptr), SETTING_E_INVALID_ARG);
        ::dlclose(handle);
    }
}

// The cases show the order. A recognised word wins in any letter case: 1, true, yes and on give
// true; 0, false, no and off give false. An empty or unrecognised word such as maybe or 2 falls
// through to EnvironmentPlatform, where any nonzero number is true and an absent or string value
// is false. So maybe gives true with setting 1 and false with setting 0.
TEST_F(HostEntryPoints, PlatformFlagFromEnvironmentThenSetting) {
    Setting workbench(SettingPath(SettingLocationLocalMachine, SettingBaseTool, u"workbench"),
                      nullptr);
    const struct {
        const char* env; // null: unset
        int setting;     // -1: absent, -2: a string
        bool expected;
    } cases[] = {
        {nullptr, -1, false}, {nullptr, 0, false}, {nullptr, 1, true},  {nullptr, 7, true},
        {nullptr, -2, false}, {"1", -1, true},     {"0", 1, false},     {"true", 0, true},
        {"YES", 0, true},     {"on", 0, true},     {"False", 1, false}, {"no", 1, false},
        {"off", 1, false},    {"", 1, true},       {"maybe", 1, true},  {"maybe", 0, false},
        {"2", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env ? c.env : "(unset)") + " / " + std::to_string(c.setting));
        if (c.env)
            ::setenv("RIDOREZO6_PLATFORM", c.env, 1);
        else
            ::unsetenv("RIDOREZO6_PLATFORM");
        // The sentinels -1 and -2 select deleting the value or storing it as a string;
        // DeleteValue's result is ignored because on the first pass the value may not exist yet.
        if (c.setting == -1)
            workbench.DeleteValue(u"EnvironmentPlatform");
        else if (c.setting == -2)
            ASSERT_EQ(workbench.SetString(u"EnvironmentPlatform", u"1"), 0);
        else
            ASSERT_EQ(workbench.SetValue(u"EnvironmentPlatform", static_cast<ULONG>(c.setting)), 0);
        EXPECT_EQ(ZXTL_EnvironmentPlatform(), c.expected);
    }
}

// Trailing slashes or backslashes are trimmed from the variable's value, and the returned pointer
// must stay readable after later calls with other values.
TEST_F(HostEntryPoints, InstallPathFromEnvironmentStaysValid) {
    const char* first = nullptr;
    ::setenv("RIDOREZO6_INSTALL_PATH", "/opt/tool//", 1);
    ASSERT_EQ(ZXTL_GetInstallPath(&first), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, "/opt/tool");

    const char* second = nullptr;
    ::setenv("RIDOREZO6_INSTALL_PATH", "C:\\Programme\\Tool\\", 1);
    ASSERT_EQ(ZXTL_GetInstallPath(&second), 0);
    EXPECT_STREQ(second, "C:\\Programme\\Tool");
    EXPECT_STREQ(first, "/opt/tool") << "an earlier answer must stay valid";

    const char* again = nullptr;
    ::setenv("RIDOREZO6_INSTALL_PATH", "/opt/tool", 1);
    ASSERT_EQ(ZXTL_GetInstallPath(&again), 0);
    // Pointer equality, not string equality: asking again for /opt/tool must return the very
    // buffer handed out the first time.
    EXPECT_EQ(again, first) << "the same directory is handed out once";

    EXPECT_EQ(ZXTL_GetInstallPath(nullptr), E_POINTER);
}

// With the variable unset or empty, the answer is the directory above the one holding the library,
// after symlinks are resolved; a library in prefix/lib gives prefix.
TEST_F(HostEntryPoints, InstallPathDefaultsToThePrefixAboveTheLibrary) {
    for (const char* env : {static_cast<const char*>(nullptr), ""}) {
        if (env)
            ::setenv("RIDOREZO6_INSTALL_PATH", env, 1);
        else
            ::unsetenv("RIDOREZO6_INSTALL_PATH");
        const char* path = nullptr;
        ASSERT_EQ(ZXTL_GetInstallPath(&path), 0);
        ASSERT_NE(path, nullptr);
        const fs::path expected =
            fs::canonical(fs::path(ZXTOOLAX6_FILE).parent_path()).parent_path();
        EXPECT_EQ(fs::path(path), expected);
    }
}

// Only ids 11, 38 and 39 have colours. Their neighbours on either side, negatives and a large id
// all return ZXP_E_UNKNOWN_ID and leave the 0x12345678 sentinel in place.
TEST_F(HostEntryPoints, PlatformColours) {
    const struct {
        int id;
        COLORREF colour;
    } known[] = {
        {11, RGB(0x2F, 0x4F, 0x6F)},
        {38, RGB(0xFF, 0xFF, 0xFF)},
        {39, RGB(0x9A, 0xA8, 0xB6)},
    };
    for (const auto& c : known) {
        COLORREF colour = 0x12345678;
        EXPECT_EQ(ZXP_GetPlatformUIColor(c.id, &colour), ZXP_OK) << c.id;
        EXPECT_EQ(colour, c.colour) << c.id;
    }

    for (int id : {-1, 0, 10, 12, 37, 40, 1000}) {
        COLORREF colour = 0x12345678;
        EXPECT_EQ(ZXP_GetPlatformUIColor(id, &colour), ZXP_E_UNKNOWN_ID) << id;
        EXPECT_EQ(colour, 0x12345678u) << id;
    }
    // A null output pointer is refused with its own code even for a known id.
    EXPECT_EQ(ZXP_GetPlatformUIColor(11, nullptr), ZXP_E_POINTER);
}

} // namespace
