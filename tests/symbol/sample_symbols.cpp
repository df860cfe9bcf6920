/*
 * Builds one sample result string out of a fixed list of variables and gives the directory of the
 * symbol samples. SampleBuilder owns a ReferenceSymbolServer that gets the units in its
 * constructor. Each Add call then registers one server entry (enum values, array length, element
 * values) under the next key. It builds an ESSymDsc from the same description, fills a TestSymbol
 * from it through that server, and sets the hierarchy names and grid state. AddComplete then
 * appends the symbol to the shared result text. Keys count up and records are appended in call
 * order, so the sample lists each structure or array before its members.
 */
#include "sample_symbols.h"

#include "symbol_test_support.h"

#include "refsymbol/ReferenceSymbolServer.h"
#include "winplat/codepage.h"

#include <string>
#include <utility>
#include <vector>

namespace symtest {

namespace {

using refsymbol::OwnedVariant;
using refsymbol::ReferenceSymbolServer;
using refsymbol::ServerSymbol;

// Every server entry carries this object id; the key is what tells the entries apart.
const GUID kObjectGuid = winplat::GuidLiteral("{5B0C2F4E-1A7D-4E3B-9C61-2D8F0A4B7E19}");

// Each helper sets the variant's type tag and the union member that matches it.
OwnedVariant Date(double value) {
    OwnedVariant v;
    v.get().vt = VT_DATE;
    v.get().date = value;
    return v;
}

OwnedVariant UInt(ULONG value) {
    OwnedVariant v;
    v.get().vt = VT_UI4;
    v.get().ulVal = value;
    return v;
}

OwnedVariant UShort(USHORT value) {
    OwnedVariant v;
    v.get().vt = VT_UI2;
    v.get().uiVal = value;
    return v;
}

OwnedVariant Char(signed char value) {
    OwnedVariant v;
    v.get().vt = VT_I1;
    v.get().cVal = static_cast<CHAR>(value);
    return v;
}

// One variable of the sample, as the server describes it. Texts are UTF-8
// here and go to the library in the ANSI code page.
struct Variable {
    std::string name;
    std::string typeName;
    std::string designation;
    // The defaults describe a simple, readable and writable variable without a unit.
    ESSymClass klasse = ES_CLASS_SIMPLE;
    ESTypeSpec spec = ES_ANY;
    OwnedVariant initial;
    LONG unit = -1;
    DWORD flags = ESSYMDSC_READ | ESSYMDSC_WRITE;
    // Grid state and host-side settings.
    bool expanded = false;
    std::string comment;
    // A negative strategy means none is set, as Add applies only values of 0 and above.
    int strategy = -1;
    // An IO address from its parts: type, byte, bit code, flags.
    bool hasAddress = false;
    ESTypeSpec addressType = ES_BOOL;
    short byteAddress = 0;
    short bitCode = 0;
    ULONG addressFlags = 0;
    // Server-side extras.
    std::vector<std::pair<std::string, LONG>> enumValues;
    // A negative length marks a variable that is not an array; Array sets the real length.
    LONG arrayLength = -1;
    std::vector<OwnedVariant> elements;
};

class SampleBuilder {
public:
    SampleBuilder() : server_(winplat::MakeComObject<ReferenceSymbolServer>()) {
        // The ids here are the values that Variable::unit refers to; the texts are converted from
        // UTF-8 to 16-bit for the server.
        const std::pair<LONG, const char*> units[] = {
            {3, "1/min"}, {4, "°C"}, {5, "mbar"}, {6, "mm"},   {7, "m³/h"},
            {8, "s"},     {9, "A"},  {10, "m/s"}, {11, "kWh"},
        };
        for (const auto& [id, text] : units)
            server_->AddUnit(id, {winplat::Utf8ToWide(text)});
    }

    void Add(Variable v) {
        // The pre-increment makes the first key 1; the server entry and the symbol get the same
        // key.
        const LONG key = ++lastKey_;
        ServerSymbol entry;
        entry.objectId = kObjectGuid;
        entry.key = key;
        for (const auto& [name, value] : v.enumValues)
            entry.enumValues.emplace_back(winplat::Utf8ToAnsi(name), value);
        entry.arrayLength = v.arrayLength;
        entry.elements = v.elements;
        server_->AddSymbol(std::move(entry));

        // dsc keeps only pointers into these strings, so they must live until the end of Add, past
        // AddComplete.
        const std::string name = winplat::Utf8ToAnsi(v.name);
        const std::string typeName = winplat::Utf8ToAnsi(v.typeName);
        const std::string designation = winplat::Utf8ToAnsi(v.designation);
        ESSymDsc dsc{};
        dsc.name = name.c_str();
        dsc.typeName = typeName.c_str();
        dsc.designation = designation.c_str();
        dsc.symClass = v.klasse;
        dsc.typeSpec = v.spec;
        dsc.flags = v.flags;
        dsc.initialValue = v.initial.get();
        // The second and third values are set to VT_EMPTY, so only the initial value carries data.
        VariantInit(&dsc.secondValue);
        VariantInit(&dsc.thirdValue);
        dsc.unitId = v.unit;

        TestSymbol s;
        s.SetKey(key);
        s.SetObjectID(kSampleObject);
        s.FillFromBasisES(kSampleObject, server_.Get(), dsc);
        if (v.hasAddress)
            s.Set_IOAdresse(v.addressType, v.byteAddress, v.bitCode, v.addressFlags);

        // The place in the hierarchy follows from the name; process-image
        // names stand alone.
        if (name.front() == '%') {
            s.Set_GridName(s.Get_BasisESName());
            s.Set_StrukturierterName(s.Get_BasisESName());
        } else {
            s.setFather();
            s.Set_GridName(s.MakeGridName(s.Get_BasisESName()));
            s.Set_StrukturierterName(s.Get_Vater().IsEmpty()
                                         ? s.Get_BasisESName()
                                         : s.Get_Vater() + "." + s.Get_GridName());
        }
        // The same rule Read uses for a missing BitmapString: "" for a simple type, "+" otherwise.
        s.Set_BitmapString(s.IsSimpleType() ? "" : "+");
        if (v.expanded)
            s.Expanded = "JA";
        if (!v.comment.empty())
            s.Update_Attribut(19, CString(winplat::Utf8ToAnsi(v.comment)));
        if (v.strategy >= 0)
            s.Set_SubstStrategy(static_cast<ESSubstStrategy>(v.strategy));
        // The finished record is appended to result_, so records come out in the order of the Add
        // calls.
        s.AddComplete(result_, server_.Get(), 0);
    }

    CString Result() const { return result_; }

private:
    // Created once per builder; all variables of one sample are registered with the same server.
    winplat::ComPtr<ReferenceSymbolServer> server_;
    CString result_;
    LONG lastKey_ = 0;
};

Variable Simple(std::string name, std::string type, std::string designation, ESTypeSpec spec,
                OwnedVariant initial = OwnedVariant(), LONG unit = -1) {
    Variable v;
    v.name = std::move(name);
    v.typeName = std::move(type);
    v.designation = std::move(designation);
    v.spec = spec;
    v.initial = std::move(initial);
    v.unit = unit;
    return v;
}

Variable WithAddress(Variable v, ESTypeSpec type, short byteAddress, short bitCode, ULONG flags) {
    v.hasAddress = true;
    v.addressType = type;
    v.byteAddress = byteAddress;
    v.bitCode = bitCode;
    v.addressFlags = flags;
    return v;
}

Variable Structure(std::string name, std::string type, std::string designation, bool expanded) {
    Variable v;
    v.name = std::move(name);
    v.typeName = std::move(type);
    v.designation = std::move(designation);
    v.klasse = ES_CLASS_STRUCT;
    v.spec = ES_ANY;
    v.expanded = expanded;
    return v;
}

Variable Array(std::string name, std::string type, std::string designation, ESTypeSpec spec,
               LONG length, std::vector<OwnedVariant> elements, bool expanded) {
    Variable v;
    v.name = std::move(name);
    v.typeName = std::move(type);
    v.designation = std::move(designation);
    v.klasse = ES_CLASS_ARRAY;
    v.spec = spec;
    v.arrayLength = length;
    v.elements = std::move(elements);
    v.expanded = expanded;
    return v;
}

const std::vector<std::pair<std::string, LONG>> kBetriebsarten = {
    {"Hand", 0}, {"Automatik", 1}, {"Einrichten", 2}, {"Störung", 3}};

Variable Enumeration(std::string name, std::string designation, LONG initial) {
    Variable v;
    v.name = std::move(name);
    v.typeName = "E_Betriebsart";
    v.designation = std::move(designation);
    v.klasse = ES_CLASS_ENUM;
    v.spec = ES_INT;
    v.initial = OwnedVariant::Long(initial);
    v.enumValues = kBetriebsarten;
    return v;
}

} // namespace

CString BuildSampleResultString() {
    // kReadOnly drops the write flag; kRetain adds the retain flag to reading and writing.
    constexpr DWORD kReadOnly = ESSYMDSC_READ;
    constexpr DWORD kRetain = ESSYMDSC_READ | ESSYMDSC_WRITE | ESSYMDSC_RETAIN;
    SampleBuilder b;

    // Simple variables of every elementary type.
    Variable freigabe =
        Simple("bFreigabe", "BOOL", "Freigabe der Anlage", ES_BOOL, OwnedVariant::Bool(false));
    freigabe.flags = kRetain;
    b.Add(freigabe);
    b.Add(Simple("bySchrittNr", "BYTE", "Schrittnummer der Ablaufkette", ES_BYTE,
                 OwnedVariant::Byte(0)));
    b.Add(Simple("wStatusWort", "WORD", "Statuswort der Steuerung", ES_WORD, UShort(0x8001)));
    b.Add(Simple("dwFehlerMaske", "DWORD", "Fehlermaske", ES_DWORD, UInt(0xFFFF0000u)));
    b.Add(Simple("lwZeitstempel", "LWORD", "Zeitstempel der letzten Änderung", ES_LWORD));
    b.Add(Simple("siKorrektur", "SINT", "Korrekturwert", ES_SHORTINT, Char(-5)));
    b.Add(Simple("iDrehzahlSoll", "INT", "Solldrehzahl", ES_INT, OwnedVariant::Short(1500), 3));
    b.Add(
        Simple("diPosition", "DINT", "Istposition", ES_DOUBLEINT, OwnedVariant::Long(-250000), 6));
    b.Add(Simple("liZaehlerstand", "LINT", "Zählerstand gesamt", ES_LONGINT));
    b.Add(Simple("usiStufe", "USINT", "Ausbaustufe", ES_USHORTINT, OwnedVariant::Byte(3)));
    b.Add(Simple("uiDruck", "UINT", "Systemdruck", ES_UINT, UShort(1013), 5));
    b.Add(Simple("udiLaufzeit", "UDINT", "Laufzeit seit Inbetriebnahme", ES_UDOUBLEINT, UInt(3600u),
                 8));
    b.Add(Simple("uliEnergie", "ULINT", "Energiezähler", ES_ULONGINT, OwnedVariant(), 11));
    b.Add(
        Simple("rTemperatur", "REAL", "Vorlauftemperatur", ES_REAL, OwnedVariant::Real(21.5f), 4));
    b.Add(Simple("lrDurchfluss", "LREAL", "Durchfluss Kühlwasser", ES_LREAL,
                 OwnedVariant::Double(0.75), 7));
    b.Add(Simple("pSystem", "SYSADDR", "Systemadresse", ES_SYSADDR, UInt(4096u)));
    b.Add(Simple("pSpeicher", "MEMADDR", "Speicheradresse", ES_MEMADDR, UInt(8192u)));
    b.Add(Simple("tNachlauf", "TIME", "Nachlaufzeit des Lüfters", ES_TIME, UInt(5000u)));
    b.Add(Simple("dInbetriebnahme", "DATE", "Datum der Inbetriebnahme", ES_DATE, Date(45413.0)));
    b.Add(Simple("todSchichtbeginn", "TIME_OF_DAY", "Beginn der Frühschicht", ES_TOD, Date(0.25)));
    b.Add(Simple("dtLetzteWartung", "DATE_AND_TIME", "Letzte Wartung", ES_DT, Date(45383.5)));
    b.Add(Simple("sMeldetext", "STRING(80)", "Meldetext für die Bedienung", ES_STRING,
                 OwnedVariant::Text(winplat::Utf8ToWide("Anlage läuft"))));
    b.Add(Simple("nAlarm", "ALARMID", "Alarmnummer", ES_ALARMID, UInt(0u)));

    // An enumeration.
    b.Add(Enumeration("eBetriebsart", "Betriebsart der Anlage", 1));

    // Variables at process-image and peripheral addresses, with comments and
    // substitute-value strategies.
    Variable notAus = WithAddress(
        Simple("bNotAus", "BOOL", "Not-Aus betätigt", ES_BOOL, OwnedVariant::Bool(false)), ES_BOOL,
        0, 129, 0x4200);
    notAus.flags = kReadOnly;
    b.Add(notAus);
    Variable ventil = WithAddress(
        Simple("bVentilAuf", "BOOL", "Ventil Y1 auf", ES_BOOL, OwnedVariant::Bool(false)), ES_BOOL,
        1, 130, 0x0200);
    ventil.comment = "Ventil Y1 öffnen, wenn Druck < 2 bar";
    ventil.strategy = 2;
    b.Add(ventil);
    Variable eingang = WithAddress(
        Simple("iAnalogEingang", "INT", "Füllstand Behälter B1", ES_INT, OwnedVariant::Short(0)),
        ES_INT, 256, 0, 0x4100);
    eingang.flags = kReadOnly;
    b.Add(eingang);
    Variable ausgang =
        WithAddress(Simple("wAnalogAusgang", "WORD", "Stellwert Pumpe P2", ES_WORD, UShort(0)),
                    ES_WORD, 258, 0, 0x0100);
    ausgang.strategy = 1;
    b.Add(ausgang);
    b.Add(WithAddress(Simple("%I0.0", "BOOL", "Eingang Taster Start", ES_BOOL), ES_BOOL, 0, 128,
                      0x4200));
    Variable ausgangsByte = WithAddress(
        Simple("%QB 4", "BYTE", "Ausgangsbyte Meldeleuchten", ES_BYTE), ES_BYTE, 4, 0, 0x0200);
    ausgangsByte.strategy = 0;
    b.Add(ausgangsByte);

    // A structure with its members.
    b.Add(Structure("stAntrieb", "ST_Antrieb", "Antrieb Förderband", true));
    b.Add(Simple("stAntrieb.bEin", "BOOL", "Antrieb ein", ES_BOOL, OwnedVariant::Bool(false)));
    b.Add(Simple("stAntrieb.rGeschwindigkeit", "REAL", "Bandgeschwindigkeit", ES_REAL,
                 OwnedVariant::Real(1.25f), 10));
    b.Add(Simple("stAntrieb.iStrom", "INT", "Motorstrom", ES_INT, OwnedVariant::Short(0), 9));
    b.Add(Simple("stAntrieb.sBezeichnung", "STRING(32)", "Bezeichnung", ES_STRING,
                 OwnedVariant::Text(winplat::Utf8ToWide("Förderband 1"))));
    b.Add(Enumeration("stAntrieb.eModus", "Betriebsart des Antriebs", 0));

    // An array with element values, and its elements.
    std::vector<OwnedVariant> messwerte = {OwnedVariant::Short(12), OwnedVariant::Short(30),
                                           OwnedVariant::Short(7), OwnedVariant::Short(0),
                                           OwnedVariant::Short(42)};
    b.Add(Array("aiMesswerte", "ARRAY [0..4] OF INT", "Messwerte der Waage", ES_INT, 5, messwerte,
                true));
    // Each element shares the array's designation and type spec.
    for (int i = 0; i < 5; ++i)
        b.Add(Simple("aiMesswerte[" + std::to_string(i) + "]", "INT", "Messwerte der Waage", ES_INT,
                     messwerte[static_cast<std::size_t>(i)]));

    // Nested arrays of structures: an array of axes, each with an array of
    // cam positions.
    b.Add(
        Array("astAchsen", "ARRAY [1..2] OF ST_Achse", "Achsen der Maschine", ES_ANY, 2, {}, true));
    b.Add(Structure("astAchsen[1]", "ST_Achse", "Achsen der Maschine", true));
    b.Add(Simple("astAchsen[1].lrPosition", "LREAL", "Achsposition", ES_LREAL,
                 OwnedVariant::Double(125.5), 6));
    b.Add(Simple("astAchsen[1].bReferenziert", "BOOL", "Achse referenziert", ES_BOOL,
                 OwnedVariant::Bool(true)));
    std::vector<OwnedVariant> nocken = {OwnedVariant::Real(10.0f), OwnedVariant::Real(20.5f),
                                        OwnedVariant::Real(45.25f)};
    b.Add(Array("astAchsen[1].arNocken", "ARRAY [0..2] OF REAL", "Nockenpositionen", ES_REAL, 3,
                nocken, true));
    for (int i = 0; i < 3; ++i)
        b.Add(Simple("astAchsen[1].arNocken[" + std::to_string(i) + "]", "REAL", "Nockenpositionen",
                     ES_REAL, nocken[static_cast<std::size_t>(i)], 6));
    b.Add(Structure("astAchsen[2]", "ST_Achse", "Achsen der Maschine", false));

    return b.Result();
}

// The directory comes from the build definition when it is set, otherwise a relative path.
std::string SampleDir() {
#ifdef RIDOREZO6_SAMPLES_DIR
    return RIDOREZO6_SAMPLES_DIR;
#else
    return "examples/symbols";
#endif
}

} // namespace symtest
