// The module catalogue grid and the iteration over all modules.
#include "framework/ctlggrid.h"
#include "framework/values.h"
#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"
#include "project/prop_card.h"

namespace NMldr
{

using namespace NSql;

namespace
{

// The catalogue's columns, in the order the fill reads them.
enum ECtlgCol
{
    eColId,
    eColSnr,
    eColTyp,
    eColDevType,
    eColOrt,
    eColGruppe,
    eColNorm,
    eColBenutzt,
    eColBus,
    eColVdw,
    eColRegNr,
};
const char c_szCtlgSelect[] = "SELECT MelderID,MelderSNr,MelderTyp,MelderDevType,MelderOrt,MelderGruppe,MelderNorm,"
                              "MelderBenutzt,MelderBus,MelderVdw,MelderRegNr FROM MelderS";

// The GUI-IDs of the catalogue grid.
enum ECtlgGuiId
{
    eGuiSnr = 1,
    eGuiTyp = 2,
    eGuiDevType = 3,
    eGuiOrt = 4,
    eGuiGruppe = 5,
    eGuiNorm = 6,
    eGuiBenutzt = 7,
    eGuiBus = 8,
    eGuiSpsDb = 9,
    eGuiErwDb = 10,
    eGuiSpsDw = 11,
    eGuiRegNr = 12,
};

// A number with leading zeros, or the empty text.
NLib::CStr Digits(int nValue, int nWidth, bool bBlank)
{
    NLib::CStr text;
    if (!bBlank)
        text.Format("%0*d", nWidth, nValue);
    return text;
}

} // namespace

BOOL CMngr::FillCtlg(CGrid* pGrid, const CStringArray* pTypes, const char* pszExtra, const CDaoParams& extraParams)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    std::string strSql = c_szCtlgSelect;
    CDaoParams params;
    if (pTypes && !pTypes->IsEmpty())
    {
        strSql += " WHERE (";
        for (int i = 0; i < pTypes->GetSize(); ++i)
        {
            strSql += i ? " OR " : "";
            strSql += "MelderTyp = ?" + c_strNoCase;
            params.Add(pTypes->GetAt(i));
        }
        strSql += ")";
        if (pszExtra && *pszExtra)
        {
            strSql += std::string(" AND (") + pszExtra + ")";
            for (const COleVariant& value : extraParams.Values())
                params.Add(value);
        }
    }
    strSql += " ORDER BY MelderSNr" + c_strNoCase;

    CDaoRecordset& rs = *m_pCtlgSet;
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    const int nCols = pAccess->GetColumnCount(*pGrid);
    const CPropCard::CProt& prot = GetLivePropCard().m_prot;
    const auto cell = [&](int nRow, int nIndex, int nGuiId, const NLib::CStr& text) {
        if (nIndex < nCols)
            pAccess->SetCellStrById(*pGrid, nRow, nGuiId, text);
    };
    int nRow = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        ++nRow;
        if (pAccess->GetRowCount(*pGrid) < nRow + 1)
            pAccess->SetRowCount(*pGrid, nRow + 1);
        const CString strTyp = rs.GetFieldValue(eColTyp).ToText();
        const int nBus = rs.GetFieldValue(eColBus).ToLong();
        const int nVdw = static_cast<WORD>(rs.GetFieldValue(eColVdw).ToLong());
        pAccess->SetRowData(*pGrid, nRow, static_cast<DWORD>(rs.GetFieldValue(eColId).ToLong()));
        cell(nRow, 1, eGuiSnr, rs.GetFieldValue(eColSnr).ToText());
        cell(nRow, 2, eGuiTyp, strTyp);
        cell(nRow, 3, eGuiDevType, rs.GetFieldValue(eColDevType).ToText());
        cell(nRow, 4, eGuiOrt, rs.GetFieldValue(eColOrt).ToText());
        cell(nRow, 5, eGuiGruppe, rs.GetFieldValue(eColGruppe).ToText());
        cell(nRow, 6, eGuiNorm, StateToText(rs.GetFieldValue(eColNorm).ToLong()));
        cell(nRow, 7, eGuiBenutzt, NLib::CYesNoStr(rs.GetFieldValue(eColBenutzt).ToBool() ? 1 : 0));
        cell(nRow, 8, eGuiBus, Digits(nBus, 3, nBus == 0));
        if (prot.Is3964R())
        {
            const int nDb = VdwToSpsDb(nVdw);
            const int nErwDb = VdwToErwDb(nVdw);
            const int nDw = VdwToSpsDw(nVdw);
            cell(nRow, 9, eGuiSpsDb, Digits(nDb, 2, nDb == 0));
            cell(nRow, 10, eGuiErwDb, Digits(nErwDb, 2, nErwDb == 0));
            cell(nRow, 10, eGuiSpsDw, Digits(nDw, 3, nDw == 0 && nBus == 0));
        }
        else if (prot.IsModbus())
        {
            const int nRegNr = static_cast<WORD>(rs.GetFieldValue(eColRegNr).ToLong());
            cell(nRow, 9, eGuiRegNr, Digits(nRegNr, 3, nRegNr == 0));
        }
        const int nTyp = CTyp::CodeFromName(strTyp);
        if (nTyp != eTypTirl && nTyp != eTypTirlo && nTyp != eTypRusk)
            pAccess->SetCellReadOnlyById(*pGrid, nRow, eGuiDevType);
    }
    rs.Close();
    return TRUE;
}

BOOL CMngr::FirstCardFromBus(CCard& card, int nFirstBus)
{
    return FirstCard("SELECT MelderID FROM MelderS WHERE MelderBus >= ? ORDER BY MelderBus, MelderID",
                     {COleVariant(static_cast<LONG>(nFirstBus))}, card, true);
}

BOOL CMngr::FirstCardByVdw(CCard& card)
{
    return FirstCard("SELECT MelderID FROM MelderS ORDER BY MelderVdw, MelderID", {}, card, false);
}

BOOL CMngr::FirstCardByRegNr(CCard& card)
{
    return FirstCard("SELECT MelderID FROM MelderS ORDER BY MelderRegNr, MelderID", {}, card, false);
}

BOOL CMngr::FirstCard(const std::string& strSql, const CDaoParams& params, CCard& card, bool bCount)
{
    m_pCtlgSet->Close();
    m_pIoSet->Close();
    m_pCtlgSet->Open(dbOpenSnapshot, strSql.c_str(), params);
    if (m_pCtlgSet->IsEOF())
    {
        m_pCtlgSet->Close();
        return FALSE;
    }
    if (bCount)
        m_nMldrCount = static_cast<int>(m_pCtlgSet->GetRecordCount());
    const BOOL bOk = TakeCtlgRow(card);
    OnCloseCard();
    return bOk;
}

BOOL CMngr::NextCard(CCard& card)
{
    if (!m_pCtlgSet->IsOpen())
        return FALSE;
    // A module deleted since the iteration began is passed over.
    while (true)
    {
        m_pCtlgSet->MoveNext();
        if (m_pCtlgSet->IsEOF())
        {
            m_pCtlgSet->Close();
            m_pIoSet->Close();
            return FALSE;
        }
        if (TakeCtlgRow(card))
            return TRUE;
    }
}

// Makes the module of the catalogue's current row the current card and copies it.
BOOL CMngr::TakeCtlgRow(CCard& card)
{
    OnCloseCard();
    if (!OnTakeCard(m_pCtlgSet->GetFieldValue(0).ToLong()))
        return FALSE;
    card = m_card;
    return TRUE;
}

} // namespace NMldr
