/*
 * Carries out the checks of CDataExchange and the window-text calls by handle. PrepareCtrl
 * remembers each control it finds, so that Fail can put the focus back on it before throwing
 * CUserException; Refuse shows its box first and then calls Fail. The text functions become
 * WM_GETTEXTLENGTH, WM_GETTEXT and WM_SETTEXT, sent through the handle registry.
 */
#include "platform/base/ddx.h"

#include "platform/base/exceptions.h"
#include "platform/base/msgbox.h"

#include <cstring>

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    const HWND hCtrl = m_pDlgWnd ? m_pDlgWnd->GetDlgItemHandle(nIDC) : nullptr;
    if (!hCtrl)
        throw CNotSupportedException();
    m_hWndLastControl = hCtrl;
    return hCtrl;
}

void CDataExchange::Fail()
{
    if (m_pDlgWnd && m_hWndLastControl)
        m_pDlgWnd->SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(m_hWndLastControl), TRUE);
    throw CUserException();
}

void CDataExchange::Refuse(const char* pszText)
{
    if (m_bWhileTyping)
        return;
    NPlat::MessageBox(m_pDlgWnd ? m_pDlgWnd->GetSafeHwnd() : nullptr, pszText, nullptr, MB_OK | MB_ICONEXCLAMATION);
    Fail();
}

int GetWindowTextLength(HWND hWnd)
{
    return static_cast<int>(::SendMessage(hWnd, WM_GETTEXTLENGTH));
}

int GetWindowText(HWND hWnd, char* buffer, int nMaxCount)
{
    if (!buffer || nMaxCount <= 0)
        return 0;
    // The buffer is emptied first, so a handle that nobody answers leaves an empty string.
    buffer[0] = '\0';
    return static_cast<int>(
        ::SendMessage(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(buffer)));
}

BOOL SetWindowText(HWND hWnd, const char* text)
{
    return ::SendMessage(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    CMsgTarget* dlg = CMsgTarget::FromHandle(hDlg);
    return dlg ? dlg->GetDlgItemHandle(nIDDlgItem) : nullptr;
}
