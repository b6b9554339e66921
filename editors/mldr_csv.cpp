#include "editors/mldr_csv.h"

#include <algorithm>
#include <cstring>

namespace NMldrCsv
{

void AppendField(std::string& out, std::string_view text, const char* pszSpecial)
{
    // The special characters as a table: one look at each character of the text.
    bool special[256] = {};
    for (const char* p = pszSpecial; *p; ++p)
        special[static_cast<unsigned char>(*p)] = true;
    if (std::none_of(text.begin(), text.end(), [&special](char ch) { return special[static_cast<unsigned char>(ch)]; }))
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

namespace
{

// The separator of the text's first line that is not empty: the more frequent of ";" and ","
// outside quotes.
char FirstLineSeparator(std::string_view text)
{
    std::size_t nSemicolons = 0, nCommas = 0;
    bool bQuoted = false, bLine = false;
    for (char ch : text)
    {
        if (!bQuoted && (ch == '\r' || ch == '\n'))
        {
            if (bLine)
                break;
            continue;
        }
        bLine = true;
        if (ch == '"')
            bQuoted = !bQuoted;
        else if (!bQuoted && ch == ';')
            ++nSemicolons;
        else if (!bQuoted && ch == ',')
            ++nCommas;
    }
    return nCommas > nSemicolons ? ',' : ';';
}

} // namespace

CReader::CReader(std::string_view text) : m_text(text), m_cSep(FirstLineSeparator(text))
{
}

void CReader::SkipLineEnd()
{
    if (m_nPos >= m_text.size())
        return;
    const char ch = m_text[m_nPos++];
    if (ch == '\r' && m_nPos < m_text.size() && m_text[m_nPos] == '\n')
        ++m_nPos;
    ++m_nLine;
    ++m_nRow;
}

bool CReader::Next(TRecord& rec)
{
    // Empty lines between records.
    while (m_nPos < m_text.size() && (m_text[m_nPos] == '\r' || m_text[m_nPos] == '\n'))
        SkipLineEnd();
    rec.bOpenQuote = false;
    rec.nLine = rec.nEndLine = m_nLine;
    rec.nRow = m_nRow;
    if (m_nPos >= m_text.size())
    {
        rec.fields.clear();
        return false;
    }

    // The fields are written over those of the previous record, whose memory they keep.
    std::size_t nFields = 0;
    const auto nextField = [&rec, &nFields]() -> std::string& {
        if (nFields == rec.fields.size())
            rec.fields.emplace_back();
        std::string& field = rec.fields[nFields++];
        field.clear();
        return field;
    };
    const std::size_t nStart = m_nPos;
    const std::size_t nEnd = m_text.size();
    std::string* pField = &nextField();
    bool bQuoted = false;    // inside a quoted field
    bool bFieldStart = true; // nothing of the field read yet
    while (m_nPos < nEnd)
    {
        if (bQuoted)
        {
            // Up to the next quote; line ends on the way are lines of the file.
            const std::size_t nQuote = std::min(m_text.find('"', m_nPos), nEnd);
            for (std::size_t i = m_nPos; i < nQuote; ++i)
                if (m_text[i] == '\n' || (m_text[i] == '\r' && (i + 1 >= nEnd || m_text[i + 1] != '\n')))
                    ++m_nLine;
            pField->append(m_text, m_nPos, nQuote - m_nPos);
            m_nPos = nQuote;
            if (m_nPos >= nEnd)
                break;
            ++m_nPos;
            if (m_nPos < nEnd && m_text[m_nPos] == '"')
            {
                *pField += '"';
                ++m_nPos;
            }
            else
                bQuoted = false;
            continue;
        }
        // A run of plain characters.
        std::size_t nPlain = m_nPos;
        while (nPlain < nEnd && m_text[nPlain] != m_cSep && m_text[nPlain] != '"' && m_text[nPlain] != '\r' &&
               m_text[nPlain] != '\n')
            ++nPlain;
        if (nPlain > m_nPos)
        {
            pField->append(m_text, m_nPos, nPlain - m_nPos);
            bFieldStart = false;
            m_nPos = nPlain;
            continue;
        }
        const char ch = m_text[m_nPos];
        if (ch == '\r' || ch == '\n')
            break;
        ++m_nPos;
        if (ch == m_cSep)
        {
            pField = &nextField();
            bFieldStart = true;
            continue;
        }
        // A quote opens a quoted field only at its start.
        if (bFieldStart)
            bQuoted = true;
        else
            *pField += '"';
        bFieldStart = false;
    }
    rec.fields.resize(nFields);
    rec.nStart = nStart;
    rec.nLength = m_nPos - nStart;
    rec.bOpenQuote = bQuoted;
    rec.nEndLine = m_nLine;
    SkipLineEnd();
    return true;
}

} // namespace NMldrCsv
