// System metrics and settings the windows read: scroll-bar sizes and the lines one wheel notch
// scrolls.
#pragma once

#include "platform/base/wintypes.h"

inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;

// The width of a vertical and the height of a horizontal scroll bar; 0 for other indexes.
int GetSystemMetrics(int nIndex);

// Lines one wheel notch scrolls, -1 for a page.
inline constexpr int WHEEL_PAGESCROLL = -1;

namespace NPlat
{
// The desktop's setting of lines per wheel notch (3 when there is none); a negative setting
// means a page per notch and answers WHEEL_PAGESCROLL.
int GetWheelScrollLines();
} // namespace NPlat
