// The framework's printing of a view (ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_FILE_PRINT_PREVIEW):
// the view's print steps (OnPreparePrinting, OnBeginPrinting, OnPrepareDC, OnPrint,
// OnEndPrinting) run as a print job or in the print preview. A view maps its print commands
// to these.
#pragma once

#include "platform/base/wintypes.h"

class CView;

namespace NPlat
{
// The print job of the view: the print dialog first (the view's OnPreparePrinting asks it),
// unless bDirect, which prints at once on the application's printer.
BOOL PrintView(CView* pView, BOOL bDirect = FALSE);
// The print preview of the view; its print button ends the preview and prints.
BOOL PreviewView(CView* pView);
} // namespace NPlat
