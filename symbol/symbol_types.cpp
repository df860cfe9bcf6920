// Elementary types and symbol classes: the codes behind the type and class
// texts, the setters whose effects reach beyond one attribute, the memory
// size of a type, and the predicates the grid and the online views ask.
#include "CSymbol.h"
#include "ITypeInfoComponent.h"

#include "symbol_internal.h"

#include <string_view>

namespace {

// Holds a pointer to CSymbol's static text rather than a copy, so each lookup compares against the
// text as it stands at that moment.
struct TypeText {
    ESTypeSpec code;
    const CString* text;
};

// In the order in which Get_ESTypeSpec tries the texts: with texts that are
// still empty or equal, the first entry wins.
const TypeText kTypeTexts[] = {
    {ES_VOIDTYPE, &CSymbol::SYMBOLTYP_VOIDTYPE},
    {ES_BOOL, &CSymbol::SYMBOLTYP_BOOL},
    {ES_BYTE, &CSymbol::SYMBOLTYP_BYTE},
    {ES_WORD, &CSymbol::SYMBOLTYP_WORD},
    {ES_DWORD, &CSymbol::SYMBOLTYP_DWORD},
    {ES_LWORD, &CSymbol::SYMBOLTYP_LWORD},
    {ES_SHORTINT, &CSymbol::SYMBOLTYP_SHORTINT},
    {ES_INT, &CSymbol::SYMBOLTYP_INT},
    {ES_DOUBLEINT, &CSymbol::SYMBOLTYP_DOUBLEINT},
    {ES_LONGINT, &CSymbol::SYMBOLTYP_LONGINT},
    {ES_USHORTINT, &CSymbol::SYMBOLTYP_USHORTINT},
    {ES_UINT, &CSymbol::SYMBOLTYP_UINT},
    {ES_UDOUBLEINT, &CSymbol::SYMBOLTYP_UDOUBLEINT},
    {ES_ULONGINT, &CSymbol::SYMBOLTYP_ULONGINT},
    {ES_REAL, &CSymbol::SYMBOLTYP_REAL},
    {ES_LREAL, &CSymbol::SYMBOLTYP_LREAL},
    {ES_SYSADDR, &CSymbol::SYMBOLTYP_SYSADDR},
    {ES_MEMADDR, &CSymbol::SYMBOLTYP_MEMADDR},
    {ES_ANY, &CSymbol::SYMBOLTYP_ANY},
    {ES_DATE, &CSymbol::SYMBOLTYP_DATE},
    {ES_TIME, &CSymbol::SYMBOLTYP_TIME},
    {ES_TOD, &CSymbol::SYMBOLTYP_TOD},
    {ES_DT, &CSymbol::SYMBOLTYP_DT},
    {ES_STRING, &CSymbol::SYMBOLTYP_STRING},
    {ES_ALARMID, &CSymbol::SYMBOLTYP_ALARMID},
};

// The text of a type code, or null for a code that has none.
const CString* FindTypeText(ESTypeSpec spec) {
    // Linear scan; the first entry with the code wins. A code with no entry yields null.
    for (const auto& t : kTypeTexts)
        if (t.code == spec)
            return t.text;
    return nullptr;
}

// Get_ESSymClass indexes this table directly by class code, so entry i must be the text of code i,
// from ES_CLASS_SIMPLE up to ES_CLASS_ANYCLASS.
const char* const kClassTexts[] = {"Simple", "Enum", "Struct", "Array",   "POE",
                                   "Object", "Type", "Task",   "AnyClass"};

bool StartsWith(const CString& text, char c) {
    // An empty text is never read at index 0; it simply answers false.
    return !text.IsEmpty() && text[0] == c;
}

} // namespace

// ---------------------------------------------------------------------------
// Codes and texts.

CString CSymbol::Get_TypeText(ESTypeSpec spec) {
    const CString* text = FindTypeText(spec);
    // A code without a text gives an empty CString.
    return text ? *text : CString();
}

// Exact text comparison in table order. A text matching no entry returns ES_ANY, the same code the
// "ANY" entry itself maps to.
ESTypeSpec CSymbol::Get_ESTypeSpec(const CString& typ) {
    for (const auto& t : kTypeTexts)
        if (typ == *t.text)
            return t.code;
    return ES_ANY;
}

ESSymClass CSymbol::Get_ESSymClass(const CString& klasse) {
    // For example, "Struct" stops at the code whose table entry is "Struct". A text matching no
    // entry falls through to ES_CLASS_ANYCLASS.
    for (int code = ES_CLASS_SIMPLE; code <= ES_CLASS_ANYCLASS; ++code)
        if (klasse == kClassTexts[code])
            return static_cast<ESSymClass>(code);
    return ES_CLASS_ANYCLASS;
}

ESSubstStrategy CSymbol::Get_ESSubstStrategy(const CString& text) {
    // Unlike the member overload, any number read here is cast through unchanged; 0 is the
    // fallback passed to DecimalOr.
    return static_cast<ESSubstStrategy>(symbol_detail::DecimalOr(text.view(), 0));
}

ESSubstStrategy CSymbol::Get_ESSubstStrategy() const {
    LONG v = symbol_detail::DecimalOr(ErsatzwertStrategie.view(), 0);
    // Only the last-value and substitute-value codes are kept. Every other stored number becomes
    // CPUSTOP, so the result is always one of three codes.
    if (v == ES_SUBST_LASTVALUE || v == ES_SUBST_SUBSTVALUE)
        return static_cast<ESSubstStrategy>(v);
    return ES_SUBST_CPUSTOP;
}

CString CSymbol::Get_TextSubstStrategy() const {
    // Goes through the member overload, so a stored number outside the two known codes shows as
    // the CPU-stop text.
    switch (Get_ESSubstStrategy()) {
    case ES_SUBST_LASTVALUE:
        return COMBOBOX_STRATEGY_LASTVALUE;
    case ES_SUBST_SUBSTVALUE:
        return COMBOBOX_STRATEGY_SUBSTVALUE;
    default:
        return COMBOBOX_STRATEGY_CPUSTOP;
    }
}

// Creates a fresh component on each call. It returns 1 when the component cannot be created, -1
// when the query fails or reports a nonzero status, and otherwise the reported size.
LONG CSymbol::GetMemSizeForType(GUID type, ESTypeSpec spec) {
    winplat::ComPtr<ITypeInfoComponent> component;
    HRESULT hr = CoCreateInstance(CLSID_TypeInfoComponent, nullptr, TYPEINFO_CLSCTX,
                                  IID_ITypeInfoComponent, component.ReleaseAndGetVoidAddress());
    if (FAILED(hr) || !component)
        return 1;
    LONG size = 0;
    LONG status = 0;
    ESTypeSpec asked = spec;
    // Asks for one type code; it is passed through the local copy `asked` because the component
    // takes a pointer.
    hr = component->GetMemSizeForType(type, 1, &asked, &size, &status);
    if (FAILED(hr) || status != 0)
        return -1;
    return size;
}

// The root is the basis name up to its first "." or "[": "Feld[2].x" gives "Feld", a name without
// either separator is returned whole, and a non-basis symbol gives an empty text.
CString CSymbol::GetESNameRootSymbol() const {
    if (!IsBasisESSymbol())
        return CString();
    std::string_view name = BasisESName.view();
    std::size_t end = name.find_first_of(".[");
    if (end == std::string_view::npos)
        return BasisESName;
    return CString(name.substr(0, end));
}

// ---------------------------------------------------------------------------
// Setters with effects beyond one attribute.

void CSymbol::SetTypFromTypespec(ESTypeSpec spec) {
    // A code without a text leaves Typ and everything that depends on it unchanged.
    if (const CString* text = FindTypeText(spec))
        Set_Typ(*text);
}

void CSymbol::Set_Typ(const CString& typ) {
    // Setting the same text returns at once, so the status format, initial value and enum list
    // survive.
    if (typ == Typ)
        return;
    Typ = typ;
    // Only an empty type name or a Simple symbol takes over the type text; other classes keep
    // their own type name.
    if (TypName.IsEmpty() || Klasse == "Simple")
        TypName = typ;
    // The format and initial value are cleared on every real type change.
    Statusformat.Empty();
    Anfangswert.Empty();
    // Each of the two BOOL lines is ended by a line feed, since Set_Enum keeps only complete
    // lines: the yes text gets value 1, the no text value 0. Any other type clears the list unless
    // the class is Enum.
    if (typ == SYMBOLTYP_BOOL)
        Set_Enum(COMBOBOX_BOOL_JA + "(1)\n" + COMBOBOX_BOOL_NEIN + "(0)\n");
    else if (Klasse != "Enum")
        Set_Enum(CString());
}

// Rebuilds EnumMap from lines of the form name(value): "Auf(1)\nZu(0)\n" maps 1 to "Auf" and 0 to
// "Zu".
void CSymbol::Set_Enum(const CString& text) {
    EnumMap.RemoveAll();
    Enum = text;
    std::string_view rest = Enum.view();
    // Only complete lines count: a rest after the last line feed is dropped.
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        std::string_view line = rest.substr(0, end);
        // The rest is advanced before any check, so each `continue` still moves on to the next
        // line.
        rest.remove_prefix(end + 1);
        std::size_t open = line.find('(');
        if (open == std::string_view::npos)
            continue; // no value at all: the name gets no entry
        // The value text runs to the line's last character, the ")".
        std::size_t first = open + 1;
        // For "A(12)", open is 1, first is 2 and last is 4, so the value text is "12".
        std::size_t last = line.size() - 1; // exclusive
        std::string_view valueText =
            last > first ? line.substr(first, last - first) : std::string_view();
        LONG value = 0;
        if (!symbol_detail::ReadDecimal32(valueText, value))
            continue; // not a number: no entry
        EnumMap.SetAt(value, CString(line.substr(0, open)));
    }
}

void CSymbol::Set_IOAdresse(CString text, bool deriveType) {
    // A non-basis symbol with an empty address is reset to BOOL with no address.
    if (!IsBasisESSymbol() && text.IsEmpty()) {
        Set_Typ(SYMBOLTYP_BOOL);
        IOAdresse.Empty();
        return;
    }
    // Any other text shorter than two characters is ignored, including an empty one on a basis
    // symbol.
    if (text.GetLength() < 2)
        return;
    text.MakeUpper();
    // The address is stored upper-cased with its prefix; only the local copy is trimmed.
    IOAdresse = text;
    if (text[0] == 'P' || text[0] == '%')
        text.TrimLeft("P%");
    if (Klasse == "Simple" && deriveType) {
        // After the direction letter comes the size letter: "QB4" gives BYTE, "IW 2" gives WORD,
        // and "IX0.1" gives BOOL.
        switch (text[1]) {
        case 'B':
            Set_Typ(SYMBOLTYP_BYTE);
            break;
        case 'W':
            Set_Typ(SYMBOLTYP_WORD);
            break;
        case 'D':
            Set_Typ(SYMBOLTYP_DWORD);
            break;
        default:
            Set_Typ(SYMBOLTYP_BOOL);
            break;
        }
    }
}

void CSymbol::Set_IOAdresse(ESTypeSpec typ, short byteAddress, short bitCode, ULONG flags) {
    CString text;
    // When both flags are set, 0x200 wins, because its "%" is assigned last.
    if (flags & 0x100)
        text = "P";
    if (flags & 0x200)
        text = "%";
    text += ((flags & 0xFC000) == 0x4000) ? "I" : "Q";
    switch (typ) {
    case ES_BOOL:
        // With byteAddress 3, bitCode 133 and flags 0x200|0x4000, the text is "%I3.5".
        text.AppendFormat("%d.%d", static_cast<int>(byteAddress), static_cast<int>(bitCode) - 128);
        break;
    case ES_BYTE:
    case ES_SHORTINT:
    case ES_USHORTINT:
        text.AppendFormat("B %d", static_cast<int>(byteAddress));
        break;
    case ES_WORD:
    case ES_INT:
    case ES_UINT:
        text.AppendFormat("W %d", static_cast<int>(byteAddress));
        break;
    case ES_DWORD:
    case ES_DOUBLEINT:
    case ES_UDOUBLEINT:
        text.AppendFormat("D %d", static_cast<int>(byteAddress));
        break;
    default:
        // Types without an address form get an empty address, but their type is still set below.
        text.Empty();
        break;
    }
    SetTypFromTypespec(typ);
    IOAdresse = text;
}

// ---------------------------------------------------------------------------
// Predicates.

int CSymbol::IsBasisESSymbol() const {
    VARTYPE vt = Symbolschluessel.vt;
    // A key variant that is empty, null or a VT_I2 marks a symbol that is not a basis symbol.
    return (vt != VT_EMPTY && vt != VT_NULL && vt != VT_I2) ? 1 : 0;
}

int CSymbol::IsSimpleType() const {
    // An empty class counts as simple, and so does Enum.
    return (Klasse.IsEmpty() || Klasse == "Simple" || Klasse == "Enum") ? 1 : 0;
}

int CSymbol::IsEnumType() const {
    return Klasse == "Enum" ? 1 : 0;
}

int CSymbol::IsProcessAbbildName() const {
    return (IsBasisESSymbol() && StartsWith(BasisESName, '%')) ? 1 : 0;
}

int CSymbol::IsProcessAbbild() const {
    // Either the basis name or the IO address starting with "%" is enough.
    return (IsBasisESSymbol() && (IsProcessAbbildName() || StartsWith(IOAdresse, '%'))) ? 1 : 0;
}

int CSymbol::IsPeripherie() const {
    return (IsBasisESSymbol() && StartsWith(IOAdresse, 'P')) ? 1 : 0;
}

namespace {

// The first character of the address proper: after the "%" of a
// process-image name, or after the "%" or "P" of an IO address.
char AddressDirection(const CString& basisName, bool processImageName, const CString& address) {
    // A process-image name such as "%QW4" gives 'Q'. Otherwise "PIB 3" and "%IB 3" give 'I' from
    // their second character, and "IB 3" gives 'I' from its first.
    if (processImageName)
        return basisName[1];
    if (StartsWith(address, '%') || StartsWith(address, 'P'))
        return address[1];
    return address[0];
}

} // namespace

int CSymbol::IsInput() const {
    if (!IsBasisESSymbol())
        return 0;
    char c = AddressDirection(BasisESName, IsProcessAbbildName() != 0, IOAdresse);
    // Lower-case letters count as well, since a basis name is not upper-cased.
    return (c == 'I' || c == 'i') ? 1 : 0;
}

int CSymbol::IsOutput() const {
    if (!IsBasisESSymbol())
        return 0;
    char c = AddressDirection(BasisESName, IsProcessAbbildName() != 0, IOAdresse);
    return (c == 'Q' || c == 'q') ? 1 : 0;
}

int CSymbol::IsWatchable() const {
    // Bit 0x01000000 of Zugriffsrechte must be set in addition to a simple basis symbol.
    return (IsBasisESSymbol() && IsSimpleType() && (Zugriffsrechte & 0x01000000)) ? 1 : 0;
}

int CSymbol::IsDriveable() const {
    if (!IsBasisESSymbol() || !IsSimpleType() || !(Zugriffsrechte & 0x02000000))
        return 0;
    // Inputs are never driveable, whatever their rights.
    if (IsInput())
        return 0;
    // ReadOnly is compared as text, so only exactly "1" blocks a peripheral output.
    if (IsOutput() && IsPeripherie() && ReadOnly == "1")
        return 0;
    return ObjectOfSymbolIsConsistent ? 1 : 0;
}

namespace {

// The strategy test shared by IsSubstituteable and IsStrategyCpuStop: an
// element of an array follows its array's strategy, a top-level variable
// its own.
bool HasStrategy(const CSymbol& symbol, const CSymbol* father, ESSubstStrategy wanted) {
    if (!symbol.IsBasisESSymbol() || !symbol.IsSimpleType())
        return false;
    // An array's strategy decides for its element regardless of the element's own setting.
    if (father && father->Get_Klasse() == "Array" && father->Get_ESSubstStrategy() == wanted)
        return true;
    // Otherwise only a root symbol uses its own strategy: "Motor.Drehzahl" under a non-array
    // father has the root "Motor" and answers false.
    return symbol.GetESNameRootSymbol() == symbol.Get_BasisESName() &&
           symbol.Get_ESSubstStrategy() == wanted;
}

} // namespace

int CSymbol::IsSubstituteable(CSymbol* father) const {
    return HasStrategy(*this, father, ES_SUBST_SUBSTVALUE) ? 1 : 0;
}

int CSymbol::IsStrategyCpuStop(CSymbol* father) const {
    return HasStrategy(*this, father, ES_SUBST_CPUSTOP) ? 1 : 0;
}
