// Renaming identifiers in the tables of links: the logic links' and, over the same functions,
// the maintenance groups' links. Both name an identifier as a driven output and as an operand
// of a condition.
#pragma once

#include "platform/base/cstring.h"

#include <utility>
#include <vector>

namespace NVrknRename
{

// Where a kind of links names identifiers: the output table with its name column, and the
// symbol table with its kind and text columns.
struct TTables
{
    const char* pszOuts;
    const char* pszOutName;
    const char* pszSymbols;
    const char* pszSymbolKind;
    const char* pszSymbolText;
};

// The logic links' tables.
inline constexpr TTables c_vrknTables{"vkoF_VrknAusg", "vko_OutKn", "vksF_VrknStack", "vks_ItTyp", "vks_ItVal"};

// Replaces the identifier (compared without regard to case) in every output and operand; a
// database error is shown and the other table is still updated. An empty old identifier
// changes nothing. 1, or 0 when a table could not be updated: the caller rolls its save back.
int RenameIo(const TTables& tables, const CString& strOld, const CString& strNew);
// Renames several identifiers (old, new) in one pass, as if at the same moment: a swap of two
// comes out right. A database error raises CDaoException.
void RenameIos(const TTables& tables, const std::vector<std::pair<CString, CString>>& renames);

} // namespace NVrknRename
