/*
 * Keeps the column descriptors in order, with a vector of their GUI-IDs kept beside them, so a
 * lookup by ID scans plain ints and the position found indexes both vectors. Descriptors and their
 * choice lists are owned through unique_ptr. Add takes ownership of the raw pointer at once, so a
 * refused descriptor is freed on return.
 */
#include "controls/grid_columns.h"

#include "platform/base/msgbox.h"

#include <algorithm>

CGridColumnDesc::CGridColumnDesc(int nGuiId, const char* title, int nMaxEdit, int nWidth, UINT nFlags,
                                 CStringArray* pChoices)
    : m_nFlags(nFlags), m_nGuiId(nGuiId), m_strTitle(title), m_nMaxEdit(nMaxEdit), m_nWidth(nWidth)
{
    std::unique_ptr<CStringArray> choices(pChoices);
    if (nFlags & GRIDCOL_CHOICES)
        m_pChoices = choices ? std::move(choices) : std::make_unique<CStringArray>();
}

bool CGridColumnSet::Add(CGridColumnDesc* pDesc)
{
    std::unique_ptr<CGridColumnDesc> desc(pDesc);
    if (!desc)
        return false;
    int nIndex = 0;
    if (FindById(desc->m_nGuiId, nIndex))
    {
        NPlat::MessageBox(nullptr, "System", "The same GUI-ID as before.", MB_OK);
        return false;
    }
    // Both vectors grow together, so entry n of m_ids is always the ID of column n; RemoveAll
    // clears both for the same reason.
    m_ids.push_back(desc->m_nGuiId);
    m_cols.push_back(std::move(desc));
    return true;
}

CGridColumnDesc* CGridColumnSet::GetAt(int nIndex) const
{
    // An index outside 0..GetCount()-1, such as -1, yields null, which GetIdAt, HasChoicesAt and
    // GetChoicesAt turn into 0, false and null.
    return nIndex >= 0 && nIndex < GetCount() ? m_cols[static_cast<std::size_t>(nIndex)].get() : nullptr;
}

int CGridColumnSet::GetIdAt(int nIndex) const
{
    const CGridColumnDesc* desc = GetAt(nIndex);
    return desc ? desc->m_nGuiId : 0;
}

bool CGridColumnSet::FindById(int nGuiId, int& nIndex) const
{
    const auto it = std::find(m_ids.begin(), m_ids.end(), nGuiId);
    if (it == m_ids.end())
        return false;
    // On a miss nIndex is left as the caller set it.
    nIndex = static_cast<int>(it - m_ids.begin());
    return true;
}

bool CGridColumnSet::HasChoicesAt(int nIndex) const
{
    const CGridColumnDesc* desc = GetAt(nIndex);
    return desc && desc->HasChoices();
}

CStringArray* CGridColumnSet::GetChoicesAt(int nIndex) const
{
    const CGridColumnDesc* desc = GetAt(nIndex);
    return desc && desc->HasChoices() ? desc->m_pChoices.get() : nullptr;
}

void CGridColumnSet::RemoveAll()
{
    m_cols.clear();
    m_ids.clear();
}
