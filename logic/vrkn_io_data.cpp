#include "logic/vrkn_io_data.h"

#include "framework/dbmanager.h"
#include "platform/db/dao.h"

#include <string>
#include <vector>

namespace
{

const std::string c_strNoCase = std::string(" COLLATE ") + dbCollateNoCase;

CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

COleVariant Long(int n)
{
    return COleVariant(static_cast<LONG>(n));
}

} // namespace

BOOL CVrknIoData::ReadIoByName(const CString& strName, CRow& row)
{
    auto [it, bNew] = m_rows.try_emplace(strName.Str());
    CFound& found = it->second;
    if (bNew)
    {
        CDaoRecordset rs(Database());
        rs.Open(dbOpenSnapshot, ("SELECT MelderSnr,Typ,Nr,EABenutzt FROM MelderEA WHERE Bez = ?" + c_strNoCase).c_str(),
                CDaoParams{strName});
        found.bFound = !rs.IsEOF();
        if (found.bFound)
        {
            found.row.strSnr = rs.GetFieldValue(0).ToText();
            found.row.strTyp = rs.GetFieldValue(1).ToText();
            found.row.nNr = rs.GetFieldValue(2).ToLong();
            found.row.bUsed = rs.GetFieldValue(3).ToBool() ? TRUE : FALSE;
        }
    }
    if (found.bFound)
        row = found.row;
    return found.bFound;
}

BOOL CVrknIoData::GetBusBySnr(const CString& strSnr, int& nBus)
{
    auto [it, bNew] = m_buses.try_emplace(strSnr.Str(), -1);
    if (bNew)
    {
        CDaoRecordset rs(Database());
        rs.Open(dbOpenSnapshot, ("SELECT MelderBus FROM MelderS WHERE MelderSNr = ?" + c_strNoCase).c_str(),
                CDaoParams{strSnr});
        if (!rs.IsEOF())
            it->second = rs.GetFieldValue(0).ToLong() & 0xFFFF;
    }
    if (it->second < 0)
        return FALSE;
    nBus = it->second;
    return TRUE;
}

BOOL CVrknIoData::GetIoPosition(const CString& strName, NVkPrg::CIoPos& pos)
{
    CRow row;
    if (!ReadIoByName(strName, row))
        return FALSE;
    NVkPrg::CIoPos found;
    found.cKind = row.strTyp.IsEmpty() ? 0 : static_cast<char>(row.strTyp.Str()[0]);
    found.nNr = row.nNr;
    if ((found.cKind == 'E' || found.cKind == 'A') && !GetBusBySnr(row.strSnr, found.nBus))
        return FALSE;
    pos = found;
    return TRUE;
}

BOOL CVrknIoData::GetIoNameByBus(int nBus, char cKind, int nNr, CString& strName)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot,
            ("SELECT MelderEA.Bez FROM MelderEA,MelderS WHERE MelderS.MelderBus = ? AND MelderEA.Typ = ?" +
             c_strNoCase + " AND MelderEA.Nr = ? AND MelderS.MelderSNr = MelderEA.MelderSnr" + c_strNoCase)
                .c_str(),
            CDaoParams{Long(nBus), CString(cKind), Long(nNr)});
    if (rs.IsEOF())
        return FALSE;
    strName = rs.GetFieldValue(0).ToText();
    return TRUE;
}

void CVrknIoData::GetUnlinkedOutputNames(CStringArray& names)
{
    names.RemoveAll();
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot,
            ("SELECT Bez FROM MelderEA WHERE Typ <> ?" + c_strNoCase +
             " AND NOT EXISTS (SELECT * FROM vkoF_VrknAusg WHERE vko_OutKn = Bez" + c_strNoCase + ") ORDER BY Bez" +
             c_strNoCase)
                .c_str(),
            CDaoParams{CString("E")});
    for (; !rs.IsEOF(); rs.MoveNext())
        names.Add(rs.GetFieldValue(0).ToText());
}

void CVrknIoData::RenumberMarkers()
{
    std::vector<LONG> ids;
    {
        CDaoRecordset rs(Database());
        rs.Open(dbOpenSnapshot, "SELECT MelderEAID FROM MelderEA WHERE Typ = ? ORDER BY Nr, MelderEAID",
                CDaoParams{CString("M")});
        for (; !rs.IsEOF(); rs.MoveNext())
            ids.push_back(rs.GetFieldValue(0).ToLong());
    }
    CDbTrans trans(g_pDbManager);
    for (std::size_t i = 0; i < ids.size(); ++i)
        Database()->Execute("UPDATE MelderEA SET Nr = ? WHERE MelderEAID = ?",
                            CDaoParams{Long(static_cast<int>(i + 1)), COleVariant(ids[i])});
    trans.Commit();
}

BOOL CVrknIoData::GetMarkerNameByNr(int nNr, CString& strName)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, "SELECT Bez FROM MelderEA WHERE Typ = ? AND Nr = ?",
            CDaoParams{CString("M"), Long(nNr & 0xFFFF)});
    if (rs.IsEOF())
        return FALSE;
    const CString strFound = rs.GetFieldValue(0).ToText();
    rs.MoveNext();
    if (!rs.IsEOF())
        return FALSE;
    strName = strFound;
    return TRUE;
}
