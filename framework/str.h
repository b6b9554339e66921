// The framework's string and its two collections.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/ddx.h"
#include "platform/base/wintypes.h"

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <set>
#include <string_view>
#include <vector>

namespace NLib
{

// A UTF-8 text behind a buffer that never shrinks: an assignment into a string whose buffer
// has room does not allocate. Positions, lengths and counts are in characters; a position out
// of range gives the results stated at each operation, never an error. The text holds no zero
// byte. Characters given to the search and edit operations are code points.
class CStr
{
  public:
    // Empty, with room for 15 bytes.
    CStr();
    CStr(const char* text);
    CStr(const CStr& other);
    CStr(CStr&& other) noexcept;
    CStr(const CString& text);
    // ch repeated n times (n <= 0: empty).
    CStr(char32_t ch, int nRepeat);
    // One number printed with a short format ("%d", "%02d", "%03d", ".%03d").
    CStr(int nValue, const char* pszFormat);
    ~CStr();

    CStr& operator=(const char* text);
    CStr& operator=(const CStr& other);
    CStr& operator=(CStr&& other) noexcept;
    CStr& operator=(const CString& text);
    CStr& operator=(char32_t ch);

    int GetLength() const;
    int GetByteLength() const;
    BOOL IsEmpty() const;
    // Empties the text and keeps the buffer.
    void Empty();
    operator const char*() const
    {
        return Ptr();
    }
    // The character at nPos, 0 at or beyond the end.
    char32_t GetAt(int nPos) const;
    // Room for nBytes bytes and a terminator; the text is left empty either way.
    void Reserve(int nBytes);
    // Reserve, then the writable buffer; the text ends at the first zero byte written.
    char* GetBuffer(int nBytes);
    CString ToCString() const;

    CStr& operator+=(const CStr& s);
    CStr& operator+=(const char* s);
    CStr& operator+=(char32_t ch);

    // First occurrence at or after nStart; -1 when none or nStart is beyond the end.
    int Find(char32_t ch, int nStart = 0) const;
    // An empty substring is found at nStart.
    int Find(const char* pszSub, int nStart = 0) const;
    // 1-based position of the first occurrence, 0 when none.
    int Pos(char32_t ch) const;
    int ReverseFind(char32_t ch) const;
    int ReversePos(char32_t ch) const;
    // Characters from the last occurrence of ch to the end, ch included; 0 when none.
    int LengthFromLast(char32_t ch) const;
    BOOL StartsWith(char32_t ch) const;

    CStr Left(int n) const;
    CStr Right(int n) const;
    CStr Mid(int nPos, int n) const;
    CStr Mid(int nPos) const;

    void CutLeft(int n);
    void Delete(int nPos, int n);
    void Truncate(int nPos);
    void CutRight(int n);
    // Replaces every chFrom by chTo; the number replaced.
    int ReplaceChar(char32_t chFrom, char32_t chTo);
    void MakeLower();

    // The leading number as atoi and atof read it; the decimal point is always ".".
    int ToInt() const;
    double ToDouble() const;

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;
    // Whether the text begins with something the pattern matches, without regard to case:
    // "*" stands for any run of characters, "?" for exactly one.
    BOOL MatchWildcard(const CStr& pattern) const;

    void Format(const char* pszFormat, ...) TVX_PRINTF(2, 3);
    void FormatV(const char* pszFormat, va_list args);

    friend CStr operator+(const CStr& a, const CStr& b);
    friend CStr operator+(const CStr& a, const char* b);
    friend CStr operator+(const CStr& a, char32_t ch);
    friend CStr operator+(const char* a, const CStr& b);
    friend CString operator+(const CString& a, const CStr& b);
    friend CStr operator+(const CStr& a, const CString& b);

    friend bool operator==(const CStr& a, const CStr& b)
    {
        return a.Compare(b) == 0;
    }
    friend bool operator==(const CStr& a, const char* b)
    {
        return a.Compare(b) == 0;
    }
    friend bool operator==(const CStr& a, const CString& b)
    {
        return a.Compare(b) == 0;
    }
    friend bool operator<(const CStr& a, const CStr& b)
    {
        return a.Compare(b) < 0;
    }

  private:
    const char* Ptr() const
    {
        return m_pBuf ? m_pBuf.get() : "";
    }
    std::string_view View() const;
    // Byte offset of character nChars (the byte length when beyond the end).
    std::size_t Offset(int nChars) const;
    // Replaces the text by n bytes at p, which may lie inside this string's own buffer.
    void Assign(const char* p, std::size_t n);
    void Append(const char* p, std::size_t n);
    // Removes n bytes at byte offset off.
    void EraseBytes(std::size_t off, std::size_t n);

    std::unique_ptr<char[]> m_pBuf;
    std::uint32_t m_nCap = 0; // bytes for text and terminator
};

// An indexed vector of strings. GetAt, SetAt and RemoveAt of an index out of range, and InsertAt
// beyond the count, throw std::out_of_range.
class CStrVect
{
  public:
    void Add(const char* text);
    void SetAt(int i, const char* text);
    // Inserts before element i; i equal to the count appends.
    void InsertAt(int i, const char* text);
    void RemoveAt(int i);
    int GetCount() const
    {
        return static_cast<int>(m_items.size());
    }
    CStr GetAt(int i) const;
    void RemoveAll()
    {
        m_items.clear();
    }

  private:
    std::vector<CStr> m_items;
};

// An ordered set of texts (the order of CStr::Compare) with a cursor. The pointers First and
// Next return stay valid until the set changes.
class CStrSet
{
  public:
    CStrSet() = default;
    CStrSet(const CStrSet&) = delete;
    CStrSet& operator=(const CStrSet&) = delete;

    void Insert(const CStr& text);
    void RemoveAll();
    // The smallest text, or null when the set is empty.
    const CStr* First();
    // The text after the cursor, or null past the last one.
    const CStr* Next();

  private:
    std::set<CStr> m_items;
    std::set<CStr>::const_iterator m_cursor = m_items.end();
};

// Dialog data exchange of a CStr with an edit control.
void DDX_Str(CDataExchange* pDX, int nIDC, CStr& value);

} // namespace NLib
