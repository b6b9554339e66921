// Per-user protection of small secrets kept in shared files (the counterpart of the Windows
// user-scope data protection): AES-256-GCM under a random key that lives in a file readable
// only by the user. The protected form is Base64 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace NPlat
{

// The key file used when none is set: "Varnox/tvx4800.key" in the user's configuration folder.
std::string DefaultUserKeyFile();

// Points the protection at another key file (empty: back to the default); returns the previous setting.
std::string SetUserKeyFile(const std::string& path);
std::string UserKeyFile();

// Encrypts plain under the user's key, creating the key file (mode 0600) on first use.
// nullopt when no usable key can be had (then nothing may be written in its place).
std::optional<std::string> ProtectUserData(std::string_view plain);

// The plain text of a protected value; nullopt when text is not Base64 of a protected block,
// the key file is missing or unusable, or the block does not authenticate under this key.
std::optional<std::string> UnprotectUserData(std::string_view text);

// True when text has the form of a protected value (whichever key it was made with).
bool IsProtectedUserData(std::string_view text);

// Loads the crypto library's configuration and the cipher, which the first protection or
// unprotection would do; any thread may call it ahead, to take that time off the first use.
void PrepareUserProtect();

} // namespace NPlat
