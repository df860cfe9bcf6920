// The settings store of the host tool library: values of each type, keys and
// names, a damaged, foreign, missing, locked or unreachable database, and
// several processes and threads at once.
#include "test_tmp.h"
#include "zxtl/zxtoolax6.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace zxtl;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Reads every byte unformatted; for a file that cannot be opened the stream fails at once and
    // the result is empty.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // trunc discards the old contents, so writing an empty string leaves a zero-length file.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs SQL on the database file through a connection of its own.
void ExecSql(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string QueryText(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    std::string out;
    // A read-only open never creates the file, so querying a missing path yields an empty string;
    // only the first column of the first row is returned.
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            // A NULL column has no text, and that case also yields an empty string.
            out = text ? reinterpret_cast<const char*>(text) : "";
        }
        sqlite3_finalize(st);
    }
    // sqlite3_close runs even after a failed open, because SQLite may still hand back a handle
    // then; closing a null handle does nothing.
    sqlite3_close(db);
    return out;
}

class SettingsStore : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = rztest::ScratchDir();
        file_ = dir_ / "settings.db";
        UseStore(file_);
        ::unsetenv("RIDOREZO6_SETTINGS_TIMEOUT_MS");
    }

    static void UseStore(const fs::path& file) { ::setenv("RIDOREZO6_SETTINGS", file.c_str(), 1); }

    // Defaults to the registry base under the current user, the tree most tests use.
    static Setting At(const std::u16string& path,
                      SettingLocationEnum location = SettingLocationCurrentUser,
                      SettingBaseEnum base = SettingBaseRegistry) {
        return Setting(SettingPath(location, base, path), nullptr);
    }

    fs::path dir_;
    fs::path file_;
};

// ---------------------------------------------------------------- values

TEST_F(SettingsStore, NumbersRoundTrip) {
    // 0x7FFFFFFF and 0x80000000 sit on either side of the sign bit, so any signed handling on the
    // way would change one of them.
    const ULONG cases[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    Setting s = At(u"Software\\Numbers");
    for (ULONG v : cases) {
        SCOPED_TRACE(v);
        ASSERT_EQ(s.SetValue(u"n", v), 0);
        SettingValueTypeEnum type = SettingValueTypeNone;
        EXPECT_EQ(s.GetValueType(u"n", type), 0);
        EXPECT_EQ(type, SettingValueTypeNumber);
        ULONG back = 12345;
        // Reading through a new Setting shows the value came back from the store rather than from
        // the object that wrote it.
        EXPECT_EQ(At(u"Software\\Numbers").GetValue(u"n", back), 0);
        EXPECT_EQ(back, v);
        // Where unsigned long is 64 bits, 0xFFFFFFFF must come back as 4294967295, not
        // sign-extended.
        unsigned long wide = 7;
        EXPECT_EQ(s.GetValue(u"n", wide), 0);
        EXPECT_EQ(wide, v);
    }
}

TEST_F(SettingsStore, StringsRoundTripExactly) {
    // Unpaired surrogates and an embedded U+0000 must come back unit for unit, so a conversion
    // that replaced them, or a length taken up to the first zero, would fail here.
    const std::u16string cases[] = {
        u"",
        u"abc",
        u"Gr\u00FC\u00DFe \u20AC",               // Latin-1 and BMP characters
        u"\U0001F600 smile",                     // a surrogate pair
        std::u16string(u"lone \xD800 high", 12), // an unpaired high surrogate
        std::u16string(u"\xDC00 lone low"),      // an unpaired low surrogate
        std::u16string(u"nul\0inside", 10),      // U+0000 inside a string value
        std::u16string(5000, u'x'),              // longer than a database page
        u"back\\slash and 'quotes' and \"double\"",
    };
    Setting s = At(u"Software\\Strings");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(s.SetString(u"s", cases[i]), 0);
        SettingValueTypeEnum type = SettingValueTypeNone;
        EXPECT_EQ(s.GetValueType(u"s", type), 0);
        EXPECT_EQ(type, SettingValueTypeString);
        std::u16string back = u"old";
        EXPECT_EQ(s.GetString(u"s", back), 0);
        EXPECT_EQ(back, cases[i]);
    }
}

TEST_F(SettingsStore, BinaryRoundTripsExactly) {
    // large exceeds 65535 bytes and spans many database pages. i*31+7 wraps modulo 256 so
    // neighbouring bytes differ: bytes 0, 1 and 2 are 7, 38 and 69.
    std::vector<unsigned char> all(256);
    for (int i = 0; i < 256; ++i)
        all[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i);
    std::vector<unsigned char> large(70000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<unsigned char>(i * 31 + 7);
    const std::vector<unsigned char> cases[] = {{}, {0}, all, large};
    Setting s = At(u"Software\\Binary");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(s.SetBinary(u"b", cases[i]), 0);
        SettingValueTypeEnum type = SettingValueTypeNone;
        EXPECT_EQ(s.GetValueType(u"b", type), 0);
        EXPECT_EQ(type, SettingValueTypeBinary);
        // back starts non-empty, so the read must replace its contents rather than append; for the
        // empty case it must end empty.
        std::vector<unsigned char> back = {9, 9, 9};
        EXPECT_EQ(s.GetBinary(u"b", back), 0);
        EXPECT_EQ(back, cases[i]);
    }
}

TEST_F(SettingsStore, ReadOfAnotherTypeFailsAndLeavesOutputAlone) {
    Setting s = At(u"Types");
    ASSERT_EQ(s.SetValue(u"number", 5), 0);
    ASSERT_EQ(s.SetString(u"string", u"text"), 0);
    ASSERT_EQ(s.SetBinary(u"binary", {1, 2}), 0);

    // Every mismatched read returns SETTING_E_WRONG_TYPE and leaves the caller's prior value, here
    // 77, kept or {42}, exactly as it was.
    for (const char16_t* name : {u"string", u"binary"}) {
        ULONG n = 77;
        EXPECT_EQ(s.GetValue(name, n), SETTING_E_WRONG_TYPE);
        EXPECT_EQ(n, 77u);
    }
    for (const char16_t* name : {u"number", u"binary"}) {
        std::u16string text = u"kept";
        EXPECT_EQ(s.GetString(name, text), SETTING_E_WRONG_TYPE);
        EXPECT_EQ(text, u"kept");
    }
    for (const char16_t* name : {u"number", u"string"}) {
        std::vector<unsigned char> data = {42};
        EXPECT_EQ(s.GetBinary(name, data), SETTING_E_WRONG_TYPE);
        EXPECT_EQ(data, std::vector<unsigned char>{42});
    }
}

// Writes of three types under one name leave a single value of the last type; an enumeration count
// of 1 shows no copy of an earlier type survives.
TEST_F(SettingsStore, WriteReplacesValueOfAnyType) {
    Setting s = At(u"Replace");
    ASSERT_EQ(s.SetValue(u"v", 1), 0);
    ASSERT_EQ(s.SetString(u"v", u"now text"), 0);
    SettingValueTypeEnum type = SettingValueTypeNone;
    ASSERT_EQ(s.GetValueType(u"v", type), 0);
    EXPECT_EQ(type, SettingValueTypeString);
    ASSERT_EQ(s.SetBinary(u"v", {0xAB}), 0);
    ASSERT_EQ(s.GetValueType(u"v", type), 0);
    EXPECT_EQ(type, SettingValueTypeBinary);
    std::vector<SettingValue> values;
    ASSERT_EQ(s.EnumValues(values), 0);
    EXPECT_EQ(values.size(), 1u);
}

TEST_F(SettingsStore, DeleteRemovesOnlyThatValue) {
    Setting s = At(u"Delete");
    ASSERT_EQ(s.SetValue(u"gone", 1), 0);
    ASSERT_EQ(s.SetValue(u"stays", 2), 0);
    EXPECT_EQ(s.DeleteValue(u"gone"), 0);
    ULONG n = 0;
    EXPECT_EQ(s.GetValue(u"gone", n), SETTING_E_NOT_FOUND);
    // A second delete of the same value reports not found rather than succeeding again.
    EXPECT_EQ(s.DeleteValue(u"gone"), SETTING_E_NOT_FOUND);
    EXPECT_EQ(s.GetValue(u"stays", n), 0);
    EXPECT_EQ(n, 2u);
    // The same name under another key is a different value, so deleting there finds nothing and
    // leaves stays alone.
    EXPECT_EQ(At(u"Other").DeleteValue(u"stays"), SETTING_E_NOT_FOUND);
}

TEST_F(SettingsStore, MissingValueIsNotFoundAndTypeStaysUntouched) {
    ASSERT_EQ(At(u"Exists").SetValue(u"a", 1), 0);
    SettingValueTypeEnum type = SettingValueTypeNone;
    EXPECT_EQ(At(u"Exists").GetValueType(u"b", type), SETTING_E_NOT_FOUND);
    EXPECT_EQ(type, SettingValueTypeNone);
    // The low 16 bits are the registry's "file not found".
    EXPECT_EQ(SETTING_E_NOT_FOUND & 0xFFFF, 2);
    // Negative as a 32-bit code, so a caller testing result < 0 sees not found as a failure.
    EXPECT_LT(SETTING_E_NOT_FOUND, 0);
}

// ---------------------------------------------------------------- addressing

TEST_F(SettingsStore, KeysAndNamesIgnoreCaseOfAsciiLettersOnly) {
    // Key and name both match without regard to ASCII case.
    ASSERT_EQ(At(u"Software\\Vendor").SetValue(u"Value", 11), 0);
    ULONG n = 0;
    EXPECT_EQ(At(u"SOFTWARE\\vendor").GetValue(u"vALUE", n), 0);
    EXPECT_EQ(n, 11u);
    // Writing under another spelling replaces the value, keeps the first
    // spelling.
    ASSERT_EQ(At(u"software\\VENDOR").SetValue(u"VALUE", 12), 0);
    std::vector<SettingValue> values;
    ASSERT_EQ(At(u"Software\\Vendor").EnumValues(values), 0);
    ASSERT_EQ(values.size(), 1u);
    // The enumeration keeps the spelling of the first write for both key and name, while the
    // number comes from the second write.
    EXPECT_EQ(values[0].path, u"Software\\Vendor");
    EXPECT_EQ(values[0].name, u"Value");
    EXPECT_EQ(values[0].number, 12u);

    // Letters beyond ASCII compare exactly.
    ASSERT_EQ(At(u"\u00C4rger").SetValue(u"\u00D6l", 1), 0);
    EXPECT_EQ(At(u"\u00E4rger").GetValue(u"\u00D6l", n), SETTING_E_NOT_FOUND);
    EXPECT_EQ(At(u"\u00C4rger").GetValue(u"\u00F6l", n), SETTING_E_NOT_FOUND);
}

TEST_F(SettingsStore, PathBackslashesAreNormalised) {
    // Leading, trailing and repeated backslashes collapse, so both spellings here become a\b. The
    // value lands at exactly that key and is seen neither at its parent a nor at its child a\b\c.
    ASSERT_EQ(At(u"\\a\\\\b\\").SetValue(u"v", 3), 0);
    EXPECT_EQ(
        SettingPath(SettingLocationCurrentUser, SettingBaseRegistry, u"\\\\a\\\\b\\\\").Path(),
        u"a\\b");
    ULONG n = 0;
    EXPECT_EQ(At(u"a\\b").GetValue(u"v", n), 0);
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(At(u"a").GetValue(u"v", n), SETTING_E_NOT_FOUND);
    EXPECT_EQ(At(u"a\\b\\c").GetValue(u"v", n), SETTING_E_NOT_FOUND);
}

TEST_F(SettingsStore, BackslashInNameIsPartOfTheName) {
    Setting root = At(u"");
    // A backslash in a value name does not split off a key: debug-trace\20008 at the root and
    // 20008 under key debug-trace are two values, here 1 and 2.
    ASSERT_EQ(root.SetValue(u"debug-trace\\20008", 1), 0);
    ULONG n = 0;
    EXPECT_EQ(At(u"debug-trace").GetValue(u"20008", n), SETTING_E_NOT_FOUND);
    ASSERT_EQ(At(u"debug-trace").SetValue(u"20008", 2), 0);
    EXPECT_EQ(root.GetValue(u"debug-trace\\20008", n), 0);
    EXPECT_EQ(n, 1u);
}

// Six locations times two bases give twelve trees. Each gets its own number 1 to 12 under the same
// key and name, then is read back in the same order, so any two trees sharing storage would show a
// later number.
TEST_F(SettingsStore, LocationsAndBasesAreSeparateTrees) {
    const SettingLocationEnum locations[] = {
        SettingLocationClassesRoot, SettingLocationCurrentUser,   SettingLocationLocalMachine,
        SettingLocationUsers,       SettingLocationCurrentConfig, SettingLocationTrace};
    ULONG expected = 1;
    for (auto location : locations)
        for (auto base : {SettingBaseRegistry, SettingBaseTool})
            ASSERT_EQ(At(u"workbench", location, base).SetValue(u"v", expected++), 0);
    expected = 1;
    for (auto location : locations)
        for (auto base : {SettingBaseRegistry, SettingBaseTool}) {
            ULONG n = 0;
            EXPECT_EQ(At(u"workbench", location, base).GetValue(u"v", n), 0);
            EXPECT_EQ(n, expected++) << location << "/" << base;
        }
}

// Only the five predefined root handles map to locations; null and any other handle value give
// SettingLocationInvalid.
TEST_F(SettingsStore, RegistryRootsMapToTheirLocations) {
    const struct {
        HKEY root;
        SettingLocationEnum location;
    } cases[] = {
        {HKEY_CLASSES_ROOT, SettingLocationClassesRoot},
        {HKEY_CURRENT_USER, SettingLocationCurrentUser},
        {HKEY_LOCAL_MACHINE, SettingLocationLocalMachine},
        {HKEY_USERS, SettingLocationUsers},
        {HKEY_CURRENT_CONFIG, SettingLocationCurrentConfig},
        {nullptr, SettingLocationInvalid},
        {reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000004u)), SettingLocationInvalid},
        {reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x1234u)), SettingLocationInvalid},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingHkey2Location(c.root), c.location) << c.root;
}

// Locations 0, 6, 17 and -1, bases 2 and -1, and a zero unit inside a key or name are each refused
// with SETTING_E_INVALID_ARG by every call, and the store file is never created.
TEST_F(SettingsStore, BadAddressIsRejectedWithoutTouchingTheFile) {
    const struct {
        int location;
        int base;
        std::u16string path;
        std::u16string name;
    } cases[] = {
        {0, 0, u"k", u"n"},
        {6, 0, u"k", u"n"},
        {17, 1, u"k", u"n"},
        {-1, 0, u"k", u"n"},
        {3, 2, u"k", u"n"},
        {3, -1, u"k", u"n"},
        {3, 0, std::u16string(u"a\0b", 3), u"n"},
        {3, 0, u"k", std::u16string(u"a\0b", 3)},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        Setting s(SettingPath(static_cast<SettingLocationEnum>(c.location),
                              static_cast<SettingBaseEnum>(c.base), c.path),
                  nullptr);
        EXPECT_EQ(s.SetValue(c.name, 1), SETTING_E_INVALID_ARG);
        EXPECT_EQ(s.SetString(c.name, u"x"), SETTING_E_INVALID_ARG);
        ULONG n = 0;
        EXPECT_EQ(s.GetValue(c.name, n), SETTING_E_INVALID_ARG);
        EXPECT_EQ(s.DeleteValue(c.name), SETTING_E_INVALID_ARG);
    }
    EXPECT_FALSE(fs::exists(file_));
}

// The enumeration is checked three ways. The key match ignores case. TreeHouse is not below Tree,
// since matching goes by whole key components. The same key under the local-machine location is
// left out.
TEST_F(SettingsStore, EnumeratesOneKeyOrTheTreeBelowIt) {
    ASSERT_EQ(At(u"Tree").SetValue(u"b", 2), 0);
    ASSERT_EQ(At(u"Tree").SetString(u"A", u"first"), 0);
    ASSERT_EQ(At(u"Tree\\Sub").SetBinary(u"c", {1, 2, 3}), 0);
    ASSERT_EQ(At(u"Tree\\Sub\\Deep").SetValue(u"d", 4), 0);
    ASSERT_EQ(At(u"TreeHouse").SetValue(u"not-below", 5), 0);
    ASSERT_EQ(At(u"Tree", SettingLocationLocalMachine).SetValue(u"other-location", 6), 0);

    std::vector<SettingValue> values;
    // Non-recursive: only the two values directly at Tree, in the order A then b, with each
    // value's typed field filled.
    ASSERT_EQ(At(u"tree").EnumValues(values), 0);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].name, u"A");
    EXPECT_EQ(values[0].type, SettingValueTypeString);
    EXPECT_EQ(values[0].text, u"first");
    EXPECT_EQ(values[1].name, u"b");
    EXPECT_EQ(values[1].number, 2u);

    // The same vector is reused; each call replaces its contents, as the empty result for Nowhere
    // confirms.
    ASSERT_EQ(At(u"Tree").EnumValues(values, true), 0);
    std::vector<std::u16string> names;
    for (const auto& v : values)
        names.push_back(v.path + u"|" + v.name);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Tree|A", u"Tree|b", u"Tree\\Sub|c",
                                                  u"Tree\\Sub\\Deep|d"}));
    EXPECT_EQ(values[2].data, (std::vector<unsigned char>{1, 2, 3}));

    // The empty key enumerates its whole location: 2 at Tree, 1 at Sub, 1 at Deep and 1 at
    // TreeHouse make 5, and the local-machine value is left out.
    ASSERT_EQ(At(u"").EnumValues(values, true), 0);
    EXPECT_EQ(values.size(), 5u);
    ASSERT_EQ(At(u"Nowhere").EnumValues(values, true), 0);
    EXPECT_TRUE(values.empty());
}

// ---------------------------------------------------------------- the file

TEST_F(SettingsStore, FileFollowsTheEnvironment) {
    // A non-empty RIDOREZO6_SETTINGS is used as given, even when relative. Otherwise an absolute
    // XDG_CONFIG_HOME gets ridorezo6/settings.db appended. Otherwise HOME gets
    // .config/ridorezo6/settings.db appended.
    const struct {
        const char* settings;
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/tmp/x/s.db", "/xdg", "/home/u", "/tmp/x/s.db"},
        {"relative.db", nullptr, "/home/u", "relative.db"},
        {"", "/xdg", "/home/u", "/xdg/ridorezo6/settings.db"},
        {nullptr, "/xdg", "/home/u", "/xdg/ridorezo6/settings.db"},
        {nullptr, "not/absolute", "/home/u", "/home/u/.config/ridorezo6/settings.db"},
        {nullptr, "", "/home/u", "/home/u/.config/ridorezo6/settings.db"},
        {nullptr, nullptr, "/home/u", "/home/u/.config/ridorezo6/settings.db"},
    };
    const auto set = [](const char* name, const char* value) {
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    };
    for (const auto& c : cases) {
        set("RIDOREZO6_SETTINGS", c.settings);
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        EXPECT_EQ(SettingStoreFile(), c.expected);
    }
}

// The first write creates missing folders with mode 0700, the database with 0600, and a WAL
// journal.
TEST_F(SettingsStore, WriteCreatesFoldersAndAWalDatabase) {
    const fs::path nested = dir_ / "a" / "b" / "settings.db";
    UseStore(nested);
    ASSERT_EQ(At(u"k").SetValue(u"v", 1), 0);
    ASSERT_TRUE(fs::is_regular_file(nested));
    struct stat st {};
    ASSERT_EQ(::stat((dir_ / "a" / "b").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The user's settings are the user's own, the log files included.
    ASSERT_EQ(::stat(nested.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        // While a reader has the file open the log files exist.
        sqlite3* reader = nullptr;
        ASSERT_EQ(sqlite3_open(nested.c_str(), &reader), SQLITE_OK);
        // The reader's open transaction keeps a second connection on the file, so the -wal file
        // the next write produces still exists for the stat below.
        ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT count(*) FROM setting_values", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(At(u"k").SetValue(u"w", 2), 0);
        ASSERT_EQ(::stat((nested.string() + "-wal").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        sqlite3_exec(reader, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(reader);
    }
    EXPECT_EQ(QueryText(nested, "PRAGMA journal_mode"), "wal");
    // The header carries the store's own application id, the same id a foreign database is judged
    // by below.
    EXPECT_EQ(QueryText(nested, "PRAGMA application_id"), std::to_string(0x525A3653));
    // Two rows, one for each of v and w.
    EXPECT_EQ(QueryText(nested, "SELECT count(*) FROM setting_values"), "2");
}

// Against a missing file, reads report not found and leave their outputs alone. Enumeration
// succeeds and empties a vector that held one element. Neither the file nor its folder is created.
TEST_F(SettingsStore, MissingDatabaseReadsAsEmptyAndIsNotCreated) {
    const fs::path nested = dir_ / "sub" / "settings.db";
    UseStore(nested);
    Setting s = At(u"k");
    SettingValueTypeEnum type = SettingValueTypeNone;
    EXPECT_EQ(s.GetValueType(u"v", type), SETTING_E_NOT_FOUND);
    EXPECT_EQ(type, SettingValueTypeNone);
    ULONG n = 5;
    EXPECT_EQ(s.GetValue(u"v", n), SETTING_E_NOT_FOUND);
    EXPECT_EQ(n, 5u);
    std::u16string text;
    EXPECT_EQ(s.GetString(u"v", text), SETTING_E_NOT_FOUND);
    EXPECT_EQ(s.DeleteValue(u"v"), SETTING_E_NOT_FOUND);
    std::vector<SettingValue> values(1);
    EXPECT_EQ(s.EnumValues(values, true), 0);
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(fs::exists(dir_ / "sub"));
}

// SQLite treats a zero-length file as an empty database, so reads find nothing and the first write
// sets the store up in place.
TEST_F(SettingsStore, EmptyFileIsAnEmptyStore) {
    WriteBytes(file_, "");
    ULONG n = 0;
    EXPECT_EQ(At(u"k").GetValue(u"v", n), SETTING_E_NOT_FOUND);
    EXPECT_EQ(At(u"k").DeleteValue(u"v"), SETTING_E_NOT_FOUND);
    ASSERT_EQ(At(u"k").SetValue(u"v", 8), 0);
    EXPECT_EQ(At(u"k").GetValue(u"v", n), 0);
    EXPECT_EQ(n, 8u);
}

// Builds a store whose table of values spans several pages and returns the
// page size.
int FillStore(const fs::path& file) {
    Setting fill(SettingPath(SettingLocationCurrentUser, SettingBaseRegistry, u"Fill"), nullptr);
    // The results are not checked here; the size check in the caller catches a store that came out
    // too short.
    for (char16_t c = u'a'; c <= u'h'; ++c)
        fill.SetString(u"value" + std::u16string(1, c), std::u16string(1500, c));
    // The page size is read back because the damage offsets below are counted in pages.
    return std::stoi(QueryText(file, "PRAGMA page_size"));
}

TEST_F(SettingsStore, DamagedDatabaseFailsCleanlyAndIsNotWritten) {
    enum Damage { Garbage, Header, TablePage };
    for (Damage damage : {Garbage, Header, TablePage}) {
        SCOPED_TRACE(damage);
        // A fresh directory each pass, so no -wal or -shm file from the previous pass can repair
        // or mask the new damage.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (damage == Garbage) {
            std::string text;
            while (text.size() < 8192)
                text += "this is not a settings database\n";
            WriteBytes(file_, text);
        } else {
            const int pageSize = FillStore(file_);
            ASSERT_FALSE(fs::exists(file_.string() + "-wal") &&
                         fs::file_size(file_.string() + "-wal") > 0)
                << "the log should have been folded into the file";
            std::string bytes = ReadBytes(file_);
            ASSERT_GT(bytes.size(), static_cast<std::size_t>(2 * pageSize));
            // The first 16 bytes of an SQLite file are its format identifier, so overwriting them
            // makes the file unrecognisable as a database.
            if (damage == Header)
                bytes.replace(0, 16, "XXXXXXXXXXXXXXXX");
            else // the root page of the table of values is page 2
                bytes.replace(static_cast<std::size_t>(pageSize),
                              static_cast<std::size_t>(pageSize),
                              std::string(static_cast<std::size_t>(pageSize), '\xFF'));
            WriteBytes(file_, bytes);
        }
        // The bytes are captured before any call, so the comparison at the end catches a write by
        // any of the operations, the failed ones included.
        const std::string before = ReadBytes(file_);

        Setting s = At(u"Fill");
        ULONG n = 3;
        // Every operation, reading, writing, deleting and enumerating, must return
        // SETTING_E_CORRUPT and leave n at 3.
        EXPECT_EQ(s.GetValue(u"valuea", n), SETTING_E_CORRUPT);
        EXPECT_EQ(n, 3u);
        SettingValueTypeEnum type = SettingValueTypeNone;
        EXPECT_EQ(s.GetValueType(u"valuea", type), SETTING_E_CORRUPT);
        EXPECT_EQ(s.SetValue(u"new", 1), SETTING_E_CORRUPT);
        EXPECT_EQ(s.SetString(u"valuea", u"changed"), SETTING_E_CORRUPT);
        EXPECT_EQ(s.DeleteValue(u"valuea"), SETTING_E_CORRUPT);
        std::vector<SettingValue> values;
        EXPECT_EQ(s.EnumValues(values), SETTING_E_CORRUPT);
        EXPECT_TRUE(ReadBytes(file_) == before) << "the file was changed";
    }
}

// A valid SQLite file without the store's table and id is refused for reading and writing alike,
// and its schema stays at its single table.
TEST_F(SettingsStore, ForeignDatabaseIsNeverWritten) {
    ExecSql(file_, "CREATE TABLE other (x); INSERT INTO other VALUES (1)");
    const std::string before = ReadBytes(file_);
    ULONG n = 0;
    EXPECT_EQ(At(u"k").SetValue(u"v", 1), SETTING_E_CORRUPT);
    EXPECT_EQ(At(u"k").GetValue(u"v", n), SETTING_E_CORRUPT);
    EXPECT_TRUE(ReadBytes(file_) == before) << "the file was changed";
    EXPECT_EQ(QueryText(file_, "SELECT count(*) FROM sqlite_schema"), "1");

    // A database of another program that marks itself as such.
    fs::remove(file_);
    // A file that is empty apart from another application id is also refused, and no table is
    // created in it.
    ExecSql(file_, "PRAGMA application_id = 1234");
    EXPECT_EQ(At(u"k").SetValue(u"v", 1), SETTING_E_CORRUPT);
    EXPECT_EQ(QueryText(file_, "SELECT count(*) FROM sqlite_schema"), "0");
}

TEST_F(SettingsStore, StoreOfANewerFormatIsNotTouched) {
    ASSERT_EQ(At(u"k").SetValue(u"v", 1), 0);
    // Raising user_version above what the library wrote marks a newer format: reads and writes
    // both return SETTING_E_UNAVAILABLE, and the stored 1 is left as it was.
    ExecSql(file_, "PRAGMA user_version = 2");
    ULONG n = 0;
    EXPECT_EQ(At(u"k").GetValue(u"v", n), SETTING_E_UNAVAILABLE);
    EXPECT_EQ(At(u"k").SetValue(u"v", 2), SETTING_E_UNAVAILABLE);
    EXPECT_EQ(QueryText(file_, "SELECT value FROM setting_values"), "1");
}

TEST_F(SettingsStore, ValueOutsideItsTypeCountsAsDamage) {
    ASSERT_EQ(At(u"k").SetValue(u"v", 1), 0);
    // A row that the table's own check forbids, written behind its back.
    ExecSql(file_, "PRAGMA ignore_check_constraints = ON; "
                   "UPDATE setting_values SET value = -5");
    ULONG n = 9;
    EXPECT_EQ(At(u"k").GetValue(u"v", n), SETTING_E_CORRUPT);
    EXPECT_EQ(n, 9u);
    ExecSql(file_, "PRAGMA ignore_check_constraints = ON; "
                   "UPDATE setting_values SET type = 2, value = CAST(X'C328' AS TEXT)");
    std::u16string text = u"kept";
    EXPECT_EQ(At(u"k").GetString(u"v", text), SETTING_E_CORRUPT);
    EXPECT_EQ(text, u"kept");
}

TEST_F(SettingsStore, PathThatIsAFolderOrBelowAFileFails) {
    const fs::path folder = dir_ / "folder.db";
    fs::create_directories(folder);
    const fs::path plain = dir_ / "plain";
    WriteBytes(plain, "x");
    // A folder in the file's place, and a path running through a regular file at one or two
    // levels, must fail with a negative code other than not found.
    for (const fs::path& file : {folder, plain / "settings.db", plain / "sub" / "settings.db"}) {
        SCOPED_TRACE(file.string());
        UseStore(file);
        Setting s = At(u"k");
        ULONG n = 0;
        EXPECT_LT(s.GetValue(u"v", n), 0);
        EXPECT_NE(s.GetValue(u"v", n), SETTING_E_NOT_FOUND);
        EXPECT_LT(s.SetValue(u"v", 1), 0);
        EXPECT_LT(s.DeleteValue(u"v"), 0);
    }
    // Nothing may be written into the plain file or the folder on the way.
    EXPECT_EQ(ReadBytes(plain), "x");
    EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(SettingsStore, ReadOnlyFileCanBeReadButNotWritten) {
    ASSERT_EQ(At(u"k").SetValue(u"v", 1), 0);
    ::chmod(file_.c_str(), 0444);
    ::chmod(dir_.c_str(), 0555);
    // Root ignores permission bits, so access reports whether the bits actually bind before the
    // denial checks run.
    const bool enforced = ::access(file_.c_str(), W_OK) != 0;
    if (!enforced) {
        ::chmod(dir_.c_str(), 0755);
        GTEST_SKIP() << "permission bits do not bind this user (root)";
    }
    EXPECT_EQ(At(u"k").SetValue(u"v", 2), SETTING_E_ACCESS_DENIED);
    EXPECT_EQ(At(u"k").DeleteValue(u"v"), SETTING_E_ACCESS_DENIED);
    ULONG n = 0;
    EXPECT_EQ(At(u"k").GetValue(u"v", n), 0);
    EXPECT_EQ(n, 1u);
    ::chmod(dir_.c_str(), 0755);
    ::chmod(file_.c_str(), 0644);
}

// ---------------------------------------------------------------- locking

// Another connection that holds the database in a transaction of its own.
class Holder {
public:
    Holder(const fs::path& file, const char* sql) {
        EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
    }
    ~Holder() {
        // ROLLBACK undoes any transaction the statements left open; when they committed it simply
        // fails, and its result is ignored.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }

private:
    sqlite3* db_ = nullptr;
};

// With a 100 ms timeout, a writer facing another connection's exclusive write transaction waits,
// then fails with SETTING_E_LOCKED.
TEST_F(SettingsStore, WriterWaitsThenFailsWhileAnotherWriterHoldsTheStore) {
    ASSERT_EQ(At(u"k").SetValue(u"v", 1), 0);
    ::setenv("RIDOREZO6_SETTINGS_TIMEOUT_MS", "100", 1);
    {
        Holder other(file_, "BEGIN EXCLUSIVE; UPDATE setting_values SET value = 99");
        EXPECT_EQ(At(u"k").SetValue(u"v", 2), SETTING_E_LOCKED);
        EXPECT_EQ(At(u"k").SetValue(u"new", 2), SETTING_E_LOCKED);
        EXPECT_EQ(At(u"k").DeleteValue(u"v"), SETTING_E_LOCKED);
        // Readers are not held up, and see only what was committed.
        ULONG n = 0;
        // In WAL mode the held transaction blocks no reader, which still sees the committed 1
        // rather than the uncommitted 99.
        EXPECT_EQ(At(u"k").GetValue(u"v", n), 0);
        EXPECT_EQ(n, 1u);
    }
    ULONG n = 0;
    EXPECT_EQ(At(u"k").GetValue(u"v", n), 0);
    EXPECT_EQ(n, 1u) << "the failed writes must have left nothing behind";
    EXPECT_EQ(At(u"k").GetValue(u"new", n), SETTING_E_NOT_FOUND);
    ASSERT_EQ(At(u"k").SetValue(u"v", 2), 0);
    EXPECT_EQ(At(u"k").GetValue(u"v", n), 0);
    EXPECT_EQ(n, 2u);
}

// With exclusive locking mode, the holder keeps its lock even after COMMIT, so reads fail with
// SETTING_E_LOCKED as well as writes.
TEST_F(SettingsStore, EveryOperationFailsWhileAProcessLocksTheWholeFile) {
    ASSERT_EQ(At(u"k").SetValue(u"v", 1), 0);
    ::setenv("RIDOREZO6_SETTINGS_TIMEOUT_MS", "100", 1);
    {
        Holder other(file_, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                            "UPDATE setting_values SET value = 99; COMMIT");
        ULONG n = 0;
        EXPECT_EQ(At(u"k").GetValue(u"v", n), SETTING_E_LOCKED);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(At(u"k").SetValue(u"v", 2), SETTING_E_LOCKED);
    }
    ULONG n = 0;
    EXPECT_EQ(At(u"k").GetValue(u"v", n), 0);
    // After the holder closes, its committed 99 is what the store holds.
    EXPECT_EQ(n, 99u);
}

// ---------------------------------------------------------------- concurrency

constexpr int kWorkers = 4;
// Rounds stay below 1000, so worker * 1000 + round encodes both: worker 3 in round 24 writes 3024.
constexpr int kRounds = 25;

// One worker's share: writes its own values and a shared one, reading each
// back. Returns false at the first failure or wrong value.
bool Work(int worker) {
    Setting own(SettingPath(SettingLocationCurrentUser, SettingBaseRegistry,
                            u"Workers\\" + std::u16string(1, static_cast<char16_t>(u'0' + worker))),
                nullptr);
    Setting shared(SettingPath(SettingLocationCurrentUser, SettingBaseRegistry, u"Shared"),
                   nullptr);
    for (int round = 0; round < kRounds; ++round) {
        // Distinct for every worker and round, so a value read back shows who wrote it and when.
        const ULONG value = static_cast<ULONG>(worker * 1000 + round);
        if (own.SetValue(u"counter", value) != 0 ||
            own.SetString(u"text", std::u16string(static_cast<std::size_t>(round + 1), u'w')) !=
                0 ||
            shared.SetValue(u"last", value) != 0)
            return false;
        ULONG back = 0;
        std::u16string text;
        if (own.GetValue(u"counter", back) != 0 || back != value ||
            own.GetString(u"text", text) != 0 || text.size() != static_cast<std::size_t>(round + 1))
            return false;
        // Another worker may have overwritten last since this one wrote it, so only the encoding
        // is checked: round below kRounds and worker below kWorkers.
        if (shared.GetValue(u"last", back) != 0 || back % 1000 >= kRounds ||
            back / 1000 >= kWorkers)
            return false;
    }
    return true;
}

// Each worker's counter must hold its last round, so worker 2 ends at 2024. The whole tree must
// hold 2 values per worker plus the shared one, 9 in all.
void ExpectFinalState() {
    for (int worker = 0; worker < kWorkers; ++worker) {
        Setting own(
            SettingPath(SettingLocationCurrentUser, SettingBaseRegistry,
                        u"Workers\\" + std::u16string(1, static_cast<char16_t>(u'0' + worker))),
            nullptr);
        ULONG back = 0;
        EXPECT_EQ(own.GetValue(u"counter", back), 0);
        EXPECT_EQ(back, static_cast<ULONG>(worker * 1000 + kRounds - 1));
    }
    std::vector<SettingValue> values;
    ASSERT_EQ(Setting(SettingPath(SettingLocationCurrentUser, SettingBaseRegistry, u""), nullptr)
                  .EnumValues(values, true),
              0);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(2 * kWorkers + 1));
}

// Separate processes have separate connections, so only file locking keeps the writes apart;
// integrity_check confirms the database survived intact.
TEST_F(SettingsStore, SeveralProcessesReadAndWriteAtOnce) {
    // Generous: on a loaded machine a writer may wait a while.
    ::setenv("RIDOREZO6_SETTINGS_TIMEOUT_MS", "60000", 1);
    std::vector<pid_t> children;
    for (int worker = 0; worker < kWorkers; ++worker) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // _exit ends the child without running the parent's atexit handlers or flushing its copied
        // stdio buffers.
        if (pid == 0)
            ::_exit(Work(worker) ? 0 : 1);
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "worker " << pid;
    }
    ExpectFinalState();
    EXPECT_EQ(QueryText(file_, "PRAGMA integrity_check"), "ok");
}

TEST_F(SettingsStore, SeveralThreadsReadAndWriteAtOnce) {
    ::setenv("RIDOREZO6_SETTINGS_TIMEOUT_MS", "60000", 1);
    std::vector<std::thread> threads;
    bool ok[kWorkers] = {};
    for (int worker = 0; worker < kWorkers; ++worker)
        threads.emplace_back([&ok, worker] { ok[worker] = Work(worker); });
    for (auto& t : threads)
        t.join();
    for (int worker = 0; worker < kWorkers; ++worker)
        EXPECT_TRUE(ok[worker]) << "worker " << worker;
    ExpectFinalState();
}

} // namespace
