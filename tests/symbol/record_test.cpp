// The symbol record: initial state, copy and assignment, comparison,
// attribute ids, the flag setters, the static texts and the GUID order.
#include "symbol_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using symtest::TestSymbol;

namespace {

// Pairs the name of a static text, used in the trace output, with the address of the CSymbol
// static it names.
struct StaticText {
    const char* name;
    const CString* text;
};

// The order here must match the setters in EachSetterReplacesItsOwnTextOnly, which pairs the two
// lists by index, so both lists must change together.
const std::vector<StaticText>& AllStaticTexts() {
    static const std::vector<StaticText> texts = {
        {"SYMBOLTYP_VOIDTYPE", &CSymbol::SYMBOLTYP_VOIDTYPE},
        {"SYMBOLTYP_BOOL", &CSymbol::SYMBOLTYP_BOOL},
        {"SYMBOLTYP_BYTE", &CSymbol::SYMBOLTYP_BYTE},
        {"SYMBOLTYP_WORD", &CSymbol::SYMBOLTYP_WORD},
        {"SYMBOLTYP_DWORD", &CSymbol::SYMBOLTYP_DWORD},
        {"SYMBOLTYP_LWORD", &CSymbol::SYMBOLTYP_LWORD},
        {"SYMBOLTYP_SHORTINT", &CSymbol::SYMBOLTYP_SHORTINT},
        {"SYMBOLTYP_INT", &CSymbol::SYMBOLTYP_INT},
        {"SYMBOLTYP_DOUBLEINT", &CSymbol::SYMBOLTYP_DOUBLEINT},
        {"SYMBOLTYP_LONGINT", &CSymbol::SYMBOLTYP_LONGINT},
        {"SYMBOLTYP_ULONGINT", &CSymbol::SYMBOLTYP_ULONGINT},
        {"SYMBOLTYP_USHORTINT", &CSymbol::SYMBOLTYP_USHORTINT},
        {"SYMBOLTYP_UINT", &CSymbol::SYMBOLTYP_UINT},
        {"SYMBOLTYP_UDOUBLEINT", &CSymbol::SYMBOLTYP_UDOUBLEINT},
        {"SYMBOLTYP_REAL", &CSymbol::SYMBOLTYP_REAL},
        {"SYMBOLTYP_LREAL", &CSymbol::SYMBOLTYP_LREAL},
        {"SYMBOLTYP_SYSADDR", &CSymbol::SYMBOLTYP_SYSADDR},
        {"SYMBOLTYP_MEMADDR", &CSymbol::SYMBOLTYP_MEMADDR},
        {"SYMBOLTYP_ANY", &CSymbol::SYMBOLTYP_ANY},
        {"SYMBOLTYP_DATE", &CSymbol::SYMBOLTYP_DATE},
        {"SYMBOLTYP_TIME", &CSymbol::SYMBOLTYP_TIME},
        {"SYMBOLTYP_TOD", &CSymbol::SYMBOLTYP_TOD},
        {"SYMBOLTYP_DT", &CSymbol::SYMBOLTYP_DT},
        {"SYMBOLTYP_STRING", &CSymbol::SYMBOLTYP_STRING},
        {"SYMBOLTYP_ALARMID", &CSymbol::SYMBOLTYP_ALARMID},
        {"COMBOBOX_BOOL_JA", &CSymbol::COMBOBOX_BOOL_JA},
        {"COMBOBOX_BOOL_NEIN", &CSymbol::COMBOBOX_BOOL_NEIN},
        {"COMBOBOX_STRATEGY_CPUSTOP", &CSymbol::COMBOBOX_STRATEGY_CPUSTOP},
        {"COMBOBOX_STRATEGY_LASTVALUE", &CSymbol::COMBOBOX_STRATEGY_LASTVALUE},
        {"COMBOBOX_STRATEGY_SUBSTVALUE", &CSymbol::COMBOBOX_STRATEGY_SUBSTVALUE},
        {"COMBOBOX_STATUSFORMAT_BIN", &CSymbol::COMBOBOX_STATUSFORMAT_BIN},
        {"COMBOBOX_STATUSFORMAT_BOOL", &CSymbol::COMBOBOX_STATUSFORMAT_BOOL},
        {"COMBOBOX_STATUSFORMAT_DEZ", &CSymbol::COMBOBOX_STATUSFORMAT_DEZ},
        {"COMBOBOX_STATUSFORMAT_HEX", &CSymbol::COMBOBOX_STATUSFORMAT_HEX},
        {"COMBOBOX_STATUSFORMAT_TEXT", &CSymbol::COMBOBOX_STATUSFORMAT_TEXT},
        {"ERROR_SETACTVAL", &CSymbol::ERROR_SETACTVAL},
        {"ERROR_GETACTVAL", &CSymbol::ERROR_GETACTVAL},
    };
    return texts;
}

} // namespace

// ---------------------------------------------------------------------------
// Static texts

TEST(SymbolStaticTexts, StartEmptyExceptThePlaceholders) {
    // The texts are static members, so a setter called earlier in the same process would change
    // what this test sees.
    ASSERT_EQ(AllStaticTexts().size(), 37u);
    for (const auto& t : AllStaticTexts()) {
        SCOPED_TRACE(t.name);
        if (std::string(t.name) == "ERROR_SETACTVAL")
            EXPECT_EQ(t.text->str(), "??????");
        else if (std::string(t.name) == "ERROR_GETACTVAL")
            EXPECT_EQ(t.text->str(), "???");
        else
            EXPECT_TRUE(t.text->IsEmpty());
    }
}

TEST(SymbolStaticTexts, EachSetterReplacesItsOwnTextOnly) {
    using Setter = void (*)(const CString&);
    // Pointers to the static setters, in the same order as AllStaticTexts.
    const std::vector<Setter> setters = {
        CSymbol::Set_SYMBOLTYP_VOIDTYPE,
        CSymbol::Set_SYMBOLTYP_BOOL,
        CSymbol::Set_SYMBOLTYP_BYTE,
        CSymbol::Set_SYMBOLTYP_WORD,
        CSymbol::Set_SYMBOLTYP_DWORD,
        CSymbol::Set_SYMBOLTYP_LWORD,
        CSymbol::Set_SYMBOLTYP_SHORTINT,
        CSymbol::Set_SYMBOLTYP_INT,
        CSymbol::Set_SYMBOLTYP_DOUBLEINT,
        CSymbol::Set_SYMBOLTYP_LONGINT,
        CSymbol::Set_SYMBOLTYP_ULONGINT,
        CSymbol::Set_SYMBOLTYP_USHORTINT,
        CSymbol::Set_SYMBOLTYP_UINT,
        CSymbol::Set_SYMBOLTYP_UDOUBLEINT,
        CSymbol::Set_SYMBOLTYP_REAL,
        CSymbol::Set_SYMBOLTYP_LREAL,
        CSymbol::Set_SYMBOLTYP_SYSADDR,
        CSymbol::Set_SYMBOLTYP_MEMADDR,
        CSymbol::Set_SYMBOLTYP_ANY,
        CSymbol::Set_SYMBOLTYP_DATE,
        CSymbol::Set_SYMBOLTYP_TIME,
        CSymbol::Set_SYMBOLTYP_TOD,
        CSymbol::Set_SYMBOLTYP_DT,
        CSymbol::Set_SYMBOLTYP_STRING,
        CSymbol::Set_SYMBOLTYP_ALARMID,
        CSymbol::Set_COMBOBOX_BOOL_JA,
        CSymbol::Set_COMBOBOX_BOOL_NEIN,
        CSymbol::Set_COMBOBOX_STRATEGY_CPUSTOP,
        CSymbol::Set_COMBOBOX_STRATEGY_LASTVALUE,
        CSymbol::Set_COMBOBOX_STRATEGY_SUBSTVALUE,
        CSymbol::Set_COMBOBOX_STATUSFORMAT_BIN,
        CSymbol::Set_COMBOBOX_STATUSFORMAT_BOOL,
        CSymbol::Set_COMBOBOX_STATUSFORMAT_DEZ,
        CSymbol::Set_COMBOBOX_STATUSFORMAT_HEX,
        CSymbol::Set_COMBOBOX_STATUSFORMAT_TEXT,
        CSymbol::Set_ERROR_SETACTVAL,
        CSymbol::Set_ERROR_GETACTVAL,
    };
    // Equal sizes are needed for the pairing by index to cover every text.
    ASSERT_EQ(setters.size(), AllStaticTexts().size());
    for (std::size_t i = 0; i < setters.size(); ++i)
        setters[i](CString(("text " + std::to_string(i)).c_str()));
    for (std::size_t i = 0; i < setters.size(); ++i) {
        SCOPED_TRACE(AllStaticTexts()[i].name);
        EXPECT_EQ(AllStaticTexts()[i].text->str(), "text " + std::to_string(i));
    }
}

// ---------------------------------------------------------------------------
// Initial state

TEST(SymbolRecord, DefaultConstructedState) {
    TestSymbol s;
    EXPECT_EQ(s.Get_Klasse(), "Simple");
    EXPECT_EQ(s.Expanded, "NEIN");
    EXPECT_EQ(s.ReadOnly, "0");
    // The same access-rights value that Set_ReadOnly(false) gives, matching ReadOnly "0".
    EXPECT_EQ(s.Zugriffsrechte, 0x03000000u);
    EXPECT_EQ(s.Get_Laenge(), "1");
    EXPECT_EQ(s.sichtbar, "JA");
    // Get_sichtbar gives 1 here, matching the text "JA".
    EXPECT_EQ(s.Get_sichtbar(), 1);
    EXPECT_EQ(s.Get_Retain(), "0");
    EXPECT_EQ(s.Refresh, 1);
    EXPECT_EQ(s.Hilfswert, 0);
    EXPECT_TRUE(s.Get_ObjectOfSymbolIsConsistent());
    // Id -1 reads the consistency flag as text.
    EXPECT_EQ(s.GetAttributByID(-1), "true");
    EXPECT_EQ(s.Symbolschluessel.vt, VT_EMPTY);
    EXPECT_TRUE(s.EnumMap.IsEmpty());

    // Every listed text member starts empty; SCOPED_TRACE(i) names a failing entry by its index in
    // this list.
    const CString* empty[] = {
        &s.BasisESName,
        &s.StrukturierterName,
        &s.GridName,
        &s.Bezeichnung,
        &s.Typ,
        &s.UserKommentar,
        &s.Anfangswert,
        &s.IOAdresse,
        &s.Einheit,
        &s.Steuerwert,
        &s.Statusformat,
        &s.Statuswert,
        &s.ObjektReferenz,
        &s.ObjektID,
        &s.TypID,
        &s.Attribut13,
        &s.InOutTyp,
        &s.Defaultwert,
        &s.Zusatzwert1,
        &s.Zusatzwert2,
        &s.TypName,
        &s.Beobachten_JaNein,
        &s.Steuern_JaNein,
        &s.Enum,
        &s.Vater,
        &s.BitmapString,
        &s.ErsatzwertStrategie,
        &s.Attribut9,
    };
    for (std::size_t i = 0; i < std::size(empty); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(empty[i]->IsEmpty());
    }
}

TEST(SymbolRecord, KeyConstructorCopiesTheVariantDeeply) {
    VARIANT key;
    VariantInit(&key);
    key.vt = VT_BSTR;
    key.bstrVal = SysAllocString(u"Achse1");
    TestSymbol s(&key);
    ASSERT_EQ(s.Symbolschluessel.vt, VT_BSTR);
    // A different BSTR pointer shows that the key was copied deeply: the source is then cleared,
    // and the copy still holds the text.
    EXPECT_NE(s.Symbolschluessel.bstrVal, key.bstrVal);
    VariantClear(&key);
    EXPECT_EQ(std::u16string(winplat::BstrView(s.Symbolschluessel.bstrVal)), u"Achse1");
    EXPECT_EQ(s.Get_Klasse(), "Simple"); // initialised as well
    EXPECT_TRUE(s.IsBasisESSymbol());

    // A null key leaves the key VT_EMPTY.
    TestSymbol none(static_cast<VARIANT*>(nullptr));
    EXPECT_EQ(none.Symbolschluessel.vt, VT_EMPTY);
}

// ---------------------------------------------------------------------------
// Copy, assignment and move

TEST(SymbolCopy, RebuildsTheDerivedMembers) {
    TestSymbol s;
    // Set_Enum also builds the map from the text, one "name(value)" entry per line.
    s.Set_Enum("a(1)\nb(2)\n");
    s.IOAdresse = "%ib3";
    s.Set_Sichtbar(5);
    s.SetKey(17);
    s.Hilfswert = 99;
    s.Refresh = 0;
    s.Zugriffsrechte = 0x01000000;
    s.ObjectOfSymbolIsConsistent = false;
    s.Zusatzwert2 = "z2";

    // The copy rebuilds the enum map from the Enum text, upper-cases the IO address and recomputes
    // the visible flag from the sichtbar text, so 5 becomes 1; the key, the counters, the access
    // rights, the consistency flag and the other texts come across as they are.
    TestSymbol copy(s);
    EXPECT_EQ(symtest::MapText(copy), "1=a;2=b;");
    EXPECT_EQ(copy.Get_IOAdresse(), "%IB3");
    EXPECT_EQ(copy.Get_sichtbar(), 1);
    EXPECT_EQ(copy.sichtbar, "JA");
    EXPECT_EQ(copy.Symbolschluessel.vt, VT_I4);
    EXPECT_EQ(copy.Symbolschluessel.lVal, 17);
    EXPECT_EQ(copy.Hilfswert, 99);
    EXPECT_EQ(copy.Refresh, 0);
    EXPECT_EQ(copy.Zugriffsrechte, 0x01000000u);
    EXPECT_FALSE(copy.ObjectOfSymbolIsConsistent);
    EXPECT_EQ(copy.Zusatzwert2, "z2");
    // Upper-casing happens only in the copy.
    EXPECT_EQ(s.Get_IOAdresse(), "%ib3"); // the source is not changed
}

TEST(SymbolCopy, CopyOfAnInvisibleSymbolHasFlagZero) {
    TestSymbol s;
    s.Set_Sichtbar(0);
    s.SichtbarFlag = 7; // a stale number does not travel
    TestSymbol copy(s);
    // The flag of the copy comes from the text "NEIN" written by Set_Sichtbar(0), not from the
    // stale 7.
    EXPECT_EQ(copy.Get_sichtbar(), 0);
}

TEST(SymbolCopy, MapFollowsTheTextNotTheSourceMap) {
    TestSymbol s;
    s.Enum = "x(5)\n"; // text set without rebuilding the map
    TestSymbol copy(s);
    EXPECT_EQ(symtest::MapText(copy), "5=x;");
    EXPECT_EQ(symtest::MapText(s), "");
}

TEST(SymbolAssignment, EndsInTheStateOfACopy) {
    TestSymbol source;
    source.Set_Enum("a(1)\n");
    source.IOAdresse = "pqw4";
    source.sichtbar = "NEIN";
    source.SetKey(3);

    TestSymbol target;
    target.Set_Enum("old(9)\nother(8)\n");
    target.Set_BasisESName("old");
    target.SetKey(4);
    // Assignment returns the target and replaces all of its state: the old map entries, the name
    // and the key are gone, and the same rebuilding as in a copy applies.
    CSymbol& result = (target = source);
    EXPECT_EQ(&result, &target);
    EXPECT_EQ(symtest::MapText(target), "1=a;");
    EXPECT_EQ(target.Get_IOAdresse(), "PQW4");
    // The text "NEIN" gives flag 0 after the rebuild.
    EXPECT_EQ(target.Get_sichtbar(), 0);
    EXPECT_TRUE(target.Get_BasisESName().IsEmpty());
    EXPECT_EQ(target.Symbolschluessel.lVal, 3);

    // An empty Enum leaves an empty map behind.
    TestSymbol plain;
    // Assigning a symbol without Enum text also empties a map the target had built before.
    target = plain;
    EXPECT_TRUE(target.EnumMap.IsEmpty());
}

TEST(SymbolAssignment, SelfAssignmentChangesNothing) {
    TestSymbol s;
    s.Set_Sichtbar(5);
    s.IOAdresse = "%ib3";
    // Through base references, so CSymbol's assignment operator is called with source and target
    // being the same object.
    CSymbol& target = s;
    const CSymbol& source = s;
    target = source;
    // Unlike a copy, nothing is rebuilt: the flag stays 5 and the address stays lower case.
    EXPECT_EQ(s.Get_sichtbar(), 5);
    EXPECT_EQ(s.Get_IOAdresse(), "%ib3");
}

TEST(SymbolMove, TakesMembersAsTheyStandAndResetsTheSource) {
    TestSymbol s;
    s.Set_Sichtbar(5);
    s.Set_Enum("a(1)\n");
    s.SetKey(12);
    s.Set_BasisESName("m");
    // The cast selects CSymbol's move constructor; a move keeps the flag 5, the map, the key and
    // the name as they stand instead of rebuilding them.
    TestSymbol moved(std::move(static_cast<CSymbol&>(s)));
    EXPECT_EQ(moved.Get_sichtbar(), 5);
    EXPECT_EQ(symtest::MapText(moved), "1=a;");
    EXPECT_EQ(moved.Symbolschluessel.lVal, 12);
    EXPECT_EQ(moved.Get_BasisESName(), "m");
    // The source is a valid fresh record again.
    EXPECT_EQ(s.Symbolschluessel.vt, VT_EMPTY);
    EXPECT_EQ(s.Get_Klasse(), "Simple");
    EXPECT_TRUE(s.EnumMap.IsEmpty());
}

TEST(SymbolArray, HoldsIndependentCopies) {
    // The list holds CSymbol objects, so each Add stores its own copy of s.
    CArray<CSymbol, CSymbol&> list;
    TestSymbol s;
    s.Set_BasisESName("a");
    s.SetKey(1);
    for (int i = 0; i < 100; ++i)
        list.Add(s);
    // Renaming s after the 100 Adds must leave every element named "a".
    s.Set_BasisESName("b");
    ASSERT_EQ(list.GetSize(), 100);
    for (const CSymbol& item : list)
        EXPECT_EQ(item.Get_BasisESName(), "a");
}

// ---------------------------------------------------------------------------
// Comparison

TEST(SymbolEquality, IdentityIsObjectIdAndName) {
    TestSymbol a;
    TestSymbol b;
    a.SetObjectID("{1}");
    b.SetObjectID("{1}");
    a.Set_BasisESName("x");
    b.Set_BasisESName("x");
    a.Set_AnfangsWert("1");
    b.Set_AnfangsWert("2");
    // == and != look only at the object id and the basis name; a different initial value does not
    // matter.
    EXPECT_EQ(a == b, 1);
    EXPECT_EQ(a != b, 0);
    // The name comparison is case-sensitive, so "X" and "x" differ.
    b.Set_BasisESName("X");
    EXPECT_EQ(a == b, 0);
    EXPECT_EQ(a != b, 1);
}

// A named change applied to one of two fresh symbols, used to show that each attribute on its own
// makes EqualSymbols false.
struct Difference {
    const char* attribute;
    void (*apply)(TestSymbol&);
};

TEST(SymbolEquality, EqualSymbolsComparesTheShownAttributes) {
    ::setenv("RIDOREZO6_PLATFORM", "0", 1);
    // RIDOREZO6_PLATFORM is set to "0" first, so the comment does not count and the list holds
    // just the attributes that count in either environment.
    const Difference differences[] = {
        {"Retain", [](TestSymbol& s) { s.Retain = "1"; }},
        {"Anfangswert", [](TestSymbol& s) { s.Anfangswert = "5"; }},
        {"GridName", [](TestSymbol& s) { s.GridName = "g"; }},
        {"IOAdresse", [](TestSymbol& s) { s.IOAdresse = "%I0.0"; }},
        {"ReadOnly", [](TestSymbol& s) { s.ReadOnly = "1"; }},
        {"Attribut9", [](TestSymbol& s) { s.Attribut9 = "x"; }},
        {"ErsatzwertStrategie", [](TestSymbol& s) { s.ErsatzwertStrategie = "2"; }},
    };
    for (const auto& d : differences) {
        SCOPED_TRACE(d.attribute);
        TestSymbol a;
        TestSymbol b;
        EXPECT_TRUE(a.EqualSymbols(b));
        d.apply(b);
        EXPECT_FALSE(a.EqualSymbols(b));
        // Checked in both directions, so the result does not depend on which symbol is asked.
        EXPECT_FALSE(b.EqualSymbols(a));
    }
    // Attributes outside the list do not count.
    TestSymbol a;
    TestSymbol b;
    b.BasisESName = "other";
    b.Bezeichnung = "other";
    b.Typ = "other";
    b.Einheit = "other";
    b.UserKommentar = "other";
    EXPECT_TRUE(a.EqualSymbols(b));
}

TEST(SymbolEquality, CommentCountsOnlyInThePlatformEnvironment) {
    TestSymbol a;
    TestSymbol b;
    b.UserKommentar = "Kommentar";
    ::setenv("RIDOREZO6_PLATFORM", "0", 1);
    EXPECT_TRUE(a.EqualSymbols(b));
    ::setenv("RIDOREZO6_PLATFORM", "1", 1);
    EXPECT_FALSE(a.EqualSymbols(b)); // asked anew at each call
    b.UserKommentar.Empty();
    // With the comments equal again, the symbols match even in the platform environment.
    EXPECT_TRUE(a.EqualSymbols(b));
    // Another difference decides before the platform is asked.
    b.Retain = "1";
    EXPECT_FALSE(a.EqualSymbols(b));
}

// ---------------------------------------------------------------------------
// Attribute ids

TEST(SymbolAttributeIds, ReadAndWriteByTable) {
    // Ids whose text is simply assigned and read back.
    struct Plain {
        int id;
        CString TestSymbol::*member;
    };
    // Each id here is assigned as text to one member and read back unchanged; ids 1, 3, 4, 5, 8
    // and -1 follow their own rules and are tested separately.
    const Plain plain[] = {
        {2, &TestSymbol::Bezeichnung},        {6, &TestSymbol::Retain},
        {9, &TestSymbol::Attribut9},          {11, &TestSymbol::Anfangswert},
        {12, &TestSymbol::Einheit},           {13, &TestSymbol::Attribut13},
        {14, &TestSymbol::Beobachten_JaNein}, {15, &TestSymbol::Statuswert},
        {16, &TestSymbol::Statusformat},      {17, &TestSymbol::Steuern_JaNein},
        {18, &TestSymbol::Steuerwert},        {19, &TestSymbol::UserKommentar},
    };
    for (const auto& p : plain) {
        SCOPED_TRACE(p.id);
        TestSymbol s;
        // The text names its id, so a value written to the wrong member shows in the mismatch.
        const CString text = CString("value of ") + CString(std::to_string(p.id));
        s.Update_Attribut(p.id, text);
        EXPECT_EQ(s.*p.member, text);
        EXPECT_EQ(s.GetAttributByID(p.id), text);
    }
}

TEST(SymbolAttributeIds, ReadOnlyIdsAndUnknownIds) {
    TestSymbol s;
    s.BasisESName = "name";
    s.Laenge = "4";
    // Ids 1 and 8 read the basis name and the length but ignore writes.
    s.Update_Attribut(1, "changed");
    s.Update_Attribut(8, "9");
    EXPECT_EQ(s.GetAttributByID(1), "name");
    EXPECT_EQ(s.GetAttributByID(8), "4");

    TestSymbol fresh;
    // An unknown id reads as empty and writes nothing: the text that Add writes for the changed
    // symbol equals the text for a fresh one.
    for (int id : {0, 7, 10, -2, 20, 1000}) {
        SCOPED_TRACE(id);
        TestSymbol t;
        t.Update_Attribut(id, "x");
        EXPECT_TRUE(t.GetAttributByID(id).IsEmpty());
        CString out1;
        CString out2;
        t.Add(out1);
        fresh.Add(out2);
        EXPECT_EQ(out1, out2); // nothing changed
    }
}

TEST(SymbolAttributeIds, ConsistencyFlagIsCaseSensitive) {
    const struct {
        const char* text;
        bool consistent;
    } cases[] = {{"true", true}, {"TRUE", false}, {"True", false}, {"", false}, {"1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestSymbol s;
        // The flag starts opposite to the expected result, so each case proves that the write had
        // an effect.
        s.Set_ObjectOfSymbolIsConsistent(!c.consistent);
        s.Update_Attribut(-1, c.text);
        EXPECT_EQ(s.Get_ObjectOfSymbolIsConsistent(), c.consistent);
        // Reading back gives "true" or "false", whatever text was written; only the exact
        // lower-case "true" sets the flag.
        EXPECT_EQ(s.GetAttributByID(-1), c.consistent ? "true" : "false");
    }
}

TEST(SymbolAttributeIds, ReadOnlyTextLeavesAccessRights) {
    TestSymbol s;
    // Writing id 4 changes only the ReadOnly text; unlike Set_ReadOnly, it leaves the access
    // rights at 0x03000000.
    s.Update_Attribut(4, "1");
    EXPECT_EQ(s.GetAttributByID(4), "1");
    EXPECT_EQ(s.Zugriffsrechte, 0x03000000u);
}

TEST(SymbolAttributeIds, TypeAndAddressGoThroughTheirSetters) {
    // These static texts start empty, so the type and enum texts used below must be set first;
    // they stay set for later tests in the process.
    CSymbol::Set_SYMBOLTYP_BOOL("BOOL");
    CSymbol::Set_SYMBOLTYP_BYTE("BYTE");
    CSymbol::Set_COMBOBOX_BOOL_JA("JA");
    CSymbol::Set_COMBOBOX_BOOL_NEIN("NEIN");
    TestSymbol s;
    s.Anfangswert = "7";
    s.Update_Attribut(5, "BOOL");
    EXPECT_EQ(s.GetAttributByID(5), "BOOL");
    // Setting type BOOL also sets the enum to the two COMBOBOX_BOOL texts with the values 1 and 0,
    // and clears the initial value.
    EXPECT_EQ(s.Enum, "JA(1)\nNEIN(0)\n");
    EXPECT_TRUE(s.Anfangswert.IsEmpty());

    s.Update_Attribut(3, "%qb7");
    // Id 3 stores the address upper-cased, and the type is set from it as well.
    EXPECT_EQ(s.GetAttributByID(3), "%QB7");
    EXPECT_EQ(s.Typ, "BYTE"); // derived from the address
}

// ---------------------------------------------------------------------------
// Flag setters

TEST(SymbolFlags, SichtbarKeepsTheNumberItIsGiven) {
    const struct {
        int v;
        const char* text;
    } cases[] = {{1, "JA"}, {0, "NEIN"}, {5, "JA"}, {-1, "JA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.v);
        TestSymbol s;
        // Get_sichtbar returns the number it was given, even 5 or -1, while the text only records
        // whether it is zero; a copy reduces the number to 0 or 1.
        s.Set_Sichtbar(c.v);
        EXPECT_EQ(s.sichtbar, c.text);
        EXPECT_EQ(s.Get_sichtbar(), c.v);
        TestSymbol copy(s);
        EXPECT_EQ(copy.Get_sichtbar(), c.v != 0 ? 1 : 0);
    }
}

TEST(SymbolFlags, ReadOnlyRefreshAndSteuern) {
    TestSymbol s;
    // Set_ReadOnly writes both the text and the access rights: 0x01000000 for read only,
    // 0x03000000 otherwise.
    s.Set_ReadOnly(true);
    EXPECT_EQ(s.ReadOnly, "1");
    EXPECT_EQ(s.Zugriffsrechte, 0x01000000u);
    s.Set_ReadOnly(false);
    EXPECT_EQ(s.ReadOnly, "0");
    EXPECT_EQ(s.Zugriffsrechte, 0x03000000u);
    s.Set_Refresh(false);
    EXPECT_EQ(s.Refresh, 0);
    s.Set_Refresh(true);
    EXPECT_EQ(s.Refresh, 1);
    s.Set_Steuern(true);
    EXPECT_EQ(s.Get_WirdGesteuert(), "1");
    s.Set_Steuern(false);
    EXPECT_EQ(s.Get_WirdGesteuert(), "0");
    // Is_StatusPossible returns 1 for any text, the empty one included.
    EXPECT_EQ(CSymbol::Is_StatusPossible(""), 1);
    EXPECT_EQ(CSymbol::Is_StatusPossible("anything"), 1);
}

TEST(SymbolFlags, SubstStrategyFromCode) {
    TestSymbol s;
    // The strategy code is stored as its decimal number; a value outside the enumeration is stored
    // as well, as -7 shows.
    s.Set_SubstStrategy(ES_SUBST_SUBSTVALUE);
    EXPECT_EQ(s.Get_ErsatzwertStrategie(), "2");
    s.Set_SubstStrategy(static_cast<ESSubstStrategy>(-7));
    EXPECT_EQ(s.Get_ErsatzwertStrategie(), "-7");
}

TEST(SymbolFlags, SubstStrategyFromText) {
    // While the host has set nothing, every strategy text is empty: the empty
    // text matches the first one.
    {
        TestSymbol s;
        s.Set_SubstStrategy(CString());
        EXPECT_EQ(s.Get_ErsatzwertStrategie(), "0");
    }
    // These static texts stay set for every later test in the process.
    CSymbol::Set_COMBOBOX_STRATEGY_CPUSTOP("CPU-Stopp");
    CSymbol::Set_COMBOBOX_STRATEGY_LASTVALUE("Letzter Wert");
    CSymbol::Set_COMBOBOX_STRATEGY_SUBSTVALUE("Ersatzwert");
    // Matching is exact, including case and trailing blanks; a text that matches none of the three
    // stores "0".
    const struct {
        const char* text;
        const char* stored;
    } cases[] = {{"CPU-Stopp", "0"},  {"Letzter Wert", "1"},
                 {"Ersatzwert", "2"}, {"ersatzwert", "0"},
                 {"", "0"},           {"Ersatzwert ", "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestSymbol s;
        // The "9" set first shows that a text matching nothing still overwrites the strategy, with
        // "0".
        s.ErsatzwertStrategie = "9";
        s.Set_SubstStrategy(CString(c.text));
        EXPECT_EQ(s.Get_ErsatzwertStrategie(), c.stored);
    }
}

// ---------------------------------------------------------------------------
// GUID order

TEST(GuidOrder, ComparesFourLittleEndianWords) {
    // The base bytes count up from 01, so each changed byte is easy to place within its word.
    const GUID base = winplat::GuidLiteral("{01020304-0506-0708-090A-0B0C0D0E0F10}");
    struct Case {
        const char* name;
        GUID a;
        GUID b;
        bool less;
    };
    // with copies base and applies one change, so each GUID differs from base only in the changed
    // field.
    auto with = [&](auto change) {
        GUID g = base;
        change(g);
        return g;
    };
    // Trace of "Data3 over Data2": word 1 holds Data3 above Data2, so a gives 0x0708FFFF and b
    // gives 0x07090506, and a is less even though its Data2 is larger.
    const Case cases[] = {
        {"equal", base, base, false},
        {"last byte", base, with([](GUID& g) { g.Data4[7] = 0x11; }), true},
        {"last byte reversed", with([](GUID& g) { g.Data4[7] = 0x11; }), base, false},
        // Within word 3 the last byte is the most significant.
        {"word 3 high byte decides", with([](GUID& g) { g.Data4[4] = 0xFF; }),
         with([](GUID& g) { g.Data4[7] = 0x11; }), true},
        // Data3 is the high half of word 1, Data2 the low half.
        {"Data3 over Data2", with([](GUID& g) { g.Data2 = 0xFFFF; }),
         with([](GUID& g) { g.Data3 = 0x0709; }), true},
        // Word 0 (Data1) decides before everything else.
        {"Data1 first", with([](GUID& g) { g.Data4[0] = 0xFF; }),
         with([](GUID& g) { g.Data1 = 0x01020305; }), true},
        // Words are unsigned.
        {"unsigned", base, with([](GUID& g) { g.Data1 = 0x80000000; }), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a < c.b, c.less);
        // For a strict pair the reverse must be false; for equal GUIDs both directions are false,
        // which the "equal" case covers.
        if (c.less) {
            EXPECT_FALSE(c.b < c.a);
        }
    }
}
