// What the maintenance managers share for their statements: the open project database, field
// values of the DAO types and the module manager of the open project.
#pragma once

#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "project/mldr_mngr.h"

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

} // namespace NWrtnDb
