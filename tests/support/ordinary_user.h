// Runs a piece of a test as an ordinary user of the machine. Root reads and writes every file,
// so checks of file permissions run as the user "nobody" in a child process when the tests run
// as root (CI); otherwise in place.
#pragma once

#include <functional>
#include <string>

namespace NTest
{

// Runs check as an ordinary user. Under root: in a forked child that has dropped to "nobody";
// its test failures are printed there and fail the test here. The check must not rely on
// anything it changes in memory after it returns.
void RunAsOrdinaryUser(const std::function<void()>& check);

// Hands a folder (and what is in it) to the user RunAsOrdinaryUser runs as; nothing when the
// tests do not run as root. False when it could not be done.
bool GiveToOrdinaryUser(const std::string& path);

} // namespace NTest
