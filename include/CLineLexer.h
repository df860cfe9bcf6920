// CLineLexer: reads keyword-and-value lines.
//
// Each line begins with a keyword from a caller's table; the rest of the
// line is the keyword's value. A line comes from a standard input stream, a
// string stream, a COM stream or a given text; each ParseLine returns the
// identifier of the keyword found, or one of the Lex* codes for an empty
// line, a comment line ('#' first), a line without known keyword or the end
// of the input. The value (Value()) points into the lexer's own line buffer.
//
//     static const CLineLexer::KeyIdent keys[] = {{"A=", 1}, {"B=", 2}};
//     CLineLexer lexer(256, keys, 2, '\n');
//     for (int r; (r = lexer.ParseLine(in)) != -1;)
//         if (r == 2) use(lexer.Value());
//
// A keyword table must be sorted in ascending order of its keywords,
// comparing bytes as signed 8-bit values (bytes 0x80 and above sort before
// ASCII). The table is not copied: it must outlive its use. Identifiers
// must avoid the Lex* codes and -1.
#pragma once

#include "winplat/stream.h"
#include "winplat/types.h"

#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

class CLineLexer {
public:
    // One keyword table entry.
    struct KeyIdent {
        const char* keyword;     // compared byte by byte with the start of a line
        std::int32_t identifier; // returned when the keyword starts the line
    };

    // Result codes of ParseLine besides the identifiers of the table.
    enum : int {
        LexEmptyLine = 0xF000,   // the line is empty
        LexComment = 0xF001,     // the line starts with '#'
        LexUnknownKey = 0xF002,  // no keyword of the table starts the line
        LexEndOfInput = 0xF003,  // nothing more to read (string stream, IStream)
        LexNoSeparator = 0xF004, // IStream: the bytes read hold no separator
    };
    // The standard input stream forms report the end of the input as -1.

    // A lexer with a line buffer of `bufferSize` characters (bufferSize + 1
    // bytes from the COM task allocator), no keyword table and separator 0.
    // Throws std::bad_alloc when the buffer cannot be allocated.
    explicit CLineLexer(std::uint32_t bufferSize);
    // The same with initial settings.
    CLineLexer(std::uint32_t bufferSize, const KeyIdent* keys, int keyCount, char separator);
    // A copy has a buffer of its own with the same content (Value() points
    // into it at the same place), the same settings and a copy of the
    // settings stack.
    CLineLexer(const CLineLexer& other);
    CLineLexer& operator=(const CLineLexer& other);
    virtual ~CLineLexer();

    // --- Reading. Each returns an identifier or a result code. -------------

    // A line of at most bufferSize - 1 characters up to `separator` (which
    // is consumed, not stored) from a standard input stream; a longer line
    // puts the stream in its failed state, as std::istream::getline does.
    // End of input: -1. A plain std::istream (a file, standard input, or any
    // stream that is not one of the string streams below) takes this form.
    int ParseLine(std::istream& in, const KeyIdent* keys, int keyCount, char separator);
    // The same from a string stream; end of input: LexEndOfInput.
    int ParseLine(std::stringstream& in, const KeyIdent* keys, int keyCount, char separator);
    int ParseLine(std::istringstream& in, const KeyIdent* keys, int keyCount, char separator);
    // A line from a COM stream at its current position: reads up to
    // bufferSize bytes, ends the line at the first separator among them and
    // leaves the stream just after it. No byte read: LexEndOfInput; no
    // separator among the bytes read: LexNoSeparator (the stream stays after
    // the bytes read). A null stream gives LexEndOfInput.
    int ParseLine(IStream* in, const KeyIdent* keys, int keyCount, char separator);
    // Classifies `text` itself (not copied; Value() points into it). An
    // empty or null text gives LexEmptyLine; there is no comment check.
    int ParseLine(const char* text, const KeyIdent* keys, int keyCount);

    // The same with the current keyword table; the stream forms use the
    // current separator, except the IStream form, which always uses '\n'.
    int ParseLine(std::istream& in);
    int ParseLine(std::stringstream& in);
    int ParseLine(std::istringstream& in);
    int ParseLine(IStream* in);
    int ParseLine(const char* text);

    // The current value: just after the keyword of the line last parsed;
    // null before the first. After LexUnknownKey it carries no meaning.
    const char* Value() const { return value; }
    // The line buffer itself (bufferSize + 1 bytes, the last always 0).
    char* Line() { return line; }

    // The next ParseLine of a stream form classifies the line already in the
    // buffer again instead of reading one (possibly with other settings).
    void RepeatLine() { readNext = false; }

    // Splits a text held in memory: copies the characters before the first
    // `separator` into the line buffer and returns the separator's position
    // in `text` (continue one after it). Returns null for an empty or null
    // text, for a segment of bufferSize - 1 characters or more (nothing is
    // copied) and for the last segment, which is copied when shorter than
    // bufferSize - 1. A separator of 0 is never found: the whole text is the
    // last segment.
    const char* NextLine(const char* text, char separator);

    // Saves the current settings and makes the given ones current.
    void PushSettings(const KeyIdent* keys, int keyCount, char separator);
    // Makes the settings saved last current again; nothing on an empty stack.
    void PopSettings();

    // Whether `text` holds `c` widened with sign extension (bytes 0x80 to
    // 0xFF become 0xFF80 to 0xFFFF).
    static bool HasForbiddenChars(const std::u16string& text, char c);
    // `text` up to, not including, the first occurrence of the widened `c`;
    // `text` unchanged when it does not occur.
    static std::u16string RemoveForbiddenChars(const std::u16string& text, char c);

protected:
    // Binary search of `text`'s start in the sorted table. Returns the
    // identifier of the keyword found and sets `position` to its length, or
    // returns LexUnknownKey and leaves `position` alone.
    int FindToken(const char* text, int& position, const KeyIdent* keys, int keyCount) const;

    struct Settings {
        const KeyIdent* keys;
        int keyCount;
        char separator;
    };

    std::uint32_t bufferSize;            // capacity of a line in characters
    char* line;                          // bufferSize + 1 bytes, task allocator
    const char* value;                   // start of the current line's value
    bool readNext;                       // false: the next stream ParseLine repeats the line
    const KeyIdent* keys;                // current keyword table
    int keyCount;                        // entries in keys
    char separator;                      // separator of the one-argument stream forms
    std::vector<Settings> settingsStack; // saved settings, last saved at the back

private:
    int ReadFromStdStream(std::istream& in, const KeyIdent* table, int count, char sep,
                          int endCode);
    int Classify(const KeyIdent* table, int count);
};
