// `ridorezo symbols FILE --xml`, run as the program a user runs: it prints
// the library's fragment, in UTF-8 like the rest of the tool's terminal
// output, followed by one line feed.
#include "xml_support.h"

#include "host_texts.h"
#include "run_tool.h"
#include "test_tmp.h"

#include "winplat/codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using rztest::Outcome;
using rztest::ReadFile;
using rztest::WriteFile;

// The same plant list is stored twice, once as 8-bit text and once as UTF-16LE. Both must produce
// one and the same output.
const std::string kSampleDir = RIDOREZO6_SAMPLES_DIR;
const std::string kAnsiSample = kSampleDir + "/anlage_cp1252.txt";
const std::string kWideSample = kSampleDir + "/anlage_utf16le.txt";

class SymbolsXmlCommand : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = rztest::ScratchDir();
        ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
    }

    Outcome Run(const std::vector<std::string>& args) {
        // Each run is the built tool with the `symbols` subcommand, started in the test's scratch
        // directory.
        std::vector<std::string> words = {RIDOREZO_TOOL, "symbols"};
        words.insert(words.end(), args.begin(), args.end());
        return rztest::RunProgram(std::move(words), dir_);
    }

    // The library's fragment of a file's 8-bit text, as the tool prints it.
    static std::string Expected(const std::string& ansi) {
        // This builds the fragment in-process from the 8-bit text, converts it to UTF-8 and
        // appends the single line feed the tool writes.
        CString resultString(ansi);
        CString xml;
        CSymbol::XMLEncode(resultString, xml);
        return winplat::AnsiToUtf8(xml.view()) + "\n";
    }

    fs::path dir_;
};

} // namespace

TEST_F(SymbolsXmlCommand, PrintsTheFragmentOfTheSampleInUtf8) {
    const std::string ansi = ReadFile(kAnsiSample);
    // Both file encodings and both interface languages must give identical bytes, so neither the
    // input encoding nor the language reaches the fragment.
    for (const std::string& file : {kAnsiSample, kWideSample}) {
        for (const char* lang : {"de", "en"}) {
            SCOPED_TRACE(file + " " + lang);
            Outcome r = Run({file, "--xml", "--lang", lang});
            ASSERT_EQ(r.exitCode, 0) << r.err;
            EXPECT_TRUE(r.out == Expected(ansi));
        }
    }

    // Parsed without a declaration, as UTF-8.
    Outcome r = Run({"--xml", kAnsiSample});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    ASSERT_EQ(r.out.back(), '\n');
    // The fragment itself is the output without its final line feed.
    const std::string fragment = r.out.substr(0, r.out.size() - 1);
    // The output is parsed as UTF-8 with no declaration. Its element names and values must match
    // the records, with the expected 8-bit values converted to UTF-8.
    const xmltest::Parsed parsed = xmltest::ParseUtf8Fragment(fragment);
    ASSERT_TRUE(parsed.ok) << parsed.error;
    const auto expected = xmltest::ExpectedSymbols(CString(ansi));
    ASSERT_EQ(parsed.symbols.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(parsed.symbols[i].size(), expected[i].size()) << i;
        for (std::size_t j = 0; j < expected[i].size(); ++j) {
            EXPECT_EQ(parsed.symbols[i][j].name, expected[i][j].name);
            EXPECT_EQ(parsed.symbols[i][j].value, winplat::AnsiToUtf8(expected[i][j].value));
        }
    }
    // The comment's ö appears as the UTF-8 bytes C3 B6, and its "<" is written unescaped inside
    // CDATA.
    EXPECT_NE(r.out.find("<![CDATA[Ventil Y1 \xC3\xB6"
                         "ffnen, wenn Druck < 2 bar]]>"),
              std::string::npos);
}

TEST_F(SymbolsXmlCommand, HostileValuesAreEscaped) {
    std::array<std::string, 32> texts{};
    texts[1] = "M1";
    // This value tries to close Bezeichnung and open a Typ element. The "<" escaping must keep it
    // as plain text.
    texts[4] = "</Bezeichnung><Typ>BOOL</Typ>";
    texts[6] = "a ]]> b";
    texts[7] = "1 & 2";
    WriteFile(dir_ / "hostile.txt", xmltest::MakeRecord(texts).str());
    Outcome r = Run({"--xml", (dir_ / "hostile.txt").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // "<" becomes &lt;, "&" becomes &amp;, and the comment's "]]>" is split across two CDATA
    // sections. No extra Typ element appears.
    EXPECT_EQ(r.out, "<Symbol><BasisESName>M1</BasisESName>"
                     "<Bezeichnung>&lt;/Bezeichnung>&lt;Typ>BOOL&lt;/Typ></Bezeichnung>"
                     "<UserKommentar><![CDATA[a ]]]]><![CDATA[> b]]></UserKommentar>"
                     "<Anfangswert>1 &amp; 2</Anfangswert></Symbol>\n");
    EXPECT_TRUE(xmltest::ParseUtf8Fragment(r.out.substr(0, r.out.size() - 1)).ok);
}

TEST_F(SymbolsXmlCommand, OutputFileAndEmptyList) {
    const fs::path out = dir_ / "symbole.xml";
    // With --output, standard output stays empty and the file receives the same bytes, final line
    // feed included.
    Outcome r = Run({"--xml", "--output", out.string(), kAnsiSample});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    EXPECT_TRUE(ReadFile(out) == Expected(ReadFile(kAnsiSample)));

    WriteFile(dir_ / "empty.txt", "");
    // A file with no records still prints the line feed on its own.
    Outcome e = Run({"--xml", (dir_ / "empty.txt").string()});
    ASSERT_EQ(e.exitCode, 0) << e.err;
    EXPECT_EQ(e.out, "\n");
}

TEST_F(SymbolsXmlCommand, XmlAndResultExcludeEachOther) {
    // Exit code 2 and the message show that the two options are refused together, and nothing is
    // printed to standard output.
    Outcome r = Run({"--xml", "--result", kAnsiSample});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("exclude each other"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    Outcome h = Run({"--help"});
    EXPECT_EQ(h.exitCode, 0);
    EXPECT_NE(h.out.find("--xml"), std::string::npos);
}
