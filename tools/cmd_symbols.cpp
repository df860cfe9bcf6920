// `ridorezo symbols`: reads a symbol list in the result-string format and
// shows it as the symbol grid would, or writes it back as a result string.
#include "command.h"
#include "host_texts.h"

#include "CSymbol.h"

#include "winplat/codepage.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kName = "symbols";

constexpr const char* kUsage =
    "usage: ridorezo symbols [--lang de|en] [--result | --xml] [--output OUT] FILE\n"
    "\n"
    "Reads a symbol list in the result-string format, the text in which the\n"
    "symbol data server and the engineering tool exchange symbols, and prints\n"
    "it as the symbol grid shows it: one line per symbol with grid name\n"
    "(indented by its depth in the hierarchy), type, class, value, IO address,\n"
    "father and '+' for a symbol that can be expanded.\n"
    "\n"
    "  FILE          the result string: 8-bit text in the ANSI code page\n"
    "                (Windows-1252 unless RIDOREZO6_ACP names another), or\n"
    "                16-bit UTF-16 text, recognised by its byte-order mark or,\n"
    "                without one, by zero bytes (then little-endian)\n"
    "  --lang L      the language of the texts the tool sets as the library's\n"
    "                host: de (default) or en. Type names are the IEC\n"
    "                keywords in both; BOOL values are JA/NEIN or TRUE/FALSE\n"
    "                (the names a BOOL symbol without enumeration receives)\n"
    "  --result      write the list back as a result string instead of the\n"
    "                grid, in the encoding of the input; records written by\n"
    "                the library come back byte for byte\n"
    "  --xml         write the list as the library's XML fragment instead of\n"
    "                the grid: one Symbol element per record, no declaration,\n"
    "                no root element, no line breaks (one line feed ends the\n"
    "                output). Written in UTF-8 like the grid, the encoding an\n"
    "                XML parser assumes when no declaration names one\n"
    "  --output OUT  write to OUT instead of standard output\n"
    "\n"
    "A record is 32 attribute texts, each followed by the byte 0x0B (or ';'\n"
    "where no 0x0B follows), ended by 0x0D; the last six attributes may be\n"
    "missing. A file that is not such a list is refused with a message naming\n"
    "the record at fault.\n";

int Usage(const std::string& message) {
    return ridorezo::UsageError(kName, message);
}

int Fail(const std::string& message) {
    return ridorezo::Failure(kName, message);
}

// ---------------------------------------------------------------------------
// Input

enum class Encoding { Ansi, Utf16LE, Utf16BE };

// Decode records the encoding and whether a byte-order mark was present, so that Encode can write
// --result output in the same form. text is always in the ANSI code page, whatever the file's
// encoding.
struct Input {
    Encoding encoding = Encoding::Ansi;
    bool byteOrderMark = false;
    std::string text; // in the ANSI code page
};

// Opens in binary mode so that 0x0D bytes, which end records, reach the checks unchanged. A
// failure to open or a read error gives nothing; an empty file gives an empty string.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return data;
}

// Decodes the file's bytes into ANSI text; an error message on failure.
std::optional<std::string> Decode(const std::string& bytes, Input& input) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    std::size_t start = 0;
    if (bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE) {
        input.encoding = Encoding::Utf16LE;
        input.byteOrderMark = true;
        start = 2;
    } else if (bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF) {
        input.encoding = Encoding::Utf16BE;
        input.byteOrderMark = true;
        start = 2;
    } else if (bytes.find('\0') != std::string::npos) {
        input.encoding = Encoding::Utf16LE;
    } else {
        input.text = bytes;
        return std::nullopt;
    }
    // The message gives the size of the whole file, byte-order mark included.
    if ((bytes.size() - start) % 2 != 0)
        return "16-bit input with an odd number of bytes (" + std::to_string(bytes.size()) + ")";
    std::u16string wide;
    wide.reserve((bytes.size() - start) / 2);
    for (std::size_t i = start; i < bytes.size(); i += 2) {
        // The byte order decides which byte of a pair is the low one: the big-endian pair 00 41
        // and the little-endian pair 41 00 both give 'A'.
        const unsigned lo = input.encoding == Encoding::Utf16LE ? byte(i) : byte(i + 1);
        const unsigned hi = input.encoding == Encoding::Utf16LE ? byte(i + 1) : byte(i);
        const auto unit = static_cast<char16_t>(lo | (hi << 8));
        // Zero units are refused, since the ANSI text is handed on as a CString; i is the byte
        // offset in the file, counting any byte-order mark.
        if (unit == 0)
            return "16-bit input holds a zero character at byte " + std::to_string(i);
        wide.push_back(unit);
    }
    auto ansi = winplat::TryWideToAnsi(wide);
    if (!ansi)
        return "16-bit input holds characters that the ANSI code page (" +
               winplat::AnsiCodePageName() + ") cannot represent, or broken UTF-16";
    input.text = std::move(*ansi);
    return std::nullopt;
}

// Checks that `text` is a list of records as the library reads them: every
// record has 26 to 32 attributes and ends with "\r" right after the
// separator of its last one. The separator rule is the library's: the next
// "\v", or ";" where no "\v" follows anywhere.
std::optional<std::string> CheckRecords(std::string_view text) {
    // Found once: up to this position separators are '\v', and past it they are ';'. That is how
    // "where no 0x0B follows" is put into practice.
    const std::size_t lastV = text.rfind('\v');
    std::size_t pos = 0;
    std::size_t nextV = std::string_view::npos;
    bool nextVKnown = false;
    // The next '\v' is searched for again only once the position has moved past the cached one, so
    // the text is searched forward for '\v' once overall.
    auto nextSeparator = [&](std::size_t from) -> std::size_t {
        if (lastV != std::string_view::npos && from <= lastV) {
            if (!nextVKnown || nextV < from) {
                nextV = text.find('\v', from);
                nextVKnown = true;
            }
            return nextV;
        }
        return text.find(';', from);
    };
    // An empty text has no records and passes.
    for (std::size_t record = 1; pos < text.size(); ++record) {
        const std::size_t recordStart = pos;
        int attributes = 0;
        // Reads up to 32 attributes. From the 26th on, a '\r' where the next attribute would start
        // ends the record early. For example, 26 attributes each followed by '\v' and then '\r'
        // stop the loop with 26.
        while (attributes < 32) {
            if (attributes >= 26 && text[pos] == '\r')
                break;
            std::size_t sep = nextSeparator(pos);
            if (sep == std::string_view::npos) {
                std::ostringstream msg;
                msg << "record " << record << " (byte " << recordStart << ") ends after "
                    << attributes << " attributes; a record has 26 to 32";
                return msg.str();
            }
            ++attributes;
            pos = sep + 1;
            // A separator on the last byte leaves the record without its '\r', which the check
            // below reports.
            if (pos >= text.size())
                break;
        }
        if (pos >= text.size()) {
            std::ostringstream msg;
            msg << "record " << record << " (byte " << recordStart
                << ") is not ended by a carriage return (0x0D)";
            if (attributes < 26)
                msg << " and has only " << attributes << " attributes";
            return msg.str();
        }
        // This is reached only after 32 attributes when something other than '\r' follows.
        if (text[pos] != '\r') {
            std::ostringstream msg;
            msg << "record " << record << " (byte " << recordStart
                << ") has text after its 32nd attribute at byte " << pos;
            return msg.str();
        }
        // Skips the '\r'; the next record starts at the byte right after it.
        ++pos;
    }
    return std::nullopt;
}

// ---------------------------------------------------------------------------
// Output

// A cell for the terminal: UTF-8, control characters made visible.
std::string Cell(const CString& ansi) {
    std::string out;
    for (char c : winplat::AnsiToUtf8(ansi.view())) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (u < 0x20 || u == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

// Characters on the terminal: code points of UTF-8 text.
std::size_t Width(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The depth of a symbol in the hierarchy: the nodes named in its father.
int Depth(const CString& father) {
    if (father.IsEmpty())
        return 0;
    return 1 + static_cast<int>(std::count(father.view().begin(), father.view().end(), '.'));
}

void PrintGrid(std::ostream& out, const CArray<CSymbol, CSymbol&>& list, bool german) {
    std::vector<std::vector<std::string>> rows;
    // The header is chosen by language; the first row also fixes the number of columns at seven.
    rows.push_back(german ? std::vector<std::string>{"Name", "Typ", "Klasse", "Wert", "E/A-Adresse",
                                                     "Vater", "+"}
                          : std::vector<std::string>{"Name", "Type", "Class", "Value", "IO address",
                                                     "Father", "+"});
    for (const CSymbol& s : list) {
        rows.push_back({std::string(2 * static_cast<std::size_t>(Depth(s.Get_Vater())), ' ') +
                            Cell(s.Get_GridName()),
                        Cell(s.Get_Typ()), Cell(s.Get_Klasse()), Cell(s.Get_Wert()),
                        Cell(s.Get_IOAdresse()), Cell(s.Get_Vater()), Cell(s.Get_BitmapString())});
    }
    // Long cells do not widen their column beyond this; they run over.
    constexpr std::size_t kMaxColumn = 40;
    // Each column is as wide as its widest cell, capped at 40. A longer cell is still printed
    // whole and shifts the rest of its line to the right.
    std::vector<std::size_t> widths(rows.front().size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], std::min(Width(row[i]), kMaxColumn));
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // The last column is not padded and trailing blanks are trimmed, so a symbol with an
            // empty '+' cell leaves no blanks at the end of its line.
            if (i + 1 < row.size()) {
                std::size_t w = Width(row[i]);
                // A cell at or over the column width gets no padding, only the two-space gap.
                line.append(w < widths[i] ? widths[i] - w : 0, ' ');
                line += "  ";
            }
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        out << line << "\n";
    }
    // The closing count is the number of symbols the library read, without the header row.
    out << list.GetSize() << (german ? " Symbole\n" : " symbols\n");
}

// Undoes Decode's choice. ANSI input gets its bytes back unchanged; otherwise the text becomes
// UTF-16 in the input's byte order, with a byte-order mark only if the input had one. The reserve
// counts two bytes per unit plus the mark.
std::string Encode(const std::string& ansi, const Input& input) {
    if (input.encoding == Encoding::Ansi)
        return ansi;
    std::u16string wide = winplat::AnsiToWide(ansi);
    std::string bytes;
    bytes.reserve(wide.size() * 2 + 2);
    const bool le = input.encoding == Encoding::Utf16LE;
    if (input.byteOrderMark)
        bytes += le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : wide) {
        const char lo = static_cast<char>(c & 0xFF);
        const char hi = static_cast<char>(c >> 8);
        bytes += le ? lo : hi;
        bytes += le ? hi : lo;
    }
    return bytes;
}

int Run(const std::vector<std::string>& args) {
    std::optional<std::string> file;
    std::optional<std::string> output;
    ridorezo::HostLanguage language = ridorezo::HostLanguage::German;
    bool asResult = false;
    bool asXml = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Help is printed and the command succeeds as soon as the word is seen, whatever else is
        // on the line.
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--result") {
            asResult = true;
        } else if (a == "--xml") {
            asXml = true;
        } else if (a == "--lang" || a == "--output") {
            if (i + 1 >= args.size())
                return Usage(a + " needs a value");
            const std::string& value = args[++i];
            if (a == "--output") {
                output = value;
            } else {
                auto parsed = ridorezo::ParseHostLanguage(value);
                if (!parsed)
                    return Usage("unknown language '" + value + "' (de or en)");
                language = *parsed;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option '" + a + "'");
        } else if (file) {
            return Usage("more than one FILE");
        } else {
            file = a;
        }
    }
    if (!file)
        return Usage("no FILE given");
    if (asResult && asXml)
        return Usage("--result and --xml exclude each other");

    auto bytes = ReadWholeFile(*file);
    if (!bytes)
        return Fail("cannot read '" + *file + "'");
    Input input;
    if (auto error = Decode(*bytes, input))
        return Fail(*file + ": " + *error);
    // The records are checked before the library reads them, so it only ever parses text that
    // passed CheckRecords.
    if (auto error = CheckRecords(input.text))
        return Fail(*file + ": not a result string: " + *error);

    // The host texts are set before the list is filled, since the names a BOOL symbol receives
    // come from them.
    ridorezo::SetHostTexts(language);
    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(CString(input.text), list);

    std::string text;
    if (asResult) {
        CString result;
        // Each symbol appends its own record to the one result string; Encode then puts it back
        // into the input's encoding.
        for (CSymbol& s : list)
            s.Add(result);
        text = Encode(result.str(), input);
    } else if (asXml) {
        // The XML is built from the checked result string itself, not from the parsed list.
        CString resultString(input.text);
        CString xml;
        CSymbol::XMLEncode(resultString, xml);
        text = winplat::AnsiToUtf8(xml.view()) + "\n";
    } else {
        std::ostringstream grid;
        PrintGrid(grid, list, language == ridorezo::HostLanguage::German);
        text = grid.str();
    }

    if (output) {
        // Binary mode stops line feeds from being translated. Closing before the state check makes
        // a failure in the final flush show up as an error.
        std::ofstream out(*output, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out)
            return Fail("cannot write '" + *output + "'");
    } else {
        std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
        // The flush comes first, so a failed write of buffered output shows in the stream state
        // checked next.
        std::cout.flush();
        if (!std::cout)
            return Fail("cannot write to standard output");
    }
    return 0;
}

} // namespace

RIDOREZO_COMMAND(kName, "show a symbol list (result string) as a grid, or write it back", kUsage,
                 Run);
