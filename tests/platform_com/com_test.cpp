// COM core: interfaces and their slots, ComObject, ComPtr, the task
// allocator, apartment counting and the class registry.
#include "winplat/com.h"

#include "com_test_objects.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

// Interfaces of the tests: a chain (IFancyWidget derives from IWidget) and
// an unrelated one.
struct IWidget : IUnknown {
    virtual int Size() = 0;

protected:
    ~IWidget() = default;
};
struct IFancyWidget : IWidget {
    virtual int Colour() = 0;

protected:
    ~IFancyWidget() = default;
};
struct IGadget : IUnknown {
    virtual int Power() = 0;

protected:
    ~IGadget() = default;
};
// The three IIDs differ from each other, so QueryInterface must tell them apart;
// WINPLAT_DECLARE_INTERFACE below pairs each interface with its base and IID, and the
// QueryInterface test relies on IFancyWidget naming IWidget as its base.
inline constexpr IID IID_IWidget = winplat::GuidLiteral("{6A1F0001-0000-4000-8000-000000000001}");
inline constexpr IID IID_IFancyWidget =
    winplat::GuidLiteral("{6A1F0002-0000-4000-8000-000000000001}");
inline constexpr IID IID_IGadget = winplat::GuidLiteral("{6A1F0003-0000-4000-8000-000000000001}");
WINPLAT_DECLARE_INTERFACE(IWidget, IUnknown, IID_IWidget);
WINPLAT_DECLARE_INTERFACE(IFancyWidget, IWidget, IID_IFancyWidget);
WINPLAT_DECLARE_INTERFACE(IGadget, IUnknown, IID_IGadget);

namespace {

using comtest::Counted;
using comtest::RefsOf;
using winplat::ComPtr;

// Counts live Widget objects. It is global and shared by every test in this file, so a test that
// leaves a Widget alive would skew the counts checked by later tests.
std::atomic<int> g_widgetsAlive{0};

// Lists two interfaces with separate IUnknown bases, which is why the tests check that
// QueryInterface gives one identity from either base. The distinct return values 7, 3 and 11 let a
// call through a queried pointer show which method ran.
class Widget final : public winplat::ComObject<IFancyWidget, IGadget> {
public:
    Widget() { ++g_widgetsAlive; }
    ~Widget() override { --g_widgetsAlive; }
    int Size() override { return 7; }
    int Colour() override { return 3; }
    int Power() override { return 11; }
};

// CLSID_Other also serves as the template for the per-thread CLSIDs in the concurrency test, which
// overwrite only its Data1.
constexpr CLSID CLSID_Widget = winplat::GuidLiteral("{6A1F1000-0000-4000-8000-000000000001}");
constexpr CLSID CLSID_Other = winplat::GuidLiteral("{6A1F1001-0000-4000-8000-000000000001}");

// A factory whose life the test can watch.
class WatchedFactory final : public winplat::ComObject<IClassFactory> {
public:
    // The caller's counter goes up here and down in the destructor, so a test can see whether
    // every factory was released. tag lets a test tell which of several registrations for one
    // CLSID served a creation.
    explicit WatchedFactory(std::atomic<int>* alive, int tag = 0) : alive_(alive), tag_(tag) {
        ++*alive_;
    }
    ~WatchedFactory() override { --*alive_; }
    // A non-null outer is refused before anything is made. Otherwise the new Counted's
    // construction reference is dropped after the query: on success the caller holds the only
    // reference, and on a failed query the object is destroyed at once.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* made = new Counted();
        // lastTag is written before the query, so it records this factory even when the requested
        // IID turns out to be unsupported.
        lastTag = tag_;
        HRESULT hr = made->QueryInterface(riid, object);
        made->Release();
        return hr;
    }
    // Different results for TRUE and FALSE let the slot test confirm that slot 4 reached this
    // method with its argument intact.
    HRESULT LockServer(BOOL lock) override { return lock ? 0x1234 : 0x4321; }

    // Static and shared by all factories, so it holds the tag of whichever factory ran
    // CreateInstance most recently.
    static inline std::atomic<int> lastTag{0};

private:
    std::atomic<int>* alive_;
    int tag_;
};

// A non-null value placed in output variables before a call, so a test can see whether a failing
// call cleared the output to null or left it untouched.
void* const kGarbage = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xDEADBEEF));

// ---------------------------------------------------------------------------

TEST(ComSlots, UnknownAndClassFactoryKeepTheirSlotOrder) {
    std::atomic<int> alive{0};
    // new starts the count at one. The test owns that reference and gives it back with the final
    // Release, after which alive must read zero.
    auto* factory = new WatchedFactory(&alive);
    IClassFactory* itf = factory;
    // Slot 1 AddRef, slot 2 Release.
    EXPECT_EQ(2u, comtest::CallSlot<ULONG>(itf, 1));
    EXPECT_EQ(1u, comtest::CallSlot<ULONG>(itf, 2));
    // Slot 0 QueryInterface.
    void* out = nullptr;
    // QueryInterface through slot 0 adds a reference to the factory, which is given back right
    // after the check.
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, const IID*, void**>(itf, 0, &IID_IUnknown, &out)));
    EXPECT_NE(nullptr, out);
    static_cast<IUnknown*>(out)->Release();
    // Slot 4 LockServer (slot 3 is CreateInstance).
    EXPECT_EQ(0x1234, (comtest::CallSlot<HRESULT, BOOL>(itf, 4, TRUE)));
    // CreateInstance through slot 3 with a null outer hands back the only reference to a new
    // Counted, so one Release destroys it.
    IUnknown* made = nullptr;
    EXPECT_EQ(S_OK, (comtest::CallSlot<HRESULT, IUnknown*, const IID*, void**>(
                        itf, 3, nullptr, &IID_IUnknown, reinterpret_cast<void**>(&made))));
    ASSERT_NE(nullptr, made);
    made->Release();
    factory->Release();
    EXPECT_EQ(0, alive.load());
}

TEST(ComObjectTest, QueryInterfaceAnswersListedInterfacesAndTheirBases) {
    // The ComPtr holds one reference. Every other reference taken below is released before the
    // end, so RefCount must come back to 1.
    auto widget = winplat::MakeComObject<Widget>();
    IUnknown* identity = nullptr;
    // This pointer is the object's identity; every successful query below is checked against it.
    ASSERT_EQ(S_OK, widget->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)));

    struct Case {
        // A reference is used here because the cases name global IID constants, which outlive the
        // loop.
        const IID& iid;
        bool supported;
    } cases[] = {{IID_IUnknown, true}, {IID_IWidget, true},        {IID_IFancyWidget, true},
                 {IID_IGadget, true},  {IID_IClassFactory, false}, {GUID_NULL, false}};
    IGadget* gadget = nullptr;
    ASSERT_EQ(S_OK, widget->QueryInterface(IID_IGadget, reinterpret_cast<void**>(&gadget)));
    for (const Case& c : cases) {
        // Asked from either base, the answer is the same.
        for (IUnknown* from : {static_cast<IUnknown*>(static_cast<IFancyWidget*>(widget.Get())),
                               static_cast<IUnknown*>(gadget)}) {
            void* out = kGarbage;
            HRESULT hr = from->QueryInterface(c.iid, &out);
            if (c.supported) {
                EXPECT_EQ(S_OK, hr);
                ASSERT_NE(nullptr, out);
                IUnknown* again = nullptr;
                // Asking IUnknown from any returned pointer must give back the identity pointer,
                // which is the COM rule that one object has one IUnknown.
                static_cast<IUnknown*>(out)->QueryInterface(IID_IUnknown,
                                                            reinterpret_cast<void**>(&again));
                EXPECT_EQ(identity, again) << "one IUnknown identity";
                again->Release();
                static_cast<IUnknown*>(out)->Release();
            } else {
                EXPECT_EQ(E_NOINTERFACE, hr);
                EXPECT_EQ(nullptr, out) << "a failed QueryInterface clears the output";
            }
        }
    }
    IWidget* asWidget = nullptr;
    ASSERT_EQ(S_OK, gadget->QueryInterface(IID_PPV_ARGS(&asWidget)));
    EXPECT_EQ(7, asWidget->Size());
    EXPECT_EQ(11, gadget->Power());
    asWidget->Release();
    gadget->Release();
    identity->Release();
    EXPECT_EQ(1u, widget->RefCount());
    // A null output pointer is refused with E_POINTER rather than written through.
    EXPECT_EQ(E_POINTER, widget->QueryInterface(IID_IUnknown, nullptr));
}

TEST(ComObjectTest, LastReleaseDestroys) {
    std::atomic<int> alive{0};
    // The count starts at one. AddRef returns 2, Release returns 1, and only the Release that
    // returns 0 runs the destructor that brings alive back to zero.
    auto* object = new Counted(&alive);
    EXPECT_EQ(1, alive.load());
    EXPECT_EQ(2u, object->AddRef());
    EXPECT_EQ(1u, object->Release());
    EXPECT_EQ(1, alive.load());
    EXPECT_EQ(0u, object->Release());
    EXPECT_EQ(0, alive.load());
}

// ---------------------------------------------------------------------------

TEST(ComPtrTest, CopyAddsMoveTransfersDestructionReleases) {
    std::atomic<int> alive{0};
    {
        ComPtr<IUnknown> a;
        // Attach takes over the construction reference without adding one, so the count reads 1.
        a.Attach(new Counted(&alive));
        EXPECT_EQ(1u, RefsOf(a.Get()));
        ComPtr<IUnknown> b = a;
        EXPECT_EQ(2u, RefsOf(a.Get()));
        // The move hands b's reference to c, so b becomes empty and the count stays at 2.
        ComPtr<IUnknown> c = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(2u, RefsOf(a.Get()));
        c = a; // same object: no change
        EXPECT_EQ(2u, RefsOf(a.Get()));
        ComPtr<IUnknown>& alias = c;
        c = alias; // self-assignment keeps the object
        EXPECT_EQ(2u, RefsOf(a.Get()));
        // Assigning nullptr releases c's reference, leaving a's and the count at 1.
        c = nullptr;
        EXPECT_EQ(1u, RefsOf(a.Get()));
        ComPtr<IUnknown> d(a.Get()); // from a raw pointer: adds one
        EXPECT_EQ(2u, RefsOf(a.Get()));
        EXPECT_TRUE(d == a);
        EXPECT_EQ(1, alive.load());
    }
    EXPECT_EQ(0, alive.load());
}

TEST(ComPtrTest, SelfAssignmentOfTheOnlyHolderKeepsTheObject) {
    std::atomic<int> alive{0};
    ComPtr<IUnknown> only;
    only.Attach(new Counted(&alive));
    ComPtr<IUnknown>& alias = only;
    // With the count at one, assignment from itself has to take the new reference before releasing
    // the old one; otherwise the object would be destroyed, and alive staying at 1 shows it was
    // not.
    only = alias;
    EXPECT_EQ(1, alive.load());
    only = std::move(alias);
    EXPECT_EQ(1, alive.load());
    ASSERT_TRUE(only);
    EXPECT_EQ(1u, RefsOf(only.Get()));
    // The raw pointer is the one already held, so the reference is added before the old one is
    // released, and the count stays at 1.
    only = only.Get(); // from its own raw pointer
    EXPECT_EQ(1u, RefsOf(only.Get()));
}

TEST(ComPtrTest, AttachAndDetachLeaveTheCountAlone) {
    std::atomic<int> alive{0};
    auto* raw = new Counted(&alive);
    ComPtr<IUnknown> p;
    p.Attach(raw);
    EXPECT_EQ(1u, RefsOf(raw));
    // Detach empties p without a Release, so ownership of the single reference passes to back.
    IUnknown* back = p.Detach();
    EXPECT_EQ(raw, back);
    EXPECT_FALSE(p);
    EXPECT_EQ(1u, RefsOf(raw));
    // Attach releases what was held before.
    ComPtr<IUnknown> q;
    q.Attach(back);
    std::atomic<int> alive2{0};
    // The second Attach releases the object q took from back, and that object dies, so alive drops
    // to 0.
    q.Attach(new Counted(&alive2));
    EXPECT_EQ(0, alive.load());
    q.Reset();
    EXPECT_EQ(0, alive2.load());
}

// Hands out the new object's single reference through the out parameter, as a COM creation
// function does.
HRESULT MakeCounted(std::atomic<int>* alive, IUnknown** out) {
    *out = new Counted(alive);
    return S_OK;
}

TEST(ComPtrTest, AddressOfReleasesTheOldObjectBeforeRefilling) {
    std::atomic<int> first{0};
    std::atomic<int> second{0};
    ComPtr<IUnknown> p;
    // The test expects &p to release what p holds before the pointer is refilled; without that,
    // the second call would overwrite the first object's pointer and leak the object.
    MakeCounted(&first, &p);
    EXPECT_EQ(1, first.load());
    MakeCounted(&second, &p);
    EXPECT_EQ(0, first.load()) << "the first object was released, not leaked";
    EXPECT_EQ(1, second.load());
    EXPECT_EQ(1u, RefsOf(p.Get()));
    p.Reset();
    EXPECT_EQ(0, second.load());
}

TEST(ComPtrTest, AsQueriesAndCopyToHandsOutAReference) {
    auto widget = winplat::MakeComObject<Widget>();
    ComPtr<IGadget> gadget;
    // As queries the object and stores the new reference in gadget, so widget and gadget now hold
    // one reference each: 2.
    EXPECT_EQ(S_OK, widget.As(gadget));
    ASSERT_TRUE(gadget);
    EXPECT_EQ(11, gadget->Power());
    EXPECT_EQ(2u, widget->RefCount());

    // A failed As empties the target and releases what it held.
    std::atomic<int> heldAlive{0};
    ComPtr<IClassFactory> notThere;
    notThere.Attach(new WatchedFactory(&heldAlive));
    // Widget has no IClassFactory. The failed As must still release the factory notThere held, and
    // heldAlive reaching 0 shows that it did.
    EXPECT_EQ(E_NOINTERFACE, widget.As(notThere));
    EXPECT_FALSE(notThere);
    EXPECT_EQ(0, heldAlive.load());

    IGadget* raw = nullptr;
    // CopyTo adds a reference for raw, making 3: widget, gadget and raw.
    EXPECT_EQ(S_OK, gadget.CopyTo(&raw));
    EXPECT_EQ(raw, gadget.Get());
    EXPECT_EQ(3u, widget->RefCount());
    raw->Release();
    EXPECT_EQ(E_POINTER, gadget.CopyTo(nullptr));

    // After raw's release the count is 2; the converting copy adds one, giving 3.
    ComPtr<IUnknown> base = gadget; // converting copy
    EXPECT_EQ(3u, widget->RefCount());
    // The converting move transfers gadget's reference to moved, so the count stays at 3.
    ComPtr<IUnknown> moved = std::move(gadget); // converting move
    EXPECT_FALSE(gadget);
    EXPECT_EQ(3u, widget->RefCount());
    ComPtr<IWidget> empty;
    ComPtr<IGadget> out;
    // As on an empty ComPtr fails with E_POINTER and does not query anything.
    EXPECT_EQ(E_POINTER, empty.As(out));
}

// ---------------------------------------------------------------------------

TEST(TaskAllocator, AllocReallocFree) {
    auto* p = static_cast<char*>(CoTaskMemAlloc(16));
    ASSERT_NE(nullptr, p);
    std::memcpy(p, "0123456789abcdef", 16);
    // The block may move when it grows; only the first 16 bytes are checked, because nothing was
    // written past them.
    p = static_cast<char*>(CoTaskMemRealloc(p, 4096));
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(0, std::memcmp(p, "0123456789abcdef", 16)) << "content kept on growth";
    // Size 0 frees the block and returns null, so p is dangling from here on and must not be freed
    // again.
    EXPECT_EQ(nullptr, CoTaskMemRealloc(p, 0)) << "size 0 frees";
    // A null pointer makes Realloc act as an allocation.
    void* q = CoTaskMemRealloc(nullptr, 8);
    EXPECT_NE(nullptr, q);
    CoTaskMemFree(q);
    CoTaskMemFree(nullptr);
    // A zero-size request still returns a non-null block, and that block still has to be freed.
    void* empty = CoTaskMemAlloc(0);
    EXPECT_NE(nullptr, empty);
    CoTaskMemFree(empty);
}

TEST(Apartments, InitialisationCountsPerThread) {
    // Runs on a new thread so the test thread's initialisation count is not changed.
    std::thread([] {
        EXPECT_EQ(S_OK, CoInitialize(nullptr));
        // A second initialisation on the same thread returns S_FALSE, even with a different
        // concurrency flag, and it still counts.
        EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        // A nested thread keeps its own count, so its first initialisation returns S_OK.
        std::thread([] { EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED)); }).join();
        CoUninitialize();
        CoUninitialize();
        // Two uninitialisations balanced the two calls, so initialising again returns S_OK.
        EXPECT_EQ(S_OK, CoInitialize(nullptr));
        CoUninitialize();
        CoUninitialize(); // one too many is harmless
    }).join();
}

// ---------------------------------------------------------------------------

class ClassRegistryTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Revokes whatever the test left registered. Every factory made by RegisterWatched counts
        // into factoriesAlive_, so zero shows the registry dropped each reference it took.
        for (DWORD cookie : cookies_)
            CoRevokeClassObject(cookie);
        EXPECT_EQ(0, factoriesAlive_.load()) << "every factory released after revocation";
    }
    DWORD Register(REFCLSID clsid, IUnknown* factory, DWORD context = CLSCTX_INPROC_SERVER,
                   DWORD flags = REGCLS_MULTIPLEUSE) {
        DWORD cookie = 0;
        // The registry adds its own reference to the factory, and the cookie is recorded so that
        // TearDown can revoke it.
        EXPECT_EQ(S_OK, CoRegisterClassObject(clsid, factory, context, flags, &cookie));
        EXPECT_NE(0u, cookie);
        cookies_.push_back(cookie);
        return cookie;
    }
    // A new factory, registered; the registry holds the only reference.
    DWORD RegisterWatched(REFCLSID clsid, int tag = 0, DWORD context = CLSCTX_INPROC_SERVER,
                          DWORD flags = REGCLS_MULTIPLEUSE) {
        auto* factory = new WatchedFactory(&factoriesAlive_, tag);
        DWORD cookie = Register(clsid, factory, context, flags);
        // Dropping the construction reference leaves the registry as sole owner, so revocation
        // alone destroys the factory.
        factory->Release();
        return cookie;
    }
    void Revoke(DWORD cookie) {
        EXPECT_EQ(S_OK, CoRevokeClassObject(cookie));
        // Removing the cookie keeps TearDown from revoking it a second time.
        std::erase(cookies_, cookie);
    }
    HRESULT Create(REFCLSID clsid, DWORD context = CLSCTX_ALL) {
        // Preset to kGarbage so that a failure which leaves the output untouched is caught by the
        // else branch.
        void* out = kGarbage;
        HRESULT hr = CoCreateInstance(clsid, nullptr, context, IID_IUnknown, &out);
        if (SUCCEEDED(hr)) {
            EXPECT_NE(nullptr, out);
            static_cast<IUnknown*>(out)->Release();
        } else {
            EXPECT_EQ(nullptr, out) << "a failed creation clears the output";
        }
        return hr;
    }

    // Counts the WatchedFactory objects made by this fixture, including those made on the
    // concurrency test's threads.
    std::atomic<int> factoriesAlive_{0};
    std::vector<DWORD> cookies_;
};

TEST_F(ClassRegistryTest, NothingRegisteredGivesClassNotRegistered) {
    EXPECT_EQ(REGDB_E_CLASSNOTREG, Create(CLSID_Widget));
    void* out = kGarbage;
    EXPECT_EQ(REGDB_E_CLASSNOTREG,
              CoGetClassObject(CLSID_Widget, CLSCTX_ALL, nullptr, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
}

TEST_F(ClassRegistryTest, RegisterCreateRevoke) {
    // The test holds the construction reference, and registration adds the registry's reference,
    // making 2.
    auto* factory = new winplat::ClassFactory<Widget>();
    DWORD cookie = Register(CLSID_Widget, factory);
    EXPECT_EQ(2u, RefsOf(factory)) << "the registry holds a reference";

    ComPtr<IGadget> gadget;
    ASSERT_EQ(S_OK, gadget.CreateInstance(CLSID_Widget));
    EXPECT_EQ(11, gadget->Power());
    EXPECT_EQ(1, g_widgetsAlive.load());
    ComPtr<IFancyWidget> fancy;
    ASSERT_EQ(S_OK, CoCreateInstance(CLSID_Widget, nullptr, CLSCTX_INPROC_SERVER, IID_IFancyWidget,
                                     fancy.ReleaseAndGetVoidAddress()));
    EXPECT_EQ(3, fancy->Colour());
    EXPECT_EQ(2, g_widgetsAlive.load()) << "each creation makes a new object";

    void* out = kGarbage;
    // The factory makes a Widget, and the query for IClassFactory on it fails; the check that the
    // count stays at 2 shows the new Widget was destroyed.
    EXPECT_EQ(E_NOINTERFACE,
              CoCreateInstance(CLSID_Widget, nullptr, CLSCTX_ALL, IID_IClassFactory, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(2, g_widgetsAlive.load()) << "the object made for a wrong IID is gone again";

    Revoke(cookie);
    EXPECT_EQ(1u, RefsOf(factory)) << "revocation released the registry's reference";
    EXPECT_EQ(REGDB_E_CLASSNOTREG, Create(CLSID_Widget));
    EXPECT_EQ(CO_E_OBJNOTREG, CoRevokeClassObject(cookie)) << "a cookie is revoked once";
    EXPECT_EQ(11, gadget->Power()) << "objects outlive their registration";
    factory->Release();
    gadget.Reset();
    fancy.Reset();
    EXPECT_EQ(0, g_widgetsAlive.load());
}

TEST_F(ClassRegistryTest, ContextsMustOverlap) {
    RegisterWatched(CLSID_Widget, 0, CLSCTX_INPROC_SERVER);
    // Contexts are bit masks. An in-process registration serves requests whose mask includes
    // CLSCTX_INPROC_SERVER, such as CLSCTX_ALL, but not a request for CLSCTX_LOCAL_SERVER alone.
    EXPECT_EQ(REGDB_E_CLASSNOTREG, Create(CLSID_Widget, CLSCTX_LOCAL_SERVER));
    EXPECT_EQ(S_OK, Create(CLSID_Widget, CLSCTX_INPROC_SERVER));
    EXPECT_EQ(S_OK, Create(CLSID_Widget, CLSCTX_ALL));
    EXPECT_EQ(REGDB_E_CLASSNOTREG, Create(CLSID_Other)) << "another CLSID is not served";
}

TEST_F(ClassRegistryTest, AggregationIsRefused) {
    RegisterWatched(CLSID_Widget);
    ComPtr<IUnknown> outer;
    // A non-null outer asks for aggregation, which WatchedFactory refuses before creating
    // anything.
    outer.Attach(new Counted);
    void* out = kGarbage;
    EXPECT_EQ(CLASS_E_NOAGGREGATION,
              CoCreateInstance(CLSID_Widget, outer.Get(), CLSCTX_ALL, IID_IUnknown, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(1u, RefsOf(outer.Get())) << "the outer object is not kept";
}

TEST_F(ClassRegistryTest, NewestRegistrationServesAndRevocationUncoversTheOlder) {
    // Two factories for one CLSID, tagged 1 and 2; after each creation, lastTag names the factory
    // that served it.
    RegisterWatched(CLSID_Widget, 1);
    DWORD newer = RegisterWatched(CLSID_Widget, 2);
    ASSERT_EQ(S_OK, Create(CLSID_Widget));
    EXPECT_EQ(2, WatchedFactory::lastTag.load());
    Revoke(newer);
    ASSERT_EQ(S_OK, Create(CLSID_Widget));
    EXPECT_EQ(1, WatchedFactory::lastTag.load());
}

TEST_F(ClassRegistryTest, SuspendedRegistrationWaitsForResume) {
    // REGCLS_SUSPENDED keeps the registration hidden from creation until CoResumeClassObjects is
    // called.
    RegisterWatched(CLSID_Other, 0, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE | REGCLS_SUSPENDED);
    EXPECT_EQ(REGDB_E_CLASSNOTREG, Create(CLSID_Other));
    EXPECT_EQ(S_OK, CoResumeClassObjects());
    EXPECT_EQ(S_OK, Create(CLSID_Other));
}

TEST_F(ClassRegistryTest, GetClassObjectGivesTheFactory) {
    RegisterWatched(CLSID_Widget);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(S_OK, CoGetClassObject(CLSID_Widget, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                                     factory.ReleaseAndGetVoidAddress()));
    // 0x1234 is what WatchedFactory's LockServer returns for TRUE, so the object handed back is
    // the registered factory itself. Its count of 2 is the registry's reference plus this
    // ComPtr's.
    EXPECT_EQ(0x1234, factory->LockServer(TRUE));
    EXPECT_EQ(2u, RefsOf(factory.Get()));
}

TEST_F(ClassRegistryTest, BadArgumentsAreRefused) {
    ComPtr<IUnknown> held;
    held.Attach(new Counted);
    IUnknown* object = held.Get();
    // Preset to a non-zero value so the test can see that a refused registration writes 0 to the
    // cookie.
    DWORD cookie = 77;
    EXPECT_EQ(E_INVALIDARG, CoRegisterClassObject(CLSID_Widget, nullptr, CLSCTX_INPROC_SERVER,
                                                  REGCLS_MULTIPLEUSE, &cookie));
    EXPECT_EQ(0u, cookie);
    EXPECT_EQ(E_INVALIDARG,
              CoRegisterClassObject(CLSID_Widget, object, 0, REGCLS_MULTIPLEUSE, &cookie));
    EXPECT_EQ(E_INVALIDARG, CoRegisterClassObject(CLSID_Widget, object, CLSCTX_INPROC_SERVER,
                                                  REGCLS_MULTIPLEUSE, nullptr));
    EXPECT_EQ(1u, RefsOf(object)) << "a refused registration holds nothing";
    EXPECT_EQ(E_POINTER,
              CoCreateInstance(CLSID_Widget, nullptr, CLSCTX_ALL, IID_IUnknown, nullptr));
    // No registration is ever given cookie 0, so revoking it reports CO_E_OBJNOTREG.
    EXPECT_EQ(CO_E_OBJNOTREG, CoRevokeClassObject(0));
}

TEST_F(ClassRegistryTest, ConcurrentRegistrationCreationAndRevocation) {
    // 8 threads times 200 rounds gives 1600 registrations, each revoked within its own round.
    constexpr int kThreads = 8;
    constexpr int kRounds = 200;
    RegisterWatched(CLSID_Widget); // shared by every thread
    std::vector<std::vector<DWORD>> seen(kThreads);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            CLSID own = CLSID_Other;
            // Each thread gets its own CLSID (thread 3 uses Data1 0x7003), so no thread's
            // revocation can hide another thread's class.
            own.Data1 = 0x7000 + static_cast<std::uint32_t>(t);
            for (int round = 0; round < kRounds; ++round) {
                auto* factory = new WatchedFactory(&factoriesAlive_);
                DWORD cookie = 0;
                if (FAILED(CoRegisterClassObject(own, factory, CLSCTX_INPROC_SERVER,
                                                 REGCLS_MULTIPLEUSE, &cookie)))
                    ++failures;
                factory->Release();
                // A cookie is recorded even when registration failed; a zero cookie then fails the
                // check after the join.
                seen[t].push_back(cookie);
                IUnknown* a = nullptr;
                IUnknown* b = nullptr;
                // Each round creates both from the thread's own class and from the shared
                // CLSID_Widget registration while other threads register and revoke.
                if (FAILED(CoCreateInstance(own, nullptr, CLSCTX_ALL, IID_IUnknown,
                                            reinterpret_cast<void**>(&a))) ||
                    FAILED(CoCreateInstance(CLSID_Widget, nullptr, CLSCTX_ALL, IID_IUnknown,
                                            reinterpret_cast<void**>(&b))))
                    ++failures;
                if (a)
                    a->Release();
                if (b)
                    b->Release();
                if (FAILED(CoRevokeClassObject(cookie)))
                    ++failures;
                // After its own revocation, the thread's CLSID must be unregistered again at once.
                void* gone = nullptr;
                if (CoCreateInstance(own, nullptr, CLSCTX_ALL, IID_IUnknown, &gone) !=
                    REGDB_E_CLASSNOTREG)
                    ++failures;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, failures.load());
    std::set<DWORD> unique;
    for (const auto& list : seen)
        for (DWORD cookie : list) {
            EXPECT_NE(0u, cookie);
            unique.insert(cookie);
        }
    // All 1600 cookies are distinct even though each is revoked before the next is issued, so the
    // registry does not hand out a revoked cookie again.
    EXPECT_EQ(static_cast<std::size_t>(kThreads * kRounds), unique.size())
        << "every registration got its own cookie";
    // Only the shared factory is left, because TearDown revokes it later.
    EXPECT_EQ(1, factoriesAlive_.load()) << "only the shared factory is left";
}

} // namespace
