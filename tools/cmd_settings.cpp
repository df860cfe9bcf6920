// `ridorezo settings`: reads and writes the host tool's settings store.
#include "command.h"

#include "winplat/codepage.h"
#include "zxtl/zxtoolax6.h"

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kName = "settings";

// Printed as the help text; the forms it promises for ROOT, N and HEX are the ones ParseRoot,
// ParseNumber and ParseHex accept, so a change to one of them calls for a change to the text.
constexpr const char* kUsage =
    "usage: ridorezo settings get    --root ROOT [--base N] [--key PATH] --name NAME\n"
    "       ridorezo settings set    --root ROOT [--base N] [--key PATH] --name NAME\n"
    "                                (--number N | --string TEXT | --binary HEX)\n"
    "       ridorezo settings delete --root ROOT [--base N] [--key PATH] --name NAME\n"
    "       ridorezo settings list   --root ROOT [--base N] [--key PATH] [--recursive]\n"
    "       ridorezo settings file\n"
    "\n"
    "Reads and writes the settings store of the host tool library.\n"
    "\n"
    "  ROOT    HKCR, HKCU, HKLM, HKU, HKCC (or HKEY_LOCAL_MACHINE and so on),\n"
    "          or a location number: 1 to 5 for those roots in that order,\n"
    "          18 for the trace settings\n"
    "  --base  0 (default) for registry-style keys, 1 for keys of the tool's\n"
    "          own settings area (\"workbench\" under HKLM, the trace settings)\n"
    "  --key   the key: names separated by backslashes (default: none)\n"
    "  --name  the value name; a backslash in it is part of the name\n"
    "  N       a number from 0 to 4294967295, decimal or 0x followed by hex\n"
    "  HEX     bytes as pairs of hexadecimal digits, e.g. 00ff10 (may be empty)\n"
    "\n"
    "get prints a number in decimal, a string as UTF-8 text and binary data\n"
    "in hexadecimal. list prints one line per value: key, name, type, value.\n"
    "file prints the database file in use. Keys and names are compared\n"
    "without regard to the case of A-Z.\n"
    "\n"
    "Environment: RIDOREZO6_SETTINGS (the database file; default\n"
    "$XDG_CONFIG_HOME/ridorezo6/settings.db or ~/.config/ridorezo6/settings.db),\n"
    "RIDOREZO6_SETTINGS_TIMEOUT_MS (wait for other writers, default 5000).\n";

// Every bad subcommand, option or value returns through here, tagged with this command's name.
// Store errors go through StoreFailure instead.
int Usage(const std::string& message) {
    return ridorezo::UsageError(kName, message);
}

// Folds only ASCII a-z to A-Z by subtracting 32, so "hklm" equals "HKLM", while any other byte,
// including the bytes of UTF-8 letters, must match exactly. Texts of different length fail before
// any byte is compared.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Gives the value of one hexadecimal digit in either case, or -1 for any other character.
// ParseNumber also uses it for decimal text and rejects digits of 10 and above there itself.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number from 0 to 2^32-1: decimal digits, or 0x/0X and hex digits.
// Nothing else: no sign, no blanks, no suffix.
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
    // The 0x prefix counts only when at least one character follows it, so "0x" alone is read as
    // decimal and fails at the 'x'.
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulating in 64 bits and checking after every digit keeps the value from wrapping,
    // because the largest intermediate, 0xFFFFFFFF * 16 + 15, still fits. For example "4294967295"
    // passes, while "4294967296" fails on its last digit.
    std::uint64_t value = 0;
    for (char c : text) {
        const int d = HexDigit(c);
        // HexDigit accepts a-f in any base, so this test is what makes "12a" fail in base 10.
        if (d < 0 || static_cast<unsigned>(d) >= base)
            return std::nullopt;
        value = value * base + static_cast<unsigned>(d);
        if (value > 0xFFFFFFFFull)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

// Reads two digits per byte, high digit first, so "00ff10" gives 0x00, 0xFF, 0x10. An odd length
// or any non-hex character refuses the whole text. An empty text gives an empty vector, which set
// stores as empty binary data.
std::optional<std::vector<unsigned char>> ParseHex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        bytes.push_back(static_cast<unsigned char>(hi * 16 + lo));
    }
    return bytes;
}

// Does the inverse of ParseHex: high nibble, then low nibble, in lower case. So 0xAF prints as
// "af", and no bytes print as an empty string.
std::string ToHex(const std::vector<unsigned char>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0F]);
    }
    return out;
}

// Command-line text is UTF-8; text that is not stays out of the store
// rather than being changed silently.
std::optional<std::u16string> FromUtf8(const std::string& text) {
    // The text is converted back and compared with the original bytes. Any input the conversion
    // had to alter, such as invalid UTF-8, fails that comparison and is refused.
    std::u16string wide = winplat::Utf8ToWide(text);
    if (winplat::WideToUtf8(wide) != text)
        return std::nullopt;
    return wide;
}

// Tries the names first, short or long form, in any case of A-Z. Only after that is the text read
// as a decimal number, and only the five registry roots and the trace location are accepted.
std::optional<zxtl::SettingLocationEnum> ParseRoot(const std::string& text) {
    static const struct {
        const char* shortName;
        const char* longName;
        zxtl::SettingLocationEnum location;
    } roots[] = {
        {"HKCR", "HKEY_CLASSES_ROOT", zxtl::SettingLocationClassesRoot},
        {"HKCU", "HKEY_CURRENT_USER", zxtl::SettingLocationCurrentUser},
        {"HKLM", "HKEY_LOCAL_MACHINE", zxtl::SettingLocationLocalMachine},
        {"HKU", "HKEY_USERS", zxtl::SettingLocationUsers},
        {"HKCC", "HKEY_CURRENT_CONFIG", zxtl::SettingLocationCurrentConfig},
    };
    for (const auto& r : roots)
        if (EqualsNoCase(text, r.shortName) || EqualsNoCase(text, r.longName))
            return r.location;
    // ParseNumber would accept "0x2", so a second character of x is refused here before the text
    // ever reaches it.
    if (text.size() > 2 && (text[1] == 'x' || text[1] == 'X'))
        return std::nullopt; // location numbers are decimal
    const auto number = ParseNumber(text);
    if (!number)
        return std::nullopt;
    // Refuses every number outside the range of the five roots unless it equals the trace
    // location.
    if ((*number >= zxtl::SettingLocationClassesRoot &&
         *number <= zxtl::SettingLocationCurrentConfig) ||
        *number == zxtl::SettingLocationTrace)
        return static_cast<zxtl::SettingLocationEnum>(*number);
    return std::nullopt;
}

// Gives the short name used in messages. A location without one, such as the trace location, is
// shown as its number.
std::string RootText(zxtl::SettingLocationEnum location) {
    switch (location) {
    case zxtl::SettingLocationClassesRoot:
        return "HKCR";
    case zxtl::SettingLocationCurrentUser:
        return "HKCU";
    case zxtl::SettingLocationLocalMachine:
        return "HKLM";
    case zxtl::SettingLocationUsers:
        return "HKU";
    case zxtl::SettingLocationCurrentConfig:
        return "HKCC";
    default:
        return std::to_string(static_cast<int>(location));
    }
}

// Gives the type column of the list output. Any type other than the three handled here shows as
// "unknown".
const char* TypeText(zxtl::SettingValueTypeEnum type) {
    switch (type) {
    case zxtl::SettingValueTypeNumber:
        return "number";
    case zxtl::SettingValueTypeString:
        return "string";
    case zxtl::SettingValueTypeBinary:
        return "binary";
    default:
        return "unknown";
    }
}

// Builds a message from the library's text for the result, the code as eight hex digits and the
// store file in use. The cast shows a negative LONG in two's complement, e.g. -1 as 0xFFFFFFFF.
// The ten characters plus the terminator fit in the 16-byte buffer.
int StoreFailure(const std::string& what, LONG result) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(result));
    return ridorezo::Failure(kName, what + ": " + zxtl::SettingResultText(result) + " (" + code +
                                        ", store " + zxtl::SettingStoreFile() + ")");
}

// The options of one invocation, each given at most once.
struct Options {
    // Keyed by the option name as typed, dashes included, e.g. "--root". ParseOptions admits only
    // names from its allowed list, and only once each.
    std::map<std::string, std::string> values;
    bool recursive = false;

    // Returns null when the option was not given, so callers can tell it apart from an empty value
    // such as "--key=".
    const std::string* Find(const std::string& name) const {
        auto it = values.find(name);
        return it == values.end() ? nullptr : &it->second;
    }
};

// Reads "--name VALUE" and "--name=VALUE" pairs (and the flag
// --recursive). Returns an error text, or nothing when all is well.
std::optional<std::string> ParseOptions(const std::vector<std::string>& args,
                                        const std::vector<std::string>& allowed,
                                        bool allowRecursive, Options& options) {
    // Index 0 holds the subcommand; it is skipped here and appears only in the unknown-option
    // message.
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::string word = args[i];
        // The flag is recognised only when allowed and only in exactly this form. In any other
        // case "--recursive" falls through to the unknown-option check.
        if (allowRecursive && word == "--recursive") {
            options.recursive = true;
            continue;
        }
        if (word.rfind("--", 0) != 0)
            return "unexpected argument '" + word + "'";
        std::string value;
        bool hasValue = false;
        // Splits at the first '=', so "--name=a=b" gives the value "a=b", and "--key=" gives an
        // empty value.
        if (const auto eq = word.find('='); eq != std::string::npos) {
            value = word.substr(eq + 1);
            word.erase(eq);
            hasValue = true;
        }
        bool known = false;
        for (const auto& a : allowed)
            known = known || a == word;
        if (!known)
            return "unknown option '" + word + "' for '" + args[0] + "'";
        // Without '=', the next word is taken as the value whatever it looks like, so "--name
        // --key" sets the name to "--key".
        if (!hasValue) {
            if (i + 1 >= args.size())
                return "option " + word + " expects a value";
            value = args[++i];
        }
        // emplace keeps the first value and returns false for a repeat, which turns a second
        // occurrence into an error instead of a silent override.
        if (!options.values.emplace(word, value).second)
            return "option " + word + " given twice";
    }
    return std::nullopt;
}

// Holds one place in the store. The key and value name are kept in UTF-16 for the library, and
// display is a UTF-8 label for messages. The name stays empty for list, which reads no --name.
struct Address {
    zxtl::SettingLocationEnum location = zxtl::SettingLocationInvalid;
    zxtl::SettingBaseEnum base = zxtl::SettingBaseRegistry;
    std::u16string key;
    std::u16string name;
    std::string display; // ROOT\KEY for messages
};

// Checks the root, then the base, then the key, then the name, and returns the text of the first
// problem found, or nothing. The key is optional; the name is required only when needName is set.
std::optional<std::string> ParseAddress(const Options& options, bool needName, Address& address) {
    const std::string* root = options.Find("--root");
    if (!root)
        return std::string("--root is required (HKCR, HKCU, HKLM, HKU, HKCC or a location "
                           "number)");
    const auto location = ParseRoot(*root);
    if (!location)
        return "--root expects HKCR, HKCU, HKLM, HKU, HKCC or a location number (1 to 5, "
               "18), not '" +
               *root + "'";
    address.location = *location;
    if (const std::string* base = options.Find("--base")) {
        // The base must be exactly "0" or "1", so "00" or "+1" are refused. Without --base, the
        // registry base from the field's initialiser stays.
        if (*base == "0")
            address.base = zxtl::SettingBaseRegistry;
        else if (*base == "1")
            address.base = zxtl::SettingBaseTool;
        else
            return "--base expects 0 or 1, not '" + *base + "'";
    }
    std::string keyText;
    if (const std::string* key = options.Find("--key")) {
        const auto wide = FromUtf8(*key);
        if (!wide)
            return std::string("--key is not valid UTF-8 text");
        address.key = *wide;
        keyText = *key;
    }
    if (needName) {
        const std::string* name = options.Find("--name");
        if (!name)
            return std::string("--name is required");
        const auto wide = FromUtf8(*name);
        if (!wide)
            return std::string("--name is not valid UTF-8 text");
        address.name = *wide;
    }
    // For example, root HKLM, key Software\Vendor and base 1 give "HKLM\Software\Vendor (base 1)".
    // With no key the label is just "HKLM".
    address.display = RootText(address.location);
    if (!keyText.empty())
        address.display += "\\" + keyText;
    if (address.base == zxtl::SettingBaseTool)
        address.display += " (base 1)";
    return std::nullopt;
}

zxtl::Setting OpenSetting(const Address& address) {
    return zxtl::Setting(zxtl::SettingPath(address.location, address.base, address.key), nullptr);
}

// Gives the value as it appears in messages, e.g. "'Timeout' in HKCU\App".
std::string ValueName(const Address& address) {
    return "'" + winplat::WideToUtf8(address.name) + "' in " + address.display;
}

// Asks the store for the value's type first, then reads it with the getter for that type. A number
// prints in decimal, a string as UTF-8 text and binary data in hex, each followed by a line feed.
int RunGet(const Address& address) {
    const zxtl::Setting setting = OpenSetting(address);
    zxtl::SettingValueTypeEnum type = zxtl::SettingValueTypeNone;
    if (LONG r = setting.GetValueType(address.name, type); r != 0)
        return StoreFailure("cannot read " + ValueName(address), r);
    LONG r = 0;
    switch (type) {
    case zxtl::SettingValueTypeNumber: {
        ULONG number = 0;
        r = setting.GetValue(address.name, number);
        if (r == 0)
            std::cout << number << "\n";
        break;
    }
    case zxtl::SettingValueTypeString: {
        std::u16string text;
        r = setting.GetString(address.name, text);
        if (r == 0)
            std::cout << winplat::WideToUtf8(text) << "\n";
        break;
    }
    case zxtl::SettingValueTypeBinary: {
        std::vector<unsigned char> data;
        r = setting.GetBinary(address.name, data);
        if (r == 0)
            std::cout << ToHex(data) << "\n";
        break;
    }
    // Any other type is reported as a failure rather than printed as hex.
    default:
        return ridorezo::Failure(kName, ValueName(address) + " has an unsupported type");
    }
    // Another process may have changed the value between the two reads.
    if (r != 0)
        return StoreFailure("cannot read " + ValueName(address), r);
    return 0;
}

// The value options are counted by adding the three null tests as integers, so giving none or two
// of them both fail. Parse errors return as usage errors; a failed write returns through
// StoreFailure.
int RunSet(const Options& options, const Address& address) {
    const std::string* number = options.Find("--number");
    const std::string* text = options.Find("--string");
    const std::string* hex = options.Find("--binary");
    if ((number != nullptr) + (text != nullptr) + (hex != nullptr) != 1)
        return Usage("set expects exactly one of --number, --string and --binary");
    zxtl::Setting setting = OpenSetting(address);
    LONG r = 0;
    if (number) {
        const auto value = ParseNumber(*number);
        if (!value)
            return Usage("--number expects a number from 0 to 4294967295 (decimal or 0x hex), "
                         "not '" +
                         *number + "'");
        r = setting.SetValue(address.name, *value);
    } else if (text) {
        const auto wide = FromUtf8(*text);
        if (!wide)
            return Usage("--string is not valid UTF-8 text");
        r = setting.SetString(address.name, *wide);
    } else {
        const auto bytes = ParseHex(*hex);
        if (!bytes)
            return Usage("--binary expects pairs of hexadecimal digits, not '" + *hex + "'");
        // An empty --binary value gives an empty vector here, so an empty binary value is written.
        r = setting.SetBinary(address.name, *bytes);
    }
    if (r != 0)
        return StoreFailure("cannot write " + ValueName(address), r);
    return 0;
}

// Deletes the value in one call; any nonzero result is reported with the value's address.
int RunDelete(const Address& address) {
    zxtl::Setting setting = OpenSetting(address);
    if (LONG r = setting.DeleteValue(address.name); r != 0)
        return StoreFailure("cannot delete " + ValueName(address), r);
    return 0;
}

// Passes the recursive flag to the library's enumeration and prints one tab-separated line per
// value: key path, name, type and value, with texts in UTF-8.
int RunList(const Options& options, const Address& address) {
    const zxtl::Setting setting = OpenSetting(address);
    std::vector<zxtl::SettingValue> values;
    if (LONG r = setting.EnumValues(values, options.recursive); r != 0)
        return StoreFailure("cannot list " + address.display, r);
    for (const auto& v : values) {
        std::cout << winplat::WideToUtf8(v.path) << "\t" << winplat::WideToUtf8(v.name) << "\t"
                  << TypeText(v.type) << "\t";
        switch (v.type) {
        case zxtl::SettingValueTypeNumber:
            std::cout << v.number;
            break;
        case zxtl::SettingValueTypeString:
            std::cout << winplat::WideToUtf8(v.text);
            break;
        // Binary values, and values of any type TypeText calls unknown, print the hex of their
        // data field.
        default:
            std::cout << ToHex(v.data);
            break;
        }
        std::cout << "\n";
    }
    return 0;
}

// Each subcommand gets its own allowed options: list has no --name but accepts --recursive, and
// file takes no arguments and returns before any option parsing.
int Run(const std::vector<std::string>& args) {
    if (args.empty())
        return Usage("expected a subcommand: get, set, delete, list or file");
    const std::string& sub = args[0];
    const std::vector<std::string> address = {"--root", "--base", "--key", "--name"};
    Options options;
    std::optional<std::string> error;
    if (sub == "get" || sub == "delete") {
        error = ParseOptions(args, address, false, options);
    } else if (sub == "set") {
        auto allowed = address;
        allowed.insert(allowed.end(), {"--number", "--string", "--binary"});
        error = ParseOptions(args, allowed, false, options);
    } else if (sub == "list") {
        error = ParseOptions(args, {"--root", "--base", "--key"}, true, options);
    } else if (sub == "file") {
        if (args.size() > 1)
            return Usage("file takes no arguments");
        // An empty file name means no store location could be worked out, so the message names the
        // variable and HOME.
        const std::string file = zxtl::SettingStoreFile();
        if (file.empty())
            return ridorezo::Failure(kName, "no settings file: set RIDOREZO6_SETTINGS or HOME");
        std::cout << file << "\n";
        return 0;
    } else {
        return Usage("unknown subcommand '" + sub + "' (expected get, set, delete, list or file)");
    }
    if (error)
        return Usage(*error);
    Address where;
    // list is the only subcommand that does not need --name.
    if (auto bad = ParseAddress(options, sub != "list", where))
        return Usage(*bad);
    if (sub == "get")
        return RunGet(where);
    if (sub == "set")
        return RunSet(options, where);
    if (sub == "delete")
        return RunDelete(where);
    // Only list reaches this line; every other subcommand has returned above.
    return RunList(options, where);
}

} // namespace

RIDOREZO_COMMAND("settings", "read and write the host tool's settings store", kUsage, Run);
