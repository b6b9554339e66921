// The file choosers of the project commands: "Neu" (CFileNewDlg, a file that does not exist
// yet), "Kopieren" (CFileCopyDlg, an existing target only after the user agreed to overwrite
// it) and the chooser of "Öffnen"; all of them project files "*.mdb", owned by the main window.
#pragma once

#include "app/core/projfiles.h"
#include "platform/ui/filedlg.h"

// What the two choosers share: project files, the title given and the OK button "Anlegen".
class CProjectFileDlg : public CFileDialog
{
  public:
    CProjectFileDlg(CWnd* pOwner, const char* pszTitle);

  protected:
    BOOL OnInitDialog() override;

    CWnd* m_pOwner;
    const char* m_pszTitle;
};

class CFileNewDlg : public CProjectFileDlg
{
  public:
    explicit CFileNewDlg(CWnd* pOwner) : CProjectFileDlg(pOwner, "Neu")
    {
    }

  protected:
    BOOL OnFileNameOK() override;
};

class CFileCopyDlg : public CProjectFileDlg
{
  public:
    explicit CFileCopyDlg(CWnd* pOwner) : CProjectFileDlg(pOwner, "Kopieren")
    {
    }

  protected:
    BOOL OnFileNameOK() override;
};

// The choosers of the project commands for the application.
class CProjectChooser : public NApp::IProjectChooser
{
  public:
    // The owner: the main window, asked each time (it comes and goes).
    explicit CProjectChooser(CWnd* (*pOwner)()) : m_pOwner(pOwner)
    {
    }

    bool ChooseNew(CString& strPath) override;
    bool ChooseOpen(const CString& strFolder, CString& strPath) override;
    bool ChooseCopy(CString& strPath) override;

  private:
    CWnd* (*m_pOwner)();
};
