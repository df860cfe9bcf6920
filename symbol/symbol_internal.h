// Helpers shared by the sources of the symbol model.
#pragma once

#include "winplat/cstring.h"
#include "winplat/guid.h"
#include "winplat/types.h"

#include <string_view>

namespace symbol_detail {

// The object id text of a symbol as server calls pass it: the GUID of a
// text that begins with a brace GUID ("{" ... "}" within 38 characters);
// the null GUID for any other text. What follows the "}" is ignored.
GUID ParseObjectId(const CString& text);

// Reads a decimal number the way the C library's "%ld" does on the
// original platform: white space, one optional sign, then digits, which are
// accumulated modulo 2^32 up to the first non-digit. Returns false (and
// leaves `value` alone) when there is no digit.
bool ReadDecimal32(std::string_view text, LONG& value);

// ReadDecimal32 with a preset for a text without digits.
inline LONG DecimalOr(std::string_view text, LONG preset) {
    LONG v = preset;
    ReadDecimal32(text, v);
    return v;
}

} // namespace symbol_detail
