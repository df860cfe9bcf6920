// SetXMLElem: the element name picks one attribute (exactly, case-sensitive)
// and the value is assigned to it as plain text, with nothing derived.
#include "xml_support.h"

#include "host_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using symtest::TestSymbol;
using xmltest::kColumns;

namespace {

// Every text member of the record, and the numbers and the map derived from
// texts, as one list to compare.
std::vector<std::string> State(const TestSymbol& s) {
    // Each entry is a pointer to a CString member of CSymbol, so the loop below reads every listed
    // text with `.*`. A change to any one of them shows up as a differing entry at that member's
    // index in the compared list.
    CString CSymbol::*const texts[] = {
        &TestSymbol::BasisESName,
        &TestSymbol::StrukturierterName,
        &TestSymbol::GridName,
        &TestSymbol::Bezeichnung,
        &TestSymbol::Typ,
        &TestSymbol::UserKommentar,
        &TestSymbol::Anfangswert,
        &TestSymbol::Klasse,
        &TestSymbol::IOAdresse,
        &TestSymbol::Einheit,
        &TestSymbol::Steuerwert,
        &TestSymbol::Statusformat,
        &TestSymbol::Statuswert,
        &TestSymbol::ObjektReferenz,
        &TestSymbol::ObjektID,
        &TestSymbol::TypID,
        &TestSymbol::Attribut13,
        &TestSymbol::Expanded,
        &TestSymbol::InOutTyp,
        &TestSymbol::Defaultwert,
        &TestSymbol::Zusatzwert1,
        &TestSymbol::Zusatzwert2,
        &TestSymbol::TypName,
        &TestSymbol::Beobachten_JaNein,
        &TestSymbol::Steuern_JaNein,
        &TestSymbol::Enum,
        &TestSymbol::Laenge,
        &TestSymbol::Vater,
        &TestSymbol::sichtbar,
        &TestSymbol::BitmapString,
        &TestSymbol::ErsatzwertStrategie,
        &TestSymbol::Retain,
        &TestSymbol::ReadOnly,
        &TestSymbol::Attribut9,
    };
    std::vector<std::string> state;
    for (auto member : texts)
        state.push_back((s.*member).str());
    // The numeric fields come after the texts, each labelled with its name, so a mismatch in the
    // gtest diff says which field changed.
    state.push_back("SichtbarFlag=" + std::to_string(s.SichtbarFlag));
    state.push_back("Refresh=" + std::to_string(s.Refresh));
    state.push_back("Hilfswert=" + std::to_string(s.Hilfswert));
    state.push_back("Zugriffsrechte=" + std::to_string(s.Zugriffsrechte));
    // The enumeration map is compared as text, so a call that fills the map without touching the
    // Enum text is still caught.
    state.push_back("map=" + symtest::MapText(s));
    state.push_back(std::string("consistent=") + (s.ObjectOfSymbolIsConsistent ? "1" : "0"));
    return state;
}

// Each byte is widened as unsigned char, so 0x80 to 0xFF become U+0080 to U+00FF, not their code
// page characters. It is only given ASCII element names, such as "Typ", which becomes u"Typ".
std::u16string Wide(const char* ascii) {
    std::u16string out;
    for (const char* p = ascii; *p; ++p)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

// The spelling of a BSTR-like argument: 16-bit units as unsigned short.
std::vector<unsigned short> Units(const std::u16string& text) {
    // The units are copied and a terminating 0 is appended, because the 16-bit overload reads up
    // to a zero unit. For example, u"Typ" becomes {0x54, 0x79, 0x70, 0}.
    std::vector<unsigned short> units(text.begin(), text.end());
    units.push_back(0);
    return units;
}

class SetXmlElem : public ::testing::Test {
protected:
    // Host texts are set before every test, so each one starts from the same German texts.
    void SetUp() override { ridorezo::SetHostTexts(ridorezo::HostLanguage::German); }
};

} // namespace

// Each element name sets its own attribute and nothing else.
TEST_F(SetXmlElem, EveryElementNameSetsItsAttributeOnly) {
    // For each column, a symbol with a value set through the setter is copied into `expected`.
    // Only the column's member is changed in the copy, so any other difference after SetXMLElem
    // fails the comparison.
    for (const xmltest::Column& c : kColumns) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        s.Set_AnfangsWert("5");
        TestSymbol expected(s);
        // U+00E4 and U+20AC are expected to be stored as the single bytes E4 and 80, the code
        // page's forms of those characters, as the conversion cases below confirm.
        expected.*c.member = "Wert \xE4\x80";
        const std::u16string name = Wide(c.name);
        s.SetXMLElem(name.c_str(), u"Wert \u00E4\u20AC");
        EXPECT_EQ(State(s), State(expected));

        // The same through the 16-bit spelling of the interface.
        TestSymbol t;
        t.Set_AnfangsWert("5");
        const auto nameUnits = Units(name);
        const auto valueUnits = Units(u"Wert \u00E4\u20AC");
        // This is the unsigned short overload with the same name and value. It must give exactly
        // the state the char16_t overload gave.
        t.SetXMLElem(nameUnits.data(), valueUnits.data());
        EXPECT_EQ(State(t), State(expected));
    }
}

TEST_F(SetXmlElem, OtherNamesChangeNothing) {
    // Only an exact, case-sensitive element name is taken. "Enum" and "ENUM" miss the accepted
    // "enum", and Attribut13, Retain and the other attributes listed here have no element name at
    // all.
    const char16_t* names[] = {
        u"Enum",
        u"ENUM",
        u"basisesname",
        u"BasisESName ",
        u" BasisESName",
        u"Basis",
        u"",
        u"Symbol",
        u"Anfangswert\u00E4",
        u"Attribut13",
        u"BitmapString",
        u"ErsatzwertStrategie",
        u"Retain",
        u"ReadOnly",
        u"Attribut9",
        u"Zusatzwert1",
        u"Zusatzwert2",
        u"SichtbarFlag",
        u"Symbolschluessel",
        u"Sichtbar",
        u"typ",
        u"Userkommentar",
        u"objektreferenz",
        u"Wert",
    };
    for (const char16_t* name : names) {
        // Each 16-bit unit is narrowed to one char for the trace label only. U+00E4 becomes the
        // byte E4.
        SCOPED_TRACE(std::string(name, name + std::char_traits<char16_t>::length(name)));
        TestSymbol s;
        // A non-empty BasisESName is set first, so a case variant that wrongly matched would
        // visibly replace "M1" with "neu".
        s.Set_BasisESName("M1");
        const std::vector<std::string> before = State(s);
        s.SetXMLElem(name, u"neu");
        EXPECT_EQ(State(s), before);
    }
}

// Plain assignment: the setters' side effects do not happen.
TEST_F(SetXmlElem, NothingIsDerivedFromTheValue) {
    {
        SCOPED_TRACE("enum sets the text without filling the map");
        TestSymbol s;
        s.SetXMLElem(u"enum", u"a(1)\nb(2)\n");
        EXPECT_EQ(s.Get_Enum(), "a(1)\nb(2)\n");
        // The text is stored, but the map stays empty: the parsing that Set_Enum does is not run.
        EXPECT_EQ(symtest::MapText(s), "");
    }
    {
        SCOPED_TRACE("Typ does not clear the value or bring the BOOL enumeration");
        TestSymbol s;
        // The value and the status format are set first, so the checks below show that assigning
        // Typ left both in place and derived no enumeration or TypName.
        s.Set_AnfangsWert("1");
        s.Set_Statusformat("Dezimal");
        s.SetXMLElem(u"Typ", u"BOOL");
        EXPECT_EQ(s.Get_Typ(), "BOOL");
        EXPECT_EQ(s.Get_Wert(), "1");
        EXPECT_EQ(s.Get_Statusformat(), "Dezimal");
        EXPECT_EQ(s.Get_Enum(), "");
        EXPECT_EQ(s.TypName, "");
    }
    {
        SCOPED_TRACE("IOAdresse is neither upper-cased nor typed");
        TestSymbol s;
        s.SetXMLElem(u"IOAdresse", u"%ib3");
        EXPECT_EQ(s.Get_IOAdresse(), "%ib3");
        EXPECT_EQ(s.Get_Typ(), "");
    }
    {
        SCOPED_TRACE("sichtbar leaves the visibility number");
        TestSymbol s;
        s.SetXMLElem(u"sichtbar", u"NEIN");
        EXPECT_EQ(s.sichtbar, "NEIN");
        // The visibility number keeps its initial 1, even though the text now says NEIN.
        EXPECT_EQ(s.Get_sichtbar(), 1);
    }
    {
        SCOPED_TRACE("ObjektReferenz");
        TestSymbol s;
        s.SetXMLElem(u"ObjektReferenz", u"ref");
        EXPECT_EQ(s.Get_Objektreferenz(), "ref");
    }
    {
        SCOPED_TRACE("BasisESName does not derive the father");
        TestSymbol s;
        s.SetXMLElem(u"BasisESName", u"a.b");
        EXPECT_EQ(s.Get_BasisESName(), "a.b");
        EXPECT_EQ(s.Get_Vater(), "");
    }
}

TEST_F(SetXmlElem, ValueConversionAndReplacement) {
    // Each UTF-16 value must be stored as these exact 8-bit bytes. U+00E4 becomes E4, U+20AC
    // becomes 80 and U+0178 becomes 9F, while markup characters and CR LF pass through unchanged.
    const struct {
        std::u16string value;
        std::string stored;
    } cases[] = {
        {u"", ""},
        {u"neu", "neu"},
        {u"\u00C4\u00D6\u00DC\u00DF", "\xC4\xD6\xDC\xDF"},
        {u"\u20AC \u0178", "\x80 \x9F"},
        // Not in the code page: the default character, as the original
        // platform's conversion gives it.
        {u"\u4E2D", "?"},
        {u"a < b & c ]]>", "a < b & c ]]>"},
        {u"Zeile\r\nZeile", "Zeile\r\nZeile"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(xmltest::Printable(c.stored));
        TestSymbol s;
        // The symbol gets a prior text before each call, so even the empty case must end with the
        // comment exactly equal to `stored`.
        s.Update_Attribut(19, "alter Kommentar");
        s.SetXMLElem(u"UserKommentar", c.value.c_str());
        EXPECT_EQ(s.Get_UserKommentar().str(), c.stored);
    }
}

// Null pointers do not crash: a null name changes nothing, a null value is
// the empty text (as a null BSTR is).
TEST_F(SetXmlElem, NullArguments) {
    TestSymbol s;
    s.Set_GridName("g");
    const std::vector<std::string> before = State(s);
    // Neither overload changes anything when given a null name, whatever the value is.
    s.SetXMLElem(static_cast<const char16_t*>(nullptr), u"x");
    s.SetXMLElem(static_cast<const unsigned short*>(nullptr), nullptr);
    EXPECT_EQ(State(s), before);

    // A null value counts as empty text and clears the attribute.
    s.SetXMLElem(u"GridName", nullptr);
    EXPECT_EQ(s.Get_GridName(), "");
    // The name is restored before the second overload is checked, so the clearing seen next is
    // that overload's own effect.
    s.Set_GridName("g");
    const auto name = Units(u"GridName");
    s.SetXMLElem(name.data(), nullptr);
    EXPECT_EQ(s.Get_GridName(), "");
}

// Elements read from a fragment and set one by one give back the attributes
// the fragment was written from.
TEST_F(SetXmlElem, RebuildsASymbolFromItsOwnElements) {
    std::array<std::string, 32> texts{};
    // Each of the 26 positions gets a distinct text ending in byte E4, so swapped attributes or a
    // lost non-ASCII byte would both show.
    for (std::size_t i = 0; i < 26; ++i)
        texts[i] = "w" + std::to_string(i) + " \xE4";
    TestSymbol original;
    int pos = 0;
    original.Read(xmltest::MakeRecord(texts), pos);

    TestSymbol rebuilt;
    const std::vector<xmltest::Symbol> elements =
        xmltest::ExpectedSymbols(xmltest::MakeRecord(texts));
    ASSERT_EQ(elements.size(), 1u);
    for (const xmltest::Element& e : elements[0]) {
        std::u16string value;
        for (char ch : e.value)
            value.push_back(ch == '\xE4' ? u'\u00E4' : static_cast<char16_t>(ch));
        rebuilt.SetXMLElem(Wide(e.name.c_str()).c_str(), value.c_str());
    }
    // Every column, including those with no element in the fragment, must match the symbol built
    // with Read.
    for (const xmltest::Column& c : kColumns)
        EXPECT_EQ((rebuilt.*c.member).str(), (original.*c.member).str()) << c.name;
}
