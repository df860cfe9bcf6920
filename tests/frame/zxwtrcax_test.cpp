// The host's trace library on its own: sessions, released levels, report
// lines in a file or on standard error, silent records.
#include "zxwtrcax.h"

#include "test_tmp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Reads the whole file as bytes; a file that was never created reads as an empty string, which the
// tests use to check that nothing was written.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Forwards the variable arguments to VTraceMsg2 with the fixed pair 2 and 8, the same pair the
// tests pass to IsTraceReleased2, so released checks and reports refer to the same place.
void Trace(uint32_t handle, int32_t level, const char* prefix, const char* format, ...) {
    va_list args;
    va_start(args, format);
    VTraceMsg2(handle, 2, 8, level, prefix, format, args);
    va_end(args);
}

// Sets the library's environment for the next session and restores the
// previous values when the test ends.
class TraceLibrary : public ::testing::Test {
protected:
    // Each test gets its own scratch directory and trace file. The levels are unset so the default
    // applies unless a test sets them. A session reads this environment when it starts, so a test
    // must set any variable before calling Start.
    void SetUp() override {
        dir_ = rztest::ScratchDir();
        file_ = dir_ / "trace.log";
        ::setenv("RIDOREZO6_TRACE_FILE", file_.c_str(), 1);
        ::unsetenv("RIDOREZO6_TRACE_LEVELS");
    }
    // Ends every session still recorded with a non-zero handle. Tests that end a session
    // themselves must zero or drop its entry here so that it is not ended twice.
    void TearDown() override {
        for (uint32_t& h : open_)
            if (h)
                traceapi_DeInit2(&h);
        ::unsetenv("RIDOREZO6_TRACE_FILE");
        ::unsetenv("RIDOREZO6_TRACE_LEVELS");
    }

    // A non-zero return and a non-zero handle mean the session started. The handle is recorded so
    // that TearDown can end it if the test does not.
    uint32_t Start() {
        uint32_t handle = 0;
        EXPECT_NE(traceapi_Init2(0, 0, &handle, 0), 0);
        EXPECT_NE(handle, 0u);
        open_.push_back(handle);
        return handle;
    }

    std::filesystem::path dir_;
    std::filesystem::path file_;
    std::vector<uint32_t> open_;
};

} // namespace

// A null out-pointer starts no session. Ending a session zeroes the caller's handle. Any later end
// of that handle, or of 0 or null, returns 0, and the stale handle releases nothing while the
// other session is unaffected.
TEST_F(TraceLibrary, SessionsHaveDistinctHandlesAndEndOnce) {
    EXPECT_EQ(traceapi_Init2(0, 0, nullptr, 0), 0);
    uint32_t first = 0;
    uint32_t second = 0;
    ASSERT_NE(traceapi_Init2(0, 0, &first, 0), 0);
    ASSERT_NE(traceapi_Init2(0, 0, &second, 0), 0);
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);

    const uint32_t stale = first;
    EXPECT_NE(traceapi_DeInit2(&first), 0);
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(traceapi_DeInit2(&first), 0) << "handle 0 names no session";
    uint32_t again = stale;
    EXPECT_EQ(traceapi_DeInit2(&again), 0) << "an ended session cannot end twice";
    EXPECT_EQ(traceapi_DeInit2(nullptr), 0);
    EXPECT_EQ(IsTraceReleased2(stale, 2, 8, 4), 0);
    EXPECT_NE(IsTraceReleased2(second, 2, 8, 4), 0);
    EXPECT_NE(traceapi_DeInit2(&second), 0);
}

// From the table: unset or empty releases every level, even negative ones. "all" and "none" ignore
// case. Lists are split at commas and blanks around items are ignored. Items that cannot be read
// are skipped ("x,4" releases 4), so a list without any readable item releases nothing. Items
// match whole numbers only: "14" does not release 1.
TEST_F(TraceLibrary, ReleasedLevelsFollowTheEnvironment) {
    struct Case {
        const char* levels; // null: unset
        int32_t level;
        bool released;
    };
    const Case cases[] = {
        {nullptr, 4, true},  {nullptr, -7, true}, {"", 1, true},        {"all", 3, true},
        {"ALL", 3, true},    {"none", 4, false},  {"None", 1, false},   {"1,3,4", 1, true},
        {"1,3,4", 2, false}, {"1,3,4", 4, true},  {" 2 , 5 ", 5, true}, {" 2 , 5 ", 25, false},
        {"x,4", 4, true},    {"x", 4, false},     {"-1", -1, true},     {"14", 1, false},
    };
    for (const auto& c : cases) {
        if (c.levels)
            ::setenv("RIDOREZO6_TRACE_LEVELS", c.levels, 1);
        else
            ::unsetenv("RIDOREZO6_TRACE_LEVELS");
        // A fresh session for each case, since the levels are read only at start.
        uint32_t handle = Start();
        EXPECT_EQ(IsTraceReleased2(handle, 2, 8, c.level) != 0, c.released)
            << (c.levels ? c.levels : "(unset)") << " level " << c.level;
        // Ending through open_.back() zeroes the stored handle. The pop then keeps TearDown's list
        // in step with the open sessions.
        EXPECT_NE(traceapi_DeInit2(&open_.back()), 0);
        open_.pop_back();
    }
    EXPECT_EQ(IsTraceReleased2(0, 2, 8, 4), 0) << "no session, nothing released";
}

// Changing the environment after the start alters neither the levels nor the file of the running
// session.
TEST_F(TraceLibrary, SessionKeepsTheEnvironmentOfItsStart) {
    ::setenv("RIDOREZO6_TRACE_LEVELS", "4", 1);
    uint32_t handle = Start();
    ::setenv("RIDOREZO6_TRACE_LEVELS", "none", 1);
    ::setenv("RIDOREZO6_TRACE_FILE", (dir_ / "other.log").c_str(), 1);
    EXPECT_NE(IsTraceReleased2(handle, 2, 8, 4), 0);
    Trace(handle, 4, "P", "kept");
    EXPECT_EQ(ReadFile(file_), "P kept\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "other.log"));
}

TEST_F(TraceLibrary, ReportBecomesOneAppendedLine) {
    ::setenv("RIDOREZO6_TRACE_LEVELS", "3,4", 1);
    uint32_t handle = Start();
    // A line is the prefix, a space and the formatted message, then a newline. Unreleased levels
    // and unknown handles write nothing. Each inner CR or LF becomes a space and the final line
    // break is dropped, giving "first  second". An empty or null prefix leaves out the space, and
    // a null format writes the prefix alone.
    Trace(handle, 4, "CTest::Fn [x.cpp (1), module: m, thread: 0x1]", "value %d of %s", 42, "abc");
    Trace(handle, 1, "unreleased", "not written");
    Trace(handle + 1000, 4, "no session", "not written");
    Trace(handle, 3, "P", "first\r\nsecond\n");
    Trace(handle, 4, "", "no prefix");
    Trace(handle, 4, nullptr, "null prefix");
    Trace(handle, 4, "only prefix", nullptr);
    EXPECT_EQ(ReadFile(file_), "CTest::Fn [x.cpp (1), module: m, thread: 0x1] value 42 of abc\n"
                               "P first  second\n"
                               "no prefix\n"
                               "null prefix\n"
                               "only prefix\n");
}

// 100000 bytes come out untruncated, so no fixed-size line buffer limits the report.
TEST_F(TraceLibrary, LongReportIsWrittenWhole) {
    uint32_t handle = Start();
    const std::string message(100000, 'm');
    Trace(handle, 4, "P", "%s", message.c_str());
    EXPECT_EQ(ReadFile(file_), "P " + message + "\n");
}

TEST_F(TraceLibrary, WithoutFileReportsGoToStandardError) {
    ::unsetenv("RIDOREZO6_TRACE_FILE");
    uint32_t handle = Start();
    const auto captured = dir_ / "stderr.txt";
    // Flushing before the swap keeps earlier buffered output out of the capture; the second flush
    // pushes the report in before descriptor 2 is restored.
    std::fflush(stderr);
    int saved = ::dup(2);
    int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ::dup2(fd, 2);
    ::close(fd);
    Trace(handle, 4, "P", "to stderr %d", 1);
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    EXPECT_EQ(ReadFile(captured), "P to stderr 1\n");
}

// A directory cannot be opened as the trace file: the report is lost without failure and the
// directory is left as it was.
TEST_F(TraceLibrary, UnwritableFileDropsTheReport) {
    ::setenv("RIDOREZO6_TRACE_FILE", dir_.c_str(), 1); // a directory
    uint32_t handle = Start();
    Trace(handle, 4, "P", "lost");
    EXPECT_TRUE(std::filesystem::is_directory(dir_));
}

// The levels are "none", yet the silent record is still written. The function name fills its field
// without a terminator and is printed only up to the field's 50 bytes. The unused field never
// appears, and a null record writes nothing.
TEST_F(TraceLibrary, SilentRecordBecomesOneLine) {
    ::setenv("RIDOREZO6_TRACE_LEVELS", "none", 1);
    Start();
    zxwtrcax_silent_record record;
    std::memset(&record, 0, sizeof record);
    record.level = 4;
    record.line = 77;
    std::memcpy(record.sourceFile, "symbol.cpp", 10);
    std::memset(record.functionName, 'F', sizeof record.functionName); // full, no terminator
    std::memcpy(record.format, "%s failed %d", 12);
    record.unused[0] = 'X'; // never shown
    TraceMsgSilent(&record);
    TraceMsgSilent(nullptr);
    EXPECT_EQ(ReadFile(file_), "silent: level=4 line=77 file=symbol.cpp function=" +
                                   std::string(50, 'F') + " format=%s failed %d\n");
}

// Four threads each write 300 lines of 200 bytes. Every line must parse and match its thread's
// body exactly. The set must then hold 4 × 300 = 1200 distinct lines, so none was split, merged or
// lost.
TEST_F(TraceLibrary, ConcurrentReportsKeepTheirLinesWhole) {
    uint32_t handle = Start();
    constexpr int kThreads = 4;
    constexpr int kReports = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([handle, t] {
            const std::string body(200, static_cast<char>('a' + t));
            for (int i = 0; i < kReports; ++i)
                Trace(handle, 4, "P", "%d:%d:%s", t, i, body.c_str());
        });
    for (auto& th : threads)
        th.join();

    std::ifstream in(file_);
    std::string line;
    std::set<std::string> seen;
    while (std::getline(in, line)) {
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), "P %d:%d:", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        std::string expected = "P " + std::to_string(t) + ":" + std::to_string(i) + ":" +
                               std::string(200, static_cast<char>('a' + t));
        EXPECT_EQ(line, expected);
        seen.insert(line);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kReports));
}

// One call ends both sessions, after which DeInit2 on their handles fails. The list is cleared
// because the stored handles are still non-zero.
TEST_F(TraceLibrary, ProcessDetachEndsEverySession) {
    uint32_t a = Start();
    uint32_t b = Start();
    traceapi_ProcessDetach();
    EXPECT_EQ(IsTraceReleased2(a, 2, 8, 4), 0);
    EXPECT_EQ(IsTraceReleased2(b, 2, 8, 4), 0);
    EXPECT_EQ(traceapi_DeInit2(&a), 0);
    open_.clear();
}
