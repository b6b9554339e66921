#include "editors/mldr_csv.h"

#include <cstring>

namespace NMldrCsv
{

void AppendField(std::string& out, std::string_view text, const char* pszSpecial)
{
    if (text.find_first_of(pszSpecial) == std::string_view::npos)
    {
        out += text;
        return;
    }
    out += '"';
    for (char ch : text)
    {
        if (ch == '"')
            out += '"';
        out += ch;
    }
    out += '"';
}

void CReader::SkipLineEnd()
{
    if (m_nPos >= m_text.size())
        return;
    const char ch = m_text[m_nPos++];
    if (ch == '\r' && m_nPos < m_text.size() && m_text[m_nPos] == '\n')
        ++m_nPos;
    ++m_nLine;
}

bool CReader::Next(TRecord& rec)
{
    // Empty lines between records.
    while (m_nPos < m_text.size() && (m_text[m_nPos] == '\r' || m_text[m_nPos] == '\n'))
        SkipLineEnd();
    rec.fields.clear();
    rec.bOpenQuote = false;
    rec.nLine = m_nLine;
    if (m_nPos >= m_text.size())
        return false;

    const std::size_t nStart = m_nPos;
    std::string field;
    bool bQuoted = false;    // inside a quoted field
    bool bFieldStart = true; // nothing of the field read yet
    while (m_nPos < m_text.size())
    {
        const char ch = m_text[m_nPos];
        if (bQuoted)
        {
            ++m_nPos;
            if (ch == '"')
            {
                if (m_nPos < m_text.size() && m_text[m_nPos] == '"')
                {
                    field += '"';
                    ++m_nPos;
                }
                else
                    bQuoted = false;
            }
            else
            {
                if (ch == '\n' || (ch == '\r' && (m_nPos >= m_text.size() || m_text[m_nPos] != '\n')))
                    ++m_nLine;
                field += ch;
            }
            continue;
        }
        if (ch == '\r' || ch == '\n')
            break;
        ++m_nPos;
        if (ch == ';' || ch == ',')
        {
            rec.fields.push_back(std::move(field));
            field.clear();
            bFieldStart = true;
            continue;
        }
        if (ch == '"' && bFieldStart)
            bQuoted = true;
        else
            field += ch;
        bFieldStart = false;
    }
    rec.fields.push_back(std::move(field));
    rec.nLength = m_nPos - nStart;
    rec.bOpenQuote = bQuoted;
    SkipLineEnd();
    return true;
}

} // namespace NMldrCsv
