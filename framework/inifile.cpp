/*
 * Keeps a settings file as a list of text lines in m_lines and edits it in place. ReadTextFile
 * fills the list on Load, the lookups scan it line by line, and Save writes it back through
 * CWinFile with m_strSep after each line. Sections are found by an exact "[name]" line, and keys
 * by the prefix "key = " from the line after the section onward.
 */
#include "framework/inifile.h"

#include "framework/files.h"

#include <string>
#include <string_view>
#include <vector>

namespace NLib
{

CIniFile::~CIniFile()
{
    Clear();
}

bool CIniFile::Load(const char* pszPath, NPlat::EFileFault* pFault)
{
    // The old lines are dropped even when the file then cannot be read.
    Clear();
    std::vector<std::string> lines;
    if (!ReadTextFile(pszPath, LOAD_MAX, lines, pFault))
        return false;
    for (const std::string& line : lines)
        m_lines.Add(line.c_str());
    // An empty file reads without error but still gives false.
    return m_lines.GetCount() > 0;
}

bool CIniFile::Save(const char* pszPath, bool bPrivate) const
{
    CWinFile file;
    if (!(bPrivate ? file.CreatePrivate(pszPath) : file.Create(pszPath)))
        return false;
    for (int i = 0; i < m_lines.GetCount(); ++i)
        if (!file.Write(m_lines.GetAt(i)) || !file.Write(m_strSep))
            return false;
    return true;
}

void CIniFile::Clear()
{
    m_lines.RemoveAll();
}

bool CIniFile::IsSectionLine(const CStr& line)
{
    const int n = line.GetLength();
    // n > 2 rules out "[]" as a section line.
    return n > 2 && line.GetAt(0) == U'[' && line.GetAt(n - 1) == U']';
}

int CIniFile::FindSection(const char* pszSection) const
{
    if (!pszSection)
        return -1;
    const CStr wanted = CStr("[") + pszSection + "]";
    for (int i = 0; i < m_lines.GetCount(); ++i)
        if (m_lines.GetAt(i) == wanted)
            return i;
    return -1;
}

int CIniFile::AddSection(const char* pszSection)
{
    if (!pszSection)
        return -1;
    const int i = FindSection(pszSection);
    if (i >= 0)
        return i;
    m_lines.Add(CStr("[") + pszSection + "]");
    return m_lines.GetCount() - 1;
}

int CIniFile::FindKey(int nStart, const char* pszKey, CStr& strValue) const
{
    const CStr prefix = CStr(pszKey) + " = ";
    const int nPrefix = prefix.GetLength();
    for (int i = std::max(nStart, 0); i < m_lines.GetCount(); ++i)
    {
        const CStr line = m_lines.GetAt(i);
        if (IsSectionLine(line) || line.GetLength() < nPrefix || !(line.Left(nPrefix) == prefix))
            continue;
        strValue = line.Mid(nPrefix);
        return i;
    }
    // Negative when nothing is found, and 0 for an empty list. Callers compare the result with the
    // section index, which is smaller than any line found after it.
    return -m_lines.GetCount();
}

bool CIniFile::WriteString(const char* pszSection, const char* pszKey, const char* pszValue)
{
    // A line break inside a key or a value would make lines of its own in the file.
    for (const char* p : {pszKey, pszValue})
        if (p && std::string_view(p).find_first_of("\r\n") != std::string_view::npos)
            return false;
    const int nSection = AddSection(pszSection);
    if (nSection < 0)
        return false;
    CStr value;
    const int i = FindKey(nSection + 1, pszKey, value);
    CStr line;
    line.Format("%s = %s", pszKey ? pszKey : "", pszValue ? pszValue : "");
    if (i > nSection)
        m_lines.SetAt(i, line);
    else
        m_lines.InsertAt(-i, line);
    return true;
}

bool CIniFile::WriteInt(const char* pszSection, const char* pszKey, int nValue)
{
    return WriteString(pszSection, pszKey, CStr(nValue, "%d"));
}

bool CIniFile::ReadString(const char* pszSection, const char* pszKey, CStr& strValue) const
{
    const int nSection = FindSection(pszSection);
    if (nSection < 0)
        return false;
    CStr value;
    // Any not-found result is zero or negative, so it is at most nSection.
    if (FindKey(nSection + 1, pszKey, value) <= nSection)
        return false;
    strValue = value;
    return true;
}

CStr CIniFile::GetString(const char* pszSection, const char* pszKey, const char* pszDefault) const
{
    CStr value;
    return ReadString(pszSection, pszKey, value) ? value : CStr(pszDefault);
}

} // namespace NLib
