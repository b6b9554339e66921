/*
 * Carries out the login's callbacks with modal dialogs owned by the main window. It also repaints
 * that window together with every child widget, and readies the main window's resources while a
 * login is being checked.
 */
#include "app/ui/login_ui.h"

#include "app/ui/login_dlg.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxapp.h"
#include "app/ui/user_dlg.h"
#include "platform/ui/winapp.h"

BOOL CLoginUi::RunLoginDlg(const NLib::CStr& strProposed, int nTries)
{
    CLoginDlg dlg(AfxGetMainWnd());
    dlg.SetTries(nTries);
    dlg.m_strUser = strProposed.ToCString();
    // The proposed name is filled into the user field before the dialog shows.
    return dlg.DoModal() == IDOK ? TRUE : FALSE;
}

void CLoginUi::RunUserAdmin()
{
    CUserPara dlg(AfxGetMainWnd());
    dlg.DoModal();
}

void CLoginUi::RefreshView()
{
    CWnd* main = AfxGetMainWnd();
    QWidget* w = main ? main->GetWidget() : nullptr;
    if (!w)
        return;
    w->update();
    for (QWidget* child : w->findChildren<QWidget*>())
        child->update();
}

void CLoginUi::WhileChecking()
{
    NApp::RegisterMainResources();
    if (CTvxApp* pApp = TvxApp())
        pApp->MakeMainWindowAhead();
}
