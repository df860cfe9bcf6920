// CLineLexer: every ParseLine form, NextLine, the settings stack, copies and
// the forbidden-character functions.
#include "CLineLexer.h"

#include "test_tmp.h"

#include "winplat/com.h"
#include "winplat/stream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using winplat::ComPtr;
using Key = CLineLexer::KeyIdent;

// ParseLine's status codes under short names; positive results are codes taken from the keyword
// table, such as kKeys' 1 and 2.
constexpr int kEmpty = CLineLexer::LexEmptyLine;
constexpr int kComment = CLineLexer::LexComment;
constexpr int kUnknown = CLineLexer::LexUnknownKey;
constexpr int kEnd = CLineLexer::LexEndOfInput;
constexpr int kNoSeparator = CLineLexer::LexNoSeparator;

// Each keyword includes its '=', so the value begins right after the match; entries are in
// ascending byte order like every table in this file.
const Key kKeys[] = {{"A=", 1}, {"B=", 2}};

// Exposes the lexer's fields to check its buffer.
class ProbeLexer : public CLineLexer {
public:
    using CLineLexer::CLineLexer;
    // Size and Buffer read the protected bufferSize and line fields, so tests can check
    // terminators and that copies do not share storage.
    std::uint32_t Size() const { return bufferSize; }
    const char* Buffer() const { return line; }
    // Calls the protected FindToken directly, so a lookup is checked without reading a line;
    // position is written only on a match.
    int FindTokenFor(const char* text, int& position, const KeyIdent* table, int count) const {
        return FindToken(text, position, table, count);
    }
};

// Builds an HGLOBAL-backed IStream holding the content; TRUE lets the stream free that memory on
// its final release.
ComPtr<IStream> MemoryStream(const std::string& content) {
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    ULONG written = 0;
    stream->Write(content.data(), static_cast<ULONG>(content.size()), &written);
    LARGE_INTEGER zero{};
    // Rewinds to offset 0 because Write left the position at the end, where the first ParseLine
    // would find no data.
    stream->Seek(zero, STREAM_SEEK_SET, nullptr);
    return stream;
}

// Reports the current offset by seeking zero bytes from the current position, which moves nothing.
ULONGLONG Position(IStream* stream) {
    LARGE_INTEGER zero{};
    ULARGE_INTEGER pos{};
    stream->Seek(zero, STREAM_SEEK_CUR, &pos);
    return pos.QuadPart;
}

// --- Every form against the same input ---------------------------------------

// The lines of the input and what each form reports for them.
const char kInput[] = "B=xyz\nC=1\n#A=1\n\nA=5\nA=\nA=last";

// One step of a form's expectation: the code ParseLine must return and, optionally, the value it
// must leave.
struct Expected {
    int code;
    const char* value; // checked when not null
};

// Reads with one form until its end code (at most 20 lines).
using Reader = std::function<int(CLineLexer&)>;

// A named way to feed kInput to the lexer: open builds the source and returns a reader over it,
// and expected lists one result per call.
struct Form {
    const char* name;
    std::function<Reader(const std::string& input)> open;
    std::vector<Expected> expected;
};

// The seven lines give key 2 with "xyz", unknown "C=1", comment, empty, key 1 with "5", key 1 with
// an empty value, then lastLine for "A=last"; the end code is expected twice to show it repeats.
std::vector<Expected> StreamExpectation(int lastLine, int endCode) {
    return {{2, "xyz"}, {kUnknown, nullptr}, {kComment, nullptr}, {kEmpty, nullptr}, {1, "5"},
            {1, ""},    {lastLine, nullptr}, {endCode, nullptr},  {endCode, nullptr}};
}

TEST(LineLexerForms, EveryFormReadsTheSameInput) {
    const std::string dir = rztest::ScratchDir().string();
    std::vector<Form> forms;
    forms.push_back({"istream",
                     [](const std::string& input) -> Reader {
                         // The stringbuf is shared with the reader so it outlives open; the
                         // istream only borrows it.
                         auto buf = std::make_shared<std::stringbuf>(input);
                         auto in = std::make_shared<std::istream>(buf.get());
                         return [buf, in](CLineLexer& lx) {
                             return lx.ParseLine(*in, kKeys, 2, '\n');
                         };
                     },
                     StreamExpectation(1, -1)});
    forms.push_back({"ifstream",
                     [dir](const std::string& input) -> Reader {
                         const std::string file = dir + "/input.txt";
                         // The temporary ofstream writes and closes the scratch file before the
                         // ifstream opens it.
                         std::ofstream(file, std::ios::binary) << input;
                         auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
                         return [in](CLineLexer& lx) { return lx.ParseLine(*in, kKeys, 2, '\n'); };
                     },
                     StreamExpectation(1, -1)});
    forms.push_back({"stringstream",
                     [](const std::string& input) -> Reader {
                         auto in = std::make_shared<std::stringstream>(input);
                         return [in](CLineLexer& lx) { return lx.ParseLine(*in, kKeys, 2, '\n'); };
                     },
                     StreamExpectation(1, kEnd)});
    forms.push_back({"istringstream",
                     [](const std::string& input) -> Reader {
                         auto in = std::make_shared<std::istringstream>(input);
                         return [in](CLineLexer& lx) { return lx.ParseLine(*in, kKeys, 2, '\n'); };
                     },
                     StreamExpectation(1, kEnd)});
    forms.push_back({"IStream",
                     [](const std::string& input) -> Reader {
                         // The stream itself carries the read position from one call to the next.
                         auto stream = MemoryStream(input);
                         return [stream](CLineLexer& lx) {
                             return lx.ParseLine(stream.Get(), kKeys, 2, '\n');
                         };
                     },
                     // The last line has no line feed.
                     StreamExpectation(kNoSeparator, kEnd)});
    forms.push_back({"given text, line by line",
                     [](const std::string& input) -> Reader {
                         // Splits at each line feed by hand; the last piece, "A=last", has no line
                         // feed, so find returns npos, substr takes the rest and the loop ends.
                         auto lines = std::make_shared<std::vector<std::string>>();
                         std::string::size_type start = 0;
                         for (;;) {
                             const auto at = input.find('\n', start);
                             lines->push_back(input.substr(start, at - start));
                             if (at == std::string::npos)
                                 break;
                             start = at + 1;
                         }
                         auto next = std::make_shared<std::size_t>(0);
                         return [lines, next](CLineLexer& lx) {
                             const char* text =
                                 *next < lines->size() ? (*lines)[(*next)++].c_str() : "";
                             return lx.ParseLine(text, kKeys, 2);
                         };
                     },
                     // No comment check: "#A=1" is searched like any line;
                     // no end code: an empty text is an empty line.
                     {{2, "xyz"},
                      {kUnknown, nullptr},
                      {kUnknown, nullptr},
                      {kEmpty, nullptr},
                      {1, "5"},
                      {1, ""},
                      {1, "last"},
                      {kEmpty, nullptr}}});

    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        // A fresh lexer for each form, with a 64-byte buffer, larger than any line of kInput.
        CLineLexer lexer(64);
        Reader read = form.open(kInput);
        for (std::size_t i = 0; i < form.expected.size(); ++i) {
            SCOPED_TRACE(i);
            const int code = read(lexer);
            EXPECT_EQ(code, form.expected[i].code);
            // The value is compared only when the code matched, so a wrong code does not also
            // report a misleading value.
            if (form.expected[i].value && code == form.expected[i].code) {
                EXPECT_STREQ(lexer.Value(), form.expected[i].value);
            }
        }
    }
}

TEST(LineLexerForms, OneArgumentFormsUseTheCurrentSettings) {
    // Separator ';' for the standard stream forms; the IStream form always
    // splits at the line feed.
    const std::string input = "A=1;B=2\nA=3;";
    {
        // The constructor's table and separator become the current settings that the one-argument
        // ParseLine calls below use.
        CLineLexer lexer(64, kKeys, 2, ';');
        std::stringstream in(input);
        EXPECT_EQ(lexer.ParseLine(in), 1);
        EXPECT_STREQ(lexer.Value(), "1");
        EXPECT_EQ(lexer.ParseLine(in), 2);
        // With ';' as separator the second segment runs across the line feed up to the final ';',
        // so the value holds "2", a line feed and "A=3".
        EXPECT_STREQ(lexer.Value(), "2\nA=3");
        EXPECT_EQ(lexer.ParseLine(in), kEnd);
    }
    {
        CLineLexer lexer(64, kKeys, 2, ';');
        std::istringstream in(input);
        // The istringstream is read once and then left; the plain istream over its own stringbuf
        // starts from the beginning and returns 1, 2, then -1.
        EXPECT_EQ(lexer.ParseLine(in), 1);
        std::stringbuf buf(input);
        std::istream plain(&buf);
        EXPECT_EQ(lexer.ParseLine(plain), 1);
        EXPECT_EQ(lexer.ParseLine(plain), 2);
        EXPECT_EQ(lexer.ParseLine(plain), -1);
    }
    {
        CLineLexer lexer(64, kKeys, 2, ';');
        auto stream = MemoryStream(input);
        // The IStream form splits at the line feed despite the ';' setting, so the first value is
        // the whole "1;B=2".
        EXPECT_EQ(lexer.ParseLine(stream.Get()), 1);
        EXPECT_STREQ(lexer.Value(), "1;B=2");
        // "A=3;" has no line feed after it, so it is reported as kNoSeparator, and the next call
        // finds the end.
        EXPECT_EQ(lexer.ParseLine(stream.Get()), kNoSeparator);
        EXPECT_EQ(lexer.ParseLine(stream.Get()), kEnd);
    }
    {
        CLineLexer lexer(64, kKeys, 2, ';');
        // The text form takes the whole string as the line, so only the table setting matters
        // here.
        EXPECT_EQ(lexer.ParseLine("B=q"), 2);
        EXPECT_STREQ(lexer.Value(), "q");
    }
}

// --- Keyword search -----------------------------------------------------------

TEST(LineLexerKeywords, ClassifiesByTheTable) {
    const Key one[] = {{"X=", 5}};
    // "A" precedes "AB" and is a prefix of it, so a line starting "AB" matches "A" and its value
    // keeps the "B", as a case below checks.
    const Key prefix[] = {{"A", 1}, {"AB", 2}};
    // Sorted by signed bytes: 0xC4 (-60) and 0xFF (-1) come before ASCII.
    const Key highBytes[] = {{"\xC4X=", 7}, {"\xFF", 8}, {"A=", 1}, {"B=", 2}};
    // Each case parses one line and names its table, the entry count passed, the expected code
    // and, if not null, the expected value.
    const struct {
        const char* name;
        const Key* keys;
        int count;
        const char* line;
        int code;
        const char* value;
    } cases[] = {
        {"found", kKeys, 2, "B=xyz", 2, "xyz"},
        {"unknown", kKeys, 2, "C=1", kUnknown, nullptr},
        {"comment", kKeys, 2, "#A=1", kComment, nullptr},
        {"keyword is the whole line", kKeys, 2, "A=", 1, ""},
        {"line shorter than keyword", kKeys, 2, "A", kUnknown, nullptr},
        {"one entry, found", one, 1, "X=1", 5, "1"},
        {"one entry, before it", one, 1, "A=1", kUnknown, nullptr},
        {"one entry, after it", one, 1, "Y=1", kUnknown, nullptr},
        {"count 0", kKeys, 0, "A=1", kUnknown, nullptr},
        {"no table", nullptr, 3, "A=1", kUnknown, nullptr},
        {"count 0, comment", kKeys, 0, "#", kComment, nullptr},
        {"shorter keyword hides longer", prefix, 2, "AB=3", 1, "B=3"},
        {"high byte first", highBytes, 4, "\xC4X=9", 7, "9"},
        {"second high byte", highBytes, 4,
         "\xFF"
         "abc",
         8, "abc"},
        {"ASCII after high bytes", highBytes, 4, "B=2", 2, "2"},
        {"high byte unknown", highBytes, 4, "\xC5X=9", kUnknown, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLineLexer lexer(32);
        // A line feed is appended, so each line ends with the separator the call passes.
        std::stringstream in(std::string(c.line) + "\n");
        EXPECT_EQ(lexer.ParseLine(in, c.keys, c.count, '\n'), c.code);
        if (c.value) {
            EXPECT_STREQ(lexer.Value(), c.value);
        }
    }
}

TEST(LineLexerKeywords, BinarySearchFindsEveryEntryOfALargeTable) {
    std::vector<std::string> words;
    // 57 keywords, K100= to K156=, already ascending because all have three digits, with codes 10
    // to 66.
    for (int i = 0; i < 57; ++i)
        words.push_back("K" + std::to_string(100 + i) + "=");
    std::vector<Key> table;
    for (std::size_t i = 0; i < words.size(); ++i)
        table.push_back({words[i].c_str(), static_cast<std::int32_t>(i + 10)});
    ProbeLexer lexer(32);
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string line = words[i] + "v";
        int position = -1;
        EXPECT_EQ(lexer.FindTokenFor(line.c_str(), position, table.data(),
                                     static_cast<int>(table.size())),
                  static_cast<int>(i + 10))
            << line;
        // Position 5 is the keyword's length, the offset where the value "v" begins.
        EXPECT_EQ(position, 5);
    }
    // Misses on every side: before the first entry, after the last, before and after the whole K
    // range, a prefix of every key, and an empty text.
    for (const char* missing : {"K099=", "K157=", "J", "L", "K1", ""}) {
        int position = -1;
        EXPECT_EQ(
            lexer.FindTokenFor(missing, position, table.data(), static_cast<int>(table.size())),
            kUnknown)
            << missing;
        EXPECT_EQ(position, -1) << "position untouched";
    }
}

// --- Lines that do not fit ------------------------------------------------------

TEST(LineLexerLimits, IStreamLineMustFitWithItsSeparator) {
    // An 8-byte buffer: "A=12345" plus its line feed fills it exactly, the largest IStream line it
    // accepts.
    CLineLexer lexer(8, kKeys, 2, '\n');
    auto stream = MemoryStream("A=12345\nA=123456\nB=1\n");
    EXPECT_EQ(lexer.ParseLine(stream.Get()), 1); // 7 characters and the line feed
    EXPECT_STREQ(lexer.Value(), "12345");
    EXPECT_EQ(Position(stream.Get()), 8u);
    // "A=123456" uses all 8 bytes without reaching its line feed, so the line is refused.
    EXPECT_EQ(lexer.ParseLine(stream.Get()), kNoSeparator);
    // Offset 16 is 8 bytes for the first line plus the 8 bytes read for the second, which are not
    // given back.
    EXPECT_EQ(Position(stream.Get()), 16u) << "stays after the bytes read";
}

TEST(LineLexerLimits, IStreamIsLeftJustAfterEachSeparator) {
    CLineLexer lexer(64, kKeys, 2, '\n');
    auto stream = MemoryStream("A=1\n\nB=22\n#\n");
    // Offsets just past each line feed: "A=1" ends at 4, the empty line at 5, "B=22" at 10 and "#"
    // at 12.
    const ULONGLONG after[] = {4, 5, 10, 12};
    for (ULONGLONG pos : after) {
        lexer.ParseLine(stream.Get());
        EXPECT_EQ(Position(stream.Get()), pos);
    }
    EXPECT_EQ(lexer.ParseLine(stream.Get()), kEnd);
    // A null stream is reported as the end of input.
    EXPECT_EQ(lexer.ParseLine(static_cast<IStream*>(nullptr)), kEnd);
}

TEST(LineLexerLimits, StandardStreamFollowsGetlineForLongLines) {
    // At most bufferSize - 1 characters are stored; a longer line puts the
    // stream in its failed state and the next read finds the end.
    CLineLexer lexer(8, kKeys, 2, '\n');
    // getline with room for 7 characters stores "A=12345", whose value is "12345"; the rest of the
    // line sets failbit, so "B=1" is never read.
    std::stringstream in("A=123456789\nB=1\n");
    EXPECT_EQ(lexer.ParseLine(in), 1);
    EXPECT_STREQ(lexer.Value(), "12345");
    EXPECT_EQ(lexer.ParseLine(in), kEnd);
}

TEST(LineLexerLimits, BufferInvariantsFromConstruction) {
    // For every size, including 0, the buffer has size plus one bytes, with a terminator at index
    // 0 and at index size, and no value exists before a parse.
    for (std::uint32_t size : {0u, 1u, 2u, 256u}) {
        SCOPED_TRACE(size);
        ProbeLexer lexer(size, kKeys, 2, '\n');
        EXPECT_EQ(lexer.Size(), size);
        EXPECT_EQ(lexer.Buffer()[0], '\0');
        EXPECT_EQ(lexer.Buffer()[size], '\0');
        EXPECT_EQ(lexer.Value(), nullptr);
    }
    // A buffer of no characters holds no line.
    ProbeLexer empty(0, kKeys, 2, '\n');
    std::stringstream in("A=1\n");
    // A buffer of size 0 turns away every form: each returns the end code or null and leaves the
    // buffer empty.
    EXPECT_EQ(empty.ParseLine(in), kEnd);
    auto stream = MemoryStream("A=1\n");
    EXPECT_EQ(empty.ParseLine(stream.Get()), kEnd);
    EXPECT_EQ(empty.NextLine("a;b", ';'), nullptr);
    EXPECT_EQ(empty.Buffer()[0], '\0');
}

// --- RepeatLine and the settings stack -----------------------------------------

const Key kOther[] = {{"B=x", 20}};

TEST(LineLexerSettings, RepeatWithOtherKeywordsThenReadOn) {
    CLineLexer lexer(64, kKeys, 2, '\n');
    std::stringstream in("B=xyz\nA=1\n");
    EXPECT_EQ(lexer.ParseLine(in), 2);
    // RepeatLine marks the buffered "B=xyz" to be parsed again by the next ParseLine instead of
    // reading the stream.
    lexer.RepeatLine();
    lexer.PushSettings(kOther, 1, '\n');
    // "B=x" is kOther's keyword, so the value is what follows it, "yz".
    EXPECT_EQ(lexer.ParseLine(in), 20); // the same line, the other table
    EXPECT_STREQ(lexer.Value(), "yz");
    EXPECT_EQ(lexer.ParseLine(in), kUnknown); // "A=1", read with the other table
    lexer.PopSettings();
    // After the pop restores kKeys, the repeat makes "A=1" parse again, now as code 1, before the
    // end is reached.
    lexer.RepeatLine();
    EXPECT_EQ(lexer.ParseLine(in), 1);
    EXPECT_EQ(lexer.ParseLine(in), kEnd);
}

TEST(LineLexerSettings, RepeatWorksForTheIStreamForm) {
    CLineLexer lexer(64, kKeys, 2, '\n');
    auto stream = MemoryStream("B=xyz\nA=1\n");
    EXPECT_EQ(lexer.ParseLine(stream.Get()), 2);
    lexer.RepeatLine();
    EXPECT_EQ(lexer.ParseLine(stream.Get(), kOther, 1, '\n'), 20);
    // Offset 6 lies just past "B=xyz" and its line feed: the repeated parse read nothing from the
    // stream.
    EXPECT_EQ(Position(stream.Get()), 6u);
    EXPECT_EQ(lexer.ParseLine(stream.Get()), 1);
}

TEST(LineLexerSettings, GivenTextAndNextLineLeaveRepeatAlone) {
    CLineLexer lexer(64, kKeys, 2, '\n');
    std::stringstream in("B=xyz\nA=1\n");
    EXPECT_EQ(lexer.ParseLine(in), 2);
    lexer.RepeatLine();
    const char* text = "A=9";
    // The text form parses the given string in place and does not use the buffer, so the pending
    // repeat is kept.
    EXPECT_EQ(lexer.ParseLine(text), 1);
    EXPECT_EQ(lexer.Value(), text + 2) << "the value points into the given text";
    // The repeat is still pending: the buffer's line "B=xyz" comes again.
    EXPECT_EQ(lexer.ParseLine(in), 2);
    EXPECT_STREQ(lexer.Value(), "xyz");
    EXPECT_EQ(lexer.ParseLine(in), 1);
}

TEST(LineLexerSettings, PushAndPopNestAndAnEmptyStackIsHarmless) {
    const Key third[] = {{"C=", 3}};
    CLineLexer lexer(64, kKeys, 2, ';');
    // Popping with nothing pushed keeps the constructor's table and ';' separator.
    lexer.PopSettings(); // empty: nothing changes
    EXPECT_EQ(lexer.ParseLine("A=1"), 1);
    std::stringstream in1("A=1;B=2");
    EXPECT_EQ(lexer.ParseLine(in1), 1);
    EXPECT_STREQ(lexer.Value(), "1") << "separator unchanged";

    lexer.PushSettings(kOther, 1, '\n');
    // Two pushes stack up; each pop below restores the settings pushed before, down to the
    // constructor's at the bottom.
    lexer.PushSettings(third, 1, ',');
    EXPECT_EQ(lexer.ParseLine("C=1"), 3);
    lexer.PopSettings();
    EXPECT_EQ(lexer.ParseLine("B=x1"), 20);
    EXPECT_EQ(lexer.ParseLine("C=1"), kUnknown);
    lexer.PopSettings();
    EXPECT_EQ(lexer.ParseLine("A=1"), 1);
    // A third pop finds the stack empty and changes nothing, as the ';' split of in2 shows.
    lexer.PopSettings();
    EXPECT_EQ(lexer.ParseLine("B=1"), 2);
    std::stringstream in2("B=1;A=2");
    EXPECT_EQ(lexer.ParseLine(in2), 2);
    EXPECT_STREQ(lexer.Value(), "1");
}

// --- NextLine ---------------------------------------------------------------------

TEST(LineLexerNextLine, SplitsATextInMemory) {
    ProbeLexer lexer(8);
    const char* text = "a;bb;;c";
    // NextLine copies the segment before the separator into the buffer and returns a pointer to
    // that separator; the caller steps past it with at + 1.
    const char* at = lexer.NextLine(text, ';');
    EXPECT_EQ(at, text + 1);
    EXPECT_STREQ(lexer.Buffer(), "a");
    at = lexer.NextLine(at + 1, ';');
    EXPECT_EQ(at, text + 4);
    EXPECT_STREQ(lexer.Buffer(), "bb");
    at = lexer.NextLine(at + 1, ';');
    EXPECT_EQ(at, text + 5) << "a text starting with the separator";
    EXPECT_STREQ(lexer.Buffer(), "");
    at = lexer.NextLine(at + 1, ';');
    EXPECT_EQ(at, nullptr) << "the last segment";
    EXPECT_STREQ(lexer.Buffer(), "c");
}

TEST(LineLexerNextLine, SegmentsThatDoNotFitAndOtherNullResults) {
    // Buffer of 8: segments of up to 6 characters are copied.
    const struct {
        const char* name;
        const char* text;
        char separator;
        bool found;
        const char* buffer; // content afterwards ("old" = unchanged)
    } cases[] = {
        {"6 before separator", "123456;x", ';', true, "123456"},
        {"7 before separator", "1234567;x", ';', false, "old"},
        {"last segment of 6", "123456", ';', false, "123456"},
        {"last segment of 7", "1234567", ';', false, "old"},
        {"empty text", "", ';', false, "old"},
        {"separator 0 is never found", "abc", '\0', false, "abc"},
        {"separator at once", ";abc", ';', true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeLexer lexer(8);
        // "old" marks the buffer, so a case can show that a refused segment leaves it untouched.
        std::strcpy(lexer.Line(), "old");
        const char* at = lexer.NextLine(c.text, c.separator);
        // When found, the result must be the address of the first separator in the text itself.
        EXPECT_EQ(at, c.found ? std::strchr(c.text, c.separator) : nullptr);
        EXPECT_STREQ(lexer.Buffer(), c.buffer);
    }
    ProbeLexer lexer(8);
    // A null text gives null.
    EXPECT_EQ(lexer.NextLine(nullptr, ';'), nullptr);
    ProbeLexer tiny(1);
    EXPECT_EQ(tiny.NextLine(";", ';'), nullptr) << "a buffer of 1 takes no segment";
}

// --- Forbidden characters -----------------------------------------------------------

TEST(LineLexerForbiddenChars, FindsAndCutsAtTheWidenedCharacter) {
    const struct {
        std::u16string text;
        char c;
        bool has;
        std::u16string cut;
    } cases[] = {
        {u"ab;cd;e", ';', true, u"ab"},
        {u"abcde", ';', false, u"abcde"},
        {u";x", ';', true, u""},
        {u"", ';', false, u""},
        // 0xE4 widens to 0xFFE4, not to U+00E4.
        {u"a\u00E4b", '\xE4', false, u"a\u00E4b"},
        {u"a\uFFE4b", '\xE4', true, u"a"},
        {u"x\uFF80", '\x80', true, u"x"},
        {u"x\u0080", '\x80', false, u"x\u0080"},
    };
    for (const auto& c : cases) {
        // The separator byte is shown as unsigned, so 0xE4 appears as 228.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        EXPECT_EQ(CLineLexer::HasForbiddenChars(c.text, c.c), c.has);
        // RemoveForbiddenChars cuts the text at the first match and keeps only what comes before
        // it.
        EXPECT_EQ(CLineLexer::RemoveForbiddenChars(c.text, c.c), c.cut);
    }
}

// --- Copies --------------------------------------------------------------------------

TEST(LineLexerCopy, CopyHasItsOwnBufferWithTheSameLine) {
    auto original = std::make_unique<ProbeLexer>(32, kKeys, 2, '\n');
    std::stringstream in("B=xyz\nA=1\n");
    ASSERT_EQ(original->ParseLine(in), 2);

    // The copy gets a new buffer holding the same line, and its value is placed at the same
    // offset, 2, inside that buffer.
    ProbeLexer copy(*original);
    EXPECT_NE(copy.Buffer(), original->Buffer());
    EXPECT_STREQ(copy.Buffer(), "B=xyz");
    EXPECT_EQ(copy.Value(), copy.Buffer() + 2);
    // The terminator at index 32, the buffer size, exists in the copy too.
    EXPECT_EQ(copy.Buffer()[32], '\0');

    original.reset(); // the copy must not use or free the original's buffer
    EXPECT_STREQ(copy.Value(), "xyz");
    // The copy reads on from the shared stream, which is past the first line, so it gets "A=1".
    EXPECT_EQ(copy.ParseLine(in), 1);
    EXPECT_STREQ(copy.Value(), "1");
}

TEST(LineLexerCopy, ValueInAGivenTextStaysThere) {
    CLineLexer original(32, kKeys, 2, '\n');
    const char* text = "A=77";
    ASSERT_EQ(original.ParseLine(text), 1);
    CLineLexer copy(original);
    // A value pointing into a caller's text is not moved: the copy points at the same characters.
    EXPECT_EQ(copy.Value(), text + 2);
}

TEST(LineLexerCopy, AssignmentReplacesBufferAndSettings) {
    ProbeLexer source(16, kKeys, 2, '\n');
    std::stringstream in("A=abc\n");
    ASSERT_EQ(source.ParseLine(in), 1);
    source.PushSettings(kOther, 1, ';');

    // A smaller 4-byte target must take the source's 16-byte size along with its own new buffer.
    ProbeLexer target(4);
    target = source;
    EXPECT_EQ(target.Size(), 16u);
    EXPECT_NE(target.Buffer(), source.Buffer());
    EXPECT_STREQ(target.Buffer(), "A=abc");
    EXPECT_STREQ(target.Value(), "abc");
    EXPECT_EQ(target.Value(), target.Buffer() + 2);

    // The settings stack is duplicated: popping one leaves the other.
    EXPECT_EQ(target.ParseLine("B=x1"), 20);
    // Popping the target's pushed settings returns it to kKeys while source still has kOther, so
    // the two stacks are separate.
    target.PopSettings();
    EXPECT_EQ(target.ParseLine("A=1"), 1);
    EXPECT_EQ(source.ParseLine("B=x1"), 20);

    ProbeLexer& self = target;
    // Self-assignment through a reference keeps the buffer content and size.
    target = self;
    EXPECT_STREQ(target.Buffer(), "A=abc");
    EXPECT_EQ(target.Size(), 16u);
}

TEST(LineLexerCopy, ChainOfCopiesIsDestroyedCleanly) {
    std::vector<CLineLexer> lexers;
    lexers.emplace_back(8, kKeys, 2, '\n');
    for (int i = 0; i < 5; ++i)
        lexers.push_back(lexers.back()); // copies, also when the vector grows
    std::stringstream in("A=1\n");
    // Only the last copy is used; clear then destroys all six lexers, including the copies made
    // while the vector grew.
    EXPECT_EQ(lexers.back().ParseLine(in), 1);
    lexers.clear();
}

} // namespace
