// `ridorezo value`, run as the program a user runs.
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

// One command line: the words after "value", the expected exit code and the exact standard output.
struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
};

class ValueCommand : public ::testing::Test {
protected:
    // Each test runs the program in its own scratch directory.
    void SetUp() override { dir_ = rztest::ScratchDir(); }

    // Builds the argument list as the tool path, then "value", then the case's words.
    Outcome Run(const std::vector<std::string>& args) {
        std::vector<std::string> words = {RIDOREZO_TOOL, "value"};
        words.insert(words.end(), args.begin(), args.end());
        return rztest::RunProgram(std::move(words), dir_);
    }

    // Runs every case in turn. The trace shows the joined words, and standard error is printed
    // when the exit code differs.
    void ExpectAll(const std::vector<Case>& cases) {
        for (const auto& c : cases) {
            std::string line;
            for (const auto& a : c.args)
                line += a + " ";
            SCOPED_TRACE(line);
            Outcome r = Run(c.args);
            EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
            EXPECT_EQ(r.out, c.out);
        }
    }

    fs::path dir_;
};

TEST_F(ValueCommand, FormatAndDecimal) {
    // Unlike the library, the command accepts format, type and class names in other cases and
    // short forms: "hex", "bin", "Hexadezimal", "word", "enum". Enumeration lines may be separated
    // by commas or newlines. Without --format the symbol's default format applies, such as HEX for
    // BYTE or the BOOL words for BOOL. A leading "-1" works both after "--" and without it.
    ExpectAll({
        {{"format", "--type", "INT", "--format", "hex", "--", "-1"}, 0, "ffff\n"},
        {{"format", "--type", "SINT", "--format", "bin", "-1"}, 0, "11111111\n"},
        {{"format", "--type", "word", "--format", "Hexadezimal", "5"}, 0, "0005\n"},
        {{"format", "--type", "BYTE", "300"}, 0, "2c\n"}, // default HEX for BYTE
        {{"format", "--type", "DINT", "12"}, 0, "12\n"},  // default DEZ
        {{"format", "--type", "BOOL", "1"}, 0, "JA\n"},   // default BOOL
        {{"format", "--type", "BOOL", "--lang", "en", "0"}, 0, "FALSE\n"},
        {{"format", "--type", "INT", "--class", "enum", "--enum", "Aus(0),Ein(1),Stoerung(-1)",
          "--", "-1"},
         0,
         "Stoerung\n"},
        {{"format", "--type", "INT", "--format", "bin", "???"}, 0, "???\n"},
        {{"decimal", "--type", "SINT", "--format", "hex", "ff"}, 0, "-1\n"},
        {{"decimal", "--type", "BYTE", "--format", "hex", "1ff"}, 0, "255\n"},
        {{"decimal", "--type", "DINT", "--format", "bin", std::string(32, '1')}, 0, "-1\n"},
        {{"decimal", "--type", "INT", "--class", "Enum", "--enum", "Aus(0)\nEin(1)\n", "--format",
          "text", "Ein"},
         0,
         "1\n"},
        {{"decimal", "--type", "BOOL", "--lang", "en", "TRUE"}, 0, "1\n"},
    });
}

TEST_F(ValueCommand, Check) {
    // The exit code is 0 for valid and 1 for invalid. BYTE 256 is out of range, "0x1" is rejected
    // in hex, and seventeen binary ones exceed a WORD. Dates follow the leap-year rule: 2024-02-29
    // is valid and 1900-02-29 is not. TOD 24:00:00 is out of range. A STRING is limited only when
    // --maxlen is given.
    ExpectAll({
        {{"check", "--type", "BYTE", "--format", "dez", "255"}, 0, "valid\n"},
        {{"check", "--type", "BYTE", "--format", "dez", "256"}, 1, "invalid\n"},
        {{"check", "--type", "BYTE", "--format", "hex", "0x1"}, 1, "invalid\n"},
        {{"check", "--type", "WORD", "--format", "bin", std::string(17, '1')}, 1, "invalid\n"},
        {{"check", "--type", "REAL", "--format", "dec", "1e3"}, 0, "valid\n"},
        // durations and dates through the registered checker
        {{"check", "--type", "TIME", "T#1h_30m"}, 0, "valid\n"},
        {{"check", "--type", "TIME", "T#25h"}, 1, "invalid\n"},
        {{"check", "--type", "TIME", "T#"}, 1, "invalid\n"},
        {{"check", "--type", "DATE", "D#2024-02-29"}, 0, "valid\n"},
        {{"check", "--type", "DATE", "D#1900-02-29"}, 1, "invalid\n"},
        {{"check", "--type", "TOD", "--format", "none", "TOD#24:00:00"}, 1, "invalid\n"},
        {{"check", "--type", "DT", "DT#2024-02-29-23:59:59.999"}, 0, "valid\n"},
        // strings against the server's maximum length
        {{"check", "--type", "STRING", "--maxlen", "5", "abcde"}, 0, "valid\n"},
        {{"check", "--type", "STRING", "--maxlen", "5", "abcdef"}, 1, "invalid\n"},
        {{"check", "--type", "STRING", "abcdefghijklmnop"}, 0, "valid\n"},
    });
}

TEST_F(ValueCommand, Choices) {
    // Entries come sorted by key, and an Enum symbol without --format lists its texts. BOOL lists
    // its two words with 0 first. A plain INT prints nothing but still exits 0.
    ExpectAll({
        {{"choices", "--type", "INT", "--class", "Enum", "--enum", "fuenf(5),minus(-1),zwei(2)",
          "--format", "hex"},
         0,
         "ffff\n0002\n0005\n"},
        {{"choices", "--type", "INT", "--class", "Enum", "--enum", "fuenf(5),minus(-1),zwei(2)"},
         0,
         "minus\nzwei\nfuenf\n"},
        {{"choices", "--type", "BOOL"}, 0, "NEIN\nJA\n"},
        {{"choices", "--type", "INT"}, 0, ""},
    });
}

// Non-ASCII bytes in the enumeration text reach the output unchanged. A format name containing a
// non-ASCII letter is also recognised, as the binary format.
TEST_F(ValueCommand, UmlautsCrossTheTerminalAsUtf8) {
    Outcome r = Run({"format", "--type", "INT", "--class", "Enum", "--enum", "St\xc3\xb6rung(3)",
                     "--format", "text", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "St\xc3\xb6rung\n");
    // The German host name of the binary format.
    r = Run({"format", "--type", "BYTE", "--format", "Bin\xc3\xa4r", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "00000011\n");
}

TEST_F(ValueCommand, UsageErrors) {
    // Every row is a usage error: a missing or unknown command, option, type, class, format or
    // language; a missing or extra value; a value given to choices; --maxlen outside check, or one
    // that is negative or not a number.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"show", "--type", "INT", "1"},
        {"format", "1"},                                  // no type
        {"format", "--type", "INTEGER", "1"},             // unknown type
        {"format", "--type", "INT", "--class", "x", "1"}, // unknown class
        {"format", "--type", "INT", "--format", "oct", "1"},
        {"format", "--type", "INT", "--lang", "fr", "1"},
        {"format", "--type", "INT"}, // no value
        {"format", "--type", "INT", "1", "2"},
        {"choices", "--type", "INT", "1"},
        {"format", "--type", "INT", "--maxlen", "5", "1"},
        {"check", "--type", "STRING", "--maxlen", "-1", "a"},
        {"check", "--type", "STRING", "--maxlen", "x", "a"},
        {"format", "--type"},
        {"format", "--type", "INT", "--bogus", "1"},
    };
    // A usage error must exit with 2, put the "ridorezo value: " prefix on standard error and
    // leave standard output empty.
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args)
            line += a + " ";
        SCOPED_TRACE(line);
        Outcome r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("ridorezo value: "), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // --help is not an error: it exits 0 and prints the usage text on standard output.
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: ridorezo value format"), std::string::npos);
}

} // namespace
