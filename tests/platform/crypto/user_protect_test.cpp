/*
 * Tests how NPlat protects values per user: ProtectUserData seals a text under a 32-byte key from
 * a per-user key file and returns Base64, UnprotectUserData gives the text back only with that key
 * and an intact block, and IsProtectedUserData judges the form alone. The fixture points the key
 * file at a fresh path in a temporary directory before each test and restores the earlier path
 * afterwards, using the previous path that SetUserKeyFile returns. The key file is made on the
 * first protect, not by unprotect, and one that is too open, a link, another's or malformed is
 * neither used nor replaced.
 */
#include "platform/crypto/user_protect.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace
{

class UserProtect : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_previous = NPlat::SetUserKeyFile(KeyFile("user"));
    }
    void TearDown() override
    {
        NPlat::SetUserKeyFile(m_previous);
    }
    std::string KeyFile(const char* user) const
    {
        // The user name picks a separate subdirectory, so each name gets its own key file; none of
        // them exists when a test starts.
        return (m_dir.path() + "/" + user + "/Varnox/tvx4800.key").toStdString();
    }
    static QByteArray ReadAll(const std::string& path)
    {
        QFile f(QString::fromStdString(path));
        // A missing or unreadable file yields an empty array.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void WriteAll(const std::string& path, const QByteArray& data)
    {
        QFile f(QString::fromStdString(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }

    QTemporaryDir m_dir;
    std::string m_previous;
};

TEST_F(UserProtect, RoundTripHidesThePlainText)
{
    for (const char* plain : {"geheim12", "", "Grüße und € mit = und ;"})
    {
        const auto text = NPlat::ProtectUserData(plain);
        ASSERT_TRUE(text) << plain;
        // An empty plain text is skipped here because find("") always matches at 0.
        if (*plain)
        {
            EXPECT_EQ(text->find(plain), std::string::npos);
        }
        // The result must be strict Base64; a decoding error makes the returned result false.
        EXPECT_TRUE(
            QByteArray::fromBase64Encoding(QByteArray::fromStdString(*text), QByteArray::AbortOnBase64DecodingErrors));
        EXPECT_EQ(NPlat::UnprotectUserData(*text), std::optional<std::string>(plain));
    }
    const auto a = NPlat::ProtectUserData("same");
    const auto b = NPlat::ProtectUserData("same");
    // The same text protected twice gives two different texts, so each block carries fresh random
    // bytes.
    EXPECT_NE(*a, *b);
}

TEST_F(UserProtect, KeyFileIsCreatedOnFirstUseForTheUserOnly)
{
    struct stat st = {};
    ASSERT_NE(::stat(KeyFile("user").c_str(), &st), 0);
    ASSERT_TRUE(NPlat::ProtectUserData("x"));
    ASSERT_EQ(::stat(KeyFile("user").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The file holds the key as Base64; surrounding whitespace is trimmed before decoding.
    const auto key =
        QByteArray::fromBase64Encoding(ReadAll(KeyFile("user")).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    ASSERT_TRUE(key);
    EXPECT_EQ(key.decoded.size(), 32);

    // The key stays: a second value is protected under the same key.
    const QByteArray before = ReadAll(KeyFile("user"));
    const auto text = NPlat::ProtectUserData("y");
    EXPECT_EQ(ReadAll(KeyFile("user")), before);
    EXPECT_EQ(NPlat::UnprotectUserData(*text), std::optional<std::string>("y"));
}

TEST_F(UserProtect, AnotherUsersKeyDoesNotUnprotect)
{
    const auto mine = NPlat::ProtectUserData("geheim");
    ASSERT_TRUE(mine);
    // The first protect under the new path makes a new key, which cannot open the block made under
    // the first one.
    NPlat::SetUserKeyFile(KeyFile("other"));
    ASSERT_TRUE(NPlat::ProtectUserData("their own"));
    EXPECT_FALSE(NPlat::UnprotectUserData(*mine));
}

TEST_F(UserProtect, TextsThatAreNotIntactProtectedBlocksAreRefused)
{
    const auto good = NPlat::ProtectUserData("geheim");
    ASSERT_TRUE(good);
    QByteArray block = QByteArray::fromBase64(QByteArray::fromStdString(*good));
    QByteArray flipped = block;
    // Flipping the lowest bit of a middle byte keeps the form intact, so only the check of the
    // contents can refuse it.
    flipped[block.size() / 2] = static_cast<char>(flipped[block.size() / 2] ^ 1);
    QByteArray otherVersion = block;
    // A first byte of 2 makes the block refused both by UnprotectUserData and by
    // IsProtectedUserData.
    otherVersion[0] = 2;

    const std::string cases[] = {
        "geheim12",                              // plain text that is also valid Base64
        "kein Base64!",                          // not Base64
        "",                                      // empty
        flipped.toBase64().toStdString(),        // damaged
        block.left(20).toBase64().toStdString(), // too short for nonce and tag
        block.left(block.size() - 1).toBase64().toStdString(),
        otherVersion.toBase64().toStdString(),
    };
    for (const auto& text : cases)
        EXPECT_FALSE(NPlat::UnprotectUserData(text)) << text;

    // The form alone: a damaged block still looks protected, the rest does not.
    EXPECT_TRUE(NPlat::IsProtectedUserData(*good));
    EXPECT_TRUE(NPlat::IsProtectedUserData(cases[3]));
    for (const auto& text : {cases[0], cases[1], cases[2], cases[4], cases[6]})
        EXPECT_FALSE(NPlat::IsProtectedUserData(text)) << text;
}

TEST_F(UserProtect, MissingKeyFileIsNotCreatedByUnprotect)
{
    // 62 Base64 characters that no key on this path produced; unprotecting them must fail without
    // creating the key file.
    const std::string foreign = "AQ" + std::string(60, 'A'); // a well-formed block of another key
    EXPECT_FALSE(NPlat::UnprotectUserData(foreign));
    struct stat st = {};
    EXPECT_NE(::stat(KeyFile("user").c_str(), &st), 0);
}

TEST_F(UserProtect, UnsafeOrDamagedKeyFileIsNeitherUsedNorReplaced)
{
    const auto text = NPlat::ProtectUserData("geheim");
    ASSERT_TRUE(text);
    const std::string path = KeyFile("user");
    const QByteArray key = ReadAll(path);

    // Readable by group and others: refused both ways, and the file keeps its key rather than
    // being replaced by a new one.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_FALSE(NPlat::UnprotectUserData(*text));
    EXPECT_FALSE(NPlat::ProtectUserData("x"));
    EXPECT_EQ(ReadAll(path), key);

    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(NPlat::UnprotectUserData(*text), std::optional<std::string>("geheim"));

    // A link in place of the key file, even to the right key, is not followed.
    const std::string moved = path + ".real";
    ASSERT_EQ(::rename(path.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(moved.c_str(), path.c_str()), 0);
    EXPECT_FALSE(NPlat::UnprotectUserData(*text));
    EXPECT_FALSE(NPlat::ProtectUserData("x"));
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::rename(moved.c_str(), path.c_str()), 0);

    // A key file of another owner (only root can make one).
    if (::geteuid() == 0)
    {
        // Giving the file to another uid needs root, so this part runs only when the test runs as
        // root.
        ASSERT_EQ(::chown(path.c_str(), 4321, static_cast<gid_t>(-1)), 0);
        EXPECT_FALSE(NPlat::UnprotectUserData(*text));
        EXPECT_FALSE(NPlat::ProtectUserData("x"));
        EXPECT_EQ(ReadAll(path), key);
    }

    // Content that is no valid key makes protect fail, and the file keeps that content.
    WriteAll(path, "zu kurz");
    EXPECT_FALSE(NPlat::ProtectUserData("x"));
    EXPECT_EQ(ReadAll(path), QByteArray("zu kurz"));
}

} // namespace
