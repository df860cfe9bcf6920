// The XML form of symbols: a result string turned into a flat fragment, one
// "Symbol" element per record, and single attributes set from element names
// and values that the host has parsed itself.
//
// Values are written as they are, with the smallest changes that keep the
// fragment well-formed whatever a value holds: "&" and "<" become references
// in element text, and so does the ">" of a "]]>" (which element text may
// not hold); the user comment goes into CDATA, and a "]]>" inside it ends
// one section after its "]]" and opens the next before its ">". Text without
// these characters is written byte for byte.
#include "CSymbol.h"

#include "ekmtrace.h"
#include "symbol_cursor.h"

#include "winplat/codepage.h"

#include <climits>
#include <cstddef>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

const CSymbol::XmlElement CSymbol::kXmlElements[26] = {
    {"BasisESName", &CSymbol::BasisESName, false},
    {"StrukturierterName", &CSymbol::StrukturierterName, false},
    {"GridName", &CSymbol::GridName, false},
    {"Bezeichnung", &CSymbol::Bezeichnung, false},
    {"Typ", &CSymbol::Typ, false},
    {"UserKommentar", &CSymbol::UserKommentar, true},
    {"Anfangswert", &CSymbol::Anfangswert, false},
    {"Klasse", &CSymbol::Klasse, false},
    {"IOAdresse", &CSymbol::IOAdresse, false},
    {"Einheit", &CSymbol::Einheit, false},
    {"Steuerwert", &CSymbol::Steuerwert, false},
    {"Statusformat", &CSymbol::Statusformat, false},
    {"Statuswert", &CSymbol::Statuswert, false},
    {"ObjektReferenz", &CSymbol::ObjektReferenz, false},
    {"ObjektID", &CSymbol::ObjektID, false},
    {"TypID", &CSymbol::TypID, false},
    {"Expanded", &CSymbol::Expanded, false},
    {"InOutTyp", &CSymbol::InOutTyp, false},
    {"Defaultwert", &CSymbol::Defaultwert, false},
    {"TypName", &CSymbol::TypName, false},
    {"Beobachten_JaNein", &CSymbol::Beobachten_JaNein, false},
    {"Steuern_JaNein", &CSymbol::Steuern_JaNein, false},
    {"Laenge", &CSymbol::Laenge, false},
    {"Vater", &CSymbol::Vater, false},
    {"sichtbar", &CSymbol::sichtbar, false},
    {"enum", &CSymbol::Enum, false},
};

namespace {

// Reports of the symbol model carry the name of its chief source.
constexpr const char* kTraceSource = "symbol.cpp";

constexpr std::string_view kCDataOpen = "<![CDATA[";
constexpr std::string_view kCDataClose = "]]>";

// Appends `value` as element text.
void AppendText(std::string& out, std::string_view value) {
    std::size_t done = 0;
    for (std::size_t at = value.find_first_of("&<>"); at != std::string_view::npos;
         at = value.find_first_of("&<>", at + 1)) {
        std::string_view reference;
        if (value[at] == '&') {
            reference = "&amp;";
        } else if (value[at] == '<') {
            reference = "&lt;";
        } else if (at >= 2 && value[at - 1] == ']' && value[at - 2] == ']') {
            reference = "&gt;";
        } else {
            continue; // any other ">" is plain text
        }
        out.append(value.substr(done, at - done));
        out.append(reference);
        done = at + 1;
    }
    out.append(value.substr(done));
}

// Appends `value` in CDATA. A section ends at the first "]]>", so a "]]>" of
// the value is split: its "]]" ends one section, its ">" starts the next.
void AppendCData(std::string& out, std::string_view value) {
    out.append(kCDataOpen);
    std::size_t done = 0;
    for (std::size_t at = value.find(kCDataClose); at != std::string_view::npos;
         at = value.find(kCDataClose, at + kCDataClose.size())) {
        out.append(value.substr(done, at + 2 - done));
        out.append(kCDataClose);
        out.append(kCDataOpen);
        done = at + 2;
    }
    out.append(value.substr(done));
    out.append(kCDataClose);
}

void AppendElement(std::string& out, std::string_view name, std::string_view value, bool cdata) {
    if (value.empty())
        return;
    out += '<';
    out.append(name);
    out += '>';
    if (cdata)
        AppendCData(out, value);
    else
        AppendText(out, value);
    out += "</";
    out.append(name);
    out += '>';
}

// Whether the 16-bit `name` equals the ASCII element name `element`.
bool SameName(std::u16string_view name, std::string_view element) {
    if (name.size() != element.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (name[i] != static_cast<char16_t>(static_cast<unsigned char>(element[i])))
            return false;
    return true;
}

std::u16string FromUnsignedShort(const unsigned short* text) {
    std::u16string wide;
    for (const unsigned short* p = text; *p; ++p)
        wide.push_back(static_cast<char16_t>(*p));
    return wide;
}

} // namespace

void CSymbol::Encode(const CString& name, const CString& value, CString& out, bool cdata) {
    if (value.IsEmpty())
        return;
    // Built apart first: `out` may be `name` or `value` itself.
    std::string element;
    AppendElement(element, name.view(), value.view(), cdata);
    out.Append(element.data(), static_cast<int>(element.size()));
}

void CSymbol::XMLEncode(CString& resultString, CString& xml) {
    // Step 1: one element per record, each record read into a fresh symbol
    // (unlike a list, where a short record keeps the values of the one before
    // it); one cursor reads the whole text, so the work is linear in it.
    std::vector<std::string> elements;
    std::size_t total = 0;
    const std::string_view text = resultString.view();
    if (!text.empty()) {
        ResultCursor cursor(text, 0);
        do {
            CSymbol symbol;
            symbol.readRecord(cursor);
            std::string element = "<Symbol>";
            for (const XmlElement& e : kXmlElements)
                AppendElement(element, e.name, (symbol.*e.member).view(), e.cdata);
            element += "</Symbol>";
            total += element.size();
            elements.push_back(std::move(element));
        } while (static_cast<std::size_t>(cursor.pos) < text.size());
    }

    // Step 2: the text in one allocation. `xml` may be `resultString`
    // itself, which is no longer read from here on.
    xml = CString();
    std::string all;
    // A CString counts its length in an int: a longer text cannot be held.
    bool allocated = total <= static_cast<std::size_t>(INT_MAX);
    if (allocated) {
        try {
            all.reserve(total);
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
    }
    if (!allocated) {
        TraceRecord trace("CSymbol::XMLEncode", kTraceSource);
        EKMTRACE(trace, 4, "rawBuffer allocation error");
        return;
    }
    for (const std::string& element : elements)
        all += element;
    xml = CString(std::move(all));
}

void CSymbol::SetXMLElem(const char16_t* name, const char16_t* value) {
    if (!name)
        return;
    const std::u16string_view wideName(name, winplat::WideLength(name));
    for (const XmlElement& e : kXmlElements) {
        if (!SameName(wideName, e.name))
            continue;
        std::u16string_view wideValue;
        if (value)
            wideValue = std::u16string_view(value, winplat::WideLength(value));
        // Plain assignment: no setter runs, nothing is derived from the text.
        this->*e.member = CString(winplat::WideToAnsi(wideValue));
        return;
    }
}

void CSymbol::SetXMLElem(const unsigned short* name, const unsigned short* value) {
    if (!name)
        return;
    const std::u16string wideName = FromUnsignedShort(name);
    const std::u16string wideValue = value ? FromUnsignedShort(value) : std::u16string();
    SetXMLElem(wideName.c_str(), wideValue.c_str());
}
