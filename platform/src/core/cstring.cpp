#include "winplat/cstring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
bool IsSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
int Clamp(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

CString::CString(const char* s, int length) {
    if (s && length > 0)
        s_.assign(s, static_cast<std::size_t>(length));
}

CString::CString(char ch, int repeat) {
    if (repeat > 0)
        s_.assign(static_cast<std::size_t>(repeat), ch);
}

char CString::GetAt(int i) const {
    return (i >= 0 && i < GetLength()) ? s_[static_cast<std::size_t>(i)] : '\0';
}

void CString::SetAt(int i, char ch) {
    if (i >= 0 && i < GetLength())
        s_[static_cast<std::size_t>(i)] = ch;
}

void CString::Append(const char* s, int length) {
    if (s && length > 0)
        s_.append(s, static_cast<std::size_t>(length));
}

int CString::Compare(const char* o) const {
    // Byte-wise as unsigned characters, like strcmp, on the counted text.
    std::string_view other = o ? o : "";
    int r = std::string_view(s_).compare(other);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* o) const {
    std::string_view other = o ? o : "";
    std::size_t n = std::min(s_.size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto a = static_cast<unsigned char>(AsciiLower(s_[i]));
        auto b = static_cast<unsigned char>(AsciiLower(other[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    return s_.size() == other.size() ? 0 : (s_.size() < other.size() ? -1 : 1);
}

CString CString::Mid(int first) const {
    return Mid(first, GetLength());
}

CString CString::Mid(int first, int count) const {
    first = Clamp(first, 0, GetLength());
    count = Clamp(count, 0, GetLength() - first);
    return CString(s_.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Left(int count) const {
    return Mid(0, count);
}

CString CString::Right(int count) const {
    count = Clamp(count, 0, GetLength());
    return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const char* set) const {
    std::size_t n = s_.find_first_not_of(set ? set : "");
    return CString(s_.substr(0, n));
}

CString CString::SpanExcluding(const char* set) const {
    std::size_t n = s_.find_first_of(set ? set : "");
    return CString(s_.substr(0, n));
}

int CString::Find(char ch, int start) const {
    if (start < 0 || start >= GetLength())
        return -1;
    std::size_t p = s_.find(ch, static_cast<std::size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || start > GetLength())
        return -1;
    std::size_t p = s_.find(sub, static_cast<std::size_t>(start));
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::ReverseFind(char ch) const {
    std::size_t p = s_.rfind(ch);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

int CString::FindOneOf(const char* set) const {
    if (!set || !*set)
        return -1;
    std::size_t p = s_.find_first_of(set);
    return p == std::string::npos ? -1 : static_cast<int>(p);
}

CString& CString::MakeUpper() {
    for (char& c : s_)
        c = AsciiUpper(c);
    return *this;
}

CString& CString::MakeLower() {
    for (char& c : s_)
        c = AsciiLower(c);
    return *this;
}

CString& CString::MakeReverse() {
    std::reverse(s_.begin(), s_.end());
    return *this;
}

int CString::Replace(char from, char to) {
    int n = 0;
    for (char& c : s_)
        if (c == from) {
            c = to;
            ++n;
        }
    return n;
}

int CString::Replace(const char* from, const char* to) {
    if (!from || !*from)
        return 0;
    std::string_view f(from), t(to ? to : "");
    std::string out;
    out.reserve(s_.size());
    int n = 0;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = s_.find(f, pos);
        if (hit == std::string::npos)
            break;
        out.append(s_, pos, hit - pos);
        out.append(t);
        pos = hit + f.size();
        ++n;
    }
    if (n) {
        out.append(s_, pos, std::string::npos);
        s_.swap(out);
    }
    return n;
}

int CString::Remove(char ch) {
    auto old = s_.size();
    s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
    return static_cast<int>(old - s_.size());
}

int CString::Insert(int index, char ch) {
    index = Clamp(index, 0, GetLength());
    s_.insert(static_cast<std::size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, const char* s) {
    index = Clamp(index, 0, GetLength());
    if (s)
        s_.insert(static_cast<std::size_t>(index), s);
    return GetLength();
}

int CString::Delete(int index, int count) {
    if (index >= 0 && index < GetLength() && count > 0)
        s_.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

CString& CString::TrimLeft() {
    std::size_t i = 0;
    while (i < s_.size() && IsSpace(s_[i]))
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight() {
    std::size_t n = s_.size();
    while (n > 0 && IsSpace(s_[n - 1]))
        --n;
    s_.resize(n);
    return *this;
}

CString& CString::Trim() {
    return TrimRight().TrimLeft();
}

CString& CString::TrimLeft(char ch) {
    std::size_t i = 0;
    while (i < s_.size() && s_[i] == ch)
        ++i;
    s_.erase(0, i);
    return *this;
}

CString& CString::TrimRight(char ch) {
    std::size_t n = s_.size();
    while (n > 0 && s_[n - 1] == ch)
        --n;
    s_.resize(n);
    return *this;
}

CString& CString::Trim(char ch) {
    return TrimRight(ch).TrimLeft(ch);
}

CString& CString::TrimLeft(const char* set) {
    std::size_t i = s_.find_first_not_of(set ? set : "");
    s_.erase(0, i == std::string::npos ? s_.size() : i);
    return *this;
}

CString& CString::TrimRight(const char* set) {
    std::size_t i = s_.find_last_not_of(set ? set : "");
    s_.resize(i == std::string::npos ? 0 : i + 1);
    return *this;
}

CString& CString::Trim(const char* set) {
    return TrimRight(set).TrimLeft(set);
}

CString CString::Tokenize(const char* delims, int& start) const {
    if (start < 0 || start >= GetLength()) {
        start = -1;
        return CString();
    }
    std::string_view d = delims ? delims : "";
    std::size_t b = s_.find_first_not_of(d, static_cast<std::size_t>(start));
    if (b == std::string::npos) {
        start = -1;
        return CString();
    }
    std::size_t e = s_.find_first_of(d, b);
    if (e == std::string::npos)
        e = s_.size();
    start = static_cast<int>(e + (e < s_.size() ? 1 : 0));
    return CString(s_.substr(b, e - b));
}

void CString::Format(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    AppendFormatV(fmt, args);
    va_end(args);
}

void CString::FormatV(const char* fmt, va_list args) {
    s_.clear();
    AppendFormatV(fmt, args);
}

void CString::AppendFormatV(const char* fmt, va_list args) {
    if (!fmt)
        return;
    char small[256];
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, fmt, copy);
    va_end(copy);
    if (n < 0)
        return;
    if (static_cast<std::size_t>(n) < sizeof small) {
        s_.append(small, static_cast<std::size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    va_copy(copy, args);
    std::vsnprintf(big.data(), big.size(), fmt, copy);
    va_end(copy);
    s_.append(big.data(), static_cast<std::size_t>(n));
}

char* CString::GetBuffer(int minLength) {
    if (minLength > GetLength())
        s_.resize(static_cast<std::size_t>(minLength));
    return s_.data();
}

char* CString::GetBufferSetLength(int length) {
    s_.resize(static_cast<std::size_t>(std::max(length, 0)));
    return s_.data();
}

void CString::ReleaseBuffer(int newLength) {
    if (newLength < 0)
        s_.resize(std::strlen(s_.c_str()));
    else if (newLength <= GetLength())
        s_.resize(static_cast<std::size_t>(newLength));
}
