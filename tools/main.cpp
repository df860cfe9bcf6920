// ridorezo: the command-line face of the library, for users without a host
// program of their own.
#include "command.h"

#include "winplat/oleauto.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>

#ifndef RIDOREZO6_VERSION
#define RIDOREZO6_VERSION "unknown"
#endif

namespace ridorezo {

namespace {
// A function-local static, so commands registered from other files' static initializers, whose
// order against this file is unspecified, always find a constructed vector.
std::vector<Command>& Table() {
    static std::vector<Command> table;
    return table;
}

// Always eight uppercase hex digits after "0x", for example 255 gives "0x000000FF"; the 10
// characters and terminator fit in 16 bytes.
std::string HexCode(std::uint32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", code);
    return text;
}

void PrintHelp(std::ostream& out) {
    out << "usage: ridorezo COMMAND [ARGS...]\n"
           "       ridorezo --help | --version\n"
           "       ridorezo COMMAND --help\n\n"
           "Commands:\n";
    // Sorts a copy, so the table keeps its registration order.
    auto commands = Commands();
    std::sort(commands.begin(), commands.end(),
              [](const Command& a, const Command& b) { return a.name < b.name; });
    for (const auto& c : commands) {
        std::string name = c.name;
        // Pads to at least 12 characters and always leaves two spaces: "run" becomes 12 wide, a
        // 14-character name 16.
        name.resize(std::max<std::size_t>(name.size() + 2, 12), ' ');
        out << "  " << name << c.summary << "\n";
    }
    out << "\nConfiguration is read from the environment; see the README.\n";
}
} // namespace

// Duplicate names are not rejected; main dispatches to the first entry with a matching name.
void RegisterCommand(Command command) {
    Table().push_back(std::move(command));
}
const std::vector<Command>& Commands() {
    return Table();
}

int UsageError(const std::string& command, const std::string& message) {
    std::cerr << "ridorezo " << command << ": " << message << "\n";
    // An unknown command name prints only the message line.
    for (const auto& c : Commands())
        if (c.name == command)
            std::cerr << c.usage;
    return 2;
}

int Failure(const std::string& command, const std::string& message) {
    std::cerr << "ridorezo " << command << ": " << message << "\n";
    return 1;
}

} // namespace ridorezo

int main(int argc, char** argv) {
    using namespace ridorezo;
    std::vector<std::string> args(argv + 1, argv + argc);
    // Running with no arguments counts as a usage error: help goes to standard error and the exit
    // code is 2.
    if (args.empty()) {
        PrintHelp(std::cerr);
        return 2;
    }
    const std::string& first = args.front();
    if (first == "--help" || first == "-h" || first == "help") {
        PrintHelp(std::cout);
        return 0;
    }
    if (first == "--version") {
        std::cout << "ridorezo " << RIDOREZO6_VERSION << "\n";
        return 0;
    }
    for (const auto& c : Commands()) {
        if (c.name != first)
            continue;
        std::vector<std::string> rest(args.begin() + 1, args.end());
        // "ridorezo CMD --help" and "ridorezo CMD SUB --help"; elsewhere
        // "--help" may be the value of an option.
        if ((rest.size() >= 1 && rest[0] == "--help") ||
            (rest.size() == 2 && rest[1] == "--help")) {
            std::cout << c.usage;
            return 0;
        }
        // _com_error does not derive from std::exception, so it needs its own handler; each
        // failure becomes exit code 1.
        try {
            return c.run(rest);
        } catch (const std::exception& e) {
            return Failure(first, e.what());
        } catch (const _com_error& e) {
            // The cast prints a negative HRESULT as its unsigned hex bit pattern.
            return Failure(first, "COM error " + HexCode(static_cast<std::uint32_t>(e.Error())));
        } catch (...) {
            return Failure(first, "unexpected error");
        }
    }
    // Reached only when no registered command has this name.
    std::cerr << "ridorezo: unknown command '" << first << "'\n\n";
    PrintHelp(std::cerr);
    return 2;
}
