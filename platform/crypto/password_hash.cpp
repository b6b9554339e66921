#include "platform/crypto/password_hash.h"

#include <QByteArray>
#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace NPlat
{

namespace
{

constexpr std::string_view kScheme = "pbkdf2-sha256";
// Takes some tens of milliseconds per hash on a current PC.
constexpr int kIterations = 100000;
// Stored hashes outside these bounds are refused instead of computed.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

struct CParsedHash
{
    int nIterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<QByteArray> DecodeBase64(const QByteArray& text)
{
    if (text.isEmpty())
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

std::optional<CParsedHash> Parse(std::string_view stored)
{
    const QList<QByteArray> parts = QByteArray(stored.data(), static_cast<qsizetype>(stored.size())).split('$');
    if (parts.size() != 4 || parts[0] != QByteArray(kScheme.data(), static_cast<qsizetype>(kScheme.size())))
        return std::nullopt;
    const QByteArray& digits = parts[1];
    if (digits.isEmpty() || digits.size() > 9 || digits[0] == '0')
        return std::nullopt;
    for (char c : digits)
        if (c < '0' || c > '9')
            return std::nullopt;
    CParsedHash parsed;
    parsed.nIterations = digits.toInt();
    if (parsed.nIterations < kMinIterations || parsed.nIterations > kMaxIterations)
        return std::nullopt;
    auto salt = DecodeBase64(parts[2]);
    auto hash = DecodeBase64(parts[3]);
    if (!salt || !hash || salt->size() < 8 || salt->size() > 64 || hash->size() != kHashBytes)
        return std::nullopt;
    parsed.salt = *salt;
    parsed.hash = *hash;
    return parsed;
}

std::optional<QByteArray> Derive(std::string_view password, const QByteArray& salt, int nIterations)
{
    QByteArray out(kHashBytes, '\0');
    const int ok =
        PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          nIterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<std::string> HashPassword(std::string_view password)
{
    QByteArray salt(kSaltBytes, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), kSaltBytes) != 1)
        return std::nullopt;
    auto hash = Derive(password, salt, kIterations);
    if (!hash)
        return std::nullopt;
    std::string text(kScheme);
    text += '$';
    text += std::to_string(kIterations);
    text += '$';
    text += salt.toBase64().toStdString();
    text += '$';
    text += hash->toBase64().toStdString();
    return text;
}

bool VerifyPassword(std::string_view password, std::string_view stored)
{
    auto parsed = Parse(stored);
    if (!parsed)
        return false;
    auto hash = Derive(password, parsed->salt, parsed->nIterations);
    return hash && CRYPTO_memcmp(hash->constData(), parsed->hash.constData(), kHashBytes) == 0;
}

bool IsPasswordHash(std::string_view stored)
{
    return Parse(stored).has_value();
}

} // namespace NPlat
