// CLoginDlg: asks for user name and password and has the login check them, with a limited
// number of wrong attempts.
#pragma once

#include "platform/ui/dialog.h"

class CLoginDlg : public CDialog
{
  public:
    enum
    {
        IDD = 154,
        IDB_LOGO = 174,
        IDC_USER = 1180,
        IDC_PASSWORD = 1181,
    };

    explicit CLoginDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();
    // The program's banner (bitmap 174), drawn once; the About box shows it too.
    static void RegisterBanner();

    // Allows n + 1 wrong attempts (30 when that is 0 or less).
    void SetTries(int n);

    CString m_strPassword;
    CString m_strUser; // may be preset: the proposed name

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;

  private:
    int m_nTries = 1; // attempts left
};
