// What every test main does around its Qt application object.
#pragma once

namespace NTest
{

// Before the application object: test flags, the offscreen platform, the test data folder.
void InitTestRun(int& argc, char** argv);
// After it: C number format, message boxes and print dialogs fail unless a test answers them;
// runs every test.
int RunTests();

} // namespace NTest
