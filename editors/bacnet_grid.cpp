// The BACnet object list in the dialog's grid: the fill, the save, the live alarm marking and
// the event-enable bits set for groups of inputs and outputs.
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "framework/ctlggrid.h"
#include "framework/dbmanager.h"
#include "project/io_find.h"

#include <array>
#include <string>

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

// The input or output row of an identifier.
struct TIo
{
    bool bFound = false;
    CString strSnr;
    int nNr = 0;
    bool bValue = false;
    bool bAlarm = false;
    int nEvent = 0;
    CString strDescr;
};

// The row an object's name finds (NMldr::CIoFinder); none for a name of several rows, which the
// save refuses.
LONG IoIdOf(const CString& strName)
{
    try
    {
        return NMldr::FindIoId(Db(), strName);
    }
    catch (const NMldr::CIoTwinsExcp&)
    {
        return 0;
    }
}

TIo ReadIo(const CString& strName)
{
    TIo io;
    const LONG nIoId = IoIdOf(strName);
    if (nIoId == 0)
        return io;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot,
            "SELECT Bez,Typ,nr,Value,BACAlarmVal,BACEventEnable,BACobjectDesc,MelderSnr FROM MelderEA WHERE "
            "MelderEAID = ?",
            CDaoParams{Long(nIoId)});
    if (rs.IsEOF())
        return io;
    io.bFound = true;
    io.nNr = static_cast<int>(rs.GetFieldValue(2).ToLong());
    io.bValue = rs.GetFieldValue(3).ToBool();
    io.bAlarm = rs.GetFieldValue(4).ToBool();
    io.nEvent = static_cast<int>(rs.GetFieldValue(5).ToLong());
    io.strDescr = rs.GetFieldValue(6).ToText();
    io.strSnr = rs.GetFieldValue(7).ToText();
    return io;
}

CString ModuleType(const CString& strSnr)
{
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderTyp FROM MelderS WHERE MelderSNr = ?", CDaoParams{strSnr});
    return rs.IsEOF() ? CString() : rs.GetFieldValue(0).ToText();
}

CString DefaultDescription(int nType, int nIoNr, const CString& strSnr)
{
    const CString strTyp = ModuleType(strSnr);
    const char* pszFormat = "digital input QMB/%s %s-E%d";
    if (nType == CBACnetMngr::eBinaryOutput)
        pszFormat = "digital output QMB/%s %s-A%d";
    else if (nIoNr == 3 && IsSensorModule(strTyp))
        pszFormat = "current detector QMB/%s %s-E%d";
    CString strText;
    strText.Format(pszFormat, strTyp.GetString(), strSnr.GetString(), nIoNr);
    return strText;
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
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot,
            "SELECT bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description,bac_IONr FROM BACnet_Objekte ORDER BY bac_Id");
    int nRow = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const long nId = rs.GetFieldValue(0).ToLong();
        const int nType = static_cast<int>(rs.GetFieldValue(1).ToLong());
        const CString strName = rs.GetFieldValue(3).ToText();
        NMr::SetCtlgRow(grid, *pGrid, ++nRow, static_cast<DWORD>(nId));
        const bool bIo = nType == eBinaryInput || nType == eBinaryOutput;
        const TIo io = bIo ? ReadIo(strName) : TIo();

        CString strId;
        strId.Format("%03d", static_cast<int>(nId));
        grid.SetCellTextById(*pGrid, nRow, eColId, strId);
        grid.SetCellTextById(*pGrid, nRow, eColObject, ObjectText(nType, rs.GetFieldValue(2).ToLong()));
        const bool bInAlarm = io.bFound && io.bValue == io.bAlarm;
        grid.SetCellBackColorById(*pGrid, nRow, eColId, ObjectColor(nType));
        grid.SetCellBackColorById(*pGrid, nRow, eColObject, bInAlarm ? c_crAlarm : ObjectColor(nType));
        grid.SetCellTextById(*pGrid, nRow, eColName, strName);

        CString strDescr = rs.GetFieldValue(4).ToText();
        if (io.bFound)
        {
            strDescr = io.strDescr;
            if (strDescr.GetLength() < 7)
            {
                strDescr = DefaultDescription(nType, static_cast<int>(rs.GetFieldValue(5).ToLong()), io.strSnr);
                m_bDescrChanged = TRUE;
            }
        }
        grid.SetCellTextById(*pGrid, nRow, eColDescr, strDescr);
        grid.SetCellTextById(*pGrid, nRow, eColAlarm, io.bFound ? (io.bAlarm ? "TRUE" : "FALSE") : "");
        grid.SetCellTextById(*pGrid, nRow, eColEvent, io.bFound ? EventEnableText(io.nEvent) : CString("     "));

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
    m_bDescrChanged = FALSE;
    NMr::ICtlgGrid& grid = *pAccess;
    const int nRows = grid.GetRowCount(*pGrid);
    // All rows or none, and one commit for the whole list.
    CDbTrans trans(g_pDbManager);
    for (int nRow = 1; nRow < nRows; ++nRow)
    {
        const bool bAlarm = grid.GetCellTextById(*pGrid, nRow, eColAlarm) == "TRUE";
        const int nEvent = EventEnableValue(grid.GetCellTextById(*pGrid, nRow, eColEvent));
        const CString strName = grid.GetCellTextById(*pGrid, nRow, eColName);
        const CString strDescr = grid.GetCellTextById(*pGrid, nRow, eColDescr);
        // The row the object's name finds; a name of several rows refuses the whole save.
        if (const LONG nIoId = NMldr::FindIoId(Db(), strName); nIoId != 0)
            Db()->Execute("UPDATE MelderEA SET BACalarmVal = ?, BACeventEnable = ?, BACobjectDesc = ? WHERE "
                          "MelderEAID = ?",
                          CDaoParams{Long(bAlarm ? -1 : 0), Long(nEvent), strDescr, Long(nIoId)});
        // The grid shows the object's name as stored.
        Db()->Execute("UPDATE BACnet_Objekte SET bac_Description = ? WHERE bac_Id = (SELECT bac_Id FROM "
                      "BACnet_Objekte WHERE bac_Name = ? ORDER BY bac_Id LIMIT 1)",
                      CDaoParams{strDescr, strName});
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
    const CString strName = pAccess->GetCellTextById(*pGrid, nRow, eColName);
    const bool bGridAlarm = pAccess->GetCellTextById(*pGrid, nRow, eColAlarm).Find("TRUE") >= 0;
    const LONG nFound = IoIdOf(strName);
    if (nFound == 0)
        return FALSE;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderEAID,Value,BACAlarmVal FROM MelderEA WHERE MelderEAID = ?",
            CDaoParams{Long(nFound)});
    if (rs.IsEOF())
        return FALSE;
    const long nIoId = rs.GetFieldValue(0).ToLong();
    const bool bValue = rs.GetFieldValue(1).ToBool();
    const bool bStored = rs.GetFieldValue(2).ToBool();
    rs.Close();
    if (pbAlarm)
        *pbAlarm = bValue == bGridAlarm ? TRUE : FALSE;
    if (bStored != bGridAlarm)
        Db()->Execute("UPDATE MelderEA SET BACalarmVal = ? WHERE MelderEAID = ?",
                      CDaoParams{Long(bGridAlarm ? -1 : 0), Long(nIoId)});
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
