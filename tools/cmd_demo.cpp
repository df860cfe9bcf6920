// `ridorezo demo`: a short tour of what the library does, on the machine's
// own settings store and trace library.
#include "command.h"

#include "cEKMRESULT.h"
#include "winplat/codepage.h"
#include "zxtl/zxtoolax6.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

constexpr const char* kName = "demo";

void Heading(const char* text) {
    std::cout << "\n== " << text << " ==\n";
}

// Writes a number, a string and a binary value into the settings store and
// reads them back through the same calls the library makes.
bool SettingsRoundTrip() {
    Heading("settings store");
    std::cout << "store: " << zxtl::SettingStoreFile() << "\n";
    zxtl::SettingPath path(zxtl::SettingHkey2Location(HKEY_CURRENT_USER), zxtl::SettingBaseRegistry,
                           u"Software\\ridorezo6\\demo");
    zxtl::Setting setting(path, nullptr);
    const std::u16string text = winplat::Utf8ToWide("Grüße aus der Demo");
    const std::vector<unsigned char> blob = {0x00, 0x7F, 0x80, 0xFF};
    LONG r1 = setting.SetValue(u"Zaehler", 42);
    LONG r2 = setting.SetString(u"Gruss", text);
    LONG r3 = setting.SetBinary(u"Daten", blob);
    if (r1 < 0 || r2 < 0 || r3 < 0) {
        std::cout << "writing failed: "
                  << zxtl::SettingResultText(r1 < 0   ? r1
                                             : r2 < 0 ? r2
                                                      : r3)
                  << "\n";
        return false;
    }
    ULONG number = 0;
    std::u16string readText;
    std::vector<unsigned char> readBlob;
    bool ok = setting.GetValue(u"Zaehler", number) >= 0 &&
              setting.GetString(u"Gruss", readText) >= 0 &&
              setting.GetBinary(u"Daten", readBlob) >= 0;
    std::cout << "HKCU\\Software\\ridorezo6\\demo\n"
              << "  Zaehler = " << number << "\n"
              << "  Gruss   = " << winplat::WideToUtf8(readText) << "\n"
              << "  Daten   = " << readBlob.size() << " bytes\n";
    ok = ok && number == 42 && readText == text && readBlob == blob;
    std::cout << (ok ? "round trip: identical\n" : "round trip: DIFFERENT\n");
    return ok;
}

// A failing step checked with the library's result checker is reported to
// the trace library, when one is installed.
void TraceReport() {
    Heading("trace report");
    cEKMRESULT check{};
    check.functionName = "ridorezo demo";
    check.contextText = "a step that fails on purpose";
    HRESULT r = (check = E_OUTOFMEMORY);
    std::cout << "checked step: hr = 0x" << std::hex << std::uppercase
              << static_cast<std::uint32_t>(check.hr) << " (" << HResultText(check.hr)
              << "), result 0x" << static_cast<std::uint32_t>(r) << std::dec << "\n";
    const char* file = std::getenv("RIDOREZO6_TRACE_FILE");
    if (!file) {
        std::cout << "the report went to standard error (RIDOREZO6_TRACE_FILE is not set)\n";
        return;
    }
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    if (last.empty())
        std::cout << "no report in " << file << " (trace library absent or level not released)\n";
    else
        std::cout << "last line of " << file << ":\n  " << last << "\n";
}

// The sample symbol list: beside the installed tool, else in the sources.
std::string DefaultSample() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path candidates[] = {
        exe.parent_path().parent_path() / "share/ridorezo6/symbols/anlage_cp1252.txt",
#ifdef RIDOREZO6_SOURCE_DIR
        fs::path(RIDOREZO6_SOURCE_DIR) / "examples/symbols/anlage_cp1252.txt",
#endif
    };
    for (const auto& c : candidates)
        if (fs::exists(c, ec))
            return c.string();
    return {};
}

// Runs another command of the tool, as a user would type it.
int RunCommand(const std::string& name, const std::vector<std::string>& args) {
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
    std::cout.flush();
    return RunCommand("symbols", {"--lang", "de", sample}) == 0;
}

int Run(const std::vector<std::string>& args) {
    std::string sample;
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
    ok = SymbolGrid(sample) && ok;
    return ok ? 0 : 1;
}

} // namespace

RIDOREZO_COMMAND(kName, "a short tour of the library on this machine",
                 "usage: ridorezo demo [--sample FILE]\n\n"
                 "Writes and reads back settings, reports a failing step to the trace\n"
                 "library, and shows a symbol list (result string) as a grid: FILE, or\n"
                 "the sample list that comes with the tool.\n",
                 Run);
