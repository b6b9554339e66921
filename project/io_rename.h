// Identifiers of inputs, outputs and markers as they are given and changed. Every store that
// changes identifiers (the module editor's, the marker editor's, the import's) goes through
// RenameIos with all its changes at once, so that what holds for one holds for all.
#pragma once

#include "platform/base/cstring.h"
#include "project/vrkn_services.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace NMldr
{

// The identifier of a typed or read text: the blanks around it (white space and the no-break
// space) are no part of it, so a text of blanks gives the empty identifier.
CString IoName(const CString& strText);

// The first control character of the text (below 0x20, or 0x7F: a line break, a tab), which
// breaks the line of a file the text is written to and which no window shows; npos when none.
std::size_t FindControlChar(std::string_view text);
// The text for a box, each control character named in brackets ("Klappe 2[CR]", "[LF]",
// "[Tab]", "[0x1F]"); with bNbsp each no-break space too ("[NBSP]").
CString IoVisibleText(const CString& strText, bool bNbsp = false);

// For the checks of identifiers given twice, never to find a row (CIoFinder, project/io_find.h,
// does that): the SQL condition that the column holds the identifier bound to its "?" without
// regard to case, and without the blanks IoName trims on the column's side too, so that a text
// stored before they were trimmed counts as the identifier it looks like.
std::string IoNameClashSql(const char* pszColumn);

// The key of the same compare, equal for two texts exactly when IoNameClashSql holds: IoName
// folded as the collation TVX_NOCASE folds. Empty for a text of blanks.
std::string IoNameClashKey(const CString& strText);

// Why the identifier may not be given to an input, output or marker: it is the name of a BACnet
// object the program makes itself (a notification class, a system flag such as "SYSTEM_ERROR"),
// compared as identifiers are, or a word of the link language, which the links would read as
// that word. Empty when it may be given.
CString IoNameRefusal(const CString& strName);

// The changes of one store (identifier as stored, new identifier; the stored one empty for a row
// the store adds), taken into the links at once in the caller's transaction, before it writes
// the rows: every link and maintenance-group link, and every run not yet finished, stays on the
// row its name found (CIoFinder), and a name that points at a renamed row among others refuses
// the store (CIoTwinsExcp). Refused with NLib::CExcp and a German text, nothing renamed: a
// new identifier that IoNameRefusal refuses, two rows given one identifier, an identifier
// emptied (links, BACnet objects and maintenance positions find their row by it; the text names
// the links that use it), and a new identifier that links name already for no row. A
// database error is raised as NLib::CExcp too; the caller rolls its transaction back.
void RenameIos(const TIoRenames& renames);

} // namespace NMldr
