// The program's folder: where settings.ini, the user file "TVX.USR", the default project
// "TVX.MDB" and the logs in "LOG_Files" live. TVX_HOME when it is set, else the user's data
// folder (~/.local/share/Varnox/tvx4800). The program works in it as its working directory.
// An installation in TVX_HOME also keeps its registry values there ("TVX4800.conf"), so that
// each installation remembers its own last project; without TVX_HOME they stay in the user's
// profile.
#pragma once

#include "platform/base/cstring.h"

namespace NApp
{
// The file of the registry values in a program folder named by TVX_HOME.
inline constexpr char kProfileFileName[] = "TVX4800.conf";

// The folder the program uses (not made yet).
CString ProgramFolder();
// Makes the folder when it is missing and makes it the working directory; with TVX_HOME the
// registry values move into it. False with the reason in strError when that fails.
bool EnterProgramFolder(CString& strError);
} // namespace NApp
