// The call text of a POE dragged into structured text, from the reference
// POE server's parameter lists.
#include "wFormatter.h"

#include "refproject/refproject.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using refproject::POEParameter;
using refproject::RefPOEServer;

// Only the POE_PARAM_OUTPUT bit makes a parameter an output written with "=>"; every other kind,
// such as the 0x2 used in the "commas lead" case, is written as an input with ":=".
constexpr LONG kOut = POE_PARAM_OUTPUT;
constexpr LONG kIn = 0;

struct Outcome {
    HRESULT hr;
    std::string text;
};

// Each call builds a fresh server, so the check that GetPOEParameters ran exactly once counts only
// this format call. The text starts as "stale" so that every case shows the formatter replaces it
// rather than appending to it. With nullForEmpty the server hands out null strings where a name,
// type or initial value is empty.
Outcome Format(const std::string& name, std::vector<POEParameter> params, ULONG flags,
               bool nullForEmpty = false) {
    auto server = RefPOEServer::Create();
    server->SetNullForEmpty(nullForEmpty);
    server->AddPOE(name, std::move(params));
    CString text("stale");
    const HRESULT hr = wFormatter::FormatPOEForDragDrop(server.Get(), flags, CString(name), text);
    EXPECT_EQ(server->Recorder().Calls(refproject::Op::GetPOEParameters), 1);
    return {hr, text.str()};
}

TEST(POECallText, BuildsTheCallText) {
    // With 0x8, an output named like the POE (or with no name) becomes the return value: "myRet"
    // plus its type, then " :=". A VOID one is dropped. With 0x4 alone it stays an ordinary
    // output. Outputs and parameters with an initial value are written behind "//" so the dropped
    // call compiles without them. A single parameter stays on the line of "(". For example, FC
    // with an INT return value and input X gives "myRetINT :=\r\n\tFC(X := );".
    const struct {
        const char* name;
        std::string poe;
        std::vector<POEParameter> params;
        ULONG flags;
        const char* text;
    } cases[] = {
        {"function with result assigned",
         "FC1",
         {{"FC1", "INT", "", kOut}, {"A", "INT", "", kIn}, {"B", "INT", "5", kIn}},
         0x8,
         "myRetINT :=\r\n\tFC1(\r\n\t\tA := \r\n\t\t// ,B := 5\r\n);"},
        {"function block with an output",
         "FB1",
         {{"IN1", "INT", "", kIn}, {"OUT1", "BOOL", "", kOut}},
         0x4,
         "FB1(\r\n\tIN1 := \r\n\t// ,OUT1 => \r\n);"},
        {"VOID return value only", "FC", {{"FC", "VOID", "", kOut}}, 0x8, "FC();"},
        {"return value and one input",
         "FC",
         {{"FC", "INT", "", kOut}, {"X", "INT", "", kIn}},
         0x8,
         "myRetINT :=\r\n\tFC(X := );"},
        {"no parameters", "PRG", {}, 0x8, "PRG();"},
        {"return value alone", "FC", {{"FC", "REAL", "", kOut}}, 0x8, "myRetREAL := FC();"},
        {"return value named by its type only",
         "FC",
         {{"", "INT", "", kOut}, {"X", "INT", "", kIn}},
         0x8,
         "myRetINT :=\r\n\tFC(X := );"},
        {"return value last",
         "FC1",
         {{"A", "INT", "5", kIn}, {"FC1", "INT", "", kOut}},
         0x8,
         "myRetINT :=\r\n\tFC1(\r\n\t// A := 5\r\n\t);"},
        {"without 0x8 the return value is an output",
         "FC1",
         {{"FC1", "INT", "", kOut}, {"A", "INT", "", kIn}},
         0x4,
         "FC1(\r\n\t// FC1 => \r\n\t,A := \r\n);"},
        {"an output named otherwise is no return value",
         "FC1",
         {{"Q", "INT", "", kOut}, {"A", "INT", "", kIn}},
         0xC,
         "FC1(\r\n\t// Q => \r\n\t,A := \r\n);"},
        {"commas lead the following lines",
         "FB",
         {{"a", "INT", "", kIn}, {"b", "INT", "", 0x2}, {"c", "BOOL", "", kOut}},
         0x4,
         "FB(\r\n\ta := \r\n\t,b := \r\n\t// ,c => \r\n);"},
        {"a parameter without name shows its type",
         "FB",
         {{"", "INT", "", kIn}},
         0x4,
         "FB(INT := );"},
    };
    // SCOPED_TRACE names the failing case, because the same expected text is checked twice per
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Null and empty strings from the server must give byte-for-byte the same text.
        for (bool nulls : {false, true}) {
            const Outcome outcome = Format(c.poe, c.params, c.flags, nulls);
            EXPECT_EQ(outcome.hr, S_OK);
            EXPECT_EQ(outcome.text, c.text) << (nulls ? "null texts" : "empty texts");
        }
    }
}

// A "//" comment runs to the end of its line: when the last parameter
// written is a comment with no line break after it, ");" goes on a line of
// its own, or the dropped text would not close the call.
TEST(POECallText, NeverEndsInsideAComment) {
    const struct {
        const char* name;
        std::string poe;
        std::vector<POEParameter> params;
        ULONG flags;
        const char* text;
    } cases[] = {
        {"return value and an input with initial value",
         "FC",
         {{"FC", "INT", "", kOut}, {"X", "INT", "5", kIn}},
         0x8,
         "myRetINT :=\r\n\tFC(// X := 5\r\n);"},
        {"a single output", "FB", {{"OUT1", "BOOL", "", kOut}}, 0x4, "FB(// OUT1 => \r\n);"},
        {"a single input with initial value",
         "FB",
         {{"IN1", "TIME", "T#1s", kIn}},
         0x4,
         "FB(// IN1 := T#1s\r\n);"},
        {"VOID return value and an output",
         "FC",
         {{"FC", "VOID", "", kOut}, {"Q", "BOOL", "", kOut}},
         0x8,
         "FC(// Q => \r\n);"},
    };
    // Each expected text ends with "\r\n);", so the closing of the call sits below the "//" line
    // and is not swallowed by it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Format(c.poe, c.params, c.flags);
        EXPECT_EQ(outcome.hr, S_OK);
        EXPECT_EQ(outcome.text, c.text);
    }

    // Any list: the line that holds ");" holds no comment.
    std::mt19937 rng(5);
    // "P" matches the POE name passed below, and "" also qualifies, so random lists often contain
    // one or more return-value candidates next to ordinary parameters.
    const char* names[] = {"P", "", "A", "B"};
    for (int round = 0; round < 2000; ++round) {
        // A list has 0 to 4 parameters, so the empty list and single-parameter lines are also
        // covered.
        std::vector<POEParameter> params(rng() % 5);
        for (auto& p : params) {
            p.name = names[rng() % 4];
            // About one parameter in four is VOID, to cover return values that are dropped.
            p.type = rng() % 4 ? "INT" : "VOID";
            // About one parameter in three gets an initial value, which makes it a commented line.
            p.initial = rng() % 3 ? "" : "1";
            p.kind = rng() % 2 ? kOut : kIn;
        }
        const ULONG flags = 0x4 * (1 + rng() % 3); // 0x4, 0x8 or both
        const Outcome outcome = Format("P", params, flags);
        ASSERT_EQ(outcome.hr, S_OK);
        // This takes the text after the final CRLF, or the whole text when the call fits on one
        // line, as in "PRG();".
        const std::size_t lastLine = outcome.text.rfind("\r\n");
        const std::string last =
            outcome.text.substr(lastLine == std::string::npos ? 0 : lastLine + 2);
        // A "//" anywhere on the last line would comment out the closing ");", whatever came
        // before it.
        ASSERT_EQ(last.find("//"), std::string::npos) << outcome.text;
        ASSERT_EQ(last.substr(last.size() - 2), ");") << outcome.text;
    }
}

// None of these flag values has bit 0x4 or 0x8 set, so each is rejected with E_FAIL and an emptied
// text. Format still checks for one parameter query, so the server is asked before the flags are
// refused.
TEST(POECallText, Failures) {
    const std::vector<POEParameter> params = {{"A", "INT", "", kIn}};
    for (ULONG flags : {0x0u, 0x3u, 0x10u, 0xFFFFFFF3u}) {
        SCOPED_TRACE(flags);
        const Outcome outcome = Format("FB", params, flags);
        EXPECT_EQ(outcome.hr, E_FAIL);
        EXPECT_EQ(outcome.text, "");
    }

    // This server is used directly, not through Format, so its call count starts at zero for the
    // argument checks below.
    auto server = RefPOEServer::Create();
    server->AddPOE("FB", params);
    CString text("kept");
    // A null server is refused with E_POINTER before anything is touched, so the text keeps
    // "kept".
    EXPECT_EQ(wFormatter::FormatPOEForDragDrop(nullptr, 0x8, "FB", text), E_POINTER);
    EXPECT_EQ(text, "kept");
    // An empty POE name is refused with E_INVALIDARG. The count check below proves that neither
    // refusal reached the server.
    EXPECT_EQ(wFormatter::FormatPOEForDragDrop(server.Get(), 0x8, "", text), E_INVALIDARG);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(server->Recorder().Calls(refproject::Op::GetPOEParameters), 0);

    // Unlike the argument errors, a failed lookup clears the text.
    EXPECT_EQ(wFormatter::FormatPOEForDragDrop(server.Get(), 0x8, "UNKNOWN", text), E_FAIL);
    EXPECT_EQ(text, "");
    text = "kept";
    // A failing HRESULT from the parameter query is reported as E_FAIL and not passed through.
    server->Recorder().FailOn(refproject::Op::GetPOEParameters, E_OUTOFMEMORY);
    EXPECT_EQ(wFormatter::FormatPOEForDragDrop(server.Get(), 0x8, "FB", text), E_FAIL);
    EXPECT_EQ(text, "");
    text = "kept";
    // The query here returns S_OK but sets the host return code to 1. That nonzero code alone
    // makes the format fail.
    server->Recorder().FailOn(refproject::Op::GetPOEParameters, S_OK, 1);
    EXPECT_EQ(wFormatter::FormatPOEForDragDrop(server.Get(), 0x8, "FB", text), E_FAIL);
    EXPECT_EQ(text, "");
}

} // namespace
