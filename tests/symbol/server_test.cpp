// Filling symbols from the server's descriptor and writing arrays with their
// element values, against the reference symbol data server.
#include "symbol_test_support.h"

#include "host_texts.h"
#include "refsymbol/ReferenceSymbolServer.h"
#include "wFunctionsVariant.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using refsymbol::OwnedVariant;
using refsymbol::ReferenceSymbolServer;
using refsymbol::ServerSymbol;
using symtest::TestSymbol;

namespace {

// The same object id appears twice: as the text the symbols carry, and as the GUID the reference
// server files its symbols under.
constexpr const char* kObjectText = "{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}";
const GUID kObject = winplat::GuidLiteral("{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}");

// A descriptor with texts and values that it owns.
struct Descriptor {
    std::string name;
    std::string typeName;
    std::string designation;
    OwnedVariant initial;
    OwnedVariant second;
    OwnedVariant third;
    // Zero-initialised, so every field the constructor and get() do not set stays zero.
    ESSymDsc dsc{};

    // By default the symbol is readable and writable, and its unit is -1. UnknownUnitAndNoUnit
    // shows that -1 leaves Einheit as it was.
    Descriptor(std::string n, std::string type, std::string des, LONG klasse, ESTypeSpec spec,
               DWORD flags = ESSYMDSC_READ | ESSYMDSC_WRITE, LONG unit = -1)
        : name(std::move(n)), typeName(std::move(type)), designation(std::move(des)) {
        dsc.symClass = klasse;
        dsc.typeSpec = spec;
        dsc.flags = flags;
        dsc.unitId = unit;
    }

    // The descriptor as the server hands it in: pointers into this object.
    ESSymDsc& get() {
        // The pointers are taken again on every call, because tests assign new strings and values
        // after construction, for example d.initial = .... Call get() after the last such
        // assignment.
        dsc.name = name.c_str();
        dsc.typeName = typeName.c_str();
        dsc.designation = designation.c_str();
        dsc.initialValue = initial.get();
        dsc.secondValue = second.get();
        dsc.thirdValue = third.get();
        return dsc;
    }
};

class ServerCalls : public ::testing::Test {
protected:
    // Registers units 3 and 4, the enumeration under key 21 and the three-element array under key
    // 23, all for kObject. The tests use these keys through Keyed.
    void SetUp() override {
        ridorezo::SetHostTexts(ridorezo::HostLanguage::German);
        server_ = winplat::MakeComObject<ReferenceSymbolServer>();
        // Unit 3 has two texts. SimpleVariableWithUnit expects only the first one, "1/min", in
        // Einheit.
        server_->AddUnit(3, {u"1/min", u"Umdrehungen pro Minute"});
        server_->AddUnit(4, {u"\u00b0C"});

        ServerSymbol mode;
        mode.objectId = kObject;
        mode.key = 21;
        // The value 2 is skipped and the third name holds a byte above 0x7F. The enumeration text
        // must keep both the gap and the 8-bit byte.
        mode.enumValues = {{"Hand", 0}, {"Automatik", 1}, {"St\xf6rung", 3}};
        server_->AddSymbol(mode);

        ServerSymbol values;
        values.objectId = kObject;
        values.key = 23;
        values.arrayLength = 3;
        // These elements give the element list "1-2-3-" that the AddComplete tests expect.
        values.elements = {OwnedVariant::Short(1), OwnedVariant::Short(2), OwnedVariant::Short(3)};
        server_->AddSymbol(values);
    }

    // A symbol with a base symbol's key.
    static TestSymbol Keyed(LONG key) {
        // FillFromBasisES turns the object text into the GUID it sends to the server, and the key
        // picks the server symbol.
        TestSymbol s;
        s.SetKey(key);
        s.ObjektID = kObjectText;
        return s;
    }

    winplat::ComPtr<ReferenceSymbolServer> server_;
};

} // namespace

// ---------------------------------------------------------------------------
// FillFromBasisES

TEST_F(ServerCalls, SimpleVariableWithUnit) {
    Descriptor d("iDrehzahlSoll", "INT", "Solldrehzahl", ES_CLASS_SIMPLE, ES_INT,
                 ESSYMDSC_READ | ESSYMDSC_WRITE | ESSYMDSC_RETAIN, 3);
    d.initial = OwnedVariant::Short(1500);
    d.second = OwnedVariant::Long(0);
    d.third = OwnedVariant::Long(3000);

    // These fields are set first so the test can check which of them FillFromBasisES clears and
    // which it keeps.
    TestSymbol s = Keyed(1);
    s.UserKommentar = "alt";
    s.GridName = "grid";
    s.Expanded = "JA";
    s.Attribut9 = "a9";
    s.Laenge = "9";
    s.FillFromBasisES(kObjectText, server_.Get(), d.get());

    EXPECT_EQ(s.BasisESName, "iDrehzahlSoll");
    EXPECT_EQ(s.Bezeichnung, "Solldrehzahl");
    EXPECT_TRUE(s.UserKommentar.IsEmpty());
    EXPECT_EQ(s.Klasse, "Simple");
    EXPECT_EQ(s.Typ, "INT");
    EXPECT_EQ(s.TypName, "INT");
    // A simple symbol gets the length "1", replacing the earlier "9".
    EXPECT_EQ(s.Laenge, "1");
    EXPECT_EQ(s.Anfangswert, "1500");
    EXPECT_EQ(s.Defaultwert, "1500");
    EXPECT_EQ(s.Zusatzwert1, "0");
    EXPECT_EQ(s.Zusatzwert2, "3000");
    EXPECT_EQ(s.Einheit, "1/min");
    // The read and write flags are copied into Zugriffsrechte. The RETAIN flag turns into Retain
    // "1" but is not part of the rights.
    EXPECT_EQ(s.Zugriffsrechte, 0x03000000u);
    EXPECT_EQ(s.Retain, "1");
    EXPECT_EQ(s.ReadOnly, "0");
    EXPECT_TRUE(s.Attribut9.IsEmpty());
    // Not touched.
    EXPECT_EQ(s.ObjektID, kObjectText);
    EXPECT_EQ(s.GridName, "grid");
    EXPECT_EQ(s.Expanded, "JA");
    // The server was asked only for the unit, with the parsed object id.
    EXPECT_EQ(server_->Calls(18), 1);
    EXPECT_EQ(server_->Calls(6), 0);
    EXPECT_EQ(server_->Calls(19), 0);
    EXPECT_TRUE(IsEqualGUID(server_->LastObjectId(), kObject));
}

TEST_F(ServerCalls, ValueTextsAreThoseOfTheVariantConversion) {
    OwnedVariant date;
    date.get().vt = VT_DATE;
    date.get().date = 45413.75; // 2024-05-01 18:00
    const struct {
        const char* name;
        OwnedVariant value;
        const char* text; // null: compare with the conversion alone
    } cases[] = {
        {"bool", OwnedVariant::Bool(true), "-1"},
        {"byte", OwnedVariant::Byte(200), "200"},
        {"real", OwnedVariant::Real(21.5f), "21.5"},
        {"double", OwnedVariant::Double(0.75), "0.75"},
        {"string", OwnedVariant::Text(u"Anlage l\u00e4uft"), "Anlage l\xe4uft"},
        {"empty", OwnedVariant(), ""},
        {"date", date, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every value of the descriptor gets the same variant, so all four value texts can be
        // checked against a single conversion.
        Descriptor d("x", "T", "", ES_CLASS_SIMPLE, ES_DOUBLEINT);
        d.initial = c.value;
        d.second = c.value;
        d.third = c.value;
        TestSymbol s = Keyed(1);
        s.FillFromBasisES(kObjectText, server_.Get(), d.get());

        char direct[1024];
        LONG indices[10] = {};
        // This direct call to the variant conversion is the reference that the symbol's texts must
        // equal.
        wFunctions::variant_VariantToStr(direct, sizeof direct, &c.value.get(), nullptr, 0, indices,
                                         10, nullptr, nullptr, false, 0.01);
        EXPECT_EQ(s.Anfangswert, direct);
        if (c.text)
            EXPECT_EQ(s.Anfangswert, c.text);
        else
            EXPECT_GE(s.Anfangswert.GetLength(), 16); // a date is not cut
        EXPECT_EQ(s.Defaultwert, s.Anfangswert);
        EXPECT_EQ(s.Zusatzwert1, s.Anfangswert);
        EXPECT_EQ(s.Zusatzwert2, s.Anfangswert);
    }
}

TEST_F(ServerCalls, EnumerationFromTheServer) {
    Descriptor d("eBetriebsart", "E_Betriebsart", "Betriebsart", ES_CLASS_ENUM, ES_INT);
    d.initial = OwnedVariant::Long(1);
    TestSymbol s = Keyed(21);
    s.FillFromBasisES(kObjectText, server_.Get(), d.get());
    EXPECT_EQ(s.Klasse, "Enum");
    EXPECT_EQ(s.Typ, "INT");
    EXPECT_EQ(s.TypName, "E_Betriebsart");
    // Each name is followed by its value in brackets and a "\n", in the server's order. MapText
    // lists the same pairs as value=name;.
    EXPECT_EQ(s.Enum, "Hand(0)\nAutomatik(1)\nSt\xf6rung(3)\n");
    EXPECT_EQ(symtest::MapText(s), "0=Hand;1=Automatik;3=St\xf6rung;");
    EXPECT_EQ(s.Anfangswert, "1");
    EXPECT_EQ(s.Laenge, "1");
    EXPECT_EQ(server_->Calls(6), 1);
}

TEST_F(ServerCalls, EnumerationValuesAsShortIntegers) {
    ServerSymbol shortValues;
    shortValues.objectId = kObject;
    shortValues.key = 22;
    shortValues.enumValues = {{"aus", 0}, {"ein", -1}};
    shortValues.enumValuesAsShort = true;
    server_->AddSymbol(shortValues);
    Descriptor d("e", "E", "", ES_CLASS_ENUM, ES_INT);
    TestSymbol s = Keyed(22);
    s.FillFromBasisES(kObjectText, server_.Get(), d.get());
    // Short integer values keep their sign, so -1 stays -1.
    EXPECT_EQ(s.Enum, "aus(0)\nein(-1)\n");
}

TEST_F(ServerCalls, ArrayTakesItsLengthFromTheServer) {
    Descriptor d("aiMesswerte", "ARRAY [0..2] OF INT", "Messwerte", ES_CLASS_ARRAY, ES_INT,
                 ESSYMDSC_READ);
    d.initial = OwnedVariant::Long(5);
    TestSymbol s = Keyed(23);
    s.Anfangswert = "old";
    s.FillFromBasisES(kObjectText, server_.Get(), d.get());
    EXPECT_EQ(s.Klasse, "Array");
    EXPECT_EQ(s.TypName, "Array");
    // The length comes from the server's element count (3), not from the bounds in the type name.
    EXPECT_EQ(s.Laenge, "3");
    // An array gets no value text from the descriptor, even with the initial value 5 set.
    EXPECT_TRUE(s.Anfangswert.IsEmpty()); // cleared by the new type, not filled
    EXPECT_EQ(s.ReadOnly, "1");
    // With only the READ flag set, the rights hold just 0x01000000 and ReadOnly is "1".
    EXPECT_EQ(s.Zugriffsrechte, 0x01000000u);
    EXPECT_EQ(server_->Calls(19), 1);
    EXPECT_EQ(server_->Calls(18), 0);
}

TEST_F(ServerCalls, TypeNameRules) {
    const struct {
        LONG klasse;
        const char* typeName;
        const char* expected;
    } cases[] = {
        {ES_CLASS_STRUCT, "ST_Antrieb", "ST_Antrieb"},
        {ES_CLASS_STRUCT, "ST_Antrieb   ", "ST_Antrieb"},
        {ES_CLASS_STRUCT, "ST_Antrieb\t ", "ST_Antrieb\t"}, // only blanks go
        {ES_CLASS_STRUCT, "Lib'T_Motor' (FB)", "Lib'T_Motor'"},
        {ES_CLASS_STRUCT, "a'b'c", "a'b'"},
        {ES_CLASS_ARRAY, "ARRAY [1..2] OF ST_Achse", "Array"},
        {ES_CLASS_ARRAY, "", ""}, // an empty name stays empty
        {ES_CLASS_SIMPLE, "   ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typeName);
        Descriptor d("v", c.typeName, "", c.klasse, ES_ANY);
        TestSymbol s = Keyed(99);
        s.FillFromBasisES(kObjectText, server_.Get(), d.get());
        EXPECT_EQ(s.TypName, c.expected);
    }
}

TEST_F(ServerCalls, ClassCodeOutsideTheTableKeepsTheClass) {
    // A class code the table does not know leaves Klasse as it was, but the length is still set to
    // "1".
    for (LONG code : {9, -1, 100}) {
        SCOPED_TRACE(code);
        Descriptor d("v", "T", "", code, ES_INT);
        TestSymbol s = Keyed(99);
        s.Klasse = "Struct";
        s.FillFromBasisES(kObjectText, server_.Get(), d.get());
        EXPECT_EQ(s.Klasse, "Struct");
        EXPECT_EQ(s.Laenge, "1");
    }
}

TEST_F(ServerCalls, AccessFlags) {
    const struct {
        DWORD flags;
        DWORD rights;
        const char* retain;
        const char* readOnly;
    } cases[] = {
        {0x03000000, 0x03000000, "0", "0"}, {0x01000000, 0x01000000, "0", "1"},
        {0x02000000, 0x02000000, "0", "0"}, {0x00000000, 0x00000000, "0", "1"},
        {0x4F00FFFF, 0x0F000000, "1", "0"}, {0xB0000000, 0x00000000, "0", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        Descriptor d("v", "INT", "", ES_CLASS_SIMPLE, ES_INT, c.flags);
        TestSymbol s = Keyed(99);
        s.FillFromBasisES(kObjectText, server_.Get(), d.get());
        EXPECT_EQ(s.Zugriffsrechte, c.rights);
        EXPECT_EQ(s.Retain, c.retain);
        EXPECT_EQ(s.ReadOnly, c.readOnly);
    }
}

TEST_F(ServerCalls, ObjectIdTextsAsTheServerSeesThem) {
    const struct {
        const char* text;
        GUID expected;
    } cases[] = {
        {kObjectText, kObject},
        {"{5b0c2f4e-1a7d-4e3b-9c61-2d8f0a4b7e19}", kObject},
        {"{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19} trailing", kObject},
        {"5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19", GUID_NULL},
        {"{5B0C2F4E}", GUID_NULL},
        {"{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E1X}", GUID_NULL},
        {"{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19", GUID_NULL},
        {"", GUID_NULL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Descriptor d("v", "INT", "", ES_CLASS_ENUM, ES_INT);
        TestSymbol s = Keyed(21);
        s.FillFromBasisES(c.text, server_.Get(), d.get());
        EXPECT_TRUE(IsEqualGUID(server_->LastObjectId(), c.expected));
        // Only the right object finds the enumeration.
        EXPECT_EQ(s.Enum.IsEmpty(), !IsEqualGUID(c.expected, kObject));
    }
}

TEST_F(ServerCalls, FailingCallsLeaveTheirAttributes) {
    const struct {
        const char* name;
        int slot;
        HRESULT hr;
        LONG status;
        bool withData;
    } failures[] = {
        {"enum E_FAIL", 6, E_FAIL, 0, false},    {"enum status", 6, S_OK, 5, true},
        {"length E_FAIL", 19, E_FAIL, 0, false}, {"length status", 19, S_OK, 2, true},
        {"unit E_FAIL", 18, E_FAIL, 0, false},   {"unit status", 18, S_OK, 0x10001, true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        server_->ClearFailures();
        server_->FailSlot(f.slot, f.hr, f.status, f.withData);

        Descriptor enumDesc("e", "E", "", ES_CLASS_ENUM, ES_INT, ESSYMDSC_READ, 3);
        TestSymbol e = Keyed(21);
        e.Klasse = "Enum";
        e.Set_Enum("alt(7)\n");
        e.Einheit = "alt";
        e.FillFromBasisES(kObjectText, server_.Get(), enumDesc.get());
        // A failed enumeration call keeps the old Enum text and its map. When another slot fails,
        // the enumeration is read in full.
        if (f.slot == 6) {
            EXPECT_EQ(e.Enum, "alt(7)\n");
            EXPECT_EQ(symtest::MapText(e), "7=alt;");
        } else {
            EXPECT_EQ(e.Enum, "Hand(0)\nAutomatik(1)\nSt\xf6rung(3)\n");
        }
        // A unit that cannot be read shows as "-".
        EXPECT_EQ(e.Einheit, f.slot == 18 ? "-" : "1/min");

        Descriptor arrayDesc("a", "ARRAY", "", ES_CLASS_ARRAY, ES_INT);
        TestSymbol a = Keyed(23);
        a.Laenge = "7";
        a.FillFromBasisES(kObjectText, server_.Get(), arrayDesc.get());
        // A failed length call keeps the old length "7". Otherwise the server's 3 replaces it.
        EXPECT_EQ(a.Laenge, f.slot == 19 ? "7" : "3");
    }
}

TEST_F(ServerCalls, UnitStatusCountsInItsLowSixteenBits) {
    // The status 0x00010000 has zero in its low sixteen bits and so counts as success. The status
    // 0x10001 in the failure table fails because its low bits are 1.
    server_->FailSlot(18, S_OK, 0x00010000, true);
    Descriptor d("v", "INT", "", ES_CLASS_SIMPLE, ES_INT, ESSYMDSC_READ, 4);
    TestSymbol s = Keyed(1);
    s.FillFromBasisES(kObjectText, server_.Get(), d.get());
    EXPECT_EQ(s.Einheit, "\xb0"
                         "C");
}

TEST_F(ServerCalls, UnknownUnitAndNoUnit) {
    Descriptor unknown("v", "INT", "", ES_CLASS_SIMPLE, ES_INT, ESSYMDSC_READ, 77);
    TestSymbol s = Keyed(1);
    s.Einheit = "alt";
    s.FillFromBasisES(kObjectText, server_.Get(), unknown.get());
    // An unknown unit id gives "-", while the id -1 leaves Einheit untouched.
    EXPECT_EQ(s.Einheit, "-");

    Descriptor none("v", "INT", "", ES_CLASS_SIMPLE, ES_INT, ESSYMDSC_READ, -1);
    s.Einheit = "alt";
    s.FillFromBasisES(kObjectText, server_.Get(), none.get());
    EXPECT_EQ(s.Einheit, "alt");

    // Only simple and enumerated symbols have a unit.
    Descriptor structure("v", "ST", "", ES_CLASS_STRUCT, ES_ANY, ESSYMDSC_READ, 3);
    s.FillFromBasisES(kObjectText, server_.Get(), structure.get());
    EXPECT_EQ(s.Einheit, "alt");
}

TEST_F(ServerCalls, WithoutServerOnlyTheDescriptorCounts) {
    Descriptor d("e", "E", "", ES_CLASS_ENUM, ES_INT, ESSYMDSC_READ, 3);
    d.initial = OwnedVariant::Long(2);
    TestSymbol s = Keyed(21);
    // Without a server, the class and the value still come from the descriptor. The unit reads as
    // "-" and the enumeration stays empty.
    s.FillFromBasisES(kObjectText, nullptr, d.get());
    EXPECT_EQ(s.Klasse, "Enum");
    EXPECT_EQ(s.Anfangswert, "2");
    EXPECT_EQ(s.Einheit, "-");
    EXPECT_TRUE(s.Enum.IsEmpty());
}

TEST_F(ServerCalls, NullTextsInTheDescriptorReadAsEmpty) {
    Descriptor d("x", "T", "d", ES_CLASS_SIMPLE, ES_INT);
    ESSymDsc& dsc = d.get();
    // The pointers are cleared after get(), because get() would set them again.
    dsc.name = nullptr;
    dsc.typeName = nullptr;
    dsc.designation = nullptr;
    TestSymbol s = Keyed(1);
    s.BasisESName = "alt";
    s.FillFromBasisES(kObjectText, server_.Get(), dsc);
    EXPECT_TRUE(s.BasisESName.IsEmpty());
    EXPECT_TRUE(s.Bezeichnung.IsEmpty());
    EXPECT_TRUE(s.TypName.IsEmpty());
}

// ---------------------------------------------------------------------------
// AddComplete

namespace {

// Writes one record with plain Add into a fresh string. This is the expected output for
// AddComplete.
CString Added(TestSymbol& s) {
    CString out;
    s.Add(out);
    return out;
}

} // namespace

TEST_F(ServerCalls, ArrayRecordCarriesItsElementValues) {
    TestSymbol s = Keyed(23);
    s.BasisESName = "aiMesswerte";
    s.Klasse = "Array";
    s.Laenge = "3";
    CString out = "x";
    // AddComplete appends to the existing "x" and hands 4711 on to the server. The element list is
    // written only into the record, and Anfangswert is set back afterwards.
    s.AddComplete(out, server_.Get(), 4711);
    EXPECT_TRUE(s.Anfangswert.IsEmpty()); // restored
    TestSymbol expected(s);
    expected.Anfangswert = "1-2-3-";
    EXPECT_EQ(out, "x" + Added(expected));
    EXPECT_EQ(server_->LastPassThrough(), 4711u);
    EXPECT_EQ(server_->Calls(4), 1);
    EXPECT_EQ(server_->Calls(5), 1);

    TestSymbol read;
    // Starts at 1 to skip the "x". Element index 2 of "1-2-3-" is "3".
    int pos = 1;
    read.Read(out, pos);
    EXPECT_EQ(CSymbol::GetValueFromString(read.Get_Wert(), 2), "3");
}

TEST_F(ServerCalls, ElementListReplacesAnEarlierValueText) {
    TestSymbol s = Keyed(23);
    s.Laenge = "3";
    s.Anfangswert = "9-9-9-";
    CString out;
    s.AddComplete(out, server_.Get(), 0);
    TestSymbol read;
    int pos = 0;
    read.Read(out, pos);
    EXPECT_EQ(read.Get_Wert(), "1-2-3-");
    EXPECT_TRUE(CSymbol::GetValueFromString(read.Get_Wert(), 3).IsEmpty());
    // The symbol keeps its own earlier value text. Only the written record carries the server's
    // list.
    EXPECT_EQ(s.Anfangswert, "9-9-9-");
}

TEST_F(ServerCalls, ElementValuesOfEveryKind) {
    ServerSymbol mixed;
    mixed.objectId = kObject;
    mixed.key = 30;
    mixed.arrayLength = 4;
    mixed.elements = {OwnedVariant::Bool(true), OwnedVariant::Real(2.5f),
                      OwnedVariant::Text(u"abc"), OwnedVariant::Long(-4)};
    server_->AddSymbol(mixed);
    TestSymbol s = Keyed(30);
    s.Laenge = "4";
    CString out;
    s.AddComplete(out, server_.Get(), 0);
    TestSymbol read;
    int pos = 0;
    read.Read(out, pos);
    // Each element is followed by "-". The bool gives -1, and -4 shows up as "--4-" because its
    // minus sign comes right after a separator.
    EXPECT_EQ(read.Get_Wert(), "-1-2.5-abc--4-");
}

TEST_F(ServerCalls, NoElementCallsUnlessAnArrayAndAServer) {
    // None of these lengths is a count above 1, so the plain record is written and no element call
    // is made.
    const char* lengths[] = {"1", "0", "", "abc", "-3"};
    for (const char* length : lengths) {
        SCOPED_TRACE(length);
        TestSymbol s = Keyed(23);
        s.Laenge = length;
        s.Anfangswert = "v";
        CString out;
        s.AddComplete(out, server_.Get(), 0);
        EXPECT_EQ(out, Added(s));
    }
    EXPECT_EQ(server_->Calls(4), 0);

    TestSymbol s = Keyed(23);
    s.Laenge = "3";
    CString out;
    // Without a server, the plain record is written even for a length of 3.
    s.AddComplete(out, nullptr, 0);
    EXPECT_EQ(out, Added(s));

    // " 3" reads as 3.
    s.Laenge = " 3";
    out.Empty();
    s.AddComplete(out, server_.Get(), 0);
    EXPECT_EQ(server_->Calls(4), 1);
}

// A failed open or values call writes the plain record and leaves Anfangswert as it was.
TEST_F(ServerCalls, FailingElementCallsWriteThePlainRecord) {
    const struct {
        const char* name;
        int slot;
        HRESULT hr;
        LONG status;
        bool withData;
    } failures[] = {
        {"open E_FAIL", 4, E_FAIL, 0, false},
        {"open status", 4, S_OK, 3, true},
        {"values E_FAIL", 5, E_FAIL, 0, false},
        {"values status", 5, S_OK, 3, true},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.name);
        server_->ClearFailures();
        server_->FailSlot(f.slot, f.hr, f.status, f.withData);
        TestSymbol s = Keyed(23);
        s.Laenge = "3";
        s.Anfangswert = "initial";
        CString out;
        s.AddComplete(out, server_.Get(), 0);
        EXPECT_EQ(out, Added(s));
        EXPECT_EQ(s.Anfangswert, "initial");
    }
    // A symbol the server has no values for (slot 4 reports a status).
    server_->ClearFailures();
    // Key 99 is not registered with the server, so it has no elements and the plain record is
    // written.
    TestSymbol unknown = Keyed(99);
    unknown.Laenge = "3";
    unknown.Anfangswert = "initial";
    CString out;
    unknown.AddComplete(out, server_.Get(), 0);
    EXPECT_EQ(out, Added(unknown));
}
