/*
 * Routes commands by id: each CCmdTarget keeps a list of (notification code, id range, handler)
 * entries added by AddEntry, and OnCmdMsg runs the newest matching handler. CCmdUI::DoUpdate asks
 * a target to update a UI item. When no handler called Enable and bDisableIfNoHandler is set, it
 * enables the item only if a CN_COMMAND handler exists. The base CCmdUI only notes that Enable was
 * called, while CCmdUIState keeps the enable state, check and text the handlers set.
 */
#include "platform/base/cmdtarget.h"

void CCmdUI::Enable(BOOL)
{
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int)
{
}

void CCmdUI::SetRadio(BOOL bOn)
{
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(const char*)
{
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    // Items with id 0 or a low word of 0xFFFF are treated as having nothing to update.
    if (!pTarget || m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    // Reset before routing, so only an Enable made in this round counts.
    m_bEnableChanged = FALSE;
    const BOOL bResult = pTarget->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr);
    if (bDisableIfNoHandler && !m_bEnableChanged)
    {
        AFX_CMDHANDLERINFO info;
        // Passing handler info makes OnCmdMsg a lookup: it reports a match without running the
        // handler.
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return bResult;
}

void CCmdUIState::Enable(BOOL bOn)
{
    m_bEnabled = bOn ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
}

void CCmdUIState::SetCheck(int nCheck)
{
    m_nCheck = nCheck;
}

void CCmdUIState::SetText(const char* lpszText)
{
    m_bTextSet = TRUE;
    m_strText = lpszText ? lpszText : "";
}

void CCmdTarget::AddEntry(int nCode, int nFirst, int nLast, std::function<void(UINT, CCmdUI*)> fn)
{
    // Entries are only appended; a later entry for the same code and id hides an earlier one.
    m_cmdMap.push_back({nCode, nFirst, nLast, std::move(fn)});
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    const int id = static_cast<int>(nID);
    // The latest declaration wins: a derived class's handler before its base's.
    for (auto it = m_cmdMap.rbegin(); it != m_cmdMap.rend(); ++it)
    {
        if (it->nCode != nCode || id < it->nFirst || id > it->nLast)
            continue;
        // In lookup mode the matching target is reported and nothing runs.
        if (pHandlerInfo)
        {
            pHandlerInfo->pTarget = this;
            return TRUE;
        }
        auto* pCmdUI = nCode == CN_UPDATE_COMMAND_UI ? static_cast<CCmdUI*>(pExtra) : nullptr;
        if (pCmdUI)
            pCmdUI->m_bContinueRouting = FALSE;
        // The handler may end the object: a copy of it runs.
        const std::function<void(UINT, CCmdUI*)> fn = it->fn;
        fn(nID, pCmdUI);
        // A handler can set m_bContinueRouting back to TRUE to report the command as unhandled;
        // the FALSE then lets the caller route it on.
        if (pCmdUI && pCmdUI->m_bContinueRouting)
            return FALSE;
        return TRUE;
    }
    return FALSE;
}
