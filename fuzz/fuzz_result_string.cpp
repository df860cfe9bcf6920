// Result strings: any bytes read as a list (8-bit and 16-bit), and record by
// record. The list reader keeps the next "\v" between attributes and
// records; it must read exactly what the rules say, which a reader that
// searches afresh for every attribute shows.
#include "CSymbol.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

class Probe : public CSymbol {
public:
    // Reads one record by the rules alone, one fresh search per attribute.
    void ReadByTheRules(const CString& text, int& pos) {
        CString* first[] = {
            &ObjektReferenz, &BasisESName,  &StrukturierterName,
            &GridName,       &Bezeichnung,  &Typ,
            &UserKommentar,  &Anfangswert,  &Steuerwert,
            &IOAdresse,      &Klasse,       &Expanded,
            &Einheit,        &Statusformat, &Statuswert,
            &InOutTyp,       &ObjektID,     &TypID,
            &Attribut13,     &TypName,      &Beobachten_JaNein,
            &Steuern_JaNein, &Enum,         &Laenge,
            &Vater,          &sichtbar,
        };
        for (CString* t : first)
            Next(*t, text, pos);
        SichtbarFlag = sichtbar == "JA" ? 1 : 0;
        if (Typ == SYMBOLTYP_BOOL && Enum.IsEmpty())
            Set_Enum(COMBOBOX_BOOL_JA + "(1)\n" + COMBOBOX_BOOL_NEIN + "(0)\n");
        auto ended = [&] { return pos >= 0 && pos < text.GetLength() && text[pos] == '\r'; };
        CString scratch;
        if (ended())
            BitmapString = IsSimpleType() ? "" : "+";
        else
            Next(BitmapString, text, pos);
        if (ended())
            Set_ReadOnly(!IsSimpleType());
        else
            Next(scratch, text, pos);
        if (ended())
            ErsatzwertStrategie = "";
        else
            Next(ErsatzwertStrategie, text, pos);
        if (ended())
            Retain = "0";
        else
            Next(Retain, text, pos);
        if (ended())
            ReadOnly = "0";
        else
            Next(ReadOnly, text, pos);
        if (ended())
            Attribut9 = "";
        else
            Next(Attribut9, text, pos);
        int r = pos >= 0 && pos < text.GetLength() ? text.Find('\r', pos) : -1;
        pos = r < 0 ? 0x7FFFFFFF : r + 1;
    }

    std::string Dump() {
        CString out;
        Add(out);
        return out.str() + Statuswert.str() + "|" + Beobachten_JaNein.str() + "|" +
               Steuern_JaNein.str() + "|" + std::to_string(SichtbarFlag) + "|" +
               std::to_string(Zugriffsrechte);
    }

private:
    static void Next(CString& dest, const CString& text, int& pos) {
        int v = text.Find('\v', pos);
        if (v < 0)
            v = text.Find(';', pos);
        if (v < 0) {
            pos = 0x7FFFFFFF;
            return;
        }
        dest = text.Mid(pos, v - pos);
        pos = v + 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static bool texts = [] {
        CSymbol::Set_SYMBOLTYP_BOOL("BOOL");
        CSymbol::Set_COMBOBOX_BOOL_JA("JA");
        CSymbol::Set_COMBOBOX_BOOL_NEIN("NEIN");
        return true;
    }();
    (void)texts;
    const CString text(std::string(reinterpret_cast<const char*>(data), size));

    CArray<CSymbol, CSymbol&> list;
    CSymbol::FillSymbolList_FromResultString(text, list);
    if (list.GetSize() > static_cast<INT_PTR>(size))
        std::abort(); // every record takes at least one byte

    // The same list, record by record by the rules.
    if (!text.IsEmpty()) {
        Probe work;
        int pos = 0;
        INT_PTR i = 0;
        do {
            const int before = pos;
            work.ReadByTheRules(text, pos);
            if (pos <= before)
                std::abort(); // every record moves on
            if (i >= list.GetSize())
                std::abort();
            Probe copy;
            static_cast<CSymbol&>(copy) = work;
            Probe listed;
            static_cast<CSymbol&>(listed) = list[i];
            if (copy.Dump() != listed.Dump())
                std::abort();
            ++i;
        } while (pos < text.GetLength());
        if (i != list.GetSize())
            std::abort();
    }

    // Read from a position inside the text.
    if (size > 0) {
        CSymbol s;
        int pos = static_cast<int>(data[0] % size);
        s.Read(text, pos);
        if (pos != 0x7FFFFFFF && (pos <= 0 || pos > text.GetLength()))
            std::abort();
    }

    // The bytes as 16-bit text.
    std::u16string wide(size / 2, u'\0');
    std::memcpy(wide.data(), data, size / 2 * 2);
    CArray<CSymbol, CSymbol&> wideList;
    CSymbol::FillSymbolList_FromResultString(wide.c_str(), wideList);
    return 0;
}
