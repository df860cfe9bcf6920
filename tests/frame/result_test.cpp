// The step-by-step result checker and the text of an HRESULT.
#include "frame_support.h"

#include "TraceHost.h"
#include "cEKMRESULT.h"

#include <vector>

using frametest::Calls;
using frametest::TraceScenario;

namespace {

// No step uses this as a real ret, so a step marked with it leaves ret as the previous assignment
// set it.
constexpr std::int32_t kKeep = -12345; // leave `ret` as the last step left it

// One assignment to the checker: returns is the value of the assignment expression, and ret and
// overall are the fields expected right after it.
struct Step {
    std::int32_t retBefore; // written to `ret` before the assignment, unless kKeep
    HRESULT assign;
    HRESULT returns;
    std::int32_t ret;
    HRESULT overall;
};

// reports holds, in order, the message expected in field 6 of each VTrace log line; an empty list
// also requires that no trace host was ever created.
struct Sequence {
    const char* name;
    const char* functionName;
    const char* contextText;
    std::vector<Step> steps;
    std::vector<std::string> reports; // the messages traced, in order
};

// HResultText names codes of this range "IDispatch error #n", with n the low word minus 0x200;
// here 0x205 - 0x200 = 5.
const HRESULT kDispatch5 = static_cast<HRESULT>(0x80040205u);

// The table sets the rules: a nonzero ret fails a step (E_FAIL returned) on the first assignment,
// while a later one resets ret to 0 first; a failing hr makes overall E_FAIL and it stays so; a
// failure from ret alone puts the assigned success code into overall; with an empty or null
// function name the results are the same but nothing is traced.
const std::vector<Sequence>& Sequences() {
    static const std::vector<Sequence> sequences = {
        {"S_FALSE with ret 0 succeeds", "CTest::Steps", "step", {{0, S_FALSE, S_OK, 0, 0}}, {}},
        {"ret on the first assignment fails the step",
         "CTest::Steps",
         "step",
         {{5, S_OK, E_FAIL, 5, S_OK}},
         {"step, hr = 0x0 (S_OK), ret=0x5"}},
        {"ret on a later assignment is reset first",
         "CTest::Steps",
         "step",
         {{0, S_OK, S_OK, 0, 0}, {5, S_OK, S_OK, 0, 0}},
         {}},
        {"overall after S_OK, E_OUTOFMEMORY, S_OK",
         "CTest::Steps",
         "::GlobalAlloc",
         {{0, S_OK, S_OK, 0, 0}, {0, E_OUTOFMEMORY, E_FAIL, 0, E_FAIL}, {0, S_OK, S_OK, 0, E_FAIL}},
         {"::GlobalAlloc, hr = 0x8007000E (Not enough memory resources are available to complete "
          "this operation.), ret=0x0"}},
        {"a failing step with a success code keeps that code as overall",
         "CTest::Steps",
         "step",
         {{7, S_FALSE, E_FAIL, 7, S_FALSE}, {kKeep, S_OK, S_OK, 0, S_FALSE}},
         {"step, hr = 0x1 (Incorrect function.), ret=0x7"}},
        {"overall stays E_FAIL once set",
         "CTest::Steps",
         "OleLoadPicture",
         {{0, E_POINTER, E_FAIL, 0, E_FAIL}, {0, E_INVALIDARG, E_FAIL, 0, E_FAIL}},
         {"OleLoadPicture, hr = 0x80004003 (Invalid pointer), ret=0x0",
          "OleLoadPicture, hr = 0x80070057 (The parameter is incorrect.), ret=0x0"}},
        {"no context text",
         "CTest::Steps",
         nullptr,
         {{0, E_FAIL, E_FAIL, 0, E_FAIL}},
         {", hr = 0x80004005 (Unspecified error), ret=0x0"}},
        {"a code without system text",
         "CTest::Steps",
         "CreateStreamOnHGlobal",
         {{0, kDispatch5, E_FAIL, 0, E_FAIL}},
         {"CreateStreamOnHGlobal, hr = 0x80040205 (IDispatch error #5), ret=0x0"}},
        {"empty function name never reports",
         "",
         "step",
         {{5, S_OK, E_FAIL, 5, S_OK}, {0, E_FAIL, E_FAIL, 0, E_FAIL}},
         {}},
        {"null function name never reports",
         nullptr,
         "step",
         {{0, E_OUTOFMEMORY, E_FAIL, 0, E_FAIL}},
         {}},
    };
    return sequences;
}

} // namespace

// Each sequence runs in its own child, so every one starts with no trace host; removing the log
// first leaves only this sequence's calls in what Run returns.
TEST_F(TraceScenario, ResultCheckerSequences) {
    for (const auto& seq : Sequences()) {
        SCOPED_TRACE(seq.name);
        std::filesystem::remove(log_);
        auto log = Run("full", {}, [&] {
            // Value-initialised, so firstDone starts false and the first assignment can be told
            // apart from later ones.
            cEKMRESULT r{};
            r.functionName = seq.functionName;
            r.contextText = seq.contextText;
            for (std::size_t i = 0; i < seq.steps.size(); ++i) {
                const Step& s = seq.steps[i];
                SCOPED_TRACE("step " + std::to_string(i));
                if (s.retBefore != kKeep)
                    r.ret = s.retBefore;
                // hr takes the assigned code in every step, whatever the step returns.
                HRESULT result = (r = s.assign);
                EXPECT_EQ(result, s.returns);
                EXPECT_EQ(r.hr, s.assign);
                EXPECT_EQ(r.ret, s.ret);
                EXPECT_EQ(r.overall, s.overall);
                EXPECT_TRUE(r.firstDone);
            }
            if (seq.reports.empty()) {
                EXPECT_FALSE(ekmTrace::InspectTraceHost().created) << "nothing was reported";
            }
        });
        // VTrace fields: 1 handle, 2 component, 3 subcomponent, 4 level, 5 prefix, 6 message.
        // Every report is at level 4, and its prefix names the function followed by
        // cEKMRESULT.cpp, the checker's own source file, not the caller's.
        auto traced = Calls(log, "VTrace");
        ASSERT_EQ(traced.size(), seq.reports.size());
        for (std::size_t i = 0; i < traced.size(); ++i) {
            EXPECT_EQ(traced[i][4], "4");
            // rfind from position 0 returns 0 only when the prefix starts with the given text.
            EXPECT_EQ(traced[i][5].rfind(std::string("CTest::Steps [cEKMRESULT.cpp ("), 0), 0u)
                << traced[i][5];
            EXPECT_EQ(traced[i][6], seq.reports[i]);
        }
    }
}

TEST(ResultCheckerTest, SetUpWithAllFieldsZero) {
    cEKMRESULT r{};
    EXPECT_EQ(r.hr, 0);
    EXPECT_EQ(r.ret, 0);
    EXPECT_EQ(r.overall, 0);
    EXPECT_EQ(r.contextText, nullptr);
    EXPECT_EQ(r.functionName, nullptr);
    EXPECT_FALSE(r.firstDone);
}

// The texts are compared exactly, so HResultText must give them with no line break at the end; a
// trailing period stays where the system text has one.
TEST(HResultTextTest, SystemTextsWithoutLineEnd) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0x00000000u, "The operation completed successfully."},
        {0x00000001u, "Incorrect function."},
        {0x80004001u, "Not implemented"},
        {0x80004002u, "No such interface supported"},
        {0x80004003u, "Invalid pointer"},
        {0x80004005u, "Unspecified error"},
        {0x8000FFFFu, "Catastrophic failure"},
        {0x80070057u, "The parameter is incorrect."},
        {0x8007000Eu, "Not enough memory resources are available to complete this operation."},
        {0x80090016u, "Keyset does not exist"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HResultText(static_cast<HRESULT>(c.code)), c.text) << std::hex << c.code;
}

// Inside 0x80040201 to 0x8004FFFF the number is the low word minus 0x200, so 0x8004FFFF gives
// 0xFFFF - 0x200 = 65023; every other code gives "Unknown error 0x" with eight uppercase hex
// digits.
TEST(HResultTextTest, CodesWithoutSystemText) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0x80040205u, "IDispatch error #5"},
        {0x80040201u, "IDispatch error #1"},
        {0x8004FFFFu, "IDispatch error #65023"},
        // The first code of the range has no number of its own.
        {0x80040200u, "Unknown error 0x80040200"},
        {0x800401FEu, "Unknown error 0x800401FE"},
        {0x80050000u, "Unknown error 0x80050000"},
        {0x12345678u, "Unknown error 0x12345678"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HResultText(static_cast<HRESULT>(c.code)), c.text) << std::hex << c.code;
}
