// RefProject: the reference project with its object sets, objects, settings
// object, flag bits and storage.
#include "refproject/refproject.h"

#include "state.h"

#include "winplat/codepage.h"
#include "winplat/oleauto.h"

#include <algorithm>
#include <cstring>

namespace refproject {

namespace {

// Only these three modes are accepted; open, reopen and save answer any other value with
// RC_BAD_MODE.
bool ValidMode(ESAccessMode mode) {
    return mode == ES_ACCESS_READ || mode == ES_ACCESS_READWRITE || mode == ES_ACCESS_EXCLUSIVE;
}

// Compares all bytes of the two GUIDs; used for every member lookup in a set's vector.
bool SameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

// A project object as handed out by navigation and object access.
class RefIdent final : public winplat::ComObject<IMC_Ident> {
public:
    // Holds only the GUID, not the project state, so it keeps answering that GUID whatever later
    // happens to the project.
    explicit RefIdent(const GUID& id) : id_(id) {}
    HRESULT GetIdent(GUID* object) override {
        if (!object)
            return E_POINTER;
        *object = id_;
        return S_OK;
    }

private:
    GUID id_;
};

// The project-wide settings object.
class RefSettingsObject final : public winplat::ComObject<IMC_Ident, IMC_CompileSettings> {
public:
    // Shares the project state, so GetGlobalSwitches reads the text as it is at call time and its
    // calls are counted in the project's recorder.
    explicit RefSettingsObject(std::shared_ptr<ProjectState> state) : state_(std::move(state)) {}

    HRESULT GetIdent(GUID* object) override {
        if (!object)
            return E_POINTER;
        *object = GUID_ProjectSettingsObject;
        return S_OK;
    }
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT GetGlobalSwitches(char** text, ULONG* ret) override {
        if (text)
            *text = nullptr;
        // A planned failure leaves *text null, because it was cleared before the check.
        if (auto failure = state_->recorder.Enter(Op::GetGlobalSwitches)) {
            if (ret)
                *ret = failure->ret;
            return failure->hr;
        }
        if (!text || !ret)
            return E_POINTER;
        const std::string& value = state_->globalSwitches;
        // The caller owns the copy in task memory; an empty switch text still gives a one-byte
        // block holding only the terminator.
        char* copy = static_cast<char*>(CoTaskMemAlloc(value.size() + 1));
        if (!copy)
            return E_OUTOFMEMORY;
        std::memcpy(copy, value.c_str(), value.size() + 1);
        *text = copy;
        *ret = RC_OK;
        return S_OK;
    }

private:
    std::shared_ptr<ProjectState> state_;
};

// Runs the planned failure of `op`, if any: sets the return code and gives
// the HRESULT to return.
std::optional<HRESULT> Planned(ProjectState& state, Op op, ULONG* ret,
                               const std::string& logEntry = {}) {
    // Enter counts the call and logs `logEntry`, whether or not a failure is planned.
    if (auto failure = state.recorder.Enter(op, logEntry)) {
        if (ret)
            *ret = failure->ret;
        return failure->hr;
    }
    return std::nullopt;
}

} // namespace

RefProject::RefProject() : state_(std::make_shared<ProjectState>()) {
    // The settings object is present from construction, so every project can add it to sets, flag
    // it and find it through GetObjectByIdentifier.
    state_->objects[GUID_ProjectSettingsObject] = "Project settings";
}

RefProject::~RefProject() = default;

// --- the host program's side -------------------------------------------------

void RefProject::AddObject(const GUID& object, const std::string& name) {
    // operator[] keeps one entry per GUID; a second add only renames it.
    state_->objects[object] = name;
}

bool RefProject::HasObject(const GUID& object) const {
    return state_->objects.count(object) != 0;
}

void RefProject::SetGlobalSwitchText(const std::string& text) {
    state_->globalSwitches = text;
}

const std::string& RefProject::GlobalSwitchText() const {
    return state_->globalSwitches;
}

std::vector<LONG> RefProject::SetHandles() const {
    std::vector<LONG> handles;
    for (const auto& entry : state_->sets)
        handles.push_back(entry.first);
    return handles;
}

std::optional<std::vector<GUID>> RefProject::Members(LONG handle) const {
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end())
        return std::nullopt;
    // Returns a copy of the member list in the order the members were added.
    return it->second.members;
}

bool RefProject::IsOpen(LONG handle) const {
    auto it = state_->sets.find(handle);
    return it != state_->sets.end() && it->second.open;
}

std::optional<ESAccessMode> RefProject::Mode(LONG handle) const {
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end())
        return std::nullopt;
    return it->second.mode;
}

int RefProject::Saves(LONG handle) const {
    auto it = state_->sets.find(handle);
    // An unknown handle and a set never saved both give 0.
    return it == state_->sets.end() ? 0 : it->second.saves;
}

ULONG RefProject::FlagBits(const GUID& object, LONG group) const {
    auto it = state_->flags.find(FlagKey{object, group});
    // A pair never set reads as 0; unlike GetFlagBits, this does not check that the object exists.
    return it == state_->flags.end() ? 0 : it->second;
}

void RefProject::SetFlagBits(const GUID& object, LONG group, ULONG bits) {
    // Takes any GUID and group, even ones ChangeFlagBits would reject.
    state_->flags[FlagKey{object, group}] = bits;
}

bool RefProject::HasStream(const std::string& name) const {
    return state_->streams.count(name) != 0;
}

std::optional<std::string> RefProject::StreamContent(const std::string& name) const {
    auto it = state_->streams.find(name);
    if (it == state_->streams.end())
        return std::nullopt;
    HGLOBAL block = nullptr;
    // The bytes are read from the stream's memory block rather than through the stream, so no seek
    // pointer moves.
    if (FAILED(GetHGlobalFromStream(it->second.Get(), &block)))
        return std::nullopt;
    const SIZE_T size = GlobalSize(block);
    std::string bytes;
    // An empty block gives an empty string without locking.
    if (size > 0) {
        const char* data = static_cast<const char*>(GlobalLock(block));
        // A block that cannot be locked is reported like a missing stream.
        if (!data)
            return std::nullopt;
        bytes.assign(data, size);
        GlobalUnlock(block);
    }
    return bytes;
}

void RefProject::SetStreamContent(const std::string& name, const std::string& bytes) {
    winplat::ComPtr<IStream> stream;
    // If the stream cannot be made, the storage stays as it was and nothing is reported.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, stream.ReleaseAndGetAddressOf())))
        return;
    ULONG written = 0;
    if (!bytes.empty())
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    // Replaces any stream of that name; the name exists afterwards even for empty `bytes`.
    state_->streams[name] = stream;
}

int RefProject::SyncCalls(LONG what) const {
    auto it = state_->syncCalls.find(what);
    return it == state_->syncCalls.end() ? 0 : it->second;
}

CallRecorder& RefProject::Recorder() {
    return state_->recorder;
}

const CallRecorder& RefProject::Recorder() const {
    return state_->recorder;
}

void RefProject::HideInterface(REFIID iid) {
    // Hidden interfaces stay hidden; nothing removes an entry.
    hidden_.push_back(iid);
}

HRESULT RefProject::QueryInterface(REFIID riid, void** object) {
    // The hidden list is checked before the base lookup, so a hidden IID is refused even though
    // the class implements it.
    for (const IID& iid : hidden_) {
        if (IsEqualGUID(iid, riid)) {
            if (object)
                *object = nullptr;
            return E_NOINTERFACE;
        }
    }
    return ComObject::QueryInterface(riid, object);
}

// --- IMC_Project ---------------------------------------------------------------

HRESULT RefProject::CreateObjectSet(LONG* handle) {
    // -1 is what the caller sees on every failing path.
    if (handle)
        *handle = -1;
    // CreateObjectSet has no return code, so a planned `ret` is dropped.
    if (auto hr = Planned(*state_, Op::CreateObjectSet, nullptr))
        return *hr;
    if (!handle)
        return E_POINTER;
    // Handles only count up: create, create, destroy 2, create gives 3.
    const LONG created = state_->nextHandle++;
    // The new set starts with ObjectSet's defaults and no members.
    state_->sets[created] = ObjectSet{};
    *handle = created;
    return S_OK;
}

HRESULT RefProject::DestroyObjectSet(LONG handle, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::DestroyObjectSet, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    *ret = state_->sets.erase(handle) ? RC_OK : RC_UNKNOWN_SET;
    return S_OK;
}

HRESULT RefProject::OpenObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::OpenObjectSet, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    // The unknown set is checked first: a bad mode on an unknown handle gives 1, not 6.
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end()) {
        *ret = RC_UNKNOWN_SET;
    } else if (!ValidMode(mode)) {
        *ret = RC_BAD_MODE;
    } else {
        // Opening an open set again is no error; it only takes the new mode.
        it->second.open = true;
        it->second.mode = mode;
        *ret = RC_OK;
    }
    return S_OK;
}

HRESULT RefProject::ReopenObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::ReopenObjectSet, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    auto it = state_->sets.find(handle);
    // Unlike OpenObjectSet, the set must already be open; the checks run in the order unknown set,
    // not open, bad mode.
    if (it == state_->sets.end()) {
        *ret = RC_UNKNOWN_SET;
    } else if (!it->second.open) {
        *ret = RC_SET_NOT_OPEN;
    } else if (!ValidMode(mode)) {
        *ret = RC_BAD_MODE;
    } else {
        it->second.mode = mode;
        *ret = RC_OK;
    }
    return S_OK;
}

HRESULT RefProject::SaveObjectSet(LONG handle, ESAccessMode mode, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::SaveObjectSet, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end()) {
        *ret = RC_UNKNOWN_SET;
    } else if (!it->second.open) {
        *ret = RC_SET_NOT_OPEN;
    } else if (!ValidMode(mode)) {
        *ret = RC_BAD_MODE;
    } else {
        // Saving also records the mode, which Mode() then reports.
        it->second.mode = mode;
        // Counts successful saves only; failed checks leave the count alone.
        ++it->second.saves;
        *ret = RC_OK;
    }
    return S_OK;
}

HRESULT RefProject::AddToObjectSet(LONG handle, GUID object, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::AddToObjectSet, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end()) {
        *ret = RC_UNKNOWN_SET;
        return S_OK;
    }
    ObjectSet& set = it->second;
    // The checks come in this order: adding an unknown GUID to a closed set gives 3, not 2.
    if (!set.open) {
        *ret = RC_SET_NOT_OPEN;
    } else if (!state_->objects.count(object)) {
        *ret = RC_UNKNOWN_OBJECT;
    } else if (std::any_of(set.members.begin(), set.members.end(),
                           [&](const GUID& m) { return SameGuid(m, object); })) {
        *ret = RC_ALREADY_IN_SET;
    } else {
        // Appending keeps the order of adding, which Members and GetObjectSetMembers report.
        set.members.push_back(object);
        *ret = RC_OK;
    }
    return S_OK;
}

HRESULT RefProject::RemoveFromObjectSet(LONG handle, GUID object, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::RemoveFromObjectSet, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end()) {
        *ret = RC_UNKNOWN_SET;
        return S_OK;
    }
    ObjectSet& set = it->second;
    // The member is searched for before the open check, but a closed set still answers
    // RC_SET_NOT_OPEN before RC_NOT_A_MEMBER.
    auto member = std::find_if(set.members.begin(), set.members.end(),
                               [&](const GUID& m) { return SameGuid(m, object); });
    if (!set.open) {
        *ret = RC_SET_NOT_OPEN;
    } else if (member == set.members.end()) {
        *ret = RC_NOT_A_MEMBER;
    } else {
        // Removes one entry; AddToObjectSet lets no GUID in twice.
        set.members.erase(member);
        *ret = RC_OK;
    }
    return S_OK;
}

HRESULT RefProject::RemoveAllFromObjectSet(LONG handle, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::RemoveAllFromObjectSet, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end()) {
        *ret = RC_UNKNOWN_SET;
    } else if (!it->second.open) {
        *ret = RC_SET_NOT_OPEN;
    } else {
        // Members go, but the set stays open with its mode.
        it->second.members.clear();
        *ret = RC_OK;
    }
    return S_OK;
}

// --- IMC_ProjectNavigate ---------------------------------------------------------

HRESULT RefProject::GetObjectSetMembers(LONG handle, ULONG* count, GUID** objects, ULONG* ret) {
    // The outputs are cleared before the planned failure, so a failing call hands out count 0 and
    // null.
    if (count)
        *count = 0;
    if (objects)
        *objects = nullptr;
    if (auto hr = Planned(*state_, Op::GetObjectSetMembers, ret))
        return *hr;
    if (!count || !objects || !ret)
        return E_POINTER;
    auto it = state_->sets.find(handle);
    if (it == state_->sets.end()) {
        *ret = RC_UNKNOWN_SET;
        return S_OK;
    }
    const std::vector<GUID>& members = it->second.members;
    // An empty set gives count 0, a null array and RC_OK.
    if (!members.empty()) {
        GUID* array = static_cast<GUID*>(CoTaskMemAlloc(members.size() * sizeof(GUID)));
        if (!array)
            return E_OUTOFMEMORY;
        // The caller owns the array in task memory.
        std::copy(members.begin(), members.end(), array);
        *objects = array;
    }
    *count = static_cast<ULONG>(members.size());
    *ret = RC_OK;
    return S_OK;
}

HRESULT RefProject::GetObjectByID(GUID object, IMC_Ident** ident, ULONG* ret) {
    if (ident)
        *ident = nullptr;
    if (auto hr = Planned(*state_, Op::GetObjectByID, ret))
        return *hr;
    if (!ident || !ret)
        return E_POINTER;
    // Existence is checked first: a GUID that is no project object gives 2, whatever the sets
    // hold.
    if (!state_->objects.count(object)) {
        *ret = RC_UNKNOWN_OBJECT;
        return S_OK;
    }
    // Membership in any open set is enough: an object in closed set 1 and open set 2 is delivered,
    // while closed sets alone give 7.
    const bool inOpenSet =
        std::any_of(state_->sets.begin(), state_->sets.end(), [&](const auto& entry) {
            const ObjectSet& set = entry.second;
            return set.open && std::any_of(set.members.begin(), set.members.end(),
                                           [&](const GUID& m) { return SameGuid(m, object); });
        });
    if (!inOpenSet) {
        *ret = RC_OBJECT_NOT_IN_SET;
        return S_OK;
    }
    *ident = new RefIdent(object);
    *ret = RC_OK;
    return S_OK;
}

// --- IMC_ProjectObjectAccess -------------------------------------------------------

HRESULT RefProject::GetObjectByIdentifier(GUID object, IUnknown** found, ULONG* ret) {
    if (found)
        *found = nullptr;
    if (auto hr = Planned(*state_, Op::GetObjectByIdentifier, ret))
        return *hr;
    if (!found || !ret)
        return E_POINTER;
    if (!state_->objects.count(object)) {
        *ret = RC_UNKNOWN_OBJECT;
        return S_OK;
    }
    // The settings GUID gets the settings object, which also answers IMC_CompileSettings; no set
    // membership is needed here, unlike in GetObjectByID.
    if (SameGuid(object, GUID_ProjectSettingsObject))
        *found = static_cast<IMC_Ident*>(new RefSettingsObject(state_));
    else
        *found = new RefIdent(object);
    *ret = RC_OK;
    return S_OK;
}

// --- IMC_ObjectFlags -----------------------------------------------------------------

HRESULT RefProject::ChangeFlagBits(GUID object, LONG group, ULONG mask, LONG change, ULONG* ret) {
    if (auto hr = Planned(*state_, Op::ChangeFlagBits, ret))
        return *hr;
    if (!ret)
        return E_POINTER;
    // The object is checked before the arguments, so an unknown object with a bad group gives 2.
    if (!state_->objects.count(object)) {
        *ret = RC_UNKNOWN_OBJECT;
    } else if (group < 0 || (change != MC_FLAGS_SET && change != MC_FLAGS_CLEAR)) {
        *ret = RC_BAD_ARGUMENT;
    } else {
        // operator[] starts a pair not seen before at 0.
        ULONG& bits = state_->flags[FlagKey{object, group}];
        // With bits 0101 and mask 0011, SET gives 0111 and CLEAR gives 0100.
        bits = change == MC_FLAGS_SET ? (bits | mask) : (bits & ~mask);
        *ret = RC_OK;
    }
    return S_OK;
}

HRESULT RefProject::GetFlagBits(GUID object, LONG group, ULONG* bits, ULONG* ret) {
    if (bits)
        *bits = 0;
    if (auto hr = Planned(*state_, Op::GetFlagBits, ret))
        return *hr;
    if (!bits || !ret)
        return E_POINTER;
    // The same checks in the same order as ChangeFlagBits, without the `change` test.
    if (!state_->objects.count(object)) {
        *ret = RC_UNKNOWN_OBJECT;
    } else if (group < 0) {
        *ret = RC_BAD_ARGUMENT;
    } else {
        *bits = FlagBits(object, group);
        *ret = RC_OK;
    }
    return S_OK;
}

// --- IMC_ProjectStorage ----------------------------------------------------------------

namespace {

// A caller's stream on the storage's stream: its own position, at the start.
HRESULT HandOut(IStream* own, IStream** stream) {
    winplat::ComPtr<IStream> clone;
    // The clone shares the storage stream's data but has its own seek pointer, so what the caller
    // writes is seen by StreamContent.
    HRESULT hr = own->Clone(clone.ReleaseAndGetAddressOf());
    if (FAILED(hr))
        return hr;
    LARGE_INTEGER start{};
    // Clone copies the original's position, so the clone is set back to the start.
    hr = clone->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(hr))
        return hr;
    *stream = clone.Detach();
    return S_OK;
}

} // namespace

HRESULT RefProject::OpenProjectStream(const char* name, IStream** stream, LONG location,
                                      LONG access) {
    if (stream)
        *stream = nullptr;
    // The storage calls have no return code, so a planned `ret` is dropped.
    if (auto hr = Planned(*state_, Op::OpenProjectStream, nullptr))
        return *hr;
    // Null pointers give STG_E_INVALIDPOINTER, not E_POINTER.
    if (!name || !stream)
        return STG_E_INVALIDPOINTER;
    // Arguments are checked before the lookup, so a wrong location gives E_INVALIDARG even for a
    // missing stream.
    if (location != MC_STREAM_PROJECT || access != MC_STREAM_READWRITE)
        return E_INVALIDARG;
    auto it = state_->streams.find(name);
    // Opening never creates a stream; a missing name gives STG_E_FILENOTFOUND.
    if (it == state_->streams.end())
        return STG_E_FILENOTFOUND;
    return HandOut(it->second.Get(), stream);
}

HRESULT RefProject::CreateProjectStream(const char* name, IStream** stream, LONG location,
                                        LONG access) {
    if (stream)
        *stream = nullptr;
    if (auto hr = Planned(*state_, Op::CreateProjectStream, nullptr))
        return *hr;
    if (!name || !stream)
        return STG_E_INVALIDPOINTER;
    if (location != MC_STREAM_PROJECT || access != MC_STREAM_READWRITE)
        return E_INVALIDARG;
    winplat::ComPtr<IStream> created;
    // Always a new empty stream, even when the name already exists.
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, created.ReleaseAndGetAddressOf());
    if (FAILED(hr))
        return hr;
    // A caller that still holds the replaced stream keeps reading it; the
    // storage knows only the new one.
    state_->streams[name] = created;
    // If handing out fails, the storage already holds the new empty stream.
    return HandOut(created.Get(), stream);
}

// --- IMC_StorageSync ---------------------------------------------------------------------

HRESULT RefProject::Synchronize(LONG what) {
    // The log entry carries the argument, such as "Synchronize(2)".
    if (auto hr =
            Planned(*state_, Op::Synchronize, nullptr, "Synchronize(" + std::to_string(what) + ")"))
        return *hr;
    // Counted before the argument check, so SyncCalls also counts rejected values; planned
    // failures return before this and are not counted here.
    ++state_->syncCalls[what];
    // Only the stream argument succeeds, and nothing else happens.
    return what == MC_SYNC_STREAMS ? S_OK : E_INVALIDARG;
}

// --- IMC_StorageElements -------------------------------------------------------------------

HRESULT RefProject::RemoveElement(BSTR name, LONG kind) {
    if (auto hr = Planned(*state_, Op::RemoveElement, nullptr))
        return *hr;
    // The kind is checked before the name is looked at.
    if (kind != MC_ELEMENT_STREAM)
        return E_INVALIDARG;
    // The name is converted to an ANSI std::string to match the keys the char* stream calls use.
    const std::string ansi = winplat::WideToAnsi(winplat::BstrView(name));
    // Only the storage's entry goes; streams already handed out keep their data.
    return state_->streams.erase(ansi) ? S_OK : STG_E_FILENOTFOUND;
}

} // namespace refproject
