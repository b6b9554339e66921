// Records ("cards") and their managers, with the change notification that managers send to
// observer windows and listener managers.
#pragma once

#include "framework/str.h"
#include "platform/base/msgtarget.h"
#include "platform/base/wintypes.h"

#include <vector>

class CGrid;

// wParam of the WM_COMMAND that carries a change record (lParam: const NMr::CNotifyRec*).
inline constexpr WPARAM WM_MNGR_NOTIFY = 0x0C00;

namespace NMr
{

// The kind numbers of the managers.
enum EMngrKind
{
    eKindVrkn = 1,
    eKindMldr = 2,
    eKindBACnet = 3, // BACnet objects and markers
    eKindInbt = 4,
    eKindZntr = 5,
    eKindWchn = 6,
    eKindProp = 7,
    eKindInfix = 8,
    eKindPostfix = 9,
    eKindSyntax = 10,
    eKindWrtn = 11,
    eKindUsr = 13,
    eKindWrtnTmpl = 26,
    eKindWrtnGrp = 27, // maintenance groups and their links
};

// The change record; it lives only for the duration of the Notify call.
struct CNotifyRec
{
    int nKind = 0;
    int nCode = 0;
    int nValue = 0;
    void* pData = nullptr;
};

class CCard
{
  public:
    CCard() = default;
    // Copies nothing: a derived card copies its own fields.
    CCard(const CCard&)
    {
    }
    CCard& operator=(const CCard&)
    {
        return *this;
    }
    virtual ~CCard()
    {
        CCard::Clear();
    }

    // Resets every field to its empty value, the record id included.
    virtual void Clear()
    {
    }
    // Copies all fields of a card of the same class.
    virtual void CopyFrom(const CCard& other) = 0;
    // Whether a card of the same class holds the same field values.
    virtual BOOL IsEqual(const CCard& other) const = 0;
};

class CMngr
{
  public:
    // pCard: the derived manager's own embedded card; not owned.
    explicit CMngr(CCard* pCard);
    virtual ~CMngr();
    CMngr(const CMngr&) = delete;
    CMngr& operator=(const CMngr&) = delete;

    virtual BOOL IsAvailable();
    // Stores the manager's kind number in m_nKind.
    virtual void SetKind() = 0;
    // Starts a new, empty current card.
    virtual BOOL OnNewCard(int nId);
    // A notification from a manager this one listens to; non-zero when accepted.
    virtual BOOL OnNotify(const CNotifyRec* pRec);
    virtual BOOL OnFillCtlg(CGrid* pGrid);
    virtual BOOL OnTakeCard(int nId);
    virtual BOOL OnCloseCard();
    virtual BOOL OnDeleteCard();
    // Tests or creates the manager's own table; the base has none and answers 0.
    virtual BOOL ChkDb();

    // Null is ignored; an entry already registered is not added twice.
    void AddWnd(CMsgTarget* pWnd);
    void RemoveWnd(CMsgTarget* pWnd);
    void AddListener(CMngr* pMngr);
    void RemoveListener(CMngr* pMngr);

    // Sends {kind, code, value, data} to every observer window as WM_COMMAND WM_MNGR_NOTIFY,
    // then to every listener's OnNotify. 0 when nobody is registered; otherwise 1 when the
    // last receiver answered non-zero. Receivers may register and unregister meanwhile: those
    // registered at the call are served unless they have been removed before their turn.
    int Notify(int nCode, int nValue, void* pData);

  protected:
    CCard* m_pCard = nullptr;
    int m_nKind = 0;
    NLib::CStr m_strTable;

  private:
    std::vector<CMsgTarget*> m_wnds;
    std::vector<CMngr*> m_listeners;
};

} // namespace NMr
