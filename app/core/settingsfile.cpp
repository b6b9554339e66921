#include "app/core/settingsfile.h"

#include "framework/inifile.h"
#include "platform/crypto/user_protect.h"

#include <filesystem>
#include <system_error>

CSettingsFile g_settings;

namespace
{

const char kDefaultFile[] = "settings.ini";
const char kSectionProject[] = "Project";
const char kSectionLogin[] = "Auto Login";
// The keys are padded so that the equals signs line up in the file.
const char kKeyProjectName[] = "last project name ";
const char kKeyProjectPath[] = "last project path ";
const char kKeyUser[] = "login user name   ";
const char kKeyPassword[] = "login password    ";
const char kKeyAutoLogin[] = "Enable Auto Login ";

CString CurrentDir()
{
    std::error_code ec;
    std::string dir = std::filesystem::current_path(ec).string();
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    return CString(dir);
}

// The path up to (not including) its last separator; empty when it has none.
CString DirOf(const CString& path)
{
    const std::string& s = path.Str();
    const std::size_t pos = s.find_last_of("/\\");
    return pos == std::string::npos ? CString() : CString(s.substr(0, pos));
}

CString ProtectPassword(const CString& plain)
{
    if (plain.IsEmpty())
        return CString();
    auto text = NPlat::ProtectUserData(plain.Str());
    if (text)
        return CString(*text);
    // Without a usable key a value still in the protected form (one Load could not open) is kept
    // as it stands; a plain password is not written at all.
    return NPlat::IsProtectedUserData(plain.Str()) ? plain : CString();
}

CString UnprotectPassword(const NLib::CStr& stored)
{
    if (stored.IsEmpty())
        return CString();
    auto plain = NPlat::UnprotectUserData(static_cast<const char*>(stored));
    // An entry that is not in the protected form is a plain password typed into the file.
    return plain ? CString(*plain) : stored.ToCString();
}

} // namespace

CSettingsFile::CSettingsFile()
    : m_szWorkDir(CurrentDir()), m_strProjectName("tvx"), m_strProjectPath(m_szWorkDir), m_strFile(kDefaultFile),
      m_bAutoLogin(false)
{
}

bool CSettingsFile::Load(const NLib::CStr& strFile)
{
    m_strFile = strFile.IsEmpty() ? CString(kDefaultFile) : strFile.ToCString();
    NLib::CIniFile ini;
    m_loadFault = NPlat::EFileFault::eNone;
    if (!ini.Load(m_strFile, &m_loadFault))
    {
        m_strProjectName.Empty();
        m_strProjectPath.Empty();
        return false;
    }
    m_strProjectName = ini.GetString(kSectionProject, kKeyProjectName, "").ToCString();
    m_strProjectPath = ini.GetString(kSectionProject, kKeyProjectPath, "").ToCString();
    m_strProjectDir = DirOf(m_strProjectPath);
    m_strUser = ini.GetString(kSectionLogin, kKeyUser, "").ToCString();
    m_strPassword = UnprotectPassword(ini.GetString(kSectionLogin, kKeyPassword, ""));
    const NLib::CStr enable = ini.GetString(kSectionLogin, kKeyAutoLogin, "");
    m_bAutoLogin = enable == "1" || enable == "yes" || enable == "true" || enable == "TRUE";
    return true;
}

bool CSettingsFile::Save(const NLib::CStr& strFile)
{
    m_strFile = m_szWorkDir + "/" + (strFile.IsEmpty() ? CString(kDefaultFile) : strFile.ToCString());
    NLib::CIniFile ini;
    ini.WriteString(kSectionProject, kKeyProjectName, m_strProjectName);
    ini.WriteString(kSectionProject, kKeyProjectPath, m_strProjectPath);
    m_strProjectDir = DirOf(m_strProjectPath);
    ini.WriteString(kSectionLogin, kKeyUser, m_strUser);
    ini.WriteString(kSectionLogin, kKeyPassword, ProtectPassword(m_strPassword));
    ini.WriteInt(kSectionLogin, kKeyAutoLogin, m_bAutoLogin ? 1 : 0);
    // It holds the automatic login's password: for the user's eyes only.
    return ini.Save(m_strFile, true);
}
