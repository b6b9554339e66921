// The device context of a window while it paints.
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
