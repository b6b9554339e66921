// The About box: the program's banner, its title and version.
#pragma once

#include "platform/ui/dialog.h"

class CAboutDlg : public CDialog
{
  public:
    enum
    {
        IDD = 100,
        IDB_LOGO = 174,
        IDC_VERSION = 1001,
    };
    // The program version the box shows.
    static constexpr const char* VERSION = "Version 3.4.21";

    explicit CAboutDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();
};
