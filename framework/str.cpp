/*
 * CStr keeps zero-terminated UTF-8 text in one heap buffer whose capacity m_nCap counts the
 * terminator. The length is found each time from View, which stops at the first zero byte. Public
 * positions and counts are in characters and are turned into byte offsets by Offset before any
 * byte work, so most operations scan the text from its start. Assign, Append and EraseBytes do the
 * byte work, reusing the buffer when it is large enough and otherwise allocating exactly the size
 * needed. CStrVect and CStrSet wrap a vector and an ordered set; the set has a cursor for First
 * and Next.
 */
#include "framework/str.h"

#include "platform/base/codec.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace NLib
{
namespace
{
// Reserve adds one byte for the terminator, so a new string starts with 16 bytes.
constexpr std::uint32_t kDefaultRoom = 15;

// A zero character encodes to nothing, so it is never put into the text, where it would end it.
std::string Encode(char32_t ch)
{
    std::string s;
    if (ch != 0)
        NPlat::Utf8Append(s, ch);
    return s;
}

std::size_t Clamp0(int n)
{
    return n < 0 ? 0 : static_cast<std::size_t>(n);
}

// Code points lowered by code page 1252 rules, for the wildcard match, which ignores case.
std::vector<char32_t> LowerChars(std::string_view s)
{
    std::vector<char32_t> out;
    out.reserve(s.size());
    for (std::size_t pos = 0; pos < s.size();)
    {
        std::size_t len = 1;
        out.push_back(NPlat::ToLowerCp1252(NPlat::Utf8Decode(s, pos, len)));
        pos += len;
    }
    return out;
}
} // namespace

// --- construction and assignment ---

CStr::CStr()
{
    Reserve(kDefaultRoom);
}

CStr::CStr(const char* text) : CStr()
{
    *this = text;
}

CStr::CStr(const CStr& other) : CStr()
{
    *this = other;
}

// After the move the moved-from string has capacity 0 and no buffer; Assign and Append allocate
// again if it is reused.
CStr::CStr(CStr&& other) noexcept : m_pBuf(std::move(other.m_pBuf)), m_nCap(other.m_nCap)
{
    other.m_nCap = 0;
}

CStr::CStr(const CString& text) : CStr()
{
    *this = text;
}

// For example, U'é' (two bytes in UTF-8) repeated 3 times gives 6 bytes; a zero character or a
// count of 0 or less leaves the string empty.
CStr::CStr(char32_t ch, int nRepeat) : CStr()
{
    const std::string one = Encode(ch);
    if (one.empty() || nRepeat <= 0)
        return;
    std::string all;
    all.reserve(one.size() * static_cast<std::size_t>(nRepeat));
    for (int i = 0; i < nRepeat; ++i)
        all += one;
    Assign(all.data(), all.size());
}

CStr::CStr(int nValue, const char* pszFormat) : CStr()
{
    if (!pszFormat)
        return;
    char text[64];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::snprintf(text, sizeof text, pszFormat, nValue);
#pragma GCC diagnostic pop
    // snprintf returns the untruncated length, so n is capped at the 63 bytes that fit; a negative
    // n leaves the string empty.
    if (n > 0)
        Assign(text, std::min(static_cast<std::size_t>(n), sizeof text - 1));
}

CStr::~CStr() = default;

CStr& CStr::operator=(const char* text)
{
    // Null assigns the empty text.
    Assign(text ? text : "", text ? std::strlen(text) : 0);
    return *this;
}

CStr& CStr::operator=(const CStr& other)
{
    if (this != &other)
        Assign(other.Ptr(), other.View().size());
    return *this;
}

CStr& CStr::operator=(CStr&& other) noexcept
{
    if (this != &other)
    {
        m_pBuf = std::move(other.m_pBuf);
        m_nCap = other.m_nCap;
        other.m_nCap = 0;
    }
    return *this;
}

CStr& CStr::operator=(const CString& text)
{
    // A CString may hold a zero byte; the text ends there.
    return *this = text.GetString();
}

CStr& CStr::operator=(char32_t ch)
{
    const std::string s = Encode(ch);
    Assign(s.data(), s.size());
    return *this;
}

// --- buffer ---

std::string_view CStr::View() const
{
    return std::string_view(Ptr());
}

std::size_t CStr::Offset(int nChars) const
{
    return NPlat::Utf8Offset(View(), Clamp0(nChars));
}

void CStr::Reserve(int nBytes)
{
    // Reserve(15) needs 16 bytes. The buffer is replaced only when it is too small, but the text
    // is emptied either way, so Reserve never keeps content.
    const std::size_t need = Clamp0(nBytes) + 1;
    if (!m_pBuf || need > m_nCap)
    {
        m_pBuf = std::make_unique<char[]>(need);
        m_nCap = static_cast<std::uint32_t>(need);
    }
    m_pBuf[0] = 0;
}

char* CStr::GetBuffer(int nBytes)
{
    Reserve(nBytes);
    return m_pBuf.get();
}

void CStr::Assign(const char* p, std::size_t n)
{
    if (m_pBuf && n + 1 <= m_nCap)
    {
        // memmove is used because p may lie inside this same buffer.
        std::memmove(m_pBuf.get(), p, n);
        m_pBuf[n] = 0;
        return;
    }
    // p may point into the old buffer: copy before it goes.
    auto fresh = std::make_unique<char[]>(n + 1);
    std::memcpy(fresh.get(), p, n);
    fresh[n] = 0;
    m_pBuf = std::move(fresh);
    m_nCap = static_cast<std::uint32_t>(n + 1);
}

void CStr::Append(const char* p, std::size_t n)
{
    if (n == 0)
        return;
    const std::size_t len = View().size();
    // For example, 10 bytes plus 5 fit a 16-byte buffer (10 + 5 + 1 = 16). Adding 6 instead
    // allocates exactly 17 bytes and copies both parts before the old buffer goes, so p may point
    // into it.
    if (m_pBuf && len + n + 1 <= m_nCap)
    {
        std::memmove(m_pBuf.get() + len, p, n);
        m_pBuf[len + n] = 0;
        return;
    }
    auto fresh = std::make_unique<char[]>(len + n + 1);
    std::memcpy(fresh.get(), Ptr(), len);
    std::memcpy(fresh.get() + len, p, n);
    fresh[len + n] = 0;
    m_pBuf = std::move(fresh);
    m_nCap = static_cast<std::uint32_t>(len + n + 1);
}

void CStr::EraseBytes(std::size_t off, std::size_t n)
{
    const std::size_t len = View().size();
    if (!m_pBuf || off >= len || n == 0)
        return;
    n = std::min(n, len - off);
    // The +1 also moves the terminator: erasing 2 bytes at offset 1 from "abcdef" moves "def" and
    // the zero down, giving "adef".
    std::memmove(m_pBuf.get() + off, m_pBuf.get() + off + n, len - off - n + 1);
}

// --- access ---

int CStr::GetLength() const
{
    // Counts code points, not bytes: "ä" has length 1 and byte length 2.
    return static_cast<int>(NPlat::Utf8Length(View()));
}

int CStr::GetByteLength() const
{
    return static_cast<int>(View().size());
}

BOOL CStr::IsEmpty() const
{
    return Ptr()[0] == 0 ? TRUE : FALSE;
}

void CStr::Empty()
{
    if (m_pBuf)
        m_pBuf[0] = 0;
}

char32_t CStr::GetAt(int nPos) const
{
    if (nPos < 0)
        return 0;
    const std::string_view v = View();
    const std::size_t off = Offset(nPos);
    // A position at or past the end gives 0.
    if (off >= v.size())
        return 0;
    std::size_t len = 1;
    return NPlat::Utf8Decode(v, off, len);
}

CString CStr::ToCString() const
{
    return CString(Ptr());
}

// --- concatenation ---

CStr& CStr::operator+=(const CStr& s)
{
    if (&s == this)
    {
        // Appending a string to itself copies the text first, because Append may replace the
        // buffer it reads from.
        const std::string copy(View());
        Append(copy.data(), copy.size());
    }
    else
        Append(s.Ptr(), s.View().size());
    return *this;
}

CStr& CStr::operator+=(const char* s)
{
    if (s)
        Append(s, std::strlen(s));
    return *this;
}

CStr& CStr::operator+=(char32_t ch)
{
    const std::string s = Encode(ch);
    Append(s.data(), s.size());
    return *this;
}

CStr operator+(const CStr& a, const CStr& b)
{
    return a + b.Ptr();
}

CStr operator+(const CStr& a, const char* b)
{
    const std::string_view va = a.View();
    const std::string_view vb = b ? std::string_view(b) : std::string_view();
    CStr r;
    // Sized in advance so that the two Appends fit without reallocating.
    r.Reserve(static_cast<int>(va.size() + vb.size()));
    r.Append(va.data(), va.size());
    r.Append(vb.data(), vb.size());
    return r;
}

CStr operator+(const CStr& a, char32_t ch)
{
    return a + Encode(ch).c_str();
}

CStr operator+(const char* a, const CStr& b)
{
    return CStr(a) + b.Ptr();
}

CString operator+(const CString& a, const CStr& b)
{
    return a + b.Ptr();
}

CStr operator+(const CStr& a, const CString& b)
{
    return a + b.GetString();
}

// --- search ---

int CStr::Find(char32_t ch, int nStart) const
{
    const std::string s = Encode(ch);
    if (s.empty())
        return -1;
    return Find(s.c_str(), nStart);
}

int CStr::Find(const char* pszSub, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    const std::string_view v = View();
    // A start past the end gives -1; a null or empty pattern matches at the start position.
    if (nStart > GetLength())
        return -1;
    const std::size_t off = Offset(nStart);
    const std::size_t at = v.find(pszSub ? pszSub : "", off);
    // The byte hit is turned back into a character index: in "äbc" (ä has two bytes) "c" is found
    // at byte 3, which is index 2.
    return at == std::string_view::npos ? -1 : static_cast<int>(NPlat::Utf8Index(v, at));
}

int CStr::Pos(char32_t ch) const
{
    // 1-based; 0 when ch is missing.
    return Find(ch) + 1;
}

int CStr::ReverseFind(char32_t ch) const
{
    const std::string s = Encode(ch);
    const std::string_view v = View();
    const std::size_t at = s.empty() ? std::string_view::npos : v.rfind(s);
    return at == std::string_view::npos ? -1 : static_cast<int>(NPlat::Utf8Index(v, at));
}

int CStr::ReversePos(char32_t ch) const
{
    return ReverseFind(ch) + 1;
}

int CStr::LengthFromLast(char32_t ch) const
{
    const int at = ReverseFind(ch);
    // Counts characters from the last ch to the end, ch included: "a/b/cd" with '/' gives 3, and a
    // text without '/' gives 0.
    return at < 0 ? 0 : GetLength() - at;
}

BOOL CStr::StartsWith(char32_t ch) const
{
    return !IsEmpty() && GetAt(0) == ch ? TRUE : FALSE;
}

// --- substrings ---

CStr CStr::Left(int n) const
{
    const std::size_t end = Offset(n);
    CStr r;
    r.Assign(Ptr(), end);
    return r;
}

CStr CStr::Right(int n) const
{
    const int len = GetLength();
    // Right(2) of "hello" is Mid(3), which is "lo"; n at or above the length gives the whole text,
    // and a negative n gives an empty one.
    return Mid(n >= len ? 0 : len - std::max(n, 0));
}

CStr CStr::Mid(int nPos, int n) const
{
    if (nPos < 0)
        nPos = 0;
    // Unlike Mid(nPos), a count of 0 or less gives an empty string.
    if (n <= 0)
        return CStr();
    const std::size_t from = Offset(nPos);
    const std::size_t to = from + NPlat::Utf8Offset(View().substr(from), Clamp0(n));
    CStr r;
    r.Assign(Ptr() + from, to - from);
    return r;
}

CStr CStr::Mid(int nPos) const
{
    const std::size_t from = Offset(nPos);
    return CStr(Ptr() + from);
}

// --- in-place edits ---

void CStr::CutLeft(int n)
{
    EraseBytes(0, Offset(n));
}

void CStr::Delete(int nPos, int n)
{
    if (nPos < 0 || n <= 0)
        return;
    const std::size_t from = Offset(nPos);
    const std::size_t count = NPlat::Utf8Offset(View().substr(from), Clamp0(n));
    EraseBytes(from, count);
}

void CStr::Truncate(int nPos)
{
    const std::size_t at = Offset(nPos);
    // Only shortens the text; the bytes behind the new zero stay in the buffer, unseen.
    if (m_pBuf && at < View().size())
        m_pBuf[at] = 0;
}

void CStr::CutRight(int n)
{
    const int len = GetLength();
    // Drops the last n characters; n at or above the length empties the text.
    Truncate(n >= len ? 0 : len - std::max(n, 0));
}

int CStr::ReplaceChar(char32_t chFrom, char32_t chTo)
{
    const std::string from = Encode(chFrom);
    const std::string to = Encode(chTo);
    if (from.empty() || to.empty())
        return 0;
    std::string s(View());
    int count = 0;
    // The search resumes behind the inserted text, so replacing 'a' by 'a' counts each 'a' once
    // instead of looping.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
    {
        s.replace(at, from.size(), to);
        ++count;
    }
    if (count)
        Assign(s.data(), s.size());
    return count;
}

void CStr::MakeLower()
{
    const std::string s = ToLowerText(View());
    Assign(s.data(), s.size());
}

// --- conversion and comparison ---

int CStr::ToInt() const
{
    const long long v = std::strtoll(Ptr(), nullptr, 10);
    // Values beyond int are clamped to its limits, so "3000000000" gives 2147483647; a text
    // without leading digits gives 0.
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

double CStr::ToDouble() const
{
    // atof, but independent of the locale's decimal point.
    const char* p = Ptr();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    // from_chars rejects a leading '+', so one '+' is skipped; in "+-5" it is kept and the parse
    // fails.
    if (*p == '+' && p[1] != '-')
        ++p;
    double v = 0.0;
    const auto r = std::from_chars(p, p + std::strlen(p), v);
    // Any failure, an out-of-range value included, gives 0.0.
    return r.ec == std::errc() ? v : 0.0;
}

int CStr::Compare(const char* s) const
{
    const int r = std::strcmp(Ptr(), s ? s : "");
    // The sign of strcmp is reduced to -1, 0 or 1; null compares as the empty text.
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int CStr::CompareNoCase(const char* s) const
{
    return CString(Ptr()).CompareNoCase(s);
}

// Case is ignored through code page 1252 lowering; '*' takes any run of characters and '?' takes
// one. Only the pattern has to be used up, so "ab" matches "abc" and an empty pattern matches any
// text. For example, with "a*c" on "abbc", '*' first takes nothing; 'c' then misses 'b' twice,
// each time letting '*' take one more character, and finally matches.
BOOL CStr::MatchWildcard(const CStr& pattern) const
{
    const std::vector<char32_t> t = LowerChars(View());
    const std::vector<char32_t> p = LowerChars(pattern.View());
    std::size_t i = 0, j = 0;
    std::size_t star = p.size(), mark = 0;
    for (;;)
    {
        // The pattern is used up: what follows in the text does not matter.
        if (j == p.size())
            return TRUE;
        if (p[j] == U'*')
        {
            star = j++;
            mark = i;
            continue;
        }
        if (i < t.size() && (p[j] == U'?' || p[j] == t[i]))
        {
            ++i;
            ++j;
            continue;
        }
        // Let the last "*" take one more character and try again.
        if (star < p.size() && mark < t.size())
        {
            j = star + 1;
            i = ++mark;
            continue;
        }
        return FALSE;
    }
}

void CStr::Format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CStr::FormatV(const char* pszFormat, va_list args)
{
    if (!pszFormat)
    {
        Empty();
        return;
    }
    // Printed apart from the buffer, so that an argument may be this string's own text, and
    // bounded: a second, exactly sized print follows when the first did not fit.
    char local[256];
    va_list first;
    va_copy(first, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // For example, a 300-byte result: the first print reports 300, which does not fit the 256
    // bytes, so a second print fills an exactly sized 301-byte buffer.
    const int n = std::vsnprintf(local, sizeof local, pszFormat, first);
    va_end(first);
    if (n < 0)
    {
        Empty();
        return;
    }
    const std::size_t len = static_cast<std::size_t>(n);
    if (len < sizeof local)
    {
        Assign(local, len);
        return;
    }
    auto fresh = std::make_unique<char[]>(len + 1);
    va_list second;
    va_copy(second, args);
    std::vsnprintf(fresh.get(), len + 1, pszFormat, second);
    va_end(second);
#pragma GCC diagnostic pop
    // The fresh buffer is taken over when the old one is too small; otherwise it is copied in and
    // the larger buffer is kept.
    if (len + 1 > m_nCap || !m_pBuf)
    {
        m_pBuf = std::move(fresh);
        m_nCap = static_cast<std::uint32_t>(len + 1);
    }
    else
        Assign(fresh.get(), len);
}

// --- CStrVect ---

void CStrVect::Add(const char* text)
{
    m_items.emplace_back(text);
}

void CStrVect::SetAt(int i, const char* text)
{
    // A negative index becomes the size, so at() throws out_of_range for it as well.
    m_items.at(static_cast<std::size_t>(i < 0 ? m_items.size() : i)) = text;
}

void CStrVect::InsertAt(int i, const char* text)
{
    // An i equal to the size appends.
    if (i < 0 || static_cast<std::size_t>(i) > m_items.size())
        throw std::out_of_range("CStrVect::InsertAt");
    m_items.emplace(m_items.begin() + i, text);
}

void CStrVect::RemoveAt(int i)
{
    if (i < 0 || static_cast<std::size_t>(i) >= m_items.size())
        throw std::out_of_range("CStrVect::RemoveAt");
    m_items.erase(m_items.begin() + i);
}

CStr CStrVect::GetAt(int i) const
{
    return m_items.at(static_cast<std::size_t>(i < 0 ? m_items.size() : i));
}

// --- CStrSet ---

void CStrSet::Insert(const CStr& text)
{
    // An equal text already in the set is kept, so the set holds each text once.
    m_items.insert(text);
}

void CStrSet::RemoveAll()
{
    m_items.clear();
    // The cursor goes to the end, so Next returns null until First is called.
    m_cursor = m_items.end();
}

const CStr* CStrSet::First()
{
    m_cursor = m_items.begin();
    return m_cursor == m_items.end() ? nullptr : &*m_cursor;
}

const CStr* CStrSet::Next()
{
    // Null once the walk has passed the last entry.
    if (m_cursor == m_items.end() || ++m_cursor == m_items.end())
        return nullptr;
    return &*m_cursor;
}

} // namespace NLib
