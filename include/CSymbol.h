// CSymbol: the record the engineering tool keeps for one controller variable
// (a "symbol") as the symbol data server reports it.
//
// A symbol is a flat set of 8-bit text attributes with German names, a few
// numeric flags, the key under which the server knows it, and a map of
// enumeration values. Hosts hold symbols by value in arrays, copy, compare
// and display them in a grid; a structured variable is shown as one record
// per element, linked by names (see the hierarchy operations below).
//
// Lists of symbols travel as one text, the result string: one record per
// symbol, 32 attribute texts each followed by "\v" (0x0B), the record ended
// by "\r" (0x0D). Add writes a record, Read reads one,
// FillSymbolList_FromResultString reads a whole list.
//
// Language-dependent words (type names, the two BOOL names, strategy and
// status-format names) are never built into the record: the host sets them
// once through the static setters (Set_SYMBOLTYP_BOOL and so on). They start
// empty, except the two error placeholders.
//
// Texts are compared exactly: byte-wise and case-sensitive.
#pragma once

#include "ESTypes.h"
#include "IEKMSymboldatenserver.h"

#include "winplat/collections.h"
#include "winplat/cstring.h"
#include "winplat/guid.h"
#include "winplat/oleauto.h"
#include "winplat/types.h"

class CSymbol {
public:
    // ---------------------------------------------------------------------
    // Host-set static texts. Each has a setter named Set_ + the member name.

    // Type texts, one per ESTypeSpec code that has a text.
    static CString SYMBOLTYP_VOIDTYPE;
    static CString SYMBOLTYP_BOOL;
    static CString SYMBOLTYP_BYTE;
    static CString SYMBOLTYP_WORD;
    static CString SYMBOLTYP_DWORD;
    static CString SYMBOLTYP_LWORD;
    static CString SYMBOLTYP_SHORTINT;
    static CString SYMBOLTYP_INT;
    static CString SYMBOLTYP_DOUBLEINT;
    static CString SYMBOLTYP_LONGINT;
    static CString SYMBOLTYP_ULONGINT;
    static CString SYMBOLTYP_USHORTINT;
    static CString SYMBOLTYP_UINT;
    static CString SYMBOLTYP_UDOUBLEINT;
    static CString SYMBOLTYP_REAL;
    static CString SYMBOLTYP_LREAL;
    static CString SYMBOLTYP_SYSADDR;
    static CString SYMBOLTYP_MEMADDR;
    static CString SYMBOLTYP_ANY;
    static CString SYMBOLTYP_DATE;
    static CString SYMBOLTYP_TIME;
    static CString SYMBOLTYP_TOD;
    static CString SYMBOLTYP_DT;
    static CString SYMBOLTYP_STRING;
    static CString SYMBOLTYP_ALARMID;
    // The two names of a BOOL value (1 and 0).
    static CString COMBOBOX_BOOL_JA;
    static CString COMBOBOX_BOOL_NEIN;
    // The three substitute-value strategies (ESSubstStrategy 0, 1, 2).
    static CString COMBOBOX_STRATEGY_CPUSTOP;
    static CString COMBOBOX_STRATEGY_LASTVALUE;
    static CString COMBOBOX_STRATEGY_SUBSTVALUE;
    // The five status formats in which a value is shown.
    static CString COMBOBOX_STATUSFORMAT_BIN;
    static CString COMBOBOX_STATUSFORMAT_BOOL;
    static CString COMBOBOX_STATUSFORMAT_DEZ;
    static CString COMBOBOX_STATUSFORMAT_HEX;
    static CString COMBOBOX_STATUSFORMAT_TEXT;
    // Placeholders shown when a value cannot be converted; "??????" and
    // "???" until the host sets others.
    static CString ERROR_SETACTVAL;
    static CString ERROR_GETACTVAL;

    static void Set_SYMBOLTYP_VOIDTYPE(const CString& text);
    static void Set_SYMBOLTYP_BOOL(const CString& text);
    static void Set_SYMBOLTYP_BYTE(const CString& text);
    static void Set_SYMBOLTYP_WORD(const CString& text);
    static void Set_SYMBOLTYP_DWORD(const CString& text);
    static void Set_SYMBOLTYP_LWORD(const CString& text);
    static void Set_SYMBOLTYP_SHORTINT(const CString& text);
    static void Set_SYMBOLTYP_INT(const CString& text);
    static void Set_SYMBOLTYP_DOUBLEINT(const CString& text);
    static void Set_SYMBOLTYP_LONGINT(const CString& text);
    static void Set_SYMBOLTYP_ULONGINT(const CString& text);
    static void Set_SYMBOLTYP_USHORTINT(const CString& text);
    static void Set_SYMBOLTYP_UINT(const CString& text);
    static void Set_SYMBOLTYP_UDOUBLEINT(const CString& text);
    static void Set_SYMBOLTYP_REAL(const CString& text);
    static void Set_SYMBOLTYP_LREAL(const CString& text);
    static void Set_SYMBOLTYP_SYSADDR(const CString& text);
    static void Set_SYMBOLTYP_MEMADDR(const CString& text);
    static void Set_SYMBOLTYP_ANY(const CString& text);
    static void Set_SYMBOLTYP_DATE(const CString& text);
    static void Set_SYMBOLTYP_TIME(const CString& text);
    static void Set_SYMBOLTYP_TOD(const CString& text);
    static void Set_SYMBOLTYP_DT(const CString& text);
    static void Set_SYMBOLTYP_STRING(const CString& text);
    static void Set_SYMBOLTYP_ALARMID(const CString& text);
    static void Set_COMBOBOX_BOOL_JA(const CString& text);
    static void Set_COMBOBOX_BOOL_NEIN(const CString& text);
    static void Set_COMBOBOX_STRATEGY_CPUSTOP(const CString& text);
    static void Set_COMBOBOX_STRATEGY_LASTVALUE(const CString& text);
    static void Set_COMBOBOX_STRATEGY_SUBSTVALUE(const CString& text);
    static void Set_COMBOBOX_STATUSFORMAT_BIN(const CString& text);
    static void Set_COMBOBOX_STATUSFORMAT_BOOL(const CString& text);
    static void Set_COMBOBOX_STATUSFORMAT_DEZ(const CString& text);
    static void Set_COMBOBOX_STATUSFORMAT_HEX(const CString& text);
    static void Set_COMBOBOX_STATUSFORMAT_TEXT(const CString& text);
    static void Set_ERROR_SETACTVAL(const CString& text);
    static void Set_ERROR_GETACTVAL(const CString& text);

    // ---------------------------------------------------------------------
    // Construction, copy and identity.

    CSymbol();
    // As the default constructor, then the key becomes a copy of *key (a
    // null pointer leaves the key empty).
    explicit CSymbol(VARIANT* key);
    // A deep copy. The enumeration map is rebuilt from the Enum text, an IO
    // address is stored in upper case, and the visibility number is
    // recomputed from the visibility text; so a copy may differ from its
    // source in these three derived members.
    CSymbol(const CSymbol& other);
    // Takes the members over as they stand (what a growing array does when
    // it relocates its elements); the source is left default-constructed.
    CSymbol(CSymbol&& other) noexcept;
    // The target ends in the state of a copy constructed from the source.
    CSymbol& operator=(const CSymbol& other);
    ~CSymbol();

    // Same symbol: equal object id and equal name at the server (1), else 0.
    int operator==(const CSymbol& other) const;
    int operator!=(const CSymbol& other) const;
    // Same displayed content: value, grid name, address, flags and strategy,
    // and in the tool's platform environment the user comment as well.
    bool EqualSymbols(CSymbol& other);

    // ---------------------------------------------------------------------
    // Plain accessors.

    CString Get_BasisESName() const { return BasisESName; }
    void Set_BasisESName(const CString& text) { BasisESName = text; }
    CString Get_StrukturierterName() const { return StrukturierterName; }
    void Set_StrukturierterName(const CString& text) { StrukturierterName = text; }
    CString Get_GridName() const { return GridName; }
    void Set_GridName(const CString& text) { GridName = text; }
    CString Get_Bezeichnung() const { return Bezeichnung; }
    CString Get_Typ() const { return Typ; }
    CString Get_UserKommentar() const { return UserKommentar; }
    CString Get_Wert() const { return Anfangswert; }
    void Set_AnfangsWert(const CString& text) { Anfangswert = text; }
    CString Get_Klasse() const { return Klasse; }
    CString Get_IOAdresse() const { return IOAdresse; }
    CString Get_Einheit() const { return Einheit; }
    CString Get_Steuerwert() const { return Steuerwert; }
    CString Get_Statusformat() const { return Statusformat; }
    void Set_Statusformat(const CString& text) { Statusformat = text; }
    CString Get_Statuswert() const { return Statuswert; }
    void Set_StatusWert(const CString& text) { Statuswert = text; }
    CString Get_Objektreferenz() const { return ObjektReferenz; }
    CString Get_ObjektID() const { return ObjektID; }
    void SetObjectID(const CString& text) { ObjektID = text; }
    CString Get_TypID() const { return TypID; }
    CString Get_InOutTyp() const { return InOutTyp; }
    CString Get_WirdBeobachtet() const { return Beobachten_JaNein; }
    CString Get_WirdGesteuert() const { return Steuern_JaNein; }
    // "1" for true, "0" for false.
    void Set_Steuern(bool controlled);
    CString Get_Enum() const { return Enum; }
    CString Get_Laenge() const { return Laenge; }
    CString Get_Vater() const { return Vater; }
    // The visibility number; Set_Sichtbar stores v as it is and the text
    // "JA" for v != 0, "NEIN" otherwise.
    int Get_sichtbar() const { return SichtbarFlag; }
    void Set_Sichtbar(int v);
    CString Get_BitmapString() const { return BitmapString; }
    void Set_BitmapString(const CString& text) { BitmapString = text; }
    // The strategy as stored (decimal text of an ESSubstStrategy).
    CString Get_ErsatzwertStrategie() const { return ErsatzwertStrategie; }
    void Set_SubstStrategy(ESSubstStrategy strategy);
    // Maps a strategy display text to its code: CPUSTOP 0, LASTVALUE 1,
    // SUBSTVALUE 2 (tried in that order), anything else 0.
    void Set_SubstStrategy(CString text);
    CString Get_Retain() const { return Retain; }
    // true: read access only ("1"); false: read and write ("0").
    void Set_ReadOnly(bool readOnly);
    void Set_Refresh(bool refresh);
    bool Get_ObjectOfSymbolIsConsistent() const { return ObjectOfSymbolIsConsistent; }
    void Set_ObjectOfSymbolIsConsistent(bool consistent) {
        ObjectOfSymbolIsConsistent = consistent;
    }

    // Access by attribute id: -1 consistency flag ("true"/"false"),
    // 1 BasisESName, 2 Bezeichnung, 3 IOAdresse, 4 ReadOnly, 5 Typ, 6 Retain,
    // 8 Laenge, 9 Attribut9, 11 Anfangswert, 12 Einheit, 13 Attribut13,
    // 14 Beobachten_JaNein, 15 Statuswert, 16 Statusformat,
    // 17 Steuern_JaNein, 18 Steuerwert, 19 UserKommentar. Ids 1 and 8 can
    // only be read; id 3 goes through Set_IOAdresse(text, true) and id 5
    // through Set_Typ. Other ids read empty and are ignored.
    void Update_Attribut(int id, const CString& text);
    CString GetAttributByID(int id);

    // Whether a status can be shown for a type text: always 1.
    static int Is_StatusPossible(CString typ);

    // ---------------------------------------------------------------------
    // Elementary types and symbol classes.

    // The host-set text of a type code; empty for a code without text.
    static CString Get_TypeText(ESTypeSpec spec);
    // The code whose text equals `typ`; ES_ANY when none does.
    static ESTypeSpec Get_ESTypeSpec(const CString& typ);
    // The code of a class text; ES_CLASS_ANYCLASS for any other text.
    static ESSymClass Get_ESSymClass(const CString& klasse);
    // The memory size of a type, asked of the type information component
    // (created for this call and released before it returns): its size on
    // success, -1 when the call fails or reports a status, 1 when the
    // component cannot be created.
    static LONG GetMemSizeForType(GUID type, ESTypeSpec spec);
    // The text read as a decimal number, without range check.
    static ESSubstStrategy Get_ESSubstStrategy(const CString& text);
    // This symbol's strategy: 1 and 2 as stored, anything else 0.
    ESSubstStrategy Get_ESSubstStrategy() const;
    // The host's text of this symbol's strategy.
    CString Get_TextSubstStrategy() const;
    // The name of the top-level variable of a base symbol (the name up to
    // its first "." or "["); empty for a symbol that is not a base symbol.
    CString GetESNameRootSymbol() const;

    // Sets the type text. A new type clears the status format and the value;
    // BOOL brings its two-value enumeration, any other type clears the
    // enumeration unless the symbol is of class "Enum".
    void Set_Typ(const CString& typ);
    // Sets the enumeration text (lines "name(value)\n") and rebuilds the
    // map value -> name from it. A line whose value is not a number adds
    // no entry.
    void Set_Enum(const CString& text);
    // Sets the IO address text (stored in upper case when it has two or
    // more characters); with `deriveType` a "Simple" symbol takes its type
    // from the address's width letter (B, W, D, else BOOL).
    void Set_IOAdresse(CString text, bool deriveType);
    // Builds the address text from its parts and sets the type: flags 0x100
    // gives the prefix "P", 0x200 "%"; (flags & 0xFC000) == 0x4000 an input
    // "I", else an output "Q".
    void Set_IOAdresse(ESTypeSpec typ, short byteAddress, short bitCode, ULONG flags);

    // Predicates, 0 or 1.
    int IsBasisESSymbol() const;
    int IsSimpleType() const;
    int IsEnumType() const;
    int IsProcessAbbildName() const;
    int IsProcessAbbild() const;
    int IsPeripherie() const;
    int IsInput() const;
    int IsOutput() const;
    int IsWatchable() const;
    int IsDriveable() const;
    int IsSubstituteable(CSymbol* father) const;
    int IsStrategyCpuStop(CSymbol* father) const;

    // ---------------------------------------------------------------------
    // Result strings.

    // Reads the attribute text that starts at `pos` up to the next "\v" (or,
    // when no "\v" follows anywhere, the next ";"); returns the position
    // after the separator. Without a separator `dest` is unchanged and the
    // result is 0x7FFFFFFF.
    static int ReadNextAttribut(CString& dest, const CString& text, int& pos);
    // Reads the record that starts at `pos`; leaves `pos` at the start of
    // the next record, or at 0x7FFFFFFF when there is none. Attributes the
    // text does not supply keep their values. Each call looks for the next
    // "\v" once; in a text with no "\v" left that is a scan to its end, so
    // a whole list is best read with FillSymbolList_FromResultString, which
    // reads all records in one pass.
    void Read(const CString& text, int& pos);
    // Appends this symbol's record.
    void Add(CString& out);
    // As Add; for an array (Laenge > 1) with a server, the value attribute of
    // the record carries the values of all elements, each followed by "-".
    void AddComplete(CString& out, IEKMSymboldatenserver* server, ULONG arg);
    // The value text of element `index` (from 0) of such an element list;
    // empty when the list has fewer elements.
    static CString GetValueFromString(CString list, int index);
    // Appends one symbol per record of a 16-bit result string (converted to
    // the ANSI code page first) to `list`. A null text adds nothing.
    static void FillSymbolList_FromResultString(unsigned short* text,
                                                CArray<CSymbol, CSymbol&>& list);
    static void FillSymbolList_FromResultString(const char16_t* text,
                                                CArray<CSymbol, CSymbol&>& list);
    // The same for a result string that is already 8-bit text.
    static void FillSymbolList_FromResultString(const CString& text,
                                                CArray<CSymbol, CSymbol&>& list);
    // Fills the symbol from the server's descriptor of a base symbol.
    void FillFromBasisES(const CString& objectId, IEKMSymboldatenserver* server, ESSymDsc& desc);

    // ---------------------------------------------------------------------
    // Hierarchy of structured variables, 0 or 1.

    int IsChild() const;
    int IsExpanded() const;
    int IsBrother(const CSymbol& other) const;
    int IsParent(const CSymbol& other) const;
    int IsNachkomme(const CSymbol& other) const;

    // Value formatting and status formats, value syntax checks and the XML
    // form of symbols are members of this class as well; they are declared
    // with their implementations.

    // ---------------------------------------------------------------------
    // Value formatting and status formats.
    //
    // A value travels as decimal text; it is shown and typed in one of five
    // status formats, named by the host's texts COMBOBOX_STATUSFORMAT_BIN,
    // _DEZ, _HEX, _TEXT and _BOOL and compared with them exactly. Binary and
    // hexadecimal texts carry the digits of the type's width: 8 bits for
    // BOOL, BYTE, SHORTINT, USHORTINT; 16 for WORD, INT, UINT; 32 for DWORD,
    // DOUBLEINT, UDOUBLEINT; other types are written without cutting or
    // padding. Numbers are read as 32-bit integers (white space, one sign,
    // decimal digits modulo 2^32 up to the first other character). A value
    // equal to ERROR_SETACTVAL or ERROR_GETACTVAL, or empty, passes the two
    // entry points unchanged. Nothing here changes the symbol.

    // Decimal value -> text in `format`: BIN and HEX digits, the enumeration
    // text for TEXT and BOOL (BOOL takes every non-zero number as 1); any
    // other format returns the value as it is.
    CString GetFormatedValue(const CString& value, const CString& format);
    // Text in `format` -> decimal value, the reverse of GetFormatedValue.
    CString GetDecimalValue(const CString& value, const CString& format);
    // Decimal -> hexadecimal (radix 16, lower case) or binary (radix 2)
    // digits of the value as an unsigned 32-bit number, keeping the type's
    // low-order digits and padded with '0' to its width: -1 of a SHORTINT is
    // "ff", 300 of a BYTE "2c". Another radix (2 to 36; others count as 10)
    // gives the plain digits.
    CString GetHEXBINFormat(const CString& value, int radix);
    // Hexadecimal (radix 16, "0x" allowed) or binary (radix 2) digits ->
    // decimal, narrowed to the type: unsigned types keep their low 8, 16 or
    // 32 bits (a number above 2^32 - 1 reads as 2^32 - 1), signed types read
    // the digits modulo 2^32 and take their low bits as signed ("ffffffff"
    // is -1 for a DOUBLEINT, "ff" -1 for a SHORTINT). Other types return the
    // text unchanged; a text of 100 characters or more gives the empty text.
    CString GetDEZFormat(const CString& value, int radix);
    // Decimal -> the enumeration's text of the number (a value without
    // digits looks up -1; in BOOL every non-zero number looks up 1); empty
    // when the enumeration has no such number.
    CString GetTEXTFormat(const CString& value, const CString& format) const;
    // Enumeration text (exact) -> its number in signed decimal; empty when
    // no entry has that text.
    CString GetDecimalValueFromTEXT(const CString& text);
    // Narrows a value given in `format` to the type's width and returns it
    // in the same format: a cast wraps, it never clips (300 -> 44 for a BYTE,
    // 200 -> -56 for a SHORTINT, -1 -> 65535 for a UINT). TEXT and BOOL
    // values stay as they are, and so does every value of a type that is not
    // an integer of 8, 16 or 32 bits (BOOL, the 64-bit types, reals, ...).
    CString CastValue(CString value, const CString& format);
    // The formats the symbol offers, each followed by "\n": "Enum" symbols
    // TEXT; "Simple" BOOL symbols BOOL; integers and VOID BIN, DEZ, HEX;
    // REAL and LREAL DEZ; everything else (and a "Simple" symbol without a
    // type) none.
    CString GetStatusformats() const;
    // The format a value is first shown in: TEXT, BOOL, HEX for BYTE, WORD,
    // DWORD, LWORD, DEZ for the other integers, VOID and reals; empty where
    // no format is offered.
    CString GetDefaultStatusformat();
    // The enumeration's values in ascending numeric order, each in `format`
    // (BIN and HEX with the type's width, DEZ signed, TEXT and BOOL the
    // names) and followed by "\n"; empty for a symbol without Enum text or
    // an unknown format.
    CString GetChoiceList(const CString& format);

    // ---------------------------------------------------------------------
    // Value syntax checks.

    // Whether `value`, typed in `format`, is acceptable for the symbol's
    // type: 1 valid, 0 invalid. Without a type nothing is valid; an empty
    // value always is; TEXT and BOOL input is chosen from a list and always
    // valid. BIN and HEX input may hold only their digits, at most the
    // type's width (types without a width have no limit). DEZ input must be
    // one decimal number of the type (32-bit limits for the 64-bit types;
    // BOOL and the non-numeric types are never entered in decimal). In any
    // other format a TIME value must be a duration T#...d...h...m...s...ms
    // of at most 49d17h2m47s295ms that the host's date/time checker accepts
    // as well; DATE, TOD and DT values must satisfy the checker; a STRING
    // value must not be longer than the maximum length `server` reports for
    // the symbol. A checker or server that cannot answer lets the value
    // pass; `server` may be null.
    int CheckValueSyntax(const CString& value, const CString& format,
                         IEKMSymboldatenserver* server);

protected:
    // Whether `format` occurs in the list of GetStatusformats, as a plain
    // substring: the empty format and a part of a name count as offered.
    bool IsValidStatusFormat(const CString& format) const;
    // Asks the host's type information component (created for this call and
    // released before it returns) whether `value` is a date or time
    // literal; true as well when there is no such component.
    bool isValidDateTime(CString value);
    // Whether `value` is a duration literal within 32-bit milliseconds (the
    // rules are with the implementation).
    bool isValidTime(CString value);

public:
    // ---------------------------------------------------------------------
    // XML form of symbols.
    //
    // A flat fragment of 8-bit text in the ANSI code page, with no
    // declaration, root element, line breaks or indentation: one "Symbol"
    // element per record, holding one child element per non-empty attribute
    // in this order: BasisESName, StrukturierterName, GridName, Bezeichnung,
    // Typ, UserKommentar, Anfangswert, Klasse, IOAdresse, Einheit,
    // Steuerwert, Statusformat, Statuswert, ObjektReferenz, ObjektID, TypID,
    // Expanded, InOutTyp, Defaultwert, TypName, Beobachten_JaNein,
    // Steuern_JaNein, Laenge, Vater, sichtbar, enum (the Enum text).
    //
    // Values are written byte for byte, except that "&" and "<" become
    // "&amp;" and "&lt;", and the ">" of a "]]>" becomes "&gt;"; the user
    // comment is written in CDATA, a "]]>" inside it split across two
    // sections. An XML parser told the code page reads every value back
    // exactly, with two exceptions: bytes that XML 1.0 cannot carry (zero,
    // the control characters other than tab, line feed and carriage return,
    // and bytes the code page leaves undefined) are written as they are and
    // make the fragment unreadable; and the parser's line-end handling reads
    // a carriage return, or one followed by a line feed, as a line feed.

    // Appends the element `name` holding `value`, in CDATA when `cdata`;
    // nothing when `value` is empty.
    static void Encode(const CString& name, const CString& value, CString& out, bool cdata);
    // Replaces `xml` with the elements of all records of `resultString`, each
    // record read into a fresh symbol. When the text cannot be allocated, the
    // failure is reported and `xml` is left empty.
    static void XMLEncode(CString& resultString, CString& xml);
    // Sets the attribute whose element is named `name` (compared exactly) to
    // `value` converted to the ANSI code page, as plain text: nothing is
    // derived from it (no enumeration map, visibility number, type or address
    // handling). Any other name, and a null name, changes nothing; a null
    // value is the empty text.
    void SetXMLElem(const unsigned short* name, const unsigned short* value);
    void SetXMLElem(const char16_t* name, const char16_t* value);

private:
    // One element of the XML form: its name, the attribute it carries, and
    // whether the value is wrapped in CDATA.
    struct XmlElement {
        const char* name;
        CString CSymbol::*member;
        bool cdata;
    };
    // The elements in the order they are written.
    static const XmlElement kXmlElements[26];

protected:
    // The part of `name` after its last "."; `name` when it has none.
    CString MakeGridName(CString name);
    // `name` with a "." inserted before its last "["; `name` when it has
    // none.
    CString MakeStructuredName(CString name);
    // Derives Vater (the structured name of the enclosing node) from
    // BasisESName.
    void setFather();
    // Set_Typ with the text of `spec`; a code without text changes nothing.
    void SetTypFromTypespec(ESTypeSpec spec);

    // Members in the record's order.
    CString BasisESName;
    CString StrukturierterName;
    CString GridName;
    CString Bezeichnung;
    CString Typ;
    CString UserKommentar;
    CString Anfangswert;
    CString Klasse;
    CString IOAdresse;
    CString Einheit;
    CString Steuerwert;
    CString Statusformat;
    CString Statuswert;
    CString ObjektReferenz;
    CString ObjektID;
    CString TypID;
    CString Attribut13;
    CString Expanded;
    CString InOutTyp;
    CString Defaultwert;
    CString Zusatzwert1;
    CString Zusatzwert2;
    CString TypName;
    CString Beobachten_JaNein;
    CString Steuern_JaNein;
    CString Enum;
    CString Laenge;
    CString Vater;
    CString sichtbar;
    CString BitmapString;
    CString ErsatzwertStrategie;
    CString Retain;
    CString ReadOnly;
    CString Attribut9;
    INT SichtbarFlag = 1;
    INT Refresh = 1;
    INT Hilfswert = 0;
    DWORD Zugriffsrechte = 0x03000000;
    // Value -> name of the enumeration, rebuilt by Set_Enum.
    CMap<LONG, LONG, CString, const CString&> EnumMap;
    bool ObjectOfSymbolIsConsistent = true;
    // The key of the symbol at the symbol data server.
    VARIANT Symbolschluessel;

private:
    // Sets the initial values of a new record.
    void init();
    // Copies every member of `other` and rebuilds the derived members.
    void copyFrom(const CSymbol& other);
    // A reading position in a result string that remembers where the next
    // "\v" lies, so that reading a whole list takes time linear in its
    // length (defined with the result-string operations).
    class ResultCursor;
    // Read through a cursor that may be shared by consecutive records.
    void readRecord(ResultCursor& cursor);
};

// Orders GUIDs by their 16 bytes read as four unsigned 32-bit little-endian
// words, the first word first.
bool operator<(const GUID& a, const GUID& b);
