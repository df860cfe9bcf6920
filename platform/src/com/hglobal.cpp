// Global memory blocks, kept in a process-wide table of live handles.
//
// Each block reserves room beyond its size (doubling), so a stream that
// grows a few bytes at a time does not reallocate on every write, and a
// block that must not move can still grow within its reserve.
#include "winplat/stream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

constexpr DWORD kErrorNotLocked = 158; // ERROR_NOT_LOCKED

// One allocation. size is the requested length and capacity the bytes actually held, at least
// max(size, 1). locks counts only for moveable blocks.
struct Block {
    char* data = nullptr; // never null: at least one byte is reserved
    SIZE_T size = 0;
    SIZE_T capacity = 0;
    bool moveable = false;
    ULONG locks = 0;
};

class GlobalTable {
public:
    // A moveable block's handle is its Block record and a fixed block's handle is its data
    // address; both kinds key the same table.
    HGLOBAL Alloc(UINT flags, SIZE_T bytes) {
        auto* block = new (std::nothrow) Block;
        if (!block)
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        // Zero bytes still reserve one byte, so data is never null.
        const SIZE_T capacity = std::max<SIZE_T>(bytes, 1);
        block->data = static_cast<char*>((flags & GMEM_ZEROINIT) ? std::calloc(1, capacity)
                                                                 : std::malloc(capacity));
        if (!block->data) {
            delete block;
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        block->size = bytes;
        block->capacity = capacity;
        block->moveable = (flags & GMEM_MOVEABLE) != 0;
        // A fixed handle can be used directly as memory, while a moveable one must go through
        // Lock.
        HGLOBAL handle = block->moveable ? static_cast<HGLOBAL>(block) : block->data;
        std::lock_guard lock(mutex_);
        try {
            blocks_.emplace(handle, block);
        } catch (...) {
            std::free(block->data);
            delete block;
            return Fail(ERROR_NOT_ENOUGH_MEMORY);
        }
        return handle;
    }

    HGLOBAL ReAlloc(HGLOBAL handle, SIZE_T bytes, UINT flags) {
        std::lock_guard lock(mutex_);
        Block* block = Find(handle);
        if (!block)
            return Fail(ERROR_INVALID_HANDLE);
        // A GMEM_MODIFY request returns at once, without resizing.
        if (flags & GMEM_MODIFY)
            return handle; // attribute changes carry no meaning here
        if (bytes > block->capacity) {
            // Grows to at least double: capacity 10 asked for 12 becomes 20, and asked for 50
            // becomes 50. Shrinking keeps the capacity.
            const SIZE_T capacity = std::max(bytes, block->capacity * 2);
            if (block->moveable) {
                // A locked moveable block cannot move while its address is in use.
                if (block->locks > 0)
                    return Fail(ERROR_NOT_ENOUGH_MEMORY); // its address is in use
                auto* data = static_cast<char*>(std::realloc(block->data, capacity));
                if (!data)
                    return Fail(ERROR_NOT_ENOUGH_MEMORY);
                block->data = data;
            } else {
                // A fixed block moves only when the caller allows it with GMEM_MOVEABLE, and the
                // handle returned then changes.
                if (!(flags & GMEM_MOVEABLE))
                    return Fail(ERROR_NOT_ENOUGH_MEMORY);
                // A fixed block's handle is its address: the moved block is
                // entered under its new address before the old one goes.
                auto* data = static_cast<char*>(std::malloc(capacity));
                if (!data)
                    return Fail(ERROR_NOT_ENOUGH_MEMORY);
                // Only size bytes are copied; the rest of the new reserve is uninitialized.
                std::memcpy(data, block->data, block->size);
                try {
                    blocks_.emplace(data, block);
                } catch (...) {
                    std::free(data);
                    return Fail(ERROR_NOT_ENOUGH_MEMORY);
                }
                // The old key goes only after the new one is in, so a failed insert leaves the
                // table unchanged.
                blocks_.erase(handle);
                std::free(block->data);
                block->data = data;
                handle = data;
            }
            block->capacity = capacity;
        }
        // GMEM_ZEROINIT zeroes only the bytes beyond the old size, including bytes reused from the
        // reserve after a shrink.
        if (bytes > block->size && (flags & GMEM_ZEROINIT))
            std::memset(block->data + block->size, 0, bytes - block->size);
        block->size = bytes;
        return handle;
    }

    // Returns null on success and the handle itself when the handle is unknown.
    HGLOBAL Free(HGLOBAL handle) {
        if (!handle)
            return nullptr;
        Block* block = nullptr;
        {
            std::lock_guard lock(mutex_);
            auto it = blocks_.find(handle);
            if (it == blocks_.end()) {
                SetLastError(ERROR_INVALID_HANDLE);
                return handle;
            }
            block = it->second;
            blocks_.erase(it);
        }
        // Memory is freed outside the lock, once the handle is no longer reachable.
        std::free(block->data);
        delete block;
        return nullptr;
    }

    LPVOID Lock(HGLOBAL handle) {
        std::lock_guard lock(mutex_);
        Block* block = Find(handle);
        if (!block)
            return Fail(ERROR_INVALID_HANDLE);
        // Fixed blocks are not counted, since their address never moves.
        if (block->moveable)
            ++block->locks;
        return block->data;
    }

    BOOL Unlock(HGLOBAL handle) {
        std::lock_guard lock(mutex_);
        Block* block = Find(handle);
        if (!block) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Unlocking a fixed block always returns FALSE.
        if (!block->moveable)
            return FALSE;
        if (block->locks == 0) {
            SetLastError(kErrorNotLocked);
            return FALSE;
        }
        // TRUE while locks remain. The last unlock returns FALSE with NO_ERROR, which tells it
        // apart from a failure.
        if (--block->locks > 0)
            return TRUE;
        SetLastError(NO_ERROR);
        return FALSE;
    }

    SIZE_T Size(HGLOBAL handle) {
        std::lock_guard lock(mutex_);
        Block* block = Find(handle);
        if (!block) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        // Reports the requested size, not the reserved capacity.
        return block->size;
    }

private:
    Block* Find(HGLOBAL handle) {
        auto it = blocks_.find(handle);
        return it == blocks_.end() ? nullptr : it->second;
    }
    // nullptr converts to both HGLOBAL and LPVOID, so one helper serves every failing path.
    static std::nullptr_t Fail(DWORD error) {
        SetLastError(error);
        return nullptr;
    }

    std::mutex mutex_;
    std::unordered_map<HGLOBAL, Block*> blocks_;
};

// Never destroyed, so that blocks freed by static destructors elsewhere
// still find their table.
GlobalTable& Table() {
    // Deliberately leaked singleton; see the comment above.
    static GlobalTable* table = new GlobalTable;
    return *table;
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
    return Table().Alloc(flags, bytes);
}

HGLOBAL GlobalReAlloc(HGLOBAL mem, SIZE_T bytes, UINT flags) {
    return Table().ReAlloc(mem, bytes, flags);
}

HGLOBAL GlobalFree(HGLOBAL mem) {
    return Table().Free(mem);
}

LPVOID GlobalLock(HGLOBAL mem) {
    return Table().Lock(mem);
}

BOOL GlobalUnlock(HGLOBAL mem) {
    return Table().Unlock(mem);
}

SIZE_T GlobalSize(HGLOBAL mem) {
    return Table().Size(mem);
}
