/*
 * Implements the project-file choosers. The shared base sets the title and the OK text before the
 * dialog shows. The "Neu" and "Kopieren" choosers check the chosen name in OnFileNameOK, where
 * TRUE keeps the chooser open and FALSE accepts. CProjectChooser makes a dialog on the stack for
 * each call and asks its owner function for the window each time. It writes the path only when the
 * user pressed OK.
 */
#include "app/ui/projfile_dlg.h"

#include "framework/files.h"
#include "platform/base/msgbox.h"

namespace
{
const char kFilter[] = "Projektdateien (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*|";

HWND HandleOf(CWnd* pWnd)
{
    return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

bool Chosen(CFileDialog& dlg, CString& strPath)
{
    // On any result other than IDOK, strPath keeps its earlier value and the caller gets false.
    if (dlg.DoModal() != IDOK)
        return false;
    strPath = dlg.GetPathName();
    return true;
}

// A file the command may not take: the box says why, and the chooser stays open.
bool Refused(CWnd* pOwner, const CString& strPath, NApp::ETargetUse use)
{
    // TargetRefusal returns an empty text when the file may be used for this command, and a reason
    // to show otherwise.
    const CString text = NApp::TargetRefusal(strPath, use);
    if (text.IsEmpty())
        return false;
    NPlat::MessageBox(HandleOf(pOwner), text, "Fehler", MB_OK | MB_ICONEXCLAMATION);
    return true;
}
} // namespace

CProjectFileDlg::CProjectFileDlg(CWnd* pOwner, const char* pszTitle)
    : CFileDialog(TRUE, "mdb", nullptr, OFN_HIDEREADONLY, kFilter, pOwner), m_pOwner(pOwner), m_pszTitle(pszTitle)
{
}

BOOL CProjectFileDlg::OnInitDialog()
{
    m_ofn.title = m_pszTitle;
    m_ofn.okText = "Anlegen";
    return CFileDialog::OnInitDialog();
}

BOOL CFileNewDlg::OnFileNameOK()
{
    // Whether the user may read it or not, a file that is there is not replaced.
    return Refused(m_pOwner, GetPathName(), NApp::ETargetUse::eNew) ? TRUE : FALSE;
}

BOOL CFileCopyDlg::OnFileNameOK()
{
    if (Refused(m_pOwner, GetPathName(), NApp::ETargetUse::eCopy))
        return TRUE;
    // A name that does not exist yet is accepted without a question. An existing one is accepted
    // only after "Ja"; "Nein" returns TRUE and the user chooses again.
    if (!NLib::PathExists(NLib::CStr(GetPathName())))
        return FALSE;
    return NPlat::MessageBox(HandleOf(m_pOwner), "Möchten Sie die vorhandene Projektdatei überschreiben ?",
                             "Projektdatei überschreiben", MB_YESNO | MB_ICONQUESTION) == IDYES
               ? FALSE
               : TRUE;
}

bool CProjectChooser::ChooseNew(CString& strPath)
{
    CFileNewDlg dlg(m_pOwner());
    return Chosen(dlg, strPath);
}

bool CProjectChooser::ChooseOpen(const CString& strFolder, CString& strPath)
{
    // A plain chooser for an existing file, starting in strFolder. It has none of the checks of
    // the "Neu" and "Kopieren" choosers.
    CFileDialog dlg(TRUE, "mdb", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, kFilter, m_pOwner());
    dlg.m_ofn.initialDir = strFolder;
    return Chosen(dlg, strPath);
}

bool CProjectChooser::ChooseCopy(CString& strPath)
{
    CFileCopyDlg dlg(m_pOwner());
    return Chosen(dlg, strPath);
}
