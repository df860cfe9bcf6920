// The codes behind a symbol's type and class texts, and the substitute-value
// strategies. The same codes travel in the symbol data server's descriptor.
#pragma once

#include <cstdint>

// Elementary type of a symbol (32-bit).
enum ESTypeSpec : std::int32_t {
    ES_VOIDTYPE = 0,
    ES_BOOL = 1,
    ES_BYTE = 2,
    ES_WORD = 3,
    ES_DWORD = 4,
    ES_LWORD = 5,
    ES_SHORTINT = 6,
    ES_INT = 7,
    ES_DOUBLEINT = 8,
    ES_LONGINT = 9,
    ES_USHORTINT = 10,
    ES_UINT = 11,
    ES_UDOUBLEINT = 12,
    ES_ULONGINT = 13,
    ES_REAL = 14,
    ES_LREAL = 15,
    ES_SYSADDR = 16,
    ES_MEMADDR = 17,
    ES_TIME = 18,
    ES_DATE = 19,
    ES_TOD = 20,
    ES_DT = 21,
    ES_ALARMID = 22,
    ES_ANY = 30,
    ES_STRING = 100,
};

// Class of a symbol (32-bit); the text kept in the symbol is given beside.
enum ESSymClass : std::int32_t {
    ES_CLASS_SIMPLE = 0,   // "Simple"
    ES_CLASS_ENUM = 1,     // "Enum"
    ES_CLASS_STRUCT = 2,   // "Struct"
    ES_CLASS_ARRAY = 3,    // "Array"
    ES_CLASS_POE = 4,      // "POE"
    ES_CLASS_OBJECT = 5,   // "Object"
    ES_CLASS_TYPE = 6,     // "Type"
    ES_CLASS_TASK = 7,     // "Task"
    ES_CLASS_ANYCLASS = 8, // "AnyClass"
};

// What the controller does with an output when the program stops (32-bit).
enum ESSubstStrategy : std::int32_t {
    ES_SUBST_CPUSTOP = 0,    // stop of the processor
    ES_SUBST_LASTVALUE = 1,  // keep the last value
    ES_SUBST_SUBSTVALUE = 2, // substitute value
};

static_assert(sizeof(ESTypeSpec) == 4 && sizeof(ESSymClass) == 4 && sizeof(ESSubstStrategy) == 4);
