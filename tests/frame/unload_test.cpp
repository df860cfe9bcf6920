// The library loaded and unloaded by a host, as the tool does with it:
// nothing is loaded or traced at load, the trace host is torn down at
// unload, and without a trace library every report is dropped quietly.
//
// This program does not link the library: each scenario loads it with
// dlopen in a child process and unloads it with dlclose.
#include "frame_support.h"

#include "TraceHost.h"
#include "ekmtrace.h"

#include <dlfcn.h>
#include <fcntl.h>

using frametest::Calls;
using frametest::IndexOf;

// Scenarios of a host that loads and unloads the library itself.
class LibraryUnload : public frametest::TraceScenario {};

namespace {

using TraceMessageFn = void (*)(TraceRecord&, const char*, ...);
using InspectFn = ekmTrace::TraceHostSnapshot (*)();

// The library's C++ entry points under their linker names.
constexpr const char* kTraceMessage = "_Z12TraceMessageR11TraceRecordPKcz";
constexpr const char* kInspect = "_ZN8ekmTrace16InspectTraceHostEv";

bool IsLoaded(const std::string& stem) {
    return !frametest::LoadedLibraryName(stem).empty();
}

void ReportThrough(void* library, int count) {
    auto trace = reinterpret_cast<TraceMessageFn>(dlsym(library, kTraceMessage));
    ASSERT_NE(trace, nullptr) << dlerror();
    for (int i = 0; i < count; ++i) {
        TraceRecord record("CTest::Unload", "frame_test.cpp");
        record.level = i % 5;
        record.line = i;
        trace(record, "report %d", i);
    }
}

} // namespace

TEST_F(LibraryUnload, LoadAndUnloadWithoutReportDoNothing) {
    auto log = Run("full", {}, [] {
        ASSERT_FALSE(IsLoaded("libridorezo6.so"));
        void* library = dlopen(FRAME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        EXPECT_FALSE(IsLoaded("libzxwtrcax.so")) << "nothing is loaded at load";
        EXPECT_EQ(dlclose(library), 0);
        EXPECT_FALSE(IsLoaded("libridorezo6.so"));
    });
    EXPECT_TRUE(log.empty()) << "first entry: " << (log.empty() ? "" : log[0][0]);
}

TEST_F(LibraryUnload, UnloadEndsTheSessionAndFreesTheTraceLibrary) {
    auto log = Run("full", {}, [] {
        void* library = dlopen(FRAME_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        ReportThrough(library, 3);
        EXPECT_TRUE(IsLoaded("libzxwtrcax.so"));
        frametest::Mark("reported");
        EXPECT_EQ(dlclose(library), 0);
        frametest::Mark("closed");
        EXPECT_FALSE(IsLoaded("libridorezo6.so")) << "the library stayed loaded";
        EXPECT_FALSE(IsLoaded("libzxwtrcax.so")) << "the trace library was not freed";
    });
    ASSERT_EQ(Calls(log, "DeInit2").size(), 1u) << "ended at unload, and only then";
    EXPECT_EQ(Calls(log, "DeInit2")[0][1], std::to_string(0x5EED));
    EXPECT_LT(IndexOf(log, "reported"), IndexOf(log, "DeInit2"));
    EXPECT_LT(IndexOf(log, "DeInit2"), IndexOf(log, "trace-unload"));
    EXPECT_LT(IndexOf(log, "trace-unload"), IndexOf(log, "closed"));
}

TEST_F(LibraryUnload, WithoutTraceLibraryReportsAreDroppedQuietly) {
    // A copy of the library and its dependencies in a folder without any
    // trace library; the module search finds none either.
    const auto captured = dir_ / "stderr.txt";
    auto log = Run("notrace", {}, [&] {
        ::unsetenv("RIDOREZO6_DEBUG_OUTPUT"); // debugger output, if any, would go to stderr
        std::fflush(stderr);
        int saved = ::dup(2);
        int fd = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ::dup2(fd, 2);
        ::close(fd);

        void* library = dlopen(FRAME_NOTRACE_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        ReportThrough(library, 200);
        auto inspect = reinterpret_cast<InspectFn>(dlsym(library, kInspect));
        ASSERT_NE(inspect, nullptr) << dlerror();
        auto host = inspect();
        EXPECT_TRUE(host.created);
        EXPECT_FALSE(host.loaded);
        EXPECT_FALSE(host.hasInit2);
        EXPECT_FALSE(IsLoaded("libzxwtrcax.so"));
        EXPECT_EQ(dlclose(library), 0);

        std::fflush(stderr);
        ::dup2(saved, 2);
        ::close(saved);
    });
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(frametest::ReadFile(captured), "") << "no message anywhere";
}
