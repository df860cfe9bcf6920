// Transfers between text streams, COM streams and files.
#include "wFunctionsStream.h"

#include "ModuleState.h"
#include "test_tmp.h"

#include "winplat/com.h"
#include "winplat/module.h"
#include "winplat/stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using winplat::ComPtr;

// A COM stream over a byte vector that counts its calls, records the sizes
// asked for and the module state current during them, and fails on demand.
class CountingStream final : public winplat::ComObject<IStream> {
public:
    // The stream's whole content. Read takes bytes from it and Write puts bytes into it, both at
    // pos.
    std::string data;
    // The current offset into data. Seek keeps pos no greater than data.size() by growing data,
    // which the subtraction in Read relies on. Tests that set pos directly keep it inside data.
    std::size_t pos = 0;

    // Each counter is bumped before anything can fail, so failed calls are counted too. The tests
    // compare these counts with n / 8192 + 1 to check how many blocks a transfer used.
    int reads = 0;
    int writes = 0;
    int seeks = 0;
    // Records the size each Write was asked for, not the amount stored. A failed or short write
    // still shows up here with its full request.
    std::vector<ULONG> writeSizes;
    // Both hold the module state of the latest call only. The tests compare them with
    // AfxGetStaticModuleState() to see which state the transfer switched to.
    AFX_MODULE_STATE* stateDuringRead = nullptr;
    AFX_MODULE_STATE* stateDuringWrite = nullptr;

    // Compared with reads after the increment, so 2 makes the second call fail.
    int failReadAt = 0; // 1-based call number; 0: never
    HRESULT readFailure = STG_E_READFAULT;
    // When true, a failing read still copies its bytes and advances pos, so data and an error are
    // returned together.
    bool deliverOnFailedRead = false;
    HRESULT shortReadResult = S_OK; // result of a read that delivers less than asked
    int failWriteAt = 0;
    HRESULT writeFailure = STG_E_MEDIUMFULL;
    int shortWriteAt = 0; // this write reports one byte less, with S_OK
    // A failing value makes Seek return before it moves. A success value other than S_OK is
    // returned after the move.
    HRESULT seekResult = S_OK;

    // Hands out the smaller of the request and the bytes left. For example, with 10 bytes of data
    // at pos 5 and 8192 asked, it copies 5, pos becomes 10, and it returns shortReadResult. On a
    // failed call, *bytesRead gets 0 unless deliverOnFailedRead is set.
    HRESULT Read(void* buffer, ULONG bytes, ULONG* bytesRead) override {
        ++reads;
        stateDuringRead = AfxGetModuleState();
        const bool fail = reads == failReadAt;
        ULONG n = 0;
        if (!fail || deliverOnFailedRead) {
            n = static_cast<ULONG>(std::min<std::size_t>(bytes, data.size() - pos));
            std::memcpy(buffer, data.data() + pos, n);
            pos += n;
        }
        if (bytesRead)
            *bytesRead = n;
        if (fail)
            return readFailure;
        // A read that exactly fills the request returns S_OK even when it reaches the end. So an
        // 8192-byte stream needs a second, empty read before a transfer can stop.
        return n < bytes ? shortReadResult : S_OK;
    }
    // *bytesWritten is zeroed first and the failure check comes before any copy. A failed write
    // therefore reports nothing written and leaves data unchanged.
    HRESULT Write(const void* buffer, ULONG bytes, ULONG* bytesWritten) override {
        ++writes;
        writeSizes.push_back(bytes);
        stateDuringWrite = AfxGetModuleState();
        if (bytesWritten)
            *bytesWritten = 0;
        if (writes == failWriteAt)
            return writeFailure;
        ULONG n = bytes;
        // The short write drops the last byte yet returns S_OK. A zero-byte write cannot be
        // shortened.
        if (writes == shortWriteAt && n > 0)
            --n;
        // A write past the end grows data. A write inside it overwrites the existing bytes.
        if (pos + n > data.size())
            data.resize(pos + n);
        std::memcpy(data.data() + pos, buffer, n);
        pos += n;
        if (bytesWritten)
            *bytesWritten = n;
        return S_OK;
    }
    // Any origin other than STREAM_SEEK_SET or STREAM_SEEK_CUR is measured from the end of data.
    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        ++seeks;
        if (FAILED(seekResult))
            return seekResult;
        const long long base = origin == STREAM_SEEK_SET   ? 0
                               : origin == STREAM_SEEK_CUR ? static_cast<long long>(pos)
                                                           : static_cast<long long>(data.size());
        const long long to = base + move.QuadPart;
        // A target before the start is refused, and pos stays where it was.
        if (to < 0)
            return STG_E_INVALIDFUNCTION;
        pos = static_cast<std::size_t>(to);
        // Seeking past the end zero-fills up to the new pos.
        if (pos > data.size())
            data.resize(pos);
        if (newPosition)
            newPosition->QuadPart = pos;
        return seekResult;
    }
    // None of the transfers tested here are expected to need these members, so they only report
    // E_NOTIMPL. Commit succeeds.
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

// Fills n bytes with a repeatable pattern. Because 131 is odd, i * 131 runs through all 256 byte
// values every 256 bytes, and i / 251 shifts the cycle so that the blocks do not simply repeat.
// For example, i = 1 gives 131 and i = 251 gives (32881 + 1) & 0xFF = 114. Byte 0 is NUL, so the
// data always contains NUL bytes, and a misplaced block changes the content.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return s;
}

// Reads the whole file as binary. It gives an empty string when the file cannot be opened, because
// the iterators then start at end-of-stream.
std::string ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncates first, so leftovers of an earlier test run cannot survive.
void WriteFile(const fs::path& file, const std::string& content) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << content;
}

struct FileCloser {
    // Skips null so that a failed Open can still be held in a FilePtr.
    void operator()(FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Uses EXPECT rather than ASSERT, so a failed open still returns a null FilePtr. Callers that need
// the file check it with ASSERT_NE.
FilePtr Open(const fs::path& file, const char* mode) {
    FilePtr f(std::fopen(file.c_str(), mode));
    EXPECT_NE(f, nullptr) << file << " " << mode;
    return f;
}

// The sizes around the 8192-byte block of the file transfers.
constexpr std::size_t kSizes[] = {0, 1, 8191, 8192, 8193, 16383, 16384, 16385, 20000};

// --- WriteStrStream ---------------------------------------------------------

TEST(WriteStrStream, WritesTheTextWithoutTerminatorAndRewindsTheTextStream) {
    // Both pubseekoff calls below report the put and the get positions. Zero for both means the
    // text stream was rewound for reading and for writing.
    auto stream = winplat::MakeComObject<CountingStream>();
    std::strstream text;
    text << "abc";
    EXPECT_EQ(wFunctions::WriteStrStream(text, stream.Get()), S_OK);
    EXPECT_EQ(stream->data, "abc");
    // A single Write whose length excludes any terminator.
    EXPECT_EQ(stream->writeSizes, std::vector<ULONG>{3});
    EXPECT_EQ(text.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::out), 0);
    EXPECT_EQ(text.rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in), 0);

    // Filled again, the text stream starts over; the COM stream continues.
    text << "xy";
    EXPECT_EQ(wFunctions::WriteStrStream(text, stream.Get()), S_OK);
    EXPECT_EQ(stream->data, "abcxy");
    EXPECT_EQ(stream->writeSizes, (std::vector<ULONG>{3, 2}));
}

// Everything after an embedded NUL is dropped. A leading NUL sends nothing.
TEST(WriteStrStream, TextEndsAtTheFirstNul) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"", ""},
        {std::string("ab\0cd", 5), "ab"},
        {std::string("\0abc", 4), ""},
        {std::string(20000, 'q'), std::string(20000, 'q')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.size());
        auto stream = winplat::MakeComObject<CountingStream>();
        std::strstream text;
        text.write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
        EXPECT_EQ(wFunctions::WriteStrStream(text, stream.Get()), S_OK);
        EXPECT_EQ(stream->data, c.written);
        // Exactly one Write per call, even for empty text (a 0-byte write) and for 20000 bytes,
        // unlike the 8192-byte blocks of the file transfers.
        EXPECT_EQ(stream->writes, 1);
    }
}

TEST(WriteStrStream, FullFixedBufferSendsExactlyWhatItHolds) {
    // The terminator does not fit: the text must not be read past the
    // buffer's end into the guard after it.
    struct {
        // The guard follows the buffer in the struct and ends with a NUL. A copy that looked for a
        // terminator past the four bytes would pick up XYZ.
        char buffer[4];
        char guard[4] = {'X', 'Y', 'Z', '\0'};
    } memory;
    // A fixed four-byte buffer in output mode. Writing "abcd" fills it completely, leaving no room
    // for a NUL.
    std::strstream text(memory.buffer, sizeof memory.buffer, std::ios_base::out);
    text << "abcd";
    auto stream = winplat::MakeComObject<CountingStream>();
    EXPECT_EQ(wFunctions::WriteStrStream(text, stream.Get()), S_OK);
    EXPECT_EQ(stream->data, "abcd");
}

TEST(WriteStrStream, FailuresOfTheWriteAreReported) {
    {
        auto stream = winplat::MakeComObject<CountingStream>();
        // The first Write fails, and its own result is expected back unchanged.
        stream->failWriteAt = 1;
        std::strstream text;
        text << "abc";
        EXPECT_EQ(wFunctions::WriteStrStream(text, stream.Get()), STG_E_MEDIUMFULL);
    }
    {
        auto stream = winplat::MakeComObject<CountingStream>();
        // The Write returns S_OK but stores only 2 of the 3 bytes. The transfer is expected to
        // turn that into E_FAIL.
        stream->shortWriteAt = 1;
        std::strstream text;
        text << "abc";
        EXPECT_EQ(wFunctions::WriteStrStream(text, stream.Get()), E_FAIL);
    }
    std::strstream text;
    text << "abc";
    EXPECT_EQ(wFunctions::WriteStrStream(text, nullptr), E_POINTER);
}

TEST(WriteStrStream, RunsUnderTheLibraryModuleState) {
    AFX_MODULE_STATE* before = AfxGetModuleState();
    // Without this precondition, the check on stateDuringWrite would pass even if no switch
    // happened.
    ASSERT_NE(before, AfxGetStaticModuleState());
    auto stream = winplat::MakeComObject<CountingStream>();
    std::strstream text;
    text << "abc";
    wFunctions::WriteStrStream(text, stream.Get());
    EXPECT_EQ(stream->stateDuringWrite, AfxGetStaticModuleState());
    // The caller's module state is restored once the transfer returns.
    EXPECT_EQ(AfxGetModuleState(), before);
}

// --- StreamToFile -----------------------------------------------------------

TEST(StreamToFile, CopiesInBlocksAndCutsTheFileToTheData) {
    const fs::path dir = rztest::ScratchDir();
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        // Each size gets its own file, prefilled with 30000 'Z' bytes, so any bytes left past the
        // copied data would show in the comparison.
        const fs::path file = dir / ("out" + std::to_string(n));
        WriteFile(file, std::string(30000, 'Z')); // longer than any data
        auto stream = winplat::MakeComObject<CountingStream>();
        stream->data = Pattern(n);
        // r+b opens without truncating, so cutting the file to the data must come from
        // StreamToFile itself.
        FilePtr f = Open(file, "r+b");
        EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), f.get()), S_OK);
        f.reset();
        EXPECT_EQ(ReadFile(file), stream->data);
        // Reads stop at the first one that delivers less than a block.
        EXPECT_EQ(stream->reads, static_cast<int>(n / 8192 + 1));
    }
}

TEST(StreamToFile, ResultIsThatOfTheLastRead) {
    const fs::path file = rztest::ScratchDir() / "out";
    auto stream = winplat::MakeComObject<CountingStream>();
    stream->data = Pattern(100);
    // The only read is short, since 100 is less than 8192, so it returns S_FALSE. The transfer
    // passes that on instead of S_OK.
    stream->shortReadResult = S_FALSE;
    FilePtr f = Open(file, "w+b");
    EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), f.get()), S_FALSE);
}

TEST(StreamToFile, StartsAtTheStreamsPosition) {
    const fs::path file = rztest::ScratchDir() / "out";
    auto stream = winplat::MakeComObject<CountingStream>();
    stream->data = "0123456789";
    // The copy is expected to begin at pos 5 without rewinding the stream.
    stream->pos = 5;
    FilePtr f = Open(file, "w+b");
    EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), f.get()), S_OK);
    f.reset();
    EXPECT_EQ(ReadFile(file), "56789");
}

TEST(StreamToFile, EmptyStreamLeavesAnEmptyFile) {
    const fs::path file = rztest::ScratchDir() / "out";
    WriteFile(file, "old content");
    auto stream = winplat::MakeComObject<CountingStream>();
    FilePtr f = Open(file, "r+b");
    EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), f.get()), S_OK);
    f.reset();
    // A single empty read is enough to stop, and the old content is cut away.
    EXPECT_EQ(stream->reads, 1);
    EXPECT_EQ(ReadFile(file), "");
}

TEST(StreamToFile, FileInAppendModeKeepsItsContent) {
    const fs::path file = rztest::ScratchDir() / "out";
    WriteFile(file, "OLD");
    auto stream = winplat::MakeComObject<CountingStream>();
    stream->data = "new";
    // In append mode every write lands at the end. The expected OLDnew shows that the old bytes
    // survive the copy.
    FilePtr f = Open(file, "ab");
    EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), f.get()), S_OK);
    f.reset();
    EXPECT_EQ(ReadFile(file), "OLDnew");
}

TEST(StreamToFile, FailingReadEndsTheCopyWithItsResult) {
    const fs::path file = rztest::ScratchDir() / "out";
    auto stream = winplat::MakeComObject<CountingStream>();
    stream->data = Pattern(40000);
    stream->failReadAt = 2;
    stream->deliverOnFailedRead = true; // a full block, yet failed
    FilePtr f = Open(file, "w+b");
    // The read's error wins over its full block, and no third read follows.
    EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), f.get()), STG_E_READFAULT);
    EXPECT_EQ(stream->reads, 2);
}

TEST(StreamToFile, FailingFileWritesAreReported) {
    const fs::path dir = rztest::ScratchDir();
    WriteFile(dir / "readonly", "x");
    // Each case gives a FILE on which writing fails at a different stage. All of them are expected
    // to produce E_FAIL.
    const struct {
        const char* path;
        const char* mode;
        std::size_t size;
    } cases[] = {
        {"/dev/full", "wb", 1},     // fails when flushed
        {"/dev/full", "wb", 20000}, // fails while writing
        {nullptr, "rb", 100},       // a file opened for reading only
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.path ? c.path : "readonly") << " " << c.size);
        // A null path stands for the scratch file "readonly", opened here with "rb".
        FilePtr f = Open(c.path ? fs::path(c.path) : dir / "readonly", c.mode);
        ASSERT_NE(f, nullptr);
        auto stream = winplat::MakeComObject<CountingStream>();
        stream->data = Pattern(c.size);
        EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), f.get()), E_FAIL);
    }
}

TEST(StreamToFile, WritesIntoAPipe) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // A pipe cannot be repositioned or resized, yet the copy is expected to succeed. The reader
    // starts only after the writer closes, so the 10000 bytes must fit in the pipe's buffer, which
    // Linux's default 64 KiB capacity allows.
    FilePtr writer(::fdopen(fds[1], "wb"));
    auto stream = winplat::MakeComObject<CountingStream>();
    stream->data = Pattern(10000);
    EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), writer.get()), S_OK);
    // Closing the writer flushes its buffer and lets the read loop below reach end-of-file.
    writer.reset();
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    EXPECT_EQ(got, stream->data);
}

TEST(StreamToFile, RefusesNullArgumentsAndRunsUnderTheLibraryModuleState) {
    const fs::path file = rztest::ScratchDir() / "out";
    FilePtr f = Open(file, "w+b");
    auto stream = winplat::MakeComObject<CountingStream>();
    EXPECT_EQ(wFunctions::StreamToFile(nullptr, f.get()), E_POINTER);
    EXPECT_EQ(wFunctions::StreamToFile(stream.Get(), nullptr), E_POINTER);

    AFX_MODULE_STATE* before = AfxGetModuleState();
    stream->data = "abc";
    wFunctions::StreamToFile(stream.Get(), f.get());
    // The read happened under the static module state, and the caller's state is back afterwards.
    EXPECT_EQ(stream->stateDuringRead, AfxGetStaticModuleState());
    EXPECT_EQ(AfxGetModuleState(), before);
}

// --- FileToStream -----------------------------------------------------------

TEST(FileToStream, CopiesInBlocksEndingWithAShortOrEmptyWrite) {
    const fs::path dir = rztest::ScratchDir();
    for (std::size_t n : kSizes) {
        SCOPED_TRACE(n);
        const fs::path file = dir / ("in" + std::to_string(n));
        WriteFile(file, Pattern(n));
        FilePtr f = Open(file, "rb");
        std::fseek(f.get(), 0, SEEK_END); // the copy starts at the file's start anyway
        auto stream = winplat::MakeComObject<CountingStream>();
        EXPECT_EQ(wFunctions::FileToStream(f.get(), stream.Get()), S_OK);
        EXPECT_EQ(stream->data, Pattern(n));
        // For example, n = 0 makes one write of 0 bytes. n = 8192 makes a full write followed by a
        // 0-byte write. n = 20000 makes writes of 8192, 8192 and 3616, which is 20000 / 8192 + 1 =
        // 3.
        EXPECT_EQ(stream->writes, static_cast<int>(n / 8192 + 1));
        ASSERT_FALSE(stream->writeSizes.empty());
        EXPECT_EQ(stream->writeSizes.back(), n % 8192);
    }
}

TEST(FileToStream, WritesAtTheStreamsPosition) {
    const fs::path file = rztest::ScratchDir() / "in";
    WriteFile(file, "data");
    FilePtr f = Open(file, "rb");
    auto stream = winplat::MakeComObject<CountingStream>();
    stream->data = "XY";
    // pos sits at the end of "XY", so the file's bytes are appended after it.
    stream->pos = 2;
    EXPECT_EQ(wFunctions::FileToStream(f.get(), stream.Get()), S_OK);
    EXPECT_EQ(stream->data, "XYdata");
}

TEST(FileToStream, OutputNotYetFlushedIsPartOfTheFile) {
    const fs::path file = rztest::ScratchDir() / "in";
    // "hello" is still held in the FILE's buffer. The expected result means that buffered output
    // must reach the COM stream too.
    FilePtr f = Open(file, "w+b");
    std::fputs("hello", f.get());
    auto stream = winplat::MakeComObject<CountingStream>();
    EXPECT_EQ(wFunctions::FileToStream(f.get(), stream.Get()), S_OK);
    EXPECT_EQ(stream->data, "hello");
}

TEST(FileToStream, FirstFailingWriteEndsTheCopyWithItsResult) {
    const fs::path file = rztest::ScratchDir() / "in";
    WriteFile(file, Pattern(20000)); // three writes
    FilePtr f = Open(file, "rb");
    auto stream = winplat::MakeComObject<CountingStream>();
    // The second Write fails, and the third is never attempted.
    stream->failWriteAt = 2;
    EXPECT_EQ(wFunctions::FileToStream(f.get(), stream.Get()), STG_E_MEDIUMFULL);
    EXPECT_EQ(stream->writes, 2);
}

TEST(FileToStream, ShortWriteIsAFailure) {
    const fs::path file = rztest::ScratchDir() / "in";
    WriteFile(file, Pattern(20000));
    FilePtr f = Open(file, "rb");
    auto stream = winplat::MakeComObject<CountingStream>();
    // The first Write stores one byte less with S_OK. That alone stops the copy with E_FAIL.
    stream->shortWriteAt = 1;
    EXPECT_EQ(wFunctions::FileToStream(f.get(), stream.Get()), E_FAIL);
    EXPECT_EQ(stream->writes, 1);
}

TEST(FileToStream, UnreadableFileIsAFailure) {
    const fs::path file = rztest::ScratchDir() / "in";
    WriteFile(file, Pattern(100));
    FilePtr f = Open(file, "ab"); // write-only: reading fails
    auto stream = winplat::MakeComObject<CountingStream>();
    EXPECT_EQ(wFunctions::FileToStream(f.get(), stream.Get()), E_FAIL);
    // Nothing reaches the stream when the first read from the file fails.
    EXPECT_TRUE(stream->data.empty());
}

TEST(FileToStream, PendingOutputThatCannotBeWrittenIsAFailure) {
    // Writes to /dev/full fail with no space left, so the pending "lost" can never be flushed.
    FilePtr f = Open("/dev/full", "r+b");
    ASSERT_NE(f, nullptr);
    std::fputs("lost", f.get());
    auto stream = winplat::MakeComObject<CountingStream>();
    EXPECT_EQ(wFunctions::FileToStream(f.get(), stream.Get()), E_FAIL);
    // The failure is detected before any block is sent.
    EXPECT_EQ(stream->writes, 0);
}

TEST(FileToStream, RefusesNullArgumentsAndRunsUnderTheLibraryModuleState) {
    const fs::path file = rztest::ScratchDir() / "in";
    WriteFile(file, "abc");
    FilePtr f = Open(file, "rb");
    auto stream = winplat::MakeComObject<CountingStream>();
    EXPECT_EQ(wFunctions::FileToStream(nullptr, stream.Get()), E_POINTER);
    EXPECT_EQ(wFunctions::FileToStream(f.get(), nullptr), E_POINTER);

    AFX_MODULE_STATE* before = AfxGetModuleState();
    wFunctions::FileToStream(f.get(), stream.Get());
    // The write happened under the static module state, and the caller's state is restored
    // afterwards.
    EXPECT_EQ(stream->stateDuringWrite, AfxGetStaticModuleState());
    EXPECT_EQ(AfxGetModuleState(), before);
}

// --- ResetStream and the transfers together ---------------------------------

TEST(ResetStream, SeeksToTheStartAndPassesTheResultOn) {
    auto stream = winplat::MakeComObject<CountingStream>();
    stream->data = "0123456789";
    stream->pos = 7;
    // Exactly one Seek, which moves pos back to 0.
    EXPECT_EQ(wFunctions::ResetStream(stream.Get()), S_OK);
    EXPECT_EQ(stream->pos, 0u);
    EXPECT_EQ(stream->seeks, 1);

    // With a failing seekResult, Seek returns before moving, and ResetStream passes that code
    // through.
    stream->seekResult = STG_E_INVALIDFUNCTION;
    EXPECT_EQ(wFunctions::ResetStream(stream.Get()), STG_E_INVALIDFUNCTION);
    EXPECT_EQ(wFunctions::ResetStream(nullptr), E_POINTER);
}

TEST(StreamTransfers, FileThroughAMemoryStreamAndBack) {
    const fs::path dir = rztest::ScratchDir();
    // 3 * 8192 + 17 = 24593 bytes: three full blocks and a 17-byte tail.
    const std::string content = Pattern(3 * 8192 + 17);
    WriteFile(dir / "in", content);
    ComPtr<IStream> stream;
    // A real memory-backed stream. A null HGLOBAL makes it allocate its own memory, and TRUE frees
    // that memory on release.
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    FilePtr in = Open(dir / "in", "rb");
    ASSERT_EQ(wFunctions::FileToStream(in.get(), stream.Get()), S_OK);
    // Neither transfer rewinds the COM stream: read from its end, nothing.
    FilePtr out = Open(dir / "out", "w+b");
    // Only success is required here, since the result comes from the last read and may be a
    // success other than S_OK.
    EXPECT_TRUE(SUCCEEDED(wFunctions::StreamToFile(stream.Get(), out.get())));
    out.reset();
    EXPECT_EQ(ReadFile(dir / "out"), "");

    // Rewinding first is what lets the second copy return the whole content.
    ASSERT_EQ(wFunctions::ResetStream(stream.Get()), S_OK);
    out = Open(dir / "out", "w+b");
    EXPECT_TRUE(SUCCEEDED(wFunctions::StreamToFile(stream.Get(), out.get())));
    out.reset();
    EXPECT_EQ(ReadFile(dir / "out"), content);
}

} // namespace
