/*
 * Binds the document's link supervision to its host and lets the frame close when an end is
 * requested or the watching allows it, and the base check agrees.
 */
#include "app/ui/tvxdoc.h"

#include "platform/ui/winapp.h"

CTvxDoc::CTvxDoc(ILinkDocHost* pHost)
{
    SetLinkHost(pHost);
}

BOOL CTvxDoc::CanCloseFrame(CFrameWnd* pFrame)
{
    const CWinApp* pApp = AfxGetApp();
    const bool bEnding = pApp && pApp->IsEndRequested();
    return (bEnding || CanCloseWhileWatching()) && CDocument::CanCloseFrame(pFrame);
}
