// refproject: an in-process reference implementation of the host's project
// interfaces, for tests and the command-line tool.
//
// RefProject is one project: its objects (GUID and name), temporary object
// sets with handles, the project-wide settings object with the global
// compiler switch text, flag bits per object and group, and a project
// storage of named in-memory streams. It answers IMC_Project,
// IMC_ProjectNavigate, IMC_ProjectObjectAccess, IMC_ObjectFlags,
// IMC_ProjectStorage, IMC_StorageSync and IMC_StorageElements.
// RefPOEServer answers IMC_POEInterface with the parameter lists it was
// given.
//
// Beside the interfaces, both classes have a C++ side for the host program:
// set up the content, inspect it, count calls and make chosen calls fail.
// They lock nothing: use them on one thread.
//
// Return codes of the project (the low 16 bits carry the code):
//   0 success                      5 object not a member of the set
//   1 no set with that handle      6 access mode not known
//   2 no object with that GUID     7 object not in an open set (GetObjectByID)
//   3 set not open                 8 argument out of range
//   4 object already in the set (AddToObjectSet)
//
// Object sets: CreateObjectSet hands out handles from 1 upwards, never
// reused. A set must be opened before objects are added, removed or saved;
// only objects of the project can be added. GetObjectByID delivers an object
// only when it is a member of an open set. Stream operations take
// MC_STREAM_PROJECT and MC_STREAM_READWRITE and nothing else (E_INVALIDARG);
// Synchronize takes MC_SYNC_STREAMS, RemoveElement MC_ELEMENT_STREAM.
#pragma once

#include "IMC_POEInterface.h"
#include "IMC_Project.h"
#include "IMC_ProjectStorage.h"

#include "winplat/com.h"
#include "winplat/guid.h"
#include "winplat/stream.h"
#include "winplat/types.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace refproject {

inline constexpr ULONG RC_OK = 0;
inline constexpr ULONG RC_UNKNOWN_SET = 1;
inline constexpr ULONG RC_UNKNOWN_OBJECT = 2;
inline constexpr ULONG RC_SET_NOT_OPEN = 3;
inline constexpr ULONG RC_ALREADY_IN_SET = 4;
inline constexpr ULONG RC_NOT_A_MEMBER = 5;
inline constexpr ULONG RC_BAD_MODE = 6;
inline constexpr ULONG RC_OBJECT_NOT_IN_SET = 7;
inline constexpr ULONG RC_BAD_ARGUMENT = 8;

// {F1EE24F5-75C7-4B80-AA05-EF660925B6F4}: an empty RefProject.
inline constexpr CLSID CLSID_RefProject =
    winplat::GuidLiteral("{F1EE24F5-75C7-4B80-AA05-EF660925B6F4}");
// {3669BF2C-3A05-4E12-8D6E-E57B77D28BD1}: a RefPOEServer without POEs.
inline constexpr CLSID CLSID_RefPOEServer =
    winplat::GuidLiteral("{3669BF2C-3A05-4E12-8D6E-E57B77D28BD1}");

// Registers both classes with the process's class registry (once; later
// calls only count), so that CoCreateInstance makes them.
HRESULT RegisterClasses();
// Undoes one RegisterClasses; the registrations go with the last one.
HRESULT RevokeClasses();

// The interface operations, for counting calls and making them fail.
enum class Op {
    CreateObjectSet,
    DestroyObjectSet,
    OpenObjectSet,
    ReopenObjectSet,
    SaveObjectSet,
    AddToObjectSet,
    RemoveFromObjectSet,
    RemoveAllFromObjectSet,
    GetObjectSetMembers,
    GetObjectByID,
    GetObjectByIdentifier,
    GetGlobalSwitches,
    ChangeFlagBits,
    GetFlagBits,
    OpenProjectStream,
    CreateProjectStream,
    Synchronize,
    RemoveElement,
    GetPOEParameters,
};
inline constexpr int kOpCount = static_cast<int>(Op::GetPOEParameters) + 1;
const char* OpName(Op op);

// Counts calls and holds the failures set up for them.
class CallRecorder {
public:
    // The number of calls of `op` so far.
    int Calls(Op op) const { return calls_[static_cast<int>(op)]; }
    // Every call in order: the operation's name, and for Synchronize its
    // argument ("Synchronize(2)").
    const std::vector<std::string>& CallLog() const { return log_; }
    void ResetCalls();

    // After `after` further calls of `op` that work, the next `times` calls
    // (every call for -1) do nothing and give `hr` and, where the operation
    // has one, the return code `ret`; their out values are null or 0.
    void FailOn(Op op, HRESULT hr, ULONG ret = RC_OK, int times = 1, int after = 0);
    void ClearFailures();

    // For the implementations: counts the call and tells whether it is to
    // fail (and how).
    struct Failure {
        HRESULT hr;
        ULONG ret;
    };
    std::optional<Failure> Enter(Op op, const std::string& logEntry = {});

private:
    int calls_[kOpCount] = {};
    std::vector<std::string> log_;
    struct Planned {
        Failure failure;
        int times;
        int after;
    };
    std::map<int, Planned> failures_;
};

struct ProjectState; // shared by the project and the objects it hands out

class RefProject final
    : public winplat::ComObject<IMC_Project, IMC_ProjectNavigate, IMC_ProjectObjectAccess,
                                IMC_ObjectFlags, IMC_ProjectStorage, IMC_StorageSync,
                                IMC_StorageElements> {
public:
    RefProject();

    static winplat::ComPtr<RefProject> Create() { return winplat::MakeComObject<RefProject>(); }

    // --- content -----------------------------------------------------------
    // Adds a project object (replacing the name of one that exists).
    void AddObject(const GUID& object, const std::string& name);
    bool HasObject(const GUID& object) const;
    // The global compiler switch text of the settings object.
    void SetGlobalSwitchText(const std::string& text);
    const std::string& GlobalSwitchText() const;

    // --- object sets -------------------------------------------------------
    // Handles of the sets that exist, ascending.
    std::vector<LONG> SetHandles() const;
    // The members of a set in the order they were added; nullopt when the
    // set does not exist.
    std::optional<std::vector<GUID>> Members(LONG handle) const;
    bool IsOpen(LONG handle) const;
    // The mode of the last open, reopen or save; nullopt for an unknown set.
    std::optional<ESAccessMode> Mode(LONG handle) const;
    // How often a set was saved.
    int Saves(LONG handle) const;

    // --- flag bits ---------------------------------------------------------
    ULONG FlagBits(const GUID& object, LONG group) const;
    void SetFlagBits(const GUID& object, LONG group, ULONG bits);

    // --- storage -----------------------------------------------------------
    bool HasStream(const std::string& name) const;
    // The bytes of a stream; nullopt when there is none.
    std::optional<std::string> StreamContent(const std::string& name) const;
    // Creates or replaces a stream with `bytes`.
    void SetStreamContent(const std::string& name, const std::string& bytes);
    // Calls of Synchronize with the argument `what`.
    int SyncCalls(LONG what) const;

    // --- calls -------------------------------------------------------------
    CallRecorder& Recorder();
    const CallRecorder& Recorder() const;
    // QueryInterface answers E_NOINTERFACE for `iid` from now on.
    void HideInterface(REFIID iid);

    // --- COM ---------------------------------------------------------------
    HRESULT QueryInterface(REFIID riid, void** object) override;

    // IMC_Project
    HRESULT CreateObjectSet(LONG* handle) override;
    HRESULT DestroyObjectSet(LONG handle, ULONG* ret) override;
    HRESULT OpenObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) override;
    HRESULT ReopenObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) override;
    HRESULT SaveObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) override;
    HRESULT AddToObjectSet(LONG handle, GUID object, ULONG* ret) override;
    HRESULT RemoveFromObjectSet(LONG handle, GUID object, ULONG* ret) override;
    HRESULT RemoveAllFromObjectSet(LONG handle, ULONG* ret) override;
    // IMC_ProjectNavigate
    HRESULT GetObjectSetMembers(LONG handle, ULONG* count, GUID** objects, ULONG* ret) override;
    HRESULT GetObjectByID(GUID object, IMC_Ident** ident, ULONG* ret) override;
    // IMC_ProjectObjectAccess
    HRESULT GetObjectByIdentifier(GUID object, IUnknown** found, ULONG* ret) override;
    // IMC_ObjectFlags
    HRESULT ChangeFlagBits(GUID object, LONG group, ULONG mask, LONG change, ULONG* ret) override;
    HRESULT GetFlagBits(GUID object, LONG group, ULONG* bits, ULONG* ret) override;
    // IMC_ProjectStorage
    HRESULT OpenProjectStream(const char* name, IStream** stream, LONG location,
                              LONG access) override;
    HRESULT CreateProjectStream(const char* name, IStream** stream, LONG location,
                                LONG access) override;
    // IMC_StorageSync
    HRESULT Synchronize(LONG what) override;
    // IMC_StorageElements
    HRESULT RemoveElement(BSTR name, LONG kind) override;

    // Slots the library does not call (E_NOTIMPL); one override serves
    // every interface with a placeholder at that position.
#define REFPROJECT_RESERVED(n)                                                                     \
    HRESULT Reserved##n() override {                                                               \
        return E_NOTIMPL;                                                                          \
    }
    REFPROJECT_RESERVED(4)
    REFPROJECT_RESERVED(5)
    REFPROJECT_RESERVED(6)
    REFPROJECT_RESERVED(7)
    REFPROJECT_RESERVED(8)
    REFPROJECT_RESERVED(9)
    REFPROJECT_RESERVED(10)
    REFPROJECT_RESERVED(11)
    REFPROJECT_RESERVED(12)
    REFPROJECT_RESERVED(13)
    REFPROJECT_RESERVED(14)
    REFPROJECT_RESERVED(15)
    REFPROJECT_RESERVED(16)
    REFPROJECT_RESERVED(17)
    REFPROJECT_RESERVED(18)
    REFPROJECT_RESERVED(19)
    REFPROJECT_RESERVED(20)
    REFPROJECT_RESERVED(21)
    REFPROJECT_RESERVED(22)
    REFPROJECT_RESERVED(23)
    REFPROJECT_RESERVED(24)
    REFPROJECT_RESERVED(25)
    REFPROJECT_RESERVED(26)
    REFPROJECT_RESERVED(27)
    REFPROJECT_RESERVED(28)
    REFPROJECT_RESERVED(29)
    REFPROJECT_RESERVED(30)
    REFPROJECT_RESERVED(31)
    REFPROJECT_RESERVED(32)
    REFPROJECT_RESERVED(33)
    REFPROJECT_RESERVED(34)
    REFPROJECT_RESERVED(35)
    REFPROJECT_RESERVED(36)
    REFPROJECT_RESERVED(37)
    REFPROJECT_RESERVED(38)
    REFPROJECT_RESERVED(39)
    REFPROJECT_RESERVED(40)
    REFPROJECT_RESERVED(41)
#undef REFPROJECT_RESERVED

private:
    ~RefProject() override;

    std::shared_ptr<ProjectState> state_;
    std::vector<IID> hidden_;
};

// One parameter of a POE as the host program describes it.
struct POEParameter {
    std::string name; // empty for a return value named by its type only
    std::string type;
    std::string initial; // empty when there is no initial value
    LONG kind = 0;       // POE_PARAM_OUTPUT for outputs and the return value
};

// `kind` values the reference host gives inputs and in-out parameters.
inline constexpr LONG POE_PARAM_INPUT = 0x0001;
inline constexpr LONG POE_PARAM_INOUT = 0x0002;

class RefPOEServer final : public winplat::ComObject<IMC_POEInterface> {
public:
    static winplat::ComPtr<RefPOEServer> Create() { return winplat::MakeComObject<RefPOEServer>(); }

    // Adds or replaces the POE `name` with its parameters in order.
    void AddPOE(const std::string& name, std::vector<POEParameter> parameters);
    // Hand out null instead of empty texts (both must read as empty).
    void SetNullForEmpty(bool on) { nullForEmpty_ = on; }

    CallRecorder& Recorder() { return recorder_; }
    const CallRecorder& Recorder() const { return recorder_; }

    // IMC_POEInterface: return code 2 for an unknown POE.
    HRESULT GetPOEParameters(const char* name, ULONG* count, S_POEParameter** params,
                             ULONG* ret) override;
    HRESULT Reserved4() override { return E_NOTIMPL; }

private:
    std::map<std::string, std::vector<POEParameter>> poes_;
    bool nullForEmpty_ = false;
    CallRecorder recorder_;
};

} // namespace refproject
