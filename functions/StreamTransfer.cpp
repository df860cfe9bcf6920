// Transfers between in-memory text streams, COM streams and open files.
//
// The file transfers move one fixed 8192-byte block on the stack at a time
// and allocate nothing. Every failure that would leave the target short of
// the source's data is reported, so that a caller never takes a partial copy
// for a complete one.
#include "wFunctionsStream.h"

#include "../frame/ModuleState.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlockSize = 8192;

// The number of characters put into `buf` so far, counted from the start of
// its buffer (where str() points): the put position relative to the start.
std::size_t PutExtent(std::strstreambuf& buf) {
    const std::streamoff put = buf.pubseekoff(0, std::ios_base::cur, std::ios_base::out);
    return put > 0 ? static_cast<std::size_t>(put) : 0;
}

} // namespace

namespace wFunctions {

LONG WriteStrStream(std::strstream& text, IStream* stream) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!stream)
        return E_POINTER;

    text << std::ends;
    text.flush();
    std::strstreambuf& buf = *text.rdbuf();
    buf.freeze(true);
    const char* start = buf.str();

    HRESULT hr = S_OK;
    if (start) {
        // The text ends at the first NUL among the characters written. The
        // search stays inside what was written: a full fixed-size buffer
        // that could not take the terminator holds none.
        const std::size_t extent = PutExtent(buf);
        const void* nul = std::memchr(start, 0, extent);
        std::size_t left =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - start) : extent;
        const char* at = start;
        // One write for any text below 4 GiB (an empty text too).
        do {
            const ULONG chunk = left > std::numeric_limits<ULONG>::max()
                                    ? std::numeric_limits<ULONG>::max()
                                    : static_cast<ULONG>(left);
            ULONG written = 0;
            hr = stream->Write(at, chunk, &written);
            if (SUCCEEDED(hr) && written < chunk)
                hr = E_FAIL;
            at += chunk;
            left -= chunk;
        } while (SUCCEEDED(hr) && left > 0);
    }

    // Ready to be filled again: new output overwrites the old from the start.
    buf.freeze(false);
    buf.pubseekpos(0, std::ios_base::in | std::ios_base::out);
    return hr;
}

LONG StreamToFile(IStream* stream, FILE* file) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!stream || !file)
        return E_POINTER;

    std::fflush(file);
    // A file that cannot seek (a pipe) is written where it stands; a
    // seekable one that fails to go to its start would be written at the
    // wrong place.
    if (std::fseek(file, 0, SEEK_SET) != 0 && errno != ESPIPE)
        return E_FAIL;

    char block[kBlockSize];
    HRESULT hr = S_OK;
    bool writeFailed = false;
    for (;;) {
        ULONG got = 0;
        hr = stream->Read(block, kBlockSize, &got);
        if (got > kBlockSize)
            got = kBlockSize; // never trust a count above what was asked
        if (got > 0 && std::fwrite(block, 1, got, file) != got) {
            writeFailed = true;
            break;
        }
        if (FAILED(hr) || got < kBlockSize)
            break;
    }
    if (std::fflush(file) != 0 || writeFailed)
        return E_FAIL;

    // Cut the file to what it holds now: a longer file would otherwise keep
    // the tail of its old content after the data. The end is where writing
    // stopped, which in append mode is the end of the old content plus the
    // data, so nothing is cut there.
    const off_t end = ftello(file);
    const int fd = fileno(file);
    struct stat st;
    if (end >= 0 && fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > end) {
        if (ftruncate(fd, end) != 0)
            return E_FAIL;
    }
    return hr;
}

LONG FileToStream(FILE* file, IStream* stream) {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!file || !stream)
        return E_POINTER;

    // Output the caller has not flushed yet belongs to the file; when it
    // cannot be written the file does not hold what the caller gave it.
    if (std::fflush(file) != 0)
        return E_FAIL;
    std::fseek(file, 0, SEEK_SET);
    std::clearerr(file);

    char block[kBlockSize];
    HRESULT hr = S_OK;
    for (;;) {
        const std::size_t got = std::fread(block, 1, kBlockSize, file);
        if (std::ferror(file))
            return E_FAIL;
        ULONG written = 0;
        hr = stream->Write(block, static_cast<ULONG>(got), &written);
        if (FAILED(hr))
            return hr;
        if (written < got)
            return E_FAIL;
        if (got < kBlockSize)
            break;
    }
    return hr;
}

LONG ResetStream(IStream* stream) {
    if (!stream)
        return E_POINTER;
    LARGE_INTEGER start{};
    start.QuadPart = 0;
    return stream->Seek(start, STREAM_SEEK_SET, nullptr);
}

} // namespace wFunctions
