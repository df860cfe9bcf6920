// Task allocator, apartment counting and the process-wide class registry.
#include "winplat/com.h"

#include <cstdlib>
#include <mutex>
#include <vector>

// ---------------------------------------------------------------------------
// Task allocator

void* CoTaskMemAlloc(SIZE_T bytes) {
    // A request for zero bytes still allocates one byte, so success always returns a non-null
    // block.
    return std::malloc(bytes ? bytes : 1);
}

// Follows realloc, except that a zero size frees the block and returns null. When the resize
// fails, std::realloc leaves the old block valid.
void* CoTaskMemRealloc(void* block, SIZE_T bytes) {
    if (!block)
        return CoTaskMemAlloc(bytes);
    if (bytes == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, bytes);
}

void CoTaskMemFree(void* block) {
    std::free(block);
}

// ---------------------------------------------------------------------------
// Apartments: a per-thread count only.

namespace {
// Per-thread nesting depth of initialization calls; the apartment model requested is not recorded.
thread_local unsigned t_initCount = 0;
}

HRESULT CoInitialize(void* reserved) {
    return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED);
}

HRESULT CoInitializeEx(void* /*reserved*/, DWORD /*coInit*/) {
    // Only a thread's first initialization returns S_OK; nested calls return S_FALSE and still
    // raise the count.
    return t_initCount++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    // Extra uninitialize calls stop at zero instead of wrapping the unsigned count.
    if (t_initCount > 0)
        --t_initCount;
}

// ---------------------------------------------------------------------------
// Class registry

namespace {

// One registered class object. context is a bit mask matched against the caller's mask, and a
// suspended entry is skipped by Find until Resume.
struct Registration {
    DWORD cookie;
    CLSID clsid;
    DWORD context;
    bool suspended;
    IUnknown* object; // one reference held by the registry
};

// Small and rarely changed: a vector searched from the newest entry.
class ClassRegistry {
public:
    HRESULT Register(REFCLSID clsid, IUnknown* object, DWORD context, DWORD flags, DWORD* cookie) {
        // The reference is taken before locking; it belongs to the entry and is dropped by Revoke.
        object->AddRef();
        std::lock_guard lock(mutex_);
        // Cookies count up from 1. Zero is skipped because CoRegisterClassObject reports failure
        // with a zero cookie.
        DWORD id = nextCookie_++;
        if (nextCookie_ == 0) // never hand out 0
            nextCookie_ = 1;
        entries_.push_back({id, clsid, context, (flags & REGCLS_SUSPENDED) != 0, object});
        *cookie = id;
        return S_OK;
    }

    // Removes the first entry with this cookie.
    HRESULT Revoke(DWORD cookie) {
        IUnknown* object = nullptr;
        {
            std::lock_guard lock(mutex_);
            for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                if (it->cookie == cookie) {
                    object = it->object;
                    entries_.erase(it);
                    break;
                }
            }
        }
        // An unknown or already revoked cookie gives CO_E_OBJNOTREG.
        if (!object)
            return CO_E_OBJNOTREG;
        // Outside the lock: the object's destructor may call back into COM.
        object->Release();
        return S_OK;
    }

    // Clears the suspension of every entry, whatever flags registered it.
    void Resume() {
        std::lock_guard lock(mutex_);
        for (auto& entry : entries_)
            entry.suspended = false;
    }

    // The newest matching registration with a reference added; null if none.
    IUnknown* Find(REFCLSID clsid, DWORD context) {
        // The search runs newest first, so a class registered twice resolves to the later object.
        // The AddRef happens under the lock, so a concurrent Revoke cannot release the last
        // reference first.
        std::lock_guard lock(mutex_);
        for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
            if (!it->suspended && (it->context & context) != 0 && IsEqualGUID(it->clsid, clsid)) {
                it->object->AddRef();
                return it->object;
            }
        }
        return nullptr;
    }

private:
    std::mutex mutex_;
    std::vector<Registration> entries_;
    DWORD nextCookie_ = 1;
};

// Never destroyed: registrations still present at exit are not released,
// so no object's destructor runs after the objects it uses are gone.
ClassRegistry& Registry() {
    // Deliberately leaked singleton; see the comment above.
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

} // namespace

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsContext, DWORD flags,
                              DWORD* cookie) {
    // The cookie is zeroed first, so a caller sees 0 on every failure.
    if (cookie)
        *cookie = 0;
    // A zero context could never match the mask test in Find.
    if (!factory || !cookie || clsContext == 0)
        return E_INVALIDARG;
    return Registry().Register(clsid, factory, clsContext, flags, cookie);
}

HRESULT CoRevokeClassObject(DWORD cookie) {
    return Registry().Revoke(cookie);
}

HRESULT CoResumeClassObjects() {
    Registry().Resume();
    return S_OK;
}

// Server information is ignored; only objects registered in this process are found.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO* /*serverInfo*/,
                         REFIID riid, void** object) {
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    IUnknown* classObject = Registry().Find(clsid, clsContext);
    if (!classObject)
        return REGDB_E_CLASSNOTREG;
    HRESULT hr = classObject->QueryInterface(riid, object);
    // Drops the reference Find added. QueryInterface has taken its own reference on success.
    classObject->Release();
    return hr;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext, REFIID riid,
                         void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_IClassFactory,
                                  reinterpret_cast<void**>(&factory));
    if (FAILED(hr))
        return hr;
    // Aggregation is refused outright, after the factory reference is released.
    if (outer) {
        factory->Release();
        return CLASS_E_NOAGGREGATION;
    }
    hr = factory->CreateInstance(nullptr, riid, object);
    factory->Release();
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

// ---------------------------------------------------------------------------
// GUID text in task memory

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
    if (!text)
        return E_INVALIDARG;
    // Room for the braced GUID text plus its terminator.
    constexpr int kChars = static_cast<int>(winplat::detail::kGuidTextLength) + 1;
    auto* buffer = static_cast<LPOLESTR>(CoTaskMemAlloc(kChars * sizeof(OLECHAR)));
    *text = buffer;
    if (!buffer)
        return E_OUTOFMEMORY;
    StringFromGUID2(clsid, buffer, kChars);
    return S_OK;
}

// An IID uses the same text form as a CLSID.
HRESULT StringFromIID(REFIID iid, LPOLESTR* text) {
    return StringFromCLSID(iid, text);
}
