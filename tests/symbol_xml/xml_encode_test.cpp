// The text that Encode and XMLEncode write: element order, which attributes
// have an element, CDATA for the comment, and the escaping that keeps the
// fragment well-formed while leaving every other byte as it is.
#include "xml_support.h"

#include "host_texts.h"

#include <gtest/gtest.h>

#include <string>

using xmltest::MakeRecord;
using xmltest::Printable;

namespace {

class XmlEncode : public ::testing::Test {
protected:
    void SetUp() override { ridorezo::SetHostTexts(ridorezo::HostLanguage::German); }

    static std::string Xml(CString resultString) {
        CString xml;
        CSymbol::XMLEncode(resultString, xml);
        return xml.str();
    }
};

} // namespace

TEST_F(XmlEncode, EncodeWritesOneElementOrNothing) {
    const struct {
        const char* name;
        std::string value;
        bool cdata;
        std::string appended;
    } cases[] = {
        {"Typ", "INT", false, "<Typ>INT</Typ>"},
        {"UserKommentar", "Kommentar", true,
         "<UserKommentar><![CDATA[Kommentar]]></UserKommentar>"},
        {"Defaultwert", "0", false, "<Defaultwert>0</Defaultwert>"},
        // An empty value writes no element, in CDATA or not.
        {"Typ", "", false, ""},
        {"UserKommentar", "", true, ""},
        // Blanks are a value like any other.
        {"Einheit", " ", false, "<Einheit> </Einheit>"},
        // The name is the caller's and is written as it is.
        {"beliebig", "x", false, "<beliebig>x</beliebig>"},
        {"Bezeichnung", "a < b & c", false, "<Bezeichnung>a &lt; b &amp; c</Bezeichnung>"},
        {"UserKommentar", "a < b & c", true,
         "<UserKommentar><![CDATA[a < b & c]]></UserKommentar>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + Printable(c.value));
        CString out("vorher");
        CSymbol::Encode(c.name, CString(c.value), out, c.cdata);
        EXPECT_EQ(out.str(), "vorher" + c.appended);
    }
}

TEST_F(XmlEncode, EncodeMayAppendToItsOwnArguments) {
    CString text("abc");
    CSymbol::Encode("n", text, text, false);
    EXPECT_EQ(text.str(), "abc<n>abc</n>");
    CString name("n");
    CSymbol::Encode(name, "v", name, false);
    EXPECT_EQ(name.str(), "n<n>v</n>");
}

// Every position of the record holds a text of its own, so the output shows
// which attribute lands in which element, in which order, and which have
// none: ObjektReferenz comes from the first position but is written
// fourteenth; Attribut13, BitmapString, the discarded position 28,
// ErsatzwertStrategie, Retain, ReadOnly and Attribut9 have no element.
TEST_F(XmlEncode, ElementOrderAndWhichAttributesHaveOne) {
    const CString record =
        MakeRecord({"or", "bn", "sn", "gn", "bz", "ty", "uk", "aw", "sw", "io", "kl",
                    "ex", "eh", "sf", "sv", "it", "id", "ti", "13", "tn", "bj", "sj",
                    "en", "la", "va", "si", "bm", "28", "ew", "re", "ro", "a9"});
    EXPECT_EQ(Xml(record), "<Symbol>"
                           "<BasisESName>bn</BasisESName>"
                           "<StrukturierterName>sn</StrukturierterName>"
                           "<GridName>gn</GridName>"
                           "<Bezeichnung>bz</Bezeichnung>"
                           "<Typ>ty</Typ>"
                           "<UserKommentar><![CDATA[uk]]></UserKommentar>"
                           "<Anfangswert>aw</Anfangswert>"
                           "<Klasse>kl</Klasse>"
                           "<IOAdresse>io</IOAdresse>"
                           "<Einheit>eh</Einheit>"
                           "<Steuerwert>sw</Steuerwert>"
                           "<Statusformat>sf</Statusformat>"
                           "<Statuswert>sv</Statuswert>"
                           "<ObjektReferenz>or</ObjektReferenz>"
                           "<ObjektID>id</ObjektID>"
                           "<TypID>ti</TypID>"
                           "<Expanded>ex</Expanded>"
                           "<InOutTyp>it</InOutTyp>"
                           "<TypName>tn</TypName>"
                           "<Beobachten_JaNein>bj</Beobachten_JaNein>"
                           "<Steuern_JaNein>sj</Steuern_JaNein>"
                           "<Laenge>la</Laenge>"
                           "<Vater>va</Vater>"
                           "<sichtbar>si</sichtbar>"
                           "<enum>en</enum>"
                           "</Symbol>");
}

TEST_F(XmlEncode, OnlyNonEmptyAttributesHaveElements) {
    std::array<std::string, 32> texts{};
    texts[1] = "M1";
    texts[10] = "Simple";
    EXPECT_EQ(Xml(MakeRecord(texts)),
              "<Symbol><BasisESName>M1</BasisESName><Klasse>Simple</Klasse></Symbol>");

    // The comment in CDATA; an empty comment has no element.
    texts[6] = "Hallo";
    EXPECT_EQ(Xml(MakeRecord(texts)), "<Symbol><BasisESName>M1</BasisESName>"
                                      "<UserKommentar><![CDATA[Hallo]]></UserKommentar>"
                                      "<Klasse>Simple</Klasse></Symbol>");
}

TEST_F(XmlEncode, EachRecordIsReadIntoAFreshSymbol) {
    // The second "record" has no separator at all: nothing is read into it,
    // so it shows a new symbol's initial texts, not those of the first
    // record (as a list read with FillSymbolList_FromResultString would).
    std::array<std::string, 32> texts{};
    texts[1] = "M1";
    texts[10] = "Struct";
    texts[11] = "JA";
    texts[23] = "7";
    texts[25] = "NEIN";
    const CString first = MakeRecord(texts);
    EXPECT_EQ(Xml(first + "Rest"),
              "<Symbol><BasisESName>M1</BasisESName><Klasse>Struct</Klasse>"
              "<Expanded>JA</Expanded><Laenge>7</Laenge><sichtbar>NEIN</sichtbar></Symbol>"
              "<Symbol><Klasse>Simple</Klasse><Expanded>NEIN</Expanded><Laenge>1</Laenge>"
              "<sichtbar>JA</sichtbar></Symbol>");
}

TEST_F(XmlEncode, RecordsFollowEachOtherDirectly) {
    std::array<std::string, 32> a{};
    a[1] = "A";
    std::array<std::string, 32> b{};
    b[1] = "B";
    b[4] = "zweiter";
    EXPECT_EQ(Xml(MakeRecord(a) + MakeRecord(b)), Xml(MakeRecord(a)) + Xml(MakeRecord(b)));
    EXPECT_EQ(Xml(MakeRecord(a) + MakeRecord(b)),
              "<Symbol><BasisESName>A</BasisESName></Symbol>"
              "<Symbol><BasisESName>B</BasisESName><Bezeichnung>zweiter</Bezeichnung></Symbol>");
    // Records separated by ";" read the same.
    std::string semi = (MakeRecord(a) + MakeRecord(b)).str();
    for (char& c : semi)
        if (c == '\v')
            c = ';';
    EXPECT_EQ(Xml(CString(semi)), Xml(MakeRecord(a) + MakeRecord(b)));
}

TEST_F(XmlEncode, PreviousContentIsDiscarded) {
    std::array<std::string, 32> texts{};
    texts[1] = "M1";
    const struct {
        const char* name;
        CString resultString;
        std::string xml;
    } cases[] = {
        {"empty result string", CString(), ""},
        {"one record", MakeRecord(texts), "<Symbol><BasisESName>M1</BasisESName></Symbol>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CString input = c.resultString;
        CString xml("<alt/>");
        CSymbol::XMLEncode(input, xml);
        EXPECT_EQ(xml.str(), c.xml);
        EXPECT_TRUE(input == c.resultString); // the result string is not touched
    }
}

TEST_F(XmlEncode, ResultStringAndXmlMayBeOneObject) {
    std::array<std::string, 32> texts{};
    texts[1] = "M1";
    CString text = MakeRecord(texts) + MakeRecord(texts);
    CSymbol::XMLEncode(text, text);
    EXPECT_EQ(text.str(), "<Symbol><BasisESName>M1</BasisESName></Symbol>"
                          "<Symbol><BasisESName>M1</BasisESName></Symbol>");
}

// The escaping, as text: in element values "&" and "<" and the ">" of "]]>";
// in the comment's CDATA only "]]>", split across two sections. Everything
// else stays byte for byte.
TEST_F(XmlEncode, EscapingTable) {
    const struct {
        std::string value;
        std::string element; // what an element value is written as
        std::string cdata;   // what the comment's CDATA sections are written as
    } cases[] = {
        {"Ventil auf", "Ventil auf", "<![CDATA[Ventil auf]]>"},
        {"a<b", "a&lt;b", "<![CDATA[a<b]]>"},
        {"a&b", "a&amp;b", "<![CDATA[a&b]]>"},
        {"a>b", "a>b", "<![CDATA[a>b]]>"},
        {"&amp;", "&amp;amp;", "<![CDATA[&amp;]]>"},
        {"&#60;", "&amp;#60;", "<![CDATA[&#60;]]>"},
        {"]]>", "]]&gt;", "<![CDATA[]]]]><![CDATA[>]]>"},
        {"a]]>b", "a]]&gt;b", "<![CDATA[a]]]]><![CDATA[>b]]>"},
        {"]]]>", "]]]&gt;", "<![CDATA[]]]]]><![CDATA[>]]>"},
        {"]]>]]>", "]]&gt;]]&gt;", "<![CDATA[]]]]><![CDATA[>]]]]><![CDATA[>]]>"},
        {"] ]>", "] ]>", "<![CDATA[] ]>]]>"},
        {"]>", "]>", "<![CDATA[]>]]>"},
        {"]]", "]]", "<![CDATA[]]]]>"},
        {"x]", "x]", "<![CDATA[x]]]>"},
        {"<![CDATA[", "&lt;![CDATA[", "<![CDATA[<![CDATA[]]>"},
        {"</Bezeichnung><Typ>BOOL</Typ>", "&lt;/Bezeichnung>&lt;Typ>BOOL&lt;/Typ>",
         "<![CDATA[</Bezeichnung><Typ>BOOL</Typ>]]>"},
        {"\"'", "\"'", "<![CDATA[\"']]>"},
        {"\xC4rger \xFC\x62\x65r \x80 und \xDF", "\xC4rger \xFC\x62\x65r \x80 und \xDF",
         "<![CDATA[\xC4rger \xFC\x62\x65r \x80 und \xDF]]>"},
        {"a\tb\nc\rd", "a\tb\nc\rd", "<![CDATA[a\tb\nc\rd]]>"},
        {"\x01\x1F", "\x01\x1F", "<![CDATA[\x01\x1F]]>"},
        {std::string("a\0b", 3), std::string("a\0b", 3), std::string("<![CDATA[a\0b]]>", 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.value));
        std::array<std::string, 32> texts{};
        texts[4] = c.value; // Bezeichnung
        texts[6] = c.value; // UserKommentar
        EXPECT_EQ(Xml(MakeRecord(texts)), "<Symbol><Bezeichnung>" + c.element +
                                              "</Bezeichnung><UserKommentar>" + c.cdata +
                                              "</UserKommentar></Symbol>");
    }
}
