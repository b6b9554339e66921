#include "platform/base/ddx.h"

#include "platform/base/exceptions.h"

#include <cstring>
#include <vector>

HWND CDataExchange::PrepareCtrl(int nIDC)
{
    const HWND hCtrl = m_pDlgWnd ? m_pDlgWnd->GetDlgItemHandle(nIDC) : nullptr;
    if (!hCtrl)
        throw CNotSupportedException();
    m_hWndLastControl = hCtrl;
    m_bEditLastControl = FALSE;
    return hCtrl;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC)
{
    const HWND hCtrl = PrepareCtrl(nIDC);
    m_bEditLastControl = TRUE;
    return hCtrl;
}

void CDataExchange::Fail()
{
    throw CUserException();
}

int GetWindowTextLength(HWND hWnd)
{
    return static_cast<int>(::SendMessage(hWnd, WM_GETTEXTLENGTH));
}

int GetWindowText(HWND hWnd, char* buffer, int nMaxCount)
{
    if (!buffer || nMaxCount <= 0)
        return 0;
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

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    const HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        const int len = GetWindowTextLength(hCtrl);
        std::vector<char> buf(static_cast<std::size_t>(len) + 1, '\0');
        GetWindowText(hCtrl, buf.data(), len + 1);
        value = buf.data();
    }
    else
        SetWindowText(hCtrl, value);
}
