// Result strings: writing records, reading them back, reading lists, and
// the element lists of arrays.
#include "symbol_test_support.h"

#include "host_texts.h"

#include "winplat/codepage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <string>
#include <vector>

using symtest::Record;
using symtest::TestSymbol;
using symtest::Visible;

namespace {

// Each test starts with the German host texts; the BOOL tests below expect the enumeration
// "JA(1)\nNEIN(0)\n" that Read builds under them.
class ResultString : public ::testing::Test {
protected:
    void SetUp() override { ridorezo::SetHostTexts(ridorezo::HostLanguage::German); }
};

// Every text member, in record order, and then the others: two symbols with
// the same dump are the same record.
std::string Dump(const TestSymbol& s) {
    // The order here fixes the dump order, and a text left out would let two symbols that differ
    // only in it compare equal; Visible turns the control characters into printable markers so a
    // failing comparison can be read.
    const CString* texts[] = {
        &s.ObjektReferenz,
        &s.BasisESName,
        &s.StrukturierterName,
        &s.GridName,
        &s.Bezeichnung,
        &s.Typ,
        &s.UserKommentar,
        &s.Anfangswert,
        &s.Steuerwert,
        &s.IOAdresse,
        &s.Klasse,
        &s.Expanded,
        &s.Einheit,
        &s.Statusformat,
        &s.Statuswert,
        &s.InOutTyp,
        &s.ObjektID,
        &s.TypID,
        &s.Attribut13,
        &s.TypName,
        &s.Beobachten_JaNein,
        &s.Steuern_JaNein,
        &s.Enum,
        &s.Laenge,
        &s.Vater,
        &s.sichtbar,
        &s.BitmapString,
        &s.ErsatzwertStrategie,
        &s.Retain,
        &s.ReadOnly,
        &s.Attribut9,
        &s.Defaultwert,
        &s.Zusatzwert1,
        &s.Zusatzwert2,
    };
    std::string out;
    for (const CString* t : texts)
        out += Visible(t->view()) + "|";
    // The two numbers and the enumeration map follow the texts, so a symbol whose map was never
    // built dumps differently from one with the same Enum text and a map.
    out += std::to_string(s.SichtbarFlag) + "," + std::to_string(s.Zugriffsrechte) + "," +
           symtest::MapText(s);
    return out;
}

// A record in visible form ("|" for "\v", "$" for "\r") with `count`
// attribute texts, all empty but those given by position (from 1).
std::string Fields(std::initializer_list<std::pair<int, const char*>> values, int count) {
    // Positions must lie in 1..count; for example Fields({{2, "x"}}, 3) gives "|x||$": one "|"
    // after each of the three texts, then the record end.
    std::vector<std::string> texts(static_cast<std::size_t>(count));
    for (const auto& [position, text] : values)
        texts[static_cast<std::size_t>(position - 1)] = text;
    std::string out;
    for (const auto& t : texts)
        out += t + "|";
    return out + "$";
}

// A symbol with a distinct text in every attribute.
TestSymbol FullSymbol() {
    // Every text differs from the others, so a round trip that moved a value to a neighbouring
    // position would fail the dump comparison.
    TestSymbol s;
    s.ObjektReferenz = "ref";
    s.BasisESName = "Achse[1].Position";
    s.StrukturierterName = "Achse.Achse[1].Position";
    s.GridName = "Position";
    s.Bezeichnung = "Istposition der Achse";
    s.Typ = "LREAL";
    s.UserKommentar = "Kommentar";
    s.Anfangswert = "12.5";
    s.Steuerwert = "13.0";
    s.IOAdresse = "%QD 8";
    s.Klasse = "Simple";
    s.Expanded = "JA";
    s.Einheit = "mm";
    s.Statusformat = "Dezimal";
    s.Statuswert = "status";
    s.InOutTyp = "VAR_OUTPUT";
    s.ObjektID = "{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}";
    s.TypID = "typid";
    s.Attribut13 = "a13";
    s.TypName = "LREAL";
    s.Beobachten_JaNein = "1";
    s.Steuern_JaNein = "1";
    // Set_Enum is used rather than a plain assignment so that the enumeration map is filled as
    // well; the round-trip test removes the map from its expectation because Read keeps only the
    // text.
    s.Set_Enum("a(1)\nb(2)\n");
    s.Laenge = "1";
    s.Vater = "Achse.Achse[1]";
    s.sichtbar = "NEIN";
    s.BitmapString = "+";
    s.ErsatzwertStrategie = "2";
    s.Retain = "1";
    s.ReadOnly = "1";
    s.Attribut9 = "a9";
    s.Defaultwert = "default";
    s.Zusatzwert1 = "z1";
    s.Zusatzwert2 = "z2";
    s.Zugriffsrechte = 0x01000000;
    return s;
}

// Reads a record by the rules alone, one fresh search per attribute: the
// reference the library's reader is compared with.
void ReadByTheRules(TestSymbol& s, const CString& text, int& pos) {
    // Positions 1 to 26 are read in this order for every record; the six after them are optional
    // and handled one by one below.
    CString* first[] = {
        &s.ObjektReferenz, &s.BasisESName,  &s.StrukturierterName,
        &s.GridName,       &s.Bezeichnung,  &s.Typ,
        &s.UserKommentar,  &s.Anfangswert,  &s.Steuerwert,
        &s.IOAdresse,      &s.Klasse,       &s.Expanded,
        &s.Einheit,        &s.Statusformat, &s.Statuswert,
        &s.InOutTyp,       &s.ObjektID,     &s.TypID,
        &s.Attribut13,     &s.TypName,      &s.Beobachten_JaNein,
        &s.Steuern_JaNein, &s.Enum,         &s.Laenge,
        &s.Vater,          &s.sichtbar,
    };
    // The next "\v" from pos wins, and ";" counts only when no "\v" is left anywhere after pos; so
    // in "a;b\vc" the first text is "a;b". With neither found, pos becomes 0x7FFFFFFF and dest
    // keeps its old text.
    auto next = [&](CString& dest) {
        int v = text.Find('\v', pos);
        if (v < 0)
            v = text.Find(';', pos);
        if (v < 0) {
            pos = 0x7FFFFFFF;
            return;
        }
        dest = text.Mid(pos, v - pos);
        pos = v + 1;
    };
    for (CString* t : first)
        next(*t);
    // Only the exact text "JA" gives 1; "NEIN", an empty text or anything else gives 0.
    s.SichtbarFlag = s.sichtbar == "JA" ? 1 : 0;
    // This runs even when reading ran out early, so a BOOL symbol without its own enumeration
    // always leaves with the host's two names.
    if (s.Typ == CSymbol::SYMBOLTYP_BOOL && s.Enum.IsEmpty())
        s.Set_Enum(CSymbol::COMBOBOX_BOOL_JA + "(1)\n" + CSymbol::COMBOBOX_BOOL_NEIN + "(0)\n");
    // The record ends only when "\r" sits exactly at pos; a pos outside the text, such as
    // 0x7FFFFFFF, is not an end, so next() still runs and finds nothing.
    auto ended = [&] { return pos >= 0 && pos < text.GetLength() && text[pos] == '\r'; };
    // A record that stops after position 26 gets the defaults: "" for a simple type, "+" otherwise
    // (Struct and Array in the tests).
    if (ended())
        s.BitmapString = s.IsSimpleType() ? "" : "+";
    else
        next(s.BitmapString);
    // Position 28's text is read and dropped; only its absence matters, as it makes Set_ReadOnly
    // change the rights by type, while the ReadOnly text is still set later at position 31.
    if (ended()) {
        s.Set_ReadOnly(!s.IsSimpleType());
    } else {
        CString scratch;
        next(scratch);
    }
    if (ended())
        s.ErsatzwertStrategie = "";
    else
        next(s.ErsatzwertStrategie);
    if (ended())
        s.Retain = "0";
    else
        next(s.Retain);
    if (ended())
        s.ReadOnly = "0";
    else
        next(s.ReadOnly);
    if (ended())
        s.Attribut9 = "";
    else
        next(s.Attribut9);
    // Anything between the last optional position and the next "\r" is skipped, so the cursor
    // lands just past the record end; with no "\r" left, pos becomes 0x7FFFFFFF.
    int r = pos >= 0 && pos < text.GetLength() ? text.Find('\r', pos) : -1;
    pos = r < 0 ? 0x7FFFFFFF : r + 1;
}

} // namespace

// ---------------------------------------------------------------------------
// Writing

TEST_F(ResultString, AddWritesThirtyTwoTextsAndTheRecordEnd) {
    // Add appends to the text it is given rather than replacing it, so the expectation keeps
    // "before" in front of the record.
    TestSymbol s;
    s.Set_BasisESName("M1");
    s.Set_Typ("INT");
    CString out = "before";
    s.Add(out);
    EXPECT_EQ(Visible(out.view()),
              "before|M1||||INT|||||Simple|NEIN||||||||INT||||1||JA||||0|0||$");
}

// Positions 15, 21 and 22 come out empty although FullSymbol fills them, and an empty slot sits
// between "+" and the strategy "2"; Defaultwert and the two Zusatzwert texts are not written at
// all.
TEST_F(ResultString, AddLeavesOutTheStatusValueAndTheWatchFlags) {
    TestSymbol s = FullSymbol();
    CString out;
    s.Add(out);
    EXPECT_EQ(Visible(out.view()),
              "ref|Achse[1].Position|Achse.Achse[1].Position|Position|Istposition der Achse|"
              "LREAL|Kommentar|12.5|13.0|%QD 8|Simple|JA|mm|Dezimal||VAR_OUTPUT|"
              "{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}|typid|a13|LREAL|||a(1)\nb(2)\n|1|"
              "Achse.Achse[1]|NEIN|+||2|1|1|a9|$");
}

// ---------------------------------------------------------------------------
// Reading

TEST_F(ResultString, RoundTripRestoresTheRecordsAttributes) {
    TestSymbol original = FullSymbol();
    CString text;
    original.Add(text);

    TestSymbol read;
    int pos = 0;
    read.Read(text, pos);
    // The reader moves past the record's "\r", so with a single record pos equals the whole
    // length.
    EXPECT_EQ(pos, text.GetLength()); // at the end: no record follows

    // Carried: every attribute of the record but three.
    TestSymbol expected = FullSymbol();
    expected.Statuswert.Empty();
    expected.Beobachten_JaNein.Empty();
    expected.Steuern_JaNein.Empty();
    // Not carried: they keep the reader's values.
    expected.Defaultwert.Empty();
    expected.Zusatzwert1.Empty();
    expected.Zusatzwert2.Empty();
    expected.Zugriffsrechte = 0x03000000;
    expected.SichtbarFlag = 0;    // from "NEIN"
    expected.EnumMap.RemoveAll(); // Read stores the Enum text only
    EXPECT_EQ(Dump(read), Dump(expected));
    EXPECT_EQ(read.Refresh, 1);
    EXPECT_EQ(read.Hilfswert, 0);
    EXPECT_TRUE(read.ObjectOfSymbolIsConsistent);
    EXPECT_EQ(read.Symbolschluessel.vt, VT_EMPTY);
}

// pos moves to each record's start in turn; a read past the last record gives 0x7FFFFFFF and
// leaves r with "b".
TEST_F(ResultString, PosMovesToTheNextRecord) {
    TestSymbol a;
    a.BasisESName = "a";
    TestSymbol b;
    b.BasisESName = "b";
    CString text;
    a.Add(text);
    const int firstLength = text.GetLength();
    b.Add(text);
    TestSymbol r;
    int pos = 0;
    r.Read(text, pos);
    EXPECT_EQ(pos, firstLength);
    EXPECT_EQ(r.BasisESName, "a");
    r.Read(text, pos);
    EXPECT_EQ(pos, text.GetLength());
    EXPECT_EQ(r.BasisESName, "b");
    r.Read(text, pos);
    EXPECT_EQ(pos, 0x7FFFFFFF); // nothing left to read
}

// The class decides the defaults: Struct and Array get "+" and the rights 0x01000000 from
// Set_ReadOnly(true), while Simple and Enum get "" and 0x03000000.
TEST_F(ResultString, RecordEndingAfterPosition26GetsDefaults) {
    const struct {
        const char* klasse;
        const char* bitmap;
        DWORD rights;
    } cases[] = {{"Struct", "+", 0x01000000},
                 {"Simple", "", 0x03000000},
                 {"Enum", "", 0x03000000},
                 {"Array", "+", 0x01000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.klasse);
        // 26 texts, then the record end.
        std::string visible =
            Fields({{2, "x"}, {6, "INT"}, {11, c.klasse}, {12, "NEIN"}, {24, "1"}, {26, "JA"}}, 26);
        TestSymbol s;
        // The preset texts show that the defaults replace earlier values rather than keeping them.
        s.BitmapString = "old";
        s.ErsatzwertStrategie = "2";
        s.Retain = "1";
        s.ReadOnly = "1";
        s.Attribut9 = "old";
        int pos = 0;
        s.Read(Record(visible), pos);
        EXPECT_EQ(s.Klasse, c.klasse);
        EXPECT_EQ(s.BitmapString, c.bitmap);
        EXPECT_EQ(s.Zugriffsrechte, c.rights);
        EXPECT_EQ(s.ReadOnly, "0"); // position 31's default overrides the text
        EXPECT_TRUE(s.ErsatzwertStrategie.IsEmpty());
        EXPECT_EQ(s.Retain, "0");
        EXPECT_TRUE(s.Attribut9.IsEmpty());
        EXPECT_EQ(pos, static_cast<int>(visible.size()));
    }
}

// Here position 28 is present, so Set_ReadOnly is not called and the rights keep the fresh
// symbol's value; the three positions missing after it still get their defaults.
TEST_F(ResultString, RecordEndingInsideTheOptionalPositions) {
    // 29 texts: BitmapString, the scratch position and the strategy are read,
    // Retain, ReadOnly and Attribut9 get their defaults.
    std::string visible = Fields({{2, "x"},
                                  {6, "INT"},
                                  {11, "Struct"},
                                  {12, "NEIN"},
                                  {24, "1"},
                                  {26, "JA"},
                                  {27, "+"},
                                  {28, "scratch"},
                                  {29, "2"}},
                                 29);
    TestSymbol s;
    s.Retain = "1";
    s.Attribut9 = "old";
    int pos = 0;
    s.Read(Record(visible), pos);
    EXPECT_EQ(s.BitmapString, "+");
    EXPECT_EQ(s.ErsatzwertStrategie, "2");
    EXPECT_EQ(s.Retain, "0");
    EXPECT_EQ(s.ReadOnly, "0");
    EXPECT_TRUE(s.Attribut9.IsEmpty());
    EXPECT_EQ(s.Zugriffsrechte, 0x03000000u); // position 28 was present
}

// Every "\v" becomes ";", so the second reader finds no "\v" at all and takes each position up to
// the next ";"; both must give equal symbols and equal end positions.
TEST_F(ResultString, SemicolonSeparatedRecordReadsTheSame) {
    TestSymbol original = FullSymbol();
    original.Enum.Empty();
    original.EnumMap.RemoveAll();
    CString withV;
    original.Add(withV);
    std::string semi = withV.str();
    for (char& c : semi)
        if (c == '\v')
            c = ';';
    TestSymbol a;
    TestSymbol b;
    int pa = 0;
    int pb = 0;
    a.Read(withV, pa);
    b.Read(CString(semi), pb);
    EXPECT_EQ(Dump(a), Dump(b));
    EXPECT_EQ(pa, pb);
}

TEST_F(ResultString, SemicolonCountsOnlyWhereNoVFollows) {
    // The first attribute runs to the first "\v", across the ";".
    CString text = Record("a;b|c;d;");
    CString dest = "keep";
    int pos = 0;
    // In "a;b\vc;d;", the first "\v" is at 3, giving "a;b" and 4; from 4 no "\v" is left, so ";"
    // at 5 gives "c" and 6; ";" at 7 gives "d" and 8; then nothing is found, pos becomes
    // 0x7FFFFFFF and dest stays "d".
    EXPECT_EQ(CSymbol::ReadNextAttribut(dest, text, pos), 4);
    EXPECT_EQ(dest, "a;b");
    EXPECT_EQ(CSymbol::ReadNextAttribut(dest, text, pos), 6);
    EXPECT_EQ(dest, "c");
    EXPECT_EQ(CSymbol::ReadNextAttribut(dest, text, pos), 8);
    EXPECT_EQ(dest, "d");
    EXPECT_EQ(CSymbol::ReadNextAttribut(dest, text, pos), 0x7FFFFFFF);
    EXPECT_EQ(dest, "d");
}

// The function returns the new position and also stores it in pos; a start before or past the
// text, or no separator after it, leaves dest as it was and gives 0x7FFFFFFF.
TEST_F(ResultString, ReadNextAttributCases) {
    const struct {
        const char* text;
        int pos;
        const char* dest;
        int newPos;
    } cases[] = {
        {"abc|def|", 0, "abc", 4},
        {"abc|def|", 4, "def", 8},
        {"abc|def|", 8, "keep", 0x7FFFFFFF}, // at the end
        {"abc|def|", 3, "", 4},              // an empty attribute
        {"abc", 0, "keep", 0x7FFFFFFF},      // no separator at all
        {"", 0, "keep", 0x7FFFFFFF},
        {"ab|", -1, "keep", 0x7FFFFFFF}, // a position before the text
        {"ab|", 0x7FFFFFFF, "keep", 0x7FFFFFFF},
        {"a$b|", 0, "a$b", 4}, // "\r" is an ordinary character here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.pos));
        CString dest = "keep";
        int pos = c.pos;
        EXPECT_EQ(CSymbol::ReadNextAttribut(dest, Record(c.text), pos), c.newPos);
        EXPECT_EQ(pos, c.newPos);
        EXPECT_EQ(Visible(dest.view()), c.dest);
    }
}

// With no "\v" and no ";" every position fails to read; SichtbarFlag is still recomputed from the
// unchanged "NEIN", and no BOOL enumeration applies because the type is LREAL.
TEST_F(ResultString, ReadWithoutSeparatorsLeavesTheSymbolAlone) {
    TestSymbol s = FullSymbol();
    const std::string before = Dump(s);
    int pos = 0;
    s.Read("no separators here", pos);
    EXPECT_EQ(pos, 0x7FFFFFFF);
    // Only the visibility number is recomputed (from "NEIN").
    TestSymbol expected = FullSymbol();
    expected.SichtbarFlag = 0;
    EXPECT_EQ(Dump(s), Dump(expected));
    (void)before;
}

// Even with pos past the end and an empty text, the BOOL step runs and builds the map along with
// the text.
TEST_F(ResultString, ReadAtTheEndStillAppliesTheBoolEnumeration) {
    TestSymbol s;
    s.Typ = "BOOL";
    int pos = 0x7FFFFFFF;
    s.Read("", pos);
    EXPECT_EQ(s.Enum, "JA(1)\nNEIN(0)\n");
    EXPECT_EQ(symtest::MapText(s), "0=NEIN;1=JA;");
}

// Positions 23 and 26 are empty here, so the BOOL step fills in the host names.
TEST_F(ResultString, BoolRecordWithoutEnumerationGetsTheHostsNames) {
    CString text = Record(Fields({{2, "b"}, {6, "BOOL"}, {11, "Simple"}, {24, "1"}}, 32));
    TestSymbol s;
    int pos = 0;
    s.Read(text, pos);
    EXPECT_EQ(s.Enum, "JA(1)\nNEIN(0)\n");
    // A BOOL record that carries its own enumeration keeps it.
    ridorezo::SetHostTexts(ridorezo::HostLanguage::English);
    CString own =
        Record(Fields({{2, "b"}, {6, "BOOL"}, {11, "Simple"}, {23, "ein(1)\naus(0)\n"}}, 32));
    TestSymbol t;
    pos = 0;
    t.Read(own, pos);
    EXPECT_EQ(t.Enum, "ein(1)\naus(0)\n");
    EXPECT_TRUE(t.EnumMap.IsEmpty()); // the text only; a copy builds the map
    TestSymbol copy(t);
    EXPECT_EQ(symtest::MapText(copy), "0=aus;1=ein;");
}

TEST_F(ResultString, TextAfterTheLastAttributeIsSkipped) {
    std::string first = Fields({{2, "a"}}, 32);
    // "extra" goes in front of the first record's "$", after position 32's separator, so Read must
    // skip it to reach the second record.
    first.insert(first.size() - 1, "extra");
    CString text = Record(first + Fields({{2, "b"}}, 32));
    TestSymbol s;
    int pos = 0;
    s.Read(text, pos);
    EXPECT_EQ(s.BasisESName, "a");
    EXPECT_EQ(s.Attribut9, "");
    s.Read(text, pos);
    EXPECT_EQ(s.BasisESName, "b");
}

// The library reads with a cursor that remembers the next "\v"; reading by
// the rules alone, with a fresh search for every attribute, must give the
// same symbols for any mix of separators.
TEST_F(ResultString, CursorReadsExactlyAsTheRulesSay) {
    // A fixed seed makes every round repeat the same texts, so a failure can be reproduced.
    std::uint32_t seed = 12345;
    auto random = [&](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const char alphabet[] = {'a', 'b', '\v', ';', '\r', 'J', 'A'};
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string text;
        const std::uint32_t length = random(400);
        for (std::uint32_t i = 0; i < length; ++i) {
            // Mostly separators, so that records are complete often enough.
            std::uint32_t r = random(10);
            // Roughly 40% "\v" and 20% ";" before the alphabet pick, which itself can add "\r",
            // separators and the letters J and A, from which the text "JA" can form.
            text += r < 4 ? '\v' : r < 6 ? ';' : alphabet[random(sizeof alphabet)];
        }
        CString ctext(text);
        CArray<CSymbol, CSymbol&> list;
        CSymbol::FillSymbolList_FromResultString(ctext, list);

        std::vector<std::string> expected;
        // The reference reuses one work symbol, so a short record keeps earlier values the way the
        // list reader does; an empty text gives no records.
        if (!ctext.IsEmpty()) {
            TestSymbol work;
            int pos = 0;
            do {
                ReadByTheRules(work, ctext, pos);
                // Both sides are dumped from copies, since copying builds the enumeration map and
                // the list entries are copies too.
                expected.push_back(Dump(TestSymbol(work)));
            } while (pos < ctext.GetLength());
        }
        ASSERT_EQ(static_cast<std::size_t>(list.GetSize()), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(Dump(TestSymbol(list[static_cast<INT_PTR>(i)])), expected[i]);
    }
}

// ---------------------------------------------------------------------------
// Lists

TEST_F(ResultString, EmptyTextAddsNothing) {
    // An empty 16-bit text, null char16_t and unsigned short pointers, and an empty CString must
    // each add nothing.
    CArray<CSymbol, CSymbol&> list;
    std::u16string empty;
    CSymbol::FillSymbolList_FromResultString(empty.c_str(), list);
    CSymbol::FillSymbolList_FromResultString(static_cast<const char16_t*>(nullptr), list);
    CSymbol::FillSymbolList_FromResultString(static_cast<unsigned short*>(nullptr), list);
    CSymbol::FillSymbolList_FromResultString(CString(), list);
    EXPECT_EQ(list.GetSize(), 0);
}

TEST_F(ResultString, ListIsAppendedToAndRecordsBecomeSymbols) {
    TestSymbol a;
    a.BasisESName = "erster";
    a.Set_Enum("x(1)\n");
    a.IOAdresse = "%ib2";
    TestSymbol b;
    b.BasisESName = "zweiter";
    CString text;
    a.Add(text);
    b.Add(text);

    CArray<CSymbol, CSymbol&> list;
    // The list already holds a, so the two records read must be appended after it as entries 1 and
    // 2.
    list.Add(a);
    std::u16string wide = winplat::AnsiToWide(text.view());
    CSymbol::FillSymbolList_FromResultString(wide.c_str(), list);
    ASSERT_EQ(list.GetSize(), 3);
    EXPECT_EQ(list[1].Get_BasisESName(), "erster");
    EXPECT_EQ(list[2].Get_BasisESName(), "zweiter");
    // The copies in the list have their enumeration map and upper-case
    // addresses, as every copy does.
    TestSymbol first(list[1]);
    EXPECT_EQ(symtest::MapText(first), "1=x;");
    EXPECT_EQ(list[1].Get_IOAdresse(), "%IB2");

    // The 16-bit text may come as unsigned shorts.
    std::vector<unsigned short> units(wide.begin(), wide.end());
    // The unsigned short text needs its own terminating zero.
    units.push_back(0);
    CArray<CSymbol, CSymbol&> again;
    CSymbol::FillSymbolList_FromResultString(units.data(), again);
    ASSERT_EQ(again.GetSize(), 2);
    EXPECT_EQ(again[1].Get_BasisESName(), "zweiter");
}

TEST_F(ResultString, SixteenBitTextIsConvertedToTheAnsiCodePage) {
    // The name in UTF-8 first, then as 16-bit text.
    const std::u16string wide =
        winplat::Utf8ToWide(Record(Fields({{2, "F\xc3\xb6rderband"}}, 32)).view());
    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(wide.c_str(), list);
    ASSERT_EQ(list.GetSize(), 1);
    // The 16-bit text is converted to the ANSI code page before reading, so the name arrives as
    // single bytes.
    EXPECT_EQ(list[0].Get_BasisESName(), "F\xf6rderband"); // Windows-1252
}

TEST_F(ResultString, TruncatedRecordKeepsThePreviousRecordsValues) {
    TestSymbol full = FullSymbol();
    CString text;
    full.Add(text);
    // The second record "neu\vzweiter" has one separator and no record end: "neu" is read, no
    // separator follows "zweiter", so every later position keeps the first record's values.
    text += Record("neu|zweiter");
    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(text, list);
    ASSERT_EQ(list.GetSize(), 2);
    EXPECT_EQ(list[1].Get_Objektreferenz(), "neu");
    EXPECT_EQ(list[1].Get_BasisESName(), "Achse[1].Position"); // from the record before
    EXPECT_EQ(list[1].Get_Bezeichnung(), "Istposition der Achse");
    EXPECT_EQ(list[1].GetAttributByID(9), "a9");
}

// 5000 records in both separator forms must give equal symbols entry by entry.
TEST_F(ResultString, LargeSemicolonListReadsLikeTheVList) {
    CString withV;
    for (int i = 0; i < 5000; ++i) {
        TestSymbol s;
        s.BasisESName = CString("var" + std::to_string(i));
        s.Anfangswert = CString(std::to_string(i * 7));
        s.Add(withV);
    }
    std::string semi = withV.str();
    for (char& c : semi)
        if (c == '\v')
            c = ';';
    CArray<CSymbol, CSymbol&> a;
    CArray<CSymbol, CSymbol&> b;
    CSymbol::FillSymbolList_FromResultString(withV, a);
    CSymbol::FillSymbolList_FromResultString(CString(semi), b);
    ASSERT_EQ(a.GetSize(), 5000);
    ASSERT_EQ(b.GetSize(), 5000);
    for (INT_PTR i = 0; i < a.GetSize(); ++i) {
        EXPECT_EQ(Dump(TestSymbol(a[i])), Dump(TestSymbol(b[i])));
        // Get_Wert gives the Anfangswert text here, as the test expects for these records.
        EXPECT_EQ(a[i].Get_Wert(), CString(std::to_string(i * 7)));
    }
}

// ---------------------------------------------------------------------------
// Element lists

TEST(ElementList, ValueOfAnElement) {
    // Elements are split at "-"; empty elements are not counted, so "-5-7-" starts with "5" and
    // "1--3-" has "3" at index 1, and an index past the end or below 0 gives "".
    const struct {
        const char* list;
        int index;
        const char* value;
    } cases[] = {
        {"1-2-3-", 0, "1"},      {"1-2-3-", 2, "3"}, {"1-2-3-", 3, ""},
        {"-5-7-", 0, "5"}, // a negative value loses its sign
        {"1--3-", 1, "3"}, // an empty element shifts the ones after it
        {"12.5-0.0-", 1, "0.0"}, {"", 0, ""},        {"a", 0, "a"},
        {"1-2-", -1, ""},        {"---", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " #" + std::to_string(c.index));
        EXPECT_EQ(CSymbol::GetValueFromString(c.list, c.index), c.value);
    }
}
