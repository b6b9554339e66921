// A small settings text file kept in memory as lines: "[section]" lines and "key = value"
// lines. A key is searched from its section line to the end of the file; a new value line is
// appended at the end of the file. The file is code page 1252 with CR LF line ends.
#pragma once

#include "framework/str.h"
#include "platform/base/fileopen.h"

#include <cstddef>

namespace NLib
{

class CIniFile
{
  public:
    CIniFile() = default;
    virtual ~CIniFile();

    // The most bytes Load reads: a settings file is a few lines.
    static constexpr std::size_t LOAD_MAX = 1024 * 1024;
    // Replaces the lines by those of the file of at most LOAD_MAX bytes; true when at least one
    // line was read. pFault, when given, tells why a file was not read.
    bool Load(const char* pszPath, NPlat::EFileFault* pFault = nullptr);
    // Writes every line with CR LF; false when the file could not be written whole. bPrivate:
    // the file holds secrets, only its owner may read it.
    bool Save(const char* pszPath, bool bPrivate = false) const;
    void Clear();

    int GetLineCount() const
    {
        return m_lines.GetCount();
    }
    CStr GetLine(int i) const
    {
        return m_lines.GetAt(i);
    }

    // Index of the line "[name]" (exact, case-sensitive), or -1.
    int FindSection(const char* pszSection) const;
    // FindSection; a missing section is appended. -1 for a null name.
    int AddSection(const char* pszSection);
    // From line nStart on (section lines are passed over): the index of the first line that
    // starts with key + " = ", with the rest of the line in strValue; else minus the number of
    // lines.
    int FindKey(int nStart, const char* pszKey, CStr& strValue) const;

    // Sets "key = value" in the section (added when missing); false for a null section name
    // and for a key or value with a line break in it.
    bool WriteString(const char* pszSection, const char* pszKey, const char* pszValue);
    bool WriteInt(const char* pszSection, const char* pszKey, int nValue);
    bool ReadString(const char* pszSection, const char* pszKey, CStr& strValue) const;
    CStr GetString(const char* pszSection, const char* pszKey, const char* pszDefault) const;

  private:
    static bool IsSectionLine(const CStr& line);

    CStr m_strSep = "\r\n";
    CStrVect m_lines;
};

} // namespace NLib
