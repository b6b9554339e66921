// CFileDialog: the open and save choosers of the program, and the folder chooser. They run
// through NPlat::FileDialog; the window layer installs a Qt chooser with German texts.
#pragma once

#include "platform/base/filedlg.h"
#include "platform/ui/wnd.h"

class CFileDialog
{
  public:
    // lpszFilter in the form "Projektdateien (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*||".
    CFileDialog(BOOL bOpenFileDialog, const char* lpszDefExt = nullptr, const char* lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with a chosen path, else IDCANCEL. A name that OnFileNameOK refuses (or an existing
    // file the user does not want to overwrite) brings the chooser back.
    virtual INT_PTR DoModal();

    CString GetPathName() const
    {
        return m_strPath;
    }
    // The name with its extension, the name without it, the extension, the folder.
    CString GetFileName() const;
    CString GetFileTitle() const;
    CString GetFileExt() const;
    CString GetFolderPath() const;

    // What the chooser shows: title, text of its OK button, start folder, proposed name.
    struct SOptions
    {
        CString title;
        CString okText;
        CString initialDir;
        CString fileName;
        DWORD flags = 0;
        int filterIndex = 1;
    } m_ofn;

  protected:
    // Before the chooser shows (set m_ofn.title and m_ofn.okText here).
    virtual BOOL OnInitDialog();
    // TRUE refuses the chosen name (GetPathName tells it); the chooser comes back.
    virtual BOOL OnFileNameOK();

  private:
    bool m_bOpen;
    CString m_strDefExt;
    CString m_strFilter;
    CWnd* m_pParentWnd;
    CString m_strPath;
};

namespace NPlat
{
// The folder chooser: TRUE with the folder chosen (folder holds where it starts).
BOOL ChooseFolder(CWnd* pOwner, const char* title, CString& folder);
// The Qt chooser with German texts, as the answer of NPlat::FileDialog.
void InstallWidgetFileDialog();
} // namespace NPlat
