// DecodeUUID on 22 bytes. A packing of valid characters decodes to a GUID
// whose packing decodes to the same GUID again; any other packing decodes
// to the zero GUID.
#include "wFunctionsXX.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 22)
        return 0;
    // Exactly 22 bytes of its own, so a read past them is caught.
    auto* packed = static_cast<char*>(std::malloc(22));
    std::memcpy(packed, data, 22);
    const GUID guid = wFunctions::DecodeUUID(packed);

    char again[22];
    if (wFunctions::EncodeUUID(guid, again) != 22)
        std::abort();
    const GUID back = wFunctions::DecodeUUID(again);
    if (!(back == guid))
        std::abort();
    // Bytes 0 to 14 are packed canonically: a valid packing that decodes to
    // `guid` has the same first 20 characters as its re-packing.
    if (!(guid == GUID{}) && std::memcmp(packed, again, 20) != 0)
        std::abort();
    std::free(packed);
    return 0;
}
