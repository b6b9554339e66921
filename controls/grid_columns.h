// The grid's column layer: one descriptor per column, found by the application's GUI-ID.
#pragma once

#include "controls/grid_types.h"

#include <memory>
#include <vector>

class CGridColumnDesc
{
  public:
    // With GRIDCOL_CHOICES and no list an empty list is made; without the flag a given list is
    // not kept (it is deleted). The descriptor owns its list.
    CGridColumnDesc(int nGuiId, const char* title, int nMaxEdit, int nWidth, UINT nFlags,
                    CStringArray* pChoices = nullptr);

    BOOL IsReadOnlyColumn() const
    {
        return (m_nFlags & GRIDCOL_READONLY) ? TRUE : FALSE;
    }
    BOOL HasChoices() const
    {
        return (m_nFlags & GRIDCOL_CHOICES) ? TRUE : FALSE;
    }

    UINT m_nFlags;
    int m_nGuiId;
    CString m_strTitle;
    int m_nMaxEdit;
    int m_nWidth;
    std::unique_ptr<CStringArray> m_pChoices;
};

class CGridColumnSet
{
  public:
    // Takes the descriptor; a GUI-ID already present is refused with a box, and the descriptor
    // is then deleted.
    bool Add(CGridColumnDesc* pDesc);
    int GetCount() const
    {
        return static_cast<int>(m_cols.size());
    }
    CGridColumnDesc* GetAt(int nIndex) const;
    int GetIdAt(int nIndex) const;
    bool FindById(int nGuiId, int& nIndex) const;
    bool HasChoicesAt(int nIndex) const;
    CStringArray* GetChoicesAt(int nIndex) const;
    void RemoveAll();

  private:
    std::vector<std::unique_ptr<CGridColumnDesc>> m_cols;
    // The GUI-ID of each column, side by side: a grid has few columns, and a fill looks one up
    // per cell.
    std::vector<int> m_ids;
};
