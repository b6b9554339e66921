// The title tip: a small popup over a grid cell that shows the cell's whole text when the cell
// is too narrow for it. It holds the mouse while shown and hides as soon as the pointer leaves
// the cell, a button goes down or a key is pressed, handing that on to the window below.
#pragma once

#include "platform/ui/wnd.h"

class CGrid;

class CGridTipWnd : public CWnd
{
  public:
    // Makes the popup window of the grid (hidden).
    BOOL Create(CGrid* pGrid);
    // Shows the text over the rectangle (grid client coordinates) when it does not fit there;
    // nothing when the rectangle is empty, the tip is shown already or no window of the
    // program has the keyboard focus.
    void Show(const CRect& rect, const CString& text, int nOffset = 0);
    void Hide();
    // The text shown (with its blanks), for the painting.
    const CString& GetTipText() const
    {
        return m_strText;
    }

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnPaint() override;
    void OnMouseMove(UINT nFlags, CPoint point) override;
    // Button-down and key messages hide the tip and go on to the window below, or the grid.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    // Hides the tip and posts the message to the window under the point (tip coordinates).
    void PassOn(UINT msg, UINT nFlags, CPoint point);

    CGrid* m_pGrid = nullptr;
    CRect m_hover;
    CString m_strText;
};
