/*
 * Builds what a written XML fragment should hold from a result string, and reads a written
 * fragment back with libxml2 so the tests can compare the two. ExpectedSymbols reads each record
 * into a fresh TestSymbol and keeps its non-empty attributes in kColumns order, and
 * UnescapedFragment renders that list as raw markup. ParseAnsiFragment and ParseUtf8Fragment wrap
 * a fragment in a "Symbole" root element and hand it to Parse. Parse collects libxml2's messages
 * through a structured error handler and checks the shape of every node below the root. Printable
 * turns bytes into readable text for failure messages.
 */
#include "xml_support.h"

#include "winplat/codepage.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdio>
#include <optional>

namespace xmltest {

using symtest::TestSymbol;

// Element names paired with TestSymbol attributes, in the order elements are written; "enum" maps
// to TestSymbol::Enum, and only UserKommentar is flagged for CDATA.
const std::array<Column, 26> kColumns = {{
    {"BasisESName", &TestSymbol::BasisESName, false},
    {"StrukturierterName", &TestSymbol::StrukturierterName, false},
    {"GridName", &TestSymbol::GridName, false},
    {"Bezeichnung", &TestSymbol::Bezeichnung, false},
    {"Typ", &TestSymbol::Typ, false},
    {"UserKommentar", &TestSymbol::UserKommentar, true},
    {"Anfangswert", &TestSymbol::Anfangswert, false},
    {"Klasse", &TestSymbol::Klasse, false},
    {"IOAdresse", &TestSymbol::IOAdresse, false},
    {"Einheit", &TestSymbol::Einheit, false},
    {"Steuerwert", &TestSymbol::Steuerwert, false},
    {"Statusformat", &TestSymbol::Statusformat, false},
    {"Statuswert", &TestSymbol::Statuswert, false},
    {"ObjektReferenz", &TestSymbol::ObjektReferenz, false},
    {"ObjektID", &TestSymbol::ObjektID, false},
    {"TypID", &TestSymbol::TypID, false},
    {"Expanded", &TestSymbol::Expanded, false},
    {"InOutTyp", &TestSymbol::InOutTyp, false},
    {"Defaultwert", &TestSymbol::Defaultwert, false},
    {"TypName", &TestSymbol::TypName, false},
    {"Beobachten_JaNein", &TestSymbol::Beobachten_JaNein, false},
    {"Steuern_JaNein", &TestSymbol::Steuern_JaNein, false},
    {"Laenge", &TestSymbol::Laenge, false},
    {"Vater", &TestSymbol::Vater, false},
    {"sichtbar", &TestSymbol::sichtbar, false},
    {"enum", &TestSymbol::Enum, false},
}};

const char* const kAnsiDeclaration = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>";

// Every text, the last one included, is followed by '\v', so 32 texts give 32 separators, and '\r'
// closes the record: {"a","b","",...} becomes "a\vb\v\v...\v\r".
CString MakeRecord(const std::array<std::string, 32>& texts) {
    std::string record;
    for (const std::string& t : texts) {
        record += t;
        record += '\v';
    }
    record += '\r';
    return CString(record);
}

// Indices 0 to 25 match the 26 entries of kColumns; indices 26 to 31 stay empty strings.
CString RecordWithEveryAttribute(std::string_view value) {
    std::array<std::string, 32> texts;
    for (std::size_t i = 0; i < 26; ++i)
        texts[i] = std::string(value);
    return MakeRecord(texts);
}

namespace {

// Each call to Read consumes one record and moves pos past it, and the loop stops when pos reaches
// the end of the string. A new TestSymbol per record keeps values from carrying over between
// records.
std::vector<TestSymbol> ReadFresh(const CString& resultString) {
    std::vector<TestSymbol> symbols;
    int pos = 0;
    while (pos < resultString.GetLength()) {
        TestSymbol s;
        s.Read(resultString, pos);
        symbols.push_back(std::move(s));
    }
    return symbols;
}

// A null libxml2 string becomes an empty string, so a missing name or content compares as "".
std::string FromXml(const xmlChar* text) {
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

// Appends "line N: message" to the std::string passed as context, which is the error member of the
// Parsed being filled.
void CollectError(void* context, xmlErrorPtr error) {
    auto* messages = static_cast<std::string*>(context);
    if (error && error->message) {
        *messages += "line " + std::to_string(error->line) + ": " + error->message;
    }
}

Parsed Parse(const std::string& document, bool ansi) {
    Parsed result;
    xmlInitParser();
    // The handler is installed only around xmlReadMemory and removed right after, so later libxml2
    // calls never write into this function's local result.
    xmlSetStructuredErrorFunc(&result.error, CollectError);
    // NONET keeps the parser off the network, and NOERROR and NOWARNING stop libxml2's default
    // printing, so messages reach only CollectError.
    xmlDocPtr doc =
        xmlReadMemory(document.data(), static_cast<int>(document.size()), "fragment.xml", nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    // With no document, ok stays false and error holds the collected messages, or "not
    // well-formed" when the parser gave none.
    if (!doc) {
        if (result.error.empty())
            result.error = "not well-formed";
        return result;
    }
    std::string problems;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    // Only direct children of the root are walked. Blanks are not dropped (XML_PARSE_NOBLANKS is
    // not set), so whitespace between Symbol elements arrives as a text node and is reported.
    for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || FromXml(node->name) != "Symbol") {
            problems += "a node other than a Symbol element (type " + std::to_string(node->type) +
                        ", '" + FromXml(node->name) + "'); ";
            continue;
        }
        // A Symbol is still recorded when some of its children are reported, so symbols shows
        // everything that was found.
        Symbol symbol;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE) {
                problems += "a Symbol holds a node of type " + std::to_string(child->type) + "; ";
                continue;
            }
            Element element{FromXml(child->name), {}};
            std::string utf8;
            // Text and CDATA parts are joined in order: "a<![CDATA[b]]>c" gives "abc".
            for (xmlNodePtr part = child->children; part; part = part->next) {
                if (part->type == XML_TEXT_NODE || part->type == XML_CDATA_SECTION_NODE)
                    utf8 += FromXml(part->content);
                else
                    problems += "element " + element.name + " holds a node of type " +
                                std::to_string(part->type) + " ('" + FromXml(part->name) + "'); ";
            }
            // libxml2 hands out UTF-8. For an ANSI fragment, the value goes through UTF-16 back to
            // the code page. A character with no code-page form is reported, and the value becomes
            // empty.
            if (ansi) {
                std::optional<std::string> back = winplat::TryWideToAnsi(winplat::Utf8ToWide(utf8));
                if (!back)
                    problems += "value of " + element.name + " not in the code page; ";
                element.value = back.value_or(std::string());
            } else {
                element.value = utf8;
            }
            symbol.push_back(std::move(element));
        }
        result.symbols.push_back(std::move(symbol));
    }
    xmlFreeDoc(doc);
    // On a parsed document, error is replaced by the shape and code-page problems, and ok is true
    // only when there are none.
    result.ok = problems.empty();
    result.error = problems;
    return result;
}

} // namespace

std::vector<Symbol> ExpectedSymbols(const CString& resultString) {
    std::vector<Symbol> out;
    for (const TestSymbol& s : ReadFresh(resultString)) {
        Symbol symbol;
        for (const Column& c : kColumns) {
            const CString& value = s.*c.member;
            // Empty attributes produce no element, so a record of all-empty texts yields an empty
            // Symbol.
            if (!value.IsEmpty())
                symbol.push_back({c.name, value.str()});
        }
        out.push_back(std::move(symbol));
    }
    return out;
}

// Values are inserted verbatim, so a value "a<b" in Typ gives "<Typ>a<b</Typ>". UserKommentar goes
// into CDATA chosen by its name, not by the cdata flag.
std::string UnescapedFragment(const CString& resultString) {
    std::string out;
    for (const Symbol& symbol : ExpectedSymbols(resultString)) {
        out += "<Symbol>";
        for (const Element& e : symbol) {
            const bool cdata = e.name == "UserKommentar";
            out += "<" + e.name + ">";
            out += cdata ? "<![CDATA[" + e.value + "]]>" : e.value;
            out += "</" + e.name + ">";
        }
        out += "</Symbol>";
    }
    return out;
}

Parsed ParseAnsiFragment(std::string_view fragment) {
    // The windows-1252 declaration makes libxml2 decode the 8-bit bytes, and passing true converts
    // each value back to those bytes.
    return Parse(std::string(kAnsiDeclaration) + "<Symbole>" + std::string(fragment) + "</Symbole>",
                 true);
}

Parsed ParseUtf8Fragment(std::string_view fragment) {
    // Without a declaration, libxml2 reads UTF-8, and passing false leaves values in UTF-8.
    return Parse("<Symbole>" + std::string(fragment) + "</Symbole>", false);
}

std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Only 0x20 to 0x7E stay as they are; '\v' becomes "\x0B" and 0xE4 becomes "\xE4". The
        // 8-byte buffer holds the four characters plus the terminator.
        if (u >= 0x20 && u < 0x7F) {
            out += c;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", u);
            out += buf;
        }
    }
    return out;
}

} // namespace xmltest
