/*
 * Tests the password hashes of NPlat: HashPassword returns an optional text of the form
 * "pbkdf2-sha256$count$salt$hash" with Base64 salt and hash, VerifyPassword checks a password
 * against such a text, and IsPasswordHash judges the form alone. Stored builds the same form from
 * raw parts, so that hashes computed directly with OpenSSL's PKCS5_PBKDF2_HMAC show that
 * VerifyPassword follows the standard algorithm with the count, salt and hash written in the text.
 */
#include "platform/crypto/password_hash.h"

#include <QByteArray>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>

namespace
{

TEST(PasswordHash, HashVerifiesOnlyTheSamePassword)
{
    const auto stored = NPlat::HashPassword("geheim");
    ASSERT_TRUE(stored);
    EXPECT_TRUE(NPlat::IsPasswordHash(*stored));
    EXPECT_EQ(stored->find("geheim"), std::string::npos);
    EXPECT_TRUE(NPlat::VerifyPassword("geheim", *stored));
    // Near misses of "geheim": other case, a trailing space, one letter short, empty, and an
    // 8-byte string with a NUL after "geheim", which is refused only if the whole length of the
    // password is hashed rather than the text up to the NUL.
    const std::string wrong[] = {"Geheim", "GEHEIM", "geheim ", "gehei", "", std::string("geheim\0x", 8)};
    for (const auto& pw : wrong)
        EXPECT_FALSE(NPlat::VerifyPassword(pw, *stored)) << pw;
}

// Salt and hash are Base64-encoded with padding, as QByteArray::toBase64 writes them, and joined
// with '$' behind the scheme and the count.
std::string Stored(int nIterations, const QByteArray& salt, const QByteArray& hash)
{
    return "pbkdf2-sha256$" + std::to_string(nIterations) + "$" + salt.toBase64().toStdString() + "$" +
           hash.toBase64().toStdString();
}

// Stored texts made elsewhere (another build, OpenSSL's own PBKDF2) verify: the published vector
// and passwords around the 64-byte HMAC block, where a longer key is hashed first.
TEST(PasswordHash, VerifiesPbkdf2HmacSha256AsOthersComputeIt)
{
    const QByteArray published =
        QByteArray::fromHex("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
    EXPECT_TRUE(NPlat::VerifyPassword("passwordPASSWORDpassword",
                                      Stored(4096, "saltSALTsaltSALTsaltSALTsaltSALTsalt", published)));

    struct Case
    {
        std::string password;
        QByteArray salt;
        int nIterations;
    };
    // Passwords of 63, 64 and 65 bytes sit around the HMAC block; the others cover an empty
    // password, UTF-8 bytes with a 64-byte salt, and a 200-byte password with 16 NUL bytes of
    // salt.
    const Case cases[] = {
        {"", "12345678", 1000},
        {"Grüße€", QByteArray(64, 's'), 1001},
        {std::string(63, 'a'), "saltsalt", 1000},
        {std::string(64, 'a'), "saltsalt", 1000},
        {std::string(65, 'a'), "saltsalt", 1000},
        {std::string(200, 'p'), QByteArray(16, '\0'), 2000},
    };
    for (const Case& c : cases)
    {
        QByteArray hash(32, '\0');
        // Derives 32 bytes, the SHA-256 length, directly with OpenSSL; the call returns 1 on
        // success.
        ASSERT_EQ(PKCS5_PBKDF2_HMAC(c.password.data(), static_cast<int>(c.password.size()),
                                    reinterpret_cast<const unsigned char*>(c.salt.constData()),
                                    static_cast<int>(c.salt.size()), c.nIterations, EVP_sha256(), 32,
                                    reinterpret_cast<unsigned char*>(hash.data())),
                  1);
        EXPECT_TRUE(NPlat::VerifyPassword(c.password, Stored(c.nIterations, c.salt, hash))) << c.password.size();
        EXPECT_FALSE(NPlat::VerifyPassword(c.password + "x", Stored(c.nIterations, c.salt, hash)));
        // One iteration more gives another hash, so the count in the text must be used as written.
        EXPECT_FALSE(NPlat::VerifyPassword(c.password, Stored(c.nIterations + 1, c.salt, hash)));
    }
}

TEST(PasswordHash, SaltMakesEachHashDifferent)
{
    const auto a = NPlat::HashPassword("ADMIN");
    const auto b = NPlat::HashPassword("ADMIN");
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    EXPECT_TRUE(NPlat::VerifyPassword("ADMIN", *a));
    EXPECT_TRUE(NPlat::VerifyPassword("ADMIN", *b));
}

TEST(PasswordHash, FormNamesSchemeAndAWorkFactorThatIsSlow)
{
    const auto stored = NPlat::HashPassword("x");
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->rfind("pbkdf2-sha256$", 0), 0u) << *stored;
    // 14 is the length of "pbkdf2-sha256$", so rest starts with the count, which runs up to the
    // next '$'.
    const std::string rest = stored->substr(14);
    EXPECT_GE(std::stoi(rest.substr(0, rest.find('$'))), 100000);
}

TEST(PasswordHash, EmptyAndNonAsciiPasswordsWork)
{
    for (const char* pw : {"", "Grüße€"})
    {
        const auto stored = NPlat::HashPassword(pw);
        ASSERT_TRUE(stored);
        EXPECT_TRUE(NPlat::VerifyPassword(pw, *stored)) << pw;
    }
}

TEST(PasswordHash, MalformedOrTamperedTextsNeverVerify)
{
    const auto good = NPlat::HashPassword("pw");
    ASSERT_TRUE(good);
    std::string tampered = *good;
    // Changes a character near the end of the Base64 hash to A or to B, whichever differs from it.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == 'A' ? 'B' : 'A';
    std::string otherCount = *good;
    // Replaces the first digit of the count, right after the scheme's '$', with 3.
    otherCount.replace(otherCount.find('$') + 1, 1, "3");

    const std::string salt = "c2FsdHNhbHRzYWx0c2FsdA==";                     // 16 bytes
    const std::string hash = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA="; // 32 bytes
    // Malformed forms: no '$' at all, another scheme, counts of 0, 999, one too large for an int
    // and negative, a shortened hash, a trailing field, an empty salt and characters that are no
    // Base64.
    const std::string cases[] = {
        "",
        "pw",
        tampered,
        otherCount,
        "pbkdf2-sha1$200000$" + salt + "$" + hash,
        "pbkdf2-sha256$0$" + salt + "$" + hash,
        "pbkdf2-sha256$999$" + salt + "$" + hash,
        "pbkdf2-sha256$99999999999$" + salt + "$" + hash,
        "pbkdf2-sha256$-5$" + salt + "$" + hash,
        "pbkdf2-sha256$200000$" + salt + "$" + hash.substr(0, 40),
        "pbkdf2-sha256$200000$" + salt + "$" + hash + "$",
        "pbkdf2-sha256$200000$$" + hash,
        "pbkdf2-sha256$200000$" + salt + "$!!!!" + hash.substr(4),
    };
    for (const auto& text : cases)
        EXPECT_FALSE(NPlat::VerifyPassword("pw", text)) << text;
    EXPECT_FALSE(NPlat::IsPasswordHash("pw"));
    EXPECT_FALSE(NPlat::IsPasswordHash(""));
    // The form alone decides here: a well-formed text with the scheme, a count and Base64 salt and
    // hash counts as a hash although no password is tested against it.
    EXPECT_TRUE(NPlat::IsPasswordHash("pbkdf2-sha256$200000$" + salt + "$" + hash));
}

} // namespace
