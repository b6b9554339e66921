/*
 * Forwards the central-unit manager's and the commissioning's requests to the BACnet object
 * manager, which each call makes on first use, and to the table builders with no parent window, so
 * these builders open no file dialog and close no editor.
 */
#include "editors/zntr_editors.h"

#include "editors/bacnet_mngr.h"
#include "editors/zntr_tables.h"

void CZntrEditors::CreateBACnetMngr()
{
    // A second call keeps the existing manager, so every forwarding method can call this first.
    if (!g_pBACnetMngr)
        g_pBACnetMngr = new CBACnetMngr;
}

void CZntrEditors::DeleteBACnetMngr()
{
    delete g_pBACnetMngr;
    // Resetting to nullptr lets a later CreateBACnetMngr build a fresh manager instead of reusing
    // a deleted one.
    g_pBACnetMngr = nullptr;
}

void CZntrEditors::OnReassignObjects()
{
    CreateBACnetMngr();
    g_pBACnetMngr->OnReassignObjects();
}

CString CZntrEditors::OnAddNewObjects()
{
    CreateBACnetMngr();
    CString strGiven;
    g_pBACnetMngr->OnAddNewObjects(&strGiven);
    return strGiven;
}

bool CZntrEditors::OnUplObjectList()
{
    CreateBACnetMngr();
    // The manager's BOOL result is turned into bool by comparing with FALSE, so any nonzero value
    // reads as true.
    return g_pBACnetMngr->OnUplObjectList() != FALSE;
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
