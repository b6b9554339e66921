// The program's string table: texts by id, as string resources are. A command's string is its
// prompt for the status bar, optionally followed by "\n" and its tool tip.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

namespace NPlat
{
void SetStringRes(UINT nId, const char* text);
// The text of the id; empty when there is none.
CString LoadStringRes(UINT nId);
// The part of a command's string: 0 the prompt, 1 the tool tip.
CString StringResPart(UINT nId, int nPart);
} // namespace NPlat
