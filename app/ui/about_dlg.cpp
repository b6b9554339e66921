/*
 * Builds the About box from a dialog template made once, on first use, and shared by every box;
 * the constructor also registers the login dialog's banner.
 */
#include "app/ui/about_dlg.h"

#include "app/ui/login_dlg.h"

const NDlg::CDlgTemplate& CAboutDlg::Template()
{
    using namespace NDlg;
    // The version text comes from CAboutDlg::VERSION, shown in IDC_VERSION.
    static const CDlgTemplate res{IDD,
                                  "Info über TVX4800",
                                  {
                                      Picture(IDC_STATIC, IDB_LOGO),
                                      Static("TVX4800 Quarnel"),
                                      Static(IDC_VERSION, VERSION),
                                      Static("Projektierung, Inbetriebnahme, Überwachung und Wartung"),
                                      Static("von Brandschutz- und Entrauchungsklappen"),
                                      Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON)}),
                                  }};
    return res;
}

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    CLoginDlg::RegisterBanner();
}
