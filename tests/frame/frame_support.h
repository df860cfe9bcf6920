// Helpers of the frame tests: running a scenario in a child process and
// reading the call log of the test doubles.
//
// The trace host exists once per process and lives until the process ends,
// so every scenario that reports runs in a forked child: it starts from a
// process that has never reported, and it ends through exit(), which runs
// the library's teardown exactly as at the end of a real host.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace frametest {

// Runs `body` in a child process and returns its exit code (128 + signal
// when it was killed). The child exits with 3 when one of its own
// assertions failed; those failures are printed by the child.
inline int RunInChild(const std::function<void()>& body) {
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid < 0)
        return -1;
    if (pid == 0) {
        body();
        std::fflush(nullptr);
        std::exit(::testing::Test::HasFailure() ? 3 : 0);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
}

using Fields = std::vector<std::string>;

// The call log: one entry per line, split at tabs.
inline std::vector<Fields> ReadLog(const std::filesystem::path& file) {
    std::vector<Fields> lines;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        Fields fields;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        lines.push_back(std::move(fields));
    }
    return lines;
}

inline std::vector<Fields> Calls(const std::vector<Fields>& log, const std::string& kind) {
    std::vector<Fields> out;
    for (const auto& f : log)
        if (!f.empty() && f[0] == kind)
            out.push_back(f);
    return out;
}

// Position of the first entry of `kind`, or -1.
inline int IndexOf(const std::vector<Fields>& log, const std::string& kind) {
    for (std::size_t i = 0; i < log.size(); ++i)
        if (!log[i].empty() && log[i][0] == kind)
            return static_cast<int>(i);
    return -1;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Appends a marker line to the call log from the test itself, so that its
// place among the doubles' calls can be checked.
inline void Mark(const std::string& what) {
    const char* path = std::getenv("FRAME_FAKE_RECORD");
    if (!path)
        return;
    std::ofstream out(path, std::ios::app);
    out << what << "\n";
}

inline std::vector<unsigned char> FromHex(const std::string& hex) {
    std::vector<unsigned char> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline std::string Hex(unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

} // namespace frametest

#include "test_tmp.h"

#include <link.h>

namespace frametest {

// The folder that holds one folder of test doubles per scenario.
inline std::filesystem::path ModulesRoot() {
    return FRAME_MODULES_DIR;
}

// The file name of the loaded library module, found through the loader's
// list of objects.
inline std::string LoadedLibraryName(const std::string& stem) {
    auto visit = [](dl_phdr_info* info, std::size_t, void* data) {
        auto& st = *static_cast<std::pair<std::string, std::string>*>(data);
        std::string path = info->dlpi_name ? info->dlpi_name : "";
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (name.rfind(st.first, 0) == 0)
            st.second = name;
        return 0;
    };
    std::pair<std::string, std::string> state(stem, "");
    dl_iterate_phdr(visit, &state);
    return state.second;
}

// Runs scenarios against the doubles of one module folder.
class TraceScenario : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = rztest::ScratchDir();
        log_ = dir_ / "calls.log";
    }

    // Runs `body` in a child whose trace and tool libraries come from the
    // module folder `variant`, with `env` added to its environment, and
    // returns the call log once the child has ended.
    std::vector<Fields> Run(const std::string& variant,
                            const std::map<std::string, std::string>& env,
                            const std::function<void()>& body) {
        int code = RunInChild([&] {
            ::setenv("RIDOREZO6_MODULE_PATH", (ModulesRoot() / variant).c_str(), 1);
            ::setenv("FRAME_FAKE_RECORD", log_.c_str(), 1);
            ::setenv("RIDOREZO6_DEBUG_OUTPUT", DebugOutput().c_str(), 1);
            for (const auto& [name, value] : env)
                ::setenv(name.c_str(), value.c_str(), 1);
            body();
        });
        EXPECT_EQ(code, 0) << "the scenario's child process failed";
        return ReadLog(log_);
    }

    std::filesystem::path DebugOutput() const { return dir_ / "debug-output.txt"; }

    std::filesystem::path dir_;
    std::filesystem::path log_;
};

} // namespace frametest
