// Reports of the library read back in tests.
//
// Before main runs, the process's reports are sent to a file of its own
// (RIDOREZO6_TRACE_FILE), so that a test can read what an operation
// reported. The released levels come from the suite's environment.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace engtest {

// The file that receives this process's reports.
const std::filesystem::path& TraceFile();

// The report lines written from its construction on.
class TraceCapture {
public:
    TraceCapture();
    std::vector<std::string> Lines() const;
    // Lines of `function` (the report's qualified name) ending in `message`.
    int Count(const std::string& function, const std::string& message) const;

private:
    std::size_t start_;
};

} // namespace engtest
