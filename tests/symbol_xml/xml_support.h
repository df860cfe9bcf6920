// Shared pieces of the XML tests: the element table as the tests know it,
// result-string records built from plain texts, what a fragment should hold,
// and the fragment read back with libxml2.
#pragma once

#include "symbol_test_support.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace xmltest {

// One element of the XML form: its name, the attribute it carries, and
// whether its value is written in CDATA; in the order the elements are
// written.
struct Column {
    const char* name;
    CString CSymbol::*member;
    bool cdata;
};
extern const std::array<Column, 26> kColumns;

// A record of the result string from its 32 attribute texts.
CString MakeRecord(const std::array<std::string, 32>& texts);
// A record whose positions 1 to 26 all hold `value` (27 to 32 empty).
CString RecordWithEveryAttribute(std::string_view value);

// One child element of a "Symbol" element: name and value. Values are 8-bit
// text in the ANSI code page.
struct Element {
    std::string name;
    std::string value;
    bool operator==(const Element&) const = default;
};
using Symbol = std::vector<Element>;

// What the fragment of `resultString` holds: each record read into a fresh
// symbol, and its non-empty attributes in element order.
std::vector<Symbol> ExpectedSymbols(const CString& resultString);

// The fragment as it would be written if no value were escaped at all.
std::string UnescapedFragment(const CString& resultString);

// The outcome of reading a fragment with libxml2.
struct Parsed {
    bool ok = false;
    std::string error; // the parser's messages, or what was not as expected
    std::vector<Symbol> symbols;
};

// The declaration that names the code page of an 8-bit fragment. The
// fragment has none of its own, so the tests wrap it in a document that
// starts with this declaration and has one root element:
//   <?xml version="1.0" encoding="windows-1252"?><Symbole>FRAGMENT</Symbole>
extern const char* const kAnsiDeclaration;

// Reads an 8-bit fragment (Windows-1252) wrapped as above; each value is
// converted back to 8-bit text, so that it compares byte for byte with the
// attribute it came from. Every child of the root must be a "Symbol"
// element, every child of a "Symbol" an element that holds only text and
// CDATA: anything else (a forged element, a comment) is an error.
Parsed ParseAnsiFragment(std::string_view fragment);
// The same for a fragment in UTF-8, wrapped without a declaration (UTF-8 is
// what a parser assumes then).
Parsed ParseUtf8Fragment(std::string_view fragment);

// A text for test messages: bytes outside printable ASCII as \xNN.
std::string Printable(std::string_view text);

} // namespace xmltest
