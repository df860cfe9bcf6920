// A trace library that logs every call it receives (see fake_record.h).
// Compiled into several variants: a FAKE_WITHOUT_<entry> definition leaves
// that entry point out; FAKE_INIT2_FAILS makes traceapi_Init2 refuse.
//
// Behaviour chosen by the environment at each call:
//   FAKE_TRACE_RELEASED       "all" (default), "none" or a comma list of levels
//   FAKE_TRACE_HANDLE         the session handle handed out (default 0x5EED)
//   FAKE_TRACE_DEINIT_RESULT  what traceapi_DeInit2 returns (default 1)
//   FAKE_TRACE_INIT_DELAY_MS  a pause inside traceapi_Init2, which widens the
//                             window in which concurrent first reports meet
#include "fake_record.h"
#include "zxwtrcax.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

[[maybe_unused]] bool Released(int32_t level) {
    const char* text = std::getenv("FAKE_TRACE_RELEASED");
    std::string list = text ? text : "all";
    if (list == "all")
        return true;
    std::stringstream items(list);
    std::string item;
    while (std::getline(items, item, ','))
        if (item != "none" && !item.empty() && std::stol(item) == level)
            return true;
    return false;
}

[[maybe_unused]] std::string Message(const char* format, va_list args) {
    char buffer[4096];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    return buffer;
}

__attribute__((constructor)) void OnLoad() {
    fake::Record("trace-load");
}
__attribute__((destructor)) void OnUnload() {
    fake::Record("trace-unload");
}

} // namespace

extern "C" {

#ifndef FAKE_WITHOUT_INIT2
int traceapi_Init2(int32_t a, int32_t b, uint32_t* handle, int32_t d) {
    long delay = fake::EnvNumber("FAKE_TRACE_INIT_DELAY_MS", 0);
    if (delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
#ifdef FAKE_INIT2_FAILS
    const int result = 0;
#else
    const int result = 1;
    if (handle)
        *handle = static_cast<uint32_t>(fake::EnvNumber("FAKE_TRACE_HANDLE", 0x5EED));
#endif
    fake::Record("Init2\t" + std::to_string(a) + "\t" + std::to_string(b) + "\t" +
                 (handle ? "handle" : "null") + "\t" + std::to_string(d) + "\t" +
                 std::to_string(result));
    return result;
}
#endif

#ifndef FAKE_WITHOUT_ISTRACERELEASED2
int IsTraceReleased2(uint32_t handle, uint32_t component, uint32_t subcomponent, int32_t level) {
    int result = Released(level) ? 1 : 0;
    fake::Record("Released\t" + std::to_string(handle) + "\t" + std::to_string(component) + "\t" +
                 std::to_string(subcomponent) + "\t" + std::to_string(level) + "\t" +
                 std::to_string(result));
    return result;
}
#endif

#ifndef FAKE_WITHOUT_VTRACEMSG2
void VTraceMsg2(uint32_t handle, uint32_t component, uint32_t subcomponent, int32_t level,
                const char* prefix, const char* format, va_list args) {
    fake::Record("VTrace\t" + std::to_string(handle) + "\t" + std::to_string(component) + "\t" +
                 std::to_string(subcomponent) + "\t" + std::to_string(level) + "\t" +
                 (prefix ? prefix : "(null)") + "\t" + (format ? Message(format, args) : "(null)"));
}
#endif

#ifndef FAKE_WITHOUT_DEINIT2
int traceapi_DeInit2(uint32_t* handle) {
    int result = static_cast<int>(fake::EnvNumber("FAKE_TRACE_DEINIT_RESULT", 1));
    fake::Record("DeInit2\t" + (handle ? std::to_string(*handle) : std::string("null")) + "\t" +
                 std::to_string(result));
    return result;
}
#endif

void traceapi_ProcessDetach(void) {
    fake::Record("ProcessDetach");
}

#ifndef FAKE_WITHOUT_TRACEMSGSILENT
void TraceMsgSilent(const zxwtrcax_silent_record* record) {
    fake::Record("Silent\t" + (record ? fake::Hex(record, sizeof *record) : std::string("null")));
}
#endif

} // extern "C"
