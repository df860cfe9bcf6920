// The sample symbol list of examples/symbols, built the way a host builds
// it: each symbol filled from the reference server's descriptor, placed in
// the hierarchy by its name, and written with AddComplete.
#pragma once

#include "CSymbol.h"

#include <string>

namespace symtest {

// The object (a program) that owns every symbol of the sample.
inline constexpr const char* kSampleObject = "{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}";

// The sample as an 8-bit result string. Needs the German host texts.
CString BuildSampleResultString();

// The folder of the sample files in the source tree.
std::string SampleDir();

} // namespace symtest
