// The sample symbol list in examples/symbols: it is what the library writes,
// every record survives a round trip, and it shows what it is meant to show.
#include "sample_symbols.h"
#include "symbol_test_support.h"

#include "host_texts.h"
#include "test_tmp.h"

#include "winplat/codepage.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

using symtest::TestSymbol;

namespace {

// Reads the whole file in binary mode, so every "\r" and every byte above 0x7F arrives unchanged.
// A file that cannot be opened records a failure and returns an empty string, so the later checks
// fail instead of stopping the run.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The 8-bit sample is the reference copy. kWideFile holds the same list as UTF-16LE behind a byte
// order mark.
const std::string kAnsiFile = "anlage_cp1252.txt";
const std::string kWideFile = "anlage_utf16le.txt";

class SampleList : public ::testing::Test {
protected:
    // The German host texts are set before anything is built or read, because
    // BuildSampleResultString depends on them. Each test gets its own fresh copy of the 8-bit
    // sample.
    void SetUp() override {
        ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
        ansi_ = ReadBytes(symtest::SampleDir() + "/" + kAnsiFile);
    }

    // The records of the sample, each with its "\r".
    std::vector<std::string> Records() const {
        // Splits the sample at each "\r" and keeps the "\r" with its record, so "a\rbc\r" gives
        // "a\r" and "bc\r". Bytes after the last "\r" are dropped here, and
        // EveryRecordSurvivesReadAndAdd catches them through its total length.
        std::vector<std::string> records;
        std::size_t start = 0;
        while (start < ansi_.size()) {
            std::size_t end = ansi_.find('\r', start);
            if (end == std::string::npos)
                break;
            records.push_back(ansi_.substr(start, end + 1 - start));
            start = end + 1;
        }
        return records;
    }

    CArray<CSymbol, CSymbol&> List() const {
        CArray<CSymbol, CSymbol&> list;
        // Parses the whole 8-bit sample with the library's own list reader, the same way a host
        // would read a result string.
        CSymbol::FillSymbolList_FromResultString(CString(ansi_), list);
        return list;
    }

    std::string ansi_;
};

} // namespace

TEST_F(SampleList, IsWhatTheLibraryWrites) {
    const CString built = symtest::BuildSampleResultString();
    // The comparison is byte for byte, so a change in a single separator or line end counts as a
    // difference.
    if (built.str() != ansi_) {
        // Left for inspection (and to renew the sample after a deliberate
        // change of it).
        const auto out = rztest::ScratchDir() / kAnsiFile;
        // The scratch file gets the sample's own name, so it can be copied over the sample
        // unchanged.
        std::ofstream(out, std::ios::binary) << built.str();
        ADD_FAILURE() << "the sample differs from what the library writes; see " << out;
    }
}

TEST_F(SampleList, SixteenBitCopyHoldsTheSameList) {
    const std::string wideBytes = ReadBytes(symtest::SampleDir() + "/" + kWideFile);
    // A byte order mark of FF FE and an even length are required before the bytes are paired.
    // Without the even length, reading wideBytes[i + 1] would run past the end.
    ASSERT_GE(wideBytes.size(), 2u);
    ASSERT_EQ(static_cast<unsigned char>(wideBytes[0]), 0xFF);
    ASSERT_EQ(static_cast<unsigned char>(wideBytes[1]), 0xFE);
    ASSERT_EQ(wideBytes.size() % 2, 0u);
    std::u16string wide;
    // Starts at 2 to skip the byte order mark. Each pair is read low byte first, so the bytes 0x41
    // 0x00 give the code unit 0x0041.
    for (std::size_t i = 2; i < wideBytes.size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(wideBytes[i]) |
                                             (static_cast<unsigned char>(wideBytes[i + 1]) << 8)));
    // The 16-bit copy must equal the 8-bit sample as converted by the platform's code page
    // conversion.
    EXPECT_EQ(wide, winplat::AnsiToWide(ansi_));

    CArray<CSymbol, CSymbol&> fromWide;
    // Parses the list from the 16-bit text and writes it again through Add. The result must match
    // the 8-bit bytes exactly, so reading wide text loses nothing.
    CSymbol::FillSymbolList_FromResultString(wide.c_str(), fromWide);
    CString written;
    for (CSymbol& s : fromWide)
        s.Add(written);
    EXPECT_EQ(written.str(), ansi_);
}

TEST_F(SampleList, EveryRecordSurvivesReadAndAdd) {
    const auto records = Records();
    // The list must have more than 40 records, so this test cannot pass on a nearly empty file.
    ASSERT_GT(records.size(), 40u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        total += records[i].size();
        TestSymbol s;
        int pos = 0;
        s.Read(CString(records[i]), pos);
        // Read must consume exactly one record, leaving pos at that record's length.
        EXPECT_EQ(pos, static_cast<int>(records[i].size()));
        CString out;
        s.Add(out);
        EXPECT_EQ(symtest::Visible(out.view()), symtest::Visible(records[i]));
        // And the same through a copy, as a list holds it.
        TestSymbol copy(s);
        CString again;
        copy.Add(again);
        EXPECT_EQ(again.str(), records[i]);
    }
    // If the record lengths add up to the file size, no bytes sit outside a record.
    EXPECT_EQ(total, ansi_.size()); // nothing between or after the records
}

TEST_F(SampleList, ShowsWhatASymbolListHolds) {
    const auto list = List();
    std::set<std::string> types;
    std::set<std::string> classes;
    bool umlaut = false;
    bool processImage = false;
    bool peripheral = false;
    bool elementValues = false;
    bool comment = false;
    for (const CSymbol& s : list) {
        types.insert(s.Get_Typ().str());
        classes.insert(s.Get_Klasse().str());
        const CString designation = s.Get_Bezeichnung();
        for (char c : designation.view())
            umlaut = umlaut || static_cast<unsigned char>(c) >= 0x80;
        processImage = processImage || s.Get_BasisESName()[0] == '%';
        peripheral = peripheral || s.Get_IOAdresse()[0] == 'P';
        // Needs an array whose value text has an element at index 1, so at least two element
        // values are stored.
        elementValues = elementValues || (s.Get_Klasse() == "Array" &&
                                          !CSymbol::GetValueFromString(s.Get_Wert(), 1).IsEmpty());
        comment = comment || !s.Get_UserKommentar().IsEmpty();
    }
    for (const char* t :
         {"BOOL",    "BYTE",  "WORD", "DWORD", "LWORD", "SINT",   "INT",    "DINT",
          "LINT",    "USINT", "UINT", "UDINT", "ULINT", "REAL",   "LREAL",  "SYSADDR",
          "MEMADDR", "TIME",  "DATE", "TOD",   "DT",    "STRING", "ALARMID"}) {
        SCOPED_TRACE(t);
        // The sets hold each name only once, so a count of 1 only means the name occurs somewhere
        // in the list.
        EXPECT_EQ(types.count(t), 1u);
    }
    for (const char* k : {"Simple", "Enum", "Struct", "Array"}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(classes.count(k), 1u);
    }
    EXPECT_TRUE(umlaut);
    EXPECT_TRUE(processImage);
    EXPECT_TRUE(peripheral);
    EXPECT_TRUE(elementValues);
    EXPECT_TRUE(comment);
}

// Every element has exactly one parent in the list, and descends from each
// node above it: the names the sample was built with fit together.
TEST_F(SampleList, HierarchyFitsTogether) {
    const auto list = List();
    int children = 0;
    int maxDepth = 0;
    for (const CSymbol& s : list) {
        if (!s.IsChild())
            continue;
        ++children;
        SCOPED_TRACE(s.Get_BasisESName().str());
        int parents = 0;
        int ancestors = 0;
        for (const CSymbol& other : list) {
            // IsParent and IsNachkomme return values that are added up as counts. A child needs
            // exactly one parent and at least one ancestor.
            parents += other.IsParent(s);
            ancestors += s.IsNachkomme(other);
        }
        EXPECT_EQ(parents, 1);
        EXPECT_GE(ancestors, 1);
        // The depth of a child is its number of ancestors.
        maxDepth = std::max(maxDepth, ancestors);
    }
    EXPECT_GT(children, 10);
    EXPECT_GE(maxDepth, 3); // astAchsen / astAchsen[1] / arNocken / element
}
