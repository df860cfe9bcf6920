// The command table of the `ridorezo` tool. Each command lives in a file of
// its own and registers itself with RIDOREZO_COMMAND.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ridorezo {

struct Command {
    std::string name;    // first word on the command line
    std::string summary; // one line for `ridorezo --help`
    std::string usage;   // full text for `ridorezo NAME --help`
    // Runs the command with the words after its name; returns the exit code.
    std::function<int(const std::vector<std::string>& args)> run;
};

void RegisterCommand(Command command);
const std::vector<Command>& Commands();

// A usage error: prints "ridorezo NAME: MESSAGE" and the command's usage to
// standard error and returns exit code 2.
int UsageError(const std::string& command, const std::string& message);
// A failure: prints "ridorezo NAME: MESSAGE" to standard error, returns 1.
int Failure(const std::string& command, const std::string& message);

struct CommandRegistrar {
    explicit CommandRegistrar(Command command) { RegisterCommand(std::move(command)); }
};

} // namespace ridorezo

#define RIDOREZO_CONCAT_(a, b) a##b
#define RIDOREZO_CONCAT(a, b) RIDOREZO_CONCAT_(a, b)
#define RIDOREZO_COMMAND(...)                                                                      \
    static const ::ridorezo::CommandRegistrar RIDOREZO_CONCAT(ridorezoCommand_, __LINE__)(         \
        ::ridorezo::Command{__VA_ARGS__})
