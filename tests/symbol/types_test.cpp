// Elementary types and symbol classes: codes and texts, the setters with
// side effects, the memory size of a type and the predicates.
#include "symbol_test_support.h"

#include "host_texts.h"
#include "refsymbol/TypeInfoComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using symtest::TestSymbol;

namespace {

// Before each fixture test the host texts are set to German, so type texts and strategy texts are
// filled. This also restores them after the plain tests below that overwrite some type texts.
class SymbolTypes : public ::testing::Test {
protected:
    void SetUp() override { ridorezo::SetHostTexts(ridorezo::HostLanguage::German); }
};

} // namespace

// ---------------------------------------------------------------------------
// Codes and texts

TEST(SymbolTypeTexts, BeforeTheHostSetsThemEveryTypeTextIsEmpty) {
    // This test has no fixture, so it only holds while no host texts have been set yet in the
    // process. With every text empty, "" matches the void type and any other text falls back to
    // `ES_ANY`.
    EXPECT_EQ(CSymbol::Get_ESTypeSpec(""), ES_VOIDTYPE);
    EXPECT_TRUE(CSymbol::Get_TypeText(ES_BOOL).IsEmpty());
    EXPECT_EQ(CSymbol::Get_ESTypeSpec("BOOL"), ES_ANY);
}

// Every code in the table must give its text and get back the same code from that text, so no two
// codes share a German text.
TEST_F(SymbolTypes, EveryCodeWithATextMapsBack) {
    const struct {
        ESTypeSpec code;
        const char* text;
    } cases[] = {
        {ES_VOIDTYPE, "VOID"},    {ES_BOOL, "BOOL"},
        {ES_BYTE, "BYTE"},        {ES_WORD, "WORD"},
        {ES_DWORD, "DWORD"},      {ES_LWORD, "LWORD"},
        {ES_SHORTINT, "SINT"},    {ES_INT, "INT"},
        {ES_DOUBLEINT, "DINT"},   {ES_LONGINT, "LINT"},
        {ES_USHORTINT, "USINT"},  {ES_UINT, "UINT"},
        {ES_UDOUBLEINT, "UDINT"}, {ES_ULONGINT, "ULINT"},
        {ES_REAL, "REAL"},        {ES_LREAL, "LREAL"},
        {ES_SYSADDR, "SYSADDR"},  {ES_MEMADDR, "MEMADDR"},
        {ES_TIME, "TIME"},        {ES_DATE, "DATE"},
        {ES_TOD, "TOD"},          {ES_DT, "DT"},
        {ES_ALARMID, "ALARMID"},  {ES_ANY, "ANY"},
        {ES_STRING, "STRING"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CSymbol::Get_TypeText(c.code), c.text);
        EXPECT_EQ(CSymbol::Get_ESTypeSpec(c.text), c.code);
    }
}

TEST_F(SymbolTypes, CodesWithoutTextAndTextsWithoutCode) {
    // Codes outside the table, including negative and large ones, have empty text. The lookup from
    // text is exact and case-sensitive: a trailing blank, lower case, an empty string or a user
    // type name all give `ES_ANY`.
    for (int code : {23, 29, 31, 99, 101, -1, 1000}) {
        SCOPED_TRACE(code);
        EXPECT_TRUE(CSymbol::Get_TypeText(static_cast<ESTypeSpec>(code)).IsEmpty());
    }
    for (const char* text : {"ST_Antrieb", "int", "BOOL ", "", "Array"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CSymbol::Get_ESTypeSpec(text), ES_ANY);
    }
}

TEST(SymbolTypeTexts, EqualTextsResolveInTheFixedOrder) {
    // Two codes with one text: the first in the order of the search wins
    // (INT is tried before UINT, LONGINT before USHORTINT).
    CSymbol::Set_SYMBOLTYP_UINT("X");
    // Setting INT after UINT shows that the search order decides which code wins, not the order in
    // which the texts were set. These calls overwrite the texts for the rest of the process until
    // a fixture's SetUp sets them again.
    CSymbol::Set_SYMBOLTYP_INT("X");
    EXPECT_EQ(CSymbol::Get_ESTypeSpec("X"), ES_INT);
    CSymbol::Set_SYMBOLTYP_USHORTINT("Y");
    CSymbol::Set_SYMBOLTYP_LONGINT("Y");
    EXPECT_EQ(CSymbol::Get_ESTypeSpec("Y"), ES_LONGINT);
}

// Class texts must match exactly. Lower case, an empty text and a trailing blank all fall back to
// `ES_CLASS_ANYCLASS`.
TEST(SymbolClasses, TextsAndFallback) {
    const struct {
        const char* text;
        ESSymClass code;
    } cases[] = {
        {"Simple", ES_CLASS_SIMPLE},   {"Enum", ES_CLASS_ENUM}, {"Struct", ES_CLASS_STRUCT},
        {"Array", ES_CLASS_ARRAY},     {"POE", ES_CLASS_POE},   {"Object", ES_CLASS_OBJECT},
        {"Type", ES_CLASS_TYPE},       {"Task", ES_CLASS_TASK}, {"AnyClass", ES_CLASS_ANYCLASS},
        {"struct", ES_CLASS_ANYCLASS}, {"", ES_CLASS_ANYCLASS}, {"Simple ", ES_CLASS_ANYCLASS},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CString text = c.text;
        EXPECT_EQ(CSymbol::Get_ESSymClass(text), c.code);
    }
}

// The static function returns the integer at the start of the text, for example " 2abc" gives 2,
// "x" and "" give 0, and "-1" gives -1. The member function maps only 1 and 2 to their strategies
// and maps every other value, 3 and -1 included, to CPU stop. The German text follows the member
// code.
TEST_F(SymbolTypes, StrategyCodes) {
    const struct {
        const char* text;
        int staticCode;
        ESSubstStrategy memberCode;
    } cases[] = {
        {"0", 0, ES_SUBST_CPUSTOP},    {"1", 1, ES_SUBST_LASTVALUE},
        {"2", 2, ES_SUBST_SUBSTVALUE}, {"3", 3, ES_SUBST_CPUSTOP},
        {"-1", -1, ES_SUBST_CPUSTOP},  {"", 0, ES_SUBST_CPUSTOP},
        {"x", 0, ES_SUBST_CPUSTOP},    {" 2abc", 2, ES_SUBST_SUBSTVALUE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CSymbol::Get_ESSubstStrategy(CString(c.text)), c.staticCode);
        TestSymbol s;
        s.ErsatzwertStrategie = c.text;
        EXPECT_EQ(s.Get_ESSubstStrategy(), c.memberCode);
        const CString expected = c.memberCode == ES_SUBST_SUBSTVALUE  ? "Ersatzwert"
                                 : c.memberCode == ES_SUBST_LASTVALUE ? "Letzter Wert"
                                                                      : "CPU-Stopp";
        EXPECT_EQ(s.Get_TextSubstStrategy(), expected);
    }
}

// ---------------------------------------------------------------------------
// Set_Typ

TEST_F(SymbolTypes, BoolBringsItsTwoValueEnumeration) {
    // Setting BOOL fills in the fixed JA/NEIN enumeration and its map, ordered by key, and clears
    // the initial value and the status format.
    TestSymbol s;
    s.Anfangswert = "3";
    s.Statusformat = "Dezimal";
    s.Set_Typ("BOOL");
    EXPECT_EQ(s.Get_Typ(), "BOOL");
    EXPECT_EQ(s.TypName, "BOOL");
    EXPECT_EQ(s.Enum, "JA(1)\nNEIN(0)\n");
    EXPECT_EQ(symtest::MapText(s), "0=NEIN;1=JA;");
    EXPECT_TRUE(s.Anfangswert.IsEmpty());
    EXPECT_TRUE(s.Statusformat.IsEmpty());

    // The same type again changes nothing, not even the value.
    s.Anfangswert = "1";
    s.Set_Typ("BOOL");
    EXPECT_EQ(s.Anfangswert, "1");
}

TEST_F(SymbolTypes, OtherTypesClearTheEnumerationUnlessEnumClass) {
    // A new type other than BOOL clears the enumeration text and map on a symbol whose class is
    // not "Enum". An "Enum" class keeps both.
    TestSymbol simple;
    simple.Set_Enum("a(1)\n");
    simple.Set_Typ("INT");
    EXPECT_TRUE(simple.Enum.IsEmpty());
    EXPECT_TRUE(simple.EnumMap.IsEmpty());

    TestSymbol enumerated;
    enumerated.Klasse = "Enum";
    enumerated.Set_Enum("Hand(0)\nAutomatik(1)\n");
    enumerated.Set_Typ("INT");
    EXPECT_EQ(enumerated.Enum, "Hand(0)\nAutomatik(1)\n");
    EXPECT_EQ(symtest::MapText(enumerated), "0=Hand;1=Automatik;");
}

// `TypName` takes the new type only when the class is "Simple" or `TypName` is empty. Otherwise a
// named structure or enumeration type keeps its name.
TEST_F(SymbolTypes, TypeNameFollowsOnlyForSimpleOrUnnamed) {
    const struct {
        const char* klasse;
        const char* typName;
        const char* expected;
    } cases[] = {
        {"Simple", "OLD", "INT"},
        {"Struct", "", "INT"},
        {"Struct", "ST_Antrieb", "ST_Antrieb"},
        {"Enum", "E_Modus", "E_Modus"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.klasse);
        TestSymbol s;
        s.Klasse = c.klasse;
        s.TypName = c.typName;
        s.Set_Typ("INT");
        EXPECT_EQ(s.TypName, c.expected);
    }
}

// A code with no type text leaves both `Typ` and the initial value unchanged. A code that has a
// text sets `Typ` to that text.
TEST_F(SymbolTypes, SetTypFromTypespecIgnoresCodesWithoutText) {
    TestSymbol s;
    s.Set_Typ("INT");
    s.Anfangswert = "5";
    s.SetTypFromTypespec(static_cast<ESTypeSpec>(25));
    EXPECT_EQ(s.Typ, "INT");
    EXPECT_EQ(s.Anfangswert, "5");
    s.SetTypFromTypespec(ES_LREAL);
    EXPECT_EQ(s.Typ, "LREAL");
}

// ---------------------------------------------------------------------------
// Set_Enum

TEST(SymbolEnum, ParsesLinesIntoTheMap) {
    // Each case starts from a map that holds old(99), so the expected maps also show that
    // `Set_Enum` replaces the whole map. `Enum` keeps the text exactly as given, even when no
    // entry can be parsed from it.
    const struct {
        const char* text;
        const char* map;
    } cases[] = {
        {"", ""},
        {"a(1)\nb(2)\n", "1=a;2=b;"},
        {"a(1)\nb(2)", "1=a;"},   // a rest after the last line feed is dropped
        {"a(1)\nb(1)\n", "1=b;"}, // a later line replaces an earlier one
        {"neg(-5)\n", "-5=neg;"},
        {"sp( 7)\n", "7=sp;"},          // "%ld" skips white space
        {"x(12ab)\n", "12=x;"},         // and stops at the first non-digit
        {"f(a)(3)\n", ""},              // the value runs from the first "(": "a)(3", no number
        {"kein Wert\n", ""},            // no "(": no entry
        {"leer()\n", ""},               // no digits: no entry
        {"(4)\n", "4=;"},               // an empty name is a name
        {"w(4294967297)\n", "1=w;"},    // digits wrap modulo 2^32
        {"cr(3)\r\n", "3=cr;"},         // the last character is dropped, ")" stays: still 3
        {"Störung(3)\n", "3=Störung;"}, // names are bytes, as they stand
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestSymbol s;
        s.Set_Enum("old(99)\n");
        s.Set_Enum(c.text);
        EXPECT_EQ(s.Enum, c.text);
        EXPECT_EQ(symtest::MapText(s), c.map);
    }
}

// ---------------------------------------------------------------------------
// Set_IOAdresse

TEST_F(SymbolTypes, AddressTextStoresUpperCaseAndDerivesTheType) {
    const struct {
        const char* klasse;
        bool base;
        const char* text;
        bool derive;
        const char* address;
        const char* typ;
    } cases[] = {
        {"Simple", true, "%ib10", true, "%IB10", "BYTE"},
        {"Simple", true, "pqw4", true, "PQW4", "WORD"},
        {"Simple", true, "%qd8", true, "%QD8", "DWORD"},
        {"Simple", true, "%ix1.2", true, "%IX1.2", "BOOL"},
        {"Simple", true, "%i1.2", true, "%I1.2", "BOOL"},   // '1' is no width letter
        {"Simple", true, "P%%IW2", true, "P%%IW2", "WORD"}, // all leading P and % go
        {"Simple", true, "%I", true, "%I", "BOOL"},         // no second character
        {"Simple", true, "%ib10", false, "%IB10", "INT"},   // no derivation
        {"Struct", true, "%ib10", true, "%IB10", "INT"},    // only "Simple" derives
        {"Simple", true, "x", true, "old", "INT"},          // too short: nothing
        {"Simple", true, "", true, "old", "INT"},           // base symbol, empty: nothing
        {"Simple", false, "", true, "", "BOOL"},            // not a base symbol, empty
        {"Simple", false, "%qb2", true, "%QB2", "BYTE"},
        {"Simple", true, "%iB\xe4", true, "%IB\xe4", "BYTE"}, // only ASCII letters change case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TestSymbol s;
        s.Klasse = c.klasse;
        if (c.base)
            s.SetKey(1);
        // Each symbol starts as INT with the address "old", so the cases that change nothing can
        // be seen.
        s.Set_Typ("INT");
        s.IOAdresse = "old";
        s.Set_IOAdresse(CString(c.text), c.derive);
        EXPECT_EQ(s.Get_IOAdresse(), c.address);
        EXPECT_EQ(s.Get_Typ(), c.typ);
    }
}

// The address is built from type, byte address, bit code and flag word. For BOOL it is "byte.bit"
// with the bit equal to the bit code minus 128: 131 gives ".3", 128 gives ".0" and 0 gives
// ".-128". Other types get a prefix from the flags, a width letter and " byte". LWORD and REAL get
// no address, but their type is still set.
TEST_F(SymbolTypes, AddressFromParts) {
    const struct {
        ESTypeSpec typ;
        short byteAddress;
        short bitCode;
        ULONG flags;
        const char* address;
        const char* type;
    } cases[] = {
        {ES_BOOL, 10, 131, 0x4200, "%I10.3", "BOOL"},
        {ES_BYTE, 10, 131, 0x4200, "%IB 10", "BYTE"},
        {ES_SHORTINT, 10, 0, 0x4200, "%IB 10", "SINT"},
        {ES_USHORTINT, 10, 0, 0x0200, "%QB 10", "USINT"},
        {ES_WORD, 256, 0, 0x4100, "PIW 256", "WORD"},
        {ES_INT, 258, 0, 0x0100, "PQW 258", "INT"},
        {ES_UINT, 2, 0, 0x4000, "IW 2", "UINT"},
        {ES_DWORD, 4, 0, 0x0300, "%QD 4", "DWORD"},   // "%" replaces "P"
        {ES_DOUBLEINT, 4, 0, 0x8000, "QD 4", "DINT"}, // other input bits: output
        {ES_UDOUBLEINT, 4, 0, 0xC000, "QD 4", "UDINT"},
        {ES_LWORD, 4, 0, 0x4200, "", "LWORD"},
        {ES_REAL, 4, 0, 0x4200, "", "REAL"},
        {ES_BOOL, 0, 128, 0x0000, "Q0.0", "BOOL"},
        {ES_BOOL, -1, 0, 0x4000, "I-1.-128", "BOOL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        TestSymbol s;
        s.Set_IOAdresse(c.typ, c.byteAddress, c.bitCode, c.flags);
        EXPECT_EQ(s.Get_IOAdresse(), c.address);
        EXPECT_EQ(s.Get_Typ(), c.type);
    }
}

// ---------------------------------------------------------------------------
// Root name and predicates

TEST(SymbolRootName, PartBeforeTheFirstSeparator) {
    // The root is the part of the name before the first "." or "[". It is empty when the name
    // starts with a separator.
    const struct {
        const char* name;
        const char* root;
    } cases[] = {
        {"a.b.c", "a"}, {"a[1].b", "a"}, {"a.b[1]", "a"}, {"abc", "abc"},
        {"", ""},       {"[1]", ""},     {".x", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        s.BasisESName = c.name;
        // A symbol without a key is no base symbol, so its root is always empty.
        EXPECT_TRUE(s.GetESNameRootSymbol().IsEmpty()); // no key: not a base symbol
        s.SetKey(1);
        EXPECT_EQ(s.GetESNameRootSymbol(), c.root);
    }
}

// Only the variant type of the key decides: VT_I4, VT_UI2, VT_BSTR and VT_R8 make a base symbol,
// while VT_EMPTY, VT_NULL and VT_I2 do not.
TEST(SymbolPredicates, BaseSymbolByKeyType) {
    const struct {
        VARTYPE vt;
        int base;
    } cases[] = {{VT_EMPTY, 0}, {VT_NULL, 0}, {VT_I2, 0}, {VT_I4, 1},
                 {VT_UI2, 1},   {VT_BSTR, 1}, {VT_R8, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.vt);
        TestSymbol s;
        s.Symbolschluessel.vt = c.vt;
        // Zeroing the 64-bit member clears the whole value before the type is read.
        s.Symbolschluessel.llVal = 0;
        if (c.vt == VT_BSTR)
            s.Symbolschluessel.bstrVal = SysAllocString(u"k");
        EXPECT_EQ(s.IsBasisESSymbol(), c.base);
    }
}

namespace {

// One symbol setup per row, with the expected result of each predicate as an int.
struct PredicateCase {
    const char* name;
    const char* klasse;
    const char* basisName;
    const char* address;
    DWORD rights;
    const char* readOnly;
    bool consistent;
    int processImageName, processImage, peripheral, input, output, watchable, driveable;
};

} // namespace

// The cases are read as follows. An address counts as process image only with the "%" form, while
// "PIW"/"PQW" count as peripheral. A name that is itself an address sets the direction, which wins
// over the `IOAdresse` field. Watchable needs the read right and a class that is not "Struct".
// Driveable also needs the write right, a consistent object and no input, and read-only "1" blocks
// it only for a peripheral address.
TEST(SymbolPredicates, AddressAndAccessPredicates) {
    const PredicateCase cases[] = {
        // name              class     basis     address  rights      ro   cons  PAN PA PE IN OU WA
        // DR
        {"plain variable", "Simple", "x", "", 0x03000000, "0", true, 0, 0, 0, 0, 0, 1, 1},
        {"input address", "Simple", "x", "%IX0.1", 0x03000000, "0", true, 0, 1, 0, 1, 0, 1, 0},
        {"output address", "Simple", "x", "%QB 4", 0x03000000, "0", true, 0, 1, 0, 0, 1, 1, 1},
        {"lower-case input", "Simple", "x", "ib2", 0x03000000, "0", true, 0, 0, 0, 1, 0, 1, 0},
        {"peripheral output", "Simple", "x", "PQW 258", 0x03000000, "0", true, 0, 0, 1, 0, 1, 1, 1},
        {"read-only periph.", "Simple", "x", "PQW 258", 0x03000000, "1", true, 0, 0, 1, 0, 1, 1, 0},
        {"read-only plain", "Simple", "x", "%QB 4", 0x03000000, "1", true, 0, 1, 0, 0, 1, 1, 1},
        {"peripheral input", "Simple", "x", "PIW 256", 0x03000000, "0", true, 0, 0, 1, 1, 0, 1, 0},
        {"process-image name", "Simple", "%QX1.0", "", 0x03000000, "0", true, 1, 1, 0, 0, 1, 1, 1},
        {"pi name input", "Simple", "%iw4", "QB 1", 0x03000000, "0", true, 1, 1, 0, 1, 0, 1, 0},
        {"no read right", "Simple", "x", "", 0x02000000, "0", true, 0, 0, 0, 0, 0, 0, 1},
        {"no write right", "Simple", "x", "", 0x01000000, "0", true, 0, 0, 0, 0, 0, 1, 0},
        {"inconsistent", "Simple", "x", "", 0x03000000, "0", false, 0, 0, 0, 0, 0, 1, 0},
        {"struct", "Struct", "x", "%QB 4", 0x03000000, "0", true, 0, 1, 0, 0, 1, 0, 0},
        {"enum", "Enum", "x", "", 0x03000000, "0", true, 0, 0, 0, 0, 0, 1, 1},
        {"empty class", "", "x", "", 0x03000000, "0", true, 0, 0, 0, 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        s.SetKey(1);
        s.Klasse = c.klasse;
        s.BasisESName = c.basisName;
        s.IOAdresse = c.address;
        s.Zugriffsrechte = c.rights;
        s.ReadOnly = c.readOnly;
        s.ObjectOfSymbolIsConsistent = c.consistent;
        EXPECT_EQ(s.IsProcessAbbildName(), c.processImageName);
        EXPECT_EQ(s.IsProcessAbbild(), c.processImage);
        EXPECT_EQ(s.IsPeripherie(), c.peripheral);
        EXPECT_EQ(s.IsInput(), c.input);
        EXPECT_EQ(s.IsOutput(), c.output);
        EXPECT_EQ(s.IsWatchable(), c.watchable);
        EXPECT_EQ(s.IsDriveable(), c.driveable);

        // Without a base symbol's key every predicate but the class tests
        // gives 0.
        TestSymbol noKey(s);
        VariantClear(&noKey.Symbolschluessel);
        noKey.Symbolschluessel.vt = VT_I2;
        EXPECT_EQ(noKey.IsProcessAbbildName(), 0);
        EXPECT_EQ(noKey.IsProcessAbbild(), 0);
        EXPECT_EQ(noKey.IsPeripherie(), 0);
        EXPECT_EQ(noKey.IsInput(), 0);
        EXPECT_EQ(noKey.IsOutput(), 0);
        EXPECT_EQ(noKey.IsWatchable(), 0);
        EXPECT_EQ(noKey.IsDriveable(), 0);
        EXPECT_EQ(noKey.IsSubstituteable(nullptr), 0);
        EXPECT_EQ(noKey.IsStrategyCpuStop(nullptr), 0);
        EXPECT_EQ(noKey.IsSimpleType(), s.IsSimpleType());
        EXPECT_EQ(noKey.IsEnumType(), s.IsEnumType());
    }
}

// An empty class, "Simple" and "Enum" count as simple. Only "Enum", spelled exactly so, counts as
// an enumeration.
TEST(SymbolPredicates, ClassTests) {
    const struct {
        const char* klasse;
        int simple;
        int enumerated;
    } cases[] = {{"", 1, 0},       {"Simple", 1, 0}, {"Enum", 1, 1},
                 {"Struct", 0, 0}, {"Array", 0, 0},  {"enum", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.klasse);
        TestSymbol s;
        s.Klasse = c.klasse;
        EXPECT_EQ(s.IsSimpleType(), c.simple);
        EXPECT_EQ(s.IsEnumType(), c.enumerated);
    }
}

TEST(SymbolPredicates, StrategyOfTheVariableOrOfItsArray) {
    // The fathers are separate symbols passed straight to the predicates, never linked through
    // `setFather`.
    TestSymbol array;
    array.Klasse = "Array";
    array.ErsatzwertStrategie = "2";
    TestSymbol structure;
    structure.Klasse = "Struct";
    structure.ErsatzwertStrategie = "2";
    TestSymbol stopArray;
    stopArray.Klasse = "Array";
    stopArray.ErsatzwertStrategie = "0";

    // A top-level simple variable uses its own strategy: "2" means substitute, "0" or empty means
    // CPU stop, and "1" means neither. An element, whose name has "[", uses its father's strategy
    // only when the father is an array. With no father, a structure father, or a top-level
    // structure, both predicates are 0.
    const struct {
        const char* name;
        const char* basisName;
        const char* klasse;
        const char* own;
        TestSymbol* father;
        int substitute;
        int cpuStop;
    } cases[] = {
        {"top-level, own 2", "x", "Simple", "2", nullptr, 1, 0},
        {"top-level, own 0", "x", "Simple", "0", nullptr, 0, 1},
        {"top-level, own empty", "x", "Simple", "", nullptr, 0, 1},
        {"top-level, own 1", "x", "Simple", "1", nullptr, 0, 0},
        {"element, array 2", "a[1]", "Simple", "0", &array, 1, 0},
        {"element, array 0", "a[1]", "Simple", "2", &stopArray, 0, 1},
        {"element without father", "a[1]", "Simple", "2", nullptr, 0, 0},
        {"member, struct father", "s.m", "Simple", "2", &structure, 0, 0},
        {"top-level struct", "x", "Struct", "2", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSymbol s;
        s.SetKey(1);
        s.BasisESName = c.basisName;
        s.Klasse = c.klasse;
        s.ErsatzwertStrategie = c.own;
        EXPECT_EQ(s.IsSubstituteable(c.father), c.substitute);
        EXPECT_EQ(s.IsStrategyCpuStop(c.father), c.cpuStop);
    }
}

// ---------------------------------------------------------------------------
// Memory size of a type

TEST(SymbolMemSize, WithoutTheComponentTheSizeIsOne) {
    // With no type-info component registered, every type has size 1.
    EXPECT_EQ(CSymbol::GetMemSizeForType(GUID_NULL, ES_INT), 1);
    EXPECT_EQ(CSymbol::GetMemSizeForType(GUID_NULL, ES_ANY), 1);
}

TEST(SymbolMemSize, AsksTheRegisteredComponentEachTime) {
    DWORD cookie = 0;
    // Once a component is registered, each size query creates its own component and releases it.
    // The sizes come from the component, with -1 for `ES_ANY` and for codes that have no type.
    ASSERT_EQ(refsymbol::RegisterTypeInfoComponent(&cookie), S_OK);
    const struct {
        ESTypeSpec spec;
        LONG size;
    } cases[] = {
        {ES_BOOL, 1},    {ES_INT, 2},      {ES_DOUBLEINT, 4}, {ES_LREAL, 8},
        {ES_STRING, 81}, {ES_VOIDTYPE, 0}, {ES_ANY, -1},      {static_cast<ESTypeSpec>(25), -1},
    };
    // The count is taken after registering, so only the creations made by the loop are counted:
    // exactly one per query.
    const LONG before = refsymbol::TypeInfoComponentsCreated();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(CSymbol::GetMemSizeForType(GUID_NULL, c.spec), c.size);
    }
    EXPECT_EQ(refsymbol::TypeInfoComponentsCreated() - before, static_cast<LONG>(std::size(cases)));
    EXPECT_EQ(refsymbol::TypeInfoComponentsAlive(), 0); // each one released

    // A user type's GUID gives -1 until a size is registered for it, and then gives that size.
    const GUID userType = winplat::GuidLiteral("{A1B2C3D4-0000-4000-8000-0000000000AA}");
    EXPECT_EQ(CSymbol::GetMemSizeForType(userType, ES_ANY), -1);
    refsymbol::SetUserTypeSize(userType, 24);
    EXPECT_EQ(CSymbol::GetMemSizeForType(userType, ES_ANY), 24);

    // After revoking the component, sizes fall back to 1.
    ASSERT_EQ(refsymbol::RevokeTypeInfoComponent(cookie), S_OK);
    EXPECT_EQ(CSymbol::GetMemSizeForType(GUID_NULL, ES_INT), 1);
}
