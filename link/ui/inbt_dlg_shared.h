// Helpers the commissioning dialog's files share.
#pragma once

#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/ui/wnd.h"

namespace NInbtDlg
{
// A timer id and the period in milliseconds of its ticks, shared by the commissioning dialog's
// files.
inline constexpr UINT_PTR TIMER_STEP = 1;
inline constexpr int TICK_MS = 100;
inline constexpr char c_szMeldung[] = "Meldung";

inline CZntrMngr* Zntr()
{
    return g_pZntrMngr;
}

// A null pWnd gives the message box no owner window; the platform box's result is returned as it
// is.
inline int Box(CWnd* pWnd, const char* pszText, const char* pszCaption, UINT nFlags)
{
    return NPlat::MessageBox(pWnd ? pWnd->GetSafeHwnd() : nullptr, pszText, pszCaption, nFlags);
}
} // namespace NInbtDlg
