// The pictures of the main window, drawn in code: the toolbar's buttons, the logo of the
// status page and the communication-state icons.
#pragma once

#include <QPixmap>

namespace NApp
{
// The toolbar's 13 pictures of 24 x 24 pixels side by side, in the order of its buttons.
QPixmap MakeToolbarStrip();
QPixmap MakeLogo();
// A 16 x 16 icon of the communication state (its resource id).
QPixmap MakeStateIcon(int nId);
} // namespace NApp
