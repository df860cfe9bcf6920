/*
 * Maps a language tag to HostLanguage and pushes a fixed set of display texts into CSymbol's
 * static setters, each converted from the UTF-8 literal in this source to the ANSI code page. The
 * type names are the same keywords in both languages; only the BOOL value names, the strategy
 * names and most status format names change with the language. ParseHostLanguage and SetHostTexts
 * share no state: a caller turns its text into a HostLanguage with the first and hands the result
 * to the second.
 */
#include "host_texts.h"

#include "CSymbol.h"

#include "winplat/codepage.h"

namespace ridorezo {

namespace {

// This file is UTF-8; the symbol model works in the ANSI code page.
CString Ansi(std::string_view utf8) {
    // The conversion matters for non-ASCII literals such as "Binär", whose ä is a multi-byte UTF-8
    // sequence here but must reach CSymbol in the ANSI code page's encoding.
    return CString(winplat::Utf8ToAnsi(utf8));
}

} // namespace

// The match is exact and case-sensitive, so "DE" or "de-DE" yield nullopt.
std::optional<HostLanguage> ParseHostLanguage(std::string_view text) {
    if (text == "de")
        return HostLanguage::German;
    if (text == "en")
        return HostLanguage::English;
    return std::nullopt;
}

void SetHostTexts(HostLanguage language) {
    // Any language other than German takes the second branch of each conditional below, which is
    // the English text.
    const bool de = language == HostLanguage::German;

    CSymbol::Set_SYMBOLTYP_VOIDTYPE(Ansi("VOID"));
    CSymbol::Set_SYMBOLTYP_BOOL(Ansi("BOOL"));
    CSymbol::Set_SYMBOLTYP_BYTE(Ansi("BYTE"));
    CSymbol::Set_SYMBOLTYP_WORD(Ansi("WORD"));
    CSymbol::Set_SYMBOLTYP_DWORD(Ansi("DWORD"));
    CSymbol::Set_SYMBOLTYP_LWORD(Ansi("LWORD"));
    CSymbol::Set_SYMBOLTYP_SHORTINT(Ansi("SINT"));
    CSymbol::Set_SYMBOLTYP_INT(Ansi("INT"));
    CSymbol::Set_SYMBOLTYP_DOUBLEINT(Ansi("DINT"));
    CSymbol::Set_SYMBOLTYP_LONGINT(Ansi("LINT"));
    CSymbol::Set_SYMBOLTYP_USHORTINT(Ansi("USINT"));
    CSymbol::Set_SYMBOLTYP_UINT(Ansi("UINT"));
    CSymbol::Set_SYMBOLTYP_UDOUBLEINT(Ansi("UDINT"));
    CSymbol::Set_SYMBOLTYP_ULONGINT(Ansi("ULINT"));
    CSymbol::Set_SYMBOLTYP_REAL(Ansi("REAL"));
    CSymbol::Set_SYMBOLTYP_LREAL(Ansi("LREAL"));
    CSymbol::Set_SYMBOLTYP_SYSADDR(Ansi("SYSADDR"));
    CSymbol::Set_SYMBOLTYP_MEMADDR(Ansi("MEMADDR"));
    CSymbol::Set_SYMBOLTYP_ANY(Ansi("ANY"));
    CSymbol::Set_SYMBOLTYP_DATE(Ansi("DATE"));
    CSymbol::Set_SYMBOLTYP_TIME(Ansi("TIME"));
    CSymbol::Set_SYMBOLTYP_TOD(Ansi("TOD"));
    CSymbol::Set_SYMBOLTYP_DT(Ansi("DT"));
    CSymbol::Set_SYMBOLTYP_STRING(Ansi("STRING"));
    CSymbol::Set_SYMBOLTYP_ALARMID(Ansi("ALARMID"));

    CSymbol::Set_COMBOBOX_BOOL_JA(Ansi(de ? "JA" : "TRUE"));
    CSymbol::Set_COMBOBOX_BOOL_NEIN(Ansi(de ? "NEIN" : "FALSE"));

    CSymbol::Set_COMBOBOX_STRATEGY_CPUSTOP(Ansi(de ? "CPU-Stopp" : "CPU stop"));
    CSymbol::Set_COMBOBOX_STRATEGY_LASTVALUE(Ansi(de ? "Letzter Wert" : "Last value"));
    CSymbol::Set_COMBOBOX_STRATEGY_SUBSTVALUE(Ansi(de ? "Ersatzwert" : "Substitute value"));

    CSymbol::Set_COMBOBOX_STATUSFORMAT_BIN(Ansi(de ? "Binär" : "Binary"));
    CSymbol::Set_COMBOBOX_STATUSFORMAT_BOOL(Ansi(de ? "Boolesch" : "Boolean"));
    CSymbol::Set_COMBOBOX_STATUSFORMAT_DEZ(Ansi(de ? "Dezimal" : "Decimal"));
    CSymbol::Set_COMBOBOX_STATUSFORMAT_HEX(Ansi(de ? "Hexadezimal" : "Hexadecimal"));
    // "Text" and the two error placeholders below are set the same for both languages.
    CSymbol::Set_COMBOBOX_STATUSFORMAT_TEXT(Ansi("Text"));

    CSymbol::Set_ERROR_SETACTVAL(Ansi("??????"));
    CSymbol::Set_ERROR_GETACTVAL(Ansi("???"));
}

} // namespace ridorezo
