// 8-bit/16-bit text conversions through iconv.
//
// Windows-1252 leaves five bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) undefined;
// the original platform maps them to the C1 control characters of the same
// number, so that every byte survives a round trip. iconv rejects them, so
// the conversion loop maps them itself.
#include "winplat/codepage.h"
#include "winplat/result.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <memory>

namespace winplat {
namespace {

const char* const kWide = "UTF-16LE";

std::string ReadAcpName() {
    const char* env = std::getenv("RIDOREZO6_ACP");
    if (!env || !*env)
        return "CP1252";
    std::string name(env);
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    // Accept the original's numbers as well as iconv names. Every spelling
    // of Windows-1252 becomes "CP1252": the conversions keep its five
    // undefined bytes only when they know the code page is that one.
    if (lower == "1252" || lower == "cp1252" || lower == "windows-1252" || lower == "ms-ansi")
        return "CP1252";
    if (lower == "65001" || lower == "utf8" || lower == "utf-8")
        return "UTF-8";
    if (name.find_first_not_of("0123456789") == std::string::npos)
        return "CP" + name;
    return name;
}

bool IsCp1252Hole(unsigned v) {
    return v == 0x81 || v == 0x8D || v == 0x8F || v == 0x90 || v == 0x9D;
}

// One iconv descriptor per thread and direction; iconv_t is not thread-safe.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter() {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr); // reset shift state
        return cd_;
    }

private:
    iconv_t cd_;
};

Converter& AnsiToWideConverter() {
    thread_local Converter c(kWide, AnsiCodePageName().c_str());
    return c;
}
Converter& WideToAnsiConverter() {
    thread_local Converter c(AnsiCodePageName().c_str(), kWide);
    return c;
}

bool IsCp1252() {
    return AnsiCodePageName() == "CP1252";
}

// Converts ansi → wide. `replacement` 0 means strict (fail on bad input).
bool ConvertToWide(std::string_view in, std::u16string& out, char16_t replacement) {
    out.clear();
    out.reserve(in.size());
    // Fast path: plain ASCII is the same in every code page we allow.
    std::size_t i = 0;
    while (i < in.size() && static_cast<unsigned char>(in[i]) < 0x80)
        out.push_back(static_cast<char16_t>(in[i++]));
    if (i == in.size())
        return true;
    Converter& conv = AnsiToWideConverter();
    if (!conv.valid())
        return false;
    iconv_t cd = conv.get();
    const bool cp1252 = IsCp1252();
    std::string buf((in.size() - i) * 4 + 16, '\0');
    while (i < in.size()) {
        char* src = const_cast<char*>(in.data() + i);
        std::size_t srcLeft = in.size() - i;
        char* dst = buf.data();
        std::size_t dstLeft = buf.size();
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        std::size_t produced = buf.size() - dstLeft;
        for (std::size_t k = 0; k + 1 < produced; k += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[k]) |
                                                (static_cast<unsigned char>(buf[k + 1]) << 8)));
        i = in.size() - srcLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (an incomplete sequence at the end): one bad byte.
        unsigned b = static_cast<unsigned char>(in[i]);
        if (cp1252 && IsCp1252Hole(b))
            out.push_back(static_cast<char16_t>(b));
        else if (replacement)
            out.push_back(replacement);
        else
            return false;
        ++i;
        cd = conv.get();
    }
    return true;
}

bool ConvertToAnsi(std::u16string_view in, std::string& out, char replacement) {
    out.clear();
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size() && in[i] < 0x80)
        out.push_back(static_cast<char>(in[i++]));
    if (i == in.size())
        return true;
    Converter& conv = WideToAnsiConverter();
    if (!conv.valid())
        return false;
    iconv_t cd = conv.get();
    const bool cp1252 = IsCp1252();
    std::string wide;
    wide.reserve((in.size() - i) * 2);
    for (std::size_t k = i; k < in.size(); ++k) {
        wide.push_back(static_cast<char>(in[k] & 0xFF));
        wide.push_back(static_cast<char>(in[k] >> 8));
    }
    std::string buf(wide.size() * 2 + 16, '\0');
    std::size_t pos = 0; // in bytes of `wide`
    while (pos < wide.size()) {
        char* src = wide.data() + pos;
        std::size_t srcLeft = wide.size() - pos;
        char* dst = buf.data();
        std::size_t dstLeft = buf.size();
        std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf.data(), buf.size() - dstLeft);
        pos = wide.size() - srcLeft;
        if (r != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG)
            continue;
        // One unconvertible unit (or a lone surrogate half).
        char16_t unit = static_cast<char16_t>(static_cast<unsigned char>(wide[pos]) |
                                              (static_cast<unsigned char>(wide[pos + 1]) << 8));
        if (cp1252 && IsCp1252Hole(unit))
            out.push_back(static_cast<char>(unit));
        else if (replacement)
            out.push_back(replacement);
        else
            return false;
        pos += 2;
        cd = conv.get();
    }
    return true;
}

} // namespace

const std::string& AnsiCodePageName() {
    static const std::string name = ReadAcpName();
    return name;
}

std::optional<std::u16string> TryAnsiToWide(std::string_view ansi) {
    std::u16string out;
    if (!ConvertToWide(ansi, out, 0))
        return std::nullopt;
    return out;
}

std::optional<std::string> TryWideToAnsi(std::u16string_view wide) {
    std::string out;
    if (!ConvertToAnsi(wide, out, 0))
        return std::nullopt;
    return out;
}

std::u16string AnsiToWide(std::string_view ansi) {
    std::u16string out;
    ConvertToWide(ansi, out, u'\uFFFD');
    return out;
}

std::string WideToAnsi(std::u16string_view wide) {
    std::string out;
    ConvertToAnsi(wide, out, '?');
    return out;
}

std::u16string Utf8ToWide(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    auto cont = [&](std::size_t k) {
        return k < utf8.size() && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80;
    };
    while (i < utf8.size()) {
        unsigned c = static_cast<unsigned char>(utf8[i]);
        char32_t cp;
        std::size_t len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2 && cont(i + 1)) {
            cp = ((c & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
            len = 2;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            cp = ((c & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
            len = 3;
            if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))
                cp = 0xFFFD;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            cp = ((c & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) |
                 (utf8[i + 3] & 0x3F);
            len = 4;
            if (cp < 0x10000 || cp > 0x10FFFF)
                cp = 0xFFFD;
        } else {
            cp = 0xFFFD;
            len = 1;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string WideToUtf8(std::u16string_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t cp = wide[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string AnsiToUtf8(std::string_view ansi) {
    return WideToUtf8(AnsiToWide(ansi));
}
std::string Utf8ToAnsi(std::string_view utf8) {
    return WideToAnsi(Utf8ToWide(utf8));
}

std::size_t WideLength(const char16_t* s) {
    if (!s)
        return 0;
    std::size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

} // namespace winplat

namespace {
bool IsSupportedCodePage(UINT cp) {
    return cp == CP_ACP || cp == CP_UTF8;
}
} // namespace

// The flags are ignored. A negative srcCount takes the text up to and including its terminating
// zero, so the result counts that zero too. A dstCount of 0 asks only for the needed size. A
// buffer that is too small gets nothing written, and the call returns 0 with
// ERROR_INSUFFICIENT_BUFFER. Code-page text is always converted leniently, with U+FFFD.
int MultiByteToWideChar(UINT codePage, DWORD /*flags*/, const char* src, int srcCount,
                        char16_t* dst, int dstCount) {
    if (!src || srcCount == 0 || dstCount < 0 || (dstCount > 0 && !dst) ||
        !IsSupportedCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n = srcCount < 0 ? std::strlen(src) + 1 : static_cast<std::size_t>(srcCount);
    std::u16string wide = codePage == CP_UTF8 ? winplat::Utf8ToWide(std::string_view(src, n))
                                              : winplat::AnsiToWide(std::string_view(src, n));
    if (dstCount == 0)
        return static_cast<int>(wide.size());
    if (wide.size() > static_cast<std::size_t>(dstCount)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, wide.data(), wide.size() * sizeof(char16_t));
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD /*flags*/, const char16_t* src, int srcCount,
                        char* dst, int dstCount, const char* defaultChar, BOOL* usedDefault) {
    if (!src || srcCount == 0 || dstCount < 0 || (dstCount > 0 && !dst) ||
        !IsSupportedCodePage(codePage)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::size_t n =
        srcCount < 0 ? winplat::WideLength(src) + 1 : static_cast<std::size_t>(srcCount);
    std::u16string_view in(src, n);
    std::string out;
    if (codePage == CP_UTF8) {
        out = winplat::WideToUtf8(in);
        if (usedDefault)
            *usedDefault = FALSE;
    } else if (auto strict = winplat::TryWideToAnsi(in)) {
        out = std::move(*strict);
        if (usedDefault)
            *usedDefault = FALSE;
    } else {
        out = winplat::WideToAnsi(in);
        if (defaultChar && *defaultChar && *defaultChar != '?') {
            // Redo the lenient conversion unit by unit with the caller's default.
            out.clear();
            for (char16_t u : in) {
                auto one = winplat::TryWideToAnsi(std::u16string_view(&u, 1));
                out += one ? *one : std::string(1, *defaultChar);
            }
        }
        if (usedDefault)
            *usedDefault = TRUE;
    }
    if (dstCount == 0)
        return static_cast<int>(out.size());
    if (out.size() > static_cast<std::size_t>(dstCount)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return static_cast<int>(out.size());
}
