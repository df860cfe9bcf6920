// The data of one reference project, shared by the project object and the
// objects it hands out (the settings object reads the switch text from it).
#pragma once

#include "refproject/refproject.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace refproject {

struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const {
        return std::memcmp(&a, &b, sizeof(GUID)) < 0;
    }
};

struct ObjectSet {
    std::vector<GUID> members; // in the order they were added
    bool open = false;
    ESAccessMode mode = ES_ACCESS_READ;
    int saves = 0;
};

struct FlagKey {
    GUID object;
    LONG group;
};
struct FlagKeyLess {
    bool operator()(const FlagKey& a, const FlagKey& b) const {
        const int c = std::memcmp(&a.object, &b.object, sizeof(GUID));
        return c != 0 ? c < 0 : a.group < b.group;
    }
};

struct ProjectState {
    std::map<GUID, std::string, GuidLess> objects;
    std::map<LONG, ObjectSet> sets;
    LONG nextHandle = 1;
    std::string globalSwitches;
    std::map<FlagKey, ULONG, FlagKeyLess> flags;
    // The storage's own stream of each name; callers get clones of it.
    std::map<std::string, winplat::ComPtr<IStream>> streams;
    std::map<LONG, int> syncCalls;
    CallRecorder recorder;
};

} // namespace refproject
