// Identifiers of inputs, outputs and markers as they are given and changed. Every store that
// changes identifiers (the module editor's, the marker editor's, the import's) goes through
// RenameIos with all its changes at once, so that what holds for one holds for all.
#pragma once

#include "platform/base/cstring.h"
#include "project/vrkn_services.h"

#include <string>
#include <unordered_map>

namespace NMldr
{

// The identifier of a typed or read text: the blanks around it (white space and the no-break
// space) are no part of it, so a text of blanks gives the empty identifier.
CString IoName(const CString& strText);

// The SQL condition that the column holds the identifier bound to its "?", as the one check
// of identifiers held twice compares them: without regard to case, and without the blanks
// IoName trims on the column's side too, so that a text stored before they were trimmed counts
// as the identifier it looks like.
std::string IoNameIsSql(const char* pszColumn);

// The SQL condition that two columns hold one identifier, compared as IoNameIsSql compares.
std::string IoNamesEqualSql(const char* pszColumn, const char* pszOther);

// The key under which code that looks up many identifiers keeps them, equal for two texts
// exactly when IoNameIsSql holds: IoName folded as the collation TVX_NOCASE folds.
std::string IoNameKey(const CString& strText);

// Values kept by the identifier of the text they belong to. A text finds the first value added
// with exactly that text, else the first of its identifier: rows an older file left differing
// only in blanks or case keep their own values, and a name that lost its blanks still finds one.
template <class T> class CIoNameMap
{
  public:
    void Add(const CString& strText, const T& value)
    {
        m_exact.emplace(strText.Str(), value);
        m_byKey.emplace(IoNameKey(strText), value);
    }
    const T* Find(const CString& strText) const
    {
        const auto it = m_exact.find(strText.Str());
        if (it != m_exact.end())
            return &it->second;
        const auto itKey = m_byKey.find(IoNameKey(strText));
        return itKey == m_byKey.end() ? nullptr : &itKey->second;
    }

  private:
    std::unordered_map<std::string, T> m_exact;
    std::unordered_map<std::string, T> m_byKey;
};

// Why the identifier may not be given to an input, output or marker: it is a word of the link
// language, which the links would read as that word. Empty when it may be given.
CString IoNameRefusal(const CString& strName);

// The changes of one store (stored identifier, new identifier; the stored one empty for a row
// the store adds), taken into the links at once in the caller's transaction, before or after it
// writes the rows: every link and maintenance-group link, and every run not yet finished,
// stays on the row it named. Refused with NLib::CExcp and a German text, nothing renamed: a
// new identifier that IoNameRefusal refuses, two rows given one identifier, an identifier
// emptied (links, BACnet objects and maintenance positions find their row by it; the text names
// the links that use it), and a new identifier that links name already for no row. A
// database error is raised as NLib::CExcp too; the caller rolls its transaction back.
void RenameIos(const TIoRenames& renames);

} // namespace NMldr
