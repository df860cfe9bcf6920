/*
 * Sends this process's reports to a log file of its own and lets a test read back only the lines
 * written after a chosen point. MakeTraceFile picks the directory from RIDOREZO6_TEST_TMP or a
 * ridorezo6 folder under the system temp directory, names the file after the process id and
 * publishes its path in RIDOREZO6_TRACE_FILE. TraceFile builds that path once in a function-local
 * static. TraceCapture records the file's size at construction. Lines and Count reread the whole
 * file on each call and look only at bytes past that offset.
 */
#include "trace_capture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace engtest {

namespace {

std::filesystem::path MakeTraceFile() {
    const char* base = std::getenv("RIDOREZO6_TEST_TMP");
    std::filesystem::path dir = base ? base : std::filesystem::temp_directory_path() / "ridorezo6";
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    auto file = dir / ("engineering-trace-" + std::to_string(::getpid()) + ".log");
    // Removing a file left by an earlier process with the same id keeps its lines out of this
    // run's captures; the error code absorbs the case where there is none.
    std::filesystem::remove(file, ignored);
    ::setenv("RIDOREZO6_TRACE_FILE", file.c_str(), 1);
    return file;
}

// Runs before main, so before the first report of the process starts the
// trace session.
[[maybe_unused]] const std::filesystem::path& kTraceFile = TraceFile();

std::string ReadAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

const std::filesystem::path& TraceFile() {
    static const std::filesystem::path file = MakeTraceFile();
    return file;
}

// If the file cannot be opened, ReadAll yields an empty string, so start_ is 0.
TraceCapture::TraceCapture() : start_(ReadAll(TraceFile()).size()) {}

std::vector<std::string> TraceCapture::Lines() const {
    const std::string all = ReadAll(TraceFile());
    std::vector<std::string> lines;
    std::size_t at = start_ < all.size() ? start_ : all.size();
    while (at < all.size()) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        lines.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

int TraceCapture::Count(const std::string& function, const std::string& message) const {
    int n = 0;
    for (const std::string& line : Lines()) {
        // rfind at position 0 only tests whether the line begins with the function name followed
        // by " [".
        const bool fromFunction = line.rfind(function + " [", 0) == 0;
        const bool endsWith =
            line.size() >= message.size() &&
            line.compare(line.size() - message.size(), message.size(), message) == 0;
        if (fromFunction && endsWith)
            ++n;
    }
    return n;
}

} // namespace engtest
