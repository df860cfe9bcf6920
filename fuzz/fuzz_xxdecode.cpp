// XXDecode on any bytes as text, and the round trip of any bytes as data.
// A decoded block has the size its header announces; the encoding of a
// block decodes to the block itself.
#include "wFunctionsXX.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input as text, cut at its first NUL as a C caller would see it.
    const std::string text(reinterpret_cast<const char*>(data), size);
    unsigned int decodedSize = 0xFFFFFFFF;
    void* block = wFunctions::XXDecode(text.c_str(), &decodedSize);
    if (block) {
        if (decodedSize == 0 || decodedSize > 0xFFFFFF)
            std::abort();
        // The bytes no character reached are zero: complete groups while the
        // block has room for them, then up to three characters more.
        const std::size_t chars = std::strlen(text.c_str()) - 4;
        const std::size_t groups = std::min<std::size_t>(decodedSize / 3, chars / 4);
        std::size_t written = groups * 3;
        if (chars > groups * 4)
            written += std::min<std::size_t>(3, decodedSize - written);
        const auto* bytes = static_cast<const unsigned char*>(block);
        if (written < decodedSize && (bytes[written] != 0 || bytes[decodedSize - 1] != 0))
            std::abort();
        std::free(block);
    } else if (decodedSize != 0) {
        std::abort();
    }

    // The input as data: encoding and decoding give it back.
    if (size > 0 && size <= 0xFFFFFF) {
        unsigned int textSize = 0;
        char* encoded = wFunctions::XXEncode(data, static_cast<unsigned int>(size), &textSize);
        if (!encoded || std::strlen(encoded) + 1 != textSize)
            std::abort();
        unsigned int backSize = 0;
        void* back = wFunctions::XXDecode(encoded, &backSize);
        if (!back || backSize != size || std::memcmp(back, data, size) != 0)
            std::abort();
        std::free(back);
        std::free(encoded);
    }
    return 0;
}
