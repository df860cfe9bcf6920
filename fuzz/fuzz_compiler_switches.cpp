// Compiler switch texts on any input: read the text into the record, write
// the record back into the text, then write a record changed by the input's
// bytes. Reading never changes the text, and an update says whether it
// changed the text.
#include "wSTCompiler.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

// The integer fields in declaration order.
LONG* Field(compSwitchesT& s, int i) {
    LONG* fields[] = {&s.cAbsent, &s.noWarn, &s.allWarn, &s.listSel, &s.sOn,      &s.opcSym,
                      &s.preproc, &s.eLocal, &s.eUser,   &s.langExt, &s.progOnce, &s.scanTwice};
    if (i < 12)
        return fields[i];
    return &s.warning[i - 12];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CString text(input);
    compSwitchesT record;
    wSTCompiler::getCompilerSwitches(text, &record);
    Check(text.str() == input);

    CString updated(input);
    const int first = wSTCompiler::updateCompilerSwitches(&updated, record);
    Check(first == (updated.str() != input ? 1 : 0));

    // A record changed by the input: each field takes one of the values
    // that mean something (and one that does not).
    static const LONG kValues[] = {0, 1, 2, 255, 7};
    for (int i = 0; i < 20; ++i)
        *Field(record, i) = size ? kValues[data[i % size] % 5] : 255;
    // The definitions: the input's second half as it stands, or the
    // definitions read from it.
    CString second(input.substr(size / 2));
    if (size && (data[size - 1] & 1)) {
        record.defines = second;
    } else {
        compSwitchesT other;
        wSTCompiler::getCompilerSwitches(second, &other);
        record.defines = other.defines;
    }
    wSTCompiler::updateCompilerSwitches(&updated, record);
    const std::string once = updated.str();
    const int again = wSTCompiler::updateCompilerSwitches(&updated, record);
    Check(again == (updated.str() != once ? 1 : 0));
    return 0;
}
