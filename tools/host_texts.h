// The language-dependent texts that the command-line tool, as the library's
// host, gives the symbol model: type names, the names of the two BOOL
// values, the substitute-value strategies and the status formats.
//
// Type names are the IEC 61131-3 keywords in both languages (BOOL, INT,
// DINT, TIME_OF_DAY is written TOD, ...): the controller's language does
// not translate them. The other texts:
//
//   text                       de                en
//   BOOL 1 / 0                 JA / NEIN         TRUE / FALSE
//   strategy 0 / 1 / 2         CPU-Stopp /       CPU stop /
//                              Letzter Wert /    Last value /
//                              Ersatzwert        Substitute value
//   status formats             Binär, Boolesch,  Binary, Boolean,
//   (BIN, BOOL, DEZ, HEX,      Dezimal,          Decimal,
//    TEXT)                     Hexadezimal, Text Hexadecimal, Text
//   error placeholders         ?????? / ???      ?????? / ???
#pragma once

#include <optional>
#include <string_view>

namespace ridorezo {

enum class HostLanguage { German, English };

// "de" or "en"; nullopt for anything else.
std::optional<HostLanguage> ParseHostLanguage(std::string_view text);

// Sets every static text of CSymbol in `language` (converted to the ANSI
// code page).
void SetHostTexts(HostLanguage language);

} // namespace ridorezo
