// The settings database: one SQLite file, one table, one row per value.
//
//   setting_values(location INTEGER, base INTEGER,
//                  path TEXT COLLATE NOCASE, name TEXT COLLATE NOCASE,
//                  type INTEGER, value)
//   PRIMARY KEY (location, base, path, name)
//
// path and name are UTF-8 (lone surrogates kept, see wtf8.h); NOCASE folds
// the ASCII letters only, which is exactly the comparison the store
// promises. `value` holds an INTEGER from 0 to 2^32-1 for type 1, TEXT for
// type 2 and a BLOB for type 3; a CHECK constraint keeps it so. The file
// carries the application id "RZ6S" and schema version 1 in its header, so
// that the store never writes into somebody else's database.
//
// Every function opens its own connection and closes it before returning,
// which keeps the store safe for threads and for forked children (as long
// as no operation is running in another thread at the moment of the fork).
#pragma once

#include "winplat/types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zxtl::detail {

struct StoreKey {
    int location = 0;
    int base = 0;
    std::string path; // normalised, UTF-8
    std::string name; // UTF-8
};

struct StoreValue {
    int type = 0;             // 1 number, 2 string, 3 binary
    std::uint32_t number = 0; // type 1
    std::string bytes;        // type 2: UTF-8 text; type 3: the raw bytes
};

struct StoreRow {
    std::string path;
    std::string name;
    StoreValue value;
};

// The database file named by the environment now; empty when there is none.
std::string StoreFile();

LONG StoreRead(const StoreKey& key, StoreValue& value);
LONG StoreWrite(const StoreKey& key, const StoreValue& value);
LONG StoreDelete(const StoreKey& key);
// Values under `path` (and below it with `recursive`) of one location and
// base, ordered by path and name.
LONG StoreList(int location, int base, const std::string& path, bool recursive,
               std::vector<StoreRow>& rows);

} // namespace zxtl::detail
