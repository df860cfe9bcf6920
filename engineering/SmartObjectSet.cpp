// CSmartObjectSet: a caller's temporary set of project objects.
//
// Every project call gives an HRESULT and a return code; the return code
// variable is set to 0xFFFF before each call, so that a host that does not
// write it is not taken for successful.
#include "CSmartObjectSet.h"

#include "ekmtrace.h"

#include "winplat/com.h"

#include <cstring>

namespace {

// Marks a wrapper with no open set; every method that talks to the project checks accessHandle
// against it first.
constexpr LONG kNoSet = -1;
constexpr ULONG kNoReturnCode = 0xFFFF;
// Return codes of the project, compared in their low 16 bits.
constexpr ULONG kAlreadyInSet = 4;
// The low-word code from GetObjectByID for an object that is not yet in this set; GetObjectByID
// then adds the object and asks again.
constexpr ULONG kObjectNotInSet = 7;

// Compares only the low 16 bits, so a code such as 0x00010004 still matches kAlreadyInSet (4).
bool LowWordIs(ULONG code, ULONG value) {
    return (code & 0xFFFF) == value;
}

// A null project or a failed query gives an empty pointer, and every caller treats that as
// failure.
winplat::ComPtr<IMC_ProjectNavigate> Navigation(IMC_Project* project) {
    winplat::ComPtr<IMC_ProjectNavigate> navigate;
    if (project)
        project->QueryInterface(IID_IMC_ProjectNavigate, navigate.ReleaseAndGetVoidAddress());
    return navigate;
}

} // namespace

CSmartObjectSet::CSmartObjectSet(ESAccessMode mode)
    : project(nullptr), accessHandle(kNoSet), accessMode(mode) {}

// Starts empty, so that operator= finds no handle to close and no project to release.
CSmartObjectSet::CSmartObjectSet(const CSmartObjectSet& source)
    : project(nullptr), accessHandle(kNoSet), accessMode(static_cast<ESAccessMode>(0)) {
    *this = source;
}

// A copy never shares the source's set: it gets a new set in the same project, and the source's
// members are added to it one by one.
CSmartObjectSet& CSmartObjectSet::operator=(const CSmartObjectSet& source) {
    EKMTRACE_RECORD(trace, "CSmartObjectSet::operator =");
    if (this == &source)
        return *this;

    // The set this wrapper had is closed the way the destructor closes it,
    // so that it is not left behind in the project.
    if (accessHandle != kNoSet) {
        RemoveAllFromObjectSet();
        DestroyObjectSet();
    }
    accessMode = source.accessMode;
    accessHandle = kNoSet;

    // With no open set in the source, only the project reference is shared; AddRef before Release
    // keeps the object alive when both wrappers already hold the same project.
    if (source.accessHandle == kNoSet) {
        if (source.project)
            source.project->AddRef();
        if (project)
            project->Release();
        project = source.project;
        return *this;
    }

    // The new set is opened with the source's access mode, because accessMode was copied just
    // above.
    SetProject(source.project);

    winplat::ComPtr<IMC_ProjectNavigate> navigate = Navigation(project);
    if (!navigate) {
        EKMTRACE(trace, 4, "Can't get interface for project navigate");
        return *this;
    }
    ULONG count = 0;
    GUID* members = nullptr;
    ULONG ret = kNoReturnCode;
    // The member array comes back in memory the caller owns; CoTaskMemFree below frees it on both
    // paths, also when it is null.
    const HRESULT hr = navigate->GetObjectSetMembers(source.accessHandle, &count, &members, &ret);
    if (FAILED(hr) || ret != 0) {
        EKMTRACE(trace, 4, "Can't copy object set");
    } else if (members) {
        // ret is null here, so a member that fails to join is neither reported nor retried.
        for (ULONG i = 0; i < count; ++i)
            AddToObjectSet(members[i], nullptr);
    }
    CoTaskMemFree(members);
    return *this;
}

// The set is emptied and destroyed while the project reference is still held; only then is the
// reference dropped.
CSmartObjectSet::~CSmartObjectSet() {
    RemoveAllFromObjectSet();
    DestroyObjectSet();
    if (project)
        project->Release();
    project = nullptr;
}

HRESULT CSmartObjectSet::SetProject(IMC_Project* newProject) {
    EKMTRACE_RECORD(trace, "CSmartObjectSet::SetProject");
    // Any earlier set is destroyed in the old project before the pointer changes.
    if (accessHandle != kNoSet) {
        if (project) {
            ULONG ret = kNoReturnCode;
            project->DestroyObjectSet(accessHandle, &ret);
        }
        accessHandle = kNoSet;
    }

    // A null newProject leaves the wrapper with no project and no set, and still returns S_OK.
    if (newProject)
        newProject->AddRef();
    if (project)
        project->Release();
    project = newProject;
    if (!project)
        return S_OK;

    LONG handle = kNoSet;
    HRESULT hr = project->CreateObjectSet(&handle);
    if (SUCCEEDED(hr)) {
        ULONG ret = kNoReturnCode;
        hr = project->OpenObjectSet(handle, accessMode, &ret);
        if (SUCCEEDED(hr) && ret == 0) {
            accessHandle = handle;
            return S_OK;
        }
        // A set that could be created but not opened is of no use to
        // anyone: it goes again rather than stay in the project.
        ret = kNoReturnCode;
        project->DestroyObjectSet(handle, &ret);
    }
    accessHandle = kNoSet;
    EKMTRACE(trace, 4, "Could not create object set.");
    return E_FAIL;
}

IMC_Project* CSmartObjectSet::GetProject() const {
    return project;
}

LONG CSmartObjectSet::GetAccessHandle() {
    return accessHandle;
}

HRESULT CSmartObjectSet::AddToObjectSet(GUID object, ULONG* ret) {
    if (accessHandle == kNoSet || !project) {
        if (ret)
            *ret = kNoReturnCode;
        return E_FAIL;
    }
    ULONG code = kNoReturnCode;
    const HRESULT hr = project->AddToObjectSet(accessHandle, object, &code);
    // An object that is already a member counts as added: S_OK with code 4 gives *ret = 0 and
    // S_OK.
    if (hr == S_OK && (code == 0 || LowWordIs(code, kAlreadyInSet))) {
        if (ret)
            *ret = 0;
        return S_OK;
    }
    // With a ret pointer the caller gets the raw code and the HRESULT unchanged; without one, a
    // nonzero code turns into E_FAIL even when hr succeeded.
    if (ret) {
        *ret = code;
        return hr;
    }
    return code != 0 ? E_FAIL : hr;
}

HRESULT CSmartObjectSet::RemoveFromObjectSet(GUID object) {
    if (accessHandle == kNoSet || !project)
        return E_FAIL;
    ULONG ret = kNoReturnCode;
    const HRESULT hr = project->RemoveFromObjectSet(accessHandle, object, &ret);
    // Any nonzero return code, including an untouched 0xFFFF, overrides hr with E_FAIL.
    return ret == 0 ? hr : E_FAIL;
}

HRESULT CSmartObjectSet::RemoveAllFromObjectSet() {
    if (accessHandle == kNoSet || !project)
        return E_FAIL;
    ULONG ret = kNoReturnCode;
    const HRESULT hr = project->RemoveAllFromObjectSet(accessHandle, &ret);
    return ret == 0 ? hr : E_FAIL;
}

// Returns 1 when a member matches the GUID byte for byte, and 0 when none does or when the
// interface or the member list cannot be had.
int CSmartObjectSet::CheckObjectInSet(GUID object) {
    winplat::ComPtr<IMC_ProjectNavigate> navigate = Navigation(project);
    if (!navigate)
        return 0;
    ULONG count = 0;
    GUID* members = nullptr;
    ULONG ret = kNoReturnCode;
    const HRESULT hr = navigate->GetObjectSetMembers(accessHandle, &count, &members, &ret);
    int found = 0;
    if (SUCCEEDED(hr) && ret == 0 && members) {
        for (ULONG i = 0; i < count; ++i) {
            if (std::memcmp(&members[i], &object, sizeof(GUID)) == 0) {
                found = 1;
                break;
            }
        }
    }
    CoTaskMemFree(members);
    return found;
}

// On each failure path the handed-out object is released and *ident is null; when ret is null the
// return code goes to a local.
HRESULT CSmartObjectSet::GetObjectByID(GUID object, IMC_Ident** ident, ULONG* ret) {
    EKMTRACE_RECORD(trace, "CSmartObjectSet::GetObjectByID");
    if (!ident)
        return E_POINTER;
    *ident = nullptr;
    ULONG localRet = kNoReturnCode;
    if (!ret)
        ret = &localRet;

    winplat::ComPtr<IMC_ProjectNavigate> navigate = Navigation(project);
    if (!navigate)
        return E_FAIL;

    // An object handed out with a result that is not used goes back.
    auto discard = [ident](HRESULT hr) {
        // Releases only when the call succeeded and actually handed back an object.
        if (SUCCEEDED(hr) && *ident)
            (*ident)->Release();
        *ident = nullptr;
    };

    *ret = kNoReturnCode;
    HRESULT hr = navigate->GetObjectByID(object, ident, ret);
    if (FAILED(hr)) {
        discard(hr);
        return E_FAIL;
    }
    if (*ret == 0)
        return S_OK;
    // An object that exists but is not in the set is added, and the lookup is repeated once; the
    // second call's result is returned as it is.
    if (LowWordIs(*ret, kObjectNotInSet)) {
        discard(hr);
        EKMTRACE(trace, 3, "Object not in set! For this time *I* will do it");
        const HRESULT added = AddToObjectSet(object, ret);
        if (SUCCEEDED(added) && *ret == 0) {
            *ret = kNoReturnCode;
            return navigate->GetObjectByID(object, ident, ret);
        }
        return E_FAIL;
    }
    discard(hr);
    return E_FAIL;
}

HRESULT CSmartObjectSet::SaveObjectSet(ESAccessMode mode) {
    EKMTRACE_RECORD(trace, "CSmartObjectSet::SaveObjectSet");
    HRESULT hr = E_FAIL;
    ULONG ret = kNoReturnCode;
    if (accessHandle != kNoSet && project) {
        hr = project->SaveObjectSet(accessHandle, mode, &ret);
        if (SUCCEEDED(hr) && ret == 0)
            return hr;
    }
    EKMTRACE(trace, 4, "hr = 0x%x, ret = 0x%x", static_cast<unsigned>(hr),
             static_cast<unsigned>(ret));
    // A nonzero code gives E_FAIL; with no set or no project, hr stays E_FAIL and ret stays
    // 0xFFFF.
    return ret != 0 ? E_FAIL : hr;
}

HRESULT CSmartObjectSet::ReopenObjectSet(ESAccessMode mode) {
    if (accessHandle == kNoSet || !project)
        return E_FAIL;
    ULONG ret = kNoReturnCode;
    const HRESULT hr = project->ReopenObjectSet(accessHandle, mode, &ret);
    return ret == 0 ? hr : E_FAIL;
}

// Returns S_OK when there is no set, so the destructor and operator= can call it unconditionally.
HRESULT CSmartObjectSet::DestroyObjectSet() {
    if (accessHandle == kNoSet)
        return S_OK;
    HRESULT hr = S_OK;
    if (project) {
        ULONG ret = kNoReturnCode;
        hr = project->DestroyObjectSet(accessHandle, &ret);
    }
    // The handle is cleared even when there is no project or the destroy fails, so the wrapper
    // never reuses it.
    accessHandle = kNoSet;
    return hr;
}
