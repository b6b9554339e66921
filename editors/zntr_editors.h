// The master-data editors as the central-unit manager and the commissioning reach them
// (link/zntr_hooks.h): the BACnet object manager, made and deleted with the central-unit
// manager, and the table builders. The application installs one with SetZntrEditors.
#pragma once

#include "link/zntr_hooks.h"

class CZntrEditors : public IZntrEditors
{
  public:
    void CreateBACnetMngr() override;
    void DeleteBACnetMngr() override;
    void OnReassignObjects() override;
    CString OnAddNewObjects() override;
    bool OnUplObjectList() override;
    // The callers here are not the module editor: no file dialog, the listing goes to its
    // default path. The module editor calls the builders of editors/zntr_tables.h itself.
    void OnMldrUplEAKennung(CWnd* pParent) override;
    void OnMldrUplDispqTable(CWnd* pParent) override;
    void OnMldrUplDescription(CWnd* pParent) override;
};
