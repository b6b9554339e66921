/*
 * Exchanges a CStr with a dialog edit control: saving reads the control's text straight into the
 * string's buffer, and loading shows the string.
 */
#include "framework/str.h"

namespace NLib
{

void DDX_Str(CDataExchange* pDX, int nIDC, CStr& value)
{
    const HWND hCtrl = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
    {
        const int len = ::GetWindowTextLength(hCtrl);
        char* buffer = value.GetBuffer(len);
        ::GetWindowText(hCtrl, buffer, len + 1);
    }
    else
        ::SetWindowText(hCtrl, value);
}

} // namespace NLib
