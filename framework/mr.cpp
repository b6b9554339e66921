/*
 * Windows and listeners are held in two vectors with no lock of their own; AddOnce ignores null
 * and duplicates, and RemoveAll drops every copy of an entry. Notify builds one record on its
 * stack and asks the derived class for its kind through SetKind. It then delivers the record to
 * windows before listeners.
 */
#include "framework/mr.h"

#include <algorithm>

namespace NMr
{
namespace
{
template <class T> void AddOnce(std::vector<T*>& list, T* p)
{
    if (p && std::find(list.begin(), list.end(), p) == list.end())
        list.push_back(p);
}

template <class T> void RemoveAll(std::vector<T*>& list, T* p)
{
    if (p)
        list.erase(std::remove(list.begin(), list.end(), p), list.end());
}

template <class T> bool Contains(const std::vector<T*>& list, T* p)
{
    return std::find(list.begin(), list.end(), p) != list.end();
}
} // namespace

CMngr::CMngr(CCard* pCard) : m_pCard(pCard)
{
}

CMngr::~CMngr() = default;

BOOL CMngr::IsAvailable()
{
    return TRUE;
}

BOOL CMngr::OnNewCard(int)
{
    if (m_pCard)
        m_pCard->Clear();
    return TRUE;
}

BOOL CMngr::OnNotify(const CNotifyRec*)
{
    return TRUE;
}

BOOL CMngr::OnFillCtlg(CGrid*)
{
    return TRUE;
}

BOOL CMngr::OnTakeCard(int)
{
    return TRUE;
}

BOOL CMngr::OnCloseCard()
{
    // Goes through the virtual OnNewCard, so closing resets the card the same way the derived
    // manager starts a new one.
    OnNewCard(0);
    return TRUE;
}

BOOL CMngr::OnDeleteCard()
{
    return TRUE;
}

BOOL CMngr::ChkDb()
{
    return FALSE;
}

void CMngr::AddWnd(CMsgTarget* pWnd)
{
    AddOnce(m_wnds, pWnd);
}

void CMngr::RemoveWnd(CMsgTarget* pWnd)
{
    RemoveAll(m_wnds, pWnd);
}

void CMngr::AddListener(CMngr* pMngr)
{
    AddOnce(m_listeners, pMngr);
}

void CMngr::RemoveListener(CMngr* pMngr)
{
    RemoveAll(m_listeners, pMngr);
}

int CMngr::Notify(int nCode, int nValue, void* pData)
{
    // SetKind is not even called when nobody is registered.
    if (m_wnds.empty() && m_listeners.empty())
        return 0;
    SetKind();
    const CNotifyRec rec{m_nKind, nCode, nValue, pData};
    LRESULT result = 0;

    // A receiver may change the lists while it is called: walk copies, and skip whoever has
    // been removed before its turn (it may no longer exist).
    const std::vector<CMsgTarget*> wnds = m_wnds;
    const std::vector<CMngr*> listeners = m_listeners;
    for (CMsgTarget* pWnd : wnds)
        if (Contains(m_wnds, pWnd))
            result = pWnd->SendMessage(WM_COMMAND, WM_MNGR_NOTIFY, reinterpret_cast<LPARAM>(&rec));
    for (CMngr* pMngr : listeners)
        if (Contains(m_listeners, pMngr))
            result = pMngr->OnNotify(&rec);
    // Only the last receiver's answer counts: a window answering 1 followed by a listener
    // answering 0 gives 0.
    return result != 0 ? 1 : 0;
}

} // namespace NMr
