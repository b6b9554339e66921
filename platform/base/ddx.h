// Dialog data exchange: moves values between a dialog's controls and its members.
// Controls are addressed by id through the dialog; texts travel as WM_GETTEXT/WM_SETTEXT.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"

class CDataExchange
{
  public:
    CDataExchange(CMsgTarget* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd)
    {
    }

    // The control with this id; a missing control throws CNotSupportedException.
    HWND PrepareCtrl(int nIDC);
    HWND PrepareEditCtrl(int nIDC)
    {
        return PrepareCtrl(nIDC);
    }
    // After a refused check (its box shown): the focus goes back to the control last exchanged,
    // and CUserException ends the exchange.
    [[noreturn]] void Fail();
    // A check refuses the value of the control last exchanged: the text in a warning box, then
    // Fail. While the user types, nothing is refused and this returns: the caller leaves the
    // value as it was and the exchange goes on; the check comes when the data is stored.
    void Refuse(const char* pszText);

    BOOL m_bSaveAndValidate;
    // Read while the user types into a control of the window (an edit's change notification):
    // a text that is not yet a valid value is passed over (an emptied number field).
    bool m_bWhileTyping = false;
    CMsgTarget* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
};

// Window texts by handle (UTF-8; lengths in bytes, as the buffers they size).
int GetWindowTextLength(HWND hWnd);
int GetWindowText(HWND hWnd, char* buffer, int nMaxCount);
BOOL SetWindowText(HWND hWnd, const char* text);
HWND GetDlgItem(HWND hDlg, int nIDDlgItem);
