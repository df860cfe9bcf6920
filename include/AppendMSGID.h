// Message identifiers appended to texts, so that a message shown to a user
// can be traced back to its source: "Fehler" with id "MSG" and value 12
// becomes "Fehler (MSG:12)".
#pragma once

#include "winplat/cstring.h"
#include "winplat/oleauto.h"
#include "winplat/types.h"

// Appends " (", `id`, ":", `value` in signed decimal and ")" to `text`.
// A null `id` counts as empty.
void AppendMSGID(CString& text, const char* id, LONG value);

namespace wFunctions {

// The same for 16-bit text: the suffix is converted from the ANSI code page;
// a failed conversion raises _com_error.
void AppendMSGID(_bstr_t& text, const char* id, LONG value);

} // namespace wFunctions
