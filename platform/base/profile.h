// The program's values in the registry: QSettings under the organisation "Varnox" and the
// application's name (a file in the user's configuration folder on Linux), or one file named by
// the program (an installation that keeps its values in its own folder). Tests point it at a
// folder of their own.
#pragma once

#include "platform/base/cstring.h"

namespace NPlat
{

CString GetProfileString(const char* section, const char* entry, const char* defaultValue = "");
bool WriteProfileString(const char* section, const char* entry, const char* value);
int GetProfileInt(const char* section, const char* entry, int defaultValue);
bool WriteProfileInt(const char* section, const char* entry, int value);
// Removes the entry; true also when there was none, false when the file refused the change.
bool DeleteProfileEntry(const char* section, const char* entry);
// Keeps the values in this folder from now on (the user's configuration folder otherwise), in
// "Varnox/<application name>.conf" below it.
void SetProfileFolder(const char* folder);
// Keeps the values in exactly this file from now on; SetProfileFolder goes back to the folder.
void SetProfileFile(const char* path);
// The file that holds the values now (it may not exist yet).
CString ProfileFile();
// The file of the user's profile (in the folder), also while the values are kept in a file of
// their own.
CString UserProfileFile();
// Copies every value of the user's profile, but those of the section given, into the file of its
// own that holds the values now; false when nothing could be written.
bool CopyUserProfile(const char* exceptSection);

} // namespace NPlat
