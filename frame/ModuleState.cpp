#include "ModuleState.h"

namespace {
// A function of this library, so that its module can be found by address.
void Anchor() {}
} // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState() {
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<const char*>(&Anchor), &s.module);
        s.name = "ridorezo6";
        return s;
    }();
    return &state;
}
