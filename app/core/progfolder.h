// The program's folder: where settings.ini, the user file "TVX.USR", the default project
// "TVX.MDB" and the logs in "LOG_Files" live. TVX_HOME when it is set, else the user's data
// folder (~/.local/share/Varnox/tvx4800). The program works in it as its working directory.
#pragma once

#include "platform/base/cstring.h"

namespace NApp
{
// The folder the program uses (not made yet).
CString ProgramFolder();
// Makes the folder when it is missing and makes it the working directory; false with the
// reason in strError when that fails.
bool EnterProgramFolder(CString& strError);
} // namespace NApp
