// Transfers between in-memory text streams, COM streams and open files.
//
// The COM stream is used through Read, Write and Seek only. None of the
// functions opens, closes or releases what the caller passes in. A null
// stream or file gives E_POINTER.
#pragma once

#include "winplat/stream.h"
#include "winplat/types.h"

#include <cstdio>

// std::strstream is deprecated but is the text stream these functions take.
// libstdc++ warns about the header itself unless __DEPRECATED is unset while
// it is included; the warning would reach every includer of this header.
#pragma push_macro("__DEPRECATED")
#undef __DEPRECATED
#include <strstream>
#pragma pop_macro("__DEPRECATED")

namespace wFunctions {

// Writes the text of `text` to `stream` at the stream's current position:
// appends a terminating NUL to `text`, then writes the characters before the
// first NUL (without it). Afterwards the read and write positions of `text`
// are back at its start, so new output overwrites the old. Returns the
// write's HRESULT, E_FAIL when fewer bytes were written than asked, S_OK
// when `text` has no buffer. When `text` is a full fixed-size buffer that
// could not take the NUL, exactly the characters written to it are sent.
LONG WriteStrStream(std::strstream& text, IStream* stream);

// Copies `stream` from its current position to its end into `file`, which
// is overwritten from its start and cut to what was written (a file open in
// append mode keeps what it held and gets the data appended). Blocks of 8192
// bytes; the copy ends with the first read that delivers fewer. Returns
// E_FAIL when writing, flushing or cutting the file fails; otherwise the
// HRESULT of the last read (a failing read ends the copy).
LONG StreamToFile(IStream* stream, FILE* file);

// Copies `file` from its start to its end into `stream` at the stream's
// current position, in blocks of 8192 bytes; a file whose size is a multiple
// of 8192 ends with a write of 0 bytes. Returns the HRESULT of the last
// write; the copy stops at the first failing write and returns its HRESULT,
// E_FAIL when a write reports fewer bytes than asked, when the file cannot
// be read, or when flushing the caller's pending output to the file fails.
LONG FileToStream(FILE* file, IStream* stream);

// Seeks `stream` to its start; returns the seek's HRESULT.
LONG ResetStream(IStream* stream);

} // namespace wFunctions
