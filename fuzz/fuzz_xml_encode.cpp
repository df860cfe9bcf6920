// XMLEncode of any bytes read as a result string. The fragment, wrapped in a
// document whose declaration names windows-1252, is read with libxml2:
// - when every byte that can reach a value is one XML 1.0 can carry, the
//   fragment must parse, hold one Symbol element per record, and give back
//   every value exactly (a carriage return, alone or before a line feed,
//   comes back as a line feed: the parser's line-end handling);
// - otherwise the fragment is encoded all the same (it may not parse), and
//   the input with those bytes replaced by "?" must pass the check above.
#include "CSymbol.h"

#include "winplat/codepage.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using Element = std::pair<std::string, std::string>; // name, value (UTF-8)
using Symbol = std::vector<Element>;

// The elements and the attributes they carry, in the order written.
class Access : public CSymbol {
public:
    struct Column {
        const char* name;
        CString CSymbol::*member;
    };
    static const std::vector<Column>& Columns() {
        static const std::vector<Column> columns = {
            {"BasisESName", &Access::BasisESName},
            {"StrukturierterName", &Access::StrukturierterName},
            {"GridName", &Access::GridName},
            {"Bezeichnung", &Access::Bezeichnung},
            {"Typ", &Access::Typ},
            {"UserKommentar", &Access::UserKommentar},
            {"Anfangswert", &Access::Anfangswert},
            {"Klasse", &Access::Klasse},
            {"IOAdresse", &Access::IOAdresse},
            {"Einheit", &Access::Einheit},
            {"Steuerwert", &Access::Steuerwert},
            {"Statusformat", &Access::Statusformat},
            {"Statuswert", &Access::Statuswert},
            {"ObjektReferenz", &Access::ObjektReferenz},
            {"ObjektID", &Access::ObjektID},
            {"TypID", &Access::TypID},
            {"Expanded", &Access::Expanded},
            {"InOutTyp", &Access::InOutTyp},
            {"Defaultwert", &Access::Defaultwert},
            {"TypName", &Access::TypName},
            {"Beobachten_JaNein", &Access::Beobachten_JaNein},
            {"Steuern_JaNein", &Access::Steuern_JaNein},
            {"Laenge", &Access::Laenge},
            {"Vater", &Access::Vater},
            {"sichtbar", &Access::sichtbar},
            {"enum", &Access::Enum},
        };
        return columns;
    }
};

// Whether XML 1.0 can carry the byte as Windows-1252 text. "\v" never
// reaches a value (it separates them), so it does not count.
bool Carried(unsigned char c) {
    if (c == '\v' || c == '\t' || c == '\n' || c == '\r')
        return true;
    if (c < 0x20)
        return false;
    return c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
}

// What the parser gives back for a value: line ends normalised.
std::string AsParsed(const std::string& ansi) {
    std::string normal;
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        if (ansi[i] == '\r') {
            normal += '\n';
            if (i + 1 < ansi.size() && ansi[i + 1] == '\n')
                ++i;
        } else {
            normal += ansi[i];
        }
    }
    return winplat::AnsiToUtf8(normal);
}

std::vector<Symbol> Expected(const CString& text) {
    std::vector<Symbol> out;
    int pos = 0;
    while (pos < text.GetLength()) {
        Access s;
        s.Read(text, pos);
        Symbol symbol;
        for (const Access::Column& c : Access::Columns()) {
            const CString& value = s.*c.member;
            if (!value.IsEmpty())
                symbol.emplace_back(c.name, AsParsed(value.str()));
        }
        out.push_back(std::move(symbol));
    }
    return out;
}

std::string Text(const xmlChar* s) {
    return s ? reinterpret_cast<const char*>(s) : "";
}

[[noreturn]] void Fail(const char* what, const std::string& xml) {
    std::fprintf(stderr, "XMLEncode: %s\nfragment: %s\n", what, xml.c_str());
    std::abort();
}

void Silent(void*, const char*, ...) {}
void SilentStructured(void*, xmlErrorPtr) {}

// Encodes `text`; with `mustParse`, checks the fragment as described above.
void Check(const std::string& input, bool mustParse) {
    CString text(input);
    CString xml("alt");
    CSymbol::XMLEncode(text, xml);
    if (input.empty() && !xml.IsEmpty())
        Fail("empty input gave text", xml.str());
    if (!mustParse)
        return;

    const std::string document =
        "<?xml version=\"1.0\" encoding=\"windows-1252\"?><Symbole>" + xml.str() + "</Symbole>";
    xmlDocPtr doc =
        xmlReadMemory(document.data(), static_cast<int>(document.size()), nullptr, nullptr,
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE);
    if (!doc)
        Fail("fragment does not parse", xml.str());
    std::vector<Symbol> parsed;
    xmlNodePtr root = xmlDocGetRootElement(doc);
    for (xmlNodePtr node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || Text(node->name) != "Symbol")
            Fail("root holds something other than Symbol elements", xml.str());
        Symbol symbol;
        for (xmlNodePtr child = node->children; child; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                Fail("a Symbol holds something other than elements", xml.str());
            std::string value;
            for (xmlNodePtr part = child->children; part; part = part->next) {
                if (part->type != XML_TEXT_NODE && part->type != XML_CDATA_SECTION_NODE)
                    Fail("an element holds something other than text", xml.str());
                value += Text(part->content);
            }
            symbol.emplace_back(Text(child->name), std::move(value));
        }
        parsed.push_back(std::move(symbol));
    }
    xmlFreeDoc(doc);
    if (parsed != Expected(text))
        Fail("values do not read back", xml.str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        CSymbol::Set_SYMBOLTYP_BOOL("BOOL");
        CSymbol::Set_SYMBOLTYP_INT("INT");
        CSymbol::Set_COMBOBOX_BOOL_JA("JA");
        CSymbol::Set_COMBOBOX_BOOL_NEIN("NEIN");
        xmlInitParser();
        xmlSetGenericErrorFunc(nullptr, Silent);
        xmlSetStructuredErrorFunc(nullptr, SilentStructured);
        return true;
    }();
    (void)ready;

    const std::string input(reinterpret_cast<const char*>(data), size);
    bool carried = true;
    std::string cleaned = input;
    for (char& c : cleaned) {
        if (!Carried(static_cast<unsigned char>(c))) {
            carried = false;
            c = '?';
        }
    }
    Check(input, carried);
    if (!carried)
        Check(cleaned, true);
    return 0;
}
