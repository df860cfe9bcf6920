// A host tool library whose settings reader answers from the environment
// and logs every name it is asked for (see fake_record.h).
//
//   FAKE_TOOL_VALUES  "name=value;name=value", e.g.
//                     "silent-trace=1;debug-trace\20008=0"; names not listed
//                     are absent (the read fails and leaves the value alone).
// FAKE_WITHOUT_SETTINGGETVALUE leaves the reader out.
#include "fake_record.h"

#include <cstdint>
#include <string>

namespace {

[[maybe_unused]] std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += *text < 0x80 ? static_cast<char>(*text) : '?';
    return out;
}

[[maybe_unused]] bool Lookup(const std::string& name, uint32_t& value) {
    const char* env = std::getenv("FAKE_TOOL_VALUES");
    std::string list = env ? env : "";
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos)
            end = list.size();
        std::string item = list.substr(start, end - start);
        std::size_t eq = item.find('=');
        if (eq != std::string::npos && item.substr(0, eq) == name) {
            value = static_cast<uint32_t>(std::stoul(item.substr(eq + 1), nullptr, 0));
            return true;
        }
        start = end + 1;
    }
    return false;
}

__attribute__((constructor)) void OnLoad() {
    fake::Record("tool-load");
}
__attribute__((destructor)) void OnUnload() {
    fake::Record("tool-unload");
}

} // namespace

#ifndef FAKE_WITHOUT_SETTINGGETVALUE
extern "C" __attribute__((visibility("default"))) int
ZXTL_SettingGetValue(const int* location, const int* base, const char16_t* const* name,
                     uint32_t* value) {
    std::string text = name ? Narrow(*name) : "(null)";
    uint32_t before = value ? *value : 0;
    uint32_t found = 0;
    bool present = Lookup(text, found);
    if (present && value)
        *value = found;
    int result = present ? 0 : 1;
    fake::Record("Setting\t" + std::to_string(location ? *location : -1) + "\t" +
                 std::to_string(base ? *base : -1) + "\t" + text + "\t" + std::to_string(before) +
                 "\t" + std::to_string(result) + "\t" + std::to_string(value ? *value : 0));
    return result;
}
#endif
