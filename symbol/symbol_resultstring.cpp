// Result strings: how a symbol writes itself into the text in which lists of
// symbols travel, reads itself back, and is filled from the server's
// descriptor of a base symbol.
//
// A record is 32 attribute texts, each followed by "\v", and ends with "\r".
// When reading, ";" separates an attribute where no "\v" follows anywhere in
// the rest of the text. Reading keeps the position of the next "\v" it has
// found, so that neither separator is searched for twice over the same
// stretch of text: reading a list takes time linear in its length, whichever
// separator its records use.
#include "CSymbol.h"

#include "symbol_cursor.h"
#include "symbol_internal.h"
#include "wFunctionsVariant.h"

#include "winplat/codepage.h"
#include "winplat/com.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kSeparator = '\v';
constexpr char kRecordEnd = '\r';

} // namespace

// ---------------------------------------------------------------------------
// Reading.

int CSymbol::ReadNextAttribut(CString& dest, const CString& text, int& pos) {
    ResultCursor cursor(text.view(), pos);
    cursor.Next(dest);
    pos = cursor.pos;
    return pos;
}

void CSymbol::Read(const CString& text, int& pos) {
    ResultCursor cursor(text.view(), pos);
    readRecord(cursor);
    pos = cursor.pos;
}

void CSymbol::readRecord(ResultCursor& c) {
    // Positions 1 to 26 are always present.
    c.Next(ObjektReferenz);
    c.Next(BasisESName);
    c.Next(StrukturierterName);
    c.Next(GridName);
    c.Next(Bezeichnung);
    c.Next(Typ);
    c.Next(UserKommentar);
    c.Next(Anfangswert);
    c.Next(Steuerwert);
    c.Next(IOAdresse);
    c.Next(Klasse);
    c.Next(Expanded);
    c.Next(Einheit);
    c.Next(Statusformat);
    c.Next(Statuswert);
    c.Next(InOutTyp);
    c.Next(ObjektID);
    c.Next(TypID);
    c.Next(Attribut13);
    c.Next(TypName);
    c.Next(Beobachten_JaNein);
    c.Next(Steuern_JaNein);
    c.Next(Enum);
    c.Next(Laenge);
    c.Next(Vater);
    c.Next(sichtbar);

    SichtbarFlag = (sichtbar == "JA") ? 1 : 0;
    if (Typ == SYMBOLTYP_BOOL && Enum.IsEmpty())
        Set_Enum(COMBOBOX_BOOL_JA + "(1)\n" + COMBOBOX_BOOL_NEIN + "(0)\n");

    // Positions 27 to 32 may be missing from the end of a record (written by
    // an older server); each missing one gets its default.
    if (c.AtRecordEnd())
        BitmapString = IsSimpleType() ? "" : "+";
    else
        c.Next(BitmapString);
    if (c.AtRecordEnd()) {
        Set_ReadOnly(!IsSimpleType());
    } else {
        CString discarded;
        c.Next(discarded);
    }
    if (c.AtRecordEnd())
        ErsatzwertStrategie.Empty();
    else
        c.Next(ErsatzwertStrategie);
    if (c.AtRecordEnd())
        Retain = "0";
    else
        c.Next(Retain);
    if (c.AtRecordEnd())
        ReadOnly = "0";
    else
        c.Next(ReadOnly);
    if (c.AtRecordEnd())
        Attribut9.Empty();
    else
        c.Next(Attribut9);

    c.SkipToNextRecord();
}

void CSymbol::FillSymbolList_FromResultString(const CString& text,
                                              CArray<CSymbol, CSymbol&>& list) {
    if (text.IsEmpty())
        return;
    // One working symbol for the whole list: a record that lacks attributes
    // keeps those of the record before it.
    CSymbol work;
    ResultCursor cursor(text.view(), 0);
    do {
        work.readRecord(cursor);
        list.Add(work);
    } while (cursor.pos < text.GetLength());
}

void CSymbol::FillSymbolList_FromResultString(const char16_t* text,
                                              CArray<CSymbol, CSymbol&>& list) {
    if (!text)
        return;
    std::u16string_view wide(text, winplat::WideLength(text));
    FillSymbolList_FromResultString(CString(winplat::WideToAnsi(wide)), list);
}

void CSymbol::FillSymbolList_FromResultString(unsigned short* text,
                                              CArray<CSymbol, CSymbol&>& list) {
    if (!text)
        return;
    std::u16string wide;
    for (const unsigned short* p = text; *p; ++p)
        wide.push_back(static_cast<char16_t>(*p));
    FillSymbolList_FromResultString(wide.c_str(), list);
}

// ---------------------------------------------------------------------------
// Writing.

void CSymbol::Add(CString& out) {
    static const CString kEmpty;
    const CString* fields[32] = {
        &ObjektReferenz,
        &BasisESName,
        &StrukturierterName,
        &GridName,
        &Bezeichnung,
        &Typ,
        &UserKommentar,
        &Anfangswert,
        &Steuerwert,
        &IOAdresse,
        &Klasse,
        &Expanded,
        &Einheit,
        &Statusformat,
        &kEmpty, // the status value is never written
        &InOutTyp,
        &ObjektID,
        &TypID,
        &Attribut13,
        &TypName,
        &kEmpty, // nor the watched flag
        &kEmpty, // nor the controlled flag
        &Enum,
        &Laenge,
        &Vater,
        &sichtbar,
        &BitmapString,
        &kEmpty, // position 28 carries nothing
        &ErsatzwertStrategie,
        &Retain,
        &ReadOnly,
        &Attribut9,
    };
    for (const CString* field : fields) {
        out += *field;
        out += kSeparator;
    }
    out += kRecordEnd;
}

void CSymbol::AddComplete(CString& out, IEKMSymboldatenserver* server, ULONG arg) {
    const CString value = Anfangswert;
    const LONG length = symbol_detail::DecimalOr(Laenge.view(), 0);
    if (length > 1 && server) {
        const GUID objectId = symbol_detail::ParseObjectId(ObjektID);
        LONG a = 0;
        LONG b = 0;
        LONG status = 0;
        HRESULT hr = server->OpenArrayValues(objectId, Symbolschluessel, arg, &a, &b, &status);
        if (SUCCEEDED(hr) && status == 0 && a != 0) {
            LONG count = 0;
            ESArrayElement* elements = nullptr;
            status = 0;
            hr = server->GetArrayValues(objectId, 64, a, b, &count, &elements, &status);
            if (SUCCEEDED(hr) && status == 0 && count > 0 && elements) {
                // The element list replaces the value text: an earlier text
                // (a previous list, an initial value) kept in front of it
                // would shift every element.
                Anfangswert.Empty();
                std::vector<char> text(2048);
                char type[128];
                for (LONG i = 0; i < count; ++i) {
                    LONG indices[10] = {};
                    int dimensions = 0;
                    int elementType = 0;
                    wFunctions::variant_VariantToStr(text.data(), 128, &elements[i].value, type,
                                                     sizeof type, indices, 10, &dimensions,
                                                     &elementType, false, 0.0);
                    Anfangswert += text.data();
                    Anfangswert += "-";
                }
            }
        }
    }
    Add(out);
    Anfangswert = value;
}

CString CSymbol::GetValueFromString(CString list, int index) {
    if (index < 0)
        return CString();
    std::string_view rest = list.view();
    int number = 0;
    while (!rest.empty()) {
        std::size_t dash = rest.find('-');
        std::string_view piece = rest.substr(0, dash);
        rest.remove_prefix(dash == std::string_view::npos ? rest.size() : dash + 1);
        if (piece.empty())
            continue; // empty pieces do not count
        if (number == index)
            return CString(piece);
        ++number;
    }
    return CString();
}

// ---------------------------------------------------------------------------
// Filling from the server's descriptor.

namespace {

// The value text of a descriptor's variant, as the symbol shows it.
CString DescriptorValueText(const VARIANT* value) {
    std::vector<char> text(1024);
    std::vector<char> type(1024);
    LONG indices[10] = {};
    int dimensions = 0;
    int elementType = 0;
    // The whole text of every value fits: the conversion cuts each form to
    // the capacity, and a smaller one would cut the text of a date.
    const int capacity = 1024;
    wFunctions::variant_VariantToStr(text.data(), capacity, value, type.data(),
                                     static_cast<int>(type.size()), indices, 10, &dimensions,
                                     &elementType, false, 0.01);
    return CString(text.data());
}

// The value of an enumeration entry: a 4-byte or 2-byte integer, else 0.
LONG EnumEntryValue(const VARIANT& v) {
    if (v.vt == VT_I4)
        return v.lVal;
    if (v.vt == VT_I2)
        return v.iVal;
    return 0;
}

} // namespace

void CSymbol::FillFromBasisES(const CString& objectId, IEKMSymboldatenserver* server,
                              ESSymDsc& desc) {
    const GUID object = symbol_detail::ParseObjectId(objectId);

    BasisESName = desc.name ? desc.name : "";
    Bezeichnung = desc.designation ? desc.designation : "";
    UserKommentar.Empty();

    static const char* const kClassTexts[] = {"Simple", "Enum", "Struct", "Array",   "POE",
                                              "Object", "Type", "Task",   "AnyClass"};
    if (desc.symClass >= ES_CLASS_SIMPLE && desc.symClass <= ES_CLASS_ANYCLASS)
        Klasse = kClassTexts[desc.symClass];

    SetTypFromTypespec(desc.typeSpec);

    // The type name as the grid shows it. "Cut after the last quote" keeps
    // the text up to and including the last "'" and drops what follows it.
    CString typeName = desc.typeName ? desc.typeName : "";
    if (!typeName.IsEmpty()) {
        if (desc.symClass == ES_CLASS_ARRAY) {
            typeName = "Array";
        } else {
            int quote = typeName.ReverseFind('\'');
            if (quote >= 0)
                typeName = typeName.Left(quote + 1);
        }
    }
    typeName.TrimRight(' ');
    TypName = typeName;

    if (Klasse == "Enum" && server) {
        LONG count = 0;
        LONG status = 0;
        ESEnumEntry* entries = nullptr;
        HRESULT hr = server->GetEnumValues(object, Symbolschluessel, &count, &entries, &status);
        if (SUCCEEDED(hr) && entries) {
            if (status == 0 && count > 0) {
                CString text;
                for (LONG i = 0; i < count; ++i) {
                    text += entries[i].name ? entries[i].name : "";
                    text.AppendFormat("(%d)\n", static_cast<int>(EnumEntryValue(entries[i].value)));
                }
                Set_Enum(text);
            }
            // The entries are the caller's to free once the call succeeded.
            for (LONG i = 0; i < count; ++i) {
                VariantClear(&entries[i].value);
                CoTaskMemFree(entries[i].name);
                CoTaskMemFree(entries[i].extra);
            }
            CoTaskMemFree(entries);
        }
    }

    if (Klasse != "Array") {
        Laenge = "1";
    } else if (server) {
        LONG length = -1;
        LONG status = 0;
        HRESULT hr = server->GetArrayLength(object, Symbolschluessel, &length, &status);
        if (SUCCEEDED(hr) && status == 0 && length >= 0)
            Laenge.Format("%d", static_cast<int>(length));
    }

    if (Klasse == "Simple" || Klasse == "Enum") {
        Anfangswert = DescriptorValueText(&desc.initialValue);
        Defaultwert = Anfangswert;
        if (desc.unitId != -1) {
            Einheit = "-";
            if (server) {
                LONG count = 0;
                LONG status = 0;
                BSTR* texts = nullptr;
                HRESULT hr = server->GetUnitTexts(object, desc.unitId, &count, &texts, &status);
                if (SUCCEEDED(hr) && texts) {
                    if ((status & 0xFFFF) == 0 && count > 0)
                        Einheit = CString(winplat::WideToAnsi(winplat::BstrView(texts[0])));
                    for (LONG i = 0; i < count; ++i)
                        SysFreeString(texts[i]);
                    CoTaskMemFree(texts);
                }
            }
        }
        Zusatzwert1 = DescriptorValueText(&desc.secondValue);
        Zusatzwert2 = DescriptorValueText(&desc.thirdValue);
    }

    Zugriffsrechte = desc.flags & ESSYMDSC_ACCESS_MASK;
    Retain = (desc.flags & ESSYMDSC_RETAIN) ? "1" : "0";
    ReadOnly = (desc.flags & ESSYMDSC_WRITE) ? "0" : "1";
    Attribut9.Empty();
}
