// CLineLexer: keyword-and-value lines from streams and texts.
#include "CLineLexer.h"

#include "../frame/ModuleState.h"

#include "winplat/com.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// The line buffer: bufferSize + 1 bytes with the first and the last byte 0.
// Counted in size_t, so the largest 32-bit size does not wrap to 0.
char* AllocateLine(std::uint32_t bufferSize) {
    const std::size_t bytes = std::size_t{bufferSize} + 1;
    auto* line = static_cast<char*>(CoTaskMemAlloc(bytes));
    if (!line)
        throw std::bad_alloc();
    line[0] = '\0';
    line[bufferSize] = '\0';
    return line;
}

// The 8-bit character as the forbidden-character functions compare it:
// widened with sign extension.
char16_t Widen(char c) {
    return static_cast<char16_t>(static_cast<std::int16_t>(static_cast<signed char>(c)));
}

} // namespace

CLineLexer::CLineLexer(std::uint32_t size) : CLineLexer(size, nullptr, 0, '\0') {}

CLineLexer::CLineLexer(std::uint32_t size, const KeyIdent* table, int count, char sep)
    : bufferSize(size), line(nullptr), value(nullptr), readNext(true), keys(table), keyCount(count),
      separator(sep) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    line = AllocateLine(bufferSize);
}

CLineLexer::CLineLexer(const CLineLexer& other)
    : bufferSize(other.bufferSize), line(nullptr), value(other.value), readNext(other.readNext),
      keys(other.keys), keyCount(other.keyCount), separator(other.separator),
      settingsStack(other.settingsStack) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    line = AllocateLine(bufferSize);
    std::memcpy(line, other.line, std::size_t{bufferSize} + 1);
    // A value inside the source's buffer moves to the same place in ours;
    // one in a caller's text (the given-text form) stays where it is.
    const auto at = reinterpret_cast<std::uintptr_t>(value);
    const auto from = reinterpret_cast<std::uintptr_t>(other.line);
    if (value && at >= from && at - from <= bufferSize)
        value = line + (at - from);
}

CLineLexer& CLineLexer::operator=(const CLineLexer& other) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (this == &other)
        return *this;
    // Build the copy first: if it throws, this lexer is unchanged.
    CLineLexer copy(other);
    std::swap(bufferSize, copy.bufferSize);
    std::swap(line, copy.line);
    std::swap(value, copy.value);
    std::swap(readNext, copy.readNext);
    std::swap(keys, copy.keys);
    std::swap(keyCount, copy.keyCount);
    std::swap(separator, copy.separator);
    std::swap(settingsStack, copy.settingsStack);
    return *this;
}

CLineLexer::~CLineLexer() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CoTaskMemFree(line);
}

int CLineLexer::FindToken(const char* text, int& position, const KeyIdent* table, int count) const {
    if (!table || count <= 0)
        return LexUnknownKey;
    int low = 0;
    int high = count - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        const char* key = table[mid].keyword;
        int i = 0;
        // Bytes compare as signed 8-bit values, the order the tables are
        // sorted in.
        while (key[i] != '\0' &&
               static_cast<signed char>(key[i]) == static_cast<signed char>(text[i]))
            ++i;
        if (key[i] == '\0') {
            position = i;
            return table[mid].identifier;
        }
        if (static_cast<signed char>(key[i]) > static_cast<signed char>(text[i]))
            high = mid - 1;
        else
            low = mid + 1;
    }
    return LexUnknownKey;
}

int CLineLexer::Classify(const KeyIdent* table, int count) {
    value = line;
    if (line[0] == '\0')
        return LexEmptyLine;
    if (line[0] == '#')
        return LexComment;
    int position = 0;
    const int result = FindToken(line, position, table, count);
    value = line + position;
    return result;
}

int CLineLexer::ReadFromStdStream(std::istream& in, const KeyIdent* table, int count, char sep,
                                  int endCode) {
    bool extracted = true;
    if (readNext) {
        // getline stores at most bufferSize - 1 characters and the
        // terminator; the buffer has room for bufferSize + 1.
        in.getline(line, static_cast<std::streamsize>(bufferSize), sep);
        extracted = in.gcount() > 0;
        if (bufferSize == 0)
            line[0] = '\0'; // getline stores nothing for a size of 0
    } else {
        readNext = true;
        extracted = in.gcount() > 0;
    }
    if (line[0] == '\0')
        return extracted ? LexEmptyLine : endCode;
    return Classify(table, count);
}

int CLineLexer::ParseLine(std::istream& in, const KeyIdent* table, int count, char sep) {
    return ReadFromStdStream(in, table, count, sep, -1);
}

int CLineLexer::ParseLine(std::stringstream& in, const KeyIdent* table, int count, char sep) {
    return ReadFromStdStream(in, table, count, sep, LexEndOfInput);
}

int CLineLexer::ParseLine(std::istringstream& in, const KeyIdent* table, int count, char sep) {
    return ReadFromStdStream(in, table, count, sep, LexEndOfInput);
}

int CLineLexer::ParseLine(IStream* in, const KeyIdent* table, int count, char sep) {
    if (readNext) {
        if (!in)
            return LexEndOfInput;
        // The line ends at the first separator among the bytes read; the
        // stream is then set just after it, so the next read starts there.
        LARGE_INTEGER zero{};
        zero.QuadPart = 0;
        ULARGE_INTEGER start{};
        if (FAILED(in->Seek(zero, STREAM_SEEK_CUR, &start)))
            return LexEndOfInput; // a stream that cannot go back cannot be split into lines
        ULONG got = 0;
        in->Read(line, bufferSize, &got);
        if (got > bufferSize)
            got = bufferSize;
        if (got == 0)
            return LexEndOfInput;
        line[got] = '\0';
        const void* at = std::memchr(line, static_cast<unsigned char>(sep), got);
        if (!at)
            return LexNoSeparator;
        const std::size_t offset = static_cast<std::size_t>(static_cast<const char*>(at) - line);
        line[offset] = '\0';
        LARGE_INTEGER next{};
        next.QuadPart = static_cast<LONGLONG>(start.QuadPart + offset + 1);
        in->Seek(next, STREAM_SEEK_SET, nullptr);
    } else {
        readNext = true;
    }
    return Classify(table, count);
}

int CLineLexer::ParseLine(const char* text, const KeyIdent* table, int count) {
    if (!text || text[0] == '\0')
        return LexEmptyLine;
    value = text;
    int position = 0;
    const int result = FindToken(text, position, table, count);
    value = text + position;
    return result;
}

int CLineLexer::ParseLine(std::istream& in) {
    return ParseLine(in, keys, keyCount, separator);
}

int CLineLexer::ParseLine(std::stringstream& in) {
    return ParseLine(in, keys, keyCount, separator);
}

int CLineLexer::ParseLine(std::istringstream& in) {
    return ParseLine(in, keys, keyCount, separator);
}

int CLineLexer::ParseLine(IStream* in) {
    return ParseLine(in, keys, keyCount, '\n');
}

int CLineLexer::ParseLine(const char* text) {
    return ParseLine(text, keys, keyCount);
}

const char* CLineLexer::NextLine(const char* text, char sep) {
    if (!text || text[0] == '\0')
        return nullptr;
    // Longest segment the buffer takes; signed, so a buffer of 0 takes none.
    const std::int64_t limit = std::int64_t{bufferSize} - 1;
    // Only the segment is scanned, so splitting a long text stays linear.
    // The terminating NUL is not a separator.
    const char* at = sep != '\0' ? std::strchr(text, sep) : nullptr;
    if (at) {
        const std::size_t n = static_cast<std::size_t>(at - text);
        if (static_cast<std::int64_t>(n) >= limit)
            return nullptr;
        std::memcpy(line, text, n);
        line[n] = '\0';
        return at;
    }
    const std::size_t length = std::strlen(text);
    if (static_cast<std::int64_t>(length) < limit) {
        std::memcpy(line, text, length);
        line[length] = '\0';
    }
    return nullptr;
}

void CLineLexer::PushSettings(const KeyIdent* table, int count, char sep) {
    settingsStack.push_back(Settings{keys, keyCount, separator});
    keys = table;
    keyCount = count;
    separator = sep;
}

void CLineLexer::PopSettings() {
    if (settingsStack.empty())
        return;
    const Settings saved = settingsStack.back();
    settingsStack.pop_back();
    keys = saved.keys;
    keyCount = saved.keyCount;
    separator = saved.separator;
}

bool CLineLexer::HasForbiddenChars(const std::u16string& text, char c) {
    return text.find(Widen(c)) != std::u16string::npos;
}

std::u16string CLineLexer::RemoveForbiddenChars(const std::u16string& text, char c) {
    const std::size_t at = text.find(Widen(c));
    return at == std::u16string::npos ? text : text.substr(0, at);
}
