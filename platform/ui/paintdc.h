// The device contexts of a window: CPaintDC while it paints, CClientDC for measuring.
#pragma once

#include "platform/gdi/dc.h"

class CWnd;

struct PAINTSTRUCT
{
    CRect rcPaint;
};

// Paints on the window inside its OnPaint; elsewhere it draws nothing.
class CPaintDC : public CDC
{
  public:
    explicit CPaintDC(CWnd* pWnd);
    PAINTSTRUCT m_ps;

  private:
    static std::unique_ptr<QPainter> Begin(CWnd* pWnd);
};

// A DC of the window for measuring: Qt widgets paint only in their paint event, so it
// measures in the window's fonts and draws nothing.
class CClientDC : public CDC
{
  public:
    explicit CClientDC(CWnd*)
    {
    }
};
