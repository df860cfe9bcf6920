// The host's trace library: the C interface through which the tool's modules
// hand over their reports. Modules load it by name and resolve each entry
// point on its own, so every entry has C linkage and a fixed argument list.
//
// Configuration (read when a trace session starts, in traceapi_Init2):
//   RIDOREZO6_TRACE_FILE    file that receives the reports, appended to and
//                           created when missing; unset or empty: standard
//                           error.
//   RIDOREZO6_TRACE_LEVELS  the released levels: "all" (the default when
//                           unset or empty), "none", or a comma-separated
//                           list of level numbers such as "1,3,4".
//
// Each report becomes one line, written with a single write so that lines of
// concurrent threads and processes never interleave:
//   <prefix> <message>
//   silent: level=<n> line=<n> file=<text> function=<text> format=<text>
// Line breaks inside a report are written as blanks; trailing ones are
// dropped.
#pragma once

#include <stdarg.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define ZXWTRCAX_API __attribute__((visibility("default")))

// The record of a report that the caller chose not to format (the silent
// path). Fixed layout of 260 bytes, little-endian, no pointers. Each text
// field is padded with zero bytes and has no terminating zero when the text
// fills it.
typedef struct zxwtrcax_silent_record {
    int32_t level;         // offset 0
    int32_t line;          // offset 4
    char sourceFile[100];  // offset 8
    char functionName[50]; // offset 108
    char format[100];      // offset 158: the format string, unformatted
    char unused[2];        // offset 258
} zxwtrcax_silent_record;

// Starts a trace session. The first, second and fourth arguments are
// reserved and 0. On success fills *handle with a nonzero session handle
// and returns nonzero; returns 0 when `handle` is null.
ZXWTRCAX_API int traceapi_Init2(int32_t reserved1, int32_t reserved2, uint32_t* handle,
                                int32_t reserved3);

// Nonzero when reports of `level` are wanted in the session.
ZXWTRCAX_API int IsTraceReleased2(uint32_t handle, uint32_t component, uint32_t subcomponent,
                                  int32_t level);

// Formats `format` with `args` and writes the report as
// "<prefix> <message>", when the session releases `level`.
ZXWTRCAX_API void VTraceMsg2(uint32_t handle, uint32_t component, uint32_t subcomponent,
                             int32_t level, const char* prefix, const char* format, va_list args);

// Ends the session *handle and sets *handle to 0; returns 0 when the handle
// is null or names no open session.
ZXWTRCAX_API int traceapi_DeInit2(uint32_t* handle);

// Called by a host when a process detaches; ends every open session.
ZXWTRCAX_API void traceapi_ProcessDetach(void);

// Writes a silent record as one line, whatever the released levels, to the
// target of the most recently started open session (with no session open:
// to RIDOREZO6_TRACE_FILE as it is now, or standard error).
ZXWTRCAX_API void TraceMsgSilent(const zxwtrcax_silent_record* record);

#ifdef __cplusplus
}
#endif
