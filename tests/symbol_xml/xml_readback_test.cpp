// The fragment read by an XML parser (libxml2): every value comes back
// exactly, hostile values included, and the sample list parses.
//
// The fragment is 8-bit text in the ANSI code page (Windows-1252 in this
// suite) with no declaration and no root element; the tests wrap it in a
// document whose declaration names windows-1252 and which has one root
// element (see xml_support.h).
//
// What XML 1.0 cannot carry:
// - zero bytes and the control characters other than tab, line feed and
//   carriage return, and the five bytes Windows-1252 leaves undefined (0x81,
//   0x8D, 0x8F, 0x90, 0x9D): they are written as they are, and a fragment
//   holding one does not parse. XML 1.0 has no character reference for the
//   control characters either; the undefined bytes are not text in the code
//   page at all.
// - a carriage return is written as it is; the parser's line-end handling
//   reads it, and a carriage return followed by a line feed, as one line
//   feed.
#include "xml_support.h"

#include "host_texts.h"

#include "winplat/codepage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

using xmltest::ExpectedSymbols;
using xmltest::MakeRecord;
using xmltest::ParseAnsiFragment;
using xmltest::Printable;
using xmltest::RecordWithEveryAttribute;

namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class XmlReadBack : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(winplat::AnsiCodePageName(), "CP1252");
        ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
    }

    static std::string Xml(CString resultString) {
        CString xml;
        CSymbol::XMLEncode(resultString, xml);
        return xml.str();
    }

    // The fragment of `resultString` parses, and holds exactly the elements
    // and values of its records.
    static void ExpectReadsBack(const CString& resultString) {
        const std::string xml = Xml(resultString);
        const xmltest::Parsed parsed = ParseAnsiFragment(xml);
        ASSERT_TRUE(parsed.ok) << parsed.error << "\n" << Printable(xml);
        EXPECT_EQ(parsed.symbols, ExpectedSymbols(resultString)) << Printable(xml);
    }
};

} // namespace

// Each value stands in every attribute of a record at once, so it is read
// back from the comment's CDATA and from every other element.
TEST_F(XmlReadBack, HostileValuesReadBackExactly) {
    const std::string values[] = {
        "<",
        "&",
        ">",
        "]]>",
        "]]",
        "]",
        "a]]>b]]>c",
        "]]]]>>",
        "]]>]]>",
        "<Symbol>",
        "</Symbol><Symbol><BasisESName>gef\xE4lscht</BasisESName></Symbol><Symbol>",
        "</Bezeichnung><Typ>BOOL</Typ><Bezeichnung>",
        "<![CDATA[",
        "<![CDATA[x]]>",
        "]]><!-- Kommentar -->",
        "<?xml version=\"1.0\"?>",
        "<!DOCTYPE x [<!ENTITY e \"boom\">]>&e;",
        "&lt;",
        "&#38;",
        "&#x3C;",
        "&amp;amp;",
        "&unbekannt;",
        "\"",
        "'",
        "a=\"1\" b='2'",
        "\xE4\xF6\xFC\xC4\xD6\xDC\xDF",
        "\x80 \x9F \xA0 \xFF \xA7 \xB5",
        "Druck < 2 bar & Temperatur > 80 \xB0"
        "C",
        "\t",
        "\n",
        " ",
        "  f\xFChrende und folgende Leerzeichen  ",
        "Zeile 1\nZeile 2\n",
        "Tab\tgetrennt",
        "x\x7Fy",
        "Hand(0)\nAutomatik(1)\n",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(Printable(value));
        const CString record = RecordWithEveryAttribute(value);
        ExpectReadsBack(record);
        // 25 elements: every one but Defaultwert, which a record does not carry.
        const xmltest::Parsed parsed = ParseAnsiFragment(Xml(record));
        ASSERT_EQ(parsed.symbols.size(), 1u);
        EXPECT_EQ(parsed.symbols[0].size(), 25u);
        for (const xmltest::Element& e : parsed.symbols[0])
            EXPECT_EQ(e.value, value) << e.name;
    }
}

TEST_F(XmlReadBack, HostileValuesInEachPositionAlone) {
    // One hostile value per record, in a different attribute each time, among
    // ordinary neighbours.
    const std::string hostile = "a]]>b<c&d>e";
    CString list;
    for (std::size_t position = 0; position < 26; ++position) {
        std::array<std::string, 32> texts{};
        for (std::size_t i = 0; i < 26; ++i)
            texts[i] = "wert" + std::to_string(i);
        texts[position] = hostile;
        list += MakeRecord(texts);
    }
    ExpectReadsBack(list);
}

TEST_F(XmlReadBack, ValuesXmlCannotCarryAreKeptAndDoNotParse) {
    const std::string values[] = {
        std::string("a\0b", 3),
        "a\x01"
        "b",
        "\x08",
        "\x0C",
        "\x0E",
        "\x1B[31m",
        "\x1F",
        // Bytes that Windows-1252 leaves undefined.
        "\x81",
        "\x8D",
        "\x8F",
        "\x90",
        "\x9D",
    };
    for (const std::string& value : values) {
        for (const std::size_t position : {4u, 6u}) { // Bezeichnung; UserKommentar in CDATA
            SCOPED_TRACE(Printable(value) + " at position " + std::to_string(position + 1));
            std::array<std::string, 32> texts{};
            texts[1] = "M1";
            texts[position] = value;
            const std::string xml = Xml(MakeRecord(texts));
            // The bytes are written as they are ...
            EXPECT_NE(xml.find(value), std::string::npos) << Printable(xml);
            // ... and the fragment is not XML.
            EXPECT_FALSE(ParseAnsiFragment(xml).ok) << Printable(xml);
        }
    }
}

TEST_F(XmlReadBack, CarriageReturnIsReadAsLineFeed) {
    const struct {
        std::string value;
        std::string readBack;
    } cases[] = {
        {"a\rb", "a\nb"},
        {"a\r\nb", "a\nb"},
        {"a\n\rb", "a\n\nb"},
        {"\r", "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Printable(c.value));
        const std::string xml = Xml(RecordWithEveryAttribute(c.value));
        EXPECT_NE(xml.find(c.value), std::string::npos); // written as it is
        const xmltest::Parsed parsed = ParseAnsiFragment(xml);
        ASSERT_TRUE(parsed.ok) << parsed.error;
        ASSERT_EQ(parsed.symbols.size(), 1u);
        for (const xmltest::Element& e : parsed.symbols[0])
            EXPECT_EQ(e.value, c.readBack) << e.name;
    }
}

class SampleListXml : public XmlReadBack {
protected:
    void SetUp() override {
        XmlReadBack::SetUp();
        sample_ = CString(ReadBytes(std::string(RIDOREZO6_SAMPLES_DIR) + "/anlage_cp1252.txt"));
        ASSERT_FALSE(sample_.IsEmpty());
    }
    CString sample_;
};

TEST_F(SampleListXml, ParsesAndReadsBackEveryValue) {
    ExpectReadsBack(sample_);

    const xmltest::Parsed parsed = ParseAnsiFragment(Xml(sample_));
    ASSERT_TRUE(parsed.ok) << parsed.error;
    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(sample_, list);
    ASSERT_EQ(parsed.symbols.size(), static_cast<std::size_t>(list.GetSize()));

    // A few values as the sample holds them, umlauts and the comment with
    // its "<" among them.
    auto valueOf = [&](const std::string& basisName, const std::string& element) {
        for (const xmltest::Symbol& s : parsed.symbols)
            if (!s.empty() && s[0].name == "BasisESName" && s[0].value == basisName)
                for (const xmltest::Element& e : s)
                    if (e.name == element)
                        return e.value;
        return std::string("(none)");
    };
    EXPECT_EQ(valueOf("bVentilAuf", "UserKommentar"), "Ventil Y1 \xF6"
                                                      "ffnen, wenn Druck < 2 bar");
    EXPECT_EQ(valueOf("stAntrieb.sBezeichnung", "Anfangswert"), "F\xF6rderband 1");
    EXPECT_EQ(valueOf("eBetriebsart", "enum"),
              "Hand(0)\nAutomatik(1)\nEinrichten(2)\nSt\xF6rung(3)\n");
    EXPECT_EQ(valueOf("aiMesswerte", "Anfangswert"), "12-30-7-0-42-");
    EXPECT_EQ(valueOf("stAntrieb.bEin", "Vater"), "stAntrieb");
    EXPECT_EQ(valueOf("%QB 4", "IOAdresse"), "%QB 4");
}

// The sample holds no "&", no "<" outside its comment and no "]]>": its
// fragment is exactly what writing every value as it is gives.
TEST_F(SampleListXml, OrdinaryValuesAreWrittenAsTheyAre) {
    ASSERT_EQ(sample_.Find('&'), -1);
    ASSERT_EQ(sample_.Find("]]>"), -1);
    EXPECT_EQ(Xml(sample_), xmltest::UnescapedFragment(sample_));
}
