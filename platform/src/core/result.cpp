// The calling thread's last error and the system message table.
#include "winplat/result.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

// Each thread has its own copy, so a thread sees only the errors it set itself. The value starts
// at 0 in every new thread.
thread_local DWORD t_lastError = 0;

// FormatMessageA reports this code when a message id has no text. The table below also holds its
// text, so the code itself can be formatted.
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;

// The system's English texts, without their trailing "\r\n".
const std::unordered_map<std::uint32_t, const char*>& SystemTable() {
    // The table is built once, on the first call, and searched by exact code. Errors wrapped as
    // 0x8007xxxx are handled in LookUp, not by extra entries.
    static const std::unordered_map<std::uint32_t, const char*> table = {
        // Win32 errors (also reached through 0x8007xxxx).
        {0, "The operation completed successfully."},
        {1, "Incorrect function."},
        {2, "The system cannot find the file specified."},
        {3, "The system cannot find the path specified."},
        {5, "Access is denied."},
        {6, "The handle is invalid."},
        {8, "Not enough memory resources are available to process this command."},
        {14, "Not enough memory resources are available to complete this operation."},
        {18, "There are no more files."},
        {50, "The request is not supported."},
        {87, "The parameter is incorrect."},
        {122, "The data area passed to a system call is too small."},
        {126, "The specified module could not be found."},
        {127, "The specified procedure could not be found."},
        {234, "More data is available."},
        {317, "The system cannot find message text for message number 0x%1 in the message file "
              "for %2."},
        {1200, "The specified device name is invalid."},
        {1201, "The device is not currently connected but it is a remembered connection."},
        {1203, "The network path was either typed incorrectly, does not exist, or the network "
               "provider is not currently available. Please try retyping the path or contact your "
               "network administrator."},
        {1208, "An extended error has occurred."},
        {1222, "The network is not present or not started."},
        {1326, "The user name or password is incorrect."},
        {2250, "This network connection does not exist."},
        // COM and automation results.
        {0x80004001u, "Not implemented"},
        {0x80004002u, "No such interface supported"},
        {0x80004003u, "Invalid pointer"},
        {0x80004004u, "Operation aborted"},
        {0x80004005u, "Unspecified error"},
        {0x8000FFFFu, "Catastrophic failure"},
        {0x80040110u, "Class does not support aggregation (or class object is remote)"},
        {0x80040111u, "ClassFactory cannot supply requested class"},
        {0x80040154u, "Class not registered"},
        {0x800401F3u, "Invalid class string"},
        {0x80020005u, "Type mismatch."},
        {0x80020008u, "Bad variable type."},
        {0x8002000Au, "Out of present range."},
        {0x8002000Bu, "Invalid index."},
        {0x8002000Du, "Memory is locked."},
        {0x80090016u, "Keyset does not exist"},
    };
    return table;
}

// Returns the table's text or nullptr. Example: 0x80070005 is not a key itself, but its top half
// is 0x8007, so 5 is looked up and "Access is denied." comes back.
const char* LookUp(std::uint32_t code) {
    const auto& table = SystemTable();
    auto it = table.find(code);
    if (it != table.end())
        return it->second;
    // 0x8007xxxx carries the Win32 error xxxx.
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        it = table.find(code & 0xFFFFu);
        // The nonzero check keeps 0x80070000 from reaching entry 0's success text; that code gives
        // nullptr.
        if (it != table.end() && (code & 0xFFFFu) != 0)
            return it->second;
    }
    return nullptr;
}

} // namespace

DWORD GetLastError() {
    return t_lastError;
}
void SetLastError(DWORD err) {
    t_lastError = err;
}

// Looks up the code and appends "\r\n" to the table's text. A code with no text gives an empty
// string, and FormatMessageA treats that as "not found".
std::string SystemMessageText(DWORD code) {
    const char* text = LookUp(code);
    return text ? std::string(text) + "\r\n" : std::string();
}

// Only FORMAT_MESSAGE_FROM_SYSTEM is served. Source, language and arguments are ignored, so
// inserts such as %1 in entry 317 stay literal.
DWORD FormatMessageA(DWORD flags, const void* /*source*/, DWORD messageId, DWORD /*languageId*/,
                     char* buffer, DWORD size, void* /*arguments*/) {
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text = SystemMessageText(messageId);
    if (text.empty()) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is taken as the address of a char* that
        // receives the malloc'd block. Size is only a minimum: a 20-character text with size 64
        // gets a block of 64 bytes, and with size 0 it gets 21.
        auto* block = static_cast<char*>(std::malloc(std::max<std::size_t>(text.size() + 1, size)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::memcpy(block, text.c_str(), text.size() + 1);
        *reinterpret_cast<char**>(buffer) = block;
    } else {
        // Without allocation, size must include the terminator, so a 20-character text needs at
        // least 21 bytes.
        if (size < text.size() + 1) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        std::memcpy(buffer, text.c_str(), text.size() + 1);
    }
    // The count excludes the terminating zero, which is written in both paths.
    return static_cast<DWORD>(text.size());
}

// Frees blocks from FormatMessageA's malloc. It always returns nullptr, and free does nothing on
// nullptr.
HGLOBAL LocalFree(HGLOBAL mem) {
    std::free(mem);
    return nullptr;
}
