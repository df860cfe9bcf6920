// `ridorezo xx` and `ridorezo uuid`, run as the program a user runs.
#include "run_tool.h"
#include "test_tmp.h"
#include "wFunctionsXX.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using rztest::Outcome;
using rztest::ReadFile;
using rztest::WriteFile;

// mt19937 yields 32-bit values, and the char cast keeps the low 8 bits. The same seed always gives
// the same bytes.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(rng());
    return s;
}

class XXCommand : public ::testing::Test {
protected:
    // Each test gets its own scratch directory, which holds the files the test writes and is
    // handed to RunProgram.
    void SetUp() override { dir_ = rztest::ScratchDir(); }

    // Runs `program args...` with standard input from `input`.
    Outcome Spawn(const std::vector<std::string>& words, const std::string& input) {
        return rztest::RunProgram(words, dir_, input);
    }

    Outcome Run(const std::vector<std::string>& args, const std::string& input = "") {
        // RIDOREZO_TOOL is the program path, and the test's arguments follow it as the remaining
        // words.
        std::vector<std::string> words = {RIDOREZO_TOOL};
        words.insert(words.end(), args.begin(), args.end());
        return Spawn(words, input);
    }

    fs::path dir_;
};

TEST_F(XXCommand, EncodesTheWorkedExamples) {
    const struct {
        std::string data;
        std::string text;
    } cases[] = {{"abc", "+K++mk7x\n"}, {"ab", "+u++mk6\n"}, {"a", "+e++me\n"}, {"", "++++\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        // The same text must come whether the data arrives on standard input or from a named file.
        const Outcome fromStdin = Run({"xx", "encode"}, c.data);
        EXPECT_EQ(fromStdin.exitCode, 0) << fromStdin.err;
        EXPECT_EQ(fromStdin.out, c.text);
        WriteFile(dir_ / "data", c.data);
        const Outcome fromFile = Run({"xx", "encode", (dir_ / "data").string()});
        EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
        EXPECT_EQ(fromFile.out, c.text);
    }
}

TEST_F(XXCommand, DecodeGivesTheBytesBack) {
    // Sizes around the group and the 24-bit block limits; the last needs two
    // blocks.
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3},
                          std::size_t{256}, std::size_t{0xFFFFFF}, std::size_t{0xFFFFFF + 5}}) {
        SCOPED_TRACE(n);
        const std::string data = RandomBytes(n, static_cast<unsigned>(n));
        const Outcome encoded = Run({"xx", "encode"}, data);
        ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
        const std::size_t lines =
            static_cast<std::size_t>(std::count(encoded.out.begin(), encoded.out.end(), '\n'));
        EXPECT_EQ(lines, n > 0xFFFFFF ? 2u : 1u);
        WriteFile(dir_ / "text", encoded.out);
        const Outcome decoded = Run({"xx", "decode", (dir_ / "text").string()});
        ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
        // Comparing with == keeps the failure message to the decoded size instead of megabytes of
        // binary.
        EXPECT_TRUE(decoded.out == data) << "decoded " << decoded.out.size() << " bytes";
    }
}

TEST_F(XXCommand, OutputIsTheTextOfXXEncode) {
    // The command makes its text in pieces of 3 * 65536 bytes; the result
    // must be the library's text of the whole block, one line per block.
    for (std::size_t n :
         {std::size_t{3 * 65536 - 1}, std::size_t{3 * 65536}, std::size_t{3 * 65536 + 1},
          std::size_t{1000001}, std::size_t{0xFFFFFF}, std::size_t{0xFFFFFF + 2}}) {
        SCOPED_TRACE(n);
        const std::string data = RandomBytes(n, static_cast<unsigned>(n + 1));
        std::string expected;
        // The expected output is built from blocks of 0xFFFFFF bytes, or whatever tail remains.
        // For example, 0xFFFFFF + 2 bytes gives one block of 0xFFFFFF and one of 2, each encoded
        // by the library on its own.
        for (std::size_t at = 0; at < n; at += 0xFFFFFF) {
            const std::size_t block = std::min<std::size_t>(0xFFFFFF, n - at);
            unsigned int textSize = 0;
            char* text =
                wFunctions::XXEncode(data.data() + at, static_cast<unsigned int>(block), &textSize);
            ASSERT_NE(text, nullptr);
            // textSize counts the terminating NUL, so the first textSize - 1 characters are the
            // text.
            expected.append(text, textSize - 1);
            expected += '\n';
            // The library's text buffer is released with std::free.
            std::free(text);
        }
        WriteFile(dir_ / "data", data);
        const Outcome fromFile = Run({"xx", "encode", (dir_ / "data").string()});
        ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
        EXPECT_TRUE(fromFile.out == expected);
        // Standard input must give the same lines as the file, even though it is read in pieces.
        const Outcome fromStdin = Run({"xx", "encode"}, data);
        EXPECT_TRUE(fromStdin.out == expected);
    }
}

TEST_F(XXCommand, EncodePipedIntoDecodeGivesTheInputBack) {
    // The tail bytes are NUL, newline, carriage return and 0xFF, which a line-oriented pipeline
    // could alter. The decoded file must still match byte for byte.
    const std::string data = RandomBytes(100000, 9) + std::string("\0\n\r\xFF", 4);
    WriteFile(dir_ / "in", data);
    const std::string tool = RIDOREZO_TOOL;
    const std::string script = "'" + tool + "' xx encode < '" + (dir_ / "in").string() + "' | '" +
                               tool + "' xx decode > '" + (dir_ / "out").string() + "'";
    // /bin/sh joins the two commands with a pipe, so decode reads encode's output directly. Each
    // path and the tool are single-quoted in the script.
    const Outcome outcome = Spawn({"/bin/sh", "-c", script}, "");
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_TRUE(ReadFile(dir_ / "out") == data);
}

TEST_F(XXCommand, DecodeAcceptsCarriageReturnsAndEmptyLines) {
    // The lines are: an empty one, "abc" with a carriage return before its newline, another empty
    // one, "ab", the empty block "++++" which adds nothing, and "a" with no final newline. Joined,
    // they give "abcaba".
    const Outcome outcome = Run({"xx", "decode"}, "\n+K++mk7x\r\n\n+u++mk6\n++++\n+e++me");
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "abcaba");
}

TEST_F(XXCommand, DecodeRefusesDamagedText) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"+K++mk7\n", "ends before its block"},  {"+K++mk7xz\n", "characters after the end"},
        {"++++z\n", "characters after the end"}, {"+K++mk=x\n", "not XX text"},
        {"=K++mk7x\n", "not XX text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome outcome = Run({"xx", "decode"}, c.text);
        // Damaged data ends with exit code 1 and a message on standard error naming the kind of
        // damage.
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

TEST_F(XXCommand, DecodeFindsDamageBeyondTheFirstPiece) {
    // 500000 bytes are more than the 3 * 65536 bytes the command handles at a time, so the text is
    // read in several pieces. Each kind of damage is placed past the first piece.
    const Outcome encoded = Run({"xx", "encode"}, RandomBytes(500000, 17));
    ASSERT_EQ(encoded.exitCode, 0);
    // The last 10 text characters and the newline are dropped, then a newline is put back. The
    // line therefore ends before its block does.
    std::string cut = encoded.out.substr(0, encoded.out.size() - 11) + "\n";
    std::string broken = encoded.out;
    broken[300000] = '=';
    std::string nul = encoded.out;
    // A NUL inside the text must count as an invalid character, not as the end of the text.
    nul[400000] = '\0';
    const struct {
        std::string text;
        const char* message;
    } cases[] = {{cut, "ends before its block"}, {broken, "not XX text"}, {nul, "not XX text"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Outcome outcome = Run({"xx", "decode"}, c.text);
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
    }
}

TEST_F(XXCommand, UsageErrors) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"xx"},
                                                                  {"xx", "frob"},
                                                                  {"xx", "encode", "a", "b"},
                                                                  {"uuid"},
                                                                  {"uuid", "pack"},
                                                                  {"uuid", "frob", "x"}}) {
        const Outcome outcome = Run(args);
        // A wrong command line gives exit code 2 and "usage:" on standard error.
        EXPECT_EQ(outcome.exitCode, 2) << args.size();
        EXPECT_NE(outcome.err.find("usage:"), std::string::npos);
    }
    // A file that cannot be opened is a failure at run time, exit code 1, not a usage error.
    const Outcome missing = Run({"xx", "encode", (dir_ / "nonexistent").string()});
    EXPECT_EQ(missing.exitCode, 1);
}

TEST_F(XXCommand, UuidPacksAndUnpacks) {
    const struct {
        const char* guid;
        const char* packed;
    } cases[] = {
        {"{00000000-0000-0000-0000-000000000000}", "++++++++++++++++++++++"},
        {"{00000000-0000-0000-0000-000000000010}", "++++++++++++++++++++-+"},
        {"{00636261-0000-0000-0000-000000000000}", "mk7x++++++++++++++++++"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guid);
        // Pack prints the 22 characters plus a newline. Unpack prints the GUID in braces.
        const Outcome packed = Run({"uuid", "pack", c.guid});
        EXPECT_EQ(packed.exitCode, 0) << packed.err;
        EXPECT_EQ(packed.out, std::string(c.packed) + "\n");
        const Outcome unpacked = Run({"uuid", "unpack", c.packed});
        EXPECT_EQ(unpacked.exitCode, 0) << unpacked.err;
        EXPECT_EQ(unpacked.out, std::string(c.guid) + "\n");
    }
    // Without braces, lower-case digits: the same packing.
    const Outcome bare = Run({"uuid", "pack", "d2545197-fb39-11d3-85a7-0050046a30de"});
    const Outcome braced = Run({"uuid", "pack", "{D2545197-FB39-11D3-85A7-0050046A30DE}"});
    EXPECT_EQ(bare.exitCode, 0);
    EXPECT_EQ(bare.out, braced.out);
    // substr(0, 22) drops the newline. Unpack prints upper-case hex in braces, whichever form was
    // packed.
    const Outcome back = Run({"uuid", "unpack", braced.out.substr(0, 22)});
    EXPECT_EQ(back.out, "{D2545197-FB39-11D3-85A7-0050046A30DE}\n");
}

TEST_F(XXCommand, UuidRefusesBadInput) {
    // A text with an invalid character, one that is too short (3 characters) and one that is too
    // long (23 characters) are each usage errors. So is a text that is not a GUID.
    for (const char* text : {"++++++++++++++++++++-=", "+++", "+++++++++++++++++++++++"}) {
        const Outcome outcome = Run({"uuid", "unpack", text});
        EXPECT_EQ(outcome.exitCode, 2) << text;
    }
    const Outcome outcome = Run({"uuid", "pack", "{not-a-guid}"});
    EXPECT_EQ(outcome.exitCode, 2);
}

} // namespace
