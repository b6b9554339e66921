// The windows of the login: the login dialog, the user administration and the repaint of the
// main window, for NUsr::CLogin (g_login.SetUi at start-up).
#pragma once

#include "app/core/login.h"

class CLoginUi : public NUsr::ILoginUi
{
  public:
    BOOL RunLoginDlg(const NLib::CStr& strProposed, int nTries) override;
    void RunUserAdmin() override;
    void RefreshView() override;
    // Draws the main window's pictures and makes the main window ahead (CTvxApp).
    void WhileChecking() override;
};
