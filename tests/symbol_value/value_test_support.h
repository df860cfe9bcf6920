// Shared pieces of the value formatting and value check tests.
#pragma once

#include "CSymbol.h"
#include "host_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace valtest {

// A symbol of a given class, type and enumeration, with its protected
// members and helpers within a test's reach.
class ValueSymbol : public CSymbol {
public:
    ValueSymbol() = default;
    // Class first, so that an "Enum" symbol keeps its enumeration through
    // Set_Typ; the enumeration text last.
    explicit ValueSymbol(const CString& typ, const char* klasse = "Simple",
                         const char* enumText = nullptr) {
        Klasse = klasse;
        Set_Typ(typ);
        if (enumText)
            Set_Enum(enumText);
    }

    using CSymbol::isValidDateTime;
    using CSymbol::IsValidStatusFormat;
    using CSymbol::isValidTime;

    using CSymbol::Enum;
    using CSymbol::Klasse;
    using CSymbol::ObjektID;
    using CSymbol::Symbolschluessel;
    using CSymbol::Typ;

    void SetKey(LONG key) {
        VariantClear(&Symbolschluessel);
        Symbolschluessel.vt = VT_I4;
        Symbolschluessel.lVal = key;
    }
};

// The host's German texts: IEC keywords as type names, "Binär", "Dezimal",
// "Hexadezimal", "Text", "Boolesch" as format names, JA and NEIN.
class HostTexts : public ::testing::Test {
protected:
    void SetUp() override { ridorezo::SetHostTexts(ridorezo::HostLanguage::German); }

    static const CString& BIN() { return CSymbol::COMBOBOX_STATUSFORMAT_BIN; }
    static const CString& DEZ() { return CSymbol::COMBOBOX_STATUSFORMAT_DEZ; }
    static const CString& HEX() { return CSymbol::COMBOBOX_STATUSFORMAT_HEX; }
    static const CString& TEXT() { return CSymbol::COMBOBOX_STATUSFORMAT_TEXT; }
    static const CString& BOOLF() { return CSymbol::COMBOBOX_STATUSFORMAT_BOOL; }
};

// n copies of `c`.
inline std::string Repeat(char c, int n) {
    return std::string(static_cast<std::size_t>(n), c);
}

} // namespace valtest
