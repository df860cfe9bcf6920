// COM objects for the tests: they count their references and report their
// destruction, so a test can see every AddRef and Release it caused.
#pragma once

#include "winplat/com.h"
#include "winplat/oleauto.h"

#include <atomic>

namespace comtest {

// A plain object; `alive` counts the instances in existence.
class Counted final : public winplat::ComObject<IUnknown> {
public:
    explicit Counted(std::atomic<int>* alive = nullptr) : alive_(alive) {
        if (alive_)
            ++*alive_;
    }
    ~Counted() override {
        if (alive_)
            --*alive_;
    }

private:
    std::atomic<int>* alive_;
};

// An IDispatch whose methods are never called by the platform.
class Dispatch final : public winplat::ComObject<IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
};

// The reference count of an object, read without changing it.
inline ULONG RefsOf(IUnknown* object) {
    object->AddRef();
    return object->Release();
}

} // namespace comtest

namespace comtest {

// Calls vtable slot `slot` of an interface pointer the way a caller that
// knows only the slot numbers does: the interface pointer is the first
// argument.
template <class R, class... Args>
#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
R CallSlot(void* itf, int slot, Args... args) {
    using Fn = R (*)(void*, Args...);
    void** table = *static_cast<void***>(itf);
    return reinterpret_cast<Fn>(table[slot])(itf, args...);
}

} // namespace comtest
