// IStream over a global memory block.
//
// A stream and its clones share one SharedBlock: the block's handle, the
// delete-on-release choice and the mutex that serialises every access.
// Each stream has its own position. The stream's size is the block's size.
#include "winplat/stream.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr ULONGLONG kMaxStreamBytes = 0xFFFFFFFFull;

struct SharedBlock {
    SharedBlock(HGLOBAL m, bool del) : mem(m), deleteOnRelease(del) {}
    ~SharedBlock() {
        if (deleteOnRelease)
            GlobalFree(mem);
    }
    SharedBlock(const SharedBlock&) = delete;
    SharedBlock& operator=(const SharedBlock&) = delete;

    std::mutex mutex;
    HGLOBAL mem;
    bool deleteOnRelease;
};

class HGlobalStream final : public winplat::ComObject<IStream> {
public:
    HGlobalStream(std::shared_ptr<SharedBlock> block, ULONGLONG position)
        : block_(std::move(block)), position_(position) {}

    HGLOBAL Handle() {
        std::lock_guard lock(block_->mutex);
        return block_->mem;
    }

    HRESULT Read(void* buffer, ULONG bytes, ULONG* bytesRead) override {
        if (bytesRead)
            *bytesRead = 0;
        if (!buffer)
            return STG_E_INVALIDPOINTER;
        std::lock_guard lock(block_->mutex);
        const ULONG n = static_cast<ULONG>(ReadLocked(buffer, bytes));
        if (bytesRead)
            *bytesRead = n;
        return S_OK;
    }

    HRESULT Write(const void* buffer, ULONG bytes, ULONG* bytesWritten) override {
        if (bytesWritten)
            *bytesWritten = 0;
        if (!buffer)
            return STG_E_INVALIDPOINTER;
        if (bytes == 0)
            return S_OK;
        std::lock_guard lock(block_->mutex);
        const ULONGLONG end = position_ + bytes;
        if (end > kMaxStreamBytes)
            return STG_E_MEDIUMFULL;
        if (end > GlobalSize(block_->mem) && !ResizeLocked(end))
            return STG_E_MEDIUMFULL;
        auto* data = static_cast<char*>(GlobalLock(block_->mem));
        if (!data)
            return STG_E_WRITEFAULT;
        std::memcpy(data + position_, buffer, bytes);
        GlobalUnlock(block_->mem);
        position_ = end;
        if (bytesWritten)
            *bytesWritten = bytes;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        std::lock_guard lock(block_->mutex);
        LONGLONG base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<LONGLONG>(position_);
            break;
        case STREAM_SEEK_END:
            base = static_cast<LONGLONG>(GlobalSize(block_->mem));
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        LONGLONG target = 0;
        if (__builtin_add_overflow(base, move.QuadPart, &target) || target < 0)
            return STG_E_INVALIDFUNCTION;
        position_ = static_cast<ULONGLONG>(target);
        if (newPosition)
            newPosition->QuadPart = position_;
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER newSize) override {
        if (newSize.QuadPart > kMaxStreamBytes)
            return STG_E_INVALIDFUNCTION;
        std::lock_guard lock(block_->mutex);
        return ResizeLocked(newSize.QuadPart) ? S_OK : STG_E_MEDIUMFULL;
    }

    HRESULT CopyTo(IStream* target, ULARGE_INTEGER bytes, ULARGE_INTEGER* bytesRead,
                   ULARGE_INTEGER* bytesWritten) override {
        if (bytesRead)
            bytesRead->QuadPart = 0;
        if (bytesWritten)
            bytesWritten->QuadPart = 0;
        if (!target)
            return STG_E_INVALIDPOINTER;
        // Read under the lock, write without it: the target may be a clone
        // that takes the same lock.
        std::vector<char> buffer;
        {
            std::lock_guard lock(block_->mutex);
            const ULONGLONG size = GlobalSize(block_->mem);
            const ULONGLONG available = position_ < size ? size - position_ : 0;
            const ULONGLONG n = bytes.QuadPart < available ? bytes.QuadPart : available;
            try {
                buffer.resize(static_cast<std::size_t>(n));
            } catch (...) {
                return E_OUTOFMEMORY;
            }
            ReadLocked(buffer.data(), n);
        }
        if (bytesRead)
            bytesRead->QuadPart = buffer.size();
        // Nothing left to copy is a complete copy: an empty buffer has no
        // address, and the target would refuse a null one.
        if (buffer.empty())
            return S_OK;
        ULONG written = 0;
        // Streams are below 4 GiB, so one write carries everything.
        HRESULT hr = target->Write(buffer.data(), static_cast<ULONG>(buffer.size()), &written);
        if (bytesWritten)
            bytesWritten->QuadPart = written;
        return hr;
    }

    HRESULT Commit(DWORD) override { return S_OK; }
    HRESULT Revert() override { return S_OK; }
    HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT Stat(STATSTG* stat, DWORD) override {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->grfMode = STGM_READWRITE;
        std::lock_guard lock(block_->mutex);
        stat->cbSize.QuadPart = GlobalSize(block_->mem);
        return S_OK;
    }

    HRESULT Clone(IStream** clone) override {
        if (!clone)
            return STG_E_INVALIDPOINTER;
        *clone = nullptr;
        ULONGLONG position;
        {
            std::lock_guard lock(block_->mutex);
            position = position_;
        }
        auto* copy = new (std::nothrow) HGlobalStream(block_, position);
        if (!copy)
            return E_OUTOFMEMORY;
        *clone = copy;
        return S_OK;
    }

private:
    // Copies up to `bytes` from the position on and advances it.
    ULONGLONG ReadLocked(void* buffer, ULONGLONG bytes) {
        const ULONGLONG size = GlobalSize(block_->mem);
        if (position_ >= size || bytes == 0)
            return 0;
        const ULONGLONG n = bytes < size - position_ ? bytes : size - position_;
        auto* data = static_cast<const char*>(GlobalLock(block_->mem));
        if (!data)
            return 0;
        std::memcpy(buffer, data + position_, n);
        GlobalUnlock(block_->mem);
        position_ += n;
        return n;
    }

    // New bytes are zero, so a gap left by a seek past the end reads as
    // zeros. A fixed block may move: the new handle is kept.
    bool ResizeLocked(ULONGLONG size) {
        HGLOBAL resized =
            GlobalReAlloc(block_->mem, static_cast<SIZE_T>(size), GMEM_MOVEABLE | GMEM_ZEROINIT);
        if (!resized)
            return false;
        block_->mem = resized;
        return true;
    }

    std::shared_ptr<SharedBlock> block_;
    ULONGLONG position_;
};

} // namespace

HRESULT CreateStreamOnHGlobal(HGLOBAL mem, BOOL deleteOnRelease, IStream** stream) {
    if (!stream)
        return E_INVALIDARG;
    *stream = nullptr;
    if (mem) {
        // Refuse a handle that is not a live block.
        if (!GlobalLock(mem))
            return E_INVALIDARG;
        GlobalUnlock(mem);
    }
    HGLOBAL made = nullptr;
    if (!mem) {
        mem = made = GlobalAlloc(GMEM_MOVEABLE | GMEM_NODISCARD, 0);
        if (!mem)
            return E_OUTOFMEMORY;
    }
    std::shared_ptr<SharedBlock> block;
    try {
        block = std::make_shared<SharedBlock>(mem, deleteOnRelease != FALSE);
    } catch (...) {
        GlobalFree(made);
        return E_OUTOFMEMORY;
    }
    auto* created = new (std::nothrow) HGlobalStream(std::move(block), 0);
    if (!created)
        return E_OUTOFMEMORY; // the block went with `block` if it was to be deleted
    *stream = created;
    return S_OK;
}

HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* mem) {
    if (!mem)
        return E_INVALIDARG;
    *mem = nullptr;
    auto* own = dynamic_cast<HGlobalStream*>(stream);
    if (!own)
        return E_INVALIDARG;
    *mem = own->Handle();
    return S_OK;
}
