// The platform layer as a whole, for code that wants all of it.
#pragma once

#include "winplat/types.h"
#include "winplat/result.h"
#include "winplat/cstring.h"
#include "winplat/codepage.h"
#include "winplat/collections.h"
#include "winplat/module.h"
