/*
 * Gives commissioning access to the link logic through one function-local static instance. Open
 * creates the marker and link managers only where none exist and remembers which ones it made, so
 * Close deletes only those. The other calls pass through to the link manager's ordering and upload
 * or to the keyword table, and each handles a missing manager.
 */
#include "logic/vrkn_inbt.h"

#include "editors/mrkr_mngr.h"
#include "link/vrkn_hooks.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_mngr.h"

CInbtVrkn& GetInbtVrknLinks()
{
    // Created on the first call and shared by every later call.
    static CInbtVrkn s_links;
    return s_links;
}

void CInbtVrkn::Open(NMr::CMngr* pListener)
{
    if (!g_pMrkrMngr)
    {
        g_pMrkrMngr = new CMrkrMngr;
        g_pMrkrMngr->AddListener(pListener);
        m_bMadeMrkr = true;
    }
    if (!g_pVrknMngr)
    {
        g_pVrknMngr = new CVrknMngr;
        g_pVrknMngr->AddListener(pListener);
        m_bMadeVrkn = true;
    }
}

void CInbtVrkn::Close(NMr::CMngr* pListener)
{
    // Only what Open made goes: an editor open meanwhile keeps its manager.
    if (m_bMadeVrkn && g_pVrknMngr)
    {
        // The link manager goes first, the reverse of the order Open created them in.
        g_pVrknMngr->RemoveListener(pListener);
        delete g_pVrknMngr;
        g_pVrknMngr = nullptr;
    }
    if (m_bMadeMrkr && g_pMrkrMngr)
    {
        g_pMrkrMngr->RemoveListener(pListener);
        delete g_pMrkrMngr;
        g_pMrkrMngr = nullptr;
    }
    // Clearing the flags makes a repeated Close do nothing.
    m_bMadeVrkn = m_bMadeMrkr = false;
}

void CInbtVrkn::RenumberMarkers()
{
    CMrkrMngr::RenumberMarkers();
}

BOOL CInbtVrkn::OrderVrkn(std::vector<CUnplaced>& unplaced)
{
    unplaced.clear();
    // Without a link manager there is nothing to order, and success is reported.
    if (!g_pVrknMngr)
        return TRUE;
    std::vector<CVrknCard> cards;
    std::vector<CVrknMngr::CVk> left;
    if (g_pVrknMngr->OrderVrkn(cards, left))
        return TRUE;
    // On failure, only the links left out of the ordering are copied, each with its input and
    // output names.
    for (const CVrknMngr::CVk& vk : left)
    {
        CUnplaced u;
        u.sName = vk.m_strName;
        for (const CVrknMngr::CTerm& t : vk.m_inputs)
            u.inputs.push_back(t.m_strName);
        for (const CVrknMngr::CTerm& t : vk.m_outputs)
            u.outputs.push_back(t.m_strName);
        unplaced.push_back(std::move(u));
    }
    return FALSE;
}

bool CInbtVrkn::SendToZntr(CString& sLeftOut)
{
    sLeftOut.Empty();
    // false when no link manager exists or GetZntrVrkn gives false.
    if (!g_pVrknMngr || !GetZntrVrkn())
        return false;
    // Commissioning sends the program for the bus it found; what it leaves out is told.
    CVrknMngr::CLeftOut left;
    const int nResult = g_pVrknMngr->SendToZntr(GetLivePropCard(), {}, &left);
    // The left-out text is filled only when something was left out; otherwise it stays empty.
    if (!left.IsEmpty())
        sLeftOut = CVrknMngr::SendLeftOutText(left);
    // -1: started or nothing to send; commissioning tells them apart by the transfer state.
    return nResult == -1;
}

bool CInbtVrkn::IsKeyword(const CString& sText) const
{
    return NVkPrg::IsKeyword(sText) != FALSE;
}
