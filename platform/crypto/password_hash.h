// Salted, slow password hashes (PBKDF2-HMAC-SHA256) in a self-describing text form:
// "pbkdf2-sha256$<iterations>$<salt, Base64>$<hash, Base64>".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace NPlat
{

// A new hash of the password with a fresh random salt; nullopt when no random salt could be had.
std::optional<std::string> HashPassword(std::string_view password);

// True when stored is a well-formed hash of this form and password hashes to it.
bool VerifyPassword(std::string_view password, std::string_view stored);

// True when the text has the form of a stored hash (whatever password it belongs to).
bool IsPasswordHash(std::string_view stored);

} // namespace NPlat
