// The trace host: what the library knows of the host's trace library once
// the first report of the process has loaded it. Internal to the library;
// the inspection below serves diagnostics and tests.
#pragma once

#include "winplat/types.h"

#include <cstdint>

namespace ekmTrace {

// A copy of the trace host's fields, taken without creating the host.
struct TraceHostSnapshot {
    bool created = false; // false before the first report and after teardown
    // Which entry points of the trace library were resolved.
    bool hasInit2 = false;
    bool hasVTraceMsg2 = false;
    bool hasIsTraceReleased2 = false;
    bool hasDeInit2 = false;
    bool hasProcessDetach = false;
    bool hasTraceMsgSilent = false;
    char moduleName[260] = {};
    std::uint32_t componentId = 0;
    std::uint32_t subcomponentId = 0;
    std::uint32_t traceHandle = 0;
    bool loaded = false;
    bool debugTrace = false;
    bool silentTrace = false;
};

TraceHostSnapshot InspectTraceHost();

} // namespace ekmTrace
