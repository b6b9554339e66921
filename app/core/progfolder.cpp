/*
 * Locates and enters the program's folder, stores project paths relative to the working directory,
 * and recognises the program's own files however their path is written. ProgramFolder chooses
 * TVX_HOME or the user's data folder. EnterProgramFolder creates that folder, changes into it and,
 * with TVX_HOME, moves the profile file there. ProgramFiles gathers the protected files, names and
 * folders from g_settings and the log objects on each call. IsProgramFile resolves the candidate
 * path and each entry with Resolved, then compares them by name, by file identity and by walking
 * up the candidate's folders.
 */
#include "app/core/progfolder.h"

#include "app/core/settingsfile.h"
#include "framework/files.h"
#include "framework/logfile.h"
#include "platform/base/profile.h"
#include "platform/crypto/user_protect.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <filesystem>

namespace NApp
{

namespace
{
namespace fs = std::filesystem;

fs::path PathOf(const CString& str)
{
    // NativePath converts the stored text to the form the file system uses before std::filesystem
    // sees it.
    return fs::path(static_cast<const char*>(NLib::NativePath(str.GetString())));
}

// The path with "." and ".." gone and every symbolic link of its existing part resolved, also
// a link at its end that names a file not made yet.
fs::path Resolved(const fs::path& path)
{
    std::error_code ec;
    fs::path whole = path.is_absolute() ? path : fs::absolute(path, ec);
    // When no absolute path can be formed, only "." and ".." are removed and links are not
    // followed.
    if (ec)
        return path.lexically_normal();
    fs::path resolved = whole.lexically_normal();
    // The limit of 40 rounds ends a link cycle such as a→b, b→a with the last path reached.
    for (int hops = 0; hops < 40; ++hops)
    {
        const fs::path canonical = fs::weakly_canonical(whole, ec);
        resolved = ec ? whole.lexically_normal() : canonical.lexically_normal();
        // A dangling link at the end passes weakly_canonical unchanged because its target does not
        // exist. symlink_status detects the link itself, and the next round resolves its target,
        // taken relative to the link's folder.
        if (ec || !fs::is_symlink(fs::symlink_status(resolved, ec)))
            break;
        const fs::path target = fs::read_symlink(resolved, ec);
        if (ec)
            break;
        whole = target.is_absolute() ? target : resolved.parent_path() / target;
    }
    // A folder named with a separator at its end is the same folder.
    return resolved.has_filename() || !resolved.has_relative_path() ? resolved : resolved.parent_path();
}

// Names compared as a case-insensitive file system compares them.
bool SameName(const fs::path& a, const fs::path& b)
{
    // Case is ignored on every file system, so "Settings.INI" matches settings.ini in any folder.
    return QString::fromStdString(a.string()).compare(QString::fromStdString(b.string()), Qt::CaseInsensitive) == 0;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ec;
    // fs::equivalent also catches hard links. It fails when either file is missing, and the result
    // then rests on the names alone.
    return SameName(a, b) || fs::equivalent(a, b, ec);
}
} // namespace

CString ProgramFolder()
{
    const QByteArray home = qgetenv("TVX_HOME");
    if (!home.isEmpty())
        return CString(QDir(QString::fromLocal8Bit(home)).absolutePath().toUtf8().constData());
    QString data = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"));
    if (data.isEmpty())
        data = QDir::homePath() + "/.local/share";
    // Without XDG_DATA_HOME the standard default ~/.local/share is used, followed by the program's
    // own subfolder.
    return CString((data + "/Varnox/tvx4800").toUtf8().constData());
}

bool EnterProgramFolder(CString& strError)
{
    const QString folder = QString::fromUtf8(ProgramFolder().GetString());
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
    {
        strError.Format("Der Programmordner %s kann nicht angelegt werden.", folder.toUtf8().constData());
        return false;
    }
    if (!QDir::setCurrent(folder))
    {
        strError.Format("Der Programmordner %s kann nicht geöffnet werden.", folder.toUtf8().constData());
        return false;
    }
    if (!qgetenv("TVX_HOME").isEmpty())
    {
        const QDir dir(folder);
        const QString profile = dir.filePath(kProfileFileName);
        // This is decided before SetProfileFile switches the profile, while the values still come
        // from the user's profile. The user file without a profile file in the folder marks an
        // installation that ran before.
        const bool bStartedBefore = !QFileInfo::exists(profile) && QFileInfo::exists(dir.filePath(kUserFileName));
        NPlat::SetProfileFile(profile.toUtf8().constData());
        if (bStartedBefore)
            NPlat::CopyUserProfile(kLastProjectSection);
    }
    return true;
}

CString RememberedProjectPath(const CString& strPath)
{
    const CString strWork = g_settings.m_szWorkDir;
    // An empty path, or no working directory in the settings, is returned unchanged.
    if (strPath.IsEmpty() || strWork.IsEmpty())
        return strPath;
    const fs::path work = PathOf(strWork);
    fs::path path = PathOf(strPath);
    if (!path.is_absolute())
        path = work / path;
    path = path.lexically_normal();
    // A path ending in a separator names no file and is returned as given.
    if (!path.has_filename())
        return strPath;
    const NLib::CStr below = NLib::PathInFolder(path.string().c_str(), strWork.GetString());
    // Example: working directory "/w" and "proj/A.MDB" give "/w/proj/A.MDB", which lies inside it
    // and is stored relatively. "../B.MDB" becomes "/B.MDB" and is stored whole.
    return below.IsEmpty() ? CString(path.string()) : CString(static_cast<const char*>(below));
}

SProgramFiles ProgramFiles()
{
    const NLib::CStr work(g_settings.m_szWorkDir);
    SProgramFiles own;
    own.files = {NLib::JoinPath(work, "settings.ini").ToCString(), NLib::JoinPath(work, kUserFileName).ToCString(),
                 CString(NPlat::UserKeyFile())};
    // QSettings locks a file of values by a file beside it.
    for (const CString& profile : {NPlat::ProfileFile(), NPlat::UserProfileFile()})
    {
        own.files.push_back(profile);
        own.files.push_back(profile + ".lock");
    }
    // The names of all files, lock files included, are collected so that IsProgramFile can match a
    // file of that name in any folder.
    for (const CString& file : own.files)
        own.names.push_back(NLib::GetFileName(NLib::CStr(file)).ToCString());
    own.folders.push_back(NLib::JoinPath(work, "LOG_Files").ToCString());
    // Log objects without a directory are skipped, so no empty folder entry is added.
    for (const CLogFileRow* log : {&g_logComm, &g_logUserInfo, &g_logErrorAct})
        if (!log->GetDirectory().IsEmpty())
            own.folders.push_back(log->GetDirectory());
    own.projectsFolder = g_settings.m_szWorkDir;
    return own;
}

bool IsProgramFile(const CString& strPath)
{
    if (strPath.IsEmpty())
        return false;
    const fs::path path = Resolved(PathOf(strPath));
    // The table is rebuilt on every call, so a change of g_settings.m_szWorkDir takes effect at
    // once.
    const SProgramFiles own = ProgramFiles();
    for (const CString& file : own.files)
        if (!file.IsEmpty() && SameFile(path, Resolved(PathOf(file))))
            return true;
    for (const CString& name : own.names)
        if (!name.IsEmpty() && SameName(path.filename(), PathOf(name)))
            return true;
    std::vector<fs::path> folders;
    for (const CString& folder : own.folders)
        folders.push_back(Resolved(PathOf(folder)));
    // Without a working directory the rule for the day logs is skipped.
    const fs::path projects = own.projectsFolder.IsEmpty() ? fs::path() : Resolved(PathOf(own.projectsFolder));
    // The walk starts at the path itself. Example: "/w/P/log/d.txt" reaches "/w/P/log", whose name
    // is "log" and whose grandparent is the projects folder "/w", so the result is true.
    for (fs::path up = path; !up.empty(); up = up.parent_path())
    {
        for (const fs::path& folder : folders)
            if (SameFile(up, folder))
                return true;
        // "<project>/log" below the working directory: the monitoring's day logs.
        if (!projects.empty() && SameName(up.filename(), "log") && SameFile(up.parent_path().parent_path(), projects))
            return true;
        // The parent of the root is the root itself, so the loop must stop here.
        if (up == up.root_path())
            break;
    }
    return false;
}

} // namespace NApp
