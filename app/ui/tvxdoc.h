// The program's one document. It stands for the open project's file (opening it only keeps the
// path) and carries the supervision of the serial link (CLinkSupervisor): the port, whether the
// central unit answers, and the main view's flags for it. The main view calls SuperviseLink
// once a second.
#pragma once

#include "link/link_supervisor.h"
#include "platform/ui/docview.h"

class CTvxDoc : public CDocument, public CLinkSupervisor
{
  public:
    // The supervision reports to the application (null: to nobody).
    explicit CTvxDoc(ILinkDocHost* pHost = nullptr);

    // While monitoring runs and the unit answers, the user is asked first, unless the system
    // asks the program to end.
    BOOL CanCloseFrame(CFrameWnd* pFrame) override;
};
