// Trace reporting: how every function of the library reports a failure or an
// unusual condition to the host's trace library.
//
// A reporting function sets up one TraceRecord on entry with its qualified
// name and its source file; before each report it sets the level and the
// line and calls TraceMessage with a printf-style format:
//
//     EKMTRACE_RECORD(trace, "CSmartObjectSet::SetProject");
//     ...
//     EKMTRACE(trace, 4, "Project could not be set, hr = 0x%X", hr);
//
// The trace library is loaded by name on the first report of the process.
// When it is missing, reports are dropped silently: tracing never fails
// visibly and never changes a result.
#pragma once

#include "winplat/types.h"

#include <cstddef>
#include <cstdint>

// The state of one reporting function: a local of that function, never
// shared between threads.
struct TraceRecord {
    char text[512];           // receives the formatted prefix of a report
    std::int32_t level;       // level of the next report (4 failure, 3 repaired, 1 login)
    std::int32_t line;        // source line of the next report
    const char* sourceFile;   // the reporting function's source file
    const char* functionName; // its qualified name, e.g. "CSmartObjectSet::SetProject"

    TraceRecord(const char* function, const char* file) {
        text[0] = '\0';
        level = -1;
        line = -1;
        sourceFile = file;
        functionName = function;
    }
};

// Reports one message through the trace library. The prefix
// "%s [%s (%d), module: %s, thread: 0x%X]" (function, source file, line,
// this library's module file name, calling thread) is formatted into
// `record.text`, cut to 511 characters; the trace library formats the
// message itself. Reports that the trace library does not release go, when
// the host's "silent-trace" setting is on, unformatted to its silent entry.
void TraceMessage(TraceRecord& record, const char* format, ...) noexcept
    __attribute__((format(printf, 2, 3)));

// The source file name that reports carry: the file name without directory,
// so that reports do not depend on where the sources were built.
#if defined(__FILE_NAME__)
#define EKMTRACE_SOURCE_FILE __FILE_NAME__
#else
#define EKMTRACE_SOURCE_FILE __FILE__
#endif

// Sets up the TraceRecord `var` of the current function.
#define EKMTRACE_RECORD(var, function) TraceRecord var((function), EKMTRACE_SOURCE_FILE)

// Sets level and line of `var` and reports.
#define EKMTRACE(var, lvl, ...)                                                                    \
    do {                                                                                           \
        (var).level = (lvl);                                                                       \
        (var).line = __LINE__;                                                                     \
        TraceMessage((var), __VA_ARGS__);                                                          \
    } while (0)

// The record handed to the trace library's silent entry for a report that is
// not formatted: the format string travels without its arguments. A format
// shared with the trace library: 260 bytes, little-endian, no pointers. Each
// text field is zero-padded and has no terminating zero when the text fills
// it.
struct SilentTraceRecord {
    std::int32_t level;    // offset 0
    std::int32_t line;     // offset 4
    char sourceFile[100];  // offset 8
    char functionName[50]; // offset 108
    char format[100];      // offset 158
    char unused[2];        // offset 258, not written by the reporter
};
static_assert(sizeof(SilentTraceRecord) == 260);
static_assert(offsetof(SilentTraceRecord, level) == 0);
static_assert(offsetof(SilentTraceRecord, line) == 4);
static_assert(offsetof(SilentTraceRecord, sourceFile) == 8);
static_assert(offsetof(SilentTraceRecord, functionName) == 108);
static_assert(offsetof(SilentTraceRecord, format) == 158);
static_assert(offsetof(SilentTraceRecord, unused) == 258);
