// System metrics and settings the windows read: scroll-bar sizes and the lines one wheel notch
// scrolls.
#pragma once

#include "platform/base/wintypes.h"

#include <optional>

inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYHSCROLL = 3;

// The width of a vertical and the height of a horizontal scroll bar; 0 for other indexes.
int GetSystemMetrics(int nIndex);

// Lines one wheel notch scrolls, -1 for a page.
inline constexpr int WHEEL_PAGESCROLL = -1;

namespace NPlat
{
// Lines per wheel notch: the desktop's setting (3 when there is none), unless the program set
// its own; WHEEL_PAGESCROLL for a page per notch.
int GetWheelScrollLines();
// Sets the lines per notch the program uses in place of the desktop's (a negative value: a
// page per notch); nullopt goes back to the desktop's. Windows read it again on
// WM_SETTINGCHANGE.
void SetWheelScrollLines(std::optional<int> lines);
} // namespace NPlat
