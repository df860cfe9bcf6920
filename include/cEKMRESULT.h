// cEKMRESULT: a step-by-step HRESULT checker that reports each failing step
// through the trace (level 4), and the text of an HRESULT.
//
//     cEKMRESULT r{};
//     r.functionName = "wFunctions::LoadBitmapFromResource";
//     r.contextText = "CreateStreamOnHGlobal";
//     if (r = CreateStreamOnHGlobal(mem, TRUE, &stream); FAILED(r.hr) || r.ret)
//         return r.hr;
#pragma once

#include "winplat/cstring.h"
#include "winplat/result.h"
#include "winplat/types.h"

#include <cstdint>

// A plain record: set it up with all fields zero (`cEKMRESULT r{};`), then
// fill `functionName` and, before each step, `contextText`.
struct cEKMRESULT {
    HRESULT hr;               // the value last assigned
    std::int32_t ret;         // a second result code of the step; 0: none
    HRESULT overall;          // running result; E_FAIL from the first step with a negative hr on
    const char* contextText;  // names the step under test; may be null
    const char* functionName; // on whose behalf failures are reported; null or empty: no reports
    bool firstDone;           // set by the first assignment

    // Checks one step. Returns S_OK when `value` is not negative and `ret`
    // is 0, else reports the step (when `functionName` is set) and returns
    // E_FAIL. A `ret` set before the first assignment counts for that first
    // assignment only; on later assignments it is reset to 0 first.
    HRESULT operator=(HRESULT value) noexcept;
};

// The system's message text for `code` without its trailing line end; for a
// code without one "IDispatch error #N" (N = code - 0x80040200, for codes in
// 0x80040201..0x8004FFFF) or "Unknown error 0x<code>".
CString HResultText(HRESULT code);
