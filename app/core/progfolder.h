// The program's folder: where settings.ini, the user file "TVX.USR", the default project
// "TVX.MDB" and the logs in "LOG_Files" live. TVX_HOME when it is set, else the user's data
// folder (~/.local/share/Varnox/tvx4800). The program works in it as its working directory.
// An installation in TVX_HOME also keeps its registry values there ("TVX4800.conf"), so that
// each installation remembers its own last project; without TVX_HOME they stay in the user's
// profile.
#pragma once

#include "platform/base/cstring.h"

#include <vector>

namespace NApp
{
// The file of the registry values in a program folder named by TVX_HOME.
inline constexpr char kProfileFileName[] = "TVX4800.conf";
// The user file in the program folder.
inline constexpr char kUserFileName[] = "TVX.USR";
// The registry values' section of the last project.
inline constexpr char kLastProjectSection[] = "Last Project";

// The folder the program uses (not made yet).
CString ProgramFolder();
// Makes the folder when it is missing and makes it the working directory; with TVX_HOME the
// registry values move into it. An installation that kept them in the user's profile before
// (its user file is there, its own values file not yet) takes them along once, but for the last
// project, which settings.ini names. False with the reason in strError when that fails.
bool EnterProgramFolder(CString& strError);

// How a project file is remembered (the registry values, settings.ini): a file inside the
// program folder (also in a folder below it) by its path relative to the folder, so that a copy
// of the whole folder opens its own copy of the project; any other by its whole path.
CString RememberedProjectPath(const CString& strPath);

// The program's own files, which no project command may write, replace or delete: settings.ini
// and the user file in the working directory, the files of the registry values (the
// installation's and the user's) with their lock files, the key file of the per-user protection;
// a file named like one of them in any folder (the files of another installation); the folders
// whose every file is the program's (the logs); and the monitoring's day logs of every project,
// "<working directory>/<project>/log".
struct SProgramFiles
{
    std::vector<CString> files;
    std::vector<CString> names;
    std::vector<CString> folders;
    CString projectsFolder;
};
SProgramFiles ProgramFiles();
// Whether a path names one of them, however it is written: another case of a name, "." and
// "..", a symbolic link to the file or to a folder on its way, a second hard link.
bool IsProgramFile(const CString& strPath);
} // namespace NApp
