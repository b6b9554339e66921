#include "editors/zntr_editors.h"

#include "editors/bacnet_mngr.h"
#include "editors/zntr_tables.h"

void CZntrEditors::CreateBACnetMngr()
{
    if (!g_pBACnetMngr)
        g_pBACnetMngr = new CBACnetMngr;
}

void CZntrEditors::DeleteBACnetMngr()
{
    delete g_pBACnetMngr;
    g_pBACnetMngr = nullptr;
}

void CZntrEditors::OnReassignObjects()
{
    CreateBACnetMngr();
    g_pBACnetMngr->OnReassignObjects();
}

void CZntrEditors::OnAddNewObjects()
{
    CreateBACnetMngr();
    g_pBACnetMngr->OnAddNewObjects();
}

void CZntrEditors::OnUplObjectList()
{
    CreateBACnetMngr();
    g_pBACnetMngr->OnUplObjectList();
}

void CZntrEditors::OnMldrUplEAKennung(CWnd*)
{
    ::OnMldrUplEAKennung(nullptr);
}

void CZntrEditors::OnMldrUplDispqTable(CWnd*)
{
    ::OnMldrUplDispqTable(nullptr);
}

void CZntrEditors::OnMldrUplDescription(CWnd*)
{
    ::OnMldrUplDescription(nullptr);
}
