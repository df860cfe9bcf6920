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
