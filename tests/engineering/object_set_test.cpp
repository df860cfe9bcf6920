// CSmartObjectSet against the reference project.
#include "CSmartObjectSet.h"

#include "refproject/refproject.h"
#include "trace_capture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using refproject::Op;
using refproject::RefProject;

// kA, kB and kC are added to the project in SetUp. kNotInProject is never added, so the project
// answers it with its unknown-object code.
constexpr GUID kA = winplat::GuidLiteral("{00000001-0000-0000-0000-0000000000AA}");
constexpr GUID kB = winplat::GuidLiteral("{00000002-0000-0000-0000-0000000000BB}");
constexpr GUID kC = winplat::GuidLiteral("{00000003-0000-0000-0000-0000000000CC}");
constexpr GUID kNotInProject = winplat::GuidLiteral("{0000000F-0000-0000-0000-0000000000FF}");

// Every test gets a new RefProject holding the three objects, so handles, members and call counts
// never carry over between tests.
class ObjectSet : public ::testing::Test {
protected:
    void SetUp() override {
        project = RefProject::Create();
        project->AddObject(kA, "A");
        project->AddObject(kB, "B");
        project->AddObject(kC, "C");
    }

    IMC_Project* Project() { return project.Get(); }

    // A wrapper with a set in the project holding `members`.
    void Fill(CSmartObjectSet& set, const std::vector<GUID>& members) {
        // Because Fill returns void, a failed ASSERT ends only Fill and the test keeps running.
        ASSERT_EQ(set.SetProject(Project()), S_OK);
        for (const GUID& g : members)
            ASSERT_EQ(set.AddToObjectSet(g, nullptr), S_OK);
    }

    // A handle the project does not know yields an empty vector, so a destroyed set and an empty
    // set look the same here.
    std::vector<GUID> MembersOf(CSmartObjectSet& set) {
        auto members = project->Members(set.GetAccessHandle());
        return members ? *members : std::vector<GUID>{};
    }

    winplat::ComPtr<RefProject> project;
};

// A wrapper with no project reports handle -1. Every set operation fails and writes 0xFFFF through
// the return-code pointer. DestroyObjectSet still returns S_OK because there is nothing to end.
TEST_F(ObjectSet, WithoutProjectEveryOperationFails) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    EXPECT_EQ(set.GetProject(), nullptr);
    EXPECT_EQ(set.GetAccessHandle(), -1);
    ULONG ret = 0;
    EXPECT_EQ(set.AddToObjectSet(kA, &ret), E_FAIL);
    EXPECT_EQ(ret, 0xFFFFu);
    EXPECT_EQ(set.AddToObjectSet(kA, nullptr), E_FAIL);
    EXPECT_EQ(set.RemoveFromObjectSet(kA), E_FAIL);
    EXPECT_EQ(set.RemoveAllFromObjectSet(), E_FAIL);
    EXPECT_EQ(set.ReopenObjectSet(ES_ACCESS_READ), E_FAIL);
    EXPECT_EQ(set.CheckObjectInSet(kA), 0);
    // The non-null sentinel proves that GetObjectByID writes null on failure instead of leaving
    // the pointer untouched.
    IMC_Ident* ident = reinterpret_cast<IMC_Ident*>(1);
    EXPECT_EQ(set.GetObjectByID(kA, &ident, &ret), E_FAIL);
    EXPECT_EQ(ident, nullptr);
    EXPECT_EQ(set.DestroyObjectSet(), S_OK);

    // The capture starts after the earlier calls, so only SaveObjectSet's line is counted. That
    // line prints hr 0x80004005 (E_FAIL) together with ret 0xffff.
    engtest::TraceCapture trace;
    EXPECT_EQ(set.SaveObjectSet(ES_ACCESS_READ), E_FAIL);
    EXPECT_EQ(trace.Count("CSmartObjectSet::SaveObjectSet", "hr = 0x80004005, ret = 0xffff"), 1);
}

// SetProject takes one reference, creates a set and opens it in the mode given to the constructor.
// At the end of the scope the destructor gives the reference back and the set disappears from the
// project.
TEST_F(ObjectSet, SetProjectCreatesAndOpensASet) {
    const ULONG refsBefore = project->RefCount();
    {
        CSmartObjectSet set(ES_ACCESS_EXCLUSIVE);
        ASSERT_EQ(set.SetProject(Project()), S_OK);
        EXPECT_EQ(set.GetProject(), Project());
        EXPECT_EQ(project->RefCount(), refsBefore + 1);
        const LONG handle = set.GetAccessHandle();
        EXPECT_GE(handle, 0);
        EXPECT_EQ(project->SetHandles(), std::vector<LONG>{handle});
        EXPECT_TRUE(project->IsOpen(handle));
        EXPECT_EQ(project->Mode(handle), ES_ACCESS_EXCLUSIVE);
    }
    EXPECT_EQ(project->RefCount(), refsBefore);
    EXPECT_TRUE(project->SetHandles().empty());
}

// Passing null ends the set and releases the project, which brings the reference count back to its
// value before Fill.
TEST_F(ObjectSet, SetProjectNullDestroysTheSet) {
    const ULONG refsBefore = project->RefCount();
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA});
    EXPECT_EQ(set.SetProject(nullptr), S_OK);
    EXPECT_EQ(set.GetAccessHandle(), -1);
    EXPECT_EQ(set.GetProject(), nullptr);
    EXPECT_TRUE(project->SetHandles().empty());
    EXPECT_EQ(project->RefCount(), refsBefore);
}

// Moving to another project ends the set in the old project before it creates one in the new
// project.
TEST_F(ObjectSet, SetProjectMovesTheSetToAnotherProject) {
    auto other = RefProject::Create();
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA});
    ASSERT_EQ(set.SetProject(other.Get()), S_OK);
    EXPECT_TRUE(project->SetHandles().empty());
    EXPECT_EQ(other->SetHandles(), std::vector<LONG>{set.GetAccessHandle()});
    EXPECT_EQ(set.GetProject(), other.Get());
}

// A failed create, a failed open, and an open that returns S_OK with a non-zero code all make
// SetProject return E_FAIL. No half-made set is left behind, yet the project pointer stays set.
TEST_F(ObjectSet, SetProjectThatCannotMakeASetLeavesNoneBehind) {
    const struct {
        const char* name;
        Op op;
        HRESULT hr;
        ULONG ret;
    } cases[] = {
        {"create fails", Op::CreateObjectSet, E_OUTOFMEMORY, 0},
        {"open fails", Op::OpenObjectSet, E_FAIL, 0},
        {"open gives a return code", Op::OpenObjectSet, S_OK, refproject::RC_BAD_MODE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSmartObjectSet set(ES_ACCESS_READ);
        // FailOn makes the project's next handling of that operation report the given HRESULT and
        // return code.
        project->Recorder().FailOn(c.op, c.hr, c.ret);
        engtest::TraceCapture trace;
        EXPECT_EQ(set.SetProject(Project()), E_FAIL);
        EXPECT_EQ(trace.Count("CSmartObjectSet::SetProject", "Could not create object set."), 1);
        EXPECT_EQ(set.GetAccessHandle(), -1);
        EXPECT_EQ(set.GetProject(), Project()) << "the project is kept";
        EXPECT_TRUE(project->SetHandles().empty());
    }
}

// The cases run in order on one set, so the second add of kA meets an existing member. The
// project's code 4 for that member is folded into S_OK with ret 0. Any other code is handed out
// with the HRESULT when a pointer is given, and becomes E_FAIL when no pointer is given.
TEST_F(ObjectSet, AddFoldsTheReturnCode) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {});
    const struct {
        const char* name;
        GUID object;
        bool withPointer;
        HRESULT expected;
        ULONG expectedRet; // when the pointer is given
    } cases[] = {
        {"new member", kA, true, S_OK, 0},
        {"already a member (4)", kA, true, S_OK, 0},
        {"already a member, no pointer", kA, false, S_OK, 0},
        {"unknown object, code handed out", kNotInProject, true, S_OK,
         refproject::RC_UNKNOWN_OBJECT},
        {"unknown object, no pointer", kNotInProject, false, E_FAIL, 0},
        {"second member", kB, false, S_OK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeding ret with 0x1234 proves that the wrapper writes it on every path, including 0 on
        // success.
        ULONG ret = 0x1234;
        EXPECT_EQ(set.AddToObjectSet(c.object, c.withPointer ? &ret : nullptr), c.expected);
        if (c.withPointer) {
            EXPECT_EQ(ret, c.expectedRet);
        }
    }
    // Repeated adds of kA leave one entry, and members keep their insertion order.
    EXPECT_EQ(MembersOf(set), (std::vector<GUID>{kA, kB}));
}

// A failed call with a non-zero code and no pointer becomes E_FAIL. With code 0 the host's HRESULT
// is passed on as it is. Folding code 4 looks at the low word only: 0x10004 & 0xFFFF = 4, so ret
// is cleared to 0.
TEST_F(ObjectSet, AddPassesHostFailuresOn) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {});
    const struct {
        const char* name;
        HRESULT hr;
        ULONG hostRet;
        bool withPointer;
        HRESULT expected;
        ULONG expectedRet;
    } cases[] = {
        {"failed call, pointer", E_UNEXPECTED, 0x22, true, E_UNEXPECTED, 0x22},
        {"failed call, no pointer", E_UNEXPECTED, 0x22, false, E_FAIL, 0},
        {"failed call, code 0, no pointer", E_UNEXPECTED, 0, false, E_UNEXPECTED, 0},
        // Only exactly S_OK folds code 4 into success.
        {"S_FALSE with code 4, pointer", S_FALSE, 4, true, S_FALSE, 4},
        {"S_FALSE with code 0, no pointer", S_FALSE, 0, false, S_FALSE, 0},
        {"code 4 in the low word", S_OK, 0x10004, true, S_OK, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        project->Recorder().FailOn(Op::AddToObjectSet, c.hr, c.hostRet);
        ULONG ret = 0x1234;
        EXPECT_EQ(set.AddToObjectSet(kA, c.withPointer ? &ret : nullptr), c.expected);
        if (c.withPointer) {
            EXPECT_EQ(ret, c.expectedRet);
        }
    }
}

// Removing a non-member fails with E_FAIL. A host HRESULT such as E_UNEXPECTED is returned
// unchanged. RemoveAll that gets S_OK with code 3 is reported as E_FAIL.
TEST_F(ObjectSet, RemoveAndRemoveAll) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA, kB, kC});
    EXPECT_EQ(set.RemoveFromObjectSet(kB), S_OK);
    EXPECT_EQ(MembersOf(set), (std::vector<GUID>{kA, kC}));
    EXPECT_EQ(set.RemoveFromObjectSet(kB), E_FAIL) << "not a member any more";
    project->Recorder().FailOn(Op::RemoveFromObjectSet, E_UNEXPECTED, 0);
    EXPECT_EQ(set.RemoveFromObjectSet(kA), E_UNEXPECTED);
    EXPECT_EQ(set.RemoveAllFromObjectSet(), S_OK);
    EXPECT_TRUE(MembersOf(set).empty());
    project->Recorder().FailOn(Op::RemoveAllFromObjectSet, S_OK, 3);
    EXPECT_EQ(set.RemoveAllFromObjectSet(), E_FAIL);
}

// The result is 1 or 0, never an HRESULT. A non-zero member-list code, a failed member-list call
// and a missing navigate interface all read as "not in set".
TEST_F(ObjectSet, CheckObjectInSet) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA, kC});
    EXPECT_EQ(set.CheckObjectInSet(kA), 1);
    EXPECT_EQ(set.CheckObjectInSet(kC), 1);
    EXPECT_EQ(set.CheckObjectInSet(kB), 0);
    // Differs from kA in the last byte only: all 16 bytes count.
    GUID nearA = kA;
    // Flipping the lowest bit of the last byte yields a GUID that must not match kA.
    nearA.Data4[7] ^= 1;
    EXPECT_EQ(set.CheckObjectInSet(nearA), 0);

    project->Recorder().FailOn(Op::GetObjectSetMembers, S_OK, 1);
    EXPECT_EQ(set.CheckObjectInSet(kA), 0);
    project->Recorder().FailOn(Op::GetObjectSetMembers, E_FAIL, 0);
    EXPECT_EQ(set.CheckObjectInSet(kA), 0);
    project->HideInterface(IID_IMC_ProjectNavigate);
    EXPECT_EQ(set.CheckObjectInSet(kA), 0);
}

// A member is fetched with one host call, ret is set to 0 and nothing is traced.
TEST_F(ObjectSet, GetObjectByIdOfAMember) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA});
    engtest::TraceCapture trace;
    winplat::ComPtr<IMC_Ident> ident;
    ULONG ret = 0x1234;
    ASSERT_EQ(set.GetObjectByID(kA, ident.ReleaseAndGetAddressOf(), &ret), S_OK);
    ASSERT_TRUE(ident);
    GUID id{};
    ident->GetIdent(&id);
    EXPECT_EQ(id, kA);
    EXPECT_EQ(ret, 0u);
    EXPECT_EQ(project->Recorder().Calls(Op::GetObjectByID), 1);
    EXPECT_TRUE(trace.Lines().empty());
}

// The first fetch reports "not in set", so the wrapper traces, adds the object and fetches again.
// The call log shows that order and the set gains kB.
TEST_F(ObjectSet, GetObjectByIdAddsAnObjectNotInTheSet) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA});
    // Fill's own add is cleared so the log starts with this fetch.
    project->Recorder().ResetCalls();
    engtest::TraceCapture trace;
    winplat::ComPtr<IMC_Ident> ident;
    ULONG ret = 0x1234;
    ASSERT_EQ(set.GetObjectByID(kB, ident.ReleaseAndGetAddressOf(), &ret), S_OK);
    ASSERT_TRUE(ident);
    GUID id{};
    ident->GetIdent(&id);
    EXPECT_EQ(id, kB);
    EXPECT_EQ(ret, 0u);
    EXPECT_EQ(MembersOf(set), (std::vector<GUID>{kA, kB}));
    EXPECT_EQ(project->Recorder().Calls(Op::GetObjectByID), 2) << "fetched a second time";
    EXPECT_EQ(project->Recorder().CallLog(),
              (std::vector<std::string>{"GetObjectByID", "AddToObjectSet", "GetObjectByID"}));
    EXPECT_EQ(trace.Count("CSmartObjectSet::GetObjectByID",
                          "Object not in set! For this time *I* will do it"),
              1);
}

// The second fetch's HRESULT and code reach the caller unchanged, the identity stays null, and kC
// stays in the set after the add.
TEST_F(ObjectSet, GetObjectByIdPassesTheSecondFetchOn) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {});
    const struct {
        const char* name;
        HRESULT hr;
        ULONG ret;
    } cases[] = {
        {"S_FALSE and a code", S_FALSE, 9},
        {"a failed call", E_UNEXPECTED, 0x33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptying the set first makes kC a non-member again, so every case takes the
        // add-and-refetch path.
        set.RemoveAllFromObjectSet();
        project->Recorder().ResetCalls();
        // kC is no member: the first fetch gives 7, the second is made to
        // give the case's result, which reaches the caller unchanged.
        project->Recorder().FailOn(Op::GetObjectByID, c.hr, c.ret, 1, /*after=*/1);
        IMC_Ident* ident = nullptr;
        ULONG ret = 0;
        EXPECT_EQ(set.GetObjectByID(kC, &ident, &ret), c.hr);
        EXPECT_EQ(ret, c.ret);
        EXPECT_EQ(ident, nullptr);
        EXPECT_EQ(project->Recorder().Calls(Op::GetObjectByID), 2);
        EXPECT_EQ(set.CheckObjectInSet(kC), 1);
    }
}

TEST_F(ObjectSet, GetObjectByIdWhenTheObjectCannotBeAdded) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {});
    // "Not in set" in the low word; the object is not in the project, so
    // adding it fails and there is no second fetch.
    project->Recorder().FailOn(Op::GetObjectByID, S_OK, 0x70007);
    IMC_Ident* ident = nullptr;
    ULONG ret = 0;
    // 0x70007 has 7 in its low word, which is the "not in set" code. The add then fails, so the
    // caller gets E_FAIL and the add's unknown-object code rather than the fetch's code.
    EXPECT_EQ(set.GetObjectByID(kNotInProject, &ident, &ret), E_FAIL);
    EXPECT_EQ(ident, nullptr);
    EXPECT_EQ(ret, refproject::RC_UNKNOWN_OBJECT);
    EXPECT_EQ(project->Recorder().Calls(Op::GetObjectByID), 1);
}

TEST_F(ObjectSet, GetObjectByIdWithoutReturnCodePointer) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {});
    winplat::ComPtr<IMC_Ident> ident;
    // The return-code pointer may be null, and the add-and-refetch path still works.
    EXPECT_EQ(set.GetObjectByID(kC, ident.ReleaseAndGetAddressOf(), nullptr), S_OK);
    EXPECT_TRUE(ident);
    EXPECT_EQ(set.CheckObjectInSet(kC), 1);
}

// Unlike AddToObjectSet, GetObjectByID turns a host E_UNEXPECTED into E_FAIL. A null identity
// pointer gives E_POINTER, a hidden navigate interface gives E_FAIL, and each failure leaves the
// identity null.
TEST_F(ObjectSet, GetObjectByIdFailures) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA});
    IMC_Ident* ident = nullptr;
    ULONG ret = 0;
    EXPECT_EQ(set.GetObjectByID(kNotInProject, &ident, &ret), E_FAIL) << "unknown object (2)";
    EXPECT_EQ(ident, nullptr);
    project->Recorder().FailOn(Op::GetObjectByID, E_UNEXPECTED, 0);
    EXPECT_EQ(set.GetObjectByID(kA, &ident, &ret), E_FAIL);
    EXPECT_EQ(ident, nullptr);
    EXPECT_EQ(set.GetObjectByID(kA, nullptr, &ret), E_POINTER);
    project->HideInterface(IID_IMC_ProjectNavigate);
    EXPECT_EQ(set.GetObjectByID(kA, &ident, &ret), E_FAIL);
    EXPECT_EQ(ident, nullptr);
}

// Saving and reopening change the mode of the same handle without issuing a new one. A host answer
// of S_OK with code 6 becomes E_FAIL and is traced with both values. Host HRESULTs such as
// E_ACCESSDENIED and S_FALSE are returned as given.
TEST_F(ObjectSet, SaveAndReopen) {
    CSmartObjectSet set(ES_ACCESS_READ);
    Fill(set, {kA});
    const LONG handle = set.GetAccessHandle();
    EXPECT_EQ(set.SaveObjectSet(ES_ACCESS_READWRITE), S_OK);
    EXPECT_EQ(project->Saves(handle), 1);
    EXPECT_EQ(project->Mode(handle), ES_ACCESS_READWRITE);
    EXPECT_EQ(set.ReopenObjectSet(ES_ACCESS_EXCLUSIVE), S_OK);
    EXPECT_EQ(project->Mode(handle), ES_ACCESS_EXCLUSIVE);

    engtest::TraceCapture trace;
    EXPECT_EQ(set.SaveObjectSet(static_cast<ESAccessMode>(9)), E_FAIL);
    EXPECT_EQ(trace.Count("CSmartObjectSet::SaveObjectSet", "hr = 0x0, ret = 0x6"), 1);
    project->Recorder().FailOn(Op::SaveObjectSet, E_ACCESSDENIED, 0);
    EXPECT_EQ(set.SaveObjectSet(ES_ACCESS_READ), E_ACCESSDENIED);
    EXPECT_EQ(trace.Count("CSmartObjectSet::SaveObjectSet", "hr = 0x80070005, ret = 0x0"), 1);
    EXPECT_EQ(set.ReopenObjectSet(static_cast<ESAccessMode>(9)), E_FAIL);
    project->Recorder().FailOn(Op::ReopenObjectSet, S_FALSE, 0);
    EXPECT_EQ(set.ReopenObjectSet(ES_ACCESS_READ), S_FALSE);
}

// A second DestroyObjectSet returns S_OK without calling the host again, and operations after a
// destroy fail as if there were no project.
TEST_F(ObjectSet, DestroyEndsTheSetEarly) {
    CSmartObjectSet set(ES_ACCESS_READWRITE);
    Fill(set, {kA});
    EXPECT_EQ(set.DestroyObjectSet(), S_OK);
    EXPECT_EQ(set.GetAccessHandle(), -1);
    EXPECT_TRUE(project->SetHandles().empty());
    EXPECT_EQ(set.AddToObjectSet(kA, nullptr), E_FAIL);
    EXPECT_EQ(set.DestroyObjectSet(), S_OK);
    EXPECT_EQ(project->Recorder().Calls(Op::DestroyObjectSet), 1);
}

// The destructor empties the set before it destroys it, in that order and with one call each.
TEST_F(ObjectSet, DestructorEmptiesThenDestroys) {
    {
        CSmartObjectSet set(ES_ACCESS_READWRITE);
        Fill(set, {kA, kB});
        project->Recorder().ResetCalls();
    }
    EXPECT_EQ(project->Recorder().CallLog(),
              (std::vector<std::string>{"RemoveAllFromObjectSet", "DestroyObjectSet"}));
    EXPECT_TRUE(project->SetHandles().empty());
}

// Copying makes a second set in the same project, with the source's mode and its members in the
// same order. Removing from the copy leaves the source untouched.
TEST_F(ObjectSet, CopyMakesANewSetWithTheSameMembers) {
    CSmartObjectSet source(ES_ACCESS_READWRITE);
    Fill(source, {kC, kA, kB});
    CSmartObjectSet copy(source);
    EXPECT_EQ(copy.GetProject(), Project());
    EXPECT_NE(copy.GetAccessHandle(), -1);
    EXPECT_NE(copy.GetAccessHandle(), source.GetAccessHandle());
    EXPECT_EQ(MembersOf(copy), (std::vector<GUID>{kC, kA, kB}));
    EXPECT_EQ(project->Mode(copy.GetAccessHandle()), ES_ACCESS_READWRITE);
    // The two sets are independent.
    EXPECT_EQ(copy.RemoveFromObjectSet(kA), S_OK);
    EXPECT_EQ(source.CheckObjectInSet(kA), 1);
}

// Copying a wrapper with no set takes one more reference on the project but creates no set.
TEST_F(ObjectSet, CopyOfAWrapperWithoutSetSharesTheProject) {
    CSmartObjectSet source(ES_ACCESS_EXCLUSIVE);
    Fill(source, {kA});
    source.DestroyObjectSet();
    const ULONG refs = project->RefCount();
    CSmartObjectSet copy(source);
    EXPECT_EQ(copy.GetProject(), Project());
    EXPECT_EQ(copy.GetAccessHandle(), -1);
    EXPECT_EQ(project->RefCount(), refs + 1);
    EXPECT_TRUE(project->SetHandles().empty());
}

// Assignment ends the target's own set, so its handle is unknown afterwards. It then creates a
// fresh set that takes the source's members and mode, here ES_ACCESS_READ.
TEST_F(ObjectSet, AssignmentDestroysTheTargetsOwnSet) {
    CSmartObjectSet source(ES_ACCESS_READ);
    Fill(source, {kA, kB});
    CSmartObjectSet target(ES_ACCESS_EXCLUSIVE);
    Fill(target, {kC});
    const LONG oldTarget = target.GetAccessHandle();

    target = source;

    EXPECT_FALSE(project->Members(oldTarget).has_value()) << "the old set is left behind";
    EXPECT_EQ(project->SetHandles(),
              (std::vector<LONG>{source.GetAccessHandle(), target.GetAccessHandle()}));
    EXPECT_EQ(MembersOf(target), (std::vector<GUID>{kA, kB}));
    EXPECT_EQ(project->Mode(target.GetAccessHandle()), ES_ACCESS_READ);
}

// Self-assignment keeps the handle. Assigning from another project ends the set in the old
// project. Assigning from a wrapper with no project clears the target's project and handle and
// ends its set.
TEST_F(ObjectSet, AssignmentAcrossProjectsAndToItself) {
    auto other = RefProject::Create();
    other->AddObject(kA, "A");
    CSmartObjectSet source(ES_ACCESS_READ);
    Fill(source, {kA});
    CSmartObjectSet target(ES_ACCESS_READ);
    ASSERT_EQ(target.SetProject(other.Get()), S_OK);
    const LONG handle = target.GetAccessHandle();

    CSmartObjectSet& itself = target;
    target = itself;
    EXPECT_EQ(target.GetAccessHandle(), handle);
    EXPECT_EQ(other->SetHandles(), std::vector<LONG>{handle});

    target = source;
    EXPECT_TRUE(other->SetHandles().empty());
    EXPECT_EQ(target.GetProject(), Project());
    EXPECT_EQ(MembersOf(target), std::vector<GUID>{kA});

    CSmartObjectSet empty(ES_ACCESS_READ);
    target = empty;
    EXPECT_EQ(target.GetProject(), nullptr);
    EXPECT_EQ(target.GetAccessHandle(), -1);
    EXPECT_EQ(project->SetHandles(), std::vector<LONG>{source.GetAccessHandle()});
}

// The copy constructor goes through operator=, as the trace names show. When the source's members
// cannot be read, the copy still gets its own empty set, and the reason is traced.
TEST_F(ObjectSet, AssignmentReportsWhatItCannotCopy) {
    CSmartObjectSet source(ES_ACCESS_READ);
    Fill(source, {kA});
    {
        engtest::TraceCapture trace;
        project->Recorder().FailOn(Op::GetObjectSetMembers, S_OK, 1);
        CSmartObjectSet copy(source);
        EXPECT_EQ(trace.Count("CSmartObjectSet::operator =", "Can't copy object set"), 1);
        EXPECT_NE(copy.GetAccessHandle(), -1);
        EXPECT_TRUE(MembersOf(copy).empty());
    }
    {
        engtest::TraceCapture trace;
        project->HideInterface(IID_IMC_ProjectNavigate);
        CSmartObjectSet copy(source);
        EXPECT_EQ(
            trace.Count("CSmartObjectSet::operator =", "Can't get interface for project navigate"),
            1);
        EXPECT_TRUE(MembersOf(copy).empty());
    }
}

// After several copies, assignments and a repeated SetProject on the same project, each of the
// four wrappers owns exactly one set, and all four sets end with the scope.
TEST_F(ObjectSet, NoSetOutlivesItsWrappers) {
    {
        CSmartObjectSet a(ES_ACCESS_READ);
        Fill(a, {kA});
        CSmartObjectSet b(a);
        CSmartObjectSet c(ES_ACCESS_READWRITE);
        Fill(c, {kB});
        c = b;
        b = a;
        a = c;
        CSmartObjectSet d(c);
        d.SetProject(Project());
        EXPECT_EQ(project->SetHandles().size(), 4u);
    }
    EXPECT_TRUE(project->SetHandles().empty());
}

} // namespace
