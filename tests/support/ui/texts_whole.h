// Picture tests: whether every text of a window shows whole. Each visible label, button, check
// box, radio button and group box title is measured in its own font against the room its control
// gives it.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace NTest
{

// The controls of the window whose text is cut off, as "control id or class: text", and those
// that reach past the edge of the window or of a box they are in (empty when all show whole).
std::vector<std::string> ClippedTexts(QWidget* window);
// The controls that reach past the edge of the window or of a box they are in, as "control id or
// class: past the edge".
std::vector<std::string> ControlsPastEdge(QWidget* window);

} // namespace NTest
