/*
 * Hashes and checks passwords with PBKDF2-HMAC-SHA256 built on OpenSSL digest calls, and writes
 * and reads the four-field text form joined by '$'. HashPassword draws a random salt, runs Derive
 * and encodes salt and hash in Base64. VerifyPassword and IsPasswordHash both go through Parse,
 * which refuses a malformed field or an out-of-range count before any hashing is done;
 * VerifyPassword then recomputes with the stored salt and count and compares the two hashes with
 * CRYPTO_memcmp, which does not stop at the first differing byte.
 */
#include "platform/crypto/password_hash.h"

#include <QByteArray>
#include <QList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace NPlat
{

namespace
{

// The first field of every stored hash; Parse requires an exact match.
constexpr std::string_view kScheme = "pbkdf2-sha256";
// Takes some tens of milliseconds per hash on a current PC.
constexpr int kIterations = 100000;
// Stored hashes outside these bounds are refused instead of computed.
constexpr int kMinIterations = 1000;
constexpr int kMaxIterations = 10000000;
constexpr int kSaltBytes = 16;
// One SHA-256 output, so a single PBKDF2 block gives the whole hash and Derive needs only block
// index 1.
constexpr int kHashBytes = 32;

struct CParsedHash
{
    int nIterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<QByteArray> DecodeBase64(const QByteArray& text)
{
    // An empty field is refused outright; AbortOnBase64DecodingErrors makes any character outside
    // Base64 fail the whole decode.
    if (text.isEmpty())
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

std::optional<CParsedHash> Parse(std::string_view stored)
{
    // "pbkdf2-sha256$100000$<salt>$<hash>" splits into four parts; an extra '$' anywhere gives
    // five and is refused.
    const QList<QByteArray> parts = QByteArray(stored.data(), static_cast<qsizetype>(stored.size())).split('$');
    if (parts.size() != 4 || parts[0] != QByteArray(kScheme.data(), static_cast<qsizetype>(kScheme.size())))
        return std::nullopt;
    const QByteArray& digits = parts[1];
    // At most nine digits keeps toInt below 2^31, and no leading zero leaves one spelling per
    // count, so "0" and "0100000" are refused.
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
    // The salt must be 8 to 64 bytes, and the hash exactly 32, the only length Derive produces.
    if (!salt || !hash || salt->size() < 8 || salt->size() > 64 || hash->size() != kHashBytes)
        return std::nullopt;
    parsed.salt = *salt;
    parsed.hash = *hash;
    return parsed;
}

struct MdCtxFree
{
    void operator()(EVP_MD_CTX* ctx) const
    {
        EVP_MD_CTX_free(ctx);
    }
};
using MdCtx = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;

// PBKDF2-HMAC-SHA256 for one block of output (RFC 8018). The key's inner and outer pads are
// hashed once; each round then costs two SHA-256 blocks instead of a whole HMAC set-up.
std::optional<QByteArray> Derive(std::string_view password, const QByteArray& salt, int nIterations)
{
    constexpr int kBlock = 64;
    // HMAC needs the key zero-padded to 64 bytes; a password longer than that is first replaced by
    // its 32-byte SHA-256.
    unsigned char key[kBlock] = {};
    unsigned int n = 0;
    if (password.size() > kBlock)
    {
        if (EVP_Digest(password.data(), password.size(), key, &n, EVP_sha256(), nullptr) != 1)
            return std::nullopt;
    }
    else
        std::copy(password.begin(), password.end(), key);
    unsigned char inner[kBlock];
    unsigned char outer[kBlock];
    for (int i = 0; i < kBlock; ++i)
    {
        inner[i] = key[i] ^ 0x36;
        outer[i] = key[i] ^ 0x5c;
    }
    OPENSSL_cleanse(key, sizeof key);
    // innerCtx and outerCtx hold the prehashed pads and are never finished; each HMAC copies one
    // of them into ctx and continues from there.
    const MdCtx innerCtx(EVP_MD_CTX_new());
    const MdCtx outerCtx(EVP_MD_CTX_new());
    const MdCtx ctx(EVP_MD_CTX_new());
    bool ok = innerCtx && outerCtx && ctx && EVP_DigestInit_ex(innerCtx.get(), EVP_sha256(), nullptr) == 1 &&
              EVP_DigestUpdate(innerCtx.get(), inner, kBlock) == 1 &&
              EVP_DigestInit_ex(outerCtx.get(), EVP_sha256(), nullptr) == 1 &&
              EVP_DigestUpdate(outerCtx.get(), outer, kBlock) == 1;
    OPENSSL_cleanse(inner, sizeof inner);
    OPENSSL_cleanse(outer, sizeof outer);
    // HMAC of the message already in ctx: finish the inner hash, then the outer one over it.
    unsigned char u[kHashBytes];
    const auto finish = [&]() {
        // u goes from the inner digest to the HMAC value: finish ctx into u, overwrite ctx with a
        // copy of outerCtx, hash u, and finish into u again.
        return EVP_DigestFinal_ex(ctx.get(), u, &n) == 1 && EVP_MD_CTX_copy_ex(ctx.get(), outerCtx.get()) == 1 &&
               EVP_DigestUpdate(ctx.get(), u, kHashBytes) == 1 && EVP_DigestFinal_ex(ctx.get(), u, &n) == 1;
    };
    // Big-endian block index 1 appended to the salt gives U1 = HMAC(salt || 1).
    const unsigned char blockIndex[4] = {0, 0, 0, 1};
    ok = ok && EVP_MD_CTX_copy_ex(ctx.get(), innerCtx.get()) == 1 &&
         EVP_DigestUpdate(ctx.get(), salt.constData(), static_cast<size_t>(salt.size())) == 1 &&
         EVP_DigestUpdate(ctx.get(), blockIndex, sizeof blockIndex) == 1 && finish();
    // out starts as U1 and every later round XORs its U into it.
    QByteArray out(kHashBytes, '\0');
    auto* t = reinterpret_cast<unsigned char*>(out.data());
    if (ok)
        std::copy(u, u + kHashBytes, t);
    // nIterations HMACs in all: for 100000, U1 plus 99999 rounds.
    for (int round = 1; ok && round < nIterations; ++round)
    {
        ok = EVP_MD_CTX_copy_ex(ctx.get(), innerCtx.get()) == 1 && EVP_DigestUpdate(ctx.get(), u, kHashBytes) == 1 &&
             finish();
        for (int i = 0; i < kHashBytes; ++i)
            t[i] ^= u[i];
    }
    OPENSSL_cleanse(u, sizeof u);
    if (!ok)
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
    // Decimal with no leading zero, the only count form Parse accepts.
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
    // Both sides are 32 bytes here: Derive returns only that size and Parse checked the stored
    // one.
    return hash && CRYPTO_memcmp(hash->constData(), parsed->hash.constData(), kHashBytes) == 0;
}

bool IsPasswordHash(std::string_view stored)
{
    // Parses only and derives nothing, so it costs no hashing.
    return Parse(stored).has_value();
}

} // namespace NPlat
