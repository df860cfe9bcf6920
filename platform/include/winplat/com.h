// The core of COM: IUnknown and IClassFactory, the task allocator, apartment
// initialisation, and a process-wide class registry behind CoCreateInstance.
//
// There is no system registry of servers here. A host (or a test) registers
// a class factory under a CLSID with CoRegisterClassObject; CoCreateInstance
// and CoGetClassObject find it there until it is revoked. The registry lives
// in the platform's shared library, so there is one per process.
//
// Interfaces are structs of pure virtual functions. Their vtable slots are in
// declaration order, IUnknown's three first, so a caller that relies on slot
// numbers sees the original layout. Interfaces have no virtual destructor (it
// would take slots); objects destroy themselves in Release.
//
// Also here, for implementing and using objects in C++:
//   winplat::ComPtr<T>        counted interface pointer
//   winplat::ComObject<I...>  reference counting and QueryInterface for a
//                             list of interfaces
//   winplat::ClassFactory<T>  a factory that makes default-constructed T
#pragma once

#include "winplat/guid.h"
#include "winplat/result.h"
#include "winplat/types.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

// Method declaration helpers of the original headers. There is one calling
// convention on this platform, so STDMETHODCALLTYPE is empty.
#define STDMETHODCALLTYPE
#define STDMETHOD(method) virtual HRESULT method
#define STDMETHOD_(type, method) virtual type method
#define STDMETHODIMP HRESULT
#define STDMETHODIMP_(type) type
#define PURE = 0

struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
using LPUNKNOWN = IUnknown*;

struct IClassFactory : IUnknown {
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = winplat::GuidLiteral("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IClassFactory =
    winplat::GuidLiteral("{00000001-0000-0000-C000-000000000046}");

namespace winplat {

// The IID of an interface type and the interface it derives from, for
// ComPtr::As and ComObject's QueryInterface. Declared with
// WINPLAT_DECLARE_INTERFACE at global scope after the interface.
template <class Interface> struct InterfaceTraits;

template <class Interface> constexpr const IID& IidOf() {
    return InterfaceTraits<Interface>::iid;
}

} // namespace winplat

// Declares the IID of `Interface` and its base interface (IUnknown for a
// direct descendant). Use at global scope.
#define WINPLAT_DECLARE_INTERFACE(Interface, BaseInterface, iidValue)                              \
    template <> struct winplat::InterfaceTraits<Interface> {                                       \
        static constexpr IID iid = iidValue;                                                       \
        using Base = BaseInterface;                                                                \
    }

WINPLAT_DECLARE_INTERFACE(IUnknown, void, IID_IUnknown);
WINPLAT_DECLARE_INTERFACE(IClassFactory, IUnknown, IID_IClassFactory);

// An interface pointer and its IID as the two arguments of QueryInterface
// and CoCreateInstance: IID_PPV_ARGS(&pStream) with `IStream* pStream`.
#define IID_PPV_ARGS(pp)                                                                           \
    ::winplat::IidOf<std::remove_pointer_t<std::remove_pointer_t<decltype(pp)>>>(),                \
        reinterpret_cast<void**>(pp)

// ---------------------------------------------------------------------------
// Task allocator: memory that crosses an interface boundary. Backed by the C
// heap. CoTaskMemRealloc(p, 0) frees p and returns null; a null p allocates.
void* CoTaskMemAlloc(SIZE_T bytes);
void* CoTaskMemRealloc(void* block, SIZE_T bytes);
void CoTaskMemFree(void* block);

// ---------------------------------------------------------------------------
// Apartments. There are no apartments here; initialisation only counts per
// thread so that the results match the original: S_OK for the first call on
// a thread, S_FALSE for further ones. CoUninitialize undoes one call.
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
inline constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

HRESULT CoInitialize(void* reserved);
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
void CoUninitialize();

// ---------------------------------------------------------------------------
// Class contexts and registration flags, with the original values.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_INPROC_SERVER16 = 0x8;
inline constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_SERVER =
    CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;
inline constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

inline constexpr DWORD REGCLS_SINGLEUSE = 0;
inline constexpr DWORD REGCLS_MULTIPLEUSE = 1;
inline constexpr DWORD REGCLS_MULTI_SEPARATE = 2;
inline constexpr DWORD REGCLS_SUSPENDED = 4;
inline constexpr DWORD REGCLS_SURROGATE = 8;

struct COSERVERINFO; // remote activation is not supported; always pass null

// Registers `factory` (normally an IClassFactory) for `clsid` in the
// contexts `clsContext`; the registry holds a reference until the
// registration is revoked. `cookie` receives a non-zero registration number.
// Every registration serves any number of creations (REGCLS_SINGLEUSE and
// REGCLS_MULTIPLEUSE behave alike); REGCLS_SUSPENDED registrations are found
// only after CoResumeClassObjects. When several registrations of one CLSID
// match, the most recent one serves. Thread-safe.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsContext, DWORD flags,
                              DWORD* cookie);
// Removes a registration and releases its reference; CO_E_OBJNOTREG for an
// unknown cookie.
HRESULT CoRevokeClassObject(DWORD cookie);
// Makes the registrations made with REGCLS_SUSPENDED available.
HRESULT CoResumeClassObjects();

// The registered class object of `clsid`, asked for `riid`.
// REGDB_E_CLASSNOTREG when no registration matches `clsContext`.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO* serverInfo, REFIID riid,
                         void** object);
// Creates an object through the registered factory of `clsid`. `*object` is
// null on failure. Aggregation is not supported: a non-null `outer` gives
// CLASS_E_NOAGGREGATION.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         void** object);

// The brace text of a GUID in memory from the task allocator (free it with
// CoTaskMemFree).
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);

namespace winplat {

// ---------------------------------------------------------------------------
// ComPtr<T>: owns one reference to an interface. Copying adds a reference,
// destruction and reassignment release it, moving transfers it.
template <class T> class ComPtr {
public:
    using InterfaceType = T;

    ComPtr() noexcept = default;
    ComPtr(std::nullptr_t) noexcept {}
    // Adds a reference to `p`; use Attach to take over one the caller holds.
    explicit ComPtr(T* p) noexcept : p_(p) { InternalAddRef(); }
    ComPtr(const ComPtr& other) noexcept : p_(other.p_) { InternalAddRef(); }
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(const ComPtr<U>& other) noexcept : p_(other.Get()) {
        InternalAddRef();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    ComPtr(ComPtr<U>&& other) noexcept : p_(other.Detach()) {}
    ~ComPtr() { InternalRelease(); }

    ComPtr& operator=(const ComPtr& other) noexcept {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }
    template <class U> ComPtr& operator=(const ComPtr<U>& other) noexcept {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(T* p) noexcept {
        ComPtr(p).Swap(*this);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) noexcept {
        Reset();
        return *this;
    }

    T* Get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    T& operator*() const noexcept { return *p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }

    // For out parameters: releases what is held and gives the address to
    // fill. `&ptr` does the same, so `Create(&ptr)` never leaks.
    T** ReleaseAndGetAddressOf() noexcept {
        Reset();
        return &p_;
    }
    T** operator&() noexcept { return ReleaseAndGetAddressOf(); }
    void** ReleaseAndGetVoidAddress() noexcept {
        return reinterpret_cast<void**>(ReleaseAndGetAddressOf());
    }
    // The address without releasing (for an in/out parameter).
    T** GetAddressOf() noexcept { return &p_; }

    // Takes over a reference the caller holds (no AddRef).
    void Attach(T* p) noexcept {
        InternalRelease();
        p_ = p;
    }
    // Gives up the reference without releasing it.
    T* Detach() noexcept { return std::exchange(p_, nullptr); }
    void Reset() noexcept { InternalRelease(); }
    void Swap(ComPtr& other) noexcept { std::swap(p_, other.p_); }

    // Hands out an additional reference.
    HRESULT CopyTo(T** out) const noexcept {
        if (!out)
            return E_POINTER;
        *out = p_;
        if (p_)
            p_->AddRef();
        return S_OK;
    }

    HRESULT QueryInterface(REFIID riid, void** object) const noexcept {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        return p_ ? p_->QueryInterface(riid, object) : E_POINTER;
    }
    // QueryInterface for the interface U (declared with
    // WINPLAT_DECLARE_INTERFACE); `out` is reset on failure.
    template <class U> HRESULT As(ComPtr<U>& out) const noexcept {
        return QueryInterface(IidOf<U>(), out.ReleaseAndGetVoidAddress());
    }

    // CoCreateInstance for the interface T.
    HRESULT CreateInstance(REFCLSID clsid, IUnknown* outer = nullptr,
                           DWORD clsContext = CLSCTX_ALL) noexcept {
        return ::CoCreateInstance(clsid, outer, clsContext, IidOf<T>(), ReleaseAndGetVoidAddress());
    }

    template <class U> bool operator==(const ComPtr<U>& other) const noexcept {
        return p_ == other.Get();
    }
    bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }

private:
    void InternalAddRef() const noexcept {
        if (p_)
            p_->AddRef();
    }
    void InternalRelease() noexcept {
        if (T* p = std::exchange(p_, nullptr))
            p->Release();
    }

    T* p_ = nullptr;
};

// ---------------------------------------------------------------------------
// ComObject<I1, I2, ...>: base of a COM object class that implements the
// listed interfaces. It supplies AddRef, Release (thread-safe; the object
// deletes itself at zero) and QueryInterface, which answers IUnknown, every
// listed interface and the interfaces they derive from (by their
// InterfaceTraits). The derived class implements the interfaces' methods.
//
// A new object starts with one reference, owned by its creator:
//   ComPtr<IFoo> p; p.Attach(new Foo);    or    auto p = MakeComObject<Foo>();
template <class First, class... Rest> class ComObject : public First, public Rest... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        void* found = nullptr;
        if (IsEqualGUID(riid, IID_IUnknown))
            found = static_cast<IUnknown*>(static_cast<First*>(this));
        else
            found = FindInterface<First>(riid);
        ((found = found ? found : FindInterface<Rest>(riid)), ...);
        if (!found)
            return E_NOINTERFACE;
        AddRef();
        *object = found;
        return S_OK;
    }
    ULONG AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    ULONG Release() override {
        ULONG left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0)
            delete this;
        return left;
    }

    // The current count, for tests and diagnostics.
    ULONG RefCount() const { return refs_.load(std::memory_order_relaxed); }

protected:
    virtual ~ComObject() = default;

private:
    // Walks from the listed interface I up its chain of base interfaces.
    template <class I, class Current = I> void* FindInterface(REFIID riid) {
        if constexpr (std::is_void_v<Current> || std::is_same_v<Current, IUnknown>) {
            return nullptr;
        } else {
            if (IsEqualGUID(riid, IidOf<Current>()))
                return static_cast<Current*>(static_cast<I*>(this));
            return FindInterface<I, typename InterfaceTraits<Current>::Base>(riid);
        }
    }

    std::atomic<ULONG> refs_{1};
};

template <class T, class... Args> ComPtr<T> MakeComObject(Args&&... args) {
    ComPtr<T> p;
    p.Attach(new T(std::forward<Args>(args)...));
    return p;
}

// A class factory for a default-constructible ComObject class T.
template <class T> class ClassFactory final : public ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        T* created = new (std::nothrow) T();
        if (!created)
            return E_OUTOFMEMORY;
        HRESULT hr = created->QueryInterface(riid, object);
        created->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

} // namespace winplat
