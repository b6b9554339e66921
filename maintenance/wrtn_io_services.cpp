/*
 * Extends the logic-link identifier services with the maintenance groups' links. Usage questions
 * ask the base class first and then GetGroupLinkUsers. That method matches the identifier against
 * stored group-link outputs and operands and maps the matching link ids to names through their
 * groups. RenameIos refuses a rename that touches a damper the current run tests, renames in both
 * link sets' tables, and only then renames in the positions of runs not yet executed.
 */
#include "maintenance/wrtn_io_services.h"

#include "framework/excp.h"
#include "logic/symbol.h"
#include "logic/vrkn_rename.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_db.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/db/sqlite_util.h"
#include "project/io_find.h"
#include "project/io_rename.h"

#include <algorithm>
#include <unordered_set>

namespace
{

// The group links' tables ("wgvF_Vrkn" holds their names and kinds, which name no identifier).
constexpr NVrknRename::TTables c_grpTables{"wgvoF_VrknAusg", "wgvo_OutKn", "wgvo_VkId", "wgvsF_VrknStack", "wgvs_ItTyp",
                                           "wgvs_ItVal",     "wgvs_VkId",  "wgvF_Vrkn", "wgv_Id",          "wgv_Kn"};

} // namespace

BOOL CWrtnIoServices::IsUsed(const CString& strIo, CString& strLinkName)
{
    if (CVrknIoServices::IsUsed(strIo, strLinkName))
        return TRUE;
    const std::vector<CString> groupLinks = GetGroupLinkUsers(strIo);
    if (groupLinks.empty())
        return FALSE;
    // Only the first group link is reported, in the order GetGroupLinkUsers sorts them.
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
    // The group links whose outputs or operands name the row of the identifier (as the group
    // programs find it), or it among others.
    std::vector<CString> users;
    const NMldr::CIoNamesOf row(NWrtnDb::Database(), strIo);
    // An identifier with no row has no users.
    if (row.Identifier().IsEmpty())
        return users;
    std::unordered_set<LONG> links;
    CDaoRecordset rs(NWrtnDb::Database());
    // The SQL only narrows candidates by name; row.Means decides each one, and the set keeps a
    // link met twice only once. The parameters follow the placeholders: identifier, operand item
    // type, identifier.
    rs.Open(dbOpenSnapshot,
            ("SELECT wgvo_VkId,wgvo_OutKn FROM wgvoF_VrknAusg WHERE " + NMldr::IoNameClashSql("wgvo_OutKn") +
             " UNION ALL SELECT wgvs_VkId,wgvs_ItVal FROM wgvsF_VrknStack WHERE wgvs_ItTyp = ? AND " +
             NMldr::IoNameClashSql("wgvs_ItVal"))
                .c_str(),
            CDaoParams{row.Identifier(), NWrtnDb::Long(eSymOperand), row.Identifier()});
    for (; !rs.IsEOF(); rs.MoveNext())
        if (row.Means(rs.GetFieldValue(1).ToText()))
            links.insert(rs.GetFieldValue(0).ToLong());
    rs.Close();
    if (links.empty())
        return users;
    // The join drops links whose group is gone; rows come by group name, then link name, then id.
    rs.Open(dbOpenSnapshot, "SELECT wgv_Id,wgv_Kn,wg_Kn FROM wgvF_Vrkn JOIN wgF_WrtnGrp ON wg_Id = wgv_MdId ORDER BY "
                            "wg_Kn COLLATE TVX_NOCASE, wgv_Kn COLLATE TVX_NOCASE, wgv_Id");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        if (!links.count(rs.GetFieldValue(0).ToLong()))
            continue;
        CString strName;
        strName.Format("%s (Wartungsgruppe %s)", rs.GetFieldValue(1).ToText().GetString(),
                       rs.GetFieldValue(2).ToText().GetString());
        users.push_back(strName);
    }
    return users;
}

CString CWrtnIoServices::RenameIos(const NMldr::TIoRenames& renames)
{
    NVrknRename::CRenamer renamer(renames);
    // The run that executes stores its positions under the names it started with: a damper it
    // tests keeps its name until the run is over.
    if (g_pWrtnMngr && g_pWrtnMngr->GetRunState() != eWrtnIdle)
        for (const CWrtnCard::CPos& pos : g_pWrtnMngr->GetRunCard().m_arrPos)
        {
            if (!renamer.Touches(pos.m_strKlappe))
                continue;
            CString strText;
            strText.Format("Die Klappe \"%s\" wird gerade im Wartungslauf \"%s\" geprüft. Ihre Kennung kann "
                           "erst geändert werden, wenn der Lauf beendet ist.",
                           pos.m_strKlappe.GetString(), g_pWrtnMngr->GetRunCard().m_strName.GetString());
            throw NLib::CExcp(strText);
        }
    const CString strJoined = renamer.Links({&NVrknRename::c_vrknTables, &c_grpTables});
    // Run positions are renamed only when Links returns an empty string; otherwise that string
    // goes back to the caller and the runs keep their names.
    if (strJoined.IsEmpty())
        renamer.Column("Wartungspos", "Klappe", "WrtnCid IN (SELECT Cid FROM Wartung WHERE Status = ? OR Status = ?)",
                       CDaoParams{NWrtnDb::Long(eWrtnStatusNew), NWrtnDb::Long(eWrtnStatusAborted)});
    return strJoined;
}
