// Lossless conversion between 16-bit text and the 8-bit text kept in the
// settings database.
//
// The database keeps text as UTF-8 so that it stays readable with ordinary
// SQLite tools. 16-bit text from a host need not be valid UTF-16: a lone
// surrogate is written as its own three-byte sequence (the "WTF-8"
// generalisation of UTF-8), so every 16-bit string comes back exactly as it
// was written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zxtl::detail {

std::string WideToWtf8(std::u16string_view wide);
// nullopt when `bytes` is not well-formed WTF-8.
std::optional<std::u16string> Wtf8ToWide(std::string_view bytes);

} // namespace zxtl::detail
