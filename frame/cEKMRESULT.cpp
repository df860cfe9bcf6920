// The step-by-step HRESULT checker and the text of an HRESULT.
#include "cEKMRESULT.h"
#include "ekmtrace.h"

#include <cstdint>

namespace {

// The range of the automation dispatch errors of the interface facility.
constexpr std::uint32_t kDispatchErrorFirst = 0x80040200u;
constexpr std::uint32_t kDispatchErrorLast = 0x8004FFFFu;

} // namespace

CString HResultText(HRESULT code) {
    char* message = nullptr;
    DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
        reinterpret_cast<char*>(&message), 0, nullptr);
    if (length != 0 && message) {
        CString text(message, static_cast<int>(length));
        LocalFree(message);
        // The system ends its texts with CR LF; a report wants them bare.
        int n = text.GetLength();
        if (n > 1 && text[n - 1] == '\n') {
            --n;
            if (text[n - 1] == '\r')
                --n;
            text = text.Left(n);
        }
        return text;
    }
    if (message)
        LocalFree(message);

    const auto value = static_cast<std::uint32_t>(code);
    const std::uint32_t dispatchError = value >= kDispatchErrorFirst && value <= kDispatchErrorLast
                                            ? value - kDispatchErrorFirst
                                            : 0;
    CString text;
    if (dispatchError != 0)
        text.Format("IDispatch error #%d", static_cast<int>(dispatchError));
    else
        text.Format("Unknown error 0x%0X", value);
    return text;
}

HRESULT cEKMRESULT::operator=(HRESULT value) noexcept {
    hr = value;
    if (firstDone && ret != 0)
        ret = 0;
    else
        firstDone = true;

    if (hr >= 0 && ret == 0)
        return S_OK;

    if (functionName && *functionName) {
        try {
            const CString text = hr == S_OK ? CString("S_OK") : HResultText(hr);
            EKMTRACE_RECORD(trace, functionName);
            EKMTRACE(trace, 4, "%s, hr = 0x%X (%s), ret=0x%X", contextText ? contextText : "",
                     static_cast<unsigned>(hr), static_cast<const char*>(text),
                     static_cast<unsigned>(ret));
        } catch (...) {
            // Out of memory for the text: the step still counts as failed.
        }
    }
    if (overall >= 0)
        overall = hr >= 0 ? hr : E_FAIL;
    return E_FAIL;
}
