// CPrintInfo: what a print job or a preview tells the one who draws its pages.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/printdlg.h"
#include "platform/base/wintypes.h"

class CPrintInfo
{
  public:
    void SetMinPage(UINT nMinPage)
    {
        m_nMinPage = nMinPage;
    }
    void SetMaxPage(UINT nMaxPage)
    {
        m_nMaxPage = nMaxPage;
    }
    UINT GetMinPage() const
    {
        return m_nMinPage;
    }
    UINT GetMaxPage() const
    {
        return m_nMaxPage;
    }
    // The pages the user chose; every page unless a range was chosen.
    UINT GetFromPage() const
    {
        return m_nFromPage ? m_nFromPage : m_nMinPage;
    }
    UINT GetToPage() const
    {
        return m_nToPage ? m_nToPage : m_nMaxPage;
    }
    void SetPageRange(UINT nFrom, UINT nTo)
    {
        m_nFromPage = nFrom;
        m_nToPage = nTo;
    }

    BOOL m_bPreview = FALSE;
    // Printed without the print dialog, on the application's printer.
    BOOL m_bDirect = FALSE;
    BOOL m_bContinuePrinting = TRUE;
    UINT m_nCurPage = 1;
    // The printable area of the page in logical units, set before each page is drawn.
    CRect m_rectDraw;
    // The print dialog's flags and its owner window.
    DWORD m_dwFlags = PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOSELECTION;
    HWND m_hOwner = nullptr;

  private:
    UINT m_nMinPage = 1;
    UINT m_nMaxPage = 0xFFFF;
    UINT m_nFromPage = 0;
    UINT m_nToPage = 0;
};
