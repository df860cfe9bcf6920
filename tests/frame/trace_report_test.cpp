// Trace reporting against test doubles of the trace library and the host
// tool library: the start of the trace host, the report prefix, the level
// decision, the silent path, the settings switches, missing entry points,
// concurrent first reports and the teardown at the end of the process.
#include "frame_support.h"

#include "TraceHost.h"
#include "ekmtrace.h"

#include "winplat/module.h"

#include <cstring>
#include <latch>
#include <set>
#include <sys/syscall.h>
#include <thread>

using frametest::Calls;
using frametest::Fields;
using frametest::IndexOf;
using frametest::TraceScenario;

namespace {

// The handle that the double hands out, as its log writes it.
const std::string kHandle = std::to_string(0x5EED);

// The file name, without folder, of the loaded library whose name begins with libridorezo6.so; the
// prefix must name that module.
std::string ModuleName() {
    return frametest::LoadedLibraryName("libridorezo6.so");
}

// The kernel id of the calling thread in uppercase hex with no leading zeros, as the prefix writes
// it after "0x"; ExpectedPrefix therefore matches only on the thread that reports.
std::string Tid() {
    return frametest::Hex(static_cast<unsigned>(::syscall(SYS_gettid)));
}

// Builds "function [file (line), module: name, thread: 0xid]"; for example "CTest::Prefix",
// "frame_test.cpp" and 123 give "CTest::Prefix [frame_test.cpp (123), module: " followed by the
// module name, ", thread: 0x", the thread id and "]".
std::string ExpectedPrefix(const std::string& function, const std::string& file, int line) {
    return function + " [" + file + " (" + std::to_string(line) + "), module: " + ModuleName() +
           ", thread: 0x" + Tid() + "]";
}

// The text goes in as the argument of "%s", so a percent sign in it is never read as a conversion.
void Report(const char* function, const char* file, int level, int line, const char* format) {
    TraceRecord record(function, file);
    record.level = level;
    record.line = line;
    TraceMessage(record, "%s", format);
}

} // namespace

// Level and line start at -1 to mark them unset; the two texts are the pointers passed in.
TEST(TraceRecordTest, SetUpClearsTextAndMarksLevelAndLineUnset) {
    TraceRecord record("CTest::Fn", "frame_test.cpp");
    EXPECT_EQ(record.text[0], '\0');
    EXPECT_EQ(record.level, -1);
    EXPECT_EQ(record.line, -1);
    EXPECT_STREQ(record.functionName, "CTest::Fn");
    EXPECT_STREQ(record.sourceFile, "frame_test.cpp");

    // The macro fills sourceFile with the current file's name alone, without its folder.
    EKMTRACE_RECORD(local, "CTest::Local");
    EXPECT_STREQ(local.sourceFile, "trace_report_test.cpp");
}

// Three reports in one process start the session once; the switches are read during that start and
// not again.
TEST_F(TraceScenario, FirstReportStartsOneSessionAndReadsTheSwitchesOnce) {
    auto log = Run("full", {}, [] {
        EXPECT_FALSE(ekmTrace::InspectTraceHost().created);
        for (int i = 0; i < 3; ++i)
            Report("CTest::Start", "frame_test.cpp", 4, 10 + i, "report");
        auto host = ekmTrace::InspectTraceHost();
        EXPECT_TRUE(host.created);
        EXPECT_TRUE(host.loaded);
        // Component 2 and subcomponent 8 are the identifiers that the later IsTraceReleased2 and
        // VTraceMsg2 calls carry.
        EXPECT_EQ(host.componentId, 2u);
        EXPECT_EQ(host.subcomponentId, 8u);
        EXPECT_EQ(host.traceHandle, 0x5EEDu);
        EXPECT_TRUE(host.hasInit2 && host.hasVTraceMsg2 && host.hasIsTraceReleased2 &&
                    host.hasDeInit2 && host.hasProcessDetach && host.hasTraceMsgSilent);
        EXPECT_FALSE(host.silentTrace);
        EXPECT_FALSE(host.debugTrace);
    });

    auto init = Calls(log, "Init2");
    ASSERT_EQ(init.size(), 1u);
    // Init2 is called with 0, 0, a handle pointer and 0, and the double's 1 means success.
    EXPECT_EQ(init[0], (Fields{"Init2", "0", "0", "handle", "0", "1"}));
    // trace-load comes from the double's load constructor, so the library is loaded before its
    // Init2 is called.
    EXPECT_LT(IndexOf(log, "trace-load"), IndexOf(log, "Init2"));

    // The tool library is loaded for the switches and freed again before the
    // first report goes out.
    auto settings = Calls(log, "Setting");
    // Three names are read when none is set: silent-trace and the two debug-trace names.
    ASSERT_EQ(settings.size(), 3u);
    for (const auto& s : settings) {
        // Setting fields: 1 location, 2 base, 3 name, 4 value before the read, 5 result, 6 value
        // after.
        EXPECT_EQ(s[1], "18");
        EXPECT_EQ(s[2], "1");
        EXPECT_EQ(s[4], "0") << "a setting is read into a value that starts at 0";
    }
    // The tool library is loaded only after Init2 has returned.
    EXPECT_LT(IndexOf(log, "Init2"), IndexOf(log, "tool-load"));
    EXPECT_LT(IndexOf(log, "tool-unload"), IndexOf(log, "Released"));

    auto released = Calls(log, "Released");
    ASSERT_EQ(released.size(), 3u);
    for (const auto& r : released)
        EXPECT_EQ(r, (Fields{"Released", kHandle, "2", "8", "4", "1"}));
    EXPECT_EQ(Calls(log, "VTrace").size(), 3u);
    // ProcessDetach is resolved, as hasProcessDetach shows, but a normal end of the process does
    // not call it.
    EXPECT_TRUE(Calls(log, "ProcessDetach").empty()) << "held, never called";
}

// After the call record.text holds the prefix; the same text reaches VTraceMsg2 as its prefix
// argument, and the message is formatted from the caller's arguments.
TEST_F(TraceScenario, PrefixNamesFunctionFileLineModuleAndThread) {
    auto log = Run("full", {}, [] {
        TraceRecord record("CTest::Prefix", "frame_test.cpp");
        record.level = 4;
        record.line = 123;
        TraceMessage(record, "value %d text %s", 42, "abc");
        const std::string expected = ExpectedPrefix("CTest::Prefix", "frame_test.cpp", 123);
        EXPECT_EQ(std::string(record.text), expected);
        EXPECT_STREQ(ekmTrace::InspectTraceHost().moduleName, ModuleName().c_str());
        // The child writes its expected prefix into the log, because the thread id is known only
        // there.
        frametest::Mark("expect\t" + expected);
    });

    // These run in the parent, which has the same library loaded under the same name.
    ASSERT_FALSE(ModuleName().empty());
    EXPECT_EQ(ModuleName().find('/'), std::string::npos);
    auto expected = Calls(log, "expect");
    auto traced = Calls(log, "VTrace");
    ASSERT_EQ(expected.size(), 1u);
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0],
              (Fields{"VTrace", kHandle, "2", "8", "4", expected[0][1], "value 42 text abc"}));
}

// The prefix keeps at most 511 characters: 510 and 511 pass whole, while 512 and 900 are cut to
// their first 511, so a long function name pushes the closing bracket and thread id out.
TEST_F(TraceScenario, PrefixIsCutTo511Characters) {
    auto log = Run("full", {}, [] {
        // The prefix with an empty function name; a function of total - tail.size() characters
        // then makes the whole prefix exactly total long.
        const std::string tail = ExpectedPrefix("", "frame_test.cpp", 7);
        // Function names that make the whole prefix 510, 511, 512 and 900
        // characters long.
        for (std::size_t total : {510u, 511u, 512u, 900u}) {
            const std::string function(total - tail.size(), 'F');
            const std::string full = ExpectedPrefix(function, "frame_test.cpp", 7);
            ASSERT_EQ(full.size(), total);
            TraceRecord record(function.c_str(), "frame_test.cpp");
            record.level = 4;
            record.line = 7;
            TraceMessage(record, "after the cut");
            const std::string cut = full.substr(0, 511);
            EXPECT_EQ(std::strlen(record.text), cut.size()) << "for a prefix of " << total;
            EXPECT_EQ(std::string(record.text), cut);
            frametest::Mark("expect\t" + cut);
        }
    });

    auto expected = Calls(log, "expect");
    auto traced = Calls(log, "VTrace");
    ASSERT_EQ(traced.size(), 4u);
    ASSERT_EQ(expected.size(), 4u);
    for (std::size_t i = 0; i < traced.size(); ++i) {
        EXPECT_EQ(traced[i][5], expected[i][1]);
        EXPECT_EQ(traced[i][6], "after the cut");
    }
    // The 510-character prefix arrives uncut and the 900-character one as its first 511.
    EXPECT_EQ(traced[0][5].size(), 510u);
    EXPECT_EQ(traced[3][5].size(), 511u);
}

// IsTraceReleased2 is asked once per report with that report's level, and only released reports
// reach VTraceMsg2; the unreleased level 3 is dropped because silent-trace is off.
TEST_F(TraceScenario, TraceLibraryDecidesPerLevel) {
    auto log = Run("full", {{"FAKE_TRACE_RELEASED", "1,4"}}, [] {
        for (int level : {1, 3, 4})
            Report("CTest::Level", "frame_test.cpp", level, 5, "level report");
    });

    auto released = Calls(log, "Released");
    ASSERT_EQ(released.size(), 3u);
    EXPECT_EQ(released[0][4], "1");
    EXPECT_EQ(released[1][4], "3");
    EXPECT_EQ(released[2][4], "4");
    auto traced = Calls(log, "VTrace");
    ASSERT_EQ(traced.size(), 2u);
    EXPECT_EQ(traced[0][4], "1");
    EXPECT_EQ(traced[1][4], "4");
    EXPECT_TRUE(Calls(log, "Silent").empty()) << "silent-trace is off";
}

namespace {

struct SilentCase {
    std::string function;
    std::string file;
    std::int32_t level;
    std::int32_t line;
    std::string format;
};

// The text field as it must stand in the record: the text cut to the width,
// then zero bytes.
std::string FieldOf(const std::string& text, std::size_t width) {
    // For example "abc" with width 5 gives "abc" and two zero bytes; a text of width or more
    // characters is cut and gets no zero.
    std::string field = text.substr(0, width);
    field.resize(width, '\0');
    return field;
}

// Reads four little-endian bytes; the top byte is widened to uint32 before the shift by 24, so a
// byte of 0x80 or more is not shifted into the sign bit of an int.
std::int32_t Int32At(const std::vector<unsigned char>& bytes, std::size_t offset) {
    std::uint32_t v = bytes[offset] | (bytes[offset + 1] << 8) | (bytes[offset + 2] << 16) |
                      (static_cast<std::uint32_t>(bytes[offset + 3]) << 24);
    return static_cast<std::int32_t>(v);
}

} // namespace

// The silent record is 260 bytes: level at 0, line at 4, file in 100 bytes at 8, function in 50 at
// 108 and format in 100 at 158; the format is copied as text and never formatted.
TEST_F(TraceScenario, UnreleasedReportGoesUnformattedToTheSilentEntry) {
    const std::vector<SilentCase> cases = {
        {"CTest::Short", "frame_test.cpp", 4, 77, "%s and %d"},
        // 49, 50 and 60 characters: the last two fill the field and carry
        // no terminating zero.
        {std::string(49, 'a'), "frame_test.cpp", 3, 1, "%x"},
        {std::string(50, 'b'), "frame_test.cpp", 1, 2, "plain"},
        {"CSmartObjectSet::" + std::string(43, 'F'), "frame_test.cpp", 4, -5, "%s"},
        {"CTest::LongFile", std::string(130, 'f'), 4, 9, std::string(120, '%')},
    };
    // No level is released and silent-trace is on, so every report takes the silent path.
    auto log =
        Run("full", {{"FAKE_TRACE_RELEASED", "none"}, {"FAKE_TOOL_VALUES", "silent-trace=1"}}, [&] {
            for (const auto& c : cases) {
                TraceRecord record(c.function.c_str(), c.file.c_str());
                record.level = c.level;
                record.line = c.line;
                // Arguments that would crash a formatter: they must
                // not be used on this path.
                TraceMessage(record, c.format.c_str(), nullptr, 1, 2, 3);
                // The prefix is not built on this path, so text stays as the constructor left it.
                EXPECT_EQ(record.text[0], '\0') << "no prefix on the silent path";
            }
            EXPECT_TRUE(ekmTrace::InspectTraceHost().silentTrace);
        });

    EXPECT_TRUE(Calls(log, "VTrace").empty());
    auto silent = Calls(log, "Silent");
    ASSERT_EQ(silent.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].function);
        auto bytes = frametest::FromHex(silent[i][1]);
        // The double writes each byte as two hex digits, so FromHex gives back the record's 260
        // bytes.
        ASSERT_EQ(bytes.size(), 260u);
        EXPECT_EQ(Int32At(bytes, 0), cases[i].level);
        EXPECT_EQ(Int32At(bytes, 4), cases[i].line);
        std::string all(bytes.begin(), bytes.end());
        EXPECT_EQ(all.substr(8, 100), FieldOf(cases[i].file, 100));
        EXPECT_EQ(all.substr(108, 50), FieldOf(cases[i].function, 50));
        EXPECT_EQ(all.substr(158, 100), FieldOf(cases[i].format, 100));
    }
    // The 60-character name runs right up to the format field.
    ASSERT_EQ(cases[3].function.size(), 60u);
    auto long_name = frametest::FromHex(silent[3][1]);
    EXPECT_EQ(long_name[157], static_cast<unsigned char>('F'));
    EXPECT_EQ(long_name[158], static_cast<unsigned char>('%'));
}

// A report goes silent only when it is not released and silent-trace reads nonzero; a released
// report takes the full path even with silent-trace on.
TEST_F(TraceScenario, SilentSwitchAndReleaseChooseThePath) {
    struct Case {
        const char* toolValues;
        const char* released;
        std::size_t traced;
        std::size_t silent;
    };
    const Case cases[] = {
        {"", "none", 0, 0},               // silent-trace absent
        {"silent-trace=0", "none", 0, 0}, // present, 0
        {"silent-trace=7", "none", 0, 1}, // any nonzero value
        {"silent-trace=1", "all", 1, 0},  // released reports are never silent
        {"silent-trace=1", "3", 0, 1},    // the level decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.toolValues) + " / released " + c.released);
        std::filesystem::remove(log_);
        auto log =
            Run("full", {{"FAKE_TOOL_VALUES", c.toolValues}, {"FAKE_TRACE_RELEASED", c.released}},
                [] { Report("CTest::Switch", "frame_test.cpp", 4, 1, "switch"); });
        EXPECT_EQ(Calls(log, "VTrace").size(), c.traced);
        EXPECT_EQ(Calls(log, "Silent").size(), c.silent);
    }
}

// The specific name is read first, and when it is present its value decides, even 0, so the
// general name is not read; only when it is absent does the general name decide, and with neither
// present the switch is off.
TEST_F(TraceScenario, DebugTraceSwitchReadsTheSpecificNameFirst) {
    struct Case {
        const char* toolValues;
        std::vector<std::string> asked;
        bool debugTrace;
    };
    const std::string specific = "debug-trace\\20008";
    const std::string general = "debug-trace\\20000";
    const std::vector<Case> cases = {
        {"", {"silent-trace", specific, general}, false},
        {"debug-trace\\20000=5", {"silent-trace", specific, general}, true},
        {"debug-trace\\20000=0", {"silent-trace", specific, general}, false},
        {"debug-trace\\20008=1", {"silent-trace", specific}, true},
        {"debug-trace\\20008=0;debug-trace\\20000=1", {"silent-trace", specific}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.toolValues);
        std::filesystem::remove(log_);
        auto log = Run("full", {{"FAKE_TOOL_VALUES", c.toolValues}}, [&] {
            Report("CTest::Debug", "frame_test.cpp", 4, 1, "debug");
            EXPECT_EQ(ekmTrace::InspectTraceHost().debugTrace, c.debugTrace);
        });
        std::vector<std::string> asked;
        // Field 3 is the name as the double received it.
        for (const auto& s : Calls(log, "Setting"))
            asked.push_back(s[3]);
        EXPECT_EQ(asked, c.asked);
    }
}

// Each module folder lacks one entry point, and only the path that needs it stops working; the
// library still loads and Init2 is still called once.
TEST_F(TraceScenario, MissingEntryPointDisablesOnlyItsPath) {
    struct Case {
        const char* variant;
        const char* released;
        const char* toolValues;
        std::size_t traced;
        std::size_t silent;
    };
    const Case cases[] = {
        // Without VTraceMsg2 or IsTraceReleased2 the full path is off; the
        // silent path still serves.
        {"no_vtrace", "all", "", 0, 0},
        {"no_vtrace", "all", "silent-trace=1", 0, 1},
        {"no_released", "all", "", 0, 0},
        {"no_released", "all", "silent-trace=1", 0, 1},
        // Without TraceMsgSilent the silent path is off.
        {"no_silent", "none", "silent-trace=1", 0, 0},
        {"no_silent", "all", "silent-trace=1", 1, 0},
        // Without traceapi_DeInit2 reporting is unaffected.
        {"no_deinit", "all", "", 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " / " + c.released + " / " + c.toolValues);
        std::filesystem::remove(log_);
        auto log =
            Run(c.variant,
                {{"FAKE_TRACE_RELEASED", c.released}, {"FAKE_TOOL_VALUES", c.toolValues}}, [] {
                    Report("CTest::Missing", "frame_test.cpp", 4, 1, "missing");
                    EXPECT_TRUE(ekmTrace::InspectTraceHost().loaded);
                });
        EXPECT_EQ(Calls(log, "VTrace").size(), c.traced);
        EXPECT_EQ(Calls(log, "Silent").size(), c.silent);
        EXPECT_EQ(Calls(log, "Init2").size(), 1u);
    }
}

// init_fails has an Init2 that returns 0 and no_init has none; in both the host is created but not
// loaded, so no report goes anywhere, even with silent-trace set.
TEST_F(TraceScenario, WithoutAStartedSessionEveryReportIsDropped) {
    for (const char* variant : {"init_fails", "no_init"}) {
        SCOPED_TRACE(variant);
        std::filesystem::remove(log_);
        std::filesystem::remove(DebugOutput());
        auto log = Run(variant, {{"FAKE_TOOL_VALUES", "silent-trace=1"}}, [] {
            for (int level : {1, 3, 4})
                Report("CTest::NoSession", "frame_test.cpp", level, 1, "dropped");
            auto host = ekmTrace::InspectTraceHost();
            EXPECT_TRUE(host.created);
            EXPECT_FALSE(host.loaded);
            EXPECT_FALSE(host.silentTrace) << "the switches are read only after a start";
            EXPECT_EQ(host.moduleName[0], '\0');
        });
        // Only the variant that has the entry point calls it.
        EXPECT_EQ(Calls(log, "Init2").size(), std::string(variant) == "init_fails" ? 1u : 0u);
        EXPECT_TRUE(Calls(log, "Released").empty());
        EXPECT_TRUE(Calls(log, "VTrace").empty());
        EXPECT_TRUE(Calls(log, "Silent").empty());
        EXPECT_TRUE(Calls(log, "Setting").empty());
        // The tool library is loaded only after a successful start.
        EXPECT_EQ(IndexOf(log, "tool-load"), -1);
        EXPECT_TRUE(Calls(log, "DeInit2").empty()) << "no session to end";
        // The library stays loaded until the end and is freed then.
        EXPECT_NE(IndexOf(log, "trace-unload"), -1);
        // No warning is written either, as there is no DeInit2 call to fail.
        EXPECT_FALSE(std::filesystem::exists(DebugOutput())) << "no message anywhere";
    }
}

// The tool library loads but has no ZXTL_SettingGetValue; both switches stay off, so the
// unreleased report is dropped rather than sent silent.
TEST_F(TraceScenario, MissingSettingsReaderLeavesBothSwitchesOff) {
    auto log = Run("no_setting", {{"FAKE_TRACE_RELEASED", "none"}}, [] {
        Report("CTest::NoReader", "frame_test.cpp", 4, 1, "unreleased");
        auto host = ekmTrace::InspectTraceHost();
        EXPECT_TRUE(host.loaded);
        EXPECT_FALSE(host.silentTrace);
        EXPECT_FALSE(host.debugTrace);
        ::setenv("FAKE_TRACE_RELEASED", "all", 1);
        Report("CTest::NoReader", "frame_test.cpp", 4, 2, "released");
    });
    EXPECT_TRUE(Calls(log, "Setting").empty());
    // Loaded, found without the reader, freed again.
    ASSERT_NE(IndexOf(log, "tool-load"), -1);
    EXPECT_LT(IndexOf(log, "tool-unload"), IndexOf(log, "Released"));
    EXPECT_TRUE(Calls(log, "Silent").empty());
    auto traced = Calls(log, "VTrace");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0][6], "released");
}

// The latch lets all threads start their first report together; exactly one Init2 must run, and
// every report must carry its handle.
TEST_F(TraceScenario, ConcurrentFirstReportsStartOneSession) {
    constexpr int kThreads = 4;
    // Init2 pauses, so that every thread arrives while the host is being
    // created.
    auto log = Run("full", {{"FAKE_TRACE_INIT_DELAY_MS", "200"}}, [] {
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&start, i] {
                start.arrive_and_wait();
                TraceRecord record("CTest::Thread", "frame_test.cpp");
                record.level = 4;
                record.line = i;
                TraceMessage(record, "thread %d", i);
            });
        for (auto& t : threads)
            t.join();
    });

    ASSERT_EQ(Calls(log, "Init2").size(), 1u);
    auto traced = Calls(log, "VTrace");
    ASSERT_EQ(traced.size(), static_cast<std::size_t>(kThreads));
    std::set<std::string> threadIds;
    std::set<std::string> messages;
    for (const auto& t : traced) {
        EXPECT_EQ(t[1], kHandle) << "no report proceeds before the session has started";
        // The part from "thread: 0x" to the end of the prefix; four distinct values show that each
        // thread's own id was used.
        threadIds.insert(t[5].substr(t[5].find("thread: 0x")));
        messages.insert(t[6]);
    }
    EXPECT_EQ(threadIds.size(), static_cast<std::size_t>(kThreads));
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kThreads));
    // The double logs Init2 only after its pause and after writing the handle, so a Released entry
    // after it means that query came after Init2 returned.
    const int init = IndexOf(log, "Init2");
    for (std::size_t i = 0; i < log.size(); ++i)
        if (log[i][0] == "Released") {
            EXPECT_GT(static_cast<int>(i), init);
        }
}

// At process end the teardown calls DeInit2 with the handle from Init2 and then frees the trace
// library; a DeInit2 that succeeds writes nothing to the debug output.
TEST_F(TraceScenario, ProcessEndEndsTheSessionAndFreesTheTraceLibrary) {
    auto log = Run("full", {}, [] {
        // Registered before the first report, so it runs after the
        // library's teardown.
        std::atexit([] { frametest::Mark("child-exit"); });
        Report("CTest::Exit", "frame_test.cpp", 4, 1, "before the end");
        frametest::Mark("reported");
    });

    auto deinit = Calls(log, "DeInit2");
    ASSERT_EQ(deinit.size(), 1u);
    EXPECT_EQ(deinit[0], (Fields{"DeInit2", kHandle, "1"}));
    EXPECT_LT(IndexOf(log, "reported"), IndexOf(log, "DeInit2"));
    // Freed by the teardown itself, not later by the loader's own shutdown.
    EXPECT_LT(IndexOf(log, "DeInit2"), IndexOf(log, "trace-unload"));
    EXPECT_LT(IndexOf(log, "trace-unload"), IndexOf(log, "child-exit"));
    EXPECT_FALSE(std::filesystem::exists(DebugOutput()));
}

// A DeInit2 result of 0 writes exactly one warning line to the file named by
// RIDOREZO6_DEBUG_OUTPUT, and the library is still freed before the atexit handler runs.
TEST_F(TraceScenario, FailedDeInitWarnsOnTheDebuggerOutputAndStillFrees) {
    auto log = Run("full", {{"FAKE_TRACE_DEINIT_RESULT", "0"}}, [] {
        std::atexit([] { frametest::Mark("child-exit"); });
        Report("CTest::Exit", "frame_test.cpp", 4, 1, "before the end");
    });
    EXPECT_EQ(Calls(log, "DeInit2").size(), 1u);
    EXPECT_LT(IndexOf(log, "trace-unload"), IndexOf(log, "child-exit"));
    EXPECT_EQ(frametest::ReadFile(DebugOutput()), "warning: calling traceapi_DeInit2 failed\n");
}

// With no DeInit2 entry the teardown frees the library and writes no warning.
TEST_F(TraceScenario, TeardownWithoutDeInitEntryOnlyFrees) {
    auto log = Run("no_deinit", {}, [] {
        std::atexit([] { frametest::Mark("child-exit"); });
        Report("CTest::Exit", "frame_test.cpp", 4, 1, "before the end");
    });
    EXPECT_TRUE(Calls(log, "DeInit2").empty());
    EXPECT_LT(IndexOf(log, "trace-unload"), IndexOf(log, "child-exit"));
    EXPECT_FALSE(std::filesystem::exists(DebugOutput()));
}

// A process that never reports creates no host and loads no trace library, so the log stays empty,
// without even the double's trace-load line.
TEST_F(TraceScenario, ProcessThatNeverReportsLoadsAndEndsNothing) {
    auto log = Run("full", {}, [] {
        EXPECT_FALSE(ekmTrace::InspectTraceHost().created);
        EXPECT_EQ(GetModuleHandleA("zxwtrcax.dll"), nullptr);
    });
    EXPECT_TRUE(log.empty()) << "first entry: " << (log.empty() ? "" : log[0][0]);
}

// Null function and file names become empty texts in the prefix, which then starts " [ (3),
// module: " before the module name and thread id.
TEST_F(TraceScenario, NullTextsAreReportedAsEmpty) {
    auto log = Run("full", {}, [] {
        TraceRecord record(nullptr, nullptr);
        record.level = 4;
        record.line = 3;
        TraceMessage(record, nullptr);
        EXPECT_EQ(std::string(record.text), ExpectedPrefix("", "", 3));
    });
    auto traced = Calls(log, "VTrace");
    ASSERT_EQ(traced.size(), 1u);
    EXPECT_EQ(traced[0][6], "") << "a null format reaches the trace library as an empty one";
}

// Against the real trace library with level 4 released, the released report is written as the
// prefix, a space and the formatted message; the level-3 report, with silent-trace on, becomes a
// "silent:" line that holds its format unformatted.
TEST_F(TraceScenario, RealTraceLibraryWritesOneLinePerReport) {
    // The module folder holds only the tool double: the trace library is
    // the real one, found next to the library.
    const auto file = dir_ / "trace.log";
    // The returned log is not used here; the check on the trace file runs inside the child.
    Run("toolonly",
        {{"RIDOREZO6_TRACE_FILE", file.string()},
         {"RIDOREZO6_TRACE_LEVELS", "4"},
         {"FAKE_TOOL_VALUES", "silent-trace=1"}},
        [&] {
            TraceRecord record("CTest::Real", "frame_test.cpp");
            record.level = 4;
            record.line = 21;
            TraceMessage(record, "value %d of %s", 42, "x");
            record.level = 3;
            record.line = 22;
            TraceMessage(record, "unreleased %d", 7);
            const std::string expected =
                ExpectedPrefix("CTest::Real", "frame_test.cpp", 21) + " value 42 of x\n" +
                "silent: level=3 line=22 file=frame_test.cpp function=CTest::Real "
                "format=unreleased %d\n";
            EXPECT_EQ(frametest::ReadFile(file), expected);
        });
}
