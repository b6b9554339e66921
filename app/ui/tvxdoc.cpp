#include "app/ui/tvxdoc.h"

CTvxDoc::CTvxDoc(ILinkDocHost* pHost)
{
    SetLinkHost(pHost);
}

BOOL CTvxDoc::CanCloseFrame(CFrameWnd* pFrame)
{
    return CanCloseWhileWatching() && CDocument::CanCloseFrame(pFrame);
}
