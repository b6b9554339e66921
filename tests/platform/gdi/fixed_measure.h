// A text measure with fixed sizes for layout tests: every character 10 pixels wide, lines 16
// high (ascent 12), average character width 10.
#pragma once

#include "platform/gdi/font.h"

namespace NTest
{

class CFixedMeasure : public CTextMeasure
{
  public:
    CSize GetTextExtent(const LOGFONT&, const CString& text) const override
    {
        return {10 * text.GetLength(), 16};
    }
    void GetTextMetrics(const LOGFONT&, TEXTMETRIC* tm) const override
    {
        *tm = TEXTMETRIC{};
        tm->tmHeight = 16;
        tm->tmAscent = 12;
        tm->tmDescent = 4;
        tm->tmAveCharWidth = 10;
    }
};

} // namespace NTest
