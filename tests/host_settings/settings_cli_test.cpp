// `ridorezo settings`, run as the program a user runs.
#include "run_tool.h"
#include "test_tmp.h"
#include "zxtl/zxtoolax6.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rztest::Outcome;
using rztest::ReadFile;
using namespace zxtl;

// Runs the built ridorezo executable with its settings subcommand as a child process, then checks
// its exit code, standard output and standard error. SetUp points RIDOREZO6_SETTINGS at
// settings.db in a fresh scratch directory, and Run starts each child there. The file test shows
// the child uses that file, so tests can check the store from the library side or check that it
// was never created. The exit codes relied on are 0 for success, 1 when the store or value fails,
// and 2 with a usage message for a bad command line.
class SettingsCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = rztest::ScratchDir();
        file_ = dir_ / "settings.db";
        ::setenv("RIDOREZO6_SETTINGS", file_.c_str(), 1);
    }

    // Runs `ridorezo settings ARGS...` with the test's environment.
    Outcome Run(const std::vector<std::string>& args) {
        // The tool path first, then the subcommand, then the caller's words unchanged; the list
        // test shows a word containing a space, x y, arriving as one value.
        std::vector<std::string> words = {RIDOREZO_TOOL, "settings"};
        words.insert(words.end(), args.begin(), args.end());
        return rztest::RunProgram(std::move(words), dir_);
    }

    fs::path dir_;
    fs::path file_;
};

// Set and get spell the address differently: HKLM against hkey_local_machine, Software\Tool
// against software\tool, and --name value against --name=VALUE. Each pass therefore also checks
// the root aliases, the ASCII-case-insensitive matching of key and name, and the = form of an
// option. Numbers print in decimal, so 0xFFFFFFFF reads back as 4294967295, and binary prints as
// lowercase hex.
TEST_F(SettingsCommand, SetThenGetRoundTripsEachType) {
    const struct {
        std::vector<std::string> set; // the value options
        std::string printed;          // what get prints
    } cases[] = {
        {{"--number", "42"}, "42\n"},
        {{"--number", "0xFFFFFFFF"}, "4294967295\n"},
        {{"--number", "0"}, "0\n"},
        {{"--string", "Gr\xC3\xBC\xC3\x9F"
                      "e \xE2\x82\xAC"},
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC\n"},
        {{"--string", ""}, "\n"},
        {{"--binary", "00ff10AB"}, "00ff10ab\n"},
        {{"--binary", ""}, "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set[0] + " " + c.set[1]);
        std::vector<std::string> set = {"set",    "--root", "HKLM", "--key", "Software\\Tool",
                                        "--name", "value"};
        set.insert(set.end(), c.set.begin(), c.set.end());
        // Every case writes the same name, so each set replaces the previous case's value whatever
        // its type.
        const Outcome written = Run(set);
        ASSERT_EQ(written.exitCode, 0) << written.err;
        // A successful set prints nothing to standard output.
        EXPECT_EQ(written.out, "");
        const Outcome read =
            Run({"get", "--root", "hkey_local_machine", "--key", "software\\tool", "--name=VALUE"});
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, c.printed);
    }
}

// Numeric --root 18 and --base 1 are the same raw numbers the C entry point takes, so a value
// written by the tool must be found by the library.
TEST_F(SettingsCommand, WritesWhatTheLibraryReads) {
    ASSERT_EQ(
        Run({"set", "--root", "18", "--base", "1", "--name", "debug-trace\\20008", "--number", "1"})
            .exitCode,
        0);
    const int location = 18, base = 1;
    const char16_t* name = u"debug-trace\\20008";
    std::uint32_t value = 0;
    EXPECT_EQ(ZXTL_SettingGetValue(&location, &base, &name, &value), 0);
    EXPECT_EQ(value, 1u);

    // The reverse direction: bytes written through the library as binary are printed by get as
    // lowercase hex, so {0xDE, 0xAD} prints dead.
    ASSERT_EQ(Setting(SettingPath(SettingLocationCurrentUser, SettingBaseRegistry, u"k"), nullptr)
                  .SetBinary(u"b", {0xDE, 0xAD}),
              0);
    const Outcome read = Run({"get", "--root", "HKCU", "--key", "k", "--name", "b"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "dead\n");
}

TEST_F(SettingsCommand, DeleteThenGetFails) {
    ASSERT_EQ(Run({"set", "--root", "HKCU", "--key", "k", "--name", "v", "--number", "1"}).exitCode,
              0);
    const Outcome deleted = Run({"delete", "--root", "HKCU", "--key", "k", "--name", "v"});
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    const Outcome read = Run({"get", "--root", "HKCU", "--key", "k", "--name", "v"});
    // A missing value exits with 1, not the usage code 2, prints nothing on standard output and
    // reports not found on standard error.
    EXPECT_EQ(read.exitCode, 1);
    EXPECT_EQ(read.out, "");
    EXPECT_NE(read.err.find("not found"), std::string::npos) << read.err;
    // Deleting a value that is already gone is a failure, not a silent success.
    const Outcome again = Run({"delete", "--root", "HKCU", "--key", "k", "--name", "v"});
    EXPECT_EQ(again.exitCode, 1);
}

// A plain list shows only the values of key a, and --recursive adds the keys below it. Each line
// holds the key, name, type word and printed value separated by tabs, with the key path keeping
// its backslash, as in a\b.
TEST_F(SettingsCommand, ListShowsValuesOfAKeyAndBelow) {
    ASSERT_EQ(Run({"set", "--root", "HKCU", "--key", "a", "--name", "n", "--number", "5"}).exitCode,
              0);
    ASSERT_EQ(
        Run({"set", "--root", "HKCU", "--key", "a\\b", "--name", "s", "--string", "x y"}).exitCode,
        0);
    const Outcome flat = Run({"list", "--root", "HKCU", "--key", "a"});
    EXPECT_EQ(flat.exitCode, 0) << flat.err;
    EXPECT_EQ(flat.out, "a\tn\tnumber\t5\n");
    const Outcome deep = Run({"list", "--root", "HKCU", "--key", "a", "--recursive"});
    EXPECT_EQ(deep.exitCode, 0) << deep.err;
    EXPECT_EQ(deep.out, "a\tn\tnumber\t5\na\\b\ts\tstring\tx y\n");
}

TEST_F(SettingsCommand, FileNamesTheStoreInUse) {
    const Outcome shown = Run({"file"});
    EXPECT_EQ(shown.exitCode, 0);
    // The store path is printed exactly as RIDOREZO6_SETTINGS gives it, followed by a newline.
    EXPECT_EQ(shown.out, file_.string() + "\n");
}

// The cases pin down the parsers. --root takes names and some numbers but refuses 7 and hex 0x12,
// and --base takes only 0 or 1. --number takes unsigned decimal or 0x hex up to 32 bits, with no
// sign, space, empty text or trailing junk. --binary takes an even count of hex digits with no
// prefix or spaces. Text must be valid UTF-8.
TEST_F(SettingsCommand, BadCommandLinesAreUsageErrors) {
    const std::vector<std::string> address = {"--root", "HKCU", "--key", "k", "--name", "v"};
    // Builds the subcommand, a complete address and then the extra words, so the set cases can
    // fail only on their value options.
    const auto with = [&](std::string sub, std::vector<std::string> more) {
        std::vector<std::string> args = {std::move(sub)};
        args.insert(args.end(), address.begin(), address.end());
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const struct {
        std::vector<std::string> args;
        std::string says; // part of the message
    } cases[] = {
        {{}, "subcommand"},
        {{"fetch"}, "unknown subcommand"},
        {{"get", "--key", "k", "--name", "v"}, "--root is required"},
        {{"get", "--root", "HKXX", "--name", "v"}, "--root expects"},
        {{"get", "--root", "7", "--name", "v"}, "--root expects"},
        {{"get", "--root", "0x12", "--name", "v"}, "--root expects"},
        {{"get", "--root", "HKCU", "--base", "2", "--name", "v"}, "--base expects 0 or 1"},
        {{"get", "--root", "HKCU", "--key", "k"}, "--name is required"},
        {{"get", "--root", "HKCU", "--name"}, "expects a value"},
        {{"get", "--root", "HKCU", "--root", "HKLM", "--name", "v"}, "given twice"},
        {{"get", "--root", "HKCU", "--name", "v", "--number", "1"}, "unknown option"},
        {{"get", "--root", "HKCU", "--name", "v", "stray"}, "unexpected argument"},
        {{"list", "--root", "HKCU", "--name", "v"}, "unknown option"},
        {{"file", "extra"}, "no arguments"},
        {with("set", {}), "exactly one of"},
        {with("set", {"--number", "1", "--string", "x"}), "exactly one of"},
        {with("set", {"--number", "-1"}), "--number expects"},
        {with("set", {"--number", "4294967296"}), "--number expects"},
        {with("set", {"--number", "99999999999999999999999"}), "--number expects"},
        {with("set", {"--number", "12abc"}), "--number expects"},
        {with("set", {"--number", ""}), "--number expects"},
        {with("set", {"--number", " 1"}), "--number expects"},
        {with("set", {"--number", "+1"}), "--number expects"},
        {with("set", {"--number", "0x"}), "--number expects"},
        {with("set", {"--number", "0x1G"}), "--number expects"},
        {with("set", {"--binary", "abc"}), "--binary expects"},
        {with("set", {"--binary", "zz"}), "--binary expects"},
        {with("set", {"--binary", "0x00"}), "--binary expects"},
        {with("set", {"--binary", "00 ff"}), "--binary expects"},
        {with("set", {"--string", "\xFF\xFE"}), "not valid UTF-8"},
        {{"get", "--root", "HKCU", "--key", "\xC3", "--name", "v"}, "not valid UTF-8"},
    };
    for (const auto& c : cases) {
        // The joined words go into SCOPED_TRACE, so a failure names the command line that caused
        // it.
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        SCOPED_TRACE(line);
        const Outcome result = Run(c.args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // Every refusal also prints the usage line, as well as the specific message checked above.
        EXPECT_NE(result.err.find("usage: ridorezo settings"), std::string::npos);
    }
    // Every case must be rejected before the store is opened, so the settings file still does not
    // exist after the loop.
    EXPECT_FALSE(fs::exists(file_)) << "no bad command line may create the store";
}

TEST_F(SettingsCommand, StoreFailuresExitWithOne) {
    {
        // The inner scope closes the stream so the 4096 bytes are flushed before the tool opens
        // the file; they form no database.
        std::ofstream garbage(file_, std::ios::binary);
        garbage << std::string(4096, 'x');
    }
    // Reading, writing and listing each meet the bad file; all must exit with 1, call it damaged
    // and name its path.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"get", "--root", "HKCU", "--name", "v"},
          std::vector<std::string>{"set", "--root", "HKCU", "--name", "v", "--number", "1"},
          std::vector<std::string>{"list", "--root", "HKCU"}}) {
        SCOPED_TRACE(args[0]);
        const Outcome result = Run(args);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("damaged"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(file_.string()), std::string::npos) << result.err;
    }
}

} // namespace
