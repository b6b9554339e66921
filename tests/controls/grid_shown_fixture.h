// A grid as a user meets it: a child of a shown, active window that records what the grid
// tells it, with rows 20 pixels high and sizes chosen so that exactly eight data rows show.
// Keys, clicks and wheel turns reach the grid as Qt events.
#pragma once

#include "controls/grid.h"
#include "platform/ui/sysparams.h"
#include "tests/controls/grid_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QWidget>

#include <cctype>
#include <functional>

#include <set>
#include <string>
#include <vector>

namespace NTest
{

// A test name made of a case's description.
inline std::string CaseName(const char* text)
{
    std::string name;
    for (const char* p = text; *p; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The owner window: notifications and the commands posted to it.
class CGridDialog : public COwner
{
  public:
    std::vector<std::pair<int, HWND>> m_commands;
    // Filled into a choice list when it opens, unless empty.
    std::vector<const char*> m_choices;
    // Runs on every notification before it is recorded (a window that asks a question then).
    std::function<void(const CGridNotifyRec& rec)> m_onNotify;

  protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override
    {
        const auto* rec = reinterpret_cast<const CGridNotifyRec*>(lParam);
        if (m_onNotify)
            m_onNotify(*rec);
        if (static_cast<int>(rec->hdr.code) == GRIDN_FILLCHOICES && !m_choices.empty())
        {
            auto* list = static_cast<CStringArray*>(rec->data);
            list->RemoveAll();
            for (const char* choice : m_choices)
                list->Add(choice);
        }
        return COwner::OnNotify(wParam, lParam, pResult);
    }
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_commands.emplace_back(LOWORD(wParam), reinterpret_cast<HWND>(lParam));
        return TRUE;
    }
};

class CShownGrid
{
  public:
    static constexpr int kRowHeight = 20;
    static constexpr int kVisibleRows = 8;
    static constexpr int kDataCols = 5;
    static constexpr int kColWidth = 120;

    // Everything a window may allow its grid: new rows, the Delete key removing rows, several
    // selected rows.
    static constexpr CGrid::CAllow kAllowAll{
        .bNewRows = true, .nDeleteKey = CGrid::DELETE_KEY_REMOVES_ROW, .bSeveralRows = true};

    // The grid with five data columns (GUI-IDs 1 to 5) and rows 1..nRows holding "r<row>c<col>",
    // record id 100 + row; its window allows it what the case says (by default all it can do).
    explicit CShownGrid(UINT nFlags = 0, int nRows = 50, const CGrid::CAllow& allow = kAllowAll)
    {
        m_dlg.Create(nullptr, "Melder bearbeiten", 0, CRect(0, 0, 700, 400), nullptr, 0);
        LOGFONT lf;
        lf.lfHeight = -13;
        NPlat::SetFaceName(lf, "Arial");
        m_font.CreateFontIndirect(&lf);
        m_dlg.SetFont(&m_font);
        // Client: the heading row and eight rows high, 400 wide, beside the scroll bars.
        const int w = 400 + GetSystemMetrics(SM_CXVSCROLL);
        const int h = kRowHeight * (kVisibleRows + 1) + GetSystemMetrics(SM_CYHSCROLL);
        m_grid.Create(CRect(10, 10, 10 + w, 10 + h), &m_dlg, 77);
        m_grid.SetupColumns(
            nFlags, {new CGridColumnDesc(1, "Kennung", 0, kColWidth, 0), new CGridColumnDesc(2, "Typ", 0, kColWidth, 0),
                     new CGridColumnDesc(3, "Ort", 0, kColWidth, 0), new CGridColumnDesc(4, "Gruppe", 0, kColWidth, 0),
                     new CGridColumnDesc(5, "Text", 0, kColWidth, 0), nullptr});
        m_grid.Allow(allow);
        Fill(nRows);
        m_dlg.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(m_dlg.GetWidget());
        PumpFor(10);
        m_grid.SetFocus();
        PumpFor(10);
        m_dlg.m_notes.clear();
    }

    void Fill(int nRows)
    {
        m_grid.SetRedraw(FALSE);
        m_grid.SetRowCount(nRows + 1);
        for (int r = 1; r <= nRows; ++r)
        {
            for (int c = 1; c <= kDataCols; ++c)
                m_grid.SetCellTextById(r, c, CString("r" + std::to_string(r) + "c" + std::to_string(c)));
            m_grid.SetRowData(r, static_cast<DWORD>(100 + r));
        }
        for (int r = 0; r < m_grid.GetRowCount(); ++r)
            m_grid.SetRowHeight(r, kRowHeight);
        m_grid.SetRedraw(TRUE, TRUE);
    }

    QWidget* W() const
    {
        return m_grid.GetWidget();
    }
    // The middle of a cell in client (widget) coordinates.
    QPoint At(int nRow, int nCol) const
    {
        CRect rect;
        EXPECT_TRUE(m_grid.GetCellRect(nRow, nCol, &rect)) << nRow << "," << nCol;
        return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }
    void Click(int nRow, int nCol, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        NTest::Click(W(), At(nRow, nCol), Qt::LeftButton, mods);
        PumpFor(0);
    }
    void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString())
    {
        NTest::PressKey(QApplication::focusWidget() ? QApplication::focusWidget() : W(), key, mods, text);
        PumpFor(0);
    }
    // Each character goes where the focus is then (the first may open an editor).
    void Type(const QString& text)
    {
        for (const QChar c : text)
        {
            NTest::TypeText(QApplication::focusWidget() ? QApplication::focusWidget() : W(), QString(c));
            PumpFor(0);
        }
    }
    int TopRow() const
    {
        return m_grid.GetTopLeftDataCell().row;
    }
    int LeftCol() const
    {
        return m_grid.GetTopLeftDataCell().col;
    }
    std::vector<int> Codes() const
    {
        std::vector<int> codes;
        for (const SNote& n : m_dlg.m_notes)
            codes.push_back(n.code);
        return codes;
    }

    CGridDialog m_dlg;
    CFont m_font;
    CGrid m_grid;
};

} // namespace NTest
