// `ridorezo xx`: XX text encoding of files and of standard input.
//
// One XX text holds at most 0xFFFFFF bytes (its size header has 24 bits),
// so the input is encoded in blocks of that size, one text per line; input
// up to that size is exactly one line, the text XXEncode makes of it.
// Decoding reads the lines back and insists that each has exactly the length
// its header announces, so that a cut or padded text is an error rather than
// a block quietly filled with zeros.
//
// Both directions work in pieces of a few hundred kilobytes through
// XXEncode and XXDecode, and the output is the same as for one call on the
// whole block: a whole-block buffer would cost more in fresh memory than the
// coding itself.
#include "command.h"

#include "wFunctionsXX.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kName = "xx";

constexpr const char* kUsage =
    "usage: ridorezo xx encode [FILE]\n"
    "       ridorezo xx decode [FILE]\n"
    "\n"
    "Encodes bytes as XX text or decodes XX text back to bytes. Without FILE\n"
    "(or with -) the input is standard input; the output always goes to\n"
    "standard output. Any bytes can be encoded.\n"
    "\n"
    "XX text uses the 64 characters + - 0-9 a-z A-Z and starts with a header\n"
    "of four characters that holds the size of the block (at most 16777215\n"
    "bytes). Larger input is encoded in blocks of 16777215 bytes, one text per\n"
    "line. decode reads one text per line (empty lines and a carriage return\n"
    "before the line feed are allowed) and fails on a text that is longer or\n"
    "shorter than its header announces or holds another character.\n"
    "\n"
    "  ridorezo xx encode data.bin | ridorezo xx decode > copy.bin\n";

constexpr std::size_t kMaxBlock = 0xFFFFFF;
// Bytes per piece: a multiple of 3, so a piece is a whole number of groups.
constexpr std::size_t kPieceBytes = 3 * 65536;
constexpr std::size_t kPieceChars = kPieceBytes / 3 * 4;

struct FileCloser {
    void operator()(FILE* f) const {
        if (f && f != stdin)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

FilePtr OpenInput(const std::vector<std::string>& args, std::size_t at, std::string& error) {
    if (args.size() <= at || args[at] == "-")
        return FilePtr(stdin);
    FILE* f = std::fopen(args[at].c_str(), "rb");
    if (!f)
        error = "cannot open " + args[at] + ": " + std::strerror(errno);
    return FilePtr(f);
}

bool WriteAll(const void* data, std::size_t size) {
    return std::fwrite(data, 1, size, stdout) == size;
}

std::unique_ptr<char, FreeDeleter> XXText(const void* data, std::size_t size,
                                          unsigned int& textSize) {
    std::unique_ptr<char, FreeDeleter> text(
        wFunctions::XXEncode(data, static_cast<unsigned int>(size), &textSize));
    if (!text)
        throw std::bad_alloc();
    return text;
}

// The 4-character header of a block of `size` bytes: the group of the size's
// three bytes, which is the second group of the text of those bytes.
void HeaderOf(std::size_t size, char out[4]) {
    const unsigned char sizeBytes[3] = {static_cast<unsigned char>(size & 0xFF),
                                        static_cast<unsigned char>((size >> 8) & 0xFF),
                                        static_cast<unsigned char>((size >> 16) & 0xFF)};
    unsigned int textSize = 0;
    auto text = XXText(sizeBytes, 3, textSize);
    std::memcpy(out, text.get() + 4, 4);
}

// --- encode -------------------------------------------------------------------

// Writes the XX text of one block of at most kMaxBlock bytes and a line feed.
// Each piece's text after its own header is the slice of the block's text
// that covers the piece.
bool EncodeBlock(const char* data, std::size_t size) {
    char header[4];
    HeaderOf(size, header);
    if (!WriteAll(header, 4))
        return false;
    for (std::size_t at = 0; at < size; at += kPieceBytes) {
        const std::size_t n = std::min(kPieceBytes, size - at);
        unsigned int textSize = 0;
        auto piece = XXText(data + at, n, textSize);
        if (!WriteAll(piece.get() + 4, textSize - 1 - 4))
            return false;
    }
    return WriteAll("\n", 1);
}

// A regular file is mapped rather than read, for the same reason: the data
// then needs no buffer of its own.
struct Mapping {
    void* base = MAP_FAILED;
    std::size_t length = 0;
    Mapping() = default;
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (base != MAP_FAILED)
            ::munmap(base, length);
    }
};

// The input's bytes from its current position when it is a non-empty
// regular file that can be mapped; null otherwise.
const char* MapInput(FILE* in, Mapping& mapping, std::size_t& size) {
    const int fd = ::fileno(in);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || st.st_size <= at)
        return nullptr;
    mapping.length = static_cast<std::size_t>(st.st_size);
    mapping.base = ::mmap(nullptr, mapping.length, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapping.base == MAP_FAILED)
        return nullptr;
    size = mapping.length - static_cast<std::size_t>(at);
    return static_cast<const char*>(mapping.base) + at;
}

#ifndef MADV_POPULATE_READ
#define MADV_POPULATE_READ 22
#endif

// Maps a block's pages in one call instead of one page fault each; older
// kernels refuse the advice, and the pages then fault in as they are read.
void Prefault(const char* data, std::size_t size) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(data) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(data) + size;
    ::madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ);
}

// Reads up to `want` bytes, as many as the input has: short only at its end.
std::size_t ReadFully(FILE* in, char* buffer, std::size_t want) {
    std::size_t got = 0;
    while (got < want) {
        const std::size_t n = std::fread(buffer + got, 1, want - got, in);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

int Encode(FILE* in, const std::string& inputName) {
    Mapping mapping;
    std::size_t mappedSize = 0;
    if (const char* data = MapInput(in, mapping, mappedSize)) {
        for (std::size_t at = 0; at < mappedSize; at += kMaxBlock) {
            const std::size_t n = std::min(kMaxBlock, mappedSize - at);
            Prefault(data + at, n);
            if (!EncodeBlock(data + at, n))
                return ridorezo::Failure(kName, "cannot write the output");
        }
    } else {
        // A pipe: a block's size must be known before its text starts.
        std::unique_ptr<char[]> block(new char[kMaxBlock]);
        bool first = true;
        for (;;) {
            const std::size_t got = ReadFully(in, block.get(), kMaxBlock);
            if (std::ferror(in))
                return ridorezo::Failure(kName, "cannot read " + inputName);
            // Empty input is one empty block, so that decoding gives it back.
            if (got == 0 && !first)
                break;
            first = false;
            if (!EncodeBlock(block.get(), got))
                return ridorezo::Failure(kName, "cannot write the output");
            if (got < kMaxBlock)
                break;
        }
    }
    if (std::fflush(stdout) != 0)
        return ridorezo::Failure(kName, "cannot write the output");
    return 0;
}

// --- decode -------------------------------------------------------------------

// Buffered reading of text lines in pieces, so that a line of 22 MB is never
// held whole.
class LineInput {
public:
    explicit LineInput(FILE* f) : file_(f) {}

    // True at the end of the input.
    bool AtEnd() { return pos_ == end_ && !Fill(); }

    // Copies up to `max` characters of the current line to `out`, stopping
    // before its line feed; returns how many.
    std::size_t Take(char* out, std::size_t max) {
        std::size_t n = 0;
        while (n < max && !AtEnd()) {
            const std::size_t avail = std::min(end_ - pos_, max - n);
            const void* lf = std::memchr(buffer_ + pos_, '\n', avail);
            const std::size_t take =
                lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - (buffer_ + pos_))
                   : avail;
            std::memcpy(out + n, buffer_ + pos_, take);
            n += take;
            pos_ += take;
            if (lf)
                break;
        }
        return n;
    }

    // Skips the line feed that ends the current line, if there is one.
    // Returns false when the line has other characters left.
    bool EndLine() {
        if (AtEnd())
            return true;
        if (buffer_[pos_] != '\n')
            return false;
        ++pos_;
        return true;
    }

    bool Failed() const { return std::ferror(file_) != 0; }

private:
    bool Fill() {
        pos_ = 0;
        end_ = std::fread(buffer_, 1, sizeof buffer_, file_);
        return end_ > 0;
    }

    FILE* file_;
    char buffer_[65536];
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
};

// The length of the XX text of a block of `size` bytes, header excluded.
std::size_t DataChars(std::size_t size) {
    return (8 * size + 5) / 6;
}

class LineDecoder {
public:
    explicit LineDecoder(LineInput& in) : in_(in), piece_(4 + kPieceChars + 1) {
        HeaderOf(kPieceBytes, fullHeader_);
    }

    // Decodes the text of the current line; false with `error` set when it
    // is not a complete XX text or the output fails.
    bool Decode(const char head[4], std::string& error) {
        // The header, read as the data group of a 3-byte text.
        std::memcpy(piece_.data(), "+K++", 4);
        std::memcpy(piece_.data() + 4, head, 4);
        piece_[8] = '\0';
        unsigned int n = 0;
        std::unique_ptr<unsigned char, FreeDeleter> sizeBytes(
            static_cast<unsigned char*>(wFunctions::XXDecode(piece_.data(), &n)));
        if (!sizeBytes || std::memchr(head, '\0', 4)) {
            error = "not XX text";
            return false;
        }
        const std::size_t size =
            sizeBytes.get()[0] | (sizeBytes.get()[1] << 8) | (sizeBytes.get()[2] << 16);

        std::size_t charsLeft = DataChars(size);
        std::size_t bytesLeft = size;
        while (charsLeft > 0) {
            const std::size_t chars = std::min(charsLeft, kPieceChars);
            const std::size_t bytes = chars == charsLeft ? bytesLeft : kPieceBytes;
            if (bytes == kPieceBytes)
                std::memcpy(piece_.data(), fullHeader_, 4);
            else
                HeaderOf(bytes, piece_.data());
            const std::size_t got = in_.Take(piece_.data() + 4, chars);
            if (got < chars) {
                error =
                    "the text ends before its block (" + std::to_string(size) + " bytes announced)";
                return false;
            }
            piece_[4 + chars] = '\0';
            unsigned int decodedSize = 0;
            std::unique_ptr<void, FreeDeleter> data(
                wFunctions::XXDecode(piece_.data(), &decodedSize));
            if (!data || std::memchr(piece_.data() + 4, '\0', chars)) {
                error = "not XX text";
                return false;
            }
            if (!WriteAll(data.get(), bytes)) {
                error = "cannot write the output";
                return false;
            }
            charsLeft -= chars;
            bytesLeft -= bytes;
        }
        // Only a carriage return may follow.
        char rest[2];
        const std::size_t extra = in_.Take(rest, 2);
        if ((extra == 1 && rest[0] != '\r') || extra == 2 || !in_.EndLine()) {
            error = "characters after the end of the block";
            return false;
        }
        return true;
    }

private:
    LineInput& in_;
    std::vector<char> piece_; // header, up to kPieceChars characters, NUL
    char fullHeader_[4];
};

int Decode(FILE* file, const std::string& inputName) {
    LineInput in(file);
    LineDecoder decoder(in);
    unsigned long lineNumber = 0;
    while (!in.AtEnd()) {
        ++lineNumber;
        char head[4];
        const std::size_t got = in.Take(head, 4);
        // An empty line, with or without a carriage return.
        if ((got == 0 || (got == 1 && head[0] == '\r')) && in.EndLine())
            continue;
        const std::string where = inputName + " line " + std::to_string(lineNumber);
        if (got < 4)
            return ridorezo::Failure(kName, where + ": not XX text");
        std::string error;
        if (!decoder.Decode(head, error))
            return ridorezo::Failure(kName, where + ": " + error);
    }
    if (in.Failed())
        return ridorezo::Failure(kName, "cannot read " + inputName);
    if (std::fflush(stdout) != 0)
        return ridorezo::Failure(kName, "cannot write the output");
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty())
        return ridorezo::UsageError(kName, "encode or decode expected");
    const std::string& mode = args[0];
    if (mode != "encode" && mode != "decode")
        return ridorezo::UsageError(kName, "unknown mode '" + mode + "'");
    if (args.size() > 2)
        return ridorezo::UsageError(kName, "too many arguments");
    std::string error;
    FilePtr in = OpenInput(args, 1, error);
    if (!in)
        return ridorezo::Failure(kName, error);
    const std::string inputName = args.size() > 1 ? args[1] : "standard input";
    return mode == "encode" ? Encode(in.get(), inputName) : Decode(in.get(), inputName);
}

} // namespace

RIDOREZO_COMMAND(kName, "encode bytes as XX text and back", kUsage, Run);
