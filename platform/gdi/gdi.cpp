/*
 * Implements MulDiv with 64-bit arithmetic and rounding, maps Win32 system colour indices onto
 * colours of the application's Qt palette, and converts COLORREF to and from QColor. GetSysColor
 * passes its palette colour through FromQColor, so the result carries no alpha.
 */
#include "platform/gdi/gdi.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

#include <cstdint>
#include <limits>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits so a * b cannot overflow before the division; e.g.
    // MulDiv(100000, 100000, 3) keeps 10^10, gives 3333333333, and that exceeds INT_MAX, so the
    // answer is -1.
    std::int64_t num = static_cast<std::int64_t>(a) * b;
    std::int64_t den = c;
    // Moving the sign of c onto the numerator keeps den positive, so the rounding below only has
    // to look at the numerator's sign.
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
    // Adding den / 2 to the magnitude rounds halves away from zero: MulDiv(5, 1, 2) gives (5 + 1)
    // / 2 = 3, and MulDiv(-5, 1, 2) gives -((5 + 1) / 2) = -3.
    const std::int64_t q = num >= 0 ? (num + den / 2) / den : -((-num + den / 2) / den);
    if (q > std::numeric_limits<int>::max() || q < std::numeric_limits<int>::min())
        return -1;
    return static_cast<int>(q);
}

COLORREF GetSysColor(int nIndex)
{
    const QPalette pal = QGuiApplication::palette();
    QColor c;
    // Every case reads the Active colour group except COLOR_GRAYTEXT, which takes the Disabled
    // text colour; the 3D aliases in gdi.h share these case values.
    switch (nIndex)
    {
    case COLOR_WINDOW:
        c = pal.color(QPalette::Active, QPalette::Base);
        break;
    case COLOR_WINDOWTEXT:
        c = pal.color(QPalette::Active, QPalette::Text);
        break;
    case COLOR_HIGHLIGHT:
        c = pal.color(QPalette::Active, QPalette::Highlight);
        break;
    case COLOR_HIGHLIGHTTEXT:
        c = pal.color(QPalette::Active, QPalette::HighlightedText);
        break;
    case COLOR_BTNFACE:
        c = pal.color(QPalette::Active, QPalette::Button);
        break;
    case COLOR_BTNSHADOW:
        c = pal.color(QPalette::Active, QPalette::Dark);
        break;
    case COLOR_GRAYTEXT:
        c = pal.color(QPalette::Disabled, QPalette::Text);
        break;
    case COLOR_BTNTEXT:
        c = pal.color(QPalette::Active, QPalette::ButtonText);
        break;
    case COLOR_BTNHIGHLIGHT:
        c = pal.color(QPalette::Active, QPalette::Light);
        break;
    case COLOR_3DDKSHADOW:
        c = pal.color(QPalette::Active, QPalette::Shadow);
        break;
    case COLOR_3DLIGHT:
        c = pal.color(QPalette::Active, QPalette::Midlight);
        break;
    case COLOR_INFOTEXT:
        c = pal.color(QPalette::Active, QPalette::ToolTipText);
        break;
    case COLOR_INFOBK:
        c = pal.color(QPalette::Active, QPalette::ToolTipBase);
        break;
    default:
        // An index without a case answers 0, the same value as black.
        return 0;
    }
    return NPlat::FromQColor(c);
}

namespace NPlat
{
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF FromQColor(const QColor& c)
{
    // Only the 8-bit red, green and blue channels are packed; the alpha of the QColor is dropped.
    return RGB(c.red(), c.green(), c.blue());
}
} // namespace NPlat
