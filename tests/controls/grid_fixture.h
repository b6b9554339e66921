// A grid in a window that is never shown, its owner recording every notification, and a text
// measure with fixed sizes.
#pragma once

#include "controls/grid.h"

#include <vector>

#include <gtest/gtest.h>

namespace NTest
{

// Every character 10 pixels wide (11 in bold), lines 16 high (34 in fonts of 20 pixels and
// more); a blank is 10 wide, so the margin is 10.
class CFixedMeasure : public CTextMeasure
{
  public:
    CSize GetTextExtent(const LOGFONT& lf, const CString& text) const override
    {
        const int perChar = lf.lfWeight >= FW_SEMIBOLD ? 11 : 10;
        return {perChar * text.GetLength(), lf.lfHeight <= -20 ? 34 : 16};
    }
    void GetTextMetrics(const LOGFONT& lf, TEXTMETRIC* tm) const override
    {
        *tm = TEXTMETRIC{};
        tm->tmHeight = lf.lfHeight <= -20 ? 34 : 16;
        tm->tmAscent = 12;
        tm->tmDescent = 4;
        tm->tmExternalLeading = 2;
        tm->tmAveCharWidth = 8;
    }
};

struct SNote
{
    int code, row, col, guiId;
    bool operator==(const SNote& o) const
    {
        return code == o.code && row == o.row && col == o.col && guiId == o.guiId;
    }
};

inline std::ostream& operator<<(std::ostream& os, const SNote& n)
{
    return os << "{" << n.code << ", " << n.row << ", " << n.col << ", id " << n.guiId << "}";
}

class COwner : public CWnd
{
  public:
    std::vector<SNote> m_notes;
    bool m_bRefuseDelete = false;
    bool m_bRefuseLeave = false;
    UINT_PTR m_nLastId = 0;

  protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        const auto* rec = reinterpret_cast<const CGridNotifyRec*>(lParam);
        m_nLastId = wParam;
        const int code = static_cast<int>(rec->hdr.code);
        m_notes.push_back({code, rec->row, rec->col, rec->guiId});
        if ((code == GRIDN_ROWDELETING && m_bRefuseDelete) || (code == GRIDN_ROWLEAVEQUERY && m_bRefuseLeave))
            *static_cast<BOOL*>(rec->data) = FALSE;
        *pResult = 0;
        return TRUE;
    }
};

// A grid of 400 x 200 pixels with the row-heading column and three data columns of GUI-IDs
// 1, 2, 3 and widths 0, 50, 0.
class CGridTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_grid.SetTextMeasure(&m_measure);
        ASSERT_TRUE(m_grid.Create(CRect(0, 0, 400, 200), nullptr, 77));
        m_grid.SetOwner(&m_owner);
        m_grid.SetupColumns(0, {new CGridColumnDesc(1, "Name", 0, 0, 0),
                                new CGridColumnDesc(2, "Nr", 0, 50, GRIDCOL_RIGHT),
                                new CGridColumnDesc(3, "Text", 0, 0, GRIDCOL_READONLY), nullptr});
    }
    // Fills rows 1..n with stored records (row data 100 + row).
    void Fill(int n)
    {
        m_grid.SetRowCount(n + 1);
        for (int r = 1; r <= n; ++r)
        {
            m_grid.SetCellTextById(r, 1, CString("Name ") + CString(std::to_string(r)));
            m_grid.SetRowData(r, static_cast<DWORD>(100 + r));
        }
        m_owner.m_notes.clear();
    }

    CFixedMeasure m_measure;
    COwner m_owner;
    CGrid m_grid;
};

} // namespace NTest
