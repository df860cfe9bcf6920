// This library's own framework module state.
#pragma once

#include "winplat/module.h"

// The module state of libridorezo6: exported functions that use the
// library's resources make it current with AFX_MANAGE_STATE.
AFX_MODULE_STATE* AfxGetStaticModuleState();
