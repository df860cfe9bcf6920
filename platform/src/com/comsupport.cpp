// The compiler's COM support classes: _com_error and _bstr_t.
#include "winplat/codepage.h"
#include "winplat/oleauto.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

// ---------------------------------------------------------------------------
// _com_error

namespace {
// WCode maps HRESULTs in this range to 0 through 0xFDFF by subtracting the first value: 0x80040201
// gives 1.
constexpr std::uint32_t kFirstDispatchError = 0x80040200u;
constexpr std::uint32_t kLastDispatchError = 0x8004FFFFu;
} // namespace

// Copies only the HRESULT and drops the cached message, which ErrorMessage rebuilds on demand. The
// self-check keeps the object from deleting its own text.
_com_error& _com_error::operator=(const _com_error& other) noexcept {
    if (this != &other) {
        hr_ = other.hr_;
        delete[] message_;
        message_ = nullptr;
    }
    return *this;
}

_com_error::~_com_error() {
    delete[] message_;
}

WORD _com_error::WCode() const noexcept {
    const auto code = static_cast<std::uint32_t>(hr_);
    if (code >= kFirstDispatchError && code <= kLastDispatchError)
        return static_cast<WORD>(code - kFirstDispatchError);
    return 0;
}

// Builds the message once and caches it in message_. Later calls return the same pointer, which
// stays valid until assignment or destruction.
const char* _com_error::ErrorMessage() const noexcept {
    if (message_)
        return message_;
    try {
        std::string text = SystemMessageText(static_cast<DWORD>(hr_));
        // Trailing line breaks from the system text are stripped.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        // With no system text, a fallback names the dispatch code or the raw HRESULT.
        if (text.empty()) {
            char buffer[64];
            if (WCode() != 0)
                std::snprintf(buffer, sizeof buffer, "IDispatch error #%d", WCode());
            else
                std::snprintf(buffer, sizeof buffer, "Unknown error 0x%X",
                              static_cast<unsigned>(hr_));
            text = buffer;
        }
        message_ = new char[text.size() + 1];
        std::memcpy(message_, text.c_str(), text.size() + 1);
        return message_;
    } catch (...) {
        return "";
    }
}

void _com_issue_error(HRESULT hr) {
    throw _com_error(hr);
}

// ---------------------------------------------------------------------------
// _bstr_t

// One shared, counted block: the BSTR and its 8-bit view, made on demand.
struct _bstr_t::Data {
    // Takes ownership of the BSTR, which may be null, and frees it in the destructor.
    explicit Data(BSTR text) noexcept : wide(text) {}
    ~Data() {
        SysFreeString(wide);
        // A relaxed load is enough here, because the final Release already synchronized with every
        // other owner.
        delete ansi.load(std::memory_order_relaxed);
    }
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;

    void AddRef() noexcept { refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept {
        // The acq_rel decrement makes the other owners' writes visible before the block is deleted
        // by the last one.
        if (refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // The exchange makes the cached text disappear atomically before it is deleted.
    void DropAnsi() noexcept { delete ansi.exchange(nullptr, std::memory_order_acq_rel); }

    // The creating _bstr_t holds the first reference.
    std::atomic<unsigned> refs{1};
    BSTR wide;
    // Lazily built 8-bit copy of the text, published once by operator const char*.
    std::atomic<std::string*> ansi{nullptr};
};

namespace {

// A new BSTR of these characters; null for an empty view of a null source
// is the caller's choice, this always allocates.
BSTR AllocateOrThrow(std::u16string_view text) {
    // Always allocates, even a zero-length BSTR for an empty view; failure throws a _com_error
    // with E_OUTOFMEMORY.
    BSTR b = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (!b)
        _com_issue_error(E_OUTOFMEMORY);
    return b;
}

// A copy that keeps an odd byte length; null stays null.
BSTR CopyOrThrow(BSTR text) {
    if (!text)
        return nullptr;
    // Copies by byte length so an odd byte count survives. A zero-length source becomes a new
    // empty BSTR, not null.
    BSTR b = SysAllocStringByteLen(reinterpret_cast<const char*>(text), SysStringByteLen(text));
    if (!b)
        _com_issue_error(E_OUTOFMEMORY);
    return b;
}

// A new block owning `text`; `text` is freed when the block cannot be made.
// Instantiated with the private _bstr_t::Data from inside the class.
template <class Block> Block* NewBlock(BSTR text) {
    auto* block = new (std::nothrow) Block(text);
    // The BSTR is freed before throwing, so a failed block allocation leaks nothing.
    if (!block) {
        SysFreeString(text);
        _com_issue_error(E_OUTOFMEMORY);
    }
    return block;
}

std::u16string WideFromAnsiOrThrow(const char* text) {
    auto wide = winplat::TryAnsiToWide(text);
    // Text that cannot be converted throws E_INVALIDARG.
    if (!wide)
        _com_issue_error(E_INVALIDARG);
    return std::move(*wide);
}

} // namespace

// Shares the block; only its count rises.
_bstr_t::_bstr_t(const _bstr_t& other) noexcept : data_(other.data_) {
    if (data_)
        data_->AddRef();
}

// A null pointer leaves data_ null, which reads as an empty string with a null BSTR.
_bstr_t::_bstr_t(const char* text) {
    if (text) {
        std::u16string wide = WideFromAnsiOrThrow(text);
        data_ = NewBlock<Data>(AllocateOrThrow(wide));
    }
}

_bstr_t::_bstr_t(const OLECHAR* text) {
    if (text)
        data_ = NewBlock<Data>(AllocateOrThrow(std::u16string_view(text)));
}

_bstr_t::_bstr_t(BSTR text, bool copy) {
    if (!text)
        return;
    // copy = false takes ownership of the caller's BSTR; copy = true duplicates it by byte length.
    data_ = copy ? NewBlock<Data>(CopyOrThrow(text)) : new Data(text);
}

_bstr_t::~_bstr_t() {
    if (data_)
        data_->Release();
}

_bstr_t& _bstr_t::operator=(const _bstr_t& other) noexcept {
    // The AddRef comes before the Release, so self-assignment cannot free the shared block.
    if (other.data_)
        other.data_->AddRef();
    if (data_)
        data_->Release();
    data_ = other.data_;
    return *this;
}

_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept {
    if (this != &other) {
        if (data_)
            data_->Release();
        // The source is left empty, holding no block.
        data_ = other.data_;
        other.data_ = nullptr;
    }
    return *this;
}

_bstr_t& _bstr_t::operator=(const char* text) {
    // Converts into a temporary and then move-assigns it, so a failed conversion leaves *this
    // unchanged.
    return *this = _bstr_t(text);
}

_bstr_t& _bstr_t::operator=(const OLECHAR* text) {
    return *this = _bstr_t(text);
}

_bstr_t& _bstr_t::operator+=(const _bstr_t& other) {
    // Appending a null or absent text changes nothing.
    if (!other.data_ || !other.data_->wide)
        return *this;
    std::u16string joined(view());
    joined += other.view();
    *this = _bstr_t(NewBlock<Data>(AllocateOrThrow(joined)));
    return *this;
}

_bstr_t _bstr_t::operator+(const _bstr_t& other) const {
    _bstr_t result(*this);
    result += other;
    return result;
}

_bstr_t operator+(const char* left, const _bstr_t& right) {
    return _bstr_t(left) + right;
}

_bstr_t operator+(const OLECHAR* left, const _bstr_t& right) {
    return _bstr_t(left) + right;
}

// Returns the shared BSTR itself, not a copy; it lives as long as the block.
_bstr_t::operator const OLECHAR*() const noexcept {
    return data_ ? data_->wide : nullptr;
}

_bstr_t::operator OLECHAR*() const noexcept {
    return data_ ? data_->wide : nullptr;
}

// Converts once per block and caches the result. compare_exchange lets only one of several racing
// first callers publish its string.
_bstr_t::operator const char*() const {
    if (!data_ || !data_->wide)
        return nullptr;
    std::string* cached = data_->ansi.load(std::memory_order_acquire);
    if (!cached) {
        auto* made = new std::string(winplat::WideToAnsi(view()));
        if (data_->ansi.compare_exchange_strong(cached, made, std::memory_order_acq_rel))
            cached = made;
        else
            delete made; // another thread was first; `cached` holds its text
    }
    // The pointer stays valid until the block is freed or MakeUnique drops the cache.
    return cached->c_str();
}

_bstr_t::operator char*() const {
    return const_cast<char*>(static_cast<const char*>(*this));
}

// True both with no block and with a block whose BSTR is null, as after GetAddress.
bool _bstr_t::operator!() const noexcept {
    return !data_ || !data_->wide;
}

// Counts 16-bit characters; SysStringLen of a null BSTR is 0.
UINT _bstr_t::length() const noexcept {
    return data_ ? SysStringLen(data_->wide) : 0;
}

std::u16string_view _bstr_t::view() const noexcept {
    return winplat::BstrView(data_ ? data_->wide : nullptr);
}

// copy(true) returns a duplicate the caller must free; copy(false) returns the held BSTR, which
// this object still owns.
BSTR _bstr_t::copy(bool copy) const {
    BSTR held = data_ ? data_->wide : nullptr;
    return copy ? CopyOrThrow(held) : held;
}

// Copies the text; the caller keeps ownership of its BSTR.
void _bstr_t::Assign(BSTR text) {
    *this = _bstr_t(text, true);
}

void _bstr_t::Attach(BSTR text) {
    // The new block is made before the old one is released. Ownership of text passes to this
    // object.
    Data* fresh = text ? new Data(text) : nullptr;
    if (data_)
        data_->Release();
    data_ = fresh;
}

BSTR _bstr_t::Detach() {
    if (!data_)
        return nullptr;
    BSTR out;
    // A sole owner hands its BSTR out and nulls it in the block, so the Release below does not
    // free it. A shared block gives out a copy instead.
    if (data_->refs.load(std::memory_order_acquire) == 1) {
        out = data_->wide;
        data_->wide = nullptr;
    } else {
        out = CopyOrThrow(data_->wide);
    }
    data_->Release();
    data_ = nullptr;
    return out;
}

void _bstr_t::MakeUnique() {
    // Even an empty object gets a block, so GetBSTR can return a reference into it.
    if (!data_) {
        data_ = new Data(nullptr);
    } else if (data_->refs.load(std::memory_order_acquire) != 1) {
        Data* fresh = NewBlock<Data>(CopyOrThrow(data_->wide));
        data_->Release();
        data_ = fresh;
    }
    // The caller may replace the BSTR: the 8-bit view would go stale.
    data_->DropAnsi();
}

// Returns a reference to a BSTR owned by this object alone; replacing it must free the old value.
BSTR& _bstr_t::GetBSTR() {
    MakeUnique();
    return data_->wide;
}

BSTR* _bstr_t::GetAddress() {
    // Always discards the old text and hands out the null slot of a fresh block, for use as an
    // output argument.
    Data* fresh = new Data(nullptr);
    if (data_)
        data_->Release();
    data_ = fresh;
    return &data_->wide;
}

// Compares 16-bit contents, so a null and an empty text are equal.
bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept {
    return a.view() == b.view();
}

// Lexicographic order of the 16-bit code units.
std::strong_ordering operator<=>(const _bstr_t& a, const _bstr_t& b) noexcept {
    return a.view() <=> b.view();
}

bool operator==(const _bstr_t& a, const OLECHAR* b) noexcept {
    return a.view() == (b ? std::u16string_view(b) : std::u16string_view());
}

bool operator==(const _bstr_t& a, const char* b) noexcept {
    // A null char pointer equals an empty text. Text that cannot be converted compares unequal,
    // and so does any exception.
    if (!b)
        return a.view().empty();
    try {
        auto wide = winplat::TryAnsiToWide(b);
        return wide && a.view() == std::u16string_view(*wide);
    } catch (...) {
        return false;
    }
}
