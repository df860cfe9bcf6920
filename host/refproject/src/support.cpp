// Call counting, planned failures and class registration of the reference
// project host.
#include "refproject/refproject.h"

namespace refproject {

// Enter logs this name whenever the caller passes an empty log entry; "?" is returned for an Op
// value outside the listed cases.
const char* OpName(Op op) {
    switch (op) {
    case Op::CreateObjectSet:
        return "CreateObjectSet";
    case Op::DestroyObjectSet:
        return "DestroyObjectSet";
    case Op::OpenObjectSet:
        return "OpenObjectSet";
    case Op::ReopenObjectSet:
        return "ReopenObjectSet";
    case Op::SaveObjectSet:
        return "SaveObjectSet";
    case Op::AddToObjectSet:
        return "AddToObjectSet";
    case Op::RemoveFromObjectSet:
        return "RemoveFromObjectSet";
    case Op::RemoveAllFromObjectSet:
        return "RemoveAllFromObjectSet";
    case Op::GetObjectSetMembers:
        return "GetObjectSetMembers";
    case Op::GetObjectByID:
        return "GetObjectByID";
    case Op::GetObjectByIdentifier:
        return "GetObjectByIdentifier";
    case Op::GetGlobalSwitches:
        return "GetGlobalSwitches";
    case Op::ChangeFlagBits:
        return "ChangeFlagBits";
    case Op::GetFlagBits:
        return "GetFlagBits";
    case Op::OpenProjectStream:
        return "OpenProjectStream";
    case Op::CreateProjectStream:
        return "CreateProjectStream";
    case Op::Synchronize:
        return "Synchronize";
    case Op::RemoveElement:
        return "RemoveElement";
    case Op::GetPOEParameters:
        return "GetPOEParameters";
    }
    return "?";
}

// Only the counters and the log are reset; planned failures stay in place until ClearFailures or
// FailOn with zero times.
void CallRecorder::ResetCalls() {
    for (int& c : calls_)
        c = 0;
    log_.clear();
}

// A zero count removes the plan for the op, and a negative `after` is treated as 0. For example,
// FailOn(op, hr, ret, 2, 1) lets the next call pass, fails the two calls after it, and then drops
// the plan.
void CallRecorder::FailOn(Op op, HRESULT hr, ULONG ret, int times, int after) {
    if (times == 0) {
        failures_.erase(static_cast<int>(op));
        return;
    }
    failures_[static_cast<int>(op)] = Planned{Failure{hr, ret}, times, after > 0 ? after : 0};
}

void CallRecorder::ClearFailures() {
    failures_.clear();
}

// Every call is counted and logged before the plan is consulted, so failed calls show up in the
// counts and the log too.
std::optional<CallRecorder::Failure> CallRecorder::Enter(Op op, const std::string& logEntry) {
    ++calls_[static_cast<int>(op)];
    log_.push_back(logEntry.empty() ? OpName(op) : logEntry);
    auto it = failures_.find(static_cast<int>(op));
    if (it == failures_.end())
        return std::nullopt;
    if (it->second.after > 0) {
        --it->second.after;
        return std::nullopt;
    }
    const Failure failure = it->second.failure;
    // The plan is erased only when a positive count reaches zero; a negative `times` is never
    // decremented, so that op keeps failing on every call.
    if (it->second.times > 0 && --it->second.times == 0)
        failures_.erase(it);
    return failure;
}

namespace {

// `count` is how many RegisterClasses calls are not yet matched by RevokeClasses; the cookies are
// valid only while it is above zero.
struct Registration {
    int count = 0;
    DWORD projectCookie = 0;
    DWORD poeCookie = 0;
};

// A function-local static, so the state is created on first use and shared by every register and
// revoke call.
Registration& Registered() {
    static Registration registration;
    return registration;
}

} // namespace

// Only the first call registers the two factories; later calls just raise the count and return
// S_OK.
HRESULT RegisterClasses() {
    Registration& r = Registered();
    if (r.count > 0) {
        ++r.count;
        return S_OK;
    }
    auto projectFactory = winplat::MakeComObject<winplat::ClassFactory<RefProject>>();
    auto poeFactory = winplat::MakeComObject<winplat::ClassFactory<RefPOEServer>>();
    HRESULT hr = CoRegisterClassObject(CLSID_RefProject, projectFactory.Get(), CLSCTX_INPROC_SERVER,
                                       REGCLS_MULTIPLEUSE, &r.projectCookie);
    if (FAILED(hr))
        return hr;
    hr = CoRegisterClassObject(CLSID_RefPOEServer, poeFactory.Get(), CLSCTX_INPROC_SERVER,
                               REGCLS_MULTIPLEUSE, &r.poeCookie);
    // If the second registration fails, the first is revoked so nothing stays half registered;
    // `count` stays 0, so the next call tries both again.
    if (FAILED(hr)) {
        CoRevokeClassObject(r.projectCookie);
        r.projectCookie = 0;
        return hr;
    }
    r.count = 1;
    return S_OK;
}

// Returns S_FALSE when nothing is registered; only the call that brings the count to zero revokes
// the factories.
HRESULT RevokeClasses() {
    Registration& r = Registered();
    if (r.count == 0)
        return S_FALSE;
    if (--r.count > 0)
        return S_OK;
    CoRevokeClassObject(r.poeCookie);
    CoRevokeClassObject(r.projectCookie);
    r.poeCookie = r.projectCookie = 0;
    return S_OK;
}

} // namespace refproject
