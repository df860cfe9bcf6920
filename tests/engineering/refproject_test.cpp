// The reference project host: the slot positions of its interfaces, the
// return codes it gives, its storage and its registration.
#include "refproject/refproject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using refproject::Op;
using refproject::RefPOEServer;
using refproject::RefProject;

// These are the two object identifiers that SetUp adds to every fixture project. The object-set
// steps use kA as the member and kB as the object left out.
constexpr GUID kA = winplat::GuidLiteral("{00000001-0000-0000-0000-0000000000AA}");
constexpr GUID kB = winplat::GuidLiteral("{00000002-0000-0000-0000-0000000000BB}");

// Calls the method in position `slot` (IUnknown's three methods are 1 to 3)
// of an interface through its method table, as a host or a library built
// apart from these headers calls it.
template <class R, class... Args> R CallSlot(void* itf, int slot, Args... args) {
    using Method = R (*)(void*, Args...);
    // The first pointer-sized word of an interface object is its method table. Slots are counted
    // from 1, so slot 9 reads table[8]. The object itself is passed first as the this argument.
    void** table = *static_cast<void***>(itf);
    return reinterpret_cast<Method>(table[slot - 1])(itf, args...);
}

// ReleaseAndGetVoidAddress drops any earlier pointer before the query fills it. A failed query is
// reported through EXPECT_EQ and returns a null pointer.
template <class I> winplat::ComPtr<I> Query(IUnknown* from, REFIID iid) {
    winplat::ComPtr<I> itf;
    EXPECT_EQ(from->QueryInterface(iid, itf.ReleaseAndGetVoidAddress()), S_OK);
    return itf;
}

class RefProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        project = RefProject::Create();
        project->AddObject(kA, "A");
        project->AddObject(kB, "B");
    }
    // The cast picks the IUnknown reached through IMC_Project. Query calls on it then reach the
    // project's other interfaces.
    IUnknown* Unknown() { return static_cast<IMC_Project*>(project.Get()); }

    winplat::ComPtr<RefProject> project;
};

// The calls below show the IMC_Project slots: 9 CreateObjectSet, 10 DestroyObjectSet, 11
// OpenObjectSet, 12 ReopenObjectSet, 13 SaveObjectSet, 15 AddToObjectSet, 17 RemoveFromObjectSet,
// 18 RemoveAllFromObjectSet. The call log confirms each slot, in the order the calls were made.
TEST_F(RefProjectTest, ProjectSlotsAreWhereTheLibraryCallsThem) {
    auto itf = Query<IMC_Project>(Unknown(), IID_IMC_Project);
    LONG handle = -1;
    ULONG ret = 0xFFFF;
    // The handle returned by slot 9 is used by every later slot call.
    ASSERT_EQ((CallSlot<HRESULT, LONG*>(itf.Get(), 9, &handle)), S_OK);
    EXPECT_EQ((CallSlot<HRESULT, LONG, ESAccessMode, ULONG*>(itf.Get(), 11, handle,
                                                             ES_ACCESS_READWRITE, &ret)),
              S_OK);
    EXPECT_EQ((CallSlot<HRESULT, LONG, GUID, ULONG*>(itf.Get(), 15, handle, kA, &ret)), S_OK);
    EXPECT_EQ((CallSlot<HRESULT, LONG, GUID, ULONG*>(itf.Get(), 15, handle, kB, &ret)), S_OK);
    // Members lists the set in the order the objects were added.
    EXPECT_EQ(project->Members(handle), (std::vector<GUID>{kA, kB}));
    EXPECT_EQ((CallSlot<HRESULT, LONG, GUID, ULONG*>(itf.Get(), 17, handle, kA, &ret)), S_OK);
    EXPECT_EQ(project->Members(handle), std::vector<GUID>{kB});
    EXPECT_EQ((CallSlot<HRESULT, LONG, ESAccessMode, ULONG*>(itf.Get(), 12, handle,
                                                             ES_ACCESS_EXCLUSIVE, &ret)),
              S_OK);
    EXPECT_EQ((CallSlot<HRESULT, LONG, ESAccessMode, ULONG*>(itf.Get(), 13, handle, ES_ACCESS_READ,
                                                             &ret)),
              S_OK);
    EXPECT_EQ((CallSlot<HRESULT, LONG, ULONG*>(itf.Get(), 18, handle, &ret)), S_OK);
    EXPECT_EQ((CallSlot<HRESULT, LONG, ULONG*>(itf.Get(), 10, handle, &ret)), S_OK);
    // This ret comes from the final DestroyObjectSet in slot 10. A successful destroy gives return
    // code 0.
    EXPECT_EQ(ret, 0u);
    EXPECT_EQ(
        project->Recorder().CallLog(),
        (std::vector<std::string>{"CreateObjectSet", "OpenObjectSet", "AddToObjectSet",
                                  "AddToObjectSet", "RemoveFromObjectSet", "ReopenObjectSet",
                                  "SaveObjectSet", "RemoveAllFromObjectSet", "DestroyObjectSet"}));
    // Slots 4 to 8, 14 and 16 are reserved. Each answers E_NOTIMPL without arguments.
    for (int reserved : {4, 5, 6, 7, 8, 14, 16})
        EXPECT_EQ(CallSlot<HRESULT>(itf.Get(), reserved), E_NOTIMPL) << reserved;
    // The log still holds 9 entries, so the reserved slots leave no log entry.
    EXPECT_EQ(project->Recorder().CallLog().size(), 9u);
}

TEST_F(RefProjectTest, NavigationAccessSettingsAndFlagSlots) {
    LONG handle = -1;
    ULONG ret = 0xFFFF;
    // kA is placed in an open set first, because the host only hands out an object that is in a
    // set (see ReturnCodesOfObjectSets).
    project->CreateObjectSet(&handle);
    project->OpenObjectSet(handle, ES_ACCESS_READ, &ret);
    project->AddToObjectSet(handle, kA, &ret);
    // ResetCalls clears the setup calls, so the expected log lists only the slot calls below.
    project->Recorder().ResetCalls();

    auto navigate = Query<IMC_ProjectNavigate>(Unknown(), IID_IMC_ProjectNavigate);
    ULONG count = 0;
    GUID* members = nullptr;
    // Slot 4 of IMC_ProjectNavigate lists the members of a set in an array allocated with
    // CoTaskMemAlloc. The caller frees it with CoTaskMemFree.
    ASSERT_EQ((CallSlot<HRESULT, LONG, ULONG*, GUID**, ULONG*>(navigate.Get(), 4, handle, &count,
                                                               &members, &ret)),
              S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(members[0], kA);
    CoTaskMemFree(members);
    IMC_Ident* ident = nullptr;
    // Slot 5 of IMC_ProjectNavigate looks an object up by GUID and returns an IMC_Ident that the
    // caller must Release. Slot 4 of that IMC_Ident reports its GUID.
    ASSERT_EQ((CallSlot<HRESULT, GUID, IMC_Ident**, ULONG*>(navigate.Get(), 5, kA, &ident, &ret)),
              S_OK);
    ASSERT_NE(ident, nullptr);
    GUID id{};
    EXPECT_EQ((CallSlot<HRESULT, GUID*>(ident, 4, &id)), S_OK);
    EXPECT_EQ(id, kA);
    ident->Release();

    auto access = Query<IMC_ProjectObjectAccess>(Unknown(), IID_IMC_ProjectObjectAccess);
    IUnknown* settings = nullptr;
    // Slot 11 of IMC_ProjectObjectAccess returns the project settings object for
    // GUID_ProjectSettingsObject.
    ASSERT_EQ((CallSlot<HRESULT, GUID, IUnknown**, ULONG*>(
                  access.Get(), 11, GUID_ProjectSettingsObject, &settings, &ret)),
              S_OK);
    ASSERT_NE(settings, nullptr);
    // The text is set after the settings object was fetched and still reaches it. This shows the
    // host reads the switch text when slot 5 is called.
    project->SetGlobalSwitchText("-c -s");
    auto compile = Query<IMC_CompileSettings>(settings, IID_IMC_CompileSettings);
    settings->Release();
    char* text = nullptr;
    // Slot 5 of IMC_CompileSettings returns the global switch text as a CoTaskMem string that the
    // caller frees.
    ASSERT_EQ((CallSlot<HRESULT, char**, ULONG*>(compile.Get(), 5, &text, &ret)), S_OK);
    EXPECT_STREQ(text, "-c -s");
    CoTaskMemFree(text);

    auto flags = Query<IMC_ObjectFlags>(Unknown(), IID_IMC_ObjectFlags);
    // Slot 10 of IMC_ObjectFlags changes flag bits of object kB in flag group 3. Slot 11 reads
    // them back, so setting 0x5 reads back as 0x5.
    EXPECT_EQ((CallSlot<HRESULT, GUID, LONG, ULONG, LONG, ULONG*>(flags.Get(), 10, kB, 3, 0x5u,
                                                                  MC_FLAGS_SET, &ret)),
              S_OK);
    ULONG bits = 0;
    EXPECT_EQ((CallSlot<HRESULT, GUID, LONG, ULONG*, ULONG*>(flags.Get(), 11, kB, 3, &bits, &ret)),
              S_OK);
    EXPECT_EQ(bits, 0x5u);
    EXPECT_EQ(
        project->Recorder().CallLog(),
        (std::vector<std::string>{"GetObjectSetMembers", "GetObjectByID", "GetObjectByIdentifier",
                                  "GetGlobalSwitches", "ChangeFlagBits", "GetFlagBits"}));
}

TEST_F(RefProjectTest, StorageAndPOESlots) {
    auto storage = Query<IMC_ProjectStorage>(Unknown(), IID_IMC_ProjectStorage);
    IStream* stream = nullptr;
    // Slot 43 of IMC_ProjectStorage creates the stream and slot 42 opens it. Reading "abc" back
    // after the first stream was released shows the written bytes stay in the project.
    ASSERT_EQ((CallSlot<HRESULT, const char*, IStream**, LONG, LONG>(storage.Get(), 43, "s",
                                                                     &stream, 1, 2)),
              S_OK);
    ULONG written = 0;
    stream->Write("abc", 3, &written);
    stream->Release();
    ASSERT_EQ((CallSlot<HRESULT, const char*, IStream**, LONG, LONG>(storage.Get(), 42, "s",
                                                                     &stream, 1, 2)),
              S_OK);
    char buffer[8] = {};
    ULONG read = 0;
    stream->Read(buffer, sizeof buffer, &read);
    EXPECT_EQ(std::string(buffer, read), "abc");
    stream->Release();

    auto sync = Query<IMC_StorageSync>(storage.Get(), IID_IMC_StorageSync);
    // Slot 5 of IMC_StorageSync is Synchronize. SyncCalls counts its calls per argument value.
    EXPECT_EQ((CallSlot<HRESULT, LONG>(sync.Get(), 5, 2)), S_OK);
    EXPECT_EQ(project->SyncCalls(2), 1);
    auto elements = Query<IMC_StorageElements>(storage.Get(), IID_IMC_StorageElements);
    BSTR name = SysAllocString(u"s");
    // Slot 5 of IMC_StorageElements removes the stream named "s", so it is gone afterwards.
    EXPECT_EQ((CallSlot<HRESULT, BSTR, LONG>(elements.Get(), 5, name, 2)), S_OK);
    SysFreeString(name);
    EXPECT_FALSE(project->HasStream("s"));

    auto server = RefPOEServer::Create();
    server->AddPOE("FB", {{"IN", "INT", "1", 0}});
    ULONG count = 0, ret = 0xFFFF;
    S_POEParameter* params = nullptr;
    // Slot 5 of IMC_POEInterface is GetPOEParameters. Every string in each record, and the array
    // itself, belongs to the caller and is freed with CoTaskMemFree.
    ASSERT_EQ((CallSlot<HRESULT, const char*, ULONG*, S_POEParameter**, ULONG*>(
                  static_cast<IMC_POEInterface*>(server.Get()), 5, "FB", &count, &params, &ret)),
              S_OK);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(params[0].paramName, "IN");
    EXPECT_STREQ(params[0].initialValue, "1");
    CoTaskMemFree(params[0].paramName);
    CoTaskMemFree(params[0].typeName);
    CoTaskMemFree(params[0].initialValue);
    CoTaskMemFree(params);
}

TEST_F(RefProjectTest, ReturnCodesOfObjectSets) {
    LONG handle = -1;
    ASSERT_EQ(project->CreateObjectSet(&handle), S_OK);
    EXPECT_GE(handle, 1);
    // The steps share one handle and run in table order. Each step depends on the state left by
    // the ones before it, such as the open set, the member kA, and finally the destroyed set. Each
    // step reads the return code from the ret argument and does not check the HRESULT.
    const struct {
        const char* name;
        ULONG (*call)(RefProject&, LONG);
        ULONG ret;
    } steps[] = {
        {"add before open",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.AddToObjectSet(h, kA, &r);
             return r;
         },
         refproject::RC_SET_NOT_OPEN},
        {"open in an unknown mode",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.OpenObjectSet(h, static_cast<ESAccessMode>(3), &r);
             return r;
         },
         refproject::RC_BAD_MODE},
        {"open",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.OpenObjectSet(h, ES_ACCESS_READ, &r);
             return r;
         },
         refproject::RC_OK},
        {"add",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.AddToObjectSet(h, kA, &r);
             return r;
         },
         refproject::RC_OK},
        {"add again",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.AddToObjectSet(h, kA, &r);
             return r;
         },
         refproject::RC_ALREADY_IN_SET},
        {"add an object the project lacks",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.AddToObjectSet(h, GUID_NULL, &r);
             return r;
         },
         refproject::RC_UNKNOWN_OBJECT},
        {"remove a non-member",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.RemoveFromObjectSet(h, kB, &r);
             return r;
         },
         refproject::RC_NOT_A_MEMBER},
        {"fetch a member",
         [](RefProject& p, LONG) {
             ULONG r;
             IMC_Ident* ident = nullptr;
             p.GetObjectByID(kA, &ident, &r);
             if (ident)
                 ident->Release();
             return r;
         },
         refproject::RC_OK},
        {"fetch an object in no set",
         [](RefProject& p, LONG) {
             ULONG r;
             IMC_Ident* ident = nullptr;
             p.GetObjectByID(kB, &ident, &r);
             // If an IMC_Ident came back for an object outside every set, the step returns 99.
             // That can never equal the expected code, so the step fails.
             return ident ? 99u : r;
         },
         refproject::RC_OBJECT_NOT_IN_SET},
        {"fetch an object the project lacks",
         [](RefProject& p, LONG) {
             ULONG r;
             IMC_Ident* ident = nullptr;
             p.GetObjectByID(GUID_NULL, &ident, &r);
             return r;
         },
         refproject::RC_UNKNOWN_OBJECT},
        {"list an unknown set",
         [](RefProject& p, LONG h) {
             ULONG r, count;
             GUID* members;
             // h + 100 names a set that was never created.
             p.GetObjectSetMembers(h + 100, &count, &members, &r);
             return r;
         },
         refproject::RC_UNKNOWN_SET},
        {"destroy",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.DestroyObjectSet(h, &r);
             return r;
         },
         refproject::RC_OK},
        {"fetch after the set is gone",
         [](RefProject& p, LONG) {
             ULONG r;
             IMC_Ident* ident = nullptr;
             p.GetObjectByID(kA, &ident, &r);
             return r;
         },
         refproject::RC_OBJECT_NOT_IN_SET},
        {"destroy again",
         [](RefProject& p, LONG h) {
             ULONG r;
             p.DestroyObjectSet(h, &r);
             return r;
         },
         refproject::RC_UNKNOWN_SET},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(step.call(*project, handle), step.ret);
    }
    // After a destroy, the next created handle is larger than the old one, so a stale handle
    // cannot reach a new set.
    LONG next = -1;
    project->CreateObjectSet(&next);
    EXPECT_GT(next, handle) << "handles are not reused";
}

TEST_F(RefProjectTest, StreamsOfTheStorage) {
    IStream* s = nullptr;
    // Opening a stream that does not exist gives STG_E_FILENOTFOUND and leaves the out pointer
    // null.
    EXPECT_EQ(project->OpenProjectStream("none", &s, MC_STREAM_PROJECT, MC_STREAM_READWRITE),
              STG_E_FILENOTFOUND);
    EXPECT_EQ(s, nullptr);
    // Creation is refused with E_INVALIDARG when the stream kind is 0 or the mode is 1.
    EXPECT_EQ(project->CreateProjectStream("x", &s, 0, MC_STREAM_READWRITE), E_INVALIDARG);
    EXPECT_EQ(project->CreateProjectStream("x", &s, MC_STREAM_PROJECT, 1), E_INVALIDARG);

    project->SetStreamContent("x", "old content");
    winplat::ComPtr<IStream> held;
    ASSERT_EQ(project->OpenProjectStream("x", held.ReleaseAndGetAddressOf(), MC_STREAM_PROJECT,
                                         MC_STREAM_READWRITE),
              S_OK);
    winplat::ComPtr<IStream> created;
    // Creating a stream that already exists succeeds and empties it.
    ASSERT_EQ(project->CreateProjectStream("x", created.ReleaseAndGetAddressOf(), MC_STREAM_PROJECT,
                                           MC_STREAM_READWRITE),
              S_OK);
    EXPECT_EQ(project->StreamContent("x"), "") << "created empty";
    ULONG n = 0;
    created->Write("new", 3, &n);
    // Writes through a created stream show in StreamContent at once.
    EXPECT_EQ(project->StreamContent("x"), "new");
    char buffer[32] = {};
    held->Read(buffer, sizeof buffer, &n);
    // A stream opened before the re-creation keeps reading its old content. The new content does
    // not reach it.
    EXPECT_EQ(std::string(buffer, n), "old content") << "a held stream keeps what it had";

    // Synchronize refuses 1 with E_INVALIDARG, yet SyncCalls still counts that call.
    EXPECT_EQ(project->Synchronize(1), E_INVALIDARG);
    EXPECT_EQ(project->SyncCalls(1), 1);
    BSTR name = SysAllocString(u"x");
    // A removal with element type 1 is refused with E_INVALIDARG. With MC_ELEMENT_STREAM the first
    // removal succeeds and a repeat gives STG_E_FILENOTFOUND.
    EXPECT_EQ(project->RemoveElement(name, 1), E_INVALIDARG);
    EXPECT_EQ(project->RemoveElement(name, MC_ELEMENT_STREAM), S_OK);
    EXPECT_EQ(project->RemoveElement(name, MC_ELEMENT_STREAM), STG_E_FILENOTFOUND);
    SysFreeString(name);
}

TEST_F(RefProjectTest, PlannedFailures) {
    auto& recorder = project->Recorder();
    // By the calls below: the first call runs normally, the next 2 fail with E_OUTOFMEMORY, and
    // later calls succeed again. Failed calls are still counted, which is why the count is 4.
    recorder.FailOn(Op::CreateObjectSet, E_OUTOFMEMORY, 0, 2, /*after=*/1);
    LONG h = 0;
    EXPECT_EQ(project->CreateObjectSet(&h), S_OK);
    EXPECT_EQ(project->CreateObjectSet(&h), E_OUTOFMEMORY);
    // A planned failure of CreateObjectSet sets the handle to -1.
    EXPECT_EQ(h, -1);
    EXPECT_EQ(project->CreateObjectSet(&h), E_OUTOFMEMORY);
    EXPECT_EQ(project->CreateObjectSet(&h), S_OK);
    EXPECT_EQ(recorder.Calls(Op::CreateObjectSet), 4);
    // With S_OK, a return code of 0x1234 and a count of -1, every DestroyObjectSet reports 0x1234
    // until ClearFailures.
    recorder.FailOn(Op::DestroyObjectSet, S_OK, 0x1234, -1);
    for (int i = 0; i < 3; ++i) {
        ULONG ret = 0;
        EXPECT_EQ(project->DestroyObjectSet(h, &ret), S_OK);
        EXPECT_EQ(ret, 0x1234u);
    }
    recorder.ClearFailures();
    ULONG ret = 0;
    project->DestroyObjectSet(h, &ret);
    // The real destroy after ClearFailures still gives 0. So the planned calls left the set in
    // place.
    EXPECT_EQ(ret, 0u);
}

// Registration is counted. Two RegisterClasses calls need two RevokeClasses calls before creation
// fails with REGDB_E_CLASSNOTREG. A third revoke with nothing left registered gives S_FALSE.
TEST(RefProjectRegistration, ClassesAreCreatedOnlyWhileRegistered) {
    winplat::ComPtr<IMC_Project> project;
    EXPECT_EQ(project.CreateInstance(refproject::CLSID_RefProject), REGDB_E_CLASSNOTREG);
    ASSERT_EQ(refproject::RegisterClasses(), S_OK);
    ASSERT_EQ(refproject::RegisterClasses(), S_OK);
    EXPECT_EQ(project.CreateInstance(refproject::CLSID_RefProject), S_OK);
    LONG handle = -1;
    EXPECT_EQ(project->CreateObjectSet(&handle), S_OK);
    winplat::ComPtr<IMC_POEInterface> poe;
    EXPECT_EQ(poe.CreateInstance(refproject::CLSID_RefPOEServer), S_OK);
    EXPECT_EQ(refproject::RevokeClasses(), S_OK);
    EXPECT_EQ(poe.CreateInstance(refproject::CLSID_RefPOEServer), S_OK) << "one registration left";
    EXPECT_EQ(refproject::RevokeClasses(), S_OK);
    EXPECT_EQ(poe.CreateInstance(refproject::CLSID_RefPOEServer), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(refproject::RevokeClasses(), S_FALSE);
}

} // namespace
