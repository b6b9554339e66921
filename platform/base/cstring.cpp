/*
 * Implements CString on a UTF-8 std::string. Each character index is turned into a byte offset
 * with Utf8Offset, and each byte position back into an index with Utf8Index. Searching, replacing
 * and comparing run on the bytes of m_s. Operations that change single characters or trim go
 * through a u32string copy and back. Case mapping follows the cp1252 rules and leaves malformed
 * bytes as they are. CStringArray wraps a vector of CString, clamping the index on insert and
 * checking the range on removal.
 */
#include "platform/base/cstring.h"

#include "platform/base/codec.h"

#include <cstdio>
#include <cstring>

namespace
{
// Each decoded sequence becomes one code point, and a malformed byte becomes the code point of its
// own value.
std::u32string ToU32(std::string_view s)
{
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();)
    {
        std::size_t len = 1;
        out += NPlat::Utf8Decode(s, pos, len);
        pos += len;
    }
    return out;
}

std::string ToU8(std::u32string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (char32_t cp : s)
        NPlat::Utf8Append(out, cp);
    return out;
}

bool IsAscii(std::string_view s)
{
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Turns a signed count into an offset or index: a negative n gives 0 and one larger than max gives
// max, e.g. Clamp(9, 4) is 4.
std::size_t Clamp(int n, std::size_t max)
{
    if (n < 0)
        return 0;
    return std::min(static_cast<std::size_t>(n), max);
}

bool IsSpace(char32_t c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// left and right choose which ends are trimmed. e never passes b, so a string made only of set
// characters trims to empty.
template <class Pred> std::u32string TrimBy(std::u32string s, bool left, bool right, Pred inSet)
{
    std::size_t b = 0, e = s.size();
    if (left)
        while (b < e && inSet(s[b]))
            ++b;
    if (right)
        while (e > b && inSet(s[e - 1]))
            --e;
    return s.substr(b, e - b);
}
} // namespace

std::string ToUpperText(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();)
    {
        std::size_t len = 1;
        const char32_t cp = NPlat::Utf8Decode(s, pos, len);
        // Only a malformed byte yields len 1 with cp >= 0x80; ASCII also has len 1, but its cp is
        // below 0x80.
        if (len == 1 && cp >= 0x80)
            out += s[pos]; // malformed byte stays as it is
        else
            NPlat::Utf8Append(out, NPlat::ToUpperCp1252(cp));
        pos += len;
    }
    return out;
}

std::string ToLowerText(std::string_view s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();)
    {
        std::size_t len = 1;
        const char32_t cp = NPlat::Utf8Decode(s, pos, len);
        if (len == 1 && cp >= 0x80)
            out += s[pos];
        else
            NPlat::Utf8Append(out, NPlat::ToLowerCp1252(cp));
        pos += len;
    }
    return out;
}

// A negative nRepeat gives an empty string, and ch is repeated as a raw byte.
CString::CString(char ch, int nRepeat) : m_s(static_cast<std::size_t>(std::max(nRepeat, 0)), ch)
{
}

int CString::GetLength() const
{
    // Pure ASCII has one byte per character, so the byte count serves without decoding.
    return static_cast<int>(IsAscii(m_s) ? m_s.size() : NPlat::Utf8Length(m_s));
}

char32_t CString::GetAt(int n) const
{
    if (n < 0)
        return 0;
    // Utf8Offset stops at the end, so an index past the last character gives m_s.size() and the
    // method returns 0.
    const std::size_t off = NPlat::Utf8Offset(m_s, static_cast<std::size_t>(n));
    if (off >= m_s.size())
        return 0;
    std::size_t len = 1;
    return NPlat::Utf8Decode(m_s, off, len);
}

void CString::SetAt(int n, char32_t ch)
{
    if (n < 0)
        return;
    // The whole text is decoded, the one code point swapped and the text encoded again, because
    // the new character may need a different number of bytes.
    std::u32string u = ToU32(m_s);
    if (static_cast<std::size_t>(n) >= u.size())
        return;
    u[static_cast<std::size_t>(n)] = ch;
    m_s = ToU8(u);
}

void CString::FormatV(const char* fmt, va_list args)
{
    // Printed apart from m_s, which stays intact until the end: an argument may be this
    // string's own text.
    if (!fmt)
    {
        m_s.clear();
        return;
    }
    va_list probe;
    va_copy(probe, args);
    // A first pass with a null buffer measures the output. It uses a copy because a va_list can be
    // read only once.
    const int n = std::vsnprintf(nullptr, 0, fmt, probe);
    va_end(probe);
    // Both an error (negative n) and empty output (zero) leave an empty string.
    if (n <= 0)
    {
        m_s.clear();
        return;
    }
    // The buffer has one byte more for vsnprintf's terminating null, which the resize cuts off
    // again.
    std::string buf(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(buf.data(), buf.size(), fmt, args);
    buf.resize(static_cast<std::size_t>(n));
    m_s = std::move(buf);
}

void CString::Format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    FormatV(fmt, args);
    va_end(args);
}

void CString::AppendFormat(const char* fmt, ...)
{
    // The text is formatted into a separate CString and then appended, so a null fmt or a failed
    // format appends nothing.
    CString tail;
    va_list args;
    va_start(args, fmt);
    tail.FormatV(fmt, args);
    va_end(args);
    m_s += tail.m_s;
}

void CString::AppendChar(char32_t ch)
{
    NPlat::Utf8Append(m_s, ch);
}

CString CString::Left(int n) const
{
    // n is clamped against the byte size, which is never below the character count, and Utf8Offset
    // then stops at the text's end.
    return CString(m_s.substr(0, NPlat::Utf8Offset(m_s, Clamp(n, m_s.size()))));
}

CString CString::Right(int n) const
{
    const int len = GetLength();
    // n is held to 0..length, so Right(-1) is empty and Right(99) is the whole text; for length 5
    // and n 2 it returns Mid(3).
    const int first = len - std::clamp(n, 0, len);
    return Mid(first);
}

CString CString::Mid(int first) const
{
    const std::size_t off = NPlat::Utf8Offset(m_s, Clamp(first, m_s.size()));
    return CString(m_s.substr(off));
}

CString CString::Mid(int first, int count) const
{
    // A negative first shortens count by the part before the start, so Mid(-2, 5) gives the first
    // 3 characters.
    if (first < 0)
    {
        count += first;
        first = 0;
    }
    const std::size_t b = NPlat::Utf8Offset(m_s, Clamp(first, m_s.size()));
    const std::string_view rest(m_s.data() + b, m_s.size() - b);
    const std::size_t e = NPlat::Utf8Offset(rest, Clamp(count, rest.size()));
    return CString(std::string(rest.substr(0, e)));
}

int CString::Find(const char* sub, int start) const
{
    if (!sub || start < 0)
        return -1;
    // A start equal to the length is allowed and searches an empty tail; a start beyond it finds
    // nothing.
    if (static_cast<std::size_t>(start) > NPlat::Utf8Length(m_s))
        return -1;
    const std::size_t b = NPlat::Utf8Offset(m_s, static_cast<std::size_t>(start));
    // The search runs on bytes, and the byte hit is turned back into a character index.
    const std::size_t pos = m_s.find(sub, b);
    if (pos == std::string::npos)
        return -1;
    return static_cast<int>(NPlat::Utf8Index(m_s, pos));
}

int CString::Find(char32_t ch, int start) const
{
    std::string needle;
    NPlat::Utf8Append(needle, ch);
    return Find(needle.c_str(), start);
}

int CString::ReverseFind(char32_t ch) const
{
    std::string needle;
    NPlat::Utf8Append(needle, ch);
    const std::size_t pos = m_s.rfind(needle);
    return pos == std::string::npos ? -1 : static_cast<int>(NPlat::Utf8Index(m_s, pos));
}

int CString::Replace(const char* oldText, const char* newText)
{
    // A null or empty oldText replaces nothing, which also keeps the loop from matching at one
    // position without advancing.
    if (!oldText || !*oldText)
        return 0;
    const std::string from(oldText);
    const std::string to(newText ? newText : "");
    int count = 0;
    std::string out;
    std::size_t pos = 0;
    for (;;)
    {
        const std::size_t hit = m_s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(m_s, pos, hit - pos);
        out += to;
        // The next search starts after the match, so replacements never overlap and newText is
        // never searched: replacing "aa" with "b" in "aaa" gives "ba" with count 1.
        pos = hit + from.size();
        ++count;
    }
    // With no hit, m_s stays untouched.
    if (count)
    {
        out.append(m_s, pos, std::string::npos);
        m_s = std::move(out);
    }
    return count;
}

int CString::Replace(char32_t oldCh, char32_t newCh)
{
    std::string from, to;
    NPlat::Utf8Append(from, oldCh);
    NPlat::Utf8Append(to, newCh);
    return Replace(from.c_str(), to.c_str());
}

int CString::Remove(char32_t ch)
{
    std::string from;
    NPlat::Utf8Append(from, ch);
    return Replace(from.c_str(), "");
}

int CString::Insert(int index, const char* s)
{
    // An index below 0 inserts at the start and one past the end appends; the result is the new
    // length in characters.
    const std::size_t off = NPlat::Utf8Offset(m_s, Clamp(index, m_s.size()));
    m_s.insert(off, s ? s : "");
    return GetLength();
}

int CString::Insert(int index, char32_t ch)
{
    std::string one;
    NPlat::Utf8Append(one, ch);
    return Insert(index, one.c_str());
}

int CString::Delete(int index, int count)
{
    // A negative index or a count of zero or less changes nothing. An index past the end erases
    // nothing, and count is cut at the text's end.
    if (index < 0 || count <= 0)
        return GetLength();
    const std::size_t b = NPlat::Utf8Offset(m_s, static_cast<std::size_t>(index));
    const std::string_view rest(m_s.data() + b, m_s.size() - b);
    const std::size_t n = NPlat::Utf8Offset(rest, static_cast<std::size_t>(count));
    m_s.erase(b, n);
    return GetLength();
}

CString& CString::MakeUpper()
{
    m_s = ToUpperText(m_s);
    return *this;
}

CString& CString::MakeLower()
{
    m_s = ToLowerText(m_s);
    return *this;
}

CString& CString::Trim()
{
    m_s = ToU8(TrimBy(ToU32(m_s), true, true, IsSpace));
    return *this;
}

CString& CString::Trim(const char* chars)
{
    const std::u32string set = ToU32(chars ? chars : "");
    m_s = ToU8(TrimBy(ToU32(m_s), true, true, [&](char32_t c) { return set.find(c) != std::u32string::npos; }));
    return *this;
}

CString& CString::TrimLeft()
{
    m_s = ToU8(TrimBy(ToU32(m_s), true, false, IsSpace));
    return *this;
}

CString& CString::TrimLeft(const char* chars)
{
    const std::u32string set = ToU32(chars ? chars : "");
    m_s = ToU8(TrimBy(ToU32(m_s), true, false, [&](char32_t c) { return set.find(c) != std::u32string::npos; }));
    return *this;
}

CString& CString::TrimRight()
{
    m_s = ToU8(TrimBy(ToU32(m_s), false, true, IsSpace));
    return *this;
}

CString& CString::TrimRight(const char* chars)
{
    const std::u32string set = ToU32(chars ? chars : "");
    m_s = ToU8(TrimBy(ToU32(m_s), false, true, [&](char32_t c) { return set.find(c) != std::u32string::npos; }));
    return *this;
}

int CString::Compare(const char* s) const
{
    const int r = m_s.compare(s ? s : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CString::CompareNoCase(const char* s) const
{
    // Both sides are lower-cased by the cp1252 rules before a byte comparison, so "ÄB" and "äb"
    // compare equal.
    const std::string a = ToLowerText(m_s);
    const std::string b = ToLowerText(s ? s : "");
    const int r = a.compare(b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

void CStringArray::InsertAt(int i, const CString& s, int count)
{
    if (count <= 0)
        return;
    // i is clamped to 0..size, so an out-of-range position inserts at the front or at the end.
    const std::size_t at = Clamp(i, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(count), s);
}

void CStringArray::RemoveAt(int i, int count)
{
    if (i < 0 || count <= 0 || static_cast<std::size_t>(i) >= m_items.size())
        return;
    // count is cut at the array's end, and an index outside the array removes nothing.
    const std::size_t end = std::min(m_items.size(), static_cast<std::size_t>(i) + static_cast<std::size_t>(count));
    m_items.erase(m_items.begin() + i, m_items.begin() + static_cast<std::ptrdiff_t>(end));
}

int CStringArray::Append(const CStringArray& other)
{
    // The return value is the index that the first appended item received.
    const int first = GetSize();
    m_items.insert(m_items.end(), other.m_items.begin(), other.m_items.end());
    return first;
}
