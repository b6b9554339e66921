/*
 * Builds the JSON text in m_json step by step. Row opens a row and closes the previous one, each
 * Add or Null puts a comma before every value but the row's first, and Param closes the text
 * without changing it. Example: Row().Add(1).Add("a").Row().Null() gives [[1,"a"],[null]].
 */
#include "framework/jsonrows.h"

#include <charconv>

namespace NLib
{

CJsonRows& CJsonRows::Row()
{
    m_json += m_nRows == 0 ? "[[" : "],[";
    ++m_nRows;
    m_bRowEmpty = true;
    return *this;
}

void CJsonRows::Sep()
{
    if (!m_bRowEmpty)
        m_json += ',';
    m_bRowEmpty = false;
}

CJsonRows& CJsonRows::Add(long long nValue)
{
    Sep();
    char sz[24];
    // 24 bytes hold the 20 characters of the most negative long long.
    m_json.append(sz, std::to_chars(sz, sz + sizeof sz, nValue).ptr);
    return *this;
}

CJsonRows& CJsonRows::Add(std::string_view text)
{
    Sep();
    m_json += '"';
    for (const char ch : text)
    {
        // Bytes of 0x80 and above, the parts of UTF-8 sequences, are copied unchanged; only quote,
        // backslash and control characters below 0x20 are escaped.
        const auto by = static_cast<unsigned char>(ch);
        if (ch == '"' || ch == '\\')
        {
            m_json += '\\';
            m_json += ch;
        }
        else if (by < 0x20)
        {
            static const char c_hex[] = "0123456789abcdef";
            m_json += "\\u00";
            m_json += c_hex[by >> 4];
            m_json += c_hex[by & 0xF];
        }
        else
            m_json += ch;
    }
    m_json += '"';
    return *this;
}

CJsonRows& CJsonRows::Null()
{
    Sep();
    m_json += "null";
    return *this;
}

COleVariant CJsonRows::Param() const
{
    // With no rows m_json is still empty, so an empty array is returned.
    return COleVariant(CString(m_nRows == 0 ? std::string("[]") : m_json + "]]"));
}

} // namespace NLib
