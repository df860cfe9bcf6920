// `ridorezo uuid`: the 22-character packing of GUIDs.
#include "command.h"

#include "wFunctionsXX.h"

#include "winplat/guid.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Passed to every UsageError so that the messages name the command, and used to register the
// command at the end of the file.
constexpr const char* kName = "uuid";

constexpr const char* kUsage =
    "usage: ridorezo uuid pack GUID\n"
    "       ridorezo uuid unpack TEXT\n"
    "\n"
    "pack prints the 22-character packing of a GUID, given in its brace form\n"
    "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX} (the braces may be left out,\n"
    "hexadecimal digits of either case). unpack prints the GUID of a packed\n"
    "text of exactly 22 characters from + - 0-9 a-z A-Z, in brace form.\n"
    "\n"
    "  ridorezo uuid pack {00000000-0000-0000-0000-000000000010}\n"
    "  ridorezo uuid unpack ++++++++++++++++++++-+\n";

// The packing's alphabet: unpack tells an invalid text from the packing of
// the all-zero GUID, which decodes to the same result.
constexpr std::string_view kAlphabet =
    "+-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Parses the text as typed; on failure the message quotes that text, not the braced form built for
// parsing.
int Pack(const std::string& text) {
    // Exactly 36 characters is taken as the form without braces, e.g.
    // 00000000-0000-0000-0000-000000000010 becomes {00000000-0000-0000-0000-000000000010}; any
    // other length reaches ParseGuid unchanged, and ParseGuid decides.
    std::string braced = text;
    if (braced.size() == 36)
        braced = "{" + braced + "}";
    const auto guid = winplat::ParseGuid(braced);
    if (!guid)
        return ridorezo::UsageError(kName, "not a GUID: '" + text + "'");
    // The buffer holds only the 22 characters, so the output below is bounded by sizeof packed
    // rather than by a terminator.
    char packed[22];
    wFunctions::EncodeUUID(*guid, packed);
    std::cout << std::string_view(packed, sizeof packed) << "\n";
    return 0;
}

int Unpack(const std::string& text) {
    // Length is checked before the alphabet, so 21 valid characters report their length; the
    // position in the next message counts from 1.
    if (text.size() != 22)
        return ridorezo::UsageError(kName, "a packed GUID has 22 characters, not " +
                                               std::to_string(text.size()));
    const auto bad = text.find_first_not_of(kAlphabet);
    if (bad != std::string::npos)
        return ridorezo::UsageError(kName, "invalid character at position " +
                                               std::to_string(bad + 1) + " of '" + text + "'");
    // DecodeUUID is given a char pointer, so it works on a modifiable copy instead of the const
    // argument.
    std::string copy = text;
    const GUID guid = wFunctions::DecodeUUID(copy.data());
    std::cout << winplat::GuidToString(guid) << "\n";
    return 0;
}

// The mode is checked before the argument count, so 'uuid foo' reports the unknown mode and 'uuid
// pack' alone reports the missing argument.
int Run(const std::vector<std::string>& args) {
    if (args.empty())
        return ridorezo::UsageError(kName, "pack or unpack expected");
    if (args[0] != "pack" && args[0] != "unpack")
        return ridorezo::UsageError(kName, "unknown mode '" + args[0] + "'");
    if (args.size() != 2)
        return ridorezo::UsageError(kName, args[0] + " takes exactly one argument");
    return args[0] == "pack" ? Pack(args[1]) : Unpack(args[1]);
}

} // namespace

RIDOREZO_COMMAND(kName, "pack a GUID into 22 characters and back", kUsage, Run);
