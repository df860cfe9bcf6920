// The host's trace library: sessions, level filter and the report writer.
//
// A session keeps what the environment said when it started (target file and
// released levels), so that a report never reads the environment. The state
// is a fixed table of plain records under one lock: nothing here needs
// construction or destruction, so the library may be loaded, called and
// unloaded at any point of a process's start-up or shutdown.
#include "zxwtrcax.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

constexpr int kMaxSessions = 16;
constexpr int kMaxListedLevels = 32;
constexpr std::size_t kMaxPath = 4096;

struct LevelFilter {
    bool all;
    int count;
    int32_t levels[kMaxListedLevels];

    bool Releases(int32_t level) const {
        if (all)
            return true;
        for (int i = 0; i < count; ++i)
            if (levels[i] == level)
                return true;
        return false;
    }
};

struct Session {
    uint32_t handle; // 0: the slot is free
    LevelFilter filter;
    char path[kMaxPath]; // empty: standard error
};

std::mutex g_lock;
Session g_sessions[kMaxSessions];
uint32_t g_lastHandle = 0;

bool EqualsNoCase(const char* a, std::size_t n, const char* b) {
    if (std::strlen(b) != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != b[i])
            return false;
    }
    return true;
}

// "all", "none" or a comma-separated list of level numbers; blanks around
// the items are ignored, and so are items that are not numbers.
LevelFilter ParseLevels(const char* text) {
    LevelFilter filter{};
    if (!text || !*text) {
        filter.all = true;
        return filter;
    }
    const char* p = text;
    while (*p) {
        const char* end = std::strchr(p, ',');
        if (!end)
            end = p + std::strlen(p);
        const char* first = p;
        const char* last = end;
        while (first < last && (*first == ' ' || *first == '\t'))
            ++first;
        while (last > first && (last[-1] == ' ' || last[-1] == '\t'))
            --last;
        std::size_t n = static_cast<std::size_t>(last - first);
        if (EqualsNoCase(first, n, "all")) {
            filter.all = true;
        } else if (n > 0 && !EqualsNoCase(first, n, "none")) {
            std::string item(first, n);
            char* stop = nullptr;
            errno = 0;
            long value = std::strtol(item.c_str(), &stop, 10);
            if (errno == 0 && stop && *stop == '\0' && value >= INT32_MIN && value <= INT32_MAX &&
                filter.count < kMaxListedLevels)
                filter.levels[filter.count++] = static_cast<int32_t>(value);
        }
        p = *end ? end + 1 : end;
    }
    return filter;
}

Session* FindLocked(uint32_t handle) {
    if (handle == 0)
        return nullptr;
    for (Session& s : g_sessions)
        if (s.handle == handle)
            return &s;
    return nullptr;
}

// A copy of what a report needs from its session, taken under the lock.
struct SessionView {
    LevelFilter filter;
    char path[kMaxPath];
};

bool ViewOf(uint32_t handle, SessionView& view) {
    std::lock_guard<std::mutex> guard(g_lock);
    Session* s = FindLocked(handle);
    if (!s)
        return false;
    view.filter = s->filter;
    std::memcpy(view.path, s->path, sizeof view.path);
    return true;
}

// One report is one line: inner line breaks become blanks, trailing ones go.
void FinishLine(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    for (char& c : line)
        if (c == '\n' || c == '\r')
            c = ' ';
    line += '\n';
}

// A single write per line: with O_APPEND the kernel places each line whole
// at the end of the file, whoever else writes to it.
void WriteLine(const char* path, const std::string& line) {
    int fd = 2;
    if (path && *path) {
        fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
    }
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (fd != 2)
        ::close(fd);
}

std::string FormatMessage(const char* format, va_list args) {
    if (!format)
        return {};
    va_list probe;
    va_copy(probe, args);
    int n = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (n <= 0)
        return {};
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    return text;
}

std::string Field(const char* field, std::size_t width) {
    return std::string(field, strnlen(field, width));
}

} // namespace

extern "C" {

int traceapi_Init2(int32_t, int32_t, uint32_t* handle, int32_t) {
    if (!handle)
        return 0;
    LevelFilter filter = ParseLevels(std::getenv("RIDOREZO6_TRACE_LEVELS"));
    const char* file = std::getenv("RIDOREZO6_TRACE_FILE");
    std::lock_guard<std::mutex> guard(g_lock);
    for (Session& s : g_sessions) {
        if (s.handle != 0)
            continue;
        do {
            ++g_lastHandle;
        } while (g_lastHandle == 0 || FindLocked(g_lastHandle));
        s.handle = g_lastHandle;
        s.filter = filter;
        s.path[0] = '\0';
        if (file)
            std::snprintf(s.path, sizeof s.path, "%s", file);
        *handle = s.handle;
        return 1;
    }
    return 0;
}

int IsTraceReleased2(uint32_t handle, uint32_t, uint32_t, int32_t level) {
    std::lock_guard<std::mutex> guard(g_lock);
    Session* s = FindLocked(handle);
    return s && s->filter.Releases(level) ? 1 : 0;
}

void VTraceMsg2(uint32_t handle, uint32_t, uint32_t, int32_t level, const char* prefix,
                const char* format, va_list args) {
    try {
        SessionView view;
        if (!ViewOf(handle, view) || !view.filter.Releases(level))
            return;
        std::string line = prefix ? prefix : "";
        std::string message = FormatMessage(format, args);
        if (!line.empty() && !message.empty())
            line += ' ';
        line += message;
        FinishLine(line);
        WriteLine(view.path, line);
    } catch (...) {
        // Out of memory: the report is lost, the caller goes on.
    }
}

int traceapi_DeInit2(uint32_t* handle) {
    if (!handle)
        return 0;
    std::lock_guard<std::mutex> guard(g_lock);
    Session* s = FindLocked(*handle);
    if (!s)
        return 0;
    s->handle = 0;
    *handle = 0;
    return 1;
}

void traceapi_ProcessDetach(void) {
    std::lock_guard<std::mutex> guard(g_lock);
    for (Session& s : g_sessions)
        s.handle = 0;
}

void TraceMsgSilent(const zxwtrcax_silent_record* record) {
    if (!record)
        return;
    try {
        // A silent record names no session: it goes where the most recent
        // session writes, or where the environment says when none is open.
        char path[kMaxPath] = "";
        bool open = false;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            uint32_t newest = 0;
            for (const Session& s : g_sessions)
                if (s.handle != 0 && s.handle >= newest) {
                    newest = s.handle;
                    open = true;
                    std::memcpy(path, s.path, sizeof path);
                }
        }
        if (!open)
            if (const char* file = std::getenv("RIDOREZO6_TRACE_FILE"))
                std::snprintf(path, sizeof path, "%s", file);
        std::string line = "silent: level=" + std::to_string(record->level) +
                           " line=" + std::to_string(record->line) +
                           " file=" + Field(record->sourceFile, sizeof record->sourceFile) +
                           " function=" + Field(record->functionName, sizeof record->functionName) +
                           " format=" + Field(record->format, sizeof record->format);
        FinishLine(line);
        WriteLine(path, line);
    } catch (...) {
    }
}

} // extern "C"

static_assert(sizeof(zxwtrcax_silent_record) == 260);
static_assert(offsetof(zxwtrcax_silent_record, level) == 0);
static_assert(offsetof(zxwtrcax_silent_record, line) == 4);
static_assert(offsetof(zxwtrcax_silent_record, sourceFile) == 8);
static_assert(offsetof(zxwtrcax_silent_record, functionName) == 108);
static_assert(offsetof(zxwtrcax_silent_record, format) == 158);
static_assert(offsetof(zxwtrcax_silent_record, unused) == 258);
