// `ridorezo poe`: the call text that dragging a POE into structured-text
// source produces, for parameters given on the command line.
#include "command.h"

#include "wFormatter.h"

#include "refproject/refproject.h"

#include "winplat/codepage.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kName = "poe";

constexpr const char* kUsage =
    "usage: ridorezo poe [--flags N] NAME [PARAMETER...]\n"
    "\n"
    "Prints the call text of the POE (function, function block or program)\n"
    "NAME as dragging it into structured-text source produces it: the name,\n"
    "one parameter per line as \"name := \", outputs and parameters with an\n"
    "initial value as comments, and for a function the result assigned to a\n"
    "variable \"myRet\" followed by its type. Lines end in CR LF and are\n"
    "indented with tabs, as the text is dropped.\n"
    "\n"
    "PARAMETER is name:type[:initial[:kind]] in declaration order:\n"
    "  name     the parameter name; for the return value NAME itself or empty\n"
    "  type     its type, e.g. INT, BOOL, TIME\n"
    "  initial  its initial value, empty for none; it may hold colons when\n"
    "           the kind is given (everything between the second and the\n"
    "           last colon)\n"
    "  kind     input (default), inout, output, return (an output whose name\n"
    "           is NAME, or empty), or a number such as 0x8000\n"
    "\n"
    "  --flags N  the request bits, decimal or 0x hex (default 0x8): 0x8\n"
    "             assigns a return value to a variable, 0x4 asks for the call\n"
    "             alone (the return value is then listed as an output)\n"
    "\n"
    "  ridorezo poe MyFB in1:INT:5:input out1:BOOL::output\n"
    "  ridorezo poe FC1 :INT::return A:INT B:INT:5\n";

int Usage(const std::string& message) {
    return ridorezo::UsageError(kName, message);
}

// Base 0 lets "0x8000" be read as hex, "010" as octal and anything else as decimal. Empty text,
// trailing characters ("8x") and overflow (errno set) all give nullopt.
std::optional<long long> ParseNumber(const std::string& text) {
    if (text.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 0);
    if (errno != 0 || *end != '\0')
        return std::nullopt;
    return value;
}

// An empty kind and "input" both mean input. "output" and "return" both map to output. A number
// may range from INT32_MIN to 0xFFFFFFFF, and its low 32 bits are kept, so -1 and 0xFFFFFFFF give
// the same bits.
std::optional<LONG> ParseKind(const std::string& text) {
    if (text.empty() || text == "input")
        return refproject::POE_PARAM_INPUT;
    if (text == "inout")
        return refproject::POE_PARAM_INOUT;
    if (text == "output" || text == "return")
        return POE_PARAM_OUTPUT;
    const std::optional<long long> n = ParseNumber(text);
    if (!n || *n < INT32_MIN || *n > 0xFFFFFFFFll)
        return std::nullopt;
    return static_cast<LONG>(static_cast<std::uint32_t>(*n));
}

// Splits name:type[:initial[:kind]]; the error text on failure.
std::optional<std::string> ParseParameter(const std::string& word,
                                          refproject::POEParameter& parameter) {
    // Empty parts are kept: "out1:BOOL::output" splits into "out1", "BOOL", "" and "output".
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = word.find(':', from);
        parts.push_back(word.substr(from, colon == std::string::npos ? colon : colon - from));
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    // One part means the word has no colon, so there is no type.
    if (parts.size() < 2)
        return "a parameter is name:type[:initial[:kind]], not '" + word + "'";
    parameter.name = winplat::Utf8ToAnsi(parts[0]);
    parameter.type = winplat::Utf8ToAnsi(parts[1]);
    std::string kind;
    // With three parts, the third is the initial value, and the kind stays empty, meaning input.
    if (parts.size() == 3) {
        parameter.initial = winplat::Utf8ToAnsi(parts[2]);
    } else if (parts.size() >= 4) {
        // With four or more parts, the initial value is everything between the second and the last
        // colon: "s:STRING:'a:b':input" gives "'a:b'" and kind "input".
        const std::size_t second = word.find(':', word.find(':') + 1);
        const std::size_t last = word.rfind(':');
        parameter.initial = winplat::Utf8ToAnsi(word.substr(second + 1, last - second - 1));
        kind = parts.back();
    }
    const std::optional<LONG> k = ParseKind(kind);
    if (!k)
        return "unknown kind '" + kind + "' in '" + word + "'";
    parameter.kind = *k;
    // Either half may be empty (":INT::return" has no name), but not both.
    if (parameter.name.empty() && parameter.type.empty())
        return "a parameter needs a name or a type: '" + word + "'";
    return std::nullopt;
}

int Run(const std::vector<std::string>& args) {
    std::size_t at = 0;
    ULONG flags = wFormatter::POE_DRAG_ASSIGN_RESULT;
    // --flags is only recognized before NAME, either as "--flags N" or "--flags=N"; 8 is the
    // length of "--flags=".
    if (at < args.size() && (args[at] == "--flags" || args[at].rfind("--flags=", 0) == 0)) {
        std::string value;
        if (args[at] == "--flags") {
            if (at + 1 >= args.size())
                return Usage("--flags needs a number");
            value = args[at + 1];
            at += 2;
        } else {
            value = args[at].substr(8);
            ++at;
        }
        const std::optional<long long> n = ParseNumber(value);
        if (!n || *n < 0 || *n > 0xFFFFFFFFll)
            return Usage("--flags needs a number from 0 to 0xFFFFFFFF, not '" + value + "'");
        flags = static_cast<ULONG>(*n);
    }
    if (at >= args.size())
        return Usage("missing the POE name");
    // The name is converted to the ANSI code page, as are the parameters. An empty argument "" is
    // rejected.
    const std::string name = winplat::Utf8ToAnsi(args[at++]);
    if (name.empty())
        return Usage("the POE name is empty");

    std::vector<refproject::POEParameter> parameters;
    // Every remaining argument is a parameter in declaration order, and the first malformed one
    // ends the command with a usage error.
    for (; at < args.size(); ++at) {
        refproject::POEParameter parameter;
        if (auto error = ParseParameter(args[at], parameter))
            return Usage(*error);
        parameters.push_back(std::move(parameter));
    }

    // The server holds just this one POE, and the formatter reads its parameters from there by
    // name.
    auto server = refproject::RefPOEServer::Create();
    server->AddPOE(name, std::move(parameters));
    CString text;
    const HRESULT hr = wFormatter::FormatPOEForDragDrop(server.Get(), flags, CString(name), text);
    if (FAILED(hr)) {
        // A failure with neither 0x8 nor 0x4 set is blamed on the flags; any other failure is
        // reported with its HRESULT, as in "0x80004005".
        if ((flags & (wFormatter::POE_DRAG_ASSIGN_RESULT | wFormatter::POE_DRAG_CALL)) == 0)
            return Usage("--flags must hold 0x8 or 0x4");
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        return ridorezo::Failure(kName, std::string("no call text: ") + code);
    }
    // The call text comes back in the ANSI code page and is printed as UTF-8.
    std::cout << winplat::AnsiToUtf8(text.view()) << "\n";
    return 0;
}

} // namespace

RIDOREZO_COMMAND(kName, "show the call text of a POE dragged into structured text", kUsage, Run);
