// A fresh scratch directory per test, under the build tree.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace rztest {

// Returns a directory named Suite.Test under RIDOREZO6_TEST_TMP, or under the system temp
// directory, emptied and recreated on every call.
inline std::filesystem::path ScratchDir() {
    const char* base = std::getenv("RIDOREZO6_TEST_TMP");
    std::filesystem::path root = base ? base : std::filesystem::temp_directory_path() / "ridorezo6";
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Outside a running test, the name is "none".
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& c : name)
        if (c == '/')
            c = '_';
    auto dir = root / name;
    // Leftovers from an earlier run are removed first, so each test starts from an empty
    // directory.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

} // namespace rztest
