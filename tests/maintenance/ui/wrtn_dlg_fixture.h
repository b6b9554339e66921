// A project with motorised dampers in two groups, a template of both and the settings' run
// windows, for the run dialog's tests; stored runs built here.
#pragma once

#include "controls/grid_ctlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "project/prop_card.h"
#include "tests/maintenance/maint_db.h"
#include "tests/maintenance/ui/grid_rows.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace NTest
{

class CWrtnDlgTest : public CMaintDb
{
  protected:
    void SetUp() override;
    void TearDown() override;

    // A stored run of nPositions dampers "K0001" ... with results in turn from the list; its id.
    int StoreRun(const char* pszName, int nStatus, int nPositions, std::initializer_list<int> results = {1});

    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevAccess = nullptr;
    CPropCard m_prop;
    int m_nNord = 0;
    int m_nSued = 0;
    int m_nTmpl = 0;
};

} // namespace NTest
