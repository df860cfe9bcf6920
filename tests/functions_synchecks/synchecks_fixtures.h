// Runs a validator on a writable copy of a text and checks what it did to
// the result, the value and the text.
#pragma once

#include "wEKMSynChecks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace syntest {

template <class T> struct Outcome {
    int result = -1;
    T value{};
    std::vector<char> buffer; // the text's bytes and its terminator after the call
};

// The value is preset to `preset`, so that a validator that leaves it alone
// is noticed.
template <class T, class Validator>
Outcome<T> RunOn(Validator validate, const std::string& text, T preset) {
    Outcome<T> run;
    run.value = preset;
    run.buffer.assign(text.begin(), text.end());
    run.buffer.push_back('\0');
    run.result = validate(run.buffer.data(), run.value);
    return run;
}

inline bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The text the caller holds after an accepted call: cut behind the number,
// that is, without its trailing white space.
inline std::string WithoutTrailingWhiteSpace(std::string text) {
    while (!text.empty() && IsWhiteSpace(text.back()))
        text.pop_back();
    return text;
}

// A rejected text is unchanged, byte for byte. An accepted one has exactly
// one byte changed, the first after the number, to a terminator (none when
// the number ends the text): the white space behind it stays in memory.
template <class T>
void ExpectTextAfter(const std::string& original, const Outcome<T>& run, int expected) {
    std::vector<char> bytes(original.begin(), original.end());
    bytes.push_back('\0');
    if (expected == 1)
        bytes[WithoutTrailingWhiteSpace(original).size()] = '\0';
    EXPECT_EQ(bytes, run.buffer) << "text: \"" << original << "\"";
}

} // namespace syntest
