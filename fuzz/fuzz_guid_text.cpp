// The GUID text parser: any bytes, as 8-bit and as 16-bit text. A parsed
// GUID must print back to the same text up to the case of its digits.
#include "winplat/guid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto g = winplat::ParseGuid(text)) {
        std::string printed = winplat::GuidToString(*g);
        if (printed.size() != text.size() || strncasecmp(printed.c_str(), text.data(), size) != 0)
            std::abort();
    }
    std::u16string wide(size / 2 + 1, u'\0');
    std::memcpy(wide.data(), data, size / 2 * 2);
    wide[size / 2] = u'\0';
    GUID out{};
    CLSIDFromString(wide.c_str(), &out);
    IIDFromString(wide.c_str(), &out);
    return 0;
}
