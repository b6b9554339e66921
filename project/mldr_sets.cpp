/*
 * Reads module rows for the module manager. CMngr::OpenMotoSet and CMngr::OpenSimSet build a
 * statement, open the set as a snapshot and set the set's end flag. After that, each ReadRow call
 * copies the current row into the members by column position and moves on. The column enums must
 * follow the order of the SELECT lists. CSimSet::Rewind lets the simulation rows be read again
 * from the first one.
 */
#include "project/mldr_sets.h"

#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"

namespace NMldr
{

using namespace NSql;

namespace
{

// The columns of the motorised-damper outputs, in this order.
enum EMotoCol
{
    // Positions follow the SELECT list of OpenMotoSet from column 0. Changing either one without
    // the other makes ReadRow read the wrong fields.
    eMotoBus,
    eMotoSnr,
    eMotoTyp,
    eMotoDevType,
    eMotoOrt,
    eMotoBez,
    eMotoNorm,
    eMotoNr,
    eMotoMgId,
    eMotoMgCode,
    eMotoMldrId,
    eMotoIoId,
    eMotoNutz,
};

// Positions follow the SELECT list of OpenSimSet; eSimIoTyp is MelderEA.Typ.
enum ESimCol
{
    eSimBus,
    eSimSnr,
    eSimTyp,
    eSimOrt,
    eSimBez,
    eSimIoTyp,
    eSimNr,
};

CString TextAt(CDaoRecordset& rs, int nCol)
{
    return rs.GetFieldValue(nCol).ToText();
}

LONG LongAt(CDaoRecordset& rs, int nCol)
{
    return rs.GetFieldValue(nCol).ToLong();
}

// Opens the set on the statement; the end flag tells whether it has a row.
BOOL OpenSet(CDaoRecordset& rs, BOOL& bEnd, const std::string& strSql, const CDaoParams& params)
{
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    bEnd = rs.IsEOF();
    // TRUE only when the result has a row, so an open set with an empty result still gives FALSE.
    return bEnd ? FALSE : TRUE;
}

// Before reading a row: FALSE at the end, which a set without rows is from the start.
BOOL AtEnd(CDaoRecordset& rs, BOOL& bEnd)
{
    // Once set, the flag stays TRUE. A set that was never opened counts as ended, so ReadRow
    // returns FALSE without reading a field.
    if (!bEnd && (!rs.IsOpen() || rs.IsEOF()))
        bEnd = TRUE;
    return bEnd;
}

// After reading a row: moves on and notes the end.
void Advance(CDaoRecordset& rs, BOOL& bEnd)
{
    rs.MoveNext();
    bEnd = rs.IsEOF();
}

} // namespace

CMotoSet::CMotoSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase)
{
}

BOOL CMotoSet::ReadRow()
{
    if (AtEnd(*this, m_bEnd))
        return FALSE;
    m_nBus = LongAt(*this, eMotoBus);
    m_strSnr = TextAt(*this, eMotoSnr);
    m_strTyp = TextAt(*this, eMotoTyp);
    m_strDevType = TextAt(*this, eMotoDevType);
    m_strOrt = TextAt(*this, eMotoOrt);
    m_strBez = TextAt(*this, eMotoBez);
    m_nNr = LongAt(*this, eMotoNr);
    m_nMgId = LongAt(*this, eMotoMgId);
    m_strMgCode = TextAt(*this, eMotoMgCode);
    m_nMldrId = LongAt(*this, eMotoMldrId);
    m_nIoId = LongAt(*this, eMotoIoId);
    m_strNutz = TextAt(*this, eMotoNutz);
    Advance(*this, m_bEnd);
    return TRUE;
}

CSimSet::CSimSet(CDaoDatabase* pDatabase) : CDaoRecordset(pDatabase)
{
}

BOOL CSimSet::ReadRow()
{
    if (AtEnd(*this, m_bEnd))
        return FALSE;
    m_nBus = LongAt(*this, eSimBus);
    m_strSnr = TextAt(*this, eSimSnr);
    m_strTyp = TextAt(*this, eSimTyp);
    m_strOrt = TextAt(*this, eSimOrt);
    m_strBez = TextAt(*this, eSimBez);
    m_strIoTyp = TextAt(*this, eSimIoTyp);
    m_nNr = LongAt(*this, eSimNr);
    Advance(*this, m_bEnd);
    return TRUE;
}

BOOL CSimSet::Rewind()
{
    // A set without rows is both BOF and EOF, so MoveFirst is only called when there is a row to
    // move to.
    if (!IsOpen() || (IsBOF() && IsEOF()))
        m_bEnd = TRUE;
    else
    {
        MoveFirst();
        m_bEnd = IsEOF();
    }
    return m_bEnd;
}

BOOL CMngr::OpenMotoSet(CMotoSet* pSet, LONG nGrpId, int nMode)
{
    if (!pSet)
        return FALSE;
    std::string strSql =
        "SELECT MelderS.MelderBus,MelderS.MelderSNr,MelderS.MelderTyp,MelderS.MelderDevType,MelderS.MelderOrt,"
        "MelderEA.Bez,MelderEA.Norm,MelderEA.Nr,MelderEA.io_MgId,MelderEA.io_MgCode,MelderS.MelderID,"
        "MelderEA.MelderEAID,MelderEA.EANutz FROM MelderEA,MelderS WHERE MelderEA.Typ = 'A' AND "
        "MelderS.MelderSNr = MelderEA.MelderSnr AND ((MelderS.MelderTyp IN ('Tirl','Rusk') AND MelderEA.Nr = 2) OR "
        "(MelderS.MelderTyp = 'Tirlo' AND MelderEA.Nr IN (1,2)))";
    CDaoParams params;
    // Mode 0 lists only the outputs of group nGrpId and mode 2 only those outside it. Any other
    // mode, such as 1, adds no condition and no parameter, so every motorised output is listed.
    if (nMode == 0 || nMode == 2)
    {
        strSql += nMode == 0 ? " AND MelderEA.io_MgId = ?" : " AND MelderEA.io_MgId <> ?";
        params.Add(COleVariant(nGrpId));
    }
    strSql += " ORDER BY MelderEA.Bez" + c_strNoCase;
    return OpenSet(*pSet, pSet->m_bEnd, strSql, params);
}

BOOL CMngr::OpenSimSet(CSimSet* pSet)
{
    if (!pSet)
        return FALSE;
    // Lists every row type except 'M', and only modules with a bus position above 0.
    return OpenSet(*pSet, pSet->m_bEnd,
                   "SELECT MelderS.MelderBus,MelderS.MelderSNr,MelderS.MelderTyp,MelderS.MelderOrt,MelderEA.Bez,"
                   "MelderEA.Typ,MelderEA.Nr FROM MelderEA,MelderS WHERE MelderEA.Typ <> 'M' AND "
                   "MelderS.MelderSNr = MelderEA.MelderSnr AND MelderS.MelderBus > 0 ORDER BY MelderEA.Bez" +
                       c_strNoCase,
                   {});
}

} // namespace NMldr
