// RefPOEServer: parameter lists of POEs, as the host's POE interface
// delivers them.
#include "refproject/refproject.h"

#include <cstring>

namespace refproject {

namespace {

// A copy in COM task memory; null for an empty text when asked to.
char* TaskText(const std::string& text, bool nullForEmpty, bool& failed) {
    // Only when null is asked for does an empty text become null; otherwise even an empty text
    // gets its own one-byte copy holding just the terminator.
    if (text.empty() && nullForEmpty)
        return nullptr;
    // The extra byte holds the terminator: "INT" takes 4 bytes.
    char* copy = static_cast<char*>(CoTaskMemAlloc(text.size() + 1));
    if (!copy) {
        // The failure is reported through the flag rather than by stopping, so the caller can
        // finish the record array and free all of it in one place.
        failed = true;
        return nullptr;
    }
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Frees the three texts of each of the `count` records, then the array; text fields that were
// never set must be null, which CoTaskMemFree accepts.
void FreeRecords(S_POEParameter* records, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        CoTaskMemFree(records[i].paramName);
        CoTaskMemFree(records[i].typeName);
        CoTaskMemFree(records[i].initialValue);
    }
    CoTaskMemFree(records);
}

} // namespace

void RefPOEServer::AddPOE(const std::string& name, std::vector<POEParameter> parameters) {
    // operator[] replaces the whole parameter list of a POE that already exists.
    poes_[name] = std::move(parameters);
}

HRESULT RefPOEServer::GetPOEParameters(const char* name, ULONG* count, S_POEParameter** params,
                                       ULONG* ret) {
    // The outputs are cleared before the planned failure, so even a failing call leaves count 0
    // and a null array.
    if (count)
        *count = 0;
    if (params)
        *params = nullptr;
    if (auto failure = recorder_.Enter(Op::GetPOEParameters)) {
        if (ret)
            *ret = failure->ret;
        return failure->hr;
    }
    if (!name || !count || !params || !ret)
        return E_POINTER;
    auto it = poes_.find(name);
    // An unknown POE is not an HRESULT error: the call succeeds with return code 2.
    if (it == poes_.end()) {
        *ret = RC_UNKNOWN_OBJECT;
        return S_OK;
    }
    const std::vector<POEParameter>& list = it->second;
    S_POEParameter* records = nullptr;
    // An empty parameter list hands out count 0 and a null array without allocating.
    if (!list.empty()) {
        records =
            static_cast<S_POEParameter*>(CoTaskMemAlloc(list.size() * sizeof(S_POEParameter)));
        if (!records)
            return E_OUTOFMEMORY;
        // Zeroing first lets FreeRecords run on a partly filled array, since fields never reached
        // stay null.
        std::memset(records, 0, list.size() * sizeof(S_POEParameter));
        bool failed = false;
        // The loop goes on after a failed copy; every copy already made is freed together below.
        for (std::size_t i = 0; i < list.size(); ++i) {
            records[i].paramName = TaskText(list[i].name, nullForEmpty_, failed);
            records[i].typeName = TaskText(list[i].type, nullForEmpty_, failed);
            records[i].initialValue = TaskText(list[i].initial, nullForEmpty_, failed);
            records[i].kind = list[i].kind;
        }
        if (failed) {
            FreeRecords(records, list.size());
            return E_OUTOFMEMORY;
        }
    }
    *count = static_cast<ULONG>(list.size());
    *params = records;
    *ret = RC_OK;
    return S_OK;
}

} // namespace refproject
