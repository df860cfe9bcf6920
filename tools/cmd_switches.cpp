// `ridorezo switches`: reads a structured-text compiler switch text into its
// record form and edits a switch text from record fields.
#include "command.h"

#include "wSTCompiler.h"

#include "winplat/codepage.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "switches";

// The field names here are the ones Field looks up and PrintRecord shows, and the meaning of the
// values is the one Presence and ThreeState print.
constexpr const char* kUsage =
    "usage: ridorezo switches read TEXT\n"
    "       ridorezo switches update [--start read|unset|defaults] TEXT [FIELD=VALUE...]\n"
    "\n"
    "Reads and edits the switch text of the structured-text compiler, for\n"
    "example \"-c -w all_warn -l sel -s_off -C preproc -D DEBUG=1\".\n"
    "\n"
    "read prints the record the text reads as: one line per field with its\n"
    "value and what the value means.\n"
    "\n"
    "update edits TEXT so that it holds the record's switches and prints the\n"
    "new text (in double quotes, blanks count) and whether it changed. The\n"
    "record starts as TEXT reads (--start read, the default), with every\n"
    "field not set (--start unset: 255, no definitions) or with the system's\n"
    "defaults (--start defaults); each FIELD=VALUE then sets one field.\n"
    "\n"
    "Fields and values:\n"
    "  cAbsent            0 \"-c\" present, anything else \"-c\" absent\n"
    "  noWarn allWarn     1 present, 0 absent (\"-w no_warn\", \"-w all_warn\")\n"
    "  eLocal eUser       1 present, 0 absent (\"-e local\", \"-e user\")\n"
    "  opcSym             1 \"-C opcsym\" present, 0 absent\n"
    "  warning0..warning7 \"-w N_on\" / \"-w N_off\"           three-state\n"
    "  listSel            \"-l sel\" / \"-l no_sel\"            three-state\n"
    "  sOn                \"-s\" / \"-s_off\"                   three-state\n"
    "  preproc            \"-C preproc\" / \"-C no_preproc\"    three-state\n"
    "  langExt            \"-C lang_ext\" / \"-C lang_iec\"     three-state\n"
    "  progOnce           \"-C prog_once\" / \"-C prog_multi\"  three-state\n"
    "  scanTwice          \"-C scan_twice\" / \"-C scan_once\"  three-state\n"
    "  defines            the definitions, e.g. \"defines= -D A=1 -D B\"\n"
    "Three-state: 1 the first switch, 0 the second, 2 neither. 255 leaves a\n"
    "switch as it is (\"-w no_warn\" is still removed, \"-c\" counts absent).\n"
    "\n"
    "  ridorezo switches read \"-c -s_off -D X=1\"\n"
    "  ridorezo switches update \"-c -s\" cAbsent=1 sOn=0\n";

int Usage(const std::string& message) {
    return ridorezo::UsageError(kName, message);
}

// A 32-bit signed decimal number, nothing else.
std::optional<LONG> ParseValue(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<LONG>(value);
}

// The integer field called `name`, or null.
LONG* Field(compSwitchesT& s, const std::string& name) {
    struct Entry {
        const char* name;
        LONG compSwitchesT::*field;
    };
    static const Entry kFields[] = {
        {"cAbsent", &compSwitchesT::cAbsent},   {"noWarn", &compSwitchesT::noWarn},
        {"allWarn", &compSwitchesT::allWarn},   {"listSel", &compSwitchesT::listSel},
        {"sOn", &compSwitchesT::sOn},           {"opcSym", &compSwitchesT::opcSym},
        {"preproc", &compSwitchesT::preproc},   {"eLocal", &compSwitchesT::eLocal},
        {"eUser", &compSwitchesT::eUser},       {"langExt", &compSwitchesT::langExt},
        {"progOnce", &compSwitchesT::progOnce}, {"scanTwice", &compSwitchesT::scanTwice},
    };
    for (const Entry& e : kFields)
        if (name == e.name)
            return &(s.*(e.field));
    // Each warning accepts two spellings, e.g. "warning3" and "warning[3]", for n from 0 to 7.
    // defines is not a LONG, so Update handles it before calling this.
    for (int n = 0; n < 8; ++n) {
        if (name == "warning" + std::to_string(n) || name == "warning[" + std::to_string(n) + "]")
            return &s.warning[n];
    }
    return nullptr;
}

// Converts from the ANSI code page to UTF-8 and adds double quotes, so leading and trailing blanks
// in switch texts stay visible.
std::string Quoted(const CString& ansi) {
    return "\"" + winplat::AnsiToUtf8(ansi.view()) + "\"";
}

// Shows 255 as not set, 1 as present and 0 as absent. Any other value is marked as not known
// rather than rejected.
std::string Presence(LONG v, const char* sw) {
    if (v == 255)
        return "not set";
    return std::string(sw) + (v == 1 ? " present" : v == 0 ? " absent" : " (value not known)");
}

// Shows 1 as the first switch, 0 as the second, 2 as neither and 255 as not set. Any other value
// is marked as not known.
std::string ThreeState(LONG v, const char* on, const char* off) {
    switch (v) {
    case 1:
        return on;
    case 0:
        return off;
    case 2:
        return std::string("neither ") + on + " nor " + off;
    case 255:
        return "not set";
    default:
        return "(value not known)";
    }
}

void PrintRecord(const compSwitchesT& s) {
    auto row = [&](const std::string& field, LONG v, const std::string& meaning) {
        std::ostringstream line;
        // Lays out two left-aligned columns of 12 and 6 characters, then the meaning. The header
        // above uses the same widths.
        line << std::left << std::setw(12) << field << std::setw(6) << v << meaning;
        std::cout << line.str() << "\n";
    };
    std::cout << std::left << std::setw(12) << "field" << std::setw(6) << "value"
              << "meaning\n";
    // cAbsent reads the other way round: only 0 means "-c" is present, so 255 and 1 both print as
    // absent.
    row("cAbsent", s.cAbsent, s.cAbsent == 0 ? "-c present" : "-c absent");
    row("noWarn", s.noWarn, Presence(s.noWarn, "-w no_warn"));
    row("allWarn", s.allWarn, Presence(s.allWarn, "-w all_warn"));
    for (int n = 0; n < 8; ++n) {
        const std::string on = "-w " + std::to_string(n) + "_on";
        const std::string off = "-w " + std::to_string(n) + "_off";
        row("warning" + std::to_string(n), s.warning[n],
            ThreeState(s.warning[n], on.c_str(), off.c_str()));
    }
    row("listSel", s.listSel, ThreeState(s.listSel, "-l sel", "-l no_sel"));
    row("sOn", s.sOn, ThreeState(s.sOn, "-s", "-s_off"));
    row("opcSym", s.opcSym, Presence(s.opcSym, "-C opcsym"));
    row("preproc", s.preproc, ThreeState(s.preproc, "-C preproc", "-C no_preproc"));
    row("eLocal", s.eLocal, Presence(s.eLocal, "-e local"));
    row("eUser", s.eUser, Presence(s.eUser, "-e user"));
    row("langExt", s.langExt, ThreeState(s.langExt, "-C lang_ext", "-C lang_iec"));
    row("progOnce", s.progOnce, ThreeState(s.progOnce, "-C prog_once", "-C prog_multi"));
    row("scanTwice", s.scanTwice, ThreeState(s.scanTwice, "-C scan_twice", "-C scan_once"));
    std::cout << std::left << std::setw(12) << "defines" << Quoted(s.defines) << "\n";
}

// Takes exactly one text after "read". It is converted from UTF-8 to the ANSI code page before the
// compiler parses it into a record, which is then printed.
int Read(const std::vector<std::string>& args) {
    if (args.size() != 2)
        return Usage(args.size() < 2 ? "read needs the switch text" : "read takes one text");
    CString text(winplat::Utf8ToAnsi(args[1]));
    compSwitchesT record;
    wSTCompiler::getCompilerSwitches(text, &record);
    PrintRecord(record);
    return 0;
}

int Update(const std::vector<std::string>& args) {
    std::size_t at = 1;
    std::string start = "read";
    // --start is looked for only directly after "update", either as a separate word or as
    // "--start=VALUE". Anywhere later it would be taken as the text or as an assignment.
    if (at < args.size() && args[at] == "--start") {
        if (at + 1 >= args.size())
            return Usage("--start needs read, unset or defaults");
        start = args[at + 1];
        at += 2;
    } else if (at < args.size() && args[at].rfind("--start=", 0) == 0) {
        // substr(8) drops "--start=", so "--start=unset" gives "unset". "--start=" gives an empty
        // word, which the check below refuses.
        start = args[at].substr(8);
        ++at;
    }
    if (start != "read" && start != "unset" && start != "defaults")
        return Usage("--start takes read, unset or defaults, not '" + start + "'");
    if (at >= args.size())
        return Usage("update needs the switch text");
    CString text(winplat::Utf8ToAnsi(args[at++]));

    compSwitchesT record; // every field not set, no definitions
    // With "unset" the record stays as constructed. With "defaults" the global defaults are
    // fetched and TEXT is not parsed; it is only rewritten by the update below.
    if (start == "read")
        wSTCompiler::getCompilerSwitches(text, &record);
    else if (start == "defaults")
        wSTCompiler::GetGlobalDefaultCompilerSwitches(&record);

    // Assignments apply in order, so a field given twice keeps its last value.
    for (; at < args.size(); ++at) {
        const std::string& assignment = args[at];
        const std::size_t eq = assignment.find('=');
        // "=5" has an empty field name and is refused. "sOn=" passes here but fails in ParseValue,
        // because a numeric field cannot be empty.
        if (eq == std::string::npos || eq == 0)
            return Usage("expected FIELD=VALUE, not '" + assignment + "'");
        const std::string name = assignment.substr(0, eq);
        const std::string value = assignment.substr(eq + 1);
        // Any text is taken and converted to ANSI, and an empty value clears the definitions, e.g.
        // "defines= -D A=1 -D B".
        if (name == "defines") {
            record.defines = CString(winplat::Utf8ToAnsi(value));
            continue;
        }
        LONG* field = Field(record, name);
        if (!field)
            return Usage("unknown field '" + name + "'");
        // Any 32-bit number is stored, not only the documented values; PrintRecord would show such
        // values as not known.
        const std::optional<LONG> number = ParseValue(value);
        if (!number)
            return Usage("the value of " + name + " must be a whole number, not '" + value + "'");
        *field = *number;
    }

    // The compiler rewrites text in place; a nonzero return is printed as "yes".
    const int changed = wSTCompiler::updateCompilerSwitches(&text, record);
    std::cout << "text:    " << Quoted(text) << "\n"
              << "changed: " << (changed ? "yes" : "no") << "\n";
    return 0;
}

int Run(const std::vector<std::string>& args) {
    if (args.empty())
        return Usage("missing read or update");
    if (args[0] == "read")
        return Read(args);
    if (args[0] == "update")
        return Update(args);
    return Usage("unknown action '" + args[0] + "'");
}

} // namespace

RIDOREZO_COMMAND(kName, "read and edit structured-text compiler switch texts", kUsage, Run);
