// A 6-bit text encoding for byte blocks and GUIDs, for data that has to
// travel through channels that carry only printable text (attribute values,
// settings, identifiers inside names).
//
// Alphabet, value = position:
//   "+-0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
// so the text holds only letters, digits, '+' and '-'. Three bytes b0 b1 b2
// become four characters, most significant bits first.
//
// XX text of a block of n bytes: a header group made of n as a 24-bit
// little-endian number (higher bits are not represented), one group per
// three data bytes, and for one or two bytes left a group padded with zero
// bytes of which only the first 2 or 3 characters are written; then a
// terminating NUL. 4 + ceil(8n / 6) characters, no line breaks, no checksum:
//   "abc" -> "+K++mk7x", "ab" -> "+u++mk6", "a" -> "+e++me", "" -> "++++".
//
// Packed GUID: exactly 22 characters, no terminator. The 16 bytes in memory
// order (Data1, Data2, Data3 little-endian, then Data4); bytes 0 to 14 make
// five groups, byte 15 is written as its high and its low four bits.
#pragma once

#include "winplat/guid.h"

namespace wFunctions {

// Encodes `size` bytes at `data`. Returns a NUL-terminated text from malloc
// (release it with free) and sets *textSize to its length plus one; null and
// *textSize 0 when `data` is null, when memory runs out, or when the text
// would be longer than a 32-bit size can count (blocks of more than about
// 3 GiB).
char* XXEncode(const void* data, unsigned int size, unsigned int* textSize = nullptr);

// Decodes an XX text. Returns a block of the size its header announces, from
// malloc (release it with free), and sets *dataSize to that size; null and
// *dataSize 0 for a null text, a text shorter than the header, a header of
// size 0, or an invalid character among those read. Characters beyond what
// the block needs are ignored, except that up to three characters after the
// last full group are always read (and must be valid). When the text ends
// before the block is complete, the bytes no character covered are zero.
void* XXDecode(const char* text, unsigned int* dataSize = nullptr);

// Writes the 22 characters of the packed GUID to `out` and returns 22.
// Returns 0 and writes nothing when `out` is null. There is no other
// pointer check on this platform: any other pointer must be writable.
unsigned int EncodeUUID(const GUID& guid, void* out);

// Reads a packed GUID of 22 characters at `in`. The all-zero GUID when `in`
// is null or when any of the characters is not in the alphabet. There is no
// other pointer check on this platform: any other pointer must be readable
// for 22 bytes.
GUID DecodeUUID(void* in);

} // namespace wFunctions
