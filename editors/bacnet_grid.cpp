// The BACnet object list in the dialog's grid: the fill, the save, the live alarm marking and
// the event-enable bits set for groups of inputs and outputs.
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "framework/ctlggrid.h"
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/values.h"

#include <array>
#include <map>
#include <string>
#include <utility>

using namespace NBACnetDb;

namespace
{

const std::array<const char*, 8> c_eventTexts = {"- - -", "O - -", "- F -", "O F -",
                                                 "- - N", "O - N", "- F N", "O F N"};

CString ObjectText(int nType, long nInst)
{
    const char* pszFormat = "?_%03d";
    switch (nType)
    {
    case CBACnetMngr::eBinaryInput:
        pszFormat = "BI_%d";
        break;
    case CBACnetMngr::eBinaryOutput:
        pszFormat = "BO_%d";
        break;
    case CBACnetMngr::eBinaryValue:
        pszFormat = "BV_%d";
        break;
    case CBACnetMngr::eDevice:
        pszFormat = "DV_%d";
        break;
    case CBACnetMngr::eNotificationClass:
        pszFormat = "NC_%d";
        break;
    case 21:
        pszFormat = "LSP_%d";
        break;
    case 22:
        pszFormat = "LSZ_%d";
        break;
    default:
        break;
    }
    CString strText;
    strText.Format(pszFormat, static_cast<int>(nInst));
    return strText;
}

COLORREF ObjectColor(int nType)
{
    if (nType == CBACnetMngr::eBinaryInput)
        return CBACnetMngr::c_crInput;
    if (nType == CBACnetMngr::eBinaryOutput)
        return CBACnetMngr::c_crOutput;
    return CBACnetMngr::c_crOther;
}

bool IsSensorModule(const CString& strTyp)
{
    return strTyp == "Tirl" || strTyp == "Rusk";
}

// The list by record id.
std::map<long, TListed> ListById()
{
    std::map<long, TListed> byId;
    for (TListed& obj : ReadList())
        byId.emplace(obj.nId, std::move(obj));
    return byId;
}

} // namespace

CString CBACnetMngr::EventEnableText(int nValue)
{
    if (nValue < 0 || nValue >= static_cast<int>(c_eventTexts.size()))
        return "     ";
    return c_eventTexts[static_cast<std::size_t>(nValue)];
}

int CBACnetMngr::EventEnableValue(const CString& strText)
{
    for (std::size_t n = 0; n < c_eventTexts.size(); ++n)
        if (strText == c_eventTexts[n])
            return static_cast<int>(n);
    return 0;
}

BOOL CBACnetMngr::OnFillCtlg(CGrid* pGrid)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    NMr::ICtlgGrid& grid = *pAccess;
    const CObjectRows rows = CObjectRows::Read();
    int nRow = 0;
    for (const TListed& obj : ReadList())
    {
        const int nType = obj.nType;
        NMr::SetCtlgRow(grid, *pGrid, ++nRow, static_cast<DWORD>(obj.nId));
        // The row the object stands for, never the one its name finds: a row named like another
        // object would take that object's values.
        const TIoRow* pIo = rows.IoRow(obj);

        CString strId;
        strId.Format("%03d", static_cast<int>(obj.nId));
        grid.SetCellTextById(*pGrid, nRow, eColId, strId);
        grid.SetCellTextById(*pGrid, nRow, eColObject, ObjectText(nType, obj.nInst));
        const bool bInAlarm = pIo && pIo->bValue == pIo->bAlarm;
        grid.SetCellBackColorById(*pGrid, nRow, eColId, ObjectColor(nType));
        grid.SetCellBackColorById(*pGrid, nRow, eColObject, bInAlarm ? c_crAlarm : ObjectColor(nType));
        grid.SetCellTextById(*pGrid, nRow, eColName, obj.strName);

        // The description the unit gets and the EDE file names; a default one of a BI or BO is
        // stored in its row when the dialog closes.
        grid.SetCellTextById(*pGrid, nRow, eColDescr, rows.Description(obj));
        if (pIo && !IsOwnDescription(pIo->strDescr))
            m_bDescrChanged = TRUE;
        grid.SetCellTextById(*pGrid, nRow, eColAlarm, pIo ? (pIo->bAlarm ? "TRUE" : "FALSE") : "");
        grid.SetCellTextById(*pGrid, nRow, eColEvent, pIo ? EventEnableText(pIo->nEvent) : CString("     "));

        COLORREF crValues = CLR_GRID_DEFAULT;
        if (nType == eBinaryValue || nType == eDevice || nType == eNotificationClass)
            crValues = c_crOther;
        grid.SetCellBackColorById(*pGrid, nRow, eColAlarm, nType == eBinaryOutput ? c_crOutput : crValues);
        grid.SetCellBackColorById(*pGrid, nRow, eColEvent, crValues);
    }
    // Rows beyond a list that got shorter go: they would be saved back over it.
    grid.SetRowCount(*pGrid, nRow + 1);
    return TRUE;
}

BOOL CBACnetMngr::SaveGrid(CGrid* pGrid)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    NMr::ICtlgGrid& grid = *pAccess;
    const int nRows = grid.GetRowCount(*pGrid);
    const std::map<long, TListed> list = ListById();
    const CObjectRows rows = CObjectRows::Read();
    // A description that the grid shows otherwise than the rows give it was typed (or pasted):
    // one the unit could not take refuses the whole save.
    for (int nRow = 1; nRow < nRows; ++nRow)
    {
        const auto it = list.find(static_cast<long>(grid.GetRowData(*pGrid, nRow)));
        if (it == list.end())
            continue;
        const CString strDescr = grid.GetCellTextById(*pGrid, nRow, eColDescr);
        if (strDescr == rows.Description(it->second))
            continue;
        if (const CString strRefusal = NLib::Cp1252Refusal(strDescr); !strRefusal.IsEmpty())
            throw NLib::CExcp(ObjectText(it->second.nType, it->second.nInst) + " \"" + it->second.strName +
                              "\": " + strRefusal);
    }
    m_bDescrChanged = FALSE;
    // All rows or none, and one commit for the whole list.
    CDbTrans trans(g_pDbManager);
    for (int nRow = 1; nRow < nRows; ++nRow)
    {
        // Each row by its own object: the "ID" column is not read back, nor is the name used.
        const auto it = list.find(static_cast<long>(grid.GetRowData(*pGrid, nRow)));
        if (it == list.end())
            continue;
        const TListed& obj = it->second;
        const bool bAlarm = grid.GetCellTextById(*pGrid, nRow, eColAlarm) == "TRUE";
        const int nEvent = EventEnableValue(grid.GetCellTextById(*pGrid, nRow, eColEvent));
        const CString strDescr = grid.GetCellTextById(*pGrid, nRow, eColDescr);
        if (const TIoRow* pIo = rows.IoRow(obj))
            Db()->Execute("UPDATE MelderEA SET BACalarmVal = ?, BACeventEnable = ?, BACobjectDesc = ? WHERE "
                          "MelderEAID = ?",
                          CDaoParams{Long(bAlarm ? -1 : 0), Long(nEvent), strDescr, Long(pIo->nId)});
        // A marker's BV shows no alarm value nor event bits: its marker takes the description.
        else if (const TMarkerValue* pMarker = rows.Marker(obj))
            Db()->Execute("UPDATE MelderEA SET BACobjectDesc = ? WHERE MelderEAID = ?",
                          CDaoParams{strDescr, Long(pMarker->nId)});
        Db()->Execute("UPDATE BACnet_Objekte SET bac_Description = ? WHERE bac_Id = ?",
                      CDaoParams{strDescr, Long(obj.nId)});
    }
    trans.Commit();
    return TRUE;
}

BOOL CBACnetMngr::UpdateLiveRow(CGrid* pGrid, int nRow, BOOL* pbAlarm)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess || nRow < 1 || nRow >= pAccess->GetRowCount(*pGrid))
        return FALSE;
    const CString strObject = pAccess->GetCellTextById(*pGrid, nRow, eColObject);
    if (strObject.Find("BI_") < 0 && strObject.Find("BO_") < 0)
        return FALSE;
    const bool bGridAlarm = pAccess->GetCellTextById(*pGrid, nRow, eColAlarm).Find("TRUE") >= 0;
    TIoRow io;
    if (!ReadIoRowOfObject(static_cast<long>(pAccess->GetRowData(*pGrid, nRow)), io))
        return FALSE;
    if (pbAlarm)
        *pbAlarm = io.bValue == bGridAlarm ? TRUE : FALSE;
    if (io.bAlarm != bGridAlarm)
        Db()->Execute("UPDATE MelderEA SET BACalarmVal = ? WHERE MelderEAID = ?",
                      CDaoParams{Long(bGridAlarm ? -1 : 0), Long(io.nId)});
    return TRUE;
}

int CBACnetMngr::SetEventBits(int nBits, int nScopes)
{
    const bool bInputs = (nScopes & eScopeInputs) != 0;
    const bool bOutputs = (nScopes & eScopeOutputs) != 0;
    const bool bSensors = !bInputs && !bOutputs && (nScopes & eScopeSensors) != 0;
    const char* pszWhere = " Typ = 'X'";
    if (bInputs && bOutputs)
        pszWhere = " Typ = 'E' OR MelderEA.Typ = 'A'";
    else if (bInputs)
        pszWhere = " Typ = 'E'";
    else if (bOutputs)
        pszWhere = " Typ = 'A'";
    else if (bSensors)
        pszWhere = " Typ = 'E' AND nr = 3";
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, CString("SELECT MelderEAID,MelderSnr FROM MelderEA WHERE") + pszWhere);
    int nSelected = 0;
    // One transaction: the bits of every row or of none.
    CDbTrans trans(g_pDbManager);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        ++nSelected;
        if (bSensors)
        {
            CDaoRecordset mod(Db());
            mod.Open(dbOpenSnapshot, "SELECT MelderTyp,MelderBus FROM MelderS WHERE MelderSNr = ?",
                     CDaoParams{rs.GetFieldValue(1).ToText()});
            if (mod.IsEOF() || !IsSensorModule(mod.GetFieldValue(0).ToText()) || mod.GetFieldValue(1).ToLong() <= 0)
                continue;
        }
        Db()->Execute("UPDATE MelderEA SET BACeventEnable = ? WHERE MelderEAID = ?",
                      CDaoParams{Long(nBits), Long(rs.GetFieldValue(0).ToLong())});
    }
    trans.Commit();
    return nSelected;
}
