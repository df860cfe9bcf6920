// IStream on global memory: reading, writing and seeking at the edges of
// the block, size changes, clones, copying, and what release does to the
// block.
#include "winplat/stream.h"

#include "com_test_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using winplat::ComPtr;

LARGE_INTEGER Offset(LONGLONG v) {
    LARGE_INTEGER li;
    li.QuadPart = v;
    return li;
}
ULARGE_INTEGER Size(ULONGLONG v) {
    ULARGE_INTEGER li;
    li.QuadPart = v;
    return li;
}

// Seeking by 0 from the current position reports the position without moving it.
ULONGLONG Position(IStream* s) {
    ULARGE_INTEGER pos{};
    EXPECT_EQ(S_OK, s->Seek(Offset(0), STREAM_SEEK_CUR, &pos));
    return pos.QuadPart;
}

ULONGLONG StreamSize(IStream* s) {
    STATSTG st;
    // STATFLAG_NONAME asks Stat for no name, so nothing is allocated that would need freeing.
    EXPECT_EQ(S_OK, s->Stat(&st, STATFLAG_NONAME));
    return st.cbSize.QuadPart;
}

// Rewinds, sizes the buffer from Stat, then trims to the byte count Read returned. The stream is
// left positioned at its end.
std::string ReadAll(IStream* s) {
    EXPECT_EQ(S_OK, s->Seek(Offset(0), STREAM_SEEK_SET, nullptr));
    std::string out(static_cast<std::size_t>(StreamSize(s)), '\0');
    ULONG got = 0;
    EXPECT_EQ(S_OK, s->Read(out.data(), static_cast<ULONG>(out.size()), &got));
    out.resize(got);
    return out;
}

// With no block given, the stream gets a new one. With deleteOnRelease TRUE, the block goes with
// the last stream.
ComPtr<IStream> NewStream(HGLOBAL mem = nullptr, BOOL deleteOnRelease = TRUE) {
    ComPtr<IStream> s;
    EXPECT_EQ(S_OK, CreateStreamOnHGlobal(mem, deleteOnRelease, &s));
    return s;
}

HGLOBAL BlockOf(IStream* s) {
    HGLOBAL h = nullptr;
    EXPECT_EQ(S_OK, GetHGlobalFromStream(s, &h));
    return h;
}

// A stream of another kind, to show GetHGlobalFromStream refusing it.
class OtherStream final : public winplat::ComObject<IStream> {
public:
    HRESULT Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Write(const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override {
        return E_NOTIMPL;
    }
    HRESULT Commit(DWORD) override { return E_NOTIMPL; }
    HRESULT Revert() override { return E_NOTIMPL; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    HRESULT Clone(IStream**) override { return E_NOTIMPL; }
};

// ---------------------------------------------------------------------------

TEST(HGlobalStream, NewStreamIsEmptyAndGrowsOnWrite) {
    auto s = NewStream();
    EXPECT_EQ(0u, StreamSize(s.Get()));
    ULONG n = 99;
    char buffer[8];
    // Reading an empty stream is not an error: S_OK with 0 bytes. The 99 shows the count was
    // written.
    EXPECT_EQ(S_OK, s->Read(buffer, sizeof buffer, &n));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(S_OK, s->Write("hello", 5, &n));
    EXPECT_EQ(5u, n);
    EXPECT_EQ(5u, Position(s.Get()));
    EXPECT_EQ(5u, StreamSize(s.Get()));
    EXPECT_EQ(5u, GlobalSize(BlockOf(s.Get()))) << "the block is exactly the stream";
    EXPECT_EQ("hello", ReadAll(s.Get()));
}

TEST(HGlobalStream, ReadsStopAtTheEndOfTheBlock) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    std::memcpy(GlobalLock(h), "0123456789ABCDEF", 16);
    GlobalUnlock(h);
    auto s = NewStream(h, TRUE);
    // A caller's block is wrapped whole, so all 16 of its bytes are content and the stream starts
    // at position 0.
    EXPECT_EQ(16u, StreamSize(s.Get())) << "the whole block is content";

    char buffer[32] = {};
    ULONG n = 0;
    EXPECT_EQ(S_OK, s->Read(buffer, 16, &n)); // exactly to the end
    EXPECT_EQ(16u, n);
    EXPECT_EQ(S_OK, s->Read(buffer, 1, &n)); // at the end
    EXPECT_EQ(0u, n);

    // Three back from the end of 16 is position 13. A 10-byte read returns only the 3 remaining
    // bytes and stops at 16.
    ASSERT_EQ(S_OK, s->Seek(Offset(-3), STREAM_SEEK_END, nullptr));
    EXPECT_EQ(S_OK, s->Read(buffer, 10, &n)); // more than is left
    EXPECT_EQ(3u, n);
    EXPECT_EQ(0, std::memcmp(buffer, "DEF", 3));
    EXPECT_EQ(16u, Position(s.Get()));

    // Seeking past the end is allowed, and reads there return 0 bytes.
    ASSERT_EQ(S_OK, s->Seek(Offset(100), STREAM_SEEK_SET, nullptr)); // past the end
    EXPECT_EQ(S_OK, s->Read(buffer, 4, &n));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(16u, StreamSize(s.Get())) << "seeking does not change the size";
    EXPECT_EQ(S_OK, s->Read(buffer, 4, nullptr)) << "the count is optional";
}

TEST(HGlobalStream, WritesAtAndBeyondTheEnd) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    auto s = NewStream(h, TRUE);
    // From position 2 in "abcd", "XYZ" replaces "cd" and appends "Z". The caller's handle h itself
    // is resized to 5.
    ASSERT_EQ(S_OK, s->Seek(Offset(2), STREAM_SEEK_SET, nullptr));
    ULONG n = 0;
    EXPECT_EQ(S_OK, s->Write("XYZ", 3, &n)); // overwrites two, appends one
    EXPECT_EQ(3u, n);
    EXPECT_EQ(std::string("abXYZ"), ReadAll(s.Get()));
    EXPECT_EQ(5u, GlobalSize(h));

    // Three past the end of 5 is position 8. Writing there grows the stream to 9, and bytes 5
    // through 7 are zero.
    ASSERT_EQ(S_OK, s->Seek(Offset(3), STREAM_SEEK_END, nullptr)); // leaves a gap
    EXPECT_EQ(S_OK, s->Write("!", 1, &n));
    EXPECT_EQ(std::string("abXYZ\0\0\0!", 9), ReadAll(s.Get())) << "the gap reads as zeros";

    // Position 100 with a 0-byte write leaves the size at 9.
    ASSERT_EQ(S_OK, s->Seek(Offset(100), STREAM_SEEK_SET, nullptr));
    EXPECT_EQ(S_OK, s->Write("x", 0, &n)) << "an empty write does not grow";
    EXPECT_EQ(0u, n);
    EXPECT_EQ(9u, StreamSize(s.Get()));
}

TEST(HGlobalStream, ManySmallWritesAcrossGrowthSteps) {
    auto s = NewStream();
    std::string expected;
    // Whatever growth steps the stream takes, GlobalSize must report exactly the 5000 bytes
    // written, with all bytes in order.
    for (int i = 0; i < 5000; ++i) {
        char c = static_cast<char>('a' + i % 26);
        ULONG n = 0;
        ASSERT_EQ(S_OK, s->Write(&c, 1, &n));
        ASSERT_EQ(1u, n);
        expected += c;
    }
    EXPECT_EQ(expected, ReadAll(s.Get()));
    EXPECT_EQ(5000u, GlobalSize(BlockOf(s.Get())));
}

TEST(HGlobalStream, SeekOrigins) {
    auto s = NewStream();
    s->Write("0123456789", 10, nullptr);
    struct Case {
        LONGLONG move;
        DWORD origin;
        HRESULT hr;
        ULONGLONG position; // after the call
    } cases[] = {
        {4, STREAM_SEEK_SET, S_OK, 4},
        {2, STREAM_SEEK_CUR, S_OK, 6},
        {-6, STREAM_SEEK_CUR, S_OK, 0},
        {-1, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 0}, // before the start: refused
        {-10, STREAM_SEEK_END, S_OK, 0},
        {-11, STREAM_SEEK_END, STG_E_INVALIDFUNCTION, 0},
        {0, STREAM_SEEK_END, S_OK, 10},
        {-1, STREAM_SEEK_SET, STG_E_INVALIDFUNCTION, 10},
        {5, 3, STG_E_INVALIDFUNCTION, 10}, // no such origin
        {0x7FFFFFFFFFFFFFFFLL, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 10},
    };
    for (const Case& c : cases) {
        // The preset 12345 is checked only when the seek succeeds.
        ULARGE_INTEGER reported = Size(12345);
        EXPECT_EQ(c.hr, s->Seek(Offset(c.move), c.origin, &reported))
            << c.move << " from " << c.origin;
        if (SUCCEEDED(c.hr)) {
            EXPECT_EQ(c.position, reported.QuadPart);
        }
        EXPECT_EQ(c.position, Position(s.Get()));
    }
}

TEST(HGlobalStream, SetSizeKeepsThePosition) {
    auto s = NewStream();
    s->Write("abcdef", 6, nullptr);
    // Shrinking to 3 leaves the position at 6, past the new end.
    EXPECT_EQ(S_OK, s->SetSize(Size(3)));
    EXPECT_EQ(6u, Position(s.Get()));
    EXPECT_EQ(std::string("abc"), ReadAll(s.Get()));
    EXPECT_EQ(S_OK, s->SetSize(Size(5)));
    EXPECT_EQ(std::string("abc\0\0", 5), ReadAll(s.Get())) << "growth is zero-filled";
    // 0x100000000 is 2^32 bytes, which is refused, and the size stays 5.
    EXPECT_EQ(STG_E_INVALIDFUNCTION, s->SetSize(Size(0x100000000ull)));
    EXPECT_EQ(5u, StreamSize(s.Get()));
}

TEST(HGlobalStream, WritesBeyondFourGigabytesAreRefused) {
    auto s = NewStream();
    // From position 0xFFFFFFFF, even one more byte would need a 2^32-byte stream. The write fails
    // with STG_E_MEDIUMFULL, the count is 0, and the seek did not grow the stream.
    ASSERT_EQ(S_OK, s->Seek(Offset(0xFFFFFFFFll), STREAM_SEEK_SET, nullptr));
    ULONG n = 7;
    EXPECT_EQ(STG_E_MEDIUMFULL, s->Write("x", 1, &n));
    EXPECT_EQ(0u, n);
    EXPECT_EQ(0u, StreamSize(s.Get()));
}

TEST(HGlobalStream, StatAndUnsupportedCalls) {
    auto s = NewStream();
    s->Write("12345", 5, nullptr);
    STATSTG st;
    // Filling st with 0xCC shows that each checked field was actually written.
    std::memset(&st, 0xCC, sizeof st);
    ASSERT_EQ(S_OK, s->Stat(&st, STATFLAG_DEFAULT));
    EXPECT_EQ(STGTY_STREAM, st.type);
    EXPECT_EQ(5u, st.cbSize.QuadPart);
    // STATFLAG_DEFAULT asks for a name, but this stream reports none.
    EXPECT_EQ(nullptr, st.pwcsName);
    EXPECT_EQ(GUID_NULL, st.clsid);
    EXPECT_EQ(STG_E_INVALIDPOINTER, s->Stat(nullptr, STATFLAG_NONAME));
    // Commit and Revert succeed, while region locking is refused with STG_E_INVALIDFUNCTION.
    EXPECT_EQ(S_OK, s->Commit(STGC_DEFAULT));
    EXPECT_EQ(S_OK, s->Revert());
    EXPECT_EQ(STG_E_INVALIDFUNCTION, s->LockRegion(Size(0), Size(1), LOCK_WRITE));
    EXPECT_EQ(STG_E_INVALIDFUNCTION, s->UnlockRegion(Size(0), Size(1), LOCK_WRITE));
    EXPECT_EQ(STG_E_INVALIDPOINTER, s->Read(nullptr, 1, nullptr));
    EXPECT_EQ(STG_E_INVALIDPOINTER, s->Write(nullptr, 1, nullptr));
}

TEST(HGlobalStream, InterfacesAndSlots) {
    auto s = NewStream();
    ComPtr<ISequentialStream> seq;
    // The stream answers for ISequentialStream and IUnknown but not for an unrelated interface
    // such as IClassFactory.
    EXPECT_EQ(S_OK, s.As(seq));
    ComPtr<IUnknown> unk;
    EXPECT_EQ(S_OK, s.As(unk));
    ComPtr<IClassFactory> none;
    EXPECT_EQ(E_NOINTERFACE, s.As(none));

    // Read 3, Write 4, Seek 5, SetSize 6, Stat 12, Clone 13.
    IStream* raw = s.Get();
    ULONG n = 0;
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, const void*, ULONG, ULONG*>(raw, 4, "abc", 3, &n)));
    EXPECT_EQ(3u, n);
    ULARGE_INTEGER pos{};
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, LARGE_INTEGER, DWORD, ULARGE_INTEGER*>(
                        raw, 5, Offset(1), STREAM_SEEK_SET, &pos)));
    EXPECT_EQ(1u, pos.QuadPart);
    char buffer[4] = {};
    // After "abc" is written and the stream seeks to 1, a 4-byte read returns only "bc".
    // SetSize(1) then leaves one byte, which Stat reports.
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, void*, ULONG, ULONG*>(raw, 3, buffer, 4, &n)));
    EXPECT_EQ(std::string("bc"), std::string(buffer, n));
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, ULARGE_INTEGER>(raw, 6, Size(1))));
    STATSTG st{};
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, STATSTG*, DWORD>(raw, 12, &st, STATFLAG_NONAME)));
    EXPECT_EQ(1u, st.cbSize.QuadPart);
    IStream* clone = nullptr;
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, IStream**>(raw, 13, &clone)));
    ASSERT_NE(nullptr, clone);
    clone->Release();
}

TEST(HGlobalStream, ClonesShareDataButNotPosition) {
    auto s = NewStream();
    s->Write("abcdef", 6, nullptr);
    s->Seek(Offset(2), STREAM_SEEK_SET, nullptr);
    ComPtr<IStream> clone;
    ASSERT_EQ(S_OK, s->Clone(&clone));
    // The clone starts at the original's position 2 but moves on its own. Its write of "XY"
    // advances only the clone to 4.
    EXPECT_EQ(2u, Position(clone.Get())) << "a clone starts where the original stands";
    clone->Write("XY", 2, nullptr);
    EXPECT_EQ(4u, Position(clone.Get()));
    EXPECT_EQ(2u, Position(s.Get()));
    char buffer[2];
    ULONG n = 0;
    s->Read(buffer, 2, &n);
    EXPECT_EQ(std::string("XY"), std::string(buffer, n)) << "the original sees the clone's write";
    // Appending through the clone grows the shared data, so the original sees size 8, and both
    // report the same HGLOBAL.
    clone->Seek(Offset(0), STREAM_SEEK_END, nullptr);
    clone->Write("++", 2, nullptr);
    EXPECT_EQ(8u, StreamSize(s.Get()));
    EXPECT_EQ(BlockOf(s.Get()), BlockOf(clone.Get()));
}

TEST(HGlobalStream, CopyToAdvancesTheSource) {
    auto source = NewStream();
    source->Write("0123456789", 10, nullptr);
    source->Seek(Offset(3), STREAM_SEEK_SET, nullptr);
    auto target = NewStream();
    ULARGE_INTEGER read = Size(99), written = Size(99);
    // CopyTo reads from the source's position 3 and advances it to 7. It writes at the target's
    // position.
    EXPECT_EQ(S_OK, source->CopyTo(target.Get(), Size(4), &read, &written));
    EXPECT_EQ(4u, read.QuadPart);
    EXPECT_EQ(4u, written.QuadPart);
    EXPECT_EQ(7u, Position(source.Get()));
    EXPECT_EQ(std::string("3456"), ReadAll(target.Get()));

    // Asking for more than is left copies the rest.
    target->Seek(Offset(0), STREAM_SEEK_END, nullptr);
    // Only positions 7 through 9 remain, so 3 bytes are copied even though 1000 were asked for.
    EXPECT_EQ(S_OK, source->CopyTo(target.Get(), Size(1000), &read, &written));
    EXPECT_EQ(3u, read.QuadPart);
    EXPECT_EQ(std::string("3456789"), ReadAll(target.Get()));
    EXPECT_EQ(STG_E_INVALIDPOINTER, source->CopyTo(nullptr, Size(1), nullptr, nullptr));

    // At the end of the source nothing is left: an empty copy that succeeds.
    read = Size(99);
    written = Size(99);
    // The source is at its end, so the copy succeeds with 0 read and 0 written. An empty stream
    // likewise leaves the target unchanged.
    EXPECT_EQ(S_OK, source->CopyTo(target.Get(), Size(5), &read, &written));
    EXPECT_EQ(0u, read.QuadPart);
    EXPECT_EQ(0u, written.QuadPart);
    auto empty = NewStream();
    EXPECT_EQ(S_OK, empty->CopyTo(target.Get(), Size(5), nullptr, nullptr));
    EXPECT_EQ(std::string("3456789"), ReadAll(target.Get()));

    // Into a clone of itself: the same block, no deadlock.
    ComPtr<IStream> clone;
    // The clone starts at the source's end, 10. Copying "012" from position 0 appends it to the
    // shared block.
    source->Clone(&clone);
    source->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
    EXPECT_EQ(S_OK, source->CopyTo(clone.Get(), Size(3), nullptr, nullptr));
    EXPECT_EQ(std::string("0123456789012"), ReadAll(source.Get()));
}

TEST(HGlobalStream, ReleaseFreesTheBlockOnlyWhenAsked) {
    // Delete on release: the block goes with the last stream.
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(nullptr, TRUE, &s));
    s->Write("data", 4, nullptr);
    HGLOBAL h = BlockOf(s);
    IStream* clone = nullptr;
    s->Clone(&clone);
    // The clone still holds the block, so it survives s's release. After the clone's release it is
    // gone: GlobalSize is 0 and GlobalFree returns the handle as a failure.
    s->Release();
    EXPECT_EQ(4u, GlobalSize(h)) << "the clone still uses the block";
    clone->Release();
    EXPECT_EQ(0u, GlobalSize(h)) << "freed with the last stream";
    EXPECT_EQ(h, GlobalFree(h)) << "not a live block any more";

    // Kept: the caller's block outlives the stream with the written content.
    HGLOBAL mine = GlobalAlloc(GMEM_MOVEABLE, 0);
    // The caller's zero-byte block grows to 4 bytes through the stream. With deleteOnRelease
    // FALSE, the block and its content stay after release, and the caller frees it.
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(mine, FALSE, &s));
    s->Write("kept", 4, nullptr);
    s->Release();
    ASSERT_EQ(4u, GlobalSize(mine));
    EXPECT_EQ(0, std::memcmp(GlobalLock(mine), "kept", 4));
    GlobalUnlock(mine);
    EXPECT_EQ(nullptr, GlobalFree(mine));
}

TEST(HGlobalStream, FixedBlockMovesAndTheStreamFollows) {
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 2);
    std::memcpy(fixed, "ab", 2);
    IStream* s = nullptr;
    ASSERT_EQ(S_OK, CreateStreamOnHGlobal(fixed, FALSE, &s));
    s->Seek(Offset(0), STREAM_SEEK_END, nullptr);
    std::string big(100000, 'z');
    ULONG n = 0;
    // A 100000-byte append to a 2-byte fixed block may move it. The test reads the handle back
    // from the stream instead of using fixed.
    ASSERT_EQ(S_OK, s->Write(big.data(), static_cast<ULONG>(big.size()), &n));
    HGLOBAL now = BlockOf(s);
    EXPECT_EQ(100002u, GlobalSize(now));
    // The block is still fixed, so the handle serves as the address.
    EXPECT_EQ(0, std::memcmp(now, "abzz", 4));
    s->Release();
    EXPECT_EQ(nullptr, GlobalFree(now)) << "the caller frees the block the stream left";
}

TEST(HGlobalStream, BadArguments) {
    EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(nullptr, TRUE, nullptr));
    int notABlock = 0;
    // s and h start non-null, so the tests see each failing call clear its out-parameter.
    IStream* s = reinterpret_cast<IStream*>(1);
    EXPECT_EQ(E_INVALIDARG, CreateStreamOnHGlobal(&notABlock, FALSE, &s));
    EXPECT_EQ(nullptr, s);

    HGLOBAL h = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(E_INVALIDARG, GetHGlobalFromStream(nullptr, &h));
    EXPECT_EQ(nullptr, h);
    auto other = winplat::MakeComObject<OtherStream>();
    // OtherStream is an IStream but does not wrap global memory, so E_INVALIDARG is returned.
    EXPECT_EQ(E_INVALIDARG, GetHGlobalFromStream(other.Get(), &h));
    auto mine = NewStream();
    EXPECT_EQ(E_INVALIDARG, GetHGlobalFromStream(mine.Get(), nullptr));
}

TEST(HGlobalStream, ClonesWriteFromThreads) {
    constexpr int kThreads = 4;
    constexpr int kChunk = 4096;
    auto s = NewStream();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        ComPtr<IStream> clone;
        ASSERT_EQ(S_OK, s->Clone(&clone));
        // Each thread owns a clone, captured by value so its reference lives as long as the
        // thread. Each clone has its own position.
        threads.emplace_back([clone, t] {
            std::string chunk(kChunk / 8, static_cast<char>('A' + t));
            // Each thread fills its own region, in pieces, growing the block.
            for (int piece = 0; piece < 8; ++piece) {
                // Thread t writes its letter at [t * 4096, (t + 1) * 4096) in eight 512-byte
                // pieces. For example, t = 2, piece 3 starts at 8192 + 1536 = 9728. The shared
                // block grows from several threads at once.
                clone->Seek(Offset(LONGLONG{t} * kChunk + piece * (kChunk / 8)), STREAM_SEEK_SET,
                            nullptr);
                ULONG n = 0;
                clone->Write(chunk.data(), static_cast<ULONG>(chunk.size()), &n);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    std::string all = ReadAll(s.Get());
    // Every region was fully written by its thread, so the stream must be exactly 4 * 4096 bytes,
    // each region holding only its thread's letter.
    ASSERT_EQ(static_cast<std::size_t>(kThreads * kChunk), all.size());
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(std::string(kChunk, static_cast<char>('A' + t)), all.substr(t * kChunk, kChunk));
}

} // namespace
