#include "maintenance/wrtn_io_services.h"

#include "framework/excp.h"
#include "logic/symbol.h"
#include "logic/vrkn_rename.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_db.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/db/sqlite_util.h"
#include "project/io_rename.h"

#include <algorithm>

namespace
{

// The group links' tables ("wgvF_Vrkn" holds their names and kinds, which name no identifier).
constexpr NVrknRename::TTables c_grpTables{"wgvoF_VrknAusg", "wgvo_OutKn", "wgvsF_VrknStack", "wgvs_ItTyp",
                                           "wgvs_ItVal"};

} // namespace

BOOL CWrtnIoServices::IsUsed(const CString& strIo, CString& strLinkName)
{
    if (CVrknIoServices::IsUsed(strIo, strLinkName))
        return TRUE;
    const std::vector<CString> groupLinks = GetGroupLinkUsers(strIo);
    if (groupLinks.empty())
        return FALSE;
    strLinkName = groupLinks.front();
    return TRUE;
}

std::vector<CString> CWrtnIoServices::GetUsers(const CString& strIo)
{
    std::vector<CString> users = CVrknIoServices::GetUsers(strIo);
    const std::vector<CString> groupLinks = GetGroupLinkUsers(strIo);
    users.insert(users.end(), groupLinks.begin(), groupLinks.end());
    return users;
}

std::vector<CString> CWrtnIoServices::GetGroupLinkUsers(const CString& strIo)
{
    std::vector<CString> users;
    const CString strBez = NMldr::IoName(strIo);
    if (strBez.IsEmpty())
        return users;
    CDaoRecordset rs(NWrtnDb::Database());
    const std::string strSql =
        "SELECT wgv_Kn,wg_Kn FROM wgvF_Vrkn JOIN wgF_WrtnGrp ON wg_Id = wgv_MdId WHERE wgv_Id IN (SELECT wgvo_VkId "
        "FROM wgvoF_VrknAusg WHERE " +
        NMldr::IoNameIsSql("wgvo_OutKn") +
        ") OR wgv_Id IN (SELECT wgvs_VkId FROM wgvsF_VrknStack WHERE wgvs_ItTyp = ? AND " +
        NMldr::IoNameIsSql("wgvs_ItVal") + ") ORDER BY wg_Kn COLLATE TVX_NOCASE, wgv_Kn COLLATE TVX_NOCASE, wgv_Id";
    rs.Open(dbOpenSnapshot, strSql.c_str(), CDaoParams{strBez, NWrtnDb::Long(eSymOperand), strBez});
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        CString strName;
        strName.Format("%s (Wartungsgruppe %s)", rs.GetFieldValue(0).ToText().GetString(),
                       rs.GetFieldValue(1).ToText().GetString());
        users.push_back(strName);
    }
    return users;
}

CString CWrtnIoServices::RenameIos(const NMldr::TIoRenames& renames)
{
    // The run that executes stores its positions under the names it started with: a damper it
    // tests keeps its name until the run is over.
    if (g_pWrtnMngr && g_pWrtnMngr->GetRunState() != eWrtnIdle)
        for (const auto& [strOld, strNew] : renames)
        {
            const std::vector<CWrtnCard::CPos>& positions = g_pWrtnMngr->GetRunCard().m_arrPos;
            if (strOld.IsEmpty() || std::none_of(positions.begin(), positions.end(), [&](const CWrtnCard::CPos& pos) {
                    return NMldr::IoNameKey(pos.m_strKlappe) == NMldr::IoNameKey(strOld);
                }))
                continue;
            CString strText;
            strText.Format("Die Klappe \"%s\" wird gerade im Wartungslauf \"%s\" geprüft. Ihre Kennung kann "
                           "erst geändert werden, wenn der Lauf beendet ist.",
                           strOld.GetString(), g_pWrtnMngr->GetRunCard().m_strName.GetString());
            throw NLib::CExcp(strText);
        }
    const CString strJoined = NVrknRename::RenameIos({&NVrknRename::c_vrknTables, &c_grpTables}, renames);
    if (strJoined.IsEmpty())
        NVrknRename::RenameColumn(
            "Wartungspos", "Klappe", "WrtnCid IN (SELECT Cid FROM Wartung WHERE Status = ? OR Status = ?)",
            CDaoParams{NWrtnDb::Long(eWrtnStatusNew), NWrtnDb::Long(eWrtnStatusAborted)}, renames);
    return strJoined;
}
