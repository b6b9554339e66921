// Renaming identifiers in the tables of links: the logic links' and, over the same functions,
// the maintenance groups' links. Both name an identifier as a driven output and as an operand
// of a condition.
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/variant.h"
#include "project/vrkn_services.h"

#include <initializer_list>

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

// Replaces the identifier (compared without regard to case) in every output and operand but a
// keyword as the compiler reads it (IsKeyword, as written); a database error is shown and the
// other table is still updated. An empty old identifier
// changes nothing. 1, or 0 when a table could not be updated: the caller rolls its save back.
int RenameIo(const TTables& tables, const CString& strOld, const CString& strNew);

// Renames the identifiers (old, new; old compared without regard to case, an empty old one
// renames nothing) in every output and operand of the kinds of links, as if at the same
// moment: every row of the tables is read before any is written, so a swap, shift, chain or
// cycle comes out right, and the rows pass through names of their own, so no statement makes
// two outputs of one link alike in between. What the compiler reads as a word, a keyword as
// written ("START"), is never renamed: the links that name it mean the word. Any other text
// names its row, in whatever case ("Start", "Xor" in an older file), and follows it. When the links name a new
// identifier already while no old one is it, nothing is written and the result is that identifier; empty when done. A
// database error raises CDaoException.
CString RenameIos(std::initializer_list<const TTables*> kinds, const NMldr::TIoRenames& renames);

// Renames the identifiers as RenameIos does in one text column of a table, over the rows that
// the condition (program text, its values in params) selects.
void RenameColumn(const char* pszTable, const char* pszField, const char* pszWhere, const CDaoParams& params,
                  const NMldr::TIoRenames& renames);

} // namespace NVrknRename
