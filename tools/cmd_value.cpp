// `ridorezo value`: shows a value in a status format, converts typed input
// back to decimal, checks typed input, and lists the choices of an
// enumeration, on a symbol built from the options, as the symbol grid does.
#include "command.h"
#include "host_texts.h"

#include "CSymbol.h"
#include "refsymbol/ReferenceSymbolServer.h"
#include "refsymbol/TypeInfoComponent.h"

#include "winplat/codepage.h"
#include "winplat/com.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Passed to every usage message through Usage, and used to register the command at the end of the
// file.
constexpr const char* kName = "value";

constexpr const char* kUsage =
    "usage: ridorezo value format  --type T [OPTIONS] VALUE\n"
    "       ridorezo value decimal --type T [OPTIONS] VALUE\n"
    "       ridorezo value check   --type T [OPTIONS] [--maxlen N] VALUE\n"
    "       ridorezo value choices --type T [OPTIONS]\n"
    "\n"
    "Works on one symbol built from the options, as the symbol grid does:\n"
    "  format   shows the decimal VALUE in the status format\n"
    "  decimal  converts VALUE, typed in the status format, to decimal\n"
    "  check    tells whether VALUE, typed in the status format, is acceptable\n"
    "           for the type: prints valid (exit code 0) or invalid (exit\n"
    "           code 1)\n"
    "  choices  lists the values of the enumeration in the status format, one\n"
    "           per line, in ascending numeric order\n"
    "\n"
    "Options:\n"
    "  --type T      the symbol's type: BOOL, BYTE, WORD, DWORD, LWORD, SINT,\n"
    "                INT, DINT, LINT, USINT, UINT, UDINT, ULINT, REAL, LREAL,\n"
    "                TIME, DATE, TOD, DT, STRING, VOID, SYSADDR, MEMADDR, ANY,\n"
    "                ALARMID (any case)\n"
    "  --class C     Simple (default), Enum, Struct, Array, POE, Object, Type,\n"
    "                Task or AnyClass (any case)\n"
    "  --enum TEXT   the enumeration: entries name(value) separated by commas\n"
    "                or line breaks, e.g. 'Aus(0),Ein(1),Stoerung(-1)'. A BOOL\n"
    "                symbol without one has the host's two words (JA/NEIN, or\n"
    "                TRUE/FALSE with --lang en)\n"
    "  --format F    the status format: bin, dez (or dec), hex, text, bool, or\n"
    "                the host's name of one of them (Hexadezimal, Binary, ...);\n"
    "                none for a format that is none of the five (the check of\n"
    "                durations, dates, times and strings). Default: the\n"
    "                format the symbol shows its value in first (none where\n"
    "                it offers no format)\n"
    "  --lang L      the host's texts: de (default) or en\n"
    "  --maxlen N    for check of a STRING: the maximum length the symbol data\n"
    "                server reports for the symbol; without it the server\n"
    "                knows none and every string passes\n"
    "\n"
    "Decimal values are 32-bit integers; binary and hexadecimal digits have\n"
    "the width of the type (8, 16 or 32 bits; 64-bit and other types are not\n"
    "cut or padded). check runs the date/time checker of the reference type\n"
    "information component: durations T#1h_30m (at most T#49d17h2m47s295ms,\n"
    "each unit within its range), dates D#2024-02-29, times of day\n"
    "TOD#23:59:59.999, dates with times DT#2024-02-29-12:00:00.\n"
    "\n"
    "Examples:\n"
    "  ridorezo value format --type INT --format hex -- -1        ffff\n"
    "  ridorezo value decimal --type SINT --format hex ff         -1\n"
    "  ridorezo value check --type BYTE --format dez 256          invalid\n"
    "  ridorezo value check --type TIME T#25h                     invalid\n"
    "  ridorezo value choices --type INT --class Enum --enum 'Aus(0),Ein(1)'\n";

// The object id and key under which the tool's symbol is known to the
// reference symbol data server.
constexpr const char* kObjectText = "{9E1B7C35-2F4A-4D68-B0C3-7A5E1D2F8B46}";
// Parsed from the same text as kObjectText: the record carries that text and the server entry for
// check carries this GUID, so the two literals must stay equal.
const GUID kObject = winplat::GuidLiteral("{9E1B7C35-2F4A-4D68-B0C3-7A5E1D2F8B46}");
// Used both as the VARIANT key the symbol is built with and as the key of the server entry in
// check.
constexpr LONG kKey = 1;

// ClassText returns these spellings, so a class given in any case reaches the record as written
// here, e.g. enum becomes Enum.
const char* const kClasses[] = {"Simple", "Enum", "Struct", "Array",   "POE",
                                "Object", "Type", "Task",   "AnyClass"};

int Usage(const std::string& message) {
    return ridorezo::UsageError(kName, message);
}

// Only ASCII letters are raised; other bytes stay as they are, so non-ASCII parts of names must
// match exactly.
std::string Upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Terminal text (UTF-8) to the library's code page; nullopt when the code
// page cannot hold it.
std::optional<CString> ToAnsi(const std::string& utf8) {
    // Goes through wide text; the step to the code page is the one that can fail and yield
    // nullopt.
    auto ansi = winplat::TryWideToAnsi(winplat::Utf8ToWide(utf8));
    if (!ansi)
        return std::nullopt;
    return CString(*ansi);
}

std::string ToTerminal(const CString& ansi) {
    return winplat::AnsiToUtf8(ansi.view());
}

// The host's text of a type name given in any case; nullopt for none.
std::optional<CString> TypeText(const std::string& name) {
    const std::string wanted = Upper(name);
    // Only the type codes listed here are tried, in this order, and the first whose host text
    // matches wins; codes with an empty text are skipped.
    for (int code : {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                     13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 30, 100}) {
        const CString text = CSymbol::Get_TypeText(static_cast<ESTypeSpec>(code));
        // Returns the host's own spelling rather than the input, so the record carries it, e.g.
        // int becomes the host's text for INT.
        if (!text.IsEmpty() && Upper(text.view()) == wanted)
            return text;
    }
    return std::nullopt;
}

std::optional<std::string> ClassText(const std::string& name) {
    const std::string wanted = Upper(name);
    for (const char* c : kClasses)
        if (Upper(c) == wanted)
            return std::string(c);
    return std::nullopt;
}

// A format keyword or the host's name of a format (UTF-8); nullopt for
// neither. "none" is the empty format.
std::optional<CString> FormatText(const std::string& name) {
    // The five keywords and none match in any case first; only then is the name compared with the
    // host's format names, byte for byte after conversion to the code page, so a host name must be
    // spelled exactly as the host spells it.
    const std::string key = Upper(name);
    if (key == "BIN")
        return CSymbol::COMBOBOX_STATUSFORMAT_BIN;
    if (key == "DEZ" || key == "DEC")
        return CSymbol::COMBOBOX_STATUSFORMAT_DEZ;
    if (key == "HEX")
        return CSymbol::COMBOBOX_STATUSFORMAT_HEX;
    if (key == "TEXT")
        return CSymbol::COMBOBOX_STATUSFORMAT_TEXT;
    if (key == "BOOL")
        return CSymbol::COMBOBOX_STATUSFORMAT_BOOL;
    if (key == "NONE")
        return CString();
    // A name the code page cannot hold is reported like an unknown format.
    const auto ansi = ToAnsi(name);
    if (!ansi)
        return std::nullopt;
    for (const CString* f :
         {&CSymbol::COMBOBOX_STATUSFORMAT_BIN, &CSymbol::COMBOBOX_STATUSFORMAT_DEZ,
          &CSymbol::COMBOBOX_STATUSFORMAT_HEX, &CSymbol::COMBOBOX_STATUSFORMAT_TEXT,
          &CSymbol::COMBOBOX_STATUSFORMAT_BOOL})
        if (*f == *ansi)
            return *f;
    return std::nullopt;
}

// "a(1),b(2)" or lines -> the Enum text "a(1)\nb(2)\n".
CString EnumText(std::string_view entries) {
    std::string out;
    std::size_t start = 0;
    // Running while start <= size handles the text after the last separator; after a trailing
    // separator the entry is empty and start then passes the size. Example: 'a(1),,b(2)\r\n' gives
    // 'a(1)\nb(2)\n'.
    while (start <= entries.size()) {
        std::size_t end = entries.find_first_of(",\n", start);
        if (end == std::string_view::npos)
            end = entries.size();
        std::string_view entry = entries.substr(start, end - start);
        // Only one carriage return at the end of an entry is removed; spaces stay, and entries are
        // not checked for the name(value) form.
        if (!entry.empty() && entry.back() == '\r')
            entry.remove_suffix(1);
        // Empty entries from doubled or trailing separators are dropped rather than written as
        // empty lines.
        if (!entry.empty()) {
            out += entry;
            out += '\n';
        }
        start = end + 1;
    }
    return CString(out);
}

// Filled by Run and Parse; klasse and lang start at their defaults, and values collects every word
// that is not an option or an option's value.
struct Options {
    std::string action;
    std::optional<std::string> type;
    std::string klasse = "Simple";
    std::optional<std::string> enumeration;
    std::optional<std::string> format;
    std::string lang = "de";
    std::optional<LONG> maxLength;
    std::vector<std::string> values;
};

// Parses the words after the action; an error message on failure.
std::optional<std::string> Parse(const std::vector<std::string>& args, Options& o) {
    // Set by the first --; after it every word, including another -- or one that looks like an
    // option, is a value.
    bool optionsEnded = false;
    // Starts at 1 because args[0] is the action Run has already taken.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        const bool takesValue = a == "--type" || a == "--class" || a == "--enum" ||
                                a == "--format" || a == "--lang" || a == "--maxlen";
        if (!optionsEnded && takesValue) {
            if (i + 1 >= args.size())
                return a + " needs a value";
            // The word after an option is its value even when it starts with --; a repeated option
            // overrides the earlier one.
            const std::string& v = args[++i];
            if (a == "--type")
                o.type = v;
            else if (a == "--class")
                o.klasse = v;
            else if (a == "--enum")
                o.enumeration = v;
            else if (a == "--format")
                o.format = v;
            else if (a == "--lang")
                o.lang = v;
            else {
                LONG n = 0;
                // from_chars takes no leading + or spaces and reports overflow as an error, so
                // '12x', '+5' and a number beyond LONG are refused; a leading - parses and is
                // refused by the n < 0 test.
                const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
                if (ec != std::errc() || end != v.data() + v.size() || n < 0)
                    return "--maxlen needs a number from 0 to 2147483647, not '" + v + "'";
                o.maxLength = n;
            }
            continue;
        }
        // Only words longer than two characters that start with -- are options, so - and -1 pass
        // as values.
        if (!optionsEnded && a.size() > 2 && a.compare(0, 2, "--") == 0)
            return "unknown option " + a;
        o.values.push_back(a);
    }
    return std::nullopt;
}

// One record of a result string holding the symbol's type, class, object
// id and enumeration: the way a host hands the library its symbols.
CString Record(const CString& typ, const std::string& klasse, const CString& enumText) {
    // Each of the 26 fields is followed by a vertical tab and the record ends with a carriage
    // return; fields not set here stay empty.
    std::vector<CString> fields(26);
    fields[1] = "Wert"; // BasisESName
    fields[3] = "Wert"; // GridName
    fields[5] = typ;    // Typ
    fields[10] = klasse.c_str();
    fields[11] = "NEIN"; // Expanded
    fields[16] = kObjectText;
    fields[19] = typ; // TypName
    fields[22] = enumText;
    fields[23] = "1";  // Laenge
    fields[25] = "JA"; // sichtbar
    CString record;
    for (const CString& f : fields) {
        record += f;
        record += '\v';
    }
    record += '\r';
    return record;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty())
        return Usage("an action is needed: format, decimal, check or choices");
    Options o;
    // The action is checked before the options are parsed, so an unknown action is reported even
    // when the options are wrong too.
    o.action = args.front();
    if (o.action != "format" && o.action != "decimal" && o.action != "check" &&
        o.action != "choices")
        return Usage("unknown action '" + o.action + "'");
    if (auto error = Parse(args, o))
        return Usage(*error);

    const auto language = ridorezo::ParseHostLanguage(o.lang);
    if (!language)
        return Usage("--lang must be de or en, not '" + o.lang + "'");
    // Set before any name is looked up or the symbol is built, so all of these work with the texts
    // of the chosen language.
    ridorezo::SetHostTexts(*language);

    if (!o.type)
        return Usage("--type is needed");
    const auto typ = TypeText(*o.type);
    if (!typ)
        return Usage("unknown type '" + *o.type + "'");
    const auto klasse = ClassText(o.klasse);
    if (!klasse)
        return Usage("unknown class '" + o.klasse + "'");
    CString enumText;
    if (o.enumeration) {
        // A vertical tab in the enumeration would end field 22 of the record early and shift every
        // field after it.
        if (o.enumeration->find('\v') != std::string::npos)
            return Usage("--enum must not hold the byte 0x0B");
        const auto ansi = ToAnsi(*o.enumeration);
        if (!ansi)
            return Usage("--enum holds characters the code page (" + winplat::AnsiCodePageName() +
                         ") cannot represent");
        enumText = EnumText(ansi->view());
    }
    // Refused for the other actions rather than ignored.
    if (o.maxLength && o.action != "check")
        return Usage("--maxlen belongs to check");
    // choices takes no VALUE and each other action exactly one; too many and too few are both
    // usage errors.
    const std::size_t valuesWanted = o.action == "choices" ? 0 : 1;
    if (o.values.size() != valuesWanted)
        return Usage(valuesWanted ? "exactly one VALUE is needed" : "choices takes no VALUE");

    // The symbol as a host holds it: read from its record, then copied into
    // the host's list (the copy builds the enumeration map).
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_I4;
    key.lVal = kKey;
    CSymbol read(&key);
    int pos = 0;
    // pos starts at the beginning of the single record Record builds.
    read.Read(Record(*typ, *klasse, enumText), pos);
    CSymbol symbol(read);

    CString format;
    // An explicit format is looked up only after the symbol exists, so an unknown format is
    // reported after type, class and enumeration errors.
    if (o.format) {
        const auto f = FormatText(*o.format);
        if (!f)
            return Usage("unknown format '" + *o.format + "'");
        format = *f;
    } else {
        format = symbol.GetDefaultStatusformat();
    }

    if (o.action == "choices") {
        std::cout << ToTerminal(symbol.GetChoiceList(format));
        return 0;
    }
    // VALUE is converted only for format, decimal and check, after choices has already returned.
    const auto value = ToAnsi(o.values.front());
    if (!value)
        return Usage("VALUE holds characters the code page (" + winplat::AnsiCodePageName() +
                     ") cannot represent");
    if (o.action == "format") {
        std::cout << ToTerminal(symbol.GetFormatedValue(*value, format)) << "\n";
        return 0;
    }
    if (o.action == "decimal") {
        std::cout << ToTerminal(symbol.GetDecimalValue(*value, format)) << "\n";
        return 0;
    }

    // check: the host registers the type information component and offers
    // its symbol data server.
    auto server = winplat::MakeComObject<refsymbol::ReferenceSymbolServer>();
    // The server's one entry uses the same object id and key as the symbol read above.
    refsymbol::ServerSymbol known;
    known.objectId = kObject;
    known.key = kKey;
    // Without --maxlen the entry carries -1.
    known.maxStringLength = o.maxLength.value_or(-1);
    server->AddSymbol(std::move(known));
    DWORD cookie = 0;
    const HRESULT registered = refsymbol::RegisterTypeInfoComponent(&cookie);
    // The check runs even when registration failed; the cookie is revoked only when registration
    // succeeded.
    const int valid = symbol.CheckValueSyntax(*value, format, server.Get());
    if (SUCCEEDED(registered))
        refsymbol::RevokeTypeInfoComponent(cookie);
    std::cout << (valid ? "valid" : "invalid") << "\n";
    // Exit code 1 means invalid and 0 valid; usage errors return UsageError's code instead.
    return valid ? 0 : 1;
}

} // namespace

// Registers the command under kName with its one-line description, its usage text and Run.
RIDOREZO_COMMAND(kName, "show, convert and check a value in a status format", kUsage, Run);
