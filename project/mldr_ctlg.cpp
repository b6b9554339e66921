// The module catalogue grid and the iteration over all modules.
#include "framework/ctlggrid.h"
#include "framework/values.h"
#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"
#include "project/prop_card.h"

#include <string_view>
#include <vector>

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
const std::string c_szCtlgSelect =
    "SELECT MelderID,MelderSNr,MelderTyp,MelderDevType,MelderOrt,MelderGruppe,MelderNorm,"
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

// A number from 0 with at least nWidth digits, leading zeros, or the empty text.
CString Digits(int nValue, int nWidth, bool bBlank)
{
    if (bBlank)
        return CString();
    char text[16];
    char* p = text + sizeof text;
    unsigned n = static_cast<unsigned>(nValue < 0 ? 0 : nValue);
    do
    {
        *--p = static_cast<char>('0' + n % 10);
        n /= 10;
        --nWidth;
    } while (n != 0 || nWidth > 0);
    return CString(std::string_view(p, static_cast<std::size_t>(text + sizeof text - p)));
}

// A text field of the current row, taken over without a copy.
CString TextAt(CDaoRecordset& rs, int nCol)
{
    COleVariant value = rs.GetFieldValue(nCol);
    return value.vt == VT_BSTR ? std::move(value.bstrVal) : value.ToText();
}

// One module of the catalogue, as read.
struct TCtlgRow
{
    LONG nId = 0;
    CString strSnr, strTyp, strDevType, strOrt, strGruppe;
    int nNorm = 0;
    bool bBenutzt = false;
    int nBus = 0;
    int nVdw = 0;
    int nRegNr = 0;
};

} // namespace

BOOL CMngr::FillCtlg(CGrid* pGrid, const CStringArray* pTypes, const char* pszExtra, const CDaoParams& extraParams)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    std::string strWhere;
    CDaoParams params;
    if (pTypes && !pTypes->IsEmpty())
    {
        strWhere = " WHERE (";
        for (int i = 0; i < pTypes->GetSize(); ++i)
        {
            strWhere += i ? " OR " : "";
            strWhere += "MelderTyp = ?" + c_strNoCase;
            params.Add(pTypes->GetAt(i));
        }
        strWhere += ")";
        if (pszExtra && *pszExtra)
        {
            strWhere += std::string(" AND (") + pszExtra + ")";
            for (const COleVariant& value : extraParams.Values())
                params.Add(value);
        }
    }

    // Serial numbers are digits: the order of the column's index is the order of the program's
    // compare.
    std::vector<TCtlgRow> rows;
    CDaoRecordset& rs = *m_pCtlgSet;
    rs.Open(dbOpenSnapshot, (c_szCtlgSelect + strWhere + " ORDER BY MelderSNr").c_str(), params);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        TCtlgRow& row = rows.emplace_back();
        row.nId = rs.GetFieldValue(eColId).ToLong();
        row.strSnr = TextAt(rs, eColSnr);
        row.strTyp = TextAt(rs, eColTyp);
        row.strDevType = TextAt(rs, eColDevType);
        row.strOrt = TextAt(rs, eColOrt);
        row.strGruppe = TextAt(rs, eColGruppe);
        row.nNorm = rs.GetFieldValue(eColNorm).ToLong();
        row.bBenutzt = rs.GetFieldValue(eColBenutzt).ToBool();
        row.nBus = rs.GetFieldValue(eColBus).ToLong();
        row.nVdw = static_cast<WORD>(rs.GetFieldValue(eColVdw).ToLong());
        row.nRegNr = static_cast<WORD>(rs.GetFieldValue(eColRegNr).ToLong());
    }
    rs.Close();

    // The grid grows to the rows it needs, never shrinks. Its new rows have empty cells, so an
    // empty text need not go there; the serial always goes, so that no row stays marked new.
    const int nModules = static_cast<int>(rows.size());
    const int nOldRows = pAccess->GetRowCount(*pGrid);
    if (nOldRows < nModules + 1)
        pAccess->SetRowCount(*pGrid, nModules + 1);
    const int nCols = pAccess->GetColumnCount(*pGrid);
    const CPropCard::CProt& prot = GetLivePropCard().m_prot;
    const auto cell = [&](int nRow, int nIndex, int nGuiId, const CString& text) {
        if (nIndex < nCols && (nRow < nOldRows || nIndex == 1 || !text.IsEmpty()))
            pAccess->SetCellTextById(*pGrid, nRow, nGuiId, text);
    };
    for (int nRow = 1; nRow <= nModules; ++nRow)
    {
        const TCtlgRow& row = rows[static_cast<std::size_t>(nRow - 1)];
        const int nBus = row.nBus;
        const int nVdw = row.nVdw;
        pAccess->SetRowData(*pGrid, nRow, static_cast<DWORD>(row.nId));
        cell(nRow, 1, eGuiSnr, row.strSnr);
        cell(nRow, 2, eGuiTyp, row.strTyp);
        cell(nRow, 3, eGuiDevType, row.strDevType);
        cell(nRow, 4, eGuiOrt, row.strOrt);
        cell(nRow, 5, eGuiGruppe, row.strGruppe);
        cell(nRow, 6, eGuiNorm, StateToText(row.nNorm));
        cell(nRow, 7, eGuiBenutzt, NLib::CYesNoStr(row.bBenutzt ? 1 : 0));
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
            cell(nRow, 9, eGuiRegNr, Digits(row.nRegNr, 3, row.nRegNr == 0));
        // The device type (BSK or ERK) belongs to the damper modules only.
        if (row.strTyp != "Tirl" && row.strTyp != "Tirlo" && row.strTyp != "Rusk")
            pAccess->SetCellReadOnlyById(*pGrid, nRow, eGuiDevType);
    }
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
