// `ridorezo switches` and `ridorezo poe`, run as the program a user runs.
#include "run_tool.h"
#include "test_tmp.h"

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

// Fixture for the command tests. SetUp stores the directory that rztest::ScratchDir returns, and
// each Run hands that directory to RunProgram together with the command line.
class EngineeringCommands : public ::testing::Test {
protected:
    void SetUp() override { dir_ = rztest::ScratchDir(); }

    Outcome Run(const std::vector<std::string>& args) {
        // The tool path comes first and the test's words follow, so args[0] is always the
        // subcommand ("switches" or "poe"). UsageErrors relies on this when it looks for "usage:
        // ridorezo " + args[0].
        std::vector<std::string> words = {RIDOREZO_TOOL};
        words.insert(words.end(), args.begin(), args.end());
        return rztest::RunProgram(std::move(words), dir_);
    }

    fs::path dir_;
};

TEST_F(EngineeringCommands, SwitchesReadPrintsTheRecord) {
    // The whole switch text is one argument. In the expected table, the two-way fields print 2
    // when neither spelling appears in the text, for example warning0. The defines field keeps the
    // leading space of " -D X=1".
    const Outcome o = Run({"switches", "read", "-c -s_off -w 2_on -D X=1"});
    ASSERT_EQ(o.exitCode, 0) << o.err;
    EXPECT_EQ(o.out, "field       value meaning\n"
                     "cAbsent     0     -c present\n"
                     "noWarn      0     -w no_warn absent\n"
                     "allWarn     0     -w all_warn absent\n"
                     "warning0    2     neither -w 0_on nor -w 0_off\n"
                     "warning1    2     neither -w 1_on nor -w 1_off\n"
                     "warning2    1     -w 2_on\n"
                     "warning3    2     neither -w 3_on nor -w 3_off\n"
                     "warning4    2     neither -w 4_on nor -w 4_off\n"
                     "warning5    2     neither -w 5_on nor -w 5_off\n"
                     "warning6    2     neither -w 6_on nor -w 6_off\n"
                     "warning7    2     neither -w 7_on nor -w 7_off\n"
                     "listSel     2     neither -l sel nor -l no_sel\n"
                     "sOn         0     -s_off\n"
                     "opcSym      0     -C opcsym absent\n"
                     "preproc     2     neither -C preproc nor -C no_preproc\n"
                     "eLocal      0     -e local absent\n"
                     "eUser       0     -e user absent\n"
                     "langExt     2     neither -C lang_ext nor -C lang_iec\n"
                     "progOnce    2     neither -C prog_once nor -C prog_multi\n"
                     "scanTwice   2     neither -C scan_twice nor -C scan_once\n"
                     "defines     \" -D X=1\"\n");
}

// Each case is the text followed by FIELD=VALUE edits. The tool prints the rebuilt text and
// whether it differs from the input. With no edits, "-c -s" comes back as it was and "changed: no"
// is printed. The field can be spelled "warning[3]" or "warning3". "--start" accepts a separate
// word or the "=" form.
TEST_F(EngineeringCommands, SwitchesUpdate) {
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"switches", "update", "-c -s", "cAbsent=1", "sOn=0"},
         "text:    \" -s_off\"\nchanged: yes\n"},
        {{"switches", "update", "-c -s"}, "text:    \"-c -s\"\nchanged: no\n"},
        {{"switches", "update", "-c -s", "warning[3]=0", "defines= -D A=1"},
         "text:    \"-c -s -w 3_off -D A=1\"\nchanged: yes\n"},
        {{"switches", "update", "--start", "unset", "-c -w no_warn -s"},
         "text:    \" -s\"\nchanged: yes\n"},
        {{"switches", "update", "--start=defaults", "", "listSel=255", "warning0=255",
          "warning1=255", "warning2=255", "warning3=255", "warning4=255", "warning5=255",
          "warning6=255", "warning7=255", "preproc=255", "langExt=255", "progOnce=255",
          "scanTwice=255"},
         "text:    \" -s_off\"\nchanged: yes\n"},
        // Text beyond ASCII passes through the ANSI code page and back.
        {{"switches", "update", "-c", "defines= -D S=\"\xC3\xA4\""},
         "text:    \"-c -D S=\"\xC3\xA4\"\"\nchanged: yes\n"},
    };
    for (const auto& c : cases) {
        // args[2] is the switch text or the "--start" option, so every case gets a distinct label.
        SCOPED_TRACE(c.args[2]);
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
    }
}

// The arguments are a POE name and then specs of the form name:type[:initial[:kind]]. Lines inside
// the output end in CRLF and only the final newline is LF. A parameter of kind return has an empty
// name, adds the "myRetINT :=" prefix and is not listed as an argument. The "'a:b'" case shows
// that a quoted initial value may contain colons. The "32768" case shows that the kind may be
// numeric and still gives the return prefix.
TEST_F(EngineeringCommands, PoePrintsTheDragText) {
    const struct {
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {{"poe", "MyFB", "in1:INT:5:input", "out1:BOOL::output"},
         "MyFB(\r\n\t// in1 := 5\r\n\t// ,out1 => \r\n);\n"},
        {{"poe", "FC1", ":INT::return", "A:INT", "B:INT:5"},
         "myRetINT :=\r\n\tFC1(\r\n\t\tA := \r\n\t\t// ,B := 5\r\n);\n"},
        {{"poe", "--flags", "0x4", "FB1", "IN1:INT", "OUT1:BOOL::output"},
         "FB1(\r\n\tIN1 := \r\n\t// ,OUT1 => \r\n);\n"},
        {{"poe", "--flags=4", "FB", "S:STRING:'a:b':inout"}, "FB(// S := 'a:b'\r\n);\n"},
        {{"poe", "FC", "FC:INT::32768", "X:INT"}, "myRetINT :=\r\n\tFC(X := );\n"},
        {{"poe", "PRG"}, "PRG();\n"},
    };
    for (const auto& c : cases) {
        // args[1] is the POE name, or "--flags" when flags are given.
        SCOPED_TRACE(c.args[1]);
        const Outcome o = Run(c.args);
        EXPECT_EQ(o.exitCode, 0) << o.err;
        EXPECT_EQ(o.out, c.out);
    }
}

// Each case must exit with 2, print nothing on stdout and put the subcommand's usage line on
// stderr. The cases cover missing or extra words, an unknown action or field, a value that is not
// a number, a missing "=", a bad "--start" value, bad parameter specs, and a "--flags" value of 3
// or "x", while 4 is accepted above.
TEST_F(EngineeringCommands, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"switches"},
        {"switches", "write", "-c"},
        {"switches", "read"},
        {"switches", "read", "-c", "-s"},
        {"switches", "update"},
        {"switches", "update", "-c", "nosuch=1"},
        {"switches", "update", "-c", "sOn=on"},
        {"switches", "update", "-c", "sOn"},
        {"switches", "update", "--start", "maybe", "-c"},
        {"poe"},
        {"poe", ""},
        {"poe", "FB", "justaname"},
        {"poe", "FB", "a:INT::sideways"},
        {"poe", "FB", "::"},
        {"poe", "--flags", "3", "FB"},
        {"poe", "--flags", "x", "FB"},
    };
    for (const auto& args : cases) {
        // When only the subcommand is given there is no args[1], so the label falls back to
        // args[0].
        SCOPED_TRACE(args.size() > 1 ? args[1] : args[0]);
        const Outcome o = Run(args);
        EXPECT_EQ(o.exitCode, 2);
        EXPECT_EQ(o.out, "");
        EXPECT_NE(o.err.find("usage: ridorezo " + args[0]), std::string::npos) << o.err;
    }
}

// Help exits with 0 and goes to stdout, not stderr, and it names the argument syntax of each
// subcommand.
TEST_F(EngineeringCommands, HelpDescribesTheForms) {
    const Outcome switches = Run({"switches", "--help"});
    EXPECT_EQ(switches.exitCode, 0);
    EXPECT_NE(switches.out.find("FIELD=VALUE"), std::string::npos);
    const Outcome poe = Run({"poe", "--help"});
    EXPECT_EQ(poe.exitCode, 0);
    EXPECT_NE(poe.out.find("name:type[:initial[:kind]]"), std::string::npos);
}

} // namespace
