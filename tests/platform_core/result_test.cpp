/*
 * Checks the HRESULT and Win32 error layer: the numeric values and bit-field macros, the
 * per-thread last-error value, and the texts FormatMessageA takes from its table of system
 * messages. Each message case asks FormatMessageA to allocate the text, compares the text and the
 * returned length with the expected string, and frees it with LocalFree. Unknown codes must give
 * no text and no allocation, and a caller buffer too small for the text must fail with
 * ERROR_INSUFFICIENT_BUFFER.
 */
#include "winplat/result.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

TEST(Result, WidthsAndValues) {
    EXPECT_EQ(static_cast<std::uint32_t>(E_FAIL), 0x80004005u);
    EXPECT_EQ(static_cast<std::uint32_t>(E_INVALIDARG), 0x80070057u);
    // HRESULT_FROM_WIN32 puts the Win32 code in the low 16 bits together with the failure bit and
    // FACILITY_WIN32; code 0 maps to S_OK.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    // S_FALSE is a success code; SUCCEEDED and FAILED test only the sign bit.
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(E_POINTER));
    EXPECT_EQ(HRESULT_CODE(E_INVALIDARG), 87u);
    EXPECT_EQ(HRESULT_FACILITY(E_INVALIDARG), FACILITY_WIN32);
}

TEST(Result, LastErrorIsPerThread) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    DWORD other = 12345;
    std::thread t([&] {
        other = GetLastError();
        SetLastError(ERROR_ACCESS_DENIED);
    });
    t.join();
    // A new thread starts with last error 0, and what it sets does not reach this thread.
    EXPECT_EQ(other, 0u);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST(Result, SystemMessageTexts) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    const Case cases[] = {
        {0x00000000u, "The operation completed successfully.\r\n"},
        {0x00000001u, "Incorrect function.\r\n"},
        {0x80004001u, "Not implemented\r\n"},
        {0x80004002u, "No such interface supported\r\n"},
        {0x80004003u, "Invalid pointer\r\n"},
        {0x80004005u, "Unspecified error\r\n"},
        {0x8000FFFFu, "Catastrophic failure\r\n"},
        {0x80070057u, "The parameter is incorrect.\r\n"},
        {0x8007000Eu, "Not enough memory resources are available to complete this operation.\r\n"},
        {0x80090016u, "Keyset does not exist\r\n"},
        {0x80070002u, "The system cannot find the file specified.\r\n"},
    };
    for (const auto& c : cases) {
        char* text = nullptr;
        DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, c.code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                 reinterpret_cast<char*>(&text), 0, nullptr);
        // ASSERT ends the test on a null text, so EXPECT_STREQ and LocalFree never receive null.
        ASSERT_NE(text, nullptr) << std::hex << c.code;
        EXPECT_STREQ(text, c.text) << std::hex << c.code;
        // The returned count excludes the terminating zero but includes the CR LF at the end of
        // each text.
        EXPECT_EQ(n, std::strlen(c.text));
        LocalFree(text);
    }
}

TEST(Result, NoTextForUnknownCodes) {
    char* text = nullptr;
    for (std::uint32_t code : {0x80040205u, 0x80040200u, 0x12345678u}) {
        EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM,
                                 nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr),
                  0u);
        // text was set to null only once before the loop, so this also shows that no failing call
        // wrote a buffer into it.
        EXPECT_EQ(text, nullptr);
        EXPECT_EQ(SystemMessageText(code), "");
    }
    char small[4];
    // The "Unspecified error" text with its CR LF does not fit in 4 bytes, so the call returns 0
    // instead of a cut text.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x80004005u, 0, small,
                             sizeof small, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}
