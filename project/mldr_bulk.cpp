// Bulk updates of the modules for commissioning.
#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"

namespace NMldr
{

using namespace NSql;

namespace
{

COleVariant Number(int n)
{
    return COleVariant(static_cast<LONG>(n));
}

BOOL Execute(const std::string& strSql, const CDaoParams& params)
{
    return g_pDbManager->Execute(strSql.c_str(), params, FALSE);
}

} // namespace

BOOL CMngr::SetTypeBySnr(const CString& strSnr, int nTyp)
{
    const CString strTyp = CTyp::NameFromCode(nTyp);
    if (strTyp.IsEmpty())
        return FALSE;
    const LONG nId = FindIdBySnr(strSnr);
    if (nId == 0)
        return TRUE;
    // The module takes the rows of its new type as the module editor's type change gives them,
    // and is stored with them; the current card is the one before afterwards.
    const LONG nCurrent = m_card.m_nId;
    const auto takeBack = [&] {
        OnCloseCard();
        if (nCurrent != 0)
            OnTakeCard(nCurrent);
    };
    BOOL bOk = FALSE;
    try
    {
        OnCloseCard();
        if (OnTakeCard(nId))
        {
            CCard card = m_card;
            ChangeType(card, strTyp);
            FreeNewIoNames(card);
            bOk = OnModifyCard(&card);
        }
    }
    catch (...)
    {
        try
        {
            takeBack();
        }
        catch (const CDaoException&)
        {
            // The first failure is the one to tell.
        }
        throw;
    }
    takeBack();
    return bOk;
}

BOOL CMngr::SetBusBySnr(const CString& strSnr, int nBus)
{
    CCard module;
    if (!ReadCardBySnr(strSnr, module))
        return TRUE;
    module.m_nBus = static_cast<WORD>(nBus);
    if (CCard owner; FindBusOwner(module, owner))
        throw CDuplicateExcp(BusTakenText(module, owner));
    return Execute("UPDATE MelderS SET MelderBus = ? WHERE MelderID = ?", {Number(nBus), COleVariant(module.m_nId)});
}

BOOL CMngr::ClearBusPositions(int nFirst, int nLast)
{
    if (nFirst == nLast && nLast != 0)
        return Execute("UPDATE MelderS SET MelderBus = 0 WHERE MelderBus = ?", {Number(nFirst)});
    if (nLast != 0)
        return Execute("UPDATE MelderS SET MelderBus = 0 WHERE MelderBus >= ? AND MelderBus <= ?",
                       {Number(nFirst), Number(nLast)});
    return Execute("UPDATE MelderS SET MelderBus = 0 WHERE MelderBus >= ?", {Number(nFirst)});
}

BOOL CMngr::SetSnrAtBus(int nBus, const CString& strSnr)
{
    if (strSnr.IsEmpty())
        return FALSE;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT * FROM MelderS WHERE MelderBus = ? ORDER BY MelderID", {Number(nBus)});
    if (rs.IsEOF())
        return FALSE;
    CCard module;
    GetCardFields(rs, module);
    const CString strOld = module.m_strSnr;
    rs.Close();
    // Two modules at the position: which of them the unit found there is not known.
    if (CCard other; FindBusOwner(module, other))
        throw CDuplicateExcp(BusTakenText(module, other, true));
    module.m_strSnr = strSnr;
    CCard owner;
    if (FindSnrOwner(module, owner))
        return FALSE;

    CDbTrans trans(g_pDbManager);
    if (!Execute("UPDATE MelderS SET MelderSNr = ? WHERE MelderID = ?", {strSnr, COleVariant(module.m_nId)}))
        return FALSE;
    // Rows under an empty serial belong to no module (markers among them): they stay.
    if (!strOld.IsEmpty() &&
        !Execute("UPDATE MelderEA SET MelderSnr = ? WHERE MelderSnr = ?" + c_strNoCase, {strSnr, strOld}))
        return FALSE;
    try
    {
        DispqFollowSnr(strOld, strSnr);
    }
    catch (const CDaoException&)
    {
        return FALSE;
    }
    trans.Commit();
    return TRUE;
}

BOOL CMngr::TakeValuesAsNorm(CCard& card)
{
    if (m_card.m_nId == 0)
        return FALSE;
    for (CCard::CIo& io : card.m_arrIo)
        io.m_nNorm = io.m_nValue != 0 ? eNormOn : eNormOff;
    return TRUE;
}

} // namespace NMldr
