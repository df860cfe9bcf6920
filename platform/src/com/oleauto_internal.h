// Helpers shared by the VARIANT and SAFEARRAY code.
#pragma once

#include "winplat/oleauto.h"

#include <cstddef>

namespace winplat::detail {

// Whether a VARIANT may carry this type code: the automation types, alone,
// as an array or as a reference; VT_EMPTY and VT_NULL only alone, VT_VARIANT
// only as an array or a reference.
bool IsValidVariantType(VARTYPE vt);

// Bytes of one value of an automation base type (a pointer for BSTR and
// interfaces, 16 for VARIANT and DECIMAL); 0 for a type no array holds.
std::size_t ScalarSize(VARTYPE base);

} // namespace winplat::detail
