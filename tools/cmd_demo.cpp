// `ridorezo demo`: a short tour of what the library does, on the machine's
// own settings store and trace library.
#include "command.h"

#include "host_texts.h"

#include "CSymbol.h"
#include "cEKMRESULT.h"
#include "refsymbol/ReferenceSymbolServer.h"
#include "refsymbol/TypeInfoComponent.h"
#include "winplat/codepage.h"
#include "zxtl/zxtoolax6.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Used both to register the command and to name it in usage errors.
constexpr const char* kName = "demo";

void Heading(const char* text) {
    std::cout << "\n== " << text << " ==\n";
}

// Writes a number, a string and a binary value into the settings store and
// reads them back through the same calls the library makes.
bool SettingsRoundTrip() {
    Heading("settings store");
    // The output shows where the settings store file lies, and the key below is
    // Software\ridorezo6\demo of the current user, as printed further down.
    std::cout << "store: " << zxtl::SettingStoreFile() << "\n";
    zxtl::SettingPath path(zxtl::SettingHkey2Location(HKEY_CURRENT_USER), zxtl::SettingBaseRegistry,
                           u"Software\\ridorezo6\\demo");
    zxtl::Setting setting(path, nullptr);
    // Umlauts and ß check that text beyond ASCII survives the store as UTF-16 and returns equal.
    const std::u16string text = winplat::Utf8ToWide("Grüße aus der Demo");
    // A NUL byte and bytes above 0x7F check that binary values keep every byte unchanged.
    const std::vector<unsigned char> blob = {0x00, 0x7F, 0x80, 0xFF};
    LONG r1 = setting.SetValue(u"Zaehler", 42);
    LONG r2 = setting.SetString(u"Gruss", text);
    LONG r3 = setting.SetBinary(u"Daten", blob);
    // A negative result means failure. Only the first failing write is reported: if r1 succeeds
    // and r2 fails, r2's text is shown. Nothing is read back after a failed write.
    if (r1 < 0 || r2 < 0 || r3 < 0) {
        std::cout << "writing failed: "
                  << zxtl::SettingResultText(r1 < 0   ? r1
                                             : r2 < 0 ? r2
                                                      : r3)
                  << "\n";
        return false;
    }
    // number starts at 0 and the read buffers start empty, so the printout stays defined when a
    // read fails.
    ULONG number = 0;
    std::u16string readText;
    std::vector<unsigned char> readBlob;
    // The && chain stops at the first failing read, and the later values then stay at their
    // initial state.
    bool ok = setting.GetValue(u"Zaehler", number) >= 0 &&
              setting.GetString(u"Gruss", readText) >= 0 &&
              setting.GetBinary(u"Daten", readBlob) >= 0;
    std::cout << "HKCU\\Software\\ridorezo6\\demo\n"
              << "  Zaehler = " << number << "\n"
              << "  Gruss   = " << winplat::WideToUtf8(readText) << "\n"
              << "  Daten   = " << readBlob.size() << " bytes\n";
    // Result codes alone are not enough; each value read back must equal what was written.
    ok = ok && number == 42 && readText == text && readBlob == blob;
    std::cout << (ok ? "round trip: identical\n" : "round trip: DIFFERENT\n");
    return ok;
}

// A failing step checked with the library's result checker is reported to
// the trace library, when one is installed.
void TraceReport() {
    Heading("trace report");
    // Zero-initialized, so fields not set here start empty.
    cEKMRESULT check{};
    check.functionName = "ridorezo demo";
    check.contextText = "a step that fails on purpose";
    // Assigning the HRESULT to the checker runs its check; the value of that assignment is printed
    // beside check.hr.
    HRESULT r = (check = E_OUTOFMEMORY);
    // Both codes are printed in hex, and std::dec switches back before the newline.
    std::cout << "checked step: hr = 0x" << std::hex << std::uppercase
              << static_cast<std::uint32_t>(check.hr) << " (" << HResultText(check.hr)
              << "), result 0x" << static_cast<std::uint32_t>(r) << std::dec << "\n";
    // Without RIDOREZO6_TRACE_FILE, only a note is printed. With it, only the last line of that
    // file is shown, as the newest report.
    const char* file = std::getenv("RIDOREZO6_TRACE_FILE");
    if (!file) {
        std::cout << "the report went to standard error (RIDOREZO6_TRACE_FILE is not set)\n";
        return;
    }
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    // An empty last line means the file is missing, empty or ends in a blank line.
    if (last.empty())
        std::cout << "no report in " << file << " (trace library absent or level not released)\n";
    else
        std::cout << "last line of " << file << ":\n  " << last << "\n";
}

// The sample symbol list: beside the installed tool, else in the sources.
std::string DefaultSample() {
    namespace fs = std::filesystem;
    std::error_code ec;
    // /proc/self/exe names the running binary. Two parent_path calls climb from <prefix>/bin/tool
    // to <prefix>, beneath which share/ridorezo6/symbols is looked for.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path candidates[] = {
        exe.parent_path().parent_path() / "share/ridorezo6/symbols/anlage_cp1252.txt",
#ifdef RIDOREZO6_SOURCE_DIR
        fs::path(RIDOREZO6_SOURCE_DIR) / "examples/symbols/anlage_cp1252.txt",
#endif
    };
    // The first existing candidate wins. An empty result means no sample, which SymbolGrid reports
    // and Run uses to skip the walk.
    for (const auto& c : candidates)
        if (fs::exists(c, ec))
            return c.string();
    return {};
}

std::string Utf8(const CString& ansi) {
    // Symbol texts are 8-bit code-page text and are converted to UTF-8 for the terminal.
    return winplat::AnsiToUtf8(ansi.view());
}

// "a\nb\n" as "a, b".
std::string ListText(const CString& list) {
    std::string out;
    std::istringstream in(Utf8(list));
    std::string line;
    while (std::getline(in, line))
        out += (out.empty() ? "" : ", ") + line;
    // An empty list prints as "-" so the column is never blank.
    return out.empty() ? "-" : out;
}

std::string Padded(const std::string& utf8, std::size_t width) {
    std::size_t chars = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so "Grüße" counts
    // 5 characters, not 7 bytes.
    for (unsigned char c : utf8)
        chars += (c & 0xC0) != 0x80;
    // Width 9 for "Typ" adds 6 spaces. A text at or over the width still gets one space, so
    // columns never run together.
    return utf8 + std::string(chars < width ? width - chars : 1, ' ');
}

// Matches on the base name and returns the first match, or null when the name is absent.
const CSymbol* Find(const CArray<CSymbol, CSymbol&>& list, const char* name) {
    for (const auto& s : list)
        if (s.Get_BasisESName() == name)
            return &s;
    return nullptr;
}

// One typed value of the walk: which symbol, in which format, what the user
// typed, and why the check must come out as it does.
struct TypedValue {
    const char* symbol;
    const CString* format; // one of CSymbol's status-format texts; null: none
    const char* input;
    const char* reason;
};

// The road of one typical request of a symbol grid: read the list, show each
// value in its status format, check what the user types, convert the
// accepted text to decimal, and turn the list into XML.
bool RequestRoad(const std::string& sample) {
    Heading("a symbol grid observes and writes values");
    // Binary mode keeps the '\r' and '\v' separators of the result string exactly as stored.
    std::ifstream file(sample, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // An empty result covers both an unreadable file and an empty one.
    if (bytes.empty()) {
        std::cout << "cannot read " << sample << "\n";
        return false;
    }
    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(CString(bytes), list);
    std::cout << "1. read " << list.GetSize() << " symbols from the result string\n\n";

    std::cout << "2. values in the symbol's status format, and the formats it offers\n";
    std::cout << "   " << Padded("Name", 18) << Padded("Typ", 9) << Padded("Format", 13)
              << Padded("Wert", 34) << "Formate\n";
    for (auto& s : list) {
        // Only top-level simple symbols that hold a value are listed; structure members (children)
        // and structured types are left out.
        if (!s.IsSimpleType() || s.Get_Wert().IsEmpty() || s.IsChild())
            continue;
        CString format = s.Get_Statusformat();
        // A symbol without its own status format is shown in its default one, or "-" when that is
        // empty too.
        if (format.IsEmpty())
            format = s.GetDefaultStatusformat();
        std::cout << "   " << Padded(Utf8(s.Get_GridName()), 18) << Padded(Utf8(s.Get_Typ()), 9)
                  << Padded(format.IsEmpty() ? "-" : Utf8(format), 13)
                  << Padded(Utf8(s.GetFormatedValue(s.Get_Wert(), format)), 34)
                  << ListText(s.GetStatusformats()) << "\n";
    }

    // The host's components: the date/time checker and a symbol data
    // server that knows the maximum length of the message text.
    DWORD cookie = 0;
    // The cookie is revoked at the end of the checks, and only if registration succeeded.
    const HRESULT registered = refsymbol::RegisterTypeInfoComponent(&cookie);
    auto server = winplat::MakeComObject<refsymbol::ReferenceSymbolServer>();
    const CSymbol* text = Find(list, "sMeldetext");
    // The keyed symbol takes an integer key of 1 and copies sMeldetext's object ID, name and type.
    // The server gets an entry with the same GUID, key 1 and a maximum length of 20, so the length
    // check of the two sMeldetext rows uses that limit. An unparsable ID becomes GUID_NULL.
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_I4;
    key.lVal = 1;
    CSymbol keyed(&key);
    if (text) {
        keyed.SetObjectID(text->Get_ObjektID());
        keyed.Set_BasisESName(text->Get_BasisESName());
        keyed.Set_Typ(text->Get_Typ());
        refsymbol::ServerSymbol known;
        known.objectId = winplat::ParseGuid(text->Get_ObjektID().view()).value_or(GUID_NULL);
        known.key = 1;
        known.maxStringLength = 20;
        server->AddSymbol(std::move(known));
    }

    // Each row names the symbol, the format to check in, the typed text and the outcome it is
    // expected to have.
    const TypedValue typed[] = {
        {"bySchrittNr", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "255", "within BYTE 0..255"},
        {"bySchrittNr", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "256", "above BYTE 0..255"},
        {"siKorrektur", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ, "-129", "below SINT -128..127"},
        {"wStatusWort", &CSymbol::COMBOBOX_STATUSFORMAT_HEX, "8001", "four hexadecimal digits"},
        {"wStatusWort", &CSymbol::COMBOBOX_STATUSFORMAT_HEX, "1g", "g is no hexadecimal digit"},
        {"wStatusWort", &CSymbol::COMBOBOX_STATUSFORMAT_HEX, "18001", "five digits for 16 bits"},
        {"iDrehzahlSoll", &CSymbol::COMBOBOX_STATUSFORMAT_BIN, "1111101000", "binary digits"},
        {"tNachlauf", nullptr, "T#1h_30m", "a duration"},
        {"tNachlauf", nullptr, "T#90x", "x is no unit of a duration"},
        {"dInbetriebnahme", nullptr, "D#2024-02-29", "2024 is a leap year"},
        {"dInbetriebnahme", nullptr, "D#2023-02-29", "2023 is no leap year"},
        {"todSchichtbeginn", nullptr, "TOD#24:00:00", "a day ends before 24:00"},
        {"sMeldetext", nullptr, "Anlage steht", "12 characters, the server allows 20"},
        {"sMeldetext", nullptr, "Anlage steht seit gestern", "25 characters, too long"},
    };
    std::cout << "\n3. values typed by the user, checked for the symbol's type\n";
    bool ok = true;
    const TypedValue* accepted = nullptr;
    for (const auto& t : typed) {
        const CSymbol* found =
            std::string_view(t.symbol) == "sMeldetext" ? &keyed : Find(list, t.symbol);
        if (!found) {
            std::cout << "   " << t.symbol << " is not in the list\n";
            ok = false;
            continue;
        }
        // The check runs on a copy, leaving the list entries as they were read.
        CSymbol symbol = *found;
        const CString format = t.format ? *t.format : CString();
        int valid = symbol.CheckValueSyntax(t.input, format, server.Get());
        std::cout << "   " << Padded(t.symbol, 18)
                  << Padded(format.IsEmpty() ? "-" : Utf8(format), 13) << Padded(t.input, 28)
                  << Padded(valid ? "accepted" : "rejected", 10) << t.reason << "\n";
        // The first accepted hexadecimal row is kept for the decimal conversion below.
        if (valid && t.format == &CSymbol::COMBOBOX_STATUSFORMAT_HEX && !accepted)
            accepted = &t;
    }
    if (SUCCEEDED(registered))
        refsymbol::RevokeTypeInfoComponent(cookie);

    if (accepted) {
        // Find cannot return null here: accepted is only set for a row that has a format, and
        // every such row's symbol was found in the list, since the keyed rows have none.
        CSymbol symbol = *Find(list, accepted->symbol);
        std::cout << "\n4. the accepted " << Utf8(*accepted->format) << " text " << accepted->input
                  << " of " << accepted->symbol << " in decimal, as the host writes it: "
                  << Utf8(symbol.GetDecimalValue(accepted->input, *accepted->format)) << "\n";
    }

    std::cout << "\n5. the structure stAntrieb and its members as XML\n";
    CString records;
    // The structure record and those of its members (Vater stAntrieb) are appended one after
    // another into one result string, which is then encoded as a whole.
    for (auto& s : list)
        if (s.Get_BasisESName() == "stAntrieb" || s.Get_Vater() == "stAntrieb")
            s.Add(records);
    CString xml;
    CSymbol::XMLEncode(records, xml);
    std::cout << Utf8(xml) << "\n(ridorezo symbols --xml FILE prints the whole list)\n";
    return ok;
}

// Runs another command of the tool, as a user would type it.
int RunCommand(const std::string& name, const std::vector<std::string>& args) {
    // An unknown command name counts as failure, with 1.
    for (const auto& c : ridorezo::Commands())
        if (c.name == name)
            return c.run(args);
    return 1;
}

// Reads the sample list and shows it as the symbol grid shows it.
bool SymbolGrid(const std::string& sample) {
    Heading("symbol list as a grid");
    if (sample.empty()) {
        std::cout << "no sample list found; give one with --sample FILE\n";
        return false;
    }
    std::cout << "list: " << sample << "\n\n";
    // Flushed so the heading and list name are written before the other command starts printing.
    std::cout.flush();
    return RunCommand("symbols", {"--lang", "de", sample}) == 0;
}

int Run(const std::vector<std::string>& args) {
    std::string sample;
    // Only "--sample FILE" is accepted. A trailing "--sample" with no file falls into the else
    // branch and is reported as an unexpected argument.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--sample" && i + 1 < args.size())
            sample = args[++i];
        else
            return ridorezo::UsageError(kName, "unexpected argument '" + args[i] + "'");
    }
    if (sample.empty())
        sample = DefaultSample();
    std::cout << "ridorezo6 demonstration\n";
    bool ok = SettingsRoundTrip();
    TraceReport();
    // SymbolGrid is evaluated before ok, so it runs even when the settings step failed.
    ok = SymbolGrid(sample) && ok;
    if (!sample.empty()) {
        // The host texts are switched to German before the walk, whose values and messages come
        // from the host.
        ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
        ok = RequestRoad(sample) && ok;
    }
    return ok ? 0 : 1;
}

} // namespace

RIDOREZO_COMMAND(kName, "a short tour of the library on this machine",
                 "usage: ridorezo demo [--sample FILE]\n\n"
                 "Writes and reads back settings, reports a failing step to the trace\n"
                 "library, shows a symbol list (result string) as a grid (FILE, or the\n"
                 "sample list that comes with the tool), and walks one request of a\n"
                 "symbol grid: values in their status formats, typed values checked,\n"
                 "an accepted one converted to decimal, the XML form.\n",
                 Run);
