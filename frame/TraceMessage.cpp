// Trace reporting through the host's trace library.
//
// The trace host comes into being at the first report of the process and is
// torn down when the library is unloaded (or the process ends). It is a
// function-local static: the language guarantees that exactly one thread
// constructs it while any other thread reporting at the same moment waits
// for the construction to finish, and the runtime registers its destructor
// at that moment, so a process that never reports does nothing at unload.
// After construction the host is only read, so reports need no lock.
#include "ekmtrace.h"
#include "TraceHost.h"

#include "winplat/codepage.h"
#include "winplat/module.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The trace library's entry points.
using Init2Fn = int (*)(std::int32_t, std::int32_t, std::uint32_t* handle, std::int32_t);
using VTraceMsg2Fn = void (*)(std::uint32_t handle, std::uint32_t component,
                              std::uint32_t subcomponent, std::int32_t level, const char* prefix,
                              const char* format, va_list args);
using IsTraceReleased2Fn = int (*)(std::uint32_t handle, std::uint32_t component,
                                   std::uint32_t subcomponent, std::int32_t level);
using DeInit2Fn = int (*)(std::uint32_t* handle);
using ProcessDetachFn = void (*)();
using TraceMsgSilentFn = void (*)(const SilentTraceRecord* record);

// The host tool library's settings reader: 0 when the value was read.
using SettingGetValueFn = int (*)(const int* location, const int* base, const char16_t* const* name,
                                  std::uint32_t* value);

// Where and under which base the trace switches are kept in the settings.
constexpr int kSettingLocation = 18;
constexpr int kSettingBase = 1;

// A byte of this library's data: its address names the library's module.
const char kModuleAnchor = 0;

template <typename Fn> Fn Resolve(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

class TraceHost {
public:
    TraceHost() noexcept;
    ~TraceHost();
    TraceHost(const TraceHost&) = delete;
    TraceHost& operator=(const TraceHost&) = delete;

    void Report(TraceRecord& record, const char* format, va_list args) const noexcept;
    ekmTrace::TraceHostSnapshot Snapshot() const noexcept;

private:
    void ReadModuleName() noexcept;
    void ReadSettings() noexcept;

    Init2Fn traceapi_Init2_ = nullptr;
    VTraceMsg2Fn VTraceMsg2_ = nullptr;
    IsTraceReleased2Fn IsTraceReleased2_ = nullptr;
    DeInit2Fn traceapi_DeInit2_ = nullptr;
    ProcessDetachFn traceapi_ProcessDetach_ = nullptr; // held, never called
    TraceMsgSilentFn TraceMsgSilent_ = nullptr;
    char moduleName_[MAX_PATH] = {};
    std::uint32_t componentId_ = 0;
    std::uint32_t subcomponentId_ = 0;
    std::uint32_t traceHandle_ = 0;
    bool loaded_ = false;
    bool debugTrace_ = false; // read for the host's sake; no report path consults it
    bool silentTrace_ = false;
    // Our own reference to the trace library, released at teardown.
    HMODULE traceLibrary_ = nullptr;
};

// The host's life: 0 before and during creation, 1 while it serves, 2 after
// teardown, when a report from a late static destructor must not reach it.
std::atomic<int> g_phase{0};
std::atomic<const TraceHost*> g_host{nullptr};

TraceHost::TraceHost() noexcept {
    componentId_ = 2;
    subcomponentId_ = 8;

    traceLibrary_ = LoadLibraryA("zxwtrcax.dll");
    if (traceLibrary_) {
        traceapi_Init2_ = Resolve<Init2Fn>(traceLibrary_, "traceapi_Init2");
        // Without a started session the library stays loaded until teardown
        // but nothing is ever sent to it.
        if (traceapi_Init2_ && traceapi_Init2_(0, 0, &traceHandle_, 0) != 0) {
            VTraceMsg2_ = Resolve<VTraceMsg2Fn>(traceLibrary_, "VTraceMsg2");
            IsTraceReleased2_ = Resolve<IsTraceReleased2Fn>(traceLibrary_, "IsTraceReleased2");
            traceapi_DeInit2_ = Resolve<DeInit2Fn>(traceLibrary_, "traceapi_DeInit2");
            traceapi_ProcessDetach_ =
                Resolve<ProcessDetachFn>(traceLibrary_, "traceapi_ProcessDetach");
            TraceMsgSilent_ = Resolve<TraceMsgSilentFn>(traceLibrary_, "TraceMsgSilent");
            loaded_ = true;
            ReadModuleName();
            ReadSettings();
        }
    }
    g_host.store(this, std::memory_order_release);
    g_phase.store(1, std::memory_order_release);
}

TraceHost::~TraceHost() {
    g_phase.store(2, std::memory_order_release);
    g_host.store(nullptr, std::memory_order_release);
    if (loaded_ && traceapi_DeInit2_ && traceapi_DeInit2_(&traceHandle_) == 0)
        OutputDebugStringA("warning: calling traceapi_DeInit2 failed\n");
    if (traceLibrary_)
        FreeLibrary(traceLibrary_);
}

// File name and extension of this library's module, without directory.
void TraceHost::ReadModuleName() noexcept {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            &kModuleAnchor, &self))
        return;
    // Paths here may be longer than the original's 260 characters: read the
    // whole path, so that the file name is never taken from a cut one.
    char path[4096];
    DWORD n = GetModuleFileNameA(self, path, sizeof path);
    if (n == 0 || n >= sizeof path - 1)
        return;
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    std::size_t length = std::strlen(name);
    if (length >= sizeof moduleName_)
        length = sizeof moduleName_ - 1;
    std::memcpy(moduleName_, name, length);
    moduleName_[length] = '\0';
}

// The trace switches of the host's settings: "silent-trace", and
// "debug-trace\<component<<16|subcomponent>" with a fallback to
// "debug-trace\<component<<16>".
void TraceHost::ReadSettings() noexcept {
    HMODULE tool = LoadLibraryA("zxtoolax6.dll");
    if (!tool)
        return;
    auto getValue = Resolve<SettingGetValueFn>(tool, "ZXTL_SettingGetValue");
    if (getValue) {
        try {
            const int location = kSettingLocation;
            const int base = kSettingBase;
            auto read = [&](const std::u16string& valueName, std::uint32_t& value) {
                const char16_t* name = valueName.c_str();
                value = 0;
                return getValue(&location, &base, &name, &value);
            };

            std::uint32_t value = 0;
            if (read(u"silent-trace", value) == 0 && value != 0)
                silentTrace_ = true;

            char first[32];
            char second[32];
            std::snprintf(first, sizeof first, "debug-trace\\%x",
                          (componentId_ << 16) | subcomponentId_);
            std::snprintf(second, sizeof second, "debug-trace\\%x", componentId_ << 16);
            int result = read(winplat::AnsiToWide(first), value);
            if (result != 0)
                result = read(winplat::AnsiToWide(second), value);
            if (result == 0 && value != 0)
                debugTrace_ = true;
        } catch (...) {
            // Out of memory while naming a setting: the switches stay off.
        }
    }
    FreeLibrary(tool);
}

void TraceHost::Report(TraceRecord& record, const char* format, va_list args) const noexcept {
    if (!format)
        format = "";
    if (VTraceMsg2_ && IsTraceReleased2_ &&
        IsTraceReleased2_(traceHandle_, componentId_, subcomponentId_, record.level) != 0) {
        std::snprintf(record.text, sizeof record.text, "%s [%s (%d), module: %s, thread: 0x%X]",
                      record.functionName ? record.functionName : "",
                      record.sourceFile ? record.sourceFile : "", record.line, moduleName_,
                      static_cast<unsigned>(GetCurrentThreadId()));
        VTraceMsg2_(traceHandle_, componentId_, subcomponentId_, record.level, record.text, format,
                    args);
        return;
    }
    if (silentTrace_ && TraceMsgSilent_) {
        // Each field takes at most its width, zero-padded, with no
        // terminating zero when the text fills it: exactly strncpy's rule.
        SilentTraceRecord silent;
        std::memset(&silent, 0, sizeof silent);
        silent.level = record.level;
        silent.line = record.line;
        std::strncpy(silent.sourceFile, record.sourceFile ? record.sourceFile : "",
                     sizeof silent.sourceFile);
        std::strncpy(silent.functionName, record.functionName ? record.functionName : "",
                     sizeof silent.functionName);
        std::strncpy(silent.format, format, sizeof silent.format);
        TraceMsgSilent_(&silent);
    }
}

ekmTrace::TraceHostSnapshot TraceHost::Snapshot() const noexcept {
    ekmTrace::TraceHostSnapshot s;
    s.created = true;
    s.hasInit2 = traceapi_Init2_ != nullptr;
    s.hasVTraceMsg2 = VTraceMsg2_ != nullptr;
    s.hasIsTraceReleased2 = IsTraceReleased2_ != nullptr;
    s.hasDeInit2 = traceapi_DeInit2_ != nullptr;
    s.hasProcessDetach = traceapi_ProcessDetach_ != nullptr;
    s.hasTraceMsgSilent = TraceMsgSilent_ != nullptr;
    std::memcpy(s.moduleName, moduleName_, sizeof s.moduleName);
    s.componentId = componentId_;
    s.subcomponentId = subcomponentId_;
    s.traceHandle = traceHandle_;
    s.loaded = loaded_;
    s.debugTrace = debugTrace_;
    s.silentTrace = silentTrace_;
    return s;
}

const TraceHost& Host() {
    static TraceHost host;
    return host;
}

} // namespace

void TraceMessage(TraceRecord& record, const char* format, ...) noexcept {
    if (g_phase.load(std::memory_order_acquire) == 2)
        return;
    const TraceHost& host = Host();
    va_list args;
    va_start(args, format);
    host.Report(record, format, args);
    va_end(args);
}

namespace ekmTrace {

TraceHostSnapshot InspectTraceHost() {
    if (g_phase.load(std::memory_order_acquire) != 1)
        return {};
    const TraceHost* host = g_host.load(std::memory_order_acquire);
    return host ? host->Snapshot() : TraceHostSnapshot{};
}

} // namespace ekmTrace
