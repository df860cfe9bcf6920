// Shared pieces of the symbol model's tests.
#pragma once

#include "CSymbol.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <string_view>

namespace symtest {

// A symbol whose protected members and helpers a test can reach.
class TestSymbol : public CSymbol {
public:
    using CSymbol::CSymbol;
    TestSymbol() = default;
    explicit TestSymbol(const CSymbol& s) : CSymbol(s) {}
    explicit TestSymbol(CSymbol&& s) noexcept : CSymbol(std::move(s)) {}

    using CSymbol::MakeGridName;
    using CSymbol::MakeStructuredName;
    using CSymbol::setFather;
    using CSymbol::SetTypFromTypespec;

    using CSymbol::Anfangswert;
    using CSymbol::Attribut13;
    using CSymbol::Attribut9;
    using CSymbol::BasisESName;
    using CSymbol::Beobachten_JaNein;
    using CSymbol::Bezeichnung;
    using CSymbol::BitmapString;
    using CSymbol::Defaultwert;
    using CSymbol::Einheit;
    using CSymbol::Enum;
    using CSymbol::EnumMap;
    using CSymbol::ErsatzwertStrategie;
    using CSymbol::Expanded;
    using CSymbol::GridName;
    using CSymbol::Hilfswert;
    using CSymbol::InOutTyp;
    using CSymbol::IOAdresse;
    using CSymbol::Klasse;
    using CSymbol::Laenge;
    using CSymbol::ObjectOfSymbolIsConsistent;
    using CSymbol::ObjektID;
    using CSymbol::ObjektReferenz;
    using CSymbol::ReadOnly;
    using CSymbol::Refresh;
    using CSymbol::Retain;
    using CSymbol::sichtbar;
    using CSymbol::SichtbarFlag;
    using CSymbol::Statusformat;
    using CSymbol::Statuswert;
    using CSymbol::Steuern_JaNein;
    using CSymbol::Steuerwert;
    using CSymbol::StrukturierterName;
    using CSymbol::Symbolschluessel;
    using CSymbol::Typ;
    using CSymbol::TypID;
    using CSymbol::TypName;
    using CSymbol::UserKommentar;
    using CSymbol::Vater;
    using CSymbol::Zugriffsrechte;
    using CSymbol::Zusatzwert1;
    using CSymbol::Zusatzwert2;

    // Gives the symbol a 4-byte integer key: a base symbol.
    void SetKey(LONG key) {
        VariantClear(&Symbolschluessel);
        Symbolschluessel.vt = VT_I4;
        Symbolschluessel.lVal = key;
    }
};

// The record as text with each "\v" shown as "|" and "\r" as "$".
inline std::string Visible(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c == '\v')
            c = '|';
        else if (c == '\r')
            c = '$';
    }
    return out;
}

// The reverse of Visible: "|" becomes "\v", "$" becomes "\r".
inline CString Record(std::string_view visible) {
    std::string out(visible);
    for (char& c : out) {
        if (c == '|')
            c = '\v';
        else if (c == '$')
            c = '\r';
    }
    return CString(out);
}

// The enumeration map as "key=name;" pairs in key order.
inline std::string MapText(const TestSymbol& s) {
    std::string out;
    for (const auto& [key, name] : s.EnumMap)
        out += std::to_string(key) + "=" + name.str() + ";";
    return out;
}

} // namespace symtest
