// What the maintenance managers share for their statements: the open project database, field
// values of the DAO types and the module manager of the open project.
#pragma once

#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "project/mldr_mngr.h"

#include <functional>
#include <memory>

namespace NWrtnDb
{

inline CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

inline COleVariant Long(int n)
{
    return COleVariant(static_cast<LONG>(n));
}

inline COleVariant Bool(BOOL b)
{
    return COleVariant(static_cast<short>(b ? 1 : 0), VT_BOOL);
}

// The module manager of the open project, or one made for the caller's scope when there is none.
class CMldrAccess
{
  public:
    NMldr::CMngr& operator*()
    {
        if (g_pMldrMngr)
            return *g_pMldrMngr;
        if (!m_pOwn)
            m_pOwn = std::make_unique<NMldr::CMngr>();
        return *m_pOwn;
    }
    NMldr::CMngr* operator->()
    {
        return &**this;
    }

  private:
    std::unique_ptr<NMldr::CMngr> m_pOwn;
};

// Stores a card into the current card of a manager (a card of another record, or one that
// bAccept refuses, is refused) and writes it with bWrite in one transaction. A refused write, or
// a database error (which reaches the caller), rolls back and leaves the current card as it was.
// FALSE without a current record.
template <class TCard>
BOOL ModifyCurrent(TCard& current, const TCard* pCard, const std::function<bool(const TCard&)>& bAccept,
                   const std::function<bool()>& bWrite)
{
    if (!pCard || current.m_nId == 0)
        return FALSE;
    const TCard previous = current;
    if (pCard != &current)
    {
        if ((pCard->m_nId != 0 && pCard->m_nId != previous.m_nId) || !bAccept(*pCard))
            return FALSE;
        current = *pCard;
        current.m_nId = previous.m_nId;
    }
    try
    {
        CDbTrans trans(g_pDbManager);
        if (!bWrite())
        {
            current = previous;
            return FALSE;
        }
        trans.Commit();
    }
    catch (...)
    {
        current = previous;
        throw;
    }
    return TRUE;
}

} // namespace NWrtnDb
