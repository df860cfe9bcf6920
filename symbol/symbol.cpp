// The symbol record: static texts, construction, copy, comparison, plain
// accessors and access by attribute id.
#include "CSymbol.h"

#include "symbol_internal.h"

#include "zxtl/zxtoolax6.h"

#include <cstring>
#include <utility>

// ---------------------------------------------------------------------------
// Host-set texts. Empty until the host sets them, except the placeholders.

CString CSymbol::SYMBOLTYP_VOIDTYPE;
CString CSymbol::SYMBOLTYP_BOOL;
CString CSymbol::SYMBOLTYP_BYTE;
CString CSymbol::SYMBOLTYP_WORD;
CString CSymbol::SYMBOLTYP_DWORD;
CString CSymbol::SYMBOLTYP_LWORD;
CString CSymbol::SYMBOLTYP_SHORTINT;
CString CSymbol::SYMBOLTYP_INT;
CString CSymbol::SYMBOLTYP_DOUBLEINT;
CString CSymbol::SYMBOLTYP_LONGINT;
CString CSymbol::SYMBOLTYP_ULONGINT;
CString CSymbol::SYMBOLTYP_USHORTINT;
CString CSymbol::SYMBOLTYP_UINT;
CString CSymbol::SYMBOLTYP_UDOUBLEINT;
CString CSymbol::SYMBOLTYP_REAL;
CString CSymbol::SYMBOLTYP_LREAL;
CString CSymbol::SYMBOLTYP_SYSADDR;
CString CSymbol::SYMBOLTYP_MEMADDR;
CString CSymbol::SYMBOLTYP_ANY;
CString CSymbol::SYMBOLTYP_DATE;
CString CSymbol::SYMBOLTYP_TIME;
CString CSymbol::SYMBOLTYP_TOD;
CString CSymbol::SYMBOLTYP_DT;
CString CSymbol::SYMBOLTYP_STRING;
CString CSymbol::SYMBOLTYP_ALARMID;
CString CSymbol::COMBOBOX_BOOL_JA;
CString CSymbol::COMBOBOX_BOOL_NEIN;
// Set_SubstStrategy(CString) maps a text to a strategy by comparing it with these three texts, in
// this order.
CString CSymbol::COMBOBOX_STRATEGY_CPUSTOP;
CString CSymbol::COMBOBOX_STRATEGY_LASTVALUE;
CString CSymbol::COMBOBOX_STRATEGY_SUBSTVALUE;
CString CSymbol::COMBOBOX_STATUSFORMAT_BIN;
CString CSymbol::COMBOBOX_STATUSFORMAT_BOOL;
CString CSymbol::COMBOBOX_STATUSFORMAT_DEZ;
CString CSymbol::COMBOBOX_STATUSFORMAT_HEX;
CString CSymbol::COMBOBOX_STATUSFORMAT_TEXT;
CString CSymbol::ERROR_SETACTVAL("??????");
CString CSymbol::ERROR_GETACTVAL("???");

// Each generated setter assigns the text to the static member as given, without checks. The
// members are class-wide, so every CSymbol sees the change.
#define CSYMBOL_STATIC_SETTER(member)                                                              \
    void CSymbol::Set_##member(const CString& text) {                                              \
        member = text;                                                                             \
    }

CSYMBOL_STATIC_SETTER(SYMBOLTYP_VOIDTYPE)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_BOOL)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_BYTE)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_WORD)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_DWORD)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_LWORD)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_SHORTINT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_INT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_DOUBLEINT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_LONGINT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_ULONGINT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_USHORTINT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_UINT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_UDOUBLEINT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_REAL)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_LREAL)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_SYSADDR)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_MEMADDR)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_ANY)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_DATE)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_TIME)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_TOD)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_DT)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_STRING)
CSYMBOL_STATIC_SETTER(SYMBOLTYP_ALARMID)
CSYMBOL_STATIC_SETTER(COMBOBOX_BOOL_JA)
CSYMBOL_STATIC_SETTER(COMBOBOX_BOOL_NEIN)
CSYMBOL_STATIC_SETTER(COMBOBOX_STRATEGY_CPUSTOP)
CSYMBOL_STATIC_SETTER(COMBOBOX_STRATEGY_LASTVALUE)
CSYMBOL_STATIC_SETTER(COMBOBOX_STRATEGY_SUBSTVALUE)
CSYMBOL_STATIC_SETTER(COMBOBOX_STATUSFORMAT_BIN)
CSYMBOL_STATIC_SETTER(COMBOBOX_STATUSFORMAT_BOOL)
CSYMBOL_STATIC_SETTER(COMBOBOX_STATUSFORMAT_DEZ)
CSYMBOL_STATIC_SETTER(COMBOBOX_STATUSFORMAT_HEX)
CSYMBOL_STATIC_SETTER(COMBOBOX_STATUSFORMAT_TEXT)
CSYMBOL_STATIC_SETTER(ERROR_SETACTVAL)
CSYMBOL_STATIC_SETTER(ERROR_GETACTVAL)

#undef CSYMBOL_STATIC_SETTER

// ---------------------------------------------------------------------------
// Helpers shared by the symbol sources.

namespace symbol_detail {

// Gives GUID_NULL unless the text starts with '{' and a '}' appears within its first 38
// characters, the length of a braced GUID. Only the part up to that brace goes to
// winplat::ParseGuid, so trailing text is ignored. A failed parse also gives GUID_NULL.
GUID ParseObjectId(const CString& text) {
    std::string_view s = text.view();
    if (s.empty() || s.front() != '{')
        return GUID_NULL;
    std::size_t close = s.substr(0, 38).find('}');
    if (close == std::string_view::npos)
        return GUID_NULL;
    auto guid = winplat::ParseGuid(s.substr(0, close + 1));
    return guid ? *guid : GUID_NULL;
}

// Skips leading blanks and the controls from '\t' to '\r', takes one optional sign, then reads
// digits up to the first non-digit, so "12abc" yields 12 and true. When no digit follows, as for
// "" or "-", it returns false and leaves value untouched.
bool ReadDecimal32(std::string_view text, LONG& value) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    std::uint32_t v = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        v = v * 10u + static_cast<std::uint32_t>(text[i] - '0');
        digits = true;
    }
    if (!digits)
        return false;
    if (negative)
        v = 0u - v;
    value = static_cast<LONG>(v);
    return true;
}

} // namespace symbol_detail

// ---------------------------------------------------------------------------
// Construction and copy.

CSymbol::CSymbol() {
    // The key must be initialised before anything else touches it, because the destructor clears
    // it unconditionally.
    VariantInit(&Symbolschluessel);
    init();
}

CSymbol::CSymbol(VARIANT* key) {
    VariantInit(&Symbolschluessel);
    init();
    // A null key leaves the key VT_EMPTY, as VariantInit set it. Otherwise the caller's VARIANT is
    // copied in, and the caller keeps its own.
    if (key)
        VariantCopy(&Symbolschluessel, key);
}

CSymbol::CSymbol(const CSymbol& other) {
    // Initialising first gives VariantCopy in copyFrom a valid, empty destination.
    VariantInit(&Symbolschluessel);
    copyFrom(other);
}

CSymbol::CSymbol(CSymbol&& other) noexcept
    : BasisESName(std::move(other.BasisESName)),
      StrukturierterName(std::move(other.StrukturierterName)), GridName(std::move(other.GridName)),
      Bezeichnung(std::move(other.Bezeichnung)), Typ(std::move(other.Typ)),
      UserKommentar(std::move(other.UserKommentar)), Anfangswert(std::move(other.Anfangswert)),
      Klasse(std::move(other.Klasse)), IOAdresse(std::move(other.IOAdresse)),
      Einheit(std::move(other.Einheit)), Steuerwert(std::move(other.Steuerwert)),
      Statusformat(std::move(other.Statusformat)), Statuswert(std::move(other.Statuswert)),
      ObjektReferenz(std::move(other.ObjektReferenz)), ObjektID(std::move(other.ObjektID)),
      TypID(std::move(other.TypID)), Attribut13(std::move(other.Attribut13)),
      Expanded(std::move(other.Expanded)), InOutTyp(std::move(other.InOutTyp)),
      Defaultwert(std::move(other.Defaultwert)), Zusatzwert1(std::move(other.Zusatzwert1)),
      Zusatzwert2(std::move(other.Zusatzwert2)), TypName(std::move(other.TypName)),
      Beobachten_JaNein(std::move(other.Beobachten_JaNein)),
      Steuern_JaNein(std::move(other.Steuern_JaNein)), Enum(std::move(other.Enum)),
      Laenge(std::move(other.Laenge)), Vater(std::move(other.Vater)),
      sichtbar(std::move(other.sichtbar)), BitmapString(std::move(other.BitmapString)),
      ErsatzwertStrategie(std::move(other.ErsatzwertStrategie)), Retain(std::move(other.Retain)),
      ReadOnly(std::move(other.ReadOnly)), Attribut9(std::move(other.Attribut9)),
      SichtbarFlag(other.SichtbarFlag), Refresh(other.Refresh), Hilfswert(other.Hilfswert),
      Zugriffsrechte(other.Zugriffsrechte), EnumMap(std::move(other.EnumMap)),
      ObjectOfSymbolIsConsistent(other.ObjectOfSymbolIsConsistent) {
    // The key's bits move over; the source keeps nothing to free.
    std::memcpy(static_cast<void*>(&Symbolschluessel), &other.Symbolschluessel, sizeof(VARIANT));
    // Without this, both records would hold the same VARIANT contents and both destructors would
    // clear them.
    VariantInit(&other.Symbolschluessel);
    // Leave the source a valid, freshly initialised record.
    other.EnumMap.RemoveAll();
    // Puts back the defaults a new record gets, such as Klasse "Simple" and ReadOnly "0" with its
    // access-rights value.
    other.init();
}

CSymbol& CSymbol::operator=(const CSymbol& other) {
    // Self-assignment is skipped, so copyFrom never copies the key VARIANT onto itself.
    if (this != &other)
        copyFrom(other);
    return *this;
}

CSymbol::~CSymbol() {
    // Frees whatever the key holds. A moved-from record's key was reset to empty, so it frees
    // nothing.
    VariantClear(&Symbolschluessel);
}

// Set_ReadOnly(false) is used, rather than assigning ReadOnly directly, so that the ReadOnly text
// "0" and Zugriffsrechte 0x03000000 are set together.
void CSymbol::init() {
    Klasse = "Simple";
    Expanded = "NEIN";
    Set_ReadOnly(false);
    Laenge = "1";
    sichtbar = "JA";
    Hilfswert = 0;
    SichtbarFlag = 1;
    Refresh = 1;
    Retain = "0";
    ObjectOfSymbolIsConsistent = true;
}

// Copies every stored text and flag, but derives SichtbarFlag and EnumMap afresh instead of
// copying them. SichtbarFlag becomes 1 only for sichtbar "JA", so a source given 2 by
// Set_Sichtbar(2) yields 1 in the copy.
void CSymbol::copyFrom(const CSymbol& o) {
    BasisESName = o.BasisESName;
    StrukturierterName = o.StrukturierterName;
    GridName = o.GridName;
    Bezeichnung = o.Bezeichnung;
    Typ = o.Typ;
    UserKommentar = o.UserKommentar;
    Anfangswert = o.Anfangswert;
    Klasse = o.Klasse;
    IOAdresse = o.IOAdresse;
    Einheit = o.Einheit;
    Steuerwert = o.Steuerwert;
    Statusformat = o.Statusformat;
    Statuswert = o.Statuswert;
    ObjektReferenz = o.ObjektReferenz;
    ObjektID = o.ObjektID;
    TypID = o.TypID;
    Attribut13 = o.Attribut13;
    Expanded = o.Expanded;
    InOutTyp = o.InOutTyp;
    Defaultwert = o.Defaultwert;
    Zusatzwert1 = o.Zusatzwert1;
    Zusatzwert2 = o.Zusatzwert2;
    TypName = o.TypName;
    Beobachten_JaNein = o.Beobachten_JaNein;
    Steuern_JaNein = o.Steuern_JaNein;
    Enum = o.Enum;
    Laenge = o.Laenge;
    Vater = o.Vater;
    sichtbar = o.sichtbar;
    BitmapString = o.BitmapString;
    ErsatzwertStrategie = o.ErsatzwertStrategie;
    Retain = o.Retain;
    ReadOnly = o.ReadOnly;
    Attribut9 = o.Attribut9;
    Refresh = o.Refresh;
    Hilfswert = o.Hilfswert;
    Zugriffsrechte = o.Zugriffsrechte;
    ObjectOfSymbolIsConsistent = o.ObjectOfSymbolIsConsistent;
    VariantCopy(&Symbolschluessel, &o.Symbolschluessel);

    // The derived members follow the copied texts, not the source's state.
    SichtbarFlag = (sichtbar == "JA") ? 1 : 0;
    // The map is emptied first, so a record with no Enum text ends with an empty map instead of
    // keeping its old entries.
    EnumMap.RemoveAll();
    if (!Enum.IsEmpty())
        Set_Enum(Enum);
    // The address is passed back through Set_IOAdresse with false as its second argument, where
    // Update_Attribut passes true.
    if (!IOAdresse.IsEmpty())
        Set_IOAdresse(IOAdresse, false);
}

// ---------------------------------------------------------------------------
// Identity and comparison.

int CSymbol::operator==(const CSymbol& other) const {
    // Equality is identity only: two records are equal when ObjektID and BasisESName match,
    // whatever their other attributes are. The result is 1 or 0.
    return (ObjektID == other.ObjektID && BasisESName == other.BasisESName) ? 1 : 0;
}

int CSymbol::operator!=(const CSymbol& other) const {
    return (*this == other) ? 0 : 1;
}

// Compares the attributes a user edits, not identity. Beyond the seven fields tested here,
// UserKommentar counts only when ZXTL_EnvironmentPlatform() returns true.
bool CSymbol::EqualSymbols(CSymbol& other) {
    if (Retain != other.Retain || Anfangswert != other.Anfangswert || GridName != other.GridName ||
        IOAdresse != other.IOAdresse || ReadOnly != other.ReadOnly ||
        Attribut9 != other.Attribut9 || ErsatzwertStrategie != other.ErsatzwertStrategie)
        return false;
    // The platform look shows the user comment in the grid as well.
    if (ZXTL_EnvironmentPlatform())
        return UserKommentar == other.UserKommentar;
    return true;
}

// Orders GUIDs by their 16 bytes, taken as four 4-byte groups, each read with its last byte most
// significant and compared group by group. Example: if a starts 01 00 00 00 and b starts 00 01 00
// 00, then u = 1 and v = 0x100, so a < b.
bool operator<(const GUID& a, const GUID& b) {
    unsigned char x[16];
    unsigned char y[16];
    std::memcpy(x, &a, 16);
    std::memcpy(y, &b, 16);
    for (int word = 0; word < 4; ++word) {
        std::uint32_t u = 0;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) {
            u = (u << 8) | x[word * 4 + i];
            v = (v << 8) | y[word * 4 + i];
        }
        if (u != v)
            return u < v;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Setters with a rule of their own.

void CSymbol::Set_Steuern(bool controlled) {
    // Stored as "1" or "0", the text GetAttributByID(17) hands back.
    Steuern_JaNein = controlled ? "1" : "0";
}

void CSymbol::Set_Sichtbar(int v) {
    // The text is "JA" for any nonzero v, but SichtbarFlag keeps v itself. Set_Sichtbar(2)
    // therefore stores 2, while a copy of the record gets 1.
    sichtbar = v != 0 ? "JA" : "NEIN";
    SichtbarFlag = v;
}

void CSymbol::Set_SubstStrategy(ESSubstStrategy strategy) {
    // The strategy is stored as the enum's decimal number, not as a combo box text.
    ErsatzwertStrategie.Format("%d", static_cast<int>(strategy));
}

void CSymbol::Set_SubstStrategy(CString text) {
    // A text equal to none of the three strategy texts falls back to ES_SUBST_CPUSTOP.
    ESSubstStrategy s = ES_SUBST_CPUSTOP;
    if (text == COMBOBOX_STRATEGY_CPUSTOP)
        s = ES_SUBST_CPUSTOP;
    else if (text == COMBOBOX_STRATEGY_LASTVALUE)
        s = ES_SUBST_LASTVALUE;
    else if (text == COMBOBOX_STRATEGY_SUBSTVALUE)
        s = ES_SUBST_SUBSTVALUE;
    Set_SubstStrategy(s);
}

// Keeps the access-rights value and the ReadOnly text in step. Update_Attribut with id 4 changes
// only the text.
void CSymbol::Set_ReadOnly(bool readOnly) {
    if (readOnly) {
        Zugriffsrechte = 0x01000000;
        ReadOnly = "1";
    } else {
        Zugriffsrechte = 0x03000000;
        ReadOnly = "0";
    }
}

void CSymbol::Set_Refresh(bool refresh) {
    Refresh = refresh ? 1 : 0;
}

// Answers 1 for every text; the argument is not read.
int CSymbol::Is_StatusPossible(CString) {
    return 1;
}

// ---------------------------------------------------------------------------
// Access by attribute id.

void CSymbol::Update_Attribut(int id, const CString& text) {
    // The ids match GetAttributByID. Ids 3 and 5 go through Set_IOAdresse and Set_Typ, so any
    // state those setters derive follows; the rest are stored as given.
    switch (id) {
    case -1:
        // Only the exact text "true" marks the record consistent. Any other text, including
        // "TRUE", clears the flag.
        ObjectOfSymbolIsConsistent = (text == "true");
        break;
    case 2:
        Bezeichnung = text;
        break;
    case 3:
        Set_IOAdresse(text, true);
        break;
    case 4:
        ReadOnly = text; // the access rights stay as they are
        break;
    case 5:
        Set_Typ(text);
        break;
    case 6:
        Retain = text;
        break;
    case 9:
        Attribut9 = text;
        break;
    case 11:
        Anfangswert = text;
        break;
    case 12:
        Einheit = text;
        break;
    case 13:
        Attribut13 = text;
        break;
    case 14:
        Beobachten_JaNein = text;
        break;
    case 15:
        Statuswert = text;
        break;
    case 16:
        Statusformat = text;
        break;
    case 17:
        Steuern_JaNein = text;
        break;
    case 18:
        Steuerwert = text;
        break;
    case 19:
        UserKommentar = text;
        break;
    default: // 1 and 8 are read-only, the others unknown
        break;
    }
}

// Returns the stored text for each id listed below. Any other id gives an empty CString, so an
// unknown id looks the same as an empty attribute.
CString CSymbol::GetAttributByID(int id) {
    switch (id) {
    case -1:
        // The flag comes back as "true" or "false", the same text that case -1 of Update_Attribut
        // reads.
        return ObjectOfSymbolIsConsistent ? "true" : "false";
    case 1:
        return BasisESName;
    case 2:
        return Bezeichnung;
    case 3:
        return IOAdresse;
    case 4:
        return ReadOnly;
    case 5:
        return Typ;
    case 6:
        return Retain;
    case 8:
        return Laenge;
    case 9:
        return Attribut9;
    case 11:
        return Anfangswert;
    case 12:
        return Einheit;
    case 13:
        return Attribut13;
    case 14:
        return Beobachten_JaNein;
    case 15:
        return Statuswert;
    case 16:
        return Statusformat;
    case 17:
        return Steuern_JaNein;
    case 18:
        return Steuerwert;
    case 19:
        return UserKommentar;
    default:
        return CString();
    }
}
