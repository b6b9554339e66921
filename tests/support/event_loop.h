// Runs the Qt event loop in tests until a condition holds or a real-time limit passes.
#pragma once

#include <functional>

namespace NTest
{

// Processes events until cond() is true; false when maxMs passed first.
bool PumpUntil(const std::function<bool()>& cond, int maxMs = 5000);
// Processes events for about ms milliseconds.
void PumpFor(int ms);

} // namespace NTest
