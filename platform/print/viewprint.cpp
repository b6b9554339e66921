/*
 * Adapts a CView's print steps to IPrintClient and runs them either as a print job (PrintView
 * through RunPrintJob) or in a preview. PreviewView creates a CViewPreview on the heap that owns
 * its client. When that preview ends it deletes itself from a queued call, and then prints the
 * view if the print button ended it.
 */
#include "platform/print/viewprint.h"

#include "platform/base/msgbox.h"
#include "platform/print/printpreview.h"
#include "platform/ui/docview.h"

#include <QCoreApplication>

namespace
{
// The view's print steps as a print client.
class CViewPrintClient : public IPrintClient
{
  public:
    CViewPrintClient(CView* pView, BOOL bDirect) : m_pView(pView), m_bDirect(bDirect)
    {
    }
    BOOL OnPreparePrinting(CPrintInfo* pInfo) override
    {
        // This is set before the view's OnPreparePrinting, so a direct job skips the print dialog.
        pInfo->m_bDirect = m_bDirect;
        return m_pView->OnPreparePrinting(pInfo);
    }
    void OnBeginPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_pView->OnBeginPrinting(pDC, pInfo);
    }
    void OnPrepareDC(CDC* pDC, CPrintInfo* pInfo) override
    {
        // The base decides first whether printing goes on, so the view's OnPrepareDC can override
        // that decision.
        IPrintClient::OnPrepareDC(pDC, pInfo);
        m_pView->OnPrepareDC(pDC, pInfo);
    }
    void OnPrint(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_pView->OnPrint(pDC, pInfo);
    }
    void OnEndPrinting(CDC* pDC, CPrintInfo* pInfo) override
    {
        m_pView->OnEndPrinting(pDC, pInfo);
    }

  private:
    CView* m_pView;
    BOOL m_bDirect;
};

// The client of a preview, made before the preview window that uses it.
struct CPreviewClient
{
    explicit CPreviewClient(CView* pView) : m_viewClient(pView, FALSE)
    {
    }
    CViewPrintClient m_viewClient;
};

// The preview of a view: it owns the client and goes when the preview ends.
class CViewPreview : private CPreviewClient, public CPrintPreviewWnd
{
  public:
    // Bases are built in declaration order, so m_viewClient exists before CPrintPreviewWnd keeps
    // its reference, and it is destroyed after the window.
    explicit CViewPreview(CView* pView)
        : CPreviewClient(pView), CPrintPreviewWnd(m_viewClient), m_hView(pView->GetSafeHwnd())
    {
    }

  protected:
    void OnPreviewPrint() override
    {
        // OnEndPrintPreview reads this flag once the preview has ended.
        m_bPrint = true;
        ClosePreview();
    }
    void OnEndPrintPreview() override
    {
        // The values are copied before the call is queued because the lambda deletes self first.
        // Queuing puts the delete after ClosePreview has returned.
        const HWND hView = m_hView;
        const bool print = m_bPrint;
        CViewPreview* self = this;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, hView, print]() {
                delete self;
                // The view is found again by its handle, so it prints only while that handle still
                // yields a CView.
                if (auto* pView = dynamic_cast<CView*>(CMsgTarget::FromHandle(hView)); pView && print)
                    NPlat::PrintView(pView);
            },
            Qt::QueuedConnection);
    }

  private:
    HWND m_hView;
    bool m_bPrint = false;
};
} // namespace

namespace NPlat
{

BOOL PrintView(CView* pView, BOOL bDirect)
{
    if (!pView)
        return FALSE;
    CViewPrintClient client(pView, bDirect);
    const CDocument* pDoc = pView->GetDocument();
    // When there is no document or its title is empty, the application's name is used.
    const CString name = pDoc && !pDoc->GetTitle().IsEmpty() ? pDoc->GetTitle() : GetAppName();
    return RunPrintJob(client, name, pView->GetSafeHwnd());
}

BOOL PreviewView(CView* pView)
{
    if (!pView)
        return FALSE;
    // The view may refuse (nothing to print); the preview asks no printer.
    CPrintInfo info;
    info.m_bPreview = TRUE;
    info.m_hOwner = pView->GetSafeHwnd();
    if (!pView->OnPreparePrinting(&info))
        return FALSE;
    // A failed Open never reaches ClosePreview, which is the path to self-deletion, so it is
    // deleted here.
    auto* preview = new CViewPreview(pView);
    if (!preview->Open(GetAppName()))
    {
        delete preview;
        return FALSE;
    }
    return TRUE;
}

} // namespace NPlat
