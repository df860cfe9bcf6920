// The reference type information component: the memory size of a type
// (ITypeInfoComponent slot 7), served through the class registry under
// CLSID_TypeInfoComponent.
//
// The library creates the component with CoCreateInstance; the host (a test,
// the command-line tool) makes that possible by registering the component's
// class factory first. The library never registers it itself.
//
//     DWORD cookie = 0;
//     refsymbol::RegisterTypeInfoComponent(&cookie);
//     LONG size = CSymbol::GetMemSizeForType(GUID_NULL, ES_INT); // 2
//     refsymbol::RevokeTypeInfoComponent(cookie);
//
// Sizes in bytes: BOOL, BYTE, SHORTINT, USHORTINT 1; WORD, INT, UINT 2;
// DWORD, DOUBLEINT, UDOUBLEINT, REAL, SYSADDR, MEMADDR, TIME, DATE, TOD, DT,
// ALARMID 4; LWORD, LONGINT, ULONGINT, LREAL 8; STRING 81 (80 characters and
// a terminating zero); VOIDTYPE 0. ANY and codes without a type have no
// size: the call reports status 1. A non-null type GUID names a user type,
// whose size the host sets with SetUserTypeSize; an unknown one reports
// status 1 as well.
//
// The same component answers the date/time checker's interface
// (ITypeInfoDateTime, slot 6 CheckDateTime): the text must be one valid
// IEC 61131-3 literal of a duration, a date, a time of day or a date and
// time, by the rules in refsymbol/IecDateTime.h. The two other arguments
// narrow the kinds of literal accepted:
//   typeName  null or empty: no narrowing. Otherwise a type keyword (TIME,
//             DATE, TIME_OF_DAY or TOD, DATE_AND_TIME or DT, any case): only
//             that kind. Any other name is an invalid argument.
//   typeSpec  an ESTypeSpec code: ES_ANY (30) any of the four kinds; ES_TIME,
//             ES_DATE, ES_TOD, ES_DT only that kind. Any other code is an
//             invalid argument, and so is a name of another kind than the
//             code allows.
// The symbol model passes an empty name and 30: any of the four kinds. The
// result is IECLIT_VALID (0), IECLIT_SYNTAX, IECLIT_RANGE, or IECLIT_KIND for
// a valid literal of a kind not asked for; the call fails (E_POINTER,
// E_INVALIDARG) only for missing or contradictory arguments, and then leaves
// the result at IECLIT_SYNTAX when it can be written.
#pragma once

#include "ESTypes.h"
#include "ITypeInfoComponent.h"

#include "winplat/guid.h"
#include "winplat/types.h"

namespace refsymbol {

// The status the component reports for a type without a size.
inline constexpr LONG TYPEINFO_STATUS_NO_SIZE = 1;

// Registers the component's class factory in the class registry for every
// class context; `cookie` receives the registration for the revocation.
HRESULT RegisterTypeInfoComponent(DWORD* cookie);
HRESULT RevokeTypeInfoComponent(DWORD cookie);

// The size of an elementary type, or -1 when it has none.
LONG ElementaryTypeSize(ESTypeSpec spec);

// The size of a user type; a negative size removes it.
void SetUserTypeSize(const GUID& type, LONG size);
void ClearUserTypeSizes();

// Components made and components alive, so that a test can see that each
// one made was released again.
LONG TypeInfoComponentsCreated();
LONG TypeInfoComponentsAlive();

} // namespace refsymbol
