// The links of one kind of a group in evaluation order, checked as the logic links are, and
// written as link text.
#include "framework/excp.h"
#include "framework/files.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_text.h"
#include "maintenance/wrtn_grp_vk_mngr.h"

#include <algorithm>

BOOL CWrtnGrpVkMngr::LoadLinks(std::vector<CWrtnGrpVkCard>& cards, std::vector<CVk>& unplaced, int nKind, int nGroupId,
                               const CPropCard& settings)
{
    // Both lists are emptied first, so an early return or exception leaves no earlier content in
    // them.
    cards.clear();
    unplaced.clear();
    std::vector<CWrtnGrpVkCard> links;
    bool bAny = false;
    CWrtnGrpVkCard card;
    for (BOOL b = ReadFirstLink(card, nKind, nGroupId); b; b = ReadNextLink(card))
    {
        bAny = true;
        // A link without outputs drives nothing; the others of the kind still count.
        if (!card.m_outs.empty())
            links.push_back(card);
    }
    // When every link of the kind lacks outputs, the result is empty and successful; with no links
    // at all, the ordering below still runs on an empty list.
    if (bAny && links.empty())
        return TRUE;
    // Only enabled links' outputs count as set for the marker check.
    std::vector<CString> outputs;
    for (const CWrtnGrpVkCard& link : links)
        if (!link.m_bDisabled)
            for (const CWrtnGrpVkCard::COut& out : link.m_outs)
                outputs.push_back(out.m_strName);
    CVrknIoData io;
    for (const CWrtnGrpVkCard& link : links)
        if (!link.m_bDisabled)
            if (const CString strMarker = FindUnsetMarker(link, outputs, io); !strMarker.IsEmpty())
                throw NLib::CExcp(UnsetMarkerText(link.m_strName, strMarker));

    std::vector<CVrknCard> all;
    for (const CWrtnGrpVkCard& link : links)
        all.push_back(link.AsLink());
    std::vector<CVrknCard> ordered;
    // Whatever the ordering placed is copied into cards even when bResult is false, so callers get
    // the placed links alongside unplaced.
    const BOOL bResult = CVrknMngr::OrderCards(all, ordered, unplaced, settings);
    for (const CVrknCard& link : ordered)
    {
        // Matched by id; an ordered card with no group link of that id becomes the rest record
        // below.
        auto it = std::find_if(links.begin(), links.end(),
                               [&link](const CWrtnGrpVkCard& l) { return l.m_nId == link.m_nId; });
        if (it != links.end())
        {
            cards.push_back(*it);
            continue;
        }
        // The "Rest" record of the outputs that no logic link drives.
        CWrtnGrpVkCard rest;
        rest.m_nId = link.m_nId;
        rest.m_strName = link.m_strName;
        for (const CVrknCard::COut& out : link.m_outs)
            rest.m_outs.emplace_back(out.m_strName, out.m_bNot);
        rest.m_condition = link.m_condition;
        cards.push_back(rest);
    }
    return bResult;
}

BOOL CWrtnGrpVkMngr::MakeLinkText(const CString& strPath, int nKind, int nGroupId, const CPropCard& settings)
{
    std::vector<CWrtnGrpVkCard> cards;
    std::vector<CVk> unplaced;
    if (!LoadLinks(cards, unplaced, nKind, nGroupId, settings))
        throw NLib::CExcp(CVrknMngr::GetUnplacedText(unplaced));
    CVrknIoData io;
    CStringArray lines;
    auto write = [&strPath, &lines] { NVrknText::WriteLines(strPath, lines); };
    try
    {
        for (CWrtnGrpVkCard& card : cards)
        {
            // The text holds what the run evaluates.
            card.CompleteCondition();
            CPostfixExpression postfix;
            try
            {
                postfix = card.GetPostfix();
            }
            catch (const NLib::CExcp& e)
            {
                // A conversion error gets the link's name appended, so the user sees which link
                // failed.
                throw NLib::CExcp(e.GetText() + "\nVerknüpfung : " + card.m_strName);
            }
            NVrknText::AppendBlock(lines, card.m_nOrder, card.m_strName, card.m_nDelay, postfix, io);
        }
    }
    catch (...)
    {
        // What was written before the fault stays in the file.
        write();
        throw;
    }
    write();
    return TRUE;
}

CWrtnGrpVkMngr::CExportFiles CWrtnGrpVkMngr::GetExportFiles(const CString& strPath)
{
    const NLib::CStr path(strPath);
    const NLib::CStr name = NLib::GetFileName(path);
    // The folder with its separator, so that a file in the root or without folder stays there.
    const NLib::CStr dir = path.Left(path.GetLength() - name.GetLength());
    const NLib::CStr title = NLib::GetFileTitle(path);
    const NLib::CStr ext = NLib::GetFileExt(path);
    auto beside = [&](const char* pszSuffix) {
        NLib::CStr file = title + pszSuffix;
        if (!ext.IsEmpty())
            file += "." + ext;
        return NLib::JoinPath(dir, file).ToCString();
    };
    // E.g. exp/links.txt yields exp/links_Preparation.txt, exp/links_Condition.txt, and
    // exp/links.txt itself for the link kind.
    return {beside("_Preparation"), beside("_Condition"), strPath};
}

CStringArray CWrtnGrpVkMngr::GetExistingExportFiles(const CString& strPath)
{
    const CExportFiles files = GetExportFiles(strPath);
    CStringArray existing;
    for (const CString& strFile : {files.strPrep, files.strCond, files.strLink})
        if (NLib::FileExists(NLib::CStr(strFile)))
            existing.Add(strFile);
    return existing;
}

BOOL CWrtnGrpVkMngr::ExportGroupLinks(const CString& strPath, int nGroupId, const CPropCard& settings)
{
    const CExportFiles files = GetExportFiles(strPath);
    // Each call throws on failure, so an error in one kind leaves the later kinds' files unwritten
    // while those already written stay.
    MakeLinkText(files.strPrep, eWgvKindPrep, nGroupId, settings);
    MakeLinkText(files.strCond, eWgvKindCond, nGroupId, settings);
    MakeLinkText(files.strLink, eWgvKindLink, nGroupId, settings);
    return TRUE;
}
