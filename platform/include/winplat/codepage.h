// Conversions between 8-bit text in the process's ANSI code page and 16-bit
// text.
//
// The ANSI code page is Windows-1252 unless the environment variable
// RIDOREZO6_ACP names another iconv encoding (for example "UTF-8" or
// "CP1250"); it is read once, on first use. Conversions go through iconv.
#pragma once

#include "winplat/types.h"

#include <optional>
#include <string>
#include <string_view>

using wstring16 = std::u16string;

namespace winplat {

// The iconv name of the ANSI code page in force ("CP1252" by default).
const std::string& AnsiCodePageName();

// Strict conversions: nullopt when a byte or code unit has no counterpart.
std::optional<std::u16string> TryAnsiToWide(std::string_view ansi);
std::optional<std::string> TryWideToAnsi(std::u16string_view wide);

// Lenient conversions: what cannot be converted becomes '?' (U+003F),
// as the original platform's default character does.
std::u16string AnsiToWide(std::string_view ansi);
std::string WideToAnsi(std::u16string_view wide);

// UTF-8 helpers for the command-line tool's boundary with the terminal.
std::u16string Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::u16string_view wide);
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);

// Length of a zero-terminated 16-bit text.
std::size_t WideLength(const char16_t* s);

} // namespace winplat

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_UTF8 = 65001;

// The original's converters: with `dstCount` 0 they return the size needed;
// otherwise the number of units written, 0 on failure (last error set).
// A `srcCount` of -1 means "up to and including the terminating zero".
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* src, int srcCount, char16_t* dst,
                        int dstCount);
int WideCharToMultiByte(UINT codePage, DWORD flags, const char16_t* src, int srcCount, char* dst,
                        int dstCount, const char* defaultChar, BOOL* usedDefault);
