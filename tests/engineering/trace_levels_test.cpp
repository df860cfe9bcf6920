// The levels of CSmartObjectSet's reports. This suite releases level 3
// only: the repaired "not in set" condition comes through, the failures
// (level 4) do not.
#include "CSmartObjectSet.h"

#include "refproject/refproject.h"
#include "trace_capture.h"

#include <gtest/gtest.h>

namespace {

constexpr GUID kA = winplat::GuidLiteral("{00000001-0000-0000-0000-0000000000AA}");

TEST(ObjectSetTraceLevels, NotInSetIsLevelThreeFailuresAreLevelFour) {
    auto project = refproject::RefProject::Create();
    project->AddObject(kA, "A");
    // Constructed after the project setup, so only reports from the set's calls below fall after
    // start_.
    engtest::TraceCapture trace;

    CSmartObjectSet set(ES_ACCESS_READ);
    // A set with no project cannot be saved; this failure is level 4 and so adds no line.
    EXPECT_EQ(set.SaveObjectSet(ES_ACCESS_READ), E_FAIL);
    // The next OpenObjectSet fails, so the first SetProject returns E_FAIL and the second, as
    // asserted, succeeds.
    project->Recorder().FailOn(refproject::Op::OpenObjectSet, E_FAIL);
    EXPECT_EQ(set.SetProject(project.Get()), E_FAIL);
    ASSERT_EQ(set.SetProject(project.Get()), S_OK);
    project->Recorder().FailOn(refproject::Op::GetObjectSetMembers, E_FAIL);
    // The copy meets a failing GetObjectSetMembers, another level-4 failure that must stay out of
    // the capture.
    CSmartObjectSet copy(set);

    winplat::ComPtr<IMC_Ident> ident;
    ULONG ret = 0;
    EXPECT_EQ(set.GetObjectByID(kA, ident.ReleaseAndGetAddressOf(), &ret), S_OK);

    const auto lines = trace.Lines();
    // Of all the calls above, only the "not in set" condition of GetObjectByID passes the released
    // level.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(trace.Count("CSmartObjectSet::GetObjectByID",
                          "Object not in set! For this time *I* will do it"),
              1);
    EXPECT_NE(lines[0].find("SmartObjectSet.cpp ("), std::string::npos) << lines[0];
}

} // namespace
