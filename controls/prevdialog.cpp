/*
 * CPrevDialog creates a CViewPrintPreview for each print or preview command and keeps it in
 * m_pView. Prepare remembers the enabled states and disables the windows, and the print job or
 * preview then calls the view's steps, which go on to the dialog. Restore gives the enabled states
 * back and clears the dialog's m_bPreview. It acts only once after each Prepare, so the cancel
 * path, the end of printing, the end of the preview and OnFilePrint can all call it. The preview's
 * print button posts ID_FILE_PRINT to the dialog, and OnCommand turns that into OnFilePrint.
 */
#include "controls/prevdialog.h"

#include "platform/base/msgbox.h"
#include "platform/ui/winapp.h"

#include <QWidget>

// CViewPrintPreview

CViewPrintPreview::CViewPrintPreview(CPrevDialog& dlg) : m_dlg(dlg)
{
}

void CViewPrintPreview::Prepare(bool bPreview)
{
    m_bPreview = bPreview;
    m_bPrepared = true;
    m_pOwner = AfxGetMainWnd();
    // When the dialog is itself the main window, it is not treated as the owner as well, so its
    // enabled state is saved and given back only once.
    if (m_pOwner == &m_dlg)
        m_pOwner = nullptr;
    m_bOwnerEnabled = m_pOwner ? m_pOwner->IsWindowEnabled() : TRUE;
    m_bDialogEnabled = m_dlg.IsWindowEnabled();
    m_dlg.m_bPreview = true;
    if (m_pOwner)
        m_pOwner->EnableWindow(FALSE);
    if (bPreview)
        m_dlg.EnableWindow(FALSE);
}

void CViewPrintPreview::Restore()
{
    if (!m_bPrepared)
        return;
    m_bPrepared = false;
    m_dlg.m_bPreview = false;
    // Either window may already be gone when the job ends, so each is enabled again only while its
    // widget exists.
    if (m_pOwner && m_pOwner->GetWidget())
        m_pOwner->EnableWindow(m_bOwnerEnabled);
    if (m_dlg.GetWidget())
        m_dlg.EnableWindow(m_bDialogEnabled);
}

BOOL CViewPrintPreview::RunPrint()
{
    return NPlat::RunPrintJob(*this, m_dlg.m_strTitle, m_dlg.GetSafeHwnd());
}

BOOL CViewPrintPreview::RunPrintPreview()
{
    // The preview holds references to this view and to the dialog, and the dialog owns it.
    m_dlg.m_pPreview = std::make_unique<CJLPreviewView>(*this, m_dlg);
    if (!m_dlg.m_pPreview->Open(m_dlg.m_strTitle))
    {
        m_dlg.m_pPreview.reset();
        // On failure the windows are enabled again at once, because no end of the preview will
        // ever call Restore.
        Restore();
        NPlat::MessageBox(m_dlg.GetSafeHwnd(), "Befehl fehlgeschlagen.", nullptr, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CViewPrintPreview::OnPreparePrinting(CPrintInfo* pInfo)
{
    if (NPlat::DoPreparePrinting(pInfo))
        return TRUE;
    // Cancelled: nothing is printed and everything is as it was.
    Restore();
    return FALSE;
}

void CViewPrintPreview::OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    m_dlg.OnBeginPrinting(pDC, pInfo);
}

void CViewPrintPreview::OnPrint(CDC* pDC, CPrintInfo* pInfo)
{
    m_dlg.OnPrint(pDC, pInfo);
}

void CViewPrintPreview::OnEndPrinting(CDC* pDC, CPrintInfo* pInfo)
{
    m_dlg.OnEndPrinting(pDC, pInfo);
    Restore();
}

// CJLPreviewView

CJLPreviewView::CJLPreviewView(CViewPrintPreview& view, CPrevDialog& dlg)
    : CPrintPreviewWnd(view), m_view(view), m_dlg(dlg)
{
}

void CJLPreviewView::OnPreviewPrint()
{
    // The dialog prints once the preview has closed.
    m_dlg.PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(ID_FILE_PRINT), 0), 0);
    ClosePreview();
}

void CJLPreviewView::OnEndPrintPreview()
{
    m_view.Restore();
}

// CPrevDialog

CPrevDialog::CPrevDialog(const NDlg::CDlgTemplate& res, CWnd* pParentWnd) : CDialog(res, pParentWnd)
{
}

CPrevDialog::~CPrevDialog() = default;

void CPrevDialog::OnFilePrint()
{
    if (m_bPreview)
    {
        if (CPrintPreviewWnd* preview = GetPreviewWnd())
            preview->GetWidget()->activateWindow();
        return;
    }
    // A preview closed before goes now.
    m_pPreview.reset();
    m_pView = std::make_unique<CViewPrintPreview>(*this);
    m_pView->Prepare(false);
    m_pView->RunPrint();
    // When the print dialog was cancelled, OnPreparePrinting has restored already, and this call
    // does nothing.
    m_pView->Restore();
}

void CPrevDialog::OnFilePrintPreview()
{
    if (m_bPreview)
    {
        if (CPrintPreviewWnd* preview = GetPreviewWnd())
            preview->GetWidget()->activateWindow();
        return;
    }
    // A preview closed before goes now.
    m_pPreview.reset();
    m_pView = std::make_unique<CViewPrintPreview>(*this);
    m_pView->Prepare(true);
    m_pView->RunPrintPreview();
}

void CPrevDialog::OnBeginPrinting(CDC*, CPrintInfo*)
{
    ++m_nPrintJobs;
}

void CPrevDialog::OnPrint(CDC*, CPrintInfo*)
{
}

void CPrevDialog::OnEndPrinting(CDC*, CPrintInfo*)
{
    // The count never drops below 0, even when an end arrives without a beginning.
    if (m_nPrintJobs > 0)
        --m_nPrintJobs;
}

BOOL CPrevDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // This also catches the ID_FILE_PRINT command that the preview posts. By then Restore has
    // cleared m_bPreview, so the command prints instead of only bringing a preview to the front.
    if (LOWORD(wParam) == ID_FILE_PRINT)
    {
        OnFilePrint();
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}

void CPrevDialog::OnDestroy()
{
    // The preview is closed before the dialog goes, because it refers to the dialog.
    if (CPrintPreviewWnd* preview = GetPreviewWnd())
        preview->ClosePreview();
    CDialog::OnDestroy();
}
