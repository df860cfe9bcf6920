// Ready-made call text of a program organisation unit (POE), for dragging a
// function, function block or program into structured-text source.
#pragma once

#include "IMC_POEInterface.h"

#include "winplat/cstring.h"
#include "winplat/types.h"

namespace wFormatter {

// Request bits of FormatPOEForDragDrop; at least one must be set.
inline constexpr ULONG POE_DRAG_CALL = 0x4;          // the call alone
inline constexpr ULONG POE_DRAG_ASSIGN_RESULT = 0x8; // the result assigned to a variable

// Builds the call text of the POE `name` from the parameter list that `poe`
// delivers: the name and "(", one parameter per line ("name := "), outputs
// ("// ,name => ") and parameters with an initial value ("// ,name := value")
// as comments, then ");". With POE_DRAG_ASSIGN_RESULT a return value is
// assigned to a variable named "myRet" followed by its type. Lines end in
// CR LF and are indented with tabs. The closing ");" never ends up inside a
// comment.
//
// E_POINTER without `poe`, E_INVALIDARG for an empty name; otherwise `text`
// is emptied first. E_FAIL when the parameter list cannot be read or no
// request bit is set (`text` stays empty); S_OK when the text was built.
HRESULT FormatPOEForDragDrop(IMC_POEInterface* poe, ULONG flags, CString name, CString& text);

} // namespace wFormatter
