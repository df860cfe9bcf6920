// XMLEncode when the text of the fragment cannot be allocated: `xml` is
// left empty and the failure is reported at level 4 (the suite releases only
// that level). Encoding that succeeds reports nothing.
//
// The failure is brought about by this program's own operator new, which
// refuses a request of one chosen size while armed. Under AddressSanitizer
// the sanitizer's allocator is kept and the failure case is skipped.
#include "xml_support.h"

#include "host_texts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define XMLTEST_OWN_ALLOCATOR 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define XMLTEST_OWN_ALLOCATOR 0
#endif
#endif
#ifndef XMLTEST_OWN_ALLOCATOR
#define XMLTEST_OWN_ALLOCATOR 1
#endif

namespace {

// Requests of at least `refuseFrom` and at most `refuseTo` bytes fail while
// `refuseFrom` is not 0.
std::atomic<std::size_t> refuseFrom{0};
std::atomic<std::size_t> refuseTo{0};

} // namespace

#if XMLTEST_OWN_ALLOCATOR
// Not inlined: the compiler would see memory of operator new given to free.
[[gnu::noinline]] void* operator new(std::size_t size) {
    const std::size_t from = refuseFrom.load(std::memory_order_relaxed);
    if (from != 0 && size >= from && size <= refuseTo.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
#endif

namespace {

namespace fs = std::filesystem;

// Reports of this process go to a file of its own, set before the first
// report starts the trace session.
const fs::path& TraceFile() {
    static const fs::path file = [] {
        const char* base = std::getenv("RIDOREZO6_TEST_TMP");
        fs::path dir = base ? base : fs::temp_directory_path() / "ridorezo6";
        std::error_code ignored;
        fs::create_directories(dir, ignored);
        fs::path f = dir / ("xml-trace-" + std::to_string(::getpid()) + ".log");
        fs::remove(f, ignored);
        ::setenv("RIDOREZO6_TRACE_FILE", f.c_str(), 1);
        return f;
    }();
    return file;
}
[[maybe_unused]] const fs::path& kTraceFile = TraceFile();

std::vector<std::string> TraceLines() {
    std::ifstream in(TraceFile(), std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < all.size()) {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        lines.push_back(all.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

CString ListOf(int count) {
    CString list;
    for (int i = 0; i < count; ++i) {
        std::array<std::string, 32> texts{};
        texts[1] = "stAnlage.aiWert[" + std::to_string(i) + "]";
        texts[4] = "Messwert mit einer l\xE4ngeren Bezeichnung";
        texts[5] = "INT";
        texts[6] = "Kommentar < 2 ]]> ende";
        texts[7] = std::to_string(i);
        list += xmltest::MakeRecord(texts);
    }
    return list;
}

class XmlEncodeAllocation : public ::testing::Test {
protected:
    void SetUp() override { ridorezo::SetHostTexts(ridorezo::HostLanguage::German); }
    void TearDown() override { refuseFrom = 0; }
};

} // namespace

TEST_F(XmlEncodeAllocation, SuccessReportsNothing) {
    CString list = ListOf(50);
    CString xml;
    CSymbol::XMLEncode(list, xml);
    EXPECT_FALSE(xml.IsEmpty());
    CString empty;
    CSymbol::XMLEncode(empty, xml);
    EXPECT_TRUE(TraceLines().empty());
}

TEST_F(XmlEncodeAllocation, FailureLeavesXmlEmptyAndIsReported) {
#if !XMLTEST_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator cannot be made to refuse one request";
#else
    CString list = ListOf(50);
    CString xml;
    CSymbol::XMLEncode(list, xml);
    const std::size_t total = static_cast<std::size_t>(xml.GetLength());
    // Far longer than any one record's element, so only the text of the
    // whole fragment (its length and a terminating zero) is refused.
    ASSERT_GT(total, 10000u);

    CString again("vorher");
    refuseTo = total + 1;
    refuseFrom = total;
    CSymbol::XMLEncode(list, again);
    refuseFrom = 0;
    EXPECT_TRUE(again.IsEmpty());

    const std::vector<std::string> lines = TraceLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("CSymbol::XMLEncode [symbol.cpp (", 0), 0u) << lines[0];
    const std::string message = "rawBuffer allocation error";
    ASSERT_GE(lines[0].size(), message.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - message.size()), message) << lines[0];

    // Nothing is left over: the next call works.
    CSymbol::XMLEncode(list, again);
    EXPECT_EQ(static_cast<std::size_t>(again.GetLength()), total);
#endif
}
