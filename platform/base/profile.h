// The program's values in the registry: QSettings under the organisation "Varnox" and the
// application's name (a file on Linux). Tests point it at a folder of their own.
#pragma once

#include "platform/base/cstring.h"

namespace NPlat
{

CString GetProfileString(const char* section, const char* entry, const char* defaultValue = "");
bool WriteProfileString(const char* section, const char* entry, const char* value);
int GetProfileInt(const char* section, const char* entry, int defaultValue);
bool WriteProfileInt(const char* section, const char* entry, int value);
// Keeps the values in this folder from now on (the user's configuration folder otherwise).
void SetProfileFolder(const char* folder);

} // namespace NPlat
