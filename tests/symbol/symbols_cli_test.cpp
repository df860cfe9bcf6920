// `ridorezo symbols`, run as the program a user runs.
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
using rztest::WriteFile;

const std::string kSampleDir = RIDOREZO6_SAMPLES_DIR;
const std::string kAnsiSample = kSampleDir + "/anlage_cp1252.txt";
const std::string kWideSample = kSampleDir + "/anlage_utf16le.txt";

// Fixture that gives each test its own scratch directory, which `Run` uses as the working
// directory of the tool.
class SymbolsCommand : public ::testing::Test {
protected:
    void SetUp() override { dir_ = rztest::ScratchDir(); }

    // Puts the tool path and the "symbols" subcommand in front of the test's arguments, so a test
    // passes only options and files. It runs the program in `dir_` and returns the exit code with
    // the captured standard output and error text.
    Outcome Run(const std::vector<std::string>& args) {
        std::vector<std::string> words = {RIDOREZO_TOOL, "symbols"};
        words.insert(words.end(), args.begin(), args.end());
        return rztest::RunProgram(std::move(words), dir_);
    }

    fs::path dir_;
};

} // namespace

// By default the list is printed as a grid with German headings and a closing count line. The
// expectations cover the headings, the indentation of members under their structure, a formatted
// address, a full array path, an umlaut converted to UTF-8 and the German count word.
TEST_F(SymbolsCommand, PrintsTheSampleAsAGrid) {
    Outcome r = Run({kAnsiSample});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Name"), std::string::npos);
    EXPECT_NE(r.out.find("E/A-Adresse"), std::string::npos);
    // A member indented under its structure, with its father.
    EXPECT_NE(r.out.find("\n  rGeschwindigkeit"), std::string::npos);
    EXPECT_NE(r.out.find("stAntrieb"), std::string::npos);
    EXPECT_NE(r.out.find("PIW 256"), std::string::npos);
    EXPECT_NE(r.out.find("astAchsen.astAchsen[1].arNocken"), std::string::npos);
    EXPECT_NE(r.out.find("12-30-7-0-42-"), std::string::npos);
    // Umlauts reach the terminal as UTF-8.
    EXPECT_NE(r.out.find("F\xc3\xb6rderband 1"), std::string::npos);
    EXPECT_NE(r.out.find(" Symbole\n"), std::string::npos);

    // "--lang en" changes the headings and the count word to English. Only those texts are checked
    // here, not the data rows.
    Outcome en = Run({"--lang", "en", kAnsiSample});
    ASSERT_EQ(en.exitCode, 0) << en.err;
    EXPECT_NE(en.out.find("IO address"), std::string::npos);
    EXPECT_NE(en.out.find(" symbols\n"), std::string::npos);
}

// The UTF-16LE sample must print exactly the same grid as the 8-bit sample, so the encoding of the
// input never shows in the output.
TEST_F(SymbolsCommand, SixteenBitInputGivesTheSameGrid) {
    Outcome a = Run({kAnsiSample});
    Outcome w = Run({kWideSample});
    ASSERT_EQ(w.exitCode, 0) << w.err;
    EXPECT_EQ(a.out, w.out);

    // Without a byte-order mark, zero bytes tell 16-bit text.
    std::string bytes = ReadFile(kWideSample).substr(2);
    WriteFile(dir_ / "nobom.txt", bytes);
    Outcome n = Run({(dir_ / "nobom.txt").string()});
    ASSERT_EQ(n.exitCode, 0) << n.err;
    EXPECT_EQ(a.out, n.out);
}

// "--result" writes the parsed list back out instead of the grid. For both encodings and both
// languages the output must equal the input file byte for byte, so the language changes only the
// grid and the input's encoding is kept.
TEST_F(SymbolsCommand, ResultReproducesTheInputByteForByte) {
    for (const std::string& file : {kAnsiSample, kWideSample}) {
        SCOPED_TRACE(file);
        for (const char* lang : {"de", "en"}) {
            SCOPED_TRACE(lang);
            Outcome r = Run({"--result", "--lang", lang, file});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(r.out == ReadFile(file));
        }
    }
    // With "--output" the result goes only to the named file, and standard output stays empty.
    const fs::path out = dir_ / "copy.txt";
    Outcome r = Run({"--result", "--output", out.string(), kAnsiSample});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(ReadFile(out) == ReadFile(kAnsiSample));
}

// Every "\v" separator is replaced by ";" to build a semicolon-separated copy. "--result" must
// then give back the original text with "\v", which shows that the input separator is not kept in
// the output.
TEST_F(SymbolsCommand, SemicolonSeparatedInputIsRewrittenWithV) {
    std::string text = ReadFile(kAnsiSample);
    std::string semi = text;
    for (char& c : semi)
        if (c == '\v')
            c = ';';
    // The sample has no ";" of its own, so the list reads the same.
    ASSERT_EQ(text.find(';'), std::string::npos);
    WriteFile(dir_ / "semi.txt", semi);
    Outcome r = Run({"--result", (dir_ / "semi.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out == text);
}

// An empty file is a valid list of zero symbols: exit code 0 and a count of 0.
TEST_F(SymbolsCommand, EmptyFileIsAnEmptyList) {
    WriteFile(dir_ / "empty.txt", "");
    Outcome r = Run({(dir_ / "empty.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("0 Symbole"), std::string::npos);
}

// Each bad input must exit with code 1, print a message naming the fault on standard error and
// print nothing to standard output. The cases follow the record rules: attributes split by "\v",
// each record ended by "\r", no more than 32 attributes, and 16-bit text that must have an even
// length, no zero character and only characters the code page can represent. The 8-bit "a\0b"
// reports an odd number of bytes, because a zero byte makes the tool read the file as 16-bit text.
TEST_F(SymbolsCommand, MalformedInputIsRefusedWithAMessage) {
    const std::string sample = ReadFile(kAnsiSample);
    // Twenty-six separators and a "\r" make an accepted record, as the next test shows, so the
    // broken text that follows it is reported as "record 2".
    const std::string record26 = std::string(26, '\v') + "\r";
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"plain text", "Hallo Welt\n", "ends after 0 attributes"},
        {"last record end missing", sample.substr(0, sample.size() - 1),
         "not ended by a carriage return"},
        {"cut inside an attribute", sample.substr(0, sample.find('\v', sample.size() / 2) + 3),
         "ends after"},
        {"missing record end", std::string(32, '\v'), "not ended by a carriage return"},
        {"too few attributes", std::string(20, '\v') + "\r", "ends after"},
        {"text after the last attribute", std::string(32, '\v') + "x\r", "after its 32nd"},
        {"33 attributes", std::string(33, '\v') + "\r", "after its 32nd"},
        {"second record broken", record26 + "abc\r", "record 2"},
        {"odd 16-bit", std::string("\xFF\xFE\x41", 3), "odd number of bytes"},
        {"zero byte", std::string("a\0b", 3), "odd number of bytes"},
        {"16-bit zero character", std::string("\xFF\xFE\x41\x00\x00\x00", 6), "zero character"},
        {"not in the code page", std::string("\xFF\xFE\x2D\x4E", 4), "cannot represent"},
        {"lone surrogate", std::string("\xFF\xFE\x00\xD8", 4), "cannot represent"},
    };
    // The same "bad.txt" is overwritten for each case, so every run sees only that case's bytes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(dir_ / "bad.txt", c.bytes);
        Outcome r = Run({(dir_ / "bad.txt").string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

// Records with only 26 separators are accepted because the positions after them are optional. Two
// such records count as 2 symbols.
TEST_F(SymbolsCommand, RecordsWithOptionalPositionsMissingAreAccepted) {
    const std::string record26 = std::string(26, '\v') + "\r";
    WriteFile(dir_ / "short.txt", record26 + record26);
    Outcome r = Run({(dir_ / "short.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("2 Symbole"), std::string::npos);
}

// Each of these command lines must exit with code 2 and print the usage on standard error. The
// cases are: no file, "--lang" or "--output" without a value, an unknown language, an unknown
// option, and two files.
TEST_F(SymbolsCommand, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--lang"},
        {"--lang", "fr", kAnsiSample},
        {"--bogus", kAnsiSample},
        {kAnsiSample, kAnsiSample},
        {"--output"},
    };
    for (const auto& args : cases) {
        Outcome r = Run(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("usage: ridorezo symbols"), std::string::npos);
    }
    // A file that cannot be read is an input error with exit code 1, not a usage error.
    Outcome missing = Run({(dir_ / "does-not-exist.txt").string()});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("cannot read"), std::string::npos);

    // "--help" prints the usage on standard output and exits with 0.
    Outcome help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: ridorezo symbols"), std::string::npos);
}
