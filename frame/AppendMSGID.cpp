// Message identifiers appended to texts: " (<id>:<value>)".
#include "AppendMSGID.h"
#include "ModuleState.h"

#include <cstdio>

namespace {

CString MessageIdSuffix(const char* id, LONG value) {
    char number[16];
    std::snprintf(number, sizeof number, "%d", static_cast<int>(value));
    CString suffix(" (");
    suffix += id ? id : "";
    suffix += ":";
    suffix += number;
    suffix += ")";
    return suffix;
}

} // namespace

void AppendMSGID(CString& text, const char* id, LONG value) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    text += MessageIdSuffix(id, value);
}

namespace wFunctions {

void AppendMSGID(_bstr_t& text, const char* id, LONG value) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // The whole suffix is converted before anything is appended, so a failed
    // conversion leaves the text as it was.
    const _bstr_t suffix(static_cast<const char*>(MessageIdSuffix(id, value)));
    text += suffix;
}

} // namespace wFunctions
