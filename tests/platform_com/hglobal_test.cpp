// Global memory blocks: fixed and moveable handles, locks, resizing.
#include "winplat/stream.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Error code these tests expect from GetLastError when GlobalUnlock is called on a moveable block
// whose lock count is already zero.
constexpr DWORD kErrorNotLocked = 158;

TEST(GlobalMemory, FixedHandleIsTheAddress) {
    // GPTR asks for a fixed, zero-filled block, so the handle works directly as the address:
    // locking returns it unchanged. For this fixed block, unlocking reports FALSE.
    HGLOBAL h = GlobalAlloc(GPTR, 32);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(h, GlobalLock(h));
    EXPECT_EQ(32u, GlobalSize(h));
    const auto* bytes = static_cast<const unsigned char*>(h);
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(0, bytes[i]) << "GMEM_ZEROINIT";
    EXPECT_EQ(FALSE, GlobalUnlock(h));
    EXPECT_EQ(nullptr, GlobalFree(h));
}

TEST(GlobalMemory, MoveableLocksNest) {
    // GHND asks for a moveable, zero-filled block, so the handle is separate from the data address
    // and must be locked before use.
    HGLOBAL h = GlobalAlloc(GHND, 8);
    ASSERT_NE(nullptr, h);
    void* p = GlobalLock(h);
    ASSERT_NE(nullptr, p);
    EXPECT_NE(h, p) << "a moveable handle is not the address";
    // A second lock returns the same address and raises the count to two, so the first unlock
    // below still returns TRUE.
    EXPECT_EQ(p, GlobalLock(h));
    EXPECT_EQ(TRUE, GlobalUnlock(h)) << "still locked once";
    // A nonzero value is planted first, so the NO_ERROR read afterwards shows that this FALSE
    // means the last lock was released. It cannot be a value left over from an earlier call.
    SetLastError(12345);
    EXPECT_EQ(FALSE, GlobalUnlock(h));
    EXPECT_EQ(NO_ERROR, GetLastError()) << "unlocked now";
    // The count is already zero, so this unlock is refused and sets kErrorNotLocked.
    EXPECT_EQ(FALSE, GlobalUnlock(h));
    EXPECT_EQ(kErrorNotLocked, GetLastError());
    EXPECT_EQ(nullptr, GlobalFree(h));
}

TEST(GlobalMemory, ReAllocMoveableKeepsHandleAndContent) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    std::memcpy(GlobalLock(h), "abcd", 4);
    GlobalUnlock(h);
    // Growing from 4 to 4096 bytes with GMEM_ZEROINIT keeps the same handle and the first four
    // bytes "abcd". Bytes 4 through 4095 read as zero.
    EXPECT_EQ(h, GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT));
    EXPECT_EQ(4096u, GlobalSize(h));
    const auto* p = static_cast<const char*>(GlobalLock(h));
    EXPECT_EQ(0, std::memcmp(p, "abcd", 4));
    for (int i = 4; i < 4096; ++i)
        ASSERT_EQ(0, p[i]) << i;
    GlobalUnlock(h);
    // Shrinking to 2 keeps the handle and only the leading "ab".
    EXPECT_EQ(h, GlobalReAlloc(h, 2, 0));
    EXPECT_EQ(2u, GlobalSize(h));
    EXPECT_EQ(0, std::memcmp(GlobalLock(h), "ab", 2));
    GlobalUnlock(h);
    GlobalFree(h);
}

TEST(GlobalMemory, LockedMoveableBlockDoesNotMove) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
    char* p = static_cast<char*>(GlobalLock(h));
    std::memcpy(p, "0123456789abcdef", 16);
    // Within its room the block may change size while locked.
    EXPECT_EQ(h, GlobalReAlloc(h, 8, 0));
    // The block was allocated with 16 bytes, so shrinking to 8 and growing back to 16 stay in
    // place. The lock taken next returns p again and raises the count to two. The single unlock
    // after it leaves one lock held.
    EXPECT_EQ(h, GlobalReAlloc(h, 16, 0));
    EXPECT_EQ(p, GlobalLock(h));
    GlobalUnlock(h);
    // Beyond it, it would have to move: refused.
    EXPECT_EQ(nullptr, GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE));
    EXPECT_EQ(ERROR_NOT_ENOUGH_MEMORY, GetLastError());
    EXPECT_EQ(16u, GlobalSize(h));
    EXPECT_EQ(0, std::memcmp(p, "0123456789abcdef", 16)) << "the address still serves";
    GlobalUnlock(h);
    EXPECT_EQ(h, GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE)) << "unlocked, it may move";
    GlobalFree(h);
}

TEST(GlobalMemory, FixedBlockMovesOnlyWhenAllowed) {
    HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
    std::memcpy(h, "fixed!!", 8);
    // Flags 0 forbid moving a fixed block, so a growth that needs room elsewhere fails and the
    // size stays 8.
    EXPECT_EQ(nullptr, GlobalReAlloc(h, 1 << 20, 0)) << "may not move without GMEM_MOVEABLE";
    EXPECT_EQ(8u, GlobalSize(h));
    HGLOBAL moved = GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE);
    ASSERT_NE(nullptr, moved);
    EXPECT_EQ(0, std::memcmp(moved, "fixed!!", 8));
    // The grown block is still fixed, so it locks to its own handle.
    EXPECT_EQ(moved, GlobalLock(moved));
    EXPECT_EQ(static_cast<SIZE_T>(1 << 20), GlobalSize(moved));
    // If the block moved, the old handle is dead. GlobalSize reports 0 and GlobalFree hands the
    // handle back, which is its failure result.
    if (moved != h) {
        EXPECT_EQ(0u, GlobalSize(h)) << "the old handle is gone";
        EXPECT_EQ(h, GlobalFree(h));
    }
    EXPECT_EQ(nullptr, GlobalFree(moved));
}

TEST(GlobalMemory, ZeroSizedBlocksAreUsable) {
    // Both kinds of zero-byte block must allocate, lock to a non-null address, and grow to 3 bytes
    // when GMEM_MOVEABLE is given.
    for (UINT flags : {GMEM_FIXED, GMEM_MOVEABLE}) {
        HGLOBAL h = GlobalAlloc(flags, 0);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(0u, GlobalSize(h));
        EXPECT_NE(nullptr, GlobalLock(h));
        GlobalUnlock(h);
        HGLOBAL grown = GlobalReAlloc(h, 3, GMEM_MOVEABLE | GMEM_ZEROINIT);
        ASSERT_NE(nullptr, grown);
        EXPECT_EQ(3u, GlobalSize(grown));
        EXPECT_EQ(nullptr, GlobalFree(grown));
    }
}

TEST(GlobalMemory, UnknownHandlesAreRefused) {
    int notABlock = 0;
    // The address of a local int is not a block, so each call below refuses it. GlobalSize returns
    // 0 with ERROR_INVALID_HANDLE, and GlobalFree returns the handle itself rather than nullptr.
    HGLOBAL bogus = &notABlock;
    SetLastError(0);
    EXPECT_EQ(0u, GlobalSize(bogus));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(nullptr, GlobalLock(bogus));
    EXPECT_EQ(FALSE, GlobalUnlock(bogus));
    EXPECT_EQ(nullptr, GlobalReAlloc(bogus, 4, GMEM_MOVEABLE));
    EXPECT_EQ(bogus, GlobalFree(bogus));
    // Freeing nullptr counts as success and returns nullptr.
    EXPECT_EQ(nullptr, GlobalFree(nullptr));

    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_EQ(nullptr, GlobalFree(h));
    // After a successful free the handle is unknown, so a second GlobalFree returns it as a
    // failure.
    EXPECT_EQ(h, GlobalFree(h)) << "a block is freed once";
}

} // namespace
