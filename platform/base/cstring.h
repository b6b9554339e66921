// CString and CStringArray over UTF-8. Lengths, positions and counts are in characters.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdarg>
#include <string>
#include <string_view>
#include <vector>

#if defined(__GNUC__)
// In a member function the hidden this is argument 1, so the format string is argument 2 and the
// values start at 3.
#define TVX_PRINTF(fmtPos, argPos) __attribute__((format(printf, fmtPos, argPos)))
#else
#define TVX_PRINTF(fmtPos, argPos)
#endif

class CString
{
  public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "")
    {
    }
    // nBytes counts bytes, not characters. A negative count gives an empty string, and with a null
    // pointer the count is ignored.
    CString(const char* s, int nBytes) : m_s(s ? std::string(s, static_cast<std::size_t>(std::max(nBytes, 0))) : "")
    {
    }
    CString(std::string s) : m_s(std::move(s))
    {
    }
    CString(std::string_view s) : m_s(s)
    {
    }
    CString(char ch, int nRepeat = 1);

    // Raw UTF-8 access
    const std::string& Str() const
    {
        return m_s;
    }
    // Writes through this reference bypass the UTF-8 handling; any malformed bytes they leave
    // count as one character each in the methods that walk the text.
    std::string& Str()
    {
        return m_s;
    }
    const char* GetString() const
    {
        return m_s.c_str();
    }
    // The pointer stays valid only until m_s is next changed or the CString is destroyed.
    operator const char*() const
    {
        return m_s.c_str();
    }
    // Counts bytes, unlike GetLength: "ä" has byte length 2 and length 1.
    int GetByteLength() const
    {
        return static_cast<int>(m_s.size());
    }

    int GetLength() const;
    bool IsEmpty() const
    {
        // Checks the bytes directly, so no decoding is needed.
        return m_s.empty();
    }
    void Empty()
    {
        m_s.clear();
    }
    // The character at index n as a code point (0 past the end).
    char32_t GetAt(int n) const;
    void SetAt(int n, char32_t ch);
    // Read-only: it returns the code point by value, found by walking from the start of the text.
    char32_t operator[](int n) const
    {
        return GetAt(n);
    }

    void Format(const char* fmt, ...) TVX_PRINTF(2, 3);
    void AppendFormat(const char* fmt, ...) TVX_PRINTF(2, 3);
    void FormatV(const char* fmt, va_list args);
    void Append(const char* s)
    {
        if (s)
            m_s += s;
    }
    void AppendChar(char32_t ch);

    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;

    int Find(const char* sub, int start = 0) const;
    int Find(char32_t ch, int start = 0) const;
    int ReverseFind(char32_t ch) const;

    int Replace(const char* oldText, const char* newText);
    int Replace(char32_t oldCh, char32_t newCh);
    int Remove(char32_t ch);
    int Insert(int index, const char* s);
    int Insert(int index, char32_t ch);
    int Delete(int index, int count = 1);

    CString& MakeUpper();
    CString& MakeLower();

    // Trim without argument removes white space (blank, tab, CR, LF, VT, FF).
    CString& Trim();
    CString& Trim(const char* chars);
    CString& TrimLeft();
    CString& TrimLeft(const char* chars);
    CString& TrimRight();
    CString& TrimRight(const char* chars);

    int Compare(const char* s) const;
    int CompareNoCase(const char* s) const;

    CString& operator=(const char* s)
    {
        m_s = s ? s : "";
        return *this;
    }
    CString& operator+=(const CString& s)
    {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* s)
    {
        Append(s);
        return *this;
    }
    // Appends one raw byte, whereas the char32_t overload encodes. += 'A' and += U'A' agree, but
    // U'\xE4' adds two bytes.
    CString& operator+=(char ch)
    {
        m_s += ch;
        return *this;
    }
    CString& operator+=(char32_t ch)
    {
        AppendChar(ch);
        return *this;
    }

    friend CString operator+(const CString& a, const CString& b)
    {
        return CString(a.m_s + b.m_s);
    }
    friend CString operator+(const CString& a, const char* b)
    {
        return CString(a.m_s + (b ? b : ""));
    }
    friend CString operator+(const char* a, const CString& b)
    {
        return CString((a ? a : "") + b.m_s);
    }
    friend CString operator+(const CString& a, char b)
    {
        return CString(a.m_s + b);
    }
    // Equality and ordering compare bytes, so they are case-sensitive; the byte order of UTF-8
    // matches code-point order.
    friend bool operator==(const CString& a, const CString& b)
    {
        return a.m_s == b.m_s;
    }
    friend bool operator==(const CString& a, const char* b)
    {
        return a.m_s == (b ? b : "");
    }
    friend bool operator!=(const CString& a, const CString& b)
    {
        return !(a == b);
    }
    friend bool operator!=(const CString& a, const char* b)
    {
        return !(a == b);
    }
    friend bool operator<(const CString& a, const CString& b)
    {
        return a.m_s < b.m_s;
    }

  private:
    std::string m_s;
};

// Upper-cases or lower-cases a UTF-8 text by the rules of code page 1252.
std::string ToUpperText(std::string_view s);
std::string ToLowerText(std::string_view s);

class CStringArray
{
  public:
    int GetSize() const
    {
        return static_cast<int>(m_items.size());
    }
    int GetCount() const
    {
        return GetSize();
    }
    bool IsEmpty() const
    {
        return m_items.empty();
    }
    // Gives -1 when the array is empty.
    int GetUpperBound() const
    {
        return GetSize() - 1;
    }
    // Growing adds empty strings, and a negative n empties the array.
    void SetSize(int n)
    {
        m_items.resize(static_cast<std::size_t>(std::max(n, 0)));
    }
    int Add(const CString& s)
    {
        m_items.push_back(s);
        // Returns the index of the new item.
        return GetSize() - 1;
    }
    // at() throws std::out_of_range for a bad index; a negative i becomes a huge size_t and fails
    // the same way.
    const CString& GetAt(int i) const
    {
        return m_items.at(static_cast<std::size_t>(i));
    }
    CString& ElementAt(int i)
    {
        return m_items.at(static_cast<std::size_t>(i));
    }
    void SetAt(int i, const CString& s)
    {
        m_items.at(static_cast<std::size_t>(i)) = s;
    }
    const CString& operator[](int i) const
    {
        return GetAt(i);
    }
    CString& operator[](int i)
    {
        return ElementAt(i);
    }
    void InsertAt(int i, const CString& s, int count = 1);
    void RemoveAt(int i, int count = 1);
    void RemoveAll()
    {
        m_items.clear();
    }
    int Append(const CStringArray& other);
    void Copy(const CStringArray& other)
    {
        m_items = other.m_items;
    }

    auto begin() const
    {
        return m_items.begin();
    }
    auto end() const
    {
        return m_items.end();
    }

  private:
    std::vector<CString> m_items;
};
