// zxtoolax6: the host tool library.
//
// It gives the library of common functions the tool's settings store, the
// platform flag and the installation directory. The settings store is an
// SQLite database file with registry-style addressing: a value is found by
// its location (which registry root or which tool-owned area), its base
// (how the path is to be read), a path of backslash-separated key names and
// a value name. Each value has one of three types: a 32-bit number, a
// 16-bit string or a block of bytes.
//
// Where the store lives
//   RIDOREZO6_SETTINGS            the database file; when unset or empty:
//   $XDG_CONFIG_HOME/ridorezo6/settings.db, else
//   ~/.config/ridorezo6/settings.db
//   RIDOREZO6_SETTINGS_TIMEOUT_MS how long an operation waits for another
//                                 process's write to finish (default 5000,
//                                 0 to 600000)
// Both are read at every operation. One file holds every location: there is
// no separate machine-wide file, so "HKEY_LOCAL_MACHINE" values live in the
// same per-user file as "HKEY_CURRENT_USER" values unless RIDOREZO6_SETTINGS
// points several users at one shared file.
//
// Paths and names
//   Paths are key names separated by backslashes; leading, trailing and
//   repeated backslashes are dropped ("\a\\b\" is "a\b"). A value name is a
//   name, never a path: "debug-trace\20008" is one name. Paths and names are
//   compared like the registry compares them, without regard to the case of
//   the ASCII letters A-Z; other characters compare exactly. The spelling of
//   the first write is kept. The character U+0000 is not allowed in a path
//   or name (E_INVALIDARG); strings may contain it.
//
// Results
//   Every operation returns a LONG (32 bits): 0 on success, a negative
//   HRESULT on failure (the SETTING_E_* codes below). The low 16 bits of a
//   failure are a Win32 error code, as a registry call would give. On
//   failure no output argument is touched and no value is changed: every
//   write is a single transaction. Reads never create the database file.
//
// Concurrency
//   The store is opened for each operation and closed before it returns; no
//   connection is kept. Any number of threads and processes may read and
//   write at once (the database runs in write-ahead-log mode, so readers
//   never wait for a writer); a writer waits up to the timeout above for
//   another writer, then fails with SETTING_E_LOCKED.
#pragma once

#include "winplat/result.h"
#include "winplat/types.h"

#include <cstdint>
#include <string>
#include <vector>

#if defined(ZXTOOLAX6_BUILDING)
#define ZXTL_API __attribute__((visibility("default")))
#else
#define ZXTL_API
#endif

// The snap-in host interface of the tool. The library of common functions
// always passes null; the store does not use it.
struct IEKMSnapInHost;

namespace zxtl {

// Failure codes of the settings store (negative HRESULTs).
// The value (or, for a delete, the value to delete) does not exist; also
// when the database file does not exist yet.
inline constexpr LONG SETTING_E_NOT_FOUND = HRESULT_FROM_WIN32(2);
// The value exists with another type than the one asked for.
inline constexpr LONG SETTING_E_WRONG_TYPE = HRESULT_FROM_WIN32(1629);
// A bad location or base, a path or name containing U+0000, or a value too
// large for the store.
inline constexpr LONG SETTING_E_INVALID_ARG = E_INVALIDARG;
// Another process held the database longer than the timeout.
inline constexpr LONG SETTING_E_LOCKED = HRESULT_FROM_WIN32(33);
// The file is not a settings database, or it is damaged.
inline constexpr LONG SETTING_E_CORRUPT = HRESULT_FROM_WIN32(1009);
// The database file or its folder may not be written (or read).
inline constexpr LONG SETTING_E_ACCESS_DENIED = E_ACCESSDENIED;
// The database cannot be opened or read: no home folder to put it in, the
// path names a folder, an I/O error, a database of a newer format.
inline constexpr LONG SETTING_E_UNAVAILABLE = HRESULT_FROM_WIN32(1016);
// The disk is full.
inline constexpr LONG SETTING_E_DISK_FULL = HRESULT_FROM_WIN32(112);
inline constexpr LONG SETTING_E_OUT_OF_MEMORY = E_OUTOFMEMORY;

// Where a value lives. Locations 1 to 5 stand for the registry roots of the
// original platform; SettingHkey2Location maps each root to one of them.
enum SettingLocationEnum : int {
    SettingLocationInvalid = 0,
    SettingLocationClassesRoot = 1,   // HKEY_CLASSES_ROOT
    SettingLocationCurrentUser = 2,   // HKEY_CURRENT_USER
    SettingLocationLocalMachine = 3,  // HKEY_LOCAL_MACHINE
    SettingLocationUsers = 4,         // HKEY_USERS
    SettingLocationCurrentConfig = 5, // HKEY_CURRENT_CONFIG
    // The tool's own diagnostics settings: the switches that the trace
    // reporting of the library of common functions reads when it starts
    // ("silent-trace", "debug-trace\<component id in hex>"), read with
    // base 1 and an empty path. Codes 6 to 17 are reserved.
    SettingLocationTrace = 18,
};

// How the path of a value is to be read.
enum SettingBaseEnum : int {
    // The path is a registry-style sub-key of the location, as the caller
    // gives it (the registry functions of the library of common functions).
    SettingBaseRegistry = 0,
    // The path is relative to the tool's own settings area of the location
    // ("workbench" under HKEY_LOCAL_MACHINE holds the tool's machine-wide
    // switches). Base 0 and base 1 are separate trees: the same path under
    // the two bases names two different keys.
    SettingBaseTool = 1,
};

enum SettingValueTypeEnum : int {
    SettingValueTypeNone = 0, // never stored; "no type" for callers
    SettingValueTypeNumber = 1,
    SettingValueTypeString = 2,
    SettingValueTypeBinary = 3,
};

// The location of a registry root; SettingLocationInvalid for anything else.
ZXTL_API SettingLocationEnum SettingHkey2Location(HKEY root);

// The full address of a key: location, base and path.
class ZXTL_API SettingPath {
public:
    SettingPath(SettingLocationEnum location, SettingBaseEnum base, const std::u16string& path);

    SettingLocationEnum Location() const { return location_; }
    SettingBaseEnum Base() const { return base_; }
    // The path with its backslashes normalised (see above).
    const std::u16string& Path() const { return path_; }

private:
    SettingLocationEnum location_;
    SettingBaseEnum base_;
    std::u16string path_;
};

// One value as an enumeration reports it.
struct SettingValue {
    std::u16string path; // the key the value is in, as first written
    std::u16string name; // the value name, as first written
    SettingValueTypeEnum type = SettingValueTypeNone;
    ULONG number = 0;                // type 1
    std::u16string text;             // type 2
    std::vector<unsigned char> data; // type 3
};

// The values of one key. Cheap to build: nothing is opened until an
// operation runs, and nothing stays open after it.
class ZXTL_API Setting {
public:
    Setting(const SettingPath& path, IEKMSnapInHost* host);

    // The type of a value.
    LONG GetValueType(const std::u16string& name, SettingValueTypeEnum& type) const;
    // Typed reads; SETTING_E_WRONG_TYPE when the value has another type.
    LONG GetValue(const std::u16string& name, ULONG& value) const;
    LONG GetValue(const std::u16string& name, unsigned long& value) const;
    LONG GetString(const std::u16string& name, std::u16string& value) const;
    LONG GetBinary(const std::u16string& name, std::vector<unsigned char>& value) const;

    // Writes create the key and the value, or replace the value whatever its
    // type was. The database file and its folder are created when missing.
    LONG SetValue(const std::u16string& name, ULONG value);
    LONG SetString(const std::u16string& name, const std::u16string& value);
    LONG SetBinary(const std::u16string& name, const std::vector<unsigned char>& value);
    // SETTING_E_NOT_FOUND when there is no such value.
    LONG DeleteValue(const std::u16string& name);

    // The values of this key, and with `recursive` those of every key below
    // it, ordered by path and name. A missing database gives an empty list.
    LONG EnumValues(std::vector<SettingValue>& values, bool recursive = false) const;

    const SettingPath& Path() const { return path_; }

private:
    SettingPath path_;
};

// The database file that operations use now (empty when there is no home
// folder to put it in).
ZXTL_API std::string SettingStoreFile();
// A short English text for a result of the operations above.
ZXTL_API const char* SettingResultText(LONG result);

} // namespace zxtl

extern "C" {

// Reads a number of the settings store under an empty path: `location` and
// `base` point at a location and base code, `name` at a pointer to the
// zero-terminated value name. Returns 0 and stores the number in `*value`
// when it was read; otherwise a SETTING_E_* code, and `*value` is untouched.
// The library of common functions finds this entry by name.
ZXTL_API int ZXTL_SettingGetValue(const int* location, const int* base, const char16_t* const* name,
                                  std::uint32_t* value);

// True when the tool runs in the platform look. Asked anew at each call:
// RIDOREZO6_PLATFORM=1 (or true, yes, on) says yes and =0 (false, no, off)
// says no; when it is unset or holds anything else, the number
// "EnvironmentPlatform" under HKEY_LOCAL_MACHINE, base 1, path "workbench"
// decides (nonzero is yes); without it the answer is no.
ZXTL_API bool ZXTL_EnvironmentPlatform();

// Points `*path` at the installation directory and returns 0; the text has
// no trailing separator and stays valid until the process ends. The
// directory is RIDOREZO6_INSTALL_PATH when set and not empty (read at each
// call), otherwise the prefix this library is installed under (the folder
// above its library folder). Returns E_POINTER for a null `path` and
// SETTING_E_UNAVAILABLE when the directory cannot be found.
ZXTL_API int ZXTL_GetInstallPath(const char** path);

} // extern "C"
