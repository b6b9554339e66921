// Picture tests: whether every text of a window shows whole. Each visible label, button, check
// box, radio button and group box title is measured in its own font against the room its control
// gives it.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace NTest
{

// The controls of the window whose text is cut off, as "control id or class: text" (empty when
// every text shows whole).
std::vector<std::string> ClippedTexts(QWidget* window);

} // namespace NTest
