// CLineLexer on any input: every ParseLine form and NextLine, with repeats
// and settings changes chosen by the input. Every form must come to its end
// code, and Value() must always point into the line or the given text.
#include "CLineLexer.h"

#include "winplat/com.h"
#include "winplat/stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

// Key table for the lexer; "A" and "A=" are both present, so one key is a prefix of another.
const CLineLexer::KeyIdent kKeys[] = {
    {"\xC4\xD6=", 9},
    {"<INSTANCES>=", 3},
    {"<ORIG_INT_VER>=", 5},
    {"<ORIG_VERSION_MAJ>=", 2},
    {"<ORIG_VERSION_MIN>=", 1},
    {"<TMP_FILE>=", 4},
    {"A", 10},
    {"A=", 11},
    {"B=", 12},
};
// Count taken from the array size, so the nine entries give 9 and the count follows any change to
// the table.
constexpr int kKeyCount = sizeof kKeys / sizeof kKeys[0];
// One-entry table that PushSettings swaps in during the mixed loop, so lookups change tables in
// mid-stream.
const CLineLexer::KeyIdent kOther[] = {{"B=x", 20}};

class Probe : public CLineLexer {
public:
    using CLineLexer::CLineLexer;
    // The value lies in the line buffer (or is null before any line).
    void CheckValue() const {
        // A null value means no line has been parsed yet, so there is nothing to bound.
        if (!value)
            return;
        const auto v = reinterpret_cast<std::uintptr_t>(value);
        const auto l = reinterpret_cast<std::uintptr_t>(line);
        // The bound is "greater than", not "greater or equal", because an empty value may point at
        // the terminator at line + bufferSize.
        if (v < l || v - l > bufferSize)
            std::abort();
        // The byte at bufferSize must still be the terminator, so a write past the buffer aborts
        // here.
        if (line[bufferSize] != '\0')
            std::abort();
    }
};

bool IsEnd(int r) {
    // A loop stops on -1 as well as on the two named end codes.
    return r == -1 || r == CLineLexer::LexEndOfInput || r == CLineLexer::LexNoSeparator;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    // A first byte divisible by 4 maps to '\n', so 0x00 gives '\n' and 0x05 stays 0x05; the
    // separator is never NUL.
    const char separator = static_cast<char>(data[0] % 4 == 0 ? '\n' : data[0]);
    // Buffer sizes run from 0 to 63, so a zero-size buffer is tried too.
    const std::uint32_t bufferSize = data[1] % 64;
    const std::uint8_t* choices = data + 2;
    const std::string input(reinterpret_cast<const char*>(data + 2), size - 2);
    std::size_t step = 0;
    // Input bytes are reused cyclically as choices; with empty input every choice is 0, which
    // always picks the first case.
    auto choice = [&]() { return input.empty() ? 0 : choices[step++ % input.size()]; };

    Probe lexer(bufferSize, kKeys, kKeyCount, separator);
    // Every loop is capped, so a lexer that stops advancing cannot hang the run.
    const std::size_t limit = input.size() + 4; // each line takes at least a byte

    {
        std::istringstream in(input);
        for (std::size_t i = 0; i < limit && !IsEnd(lexer.ParseLine(in)); ++i) {
            lexer.CheckValue();
            if (choice() % 5 == 0)
                lexer.RepeatLine();
        }
    }
    {
        std::stringstream in(input);
        std::stringbuf buf(input);
        // The same lexer reads a stringbuf-backed plain istream and then a stringstream, with its
        // state carried over from the first block.
        std::istream plain(&buf);
        for (std::size_t i = 0; i < limit && !IsEnd(lexer.ParseLine(plain)); ++i)
            lexer.CheckValue();
        for (std::size_t i = 0; i < limit && !IsEnd(lexer.ParseLine(in)); ++i) {
            lexer.CheckValue();
            switch (choice() % 7) {
            case 0:
                // Pushes and pops follow the input, so pops can outnumber pushes.
                lexer.PushSettings(kOther, 1, separator);
                break;
            case 1:
                lexer.PopSettings();
                break;
            case 2:
                lexer.RepeatLine();
                break;
            default:
                break;
            }
        }
    }
    {
        winplat::ComPtr<IStream> stream;
        if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK) {
            ULONG written = 0;
            stream->Write(input.data(), static_cast<ULONG>(input.size()), &written);
            LARGE_INTEGER zero{};
            stream->Seek(zero, STREAM_SEEK_SET, nullptr);
            Probe copy(lexer);
            for (std::size_t i = 0; i < limit; ++i) {
                const int r = i % 2 ? copy.ParseLine(stream.Get())
                                    : copy.ParseLine(stream.Get(), kKeys, kKeyCount, separator);
                if (IsEnd(r))
                    break;
                copy.CheckValue();
                if (choice() % 3 == 0)
                    copy.RepeatLine();
            }
            // Assigning the copy back must leave value pointing into the lexer's own buffer, which
            // the next check verifies.
            lexer = copy;
            lexer.CheckValue();
        }
    }
    {
        // NextLine over the text, and the given-text form on each segment.
        const std::string text(input.c_str()); // up to the first NUL
        const char* at = text.c_str();
        for (std::size_t i = 0; i < limit; ++i) {
            // A returned separator must lie inside the text, and scanning resumes one byte past
            // it.
            const char* sep = lexer.NextLine(at, separator);
            lexer.ParseLine(lexer.Line());
            lexer.CheckValue();
            if (!sep)
                break;
            if (sep < at || sep >= text.c_str() + text.size())
                std::abort();
            at = sep + 1;
        }
        lexer.ParseLine(text.c_str(), kKeys, kKeyCount);
    }
    std::u16string wide(input.begin(), input.end());
    // The raw first byte is used here, not the remapped separator.
    const char c = static_cast<char>(data[0]);
    const std::u16string cut = CLineLexer::RemoveForbiddenChars(wide, c);
    // Detection and removal must agree: the string shrinks exactly when forbidden characters are
    // reported.
    if (CLineLexer::HasForbiddenChars(wide, c) != (cut.size() < wide.size()))
        std::abort();
    return 0;
}
