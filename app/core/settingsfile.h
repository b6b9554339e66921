// The settings needed before a project is open (last project, automatic login), kept in
// "settings.ini" in the working directory.
#pragma once

#include "framework/str.h"
#include "platform/base/cstring.h"
#include "platform/base/fileopen.h"

class CSettingsFile
{
  public:
    CSettingsFile();

    // Reads the file (the name as given, "settings.ini" when empty); true when it was read.
    bool Load(const NLib::CStr& strFile = NLib::CStr());
    // Why the last Load read nothing (eMissing: there is no such file); eNone after one that read.
    NPlat::EFileFault GetLoadFault() const
    {
        return m_loadFault;
    }
    // Writes the file into the working directory; always true (a write error is not reported).
    bool Save(const NLib::CStr& strFile = NLib::CStr());

    CString m_szWorkDir; // without a trailing separator
    CString m_strProjectName;
    CString m_strProjectPath;
    CString m_strProjectDir; // the project path up to its last separator
    CString m_strUser;
    CString m_strPassword; // plain text in memory only; protected in the file
    CString m_strFile;
    bool m_bAutoLogin;

  private:
    NPlat::EFileFault m_loadFault = NPlat::EFileFault::eNone;
};

extern CSettingsFile g_settings;
