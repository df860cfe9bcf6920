// The settings objects: addressing and checking in front of the database.
#include "store.h"
#include "wtf8.h"

#include "zxtl/zxtoolax6.h"

#include <algorithm>
#include <cstdint>

namespace zxtl {

namespace {

// Only 1 to 5 and 18 pass. 0 and the reserved 6 to 17 fail, so MakeKey returns
// SETTING_E_INVALID_ARG. This matters because callers may cast any int to the enum.
bool ValidLocation(int location) {
    return (location >= SettingLocationClassesRoot && location <= SettingLocationCurrentConfig) ||
           location == SettingLocationTrace;
}

bool ValidBase(int base) {
    return base == SettingBaseRegistry || base == SettingBaseTool;
}

bool HasNul(const std::u16string& text) {
    return text.find(u'\0') != std::u16string::npos;
}

// Key names separated by exactly one backslash, none at either end.
std::u16string NormalisePath(const std::u16string& path) {
    std::u16string out;
    out.reserve(path.size());
    for (char16_t c : path) {
        // A backslash is skipped when nothing has been kept yet (leading) or when the last kept
        // character is one (repeats), and a trailing one is popped below. For example, "\a\\b\"
        // keeps a, skips the second backslash, gives "a\b\" and ends as "a\b".
        if (c == u'\\' && (out.empty() || out.back() == u'\\'))
            continue;
        out.push_back(c);
    }
    if (!out.empty() && out.back() == u'\\')
        out.pop_back();
    return out;
}

// Checks the address of one value and builds its database key.
LONG MakeKey(const SettingPath& path, const std::u16string& name, detail::StoreKey& key) {
    // Every read, write, delete and enumeration passes here before touching the store. An empty
    // name is allowed, which EnumValues relies on.
    if (!ValidLocation(path.Location()) || !ValidBase(path.Base()) || HasNul(path.Path()) ||
        HasNul(name))
        return SETTING_E_INVALID_ARG;
    key.location = path.Location();
    key.base = path.Base();
    key.path = detail::WideToWtf8(path.Path());
    key.name = detail::WideToWtf8(name);
    return 0;
}

// Type 0 accepts any stored type (GetValueType). Store errors pass through unchanged, and `value`
// is assigned only on success, so the caller's output is untouched on any failure.
LONG ReadTyped(const SettingPath& path, const std::u16string& name, int type,
               detail::StoreValue& value) {
    detail::StoreKey key;
    if (LONG r = MakeKey(path, name, key); r != 0)
        return r;
    detail::StoreValue found;
    if (LONG r = detail::StoreRead(key, found); r != 0)
        return r;
    if (type != 0 && found.type != type)
        return SETTING_E_WRONG_TYPE;
    value = std::move(found);
    return 0;
}

LONG Write(const SettingPath& path, const std::u16string& name, detail::StoreValue value) {
    detail::StoreKey key;
    if (LONG r = MakeKey(path, name, key); r != 0)
        return r;
    return detail::StoreWrite(key, value);
}

} // namespace

SettingLocationEnum SettingHkey2Location(HKEY root) {
    if (root == HKEY_CLASSES_ROOT)
        return SettingLocationClassesRoot;
    if (root == HKEY_CURRENT_USER)
        return SettingLocationCurrentUser;
    if (root == HKEY_LOCAL_MACHINE)
        return SettingLocationLocalMachine;
    if (root == HKEY_USERS)
        return SettingLocationUsers;
    if (root == HKEY_CURRENT_CONFIG)
        return SettingLocationCurrentConfig;
    return SettingLocationInvalid;
}

// The path is normalised once here, so Path() and every database key built from it are already
// normalised.
SettingPath::SettingPath(SettingLocationEnum location, SettingBaseEnum base,
                         const std::u16string& path)
    : location_(location), base_(base), path_(NormalisePath(path)) {}

// The host is dropped; a Setting holds only its copied path, so nothing stays open between
// operations.
Setting::Setting(const SettingPath& path, IEKMSnapInHost* /*host*/) : path_(path) {}

LONG Setting::GetValueType(const std::u16string& name, SettingValueTypeEnum& type) const {
    detail::StoreValue value;
    if (LONG r = ReadTyped(path_, name, 0, value); r != 0)
        return r;
    type = static_cast<SettingValueTypeEnum>(value.type);
    return 0;
}

LONG Setting::GetValue(const std::u16string& name, ULONG& value) const {
    detail::StoreValue found;
    if (LONG r = ReadTyped(path_, name, SettingValueTypeNumber, found); r != 0)
        return r;
    value = found.number;
    return 0;
}

// Reads through the ULONG overload, so both share its type check, and the result is converted only
// after success.
LONG Setting::GetValue(const std::u16string& name, unsigned long& value) const {
    ULONG number = 0;
    if (LONG r = GetValue(name, number); r != 0)
        return r;
    value = number;
    return 0;
}

// A stored string whose bytes do not convert back is reported as SETTING_E_CORRUPT, not as a wrong
// type, and `value` stays untouched.
LONG Setting::GetString(const std::u16string& name, std::u16string& value) const {
    detail::StoreValue found;
    if (LONG r = ReadTyped(path_, name, SettingValueTypeString, found); r != 0)
        return r;
    auto text = detail::Wtf8ToWide(found.bytes);
    if (!text)
        return SETTING_E_CORRUPT;
    value = std::move(*text);
    return 0;
}

LONG Setting::GetBinary(const std::u16string& name, std::vector<unsigned char>& value) const {
    detail::StoreValue found;
    if (LONG r = ReadTyped(path_, name, SettingValueTypeBinary, found); r != 0)
        return r;
    value.assign(found.bytes.begin(), found.bytes.end());
    return 0;
}

LONG Setting::SetValue(const std::u16string& name, ULONG value) {
    detail::StoreValue v;
    v.type = SettingValueTypeNumber;
    v.number = value;
    return Write(path_, name, std::move(v));
}

LONG Setting::SetString(const std::u16string& name, const std::u16string& value) {
    detail::StoreValue v;
    v.type = SettingValueTypeString;
    v.bytes = detail::WideToWtf8(value);
    return Write(path_, name, std::move(v));
}

LONG Setting::SetBinary(const std::u16string& name, const std::vector<unsigned char>& value) {
    detail::StoreValue v;
    v.type = SettingValueTypeBinary;
    v.bytes.assign(value.begin(), value.end());
    return Write(path_, name, std::move(v));
}

// Unlike the reads, there is no type check; the value is deleted whatever its type, and store
// errors pass through.
LONG Setting::DeleteValue(const std::u16string& name) {
    detail::StoreKey key;
    if (LONG r = MakeKey(path_, name, key); r != 0)
        return r;
    return detail::StoreDelete(key);
}

LONG Setting::EnumValues(std::vector<SettingValue>& values, bool recursive) const {
    detail::StoreKey key;
    // The empty name only serves to validate the address and convert the path; the name itself is
    // unused.
    if (LONG r = MakeKey(path_, u"", key); r != 0)
        return r;
    std::vector<detail::StoreRow> rows;
    if (LONG r = detail::StoreList(key.location, key.base, key.path, recursive, rows); r != 0)
        return r;
    // Rows are collected in a local vector and handed over at the end, so one undecodable row
    // leaves the caller's `values` unchanged.
    std::vector<SettingValue> out;
    out.reserve(rows.size());
    for (auto& row : rows) {
        SettingValue v;
        auto path = detail::Wtf8ToWide(row.path);
        auto name = detail::Wtf8ToWide(row.name);
        if (!path || !name)
            return SETTING_E_CORRUPT;
        v.path = std::move(*path);
        v.name = std::move(*name);
        v.type = static_cast<SettingValueTypeEnum>(row.value.type);
        switch (v.type) {
        case SettingValueTypeNumber:
            v.number = row.value.number;
            break;
        case SettingValueTypeString: {
            auto text = detail::Wtf8ToWide(row.value.bytes);
            if (!text)
                return SETTING_E_CORRUPT;
            v.text = std::move(*text);
            break;
        }
        // Any stored type other than number or string has its bytes copied into `data`.
        default:
            v.data.assign(row.value.bytes.begin(), row.value.bytes.end());
            break;
        }
        out.push_back(std::move(v));
    }
    values = std::move(out);
    return 0;
}

std::string SettingStoreFile() {
    return detail::StoreFile();
}

// SETTING_E_INVALID_ARG equals E_INVALIDARG, so any E_INVALIDARG result gets that text; codes not
// listed get the generic text.
const char* SettingResultText(LONG result) {
    switch (result) {
    case 0:
        return "success";
    case SETTING_E_NOT_FOUND:
        return "value not found";
    case SETTING_E_WRONG_TYPE:
        return "value has another type";
    case SETTING_E_INVALID_ARG:
        return "invalid location, base, path or name";
    case SETTING_E_LOCKED:
        return "settings store is locked by another process";
    case SETTING_E_CORRUPT:
        return "settings store is damaged or not a settings database";
    case SETTING_E_ACCESS_DENIED:
        return "access to the settings store denied";
    case SETTING_E_UNAVAILABLE:
        return "settings store cannot be opened";
    case SETTING_E_DISK_FULL:
        return "disk full";
    case SETTING_E_OUT_OF_MEMORY:
        return "out of memory";
    default:
        return "settings store failure";
    }
}

} // namespace zxtl
