/*
 * Carries out the project commands New, Open, Copy and Delete and provides the helpers that check
 * a chosen path and copy or delete a project database with its SQLite side files. Each command
 * first runs MayRun, which checks the right and the monitoring, then gets a path from
 * IProjectChooser and checks the name and the target. It then closes the open project through
 * IProjectHost, acts, and opens the result with InitProject. On success RememberProject writes the
 * name and path to the profile and settings.ini; on failure Restore reopens the previous project.
 * Copying and deleting also keep CZntrMngr's hold on a unit's links in step with the file.
 */
#include "app/core/projfiles.h"

#include "app/core/login.h"
#include "app/core/progfolder.h"
#include "app/core/settingsfile.h"
#include "framework/dbmanager.h"
#include "framework/files.h"
#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/base/profile.h"
#include "platform/db/daodatabase.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace NApp
{

namespace
{
namespace fs = std::filesystem;

const char kExists[] = "Diese Projektdatei ist bereits vorhanden !\n\nBitte wählen Sie einen anderen Dateinamen.";
// What SQLite may keep beside a database file.
const char* const kSideFiles[] = {"-journal", "-wal", "-shm"};

fs::path PathOf(const CString& str)
{
    return fs::path(static_cast<const char*>(NLib::NativePath(str.GetString())));
}

std::uintmax_t SizeOf(const fs::path& path)
{
    std::error_code ec;
    const std::uintmax_t n = fs::file_size(path, ec);
    // A size of -1 marks a file that could not be measured, so two unreadable files compare as
    // equal sizes.
    return ec ? static_cast<std::uintmax_t>(-1) : n;
}

bool SameFile(const CString& a, const CString& b)
{
    std::error_code ec;
    if (fs::equivalent(PathOf(a), PathOf(b), ec))
        return true;
    // fs::equivalent fails when the target does not exist yet. The canonical forms then catch the
    // same file written another way, such as "x/../A.MDB".
    return fs::weakly_canonical(PathOf(a), ec) == fs::weakly_canonical(PathOf(b), ec);
}

// settings.ini (code page 1252) holds the project's path as it is remembered: a character it lacks
// would come back as "?", and the next start would not find the project.
CString StoredPathRefusal(const CString& strPath, ETargetUse use)
{
    // The remembered form is checked because that is what settings.ini receives; a file inside the
    // working directory is checked by its relative path.
    const CString strStored = RememberedProjectPath(strPath);
    CString text =
        NLib::Cp1252Refusal(strStored, "Der Pfad", "die Einstellungsdatei settings.ini nicht speichern kann");
    // A line break would end the path's line there: the next start would read it cut short.
    if (text.IsEmpty() && strStored.Str().find_first_of("\r\n") != std::string::npos)
        text.Format("Der Pfad „%s“ enthält einen Zeilenumbruch, den die Einstellungsdatei settings.ini nicht "
                    "speichern kann.",
                    strStored.GetString());
    if (text.IsEmpty())
        return text;
    text += "\n\nDas Projekt würde beim nächsten Start nicht gefunden.";
    text += use == ETargetUse::eOpen ? " Bitte benennen Sie die Datei oder ihren Ordner um und öffnen Sie sie dann."
                                     : " Bitte wählen Sie einen anderen Dateinamen.";
    return text;
}

bool RemoveIfThere(const fs::path& path)
{
    std::error_code ec;
    fs::remove(path, ec);
    // True only when remove reported no error and nothing, not even a dangling link, remains at
    // the path. A path that never existed counts as removed.
    return !ec && !fs::exists(fs::symlink_status(path, ec));
}
} // namespace

CString ProjectNameOf(const CString& strPath)
{
    CString name = NLib::GetFileTitle(NLib::CStr(strPath)).ToCString();
    // Upper-casing makes "anlage" and "ANLAGE" the same project name.
    name.MakeUpper();
    return name;
}

bool IsValidProjectName(const CString& strName)
{
    const std::string s = strName.GetString();
    if (s.empty() || s == "." || s.find("..") != std::string::npos)
        return false;
    for (const char ch : s)
    {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b == 0x7F || std::string("/\\:*?\"<>|").find(ch) != std::string::npos)
            return false;
    }
    return true;
}

CString TargetRefusal(const CString& strPath, ETargetUse use)
{
    const NLib::CStr path(strPath);
    std::error_code ec;
    CString text;
    bool bForeign = false; // a file that is there, but no project database
    // The order of the checks decides which refusal wins. A program file is refused for every use,
    // even before a folder is considered, and the stored-path check is skipped for delete and
    // start.
    if (IsProgramFile(strPath))
        text.Format("Die Datei %s gehört zum Programm selbst", strPath.GetString());
    else if (fs::is_directory(PathOf(strPath), ec))
        text.Format("%s ist ein Ordner", strPath.GetString());
    else if (use != ETargetUse::eNew && NLib::IsSpecialFile(path))
    {
        // A FIFO, a device or a socket is not opened: its open or its first read may never end.
        text.Format("Die Datei %s ist keine Projektdatenbank dieses Programms", strPath.GetString());
        bForeign = true;
    }
    else if (use != ETargetUse::eDelete && use != ETargetUse::eStart &&
             !(text = StoredPathRefusal(strPath, use)).IsEmpty())
        return text;
    else if (use == ETargetUse::eOpen || !NLib::PathExists(path))
        return text;
    else if (use == ETargetUse::eNew)
        return kExists; // also a file the user cannot read is there, and is not to be replaced
    else if (CDaoDatabase::IsProjectFile(strPath))
        return text;
    else
    {
        // What cannot be read cannot be known for a project database either.
        text.Format("Die Datei %s %s", strPath.GetString(),
                    NLib::FileExists(path) ? "ist keine Projektdatenbank dieses Programms" : "lässt sich nicht lesen");
        bForeign = true;
    }
    // Example: copying over a text file gives "... ist keine Projektdatenbank dieses Programms und
    // wird nicht überschrieben." followed by the request to choose another name. A delete gets no
    // such request.
    if (use == ETargetUse::eDelete)
        text += " und wird nicht gelöscht.";
    else if (!bForeign)
        text += " und kann nicht als Projektdatei verwendet werden.";
    else if (use == ETargetUse::eCopy)
        text += " und wird nicht überschrieben.";
    else
        text += ".";
    if (use != ETargetUse::eDelete && use != ETargetUse::eStart)
        text += "\n\nBitte wählen Sie einen anderen Dateinamen.";
    return text;
}

bool CopyProjectFile(const CString& strSource, const CString& strTarget)
{
    const fs::path source = PathOf(strSource);
    const fs::path target = PathOf(strTarget);
    // The partial file sits beside the target, so the rename stays on one file system. The process
    // id in its name keeps two running programs apart.
    const fs::path part = target.parent_path() / ("." + target.filename().string() + "." +
                                                  std::to_string(static_cast<long>(::getpid())) + ".part");
    const NLib::CStr partText(part.string().c_str());
    // The copy counts only when CopyFileData reports 1 and the copy has the same measurable size
    // as the source.
    const bool copied = NLib::CopyFileData(NLib::CStr(strSource), partText).Get() == 1 &&
                        SizeOf(part) == SizeOf(source) && SizeOf(source) != static_cast<std::uintmax_t>(-1);
    if (!copied)
    {
        RemoveIfThere(part);
        return false;
    }
    // A journal left beside an older target would be played into the copy when it opens.
    for (const char* side : kSideFiles)
        if (!RemoveIfThere(fs::path(target.string() + side)))
        {
            RemoveIfThere(part);
            return false;
        }
    std::error_code ec;
    // The rename replaces an existing target only after its side files are gone, and a failure
    // leaves the old target in place.
    fs::rename(part, target, ec);
    if (ec)
    {
        RemoveIfThere(part);
        return false;
    }
    // The copy is the same project on the same unit: it keeps the hold on the unit's links.
    CZntrMngr::CopyPrgStale(strSource, strTarget);
    return true;
}

bool DeleteProjectFile(const CString& strPath)
{
    const fs::path path = PathOf(strPath);
    // Its name as the hold on the unit's links knows it, while the file is there to name.
    std::error_code ec;
    // Taken before the removal: when the path is a link, this names the file it points to.
    const fs::path named = fs::weakly_canonical(path, ec);
    if (!RemoveIfThere(path))
        return false;
    // Failures to remove side files are ignored, since the database file itself is already gone.
    for (const char* side : kSideFiles)
        RemoveIfThere(fs::path(path.string() + side));
    // A link to the file went: the file it named stays, and so does its hold.
    if (ec)
        CZntrMngr::ForgetPrgStale(strPath);
    else if (!fs::exists(named, ec) && !ec)
        CZntrMngr::ForgetPrgStale(CString(named.string().c_str()));
    return true;
}

// Only references are kept, so the host and the chooser must live as long as this object.
CProjectFiles::CProjectFiles(IProjectHost& host, IProjectChooser& chooser) : m_host(host), m_chooser(chooser)
{
}

int CProjectFiles::Box(const CString& strText, const char* pszCaption, UINT nFlags)
{
    // Every box is owned by the host's window.
    return NPlat::MessageBox(m_host.OwnerWnd(), strText, pszCaption, nFlags);
}

bool CProjectFiles::CanChangeProject() const
{
    // For enabling menu items: unlike MayRun, this shows no box.
    return g_login.HasRight(NUsr::RIGHT_INBT) && !m_host.IsMonitoringOn();
}

bool CProjectFiles::CanChangeOpenProject() const
{
    return CanChangeProject() && !m_host.OpenProjectName().IsEmpty();
}

bool CProjectFiles::MayRun(bool bNeedsProject)
{
    // CheckRight shows its own box when the right is missing.
    if (!g_login.CheckRight(NUsr::RIGHT_INBT))
        return false;
    if (m_host.IsMonitoringOn())
    {
        Box("Solange die Überwachung eingeschaltet ist, kann kein anderes Projekt geladen werden.\n\n"
            "Bitte schalten Sie zuerst die Überwachung aus.",
            "Meldung", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    if (bNeedsProject && m_host.OpenProjectName().IsEmpty())
    {
        Box(kTextNoProject, "Meldung", MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

bool CProjectFiles::CheckName(const CString& strName)
{
    if (IsValidProjectName(strName))
        return true;
    CString text;
    text.Format("Der Name \"%s\" kann nicht als Projektname verwendet werden.\n\nBitte wählen Sie einen anderen "
                "Dateinamen.",
                strName.GetString());
    Box(text, "Fehler", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

bool CProjectFiles::CheckTarget(const CString& strPath, ETargetUse use)
{
    const CString text = TargetRefusal(strPath, use);
    if (text.IsEmpty())
        return true;
    Box(text, "Fehler", MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CProjectFiles::RememberProject()
{
    const CString name = m_host.OpenProjectName();
    const CString path = RememberedProjectPath(m_host.OpenProjectPath());
    NPlat::WriteProfileString(kLastProjectSection, "Name", name);
    NPlat::WriteProfileString(kLastProjectSection, "Path", path);
    g_settings.m_strProjectName = name;
    g_settings.m_strProjectPath = path;
    g_settings.Save();
}

void CProjectFiles::Restore(const CString& strName, const CString& strPath)
{
    if (strName.IsEmpty() || !m_host.OpenProjectName().IsEmpty())
        return;
    // FALSE is the flag Open and Copy pass; only New passes TRUE. A result above 0 counts as
    // success.
    if (m_host.InitProject(strName, strPath, FALSE).Get() > 0)
        m_host.OnProjectOpened(false);
}

void CProjectFiles::OnProjectNew()
{
    if (!MayRun(false))
        return;
    CString path;
    if (!m_chooser.ChooseNew(path))
        return;
    const CString name = ProjectNameOf(path);
    if (!CheckName(name) || !CheckTarget(path, ETargetUse::eNew))
        return;
    CString line;
    line.Format("Neues Projekt %s angelegt...", name.GetString());
    g_logUserInfo.Write(line);

    // The old name and path are read before closing, because the open project's name becomes empty
    // afterwards.
    const CString oldName = m_host.OpenProjectName();
    const CString oldPath = m_host.OpenProjectPath();
    m_host.CloseOpenProject();
    if (m_host.InitProject(name, path, TRUE).Get() > 0)
    {
        RememberProject();
        m_host.OnProjectOpened(false);
        return;
    }
    // A file begun by the failed creation is no project.
    DeleteProjectFile(path);
    line.Format("Neues Projekt %s konnte nicht angelegt werden !", name.GetString());
    g_logUserInfo.Write(line);
    Restore(oldName, oldPath);
}

void CProjectFiles::OnProjectOpen()
{
    if (!MayRun(false))
        return;
    CString path;
    if (!m_chooser.ChooseOpen(g_settings.m_strProjectDir, path))
        return;
    const CString name = ProjectNameOf(path);
    if (!CheckName(name) || !CheckTarget(path, ETargetUse::eOpen))
        return;
    // From now on changed tables are rebuilt without asking.
    if (g_pDbManager)
        g_pDbManager->m_bReorgWithoutAsking = TRUE;

    const CString oldName = m_host.OpenProjectName();
    const CString oldPath = m_host.OpenProjectPath();
    m_host.CloseOpenProject();
    if (m_host.InitProject(name, path, FALSE).Get() > 0)
    {
        CString line;
        line.Format("Projektdatei %s geöffnet...", name.GetString());
        g_logUserInfo.Write(line);
        RememberProject();
        m_host.OnProjectOpened(!m_host.IsMonitoringOn());
        return;
    }
    Restore(oldName, oldPath);
}

void CProjectFiles::OnProjectCopy()
{
    if (!MayRun(true))
        return;
    CString path;
    if (!m_chooser.ChooseCopy(path))
        return;
    const CString name = ProjectNameOf(path);
    if (!CheckName(name) || !CheckTarget(path, ETargetUse::eCopy))
        return;
    const CString oldName = m_host.OpenProjectName();
    const CString oldPath = m_host.OpenProjectPath();
    // This is checked before the question, and also catches the same file under another spelling
    // or through a hard link.
    if (SameFile(oldPath, path))
    {
        Box("Ein Projekt kann nicht auf sich selbst kopiert werden.\n\nBitte wählen Sie einen anderen Dateinamen.",
            "Fehler", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString text;
    text.Format("Projekt %s in %s kopieren ?", oldName.GetString(), path.GetString());
    if (Box(text, "Frage", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Checked after the answer: the file may have disappeared while the question was open.
    if (!NLib::FileExists(NLib::CStr(oldPath)))
    {
        text.Format("Die Projektdatei %s ist nicht vorhanden.\n\nDas Projekt wurde nicht kopiert.",
                    oldPath.GetString());
        Box(text, "Fehler", MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString line;
    line.Format("Projektdatei %s nach %s kopiert...", oldName.GetString(), path.GetString());
    g_logUserInfo.Write(line);

    // The source is closed before the copy. After a successful copy the new file is opened, not
    // the source.
    m_host.CloseOpenProject();
    if (!CopyProjectFile(oldPath, path))
    {
        line.Format("Projektdatei %s konnte nicht nach %s kopiert werden !", oldName.GetString(), path.GetString());
        g_logUserInfo.Write(line);
        text.Format("Das Projekt %s konnte nicht nach %s kopiert werden !\n\n"
                    "Bitte prüfen Sie den Zielordner und den freien Speicherplatz.",
                    oldName.GetString(), path.GetString());
        Box(text, "Fehler", MB_OK | MB_ICONEXCLAMATION);
        Restore(oldName, oldPath);
        return;
    }
    // If the copy cannot be opened it stays on disk, and the source is reopened.
    if (m_host.InitProject(name, path, FALSE).Get() > 0)
    {
        RememberProject();
        m_host.OnProjectOpened(false);
        return;
    }
    Restore(oldName, oldPath);
}

void CProjectFiles::OnProjectDelete()
{
    if (!MayRun(true))
        return;
    const CString name = m_host.OpenProjectName();
    const CString path = m_host.OpenProjectPath();
    if (!CheckTarget(path, ETargetUse::eDelete))
        return;
    CString text;
    text.Format("Projekt %s wirklich löschen ?", name.GetString());
    if (Box(text, "Frage", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    CString line;
    line.Format("Projektdatei %s gelöscht !", name.GetString());
    g_logUserInfo.Write(line);

    m_host.CloseOpenProject();
    // The file is deleted only when nothing holds it open any more.
    const bool closed = m_host.OpenProjectName().IsEmpty() && (!g_pDbManager || !g_pDbManager->GetDatabase());
    if (closed && DeleteProjectFile(path))
        return;
    line.Format("Projektdatei %s konnte nicht gelöscht werden !", name.GetString());
    g_logUserInfo.Write(line);
    text.Format("Datei %s konnte nicht gelöscht werden.", path.GetString());
    Box(text, "Fehler", MB_OK | MB_ICONWARNING);
    // Restore returns early when the project is still open, so it reopens the file only when it
    // was closed but could not be deleted.
    Restore(name, path);
}

} // namespace NApp
