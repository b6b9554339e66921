// The project files of the menu "&Datei": a new project database, an existing one opened, the
// open project copied under a new name and continued with, the open project's file deleted.
// Each command closes the open project, opens the next one through the application, and
// remembers it in the registry and in settings.ini. A command that fails after it closed the
// project opens the project that was open before again, so that nothing is lost on the way.
#pragma once

#include "framework/values.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

namespace NApp
{

// The refusal of a command that needs an open project.
inline constexpr char kTextNoProject[] = "Es ist kein Projekt geladen !";

// What the project commands ask of the application.
class IProjectHost
{
  public:
    virtual ~IProjectHost() = default;

    // The open project (an empty name: none).
    virtual CString OpenProjectName() const = 0;
    virtual CString OpenProjectPath() const = 0;
    // Opens or creates the project database with its managers; 1, or below 1 after a box
    // that told why (no project is open then).
    virtual NLib::CResult InitProject(const CString& strName, const CString& strPath, BOOL bCreate) = 0;
    virtual void CloseOpenProject() = 0;
    virtual bool IsMonitoringOn() const = 0;
    // The owner of the boxes.
    virtual HWND OwnerWnd() const = 0;
    // A command opened a project: the views are brought up to date; bStartWchn: monitoring is
    // switched on (the command 32775 to the main view).
    virtual void OnProjectOpened(bool bStartWchn) = 0;
};

// The file choosers of the commands; false when the user cancelled.
class IProjectChooser
{
  public:
    virtual ~IProjectChooser() = default;
    // "Neu": a file that does not exist yet.
    virtual bool ChooseNew(CString& strPath) = 0;
    // "Öffnen": an existing file, starting in the folder given.
    virtual bool ChooseOpen(const CString& strFolder, CString& strPath) = 0;
    // "Kopieren": the target; an existing one only after the user agreed to overwrite it.
    virtual bool ChooseCopy(CString& strPath) = 0;
};

// The project name of a project file: its name without the extension, upper case.
CString ProjectNameOf(const CString& strPath);
// Whether a project name can serve as a file and folder name: not empty, no path separator,
// no "..", no character that a file name cannot hold.
bool IsValidProjectName(const CString& strName);
// What a command does with a file it is given.
enum class ETargetUse
{
    eNew,    // makes a new project database there
    eOpen,   // opens it as the project
    eCopy,   // replaces it with a copy of the open project
    eDelete, // deletes it
    eStart,  // the start opens it as the last project
};
// Why the file may not serve the command, as the box says it; empty when it may. The program's
// own files (IsProgramFile) and folders serve none; new takes no existing file, copy, delete and
// the start no existing file that is not a project database or cannot be read (open leaves that
// to the database's own check, which also tells a damaged project database). A FIFO, a device
// or a socket serves no command and is not opened: it is no project database. New, open and copy
// take no path that settings.ini (code page 1252) cannot hold as it remembers it (NLib::Cp1252Refusal
// names the characters; a line break would end its line): the next start would not find the
// project. For the start the reason alone: the caller says what opens instead.
CString TargetRefusal(const CString& strPath, ETargetUse use);

// Copies a project file: first beside the target, then put in its place, so that a copy that
// fails (disk full, no rights) leaves source and an existing target as they were. The copy has
// the source's hold on the unit's links (CZntrMngr::CopyPrgStale).
bool CopyProjectFile(const CString& strSource, const CString& strTarget);
// Deletes a project file with what SQLite may have left beside it, and its hold on the unit's
// links; false when the file stays.
bool DeleteProjectFile(const CString& strPath);

class CProjectFiles
{
  public:
    CProjectFiles(IProjectHost& host, IProjectChooser& chooser);

    // The commands 32791 to 32794.
    void OnProjectNew();
    void OnProjectOpen();
    void OnProjectCopy();
    void OnProjectDelete();

    // Whether a command may run now (the update handlers): the user holds right 2 and
    // monitoring is off; copy and delete also need an open project.
    bool CanChangeProject() const;
    bool CanChangeOpenProject() const;

  private:
    // The tests every command repeats: right 2 and monitoring off (bOpen: a project is open).
    // A refusal says why.
    bool MayRun(bool bNeedsProject);
    bool CheckName(const CString& strName);
    // TargetRefusal in a box; true when the file may serve.
    bool CheckTarget(const CString& strPath, ETargetUse use);
    // The project now open goes into the registry and settings.ini.
    void RememberProject();
    // After a failure: the project that was open before is opened again.
    void Restore(const CString& strName, const CString& strPath);
    int Box(const CString& strText, const char* pszCaption, UINT nFlags);

    IProjectHost& m_host;
    IProjectChooser& m_chooser;
};

} // namespace NApp
