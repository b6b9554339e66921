/*
 * Passes the settings windows' requests on to the open project's central-unit manager and to the
 * current login.
 */
#include "app/core/prop_hooks_app.h"

#include "app/core/login.h"
#include "link/zntr_mngr.h"

void CAppPropHooks::SetParamsPending()
{
    // With no project open there is no manager: the request is dropped, and GetUnitSerial gives an
    // empty serial.
    if (g_pZntrMngr)
        g_pZntrMngr->SetPendParams(1);
}

void CAppPropHooks::SetBacnetIpPending()
{
    if (g_pZntrMngr)
        g_pZntrMngr->SetPendBacnetIp(1);
}

CString CAppPropHooks::GetUnitSerial() const
{
    return g_pZntrMngr ? g_pZntrMngr->GetUnitSerial() : CString();
}

bool CAppPropHooks::HasRight(int nRight) const
{
    return g_login.HasRight(nRight) != FALSE;
}

CString CAppPropHooks::GetUserName() const
{
    return g_login.g_curUser.m_strName.ToCString();
}
