/*
 * Tests that the user manager stores passwords only as hashes, checks them with
 * CMngr::VerifyPassword, keeps a stored hash when a card is changed without a new password, and
 * hashes a plain password from an older file once it is saved. The fixture writes the user file
 * and reads back its data and records. Find and MakeMeier leave the manager on a card, which later
 * calls rely on.
 */
#include "app/core/usrmngr.h"
#include "platform/crypto/password_hash.h"
#include "tests/app/core/usrfile_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class UsrPassword : public NTest::CUsrFileTest
{
  protected:
    NUsr::CCard Find(const char* pszName)
    {
        NUsr::CCard card;
        EXPECT_TRUE(m_mngr.FindByName(pszName)) << pszName;
        // GetCard reads the card that FindByName placed the manager on, so the search has to come
        // first.
        m_mngr.GetCard(card);
        return card;
    }
    // A file with the one user "MEIER"; the manager stays on that card.
    NUsr::CCard MakeMeier(const char* pszPassword)
    {
        WriteFile(NTest::UsrHeader());
        NUsr::CCard card;
        card.m_strName = "MEIER";
        card.m_strPassword = pszPassword;
        EXPECT_TRUE(m_mngr.OnMakeCard(card));
        return card;
    }
};

TEST_F(UsrPassword, StoredPasswordIsNotReadableAndVerifies)
{
    const NUsr::CCard card = MakeMeier("geheim12");
    m_mngr.OnCloseCard();
    // The hashing happens on the manager's copy, not on the card passed in.
    EXPECT_STREQ(card.m_strPassword, "geheim12") << "the caller's card is left as it was";

    EXPECT_FALSE(FileData().contains("geheim12"));
    const auto recs = Records();
    ASSERT_EQ(recs.size(), 1u);
    const std::string stored(recs[0].m_strPassword);
    EXPECT_TRUE(NPlat::IsPasswordHash(stored)) << stored;
    EXPECT_EQ(stored.find("geheim12"), std::string::npos);

    const NUsr::CCard found = Find("MEIER");
    EXPECT_TRUE(NUsr::CMngr::VerifyPassword(found, "geheim12"));
    // Near misses by case, length or a trailing space must fail, and so must the stored hash
    // itself when given as the password.
    for (const char* wrong : {"GEHEIM12", "geheim1", "geheim12 ", "", stored.c_str()})
        EXPECT_FALSE(NUsr::CMngr::VerifyPassword(found, wrong)) << wrong;
}

TEST_F(UsrPassword, StoredHashIsKeptAndANewPasswordReplacesIt)
{
    NUsr::CCard card = MakeMeier("alt");
    // GetCard overwrites the local card with the manager's copy, so its password field now holds
    // the stored hash and no longer "alt".
    m_mngr.GetCard(card);
    const std::string hash(card.m_strPassword);

    card.m_strFullName = "nur der Name geändert";
    // The unchanged hash goes back in with the card; the record must keep it as it is rather than
    // hash it a second time.
    ASSERT_TRUE(m_mngr.OnModifyCard(&card));
    EXPECT_EQ(std::string(Records()[0].m_strPassword), hash);

    card.m_strPassword = "neu";
    ASSERT_TRUE(m_mngr.OnModifyCard(&card));
    m_mngr.OnCloseCard();
    const NUsr::CCard found = Find("MEIER");
    EXPECT_TRUE(NUsr::CMngr::VerifyPassword(found, "neu"));
    EXPECT_FALSE(NUsr::CMngr::VerifyPassword(found, "alt"));
}

TEST_F(UsrPassword, PlainPasswordOfAnOlderFileStillVerifiesAndIsHashedWhenSaved)
{
    WriteFile(NTest::UsrHeader() + NTest::UsrRecord(1, "ALT", "plain1"));
    EXPECT_TRUE(NUsr::CMngr::VerifyPassword(Find("ALT"), "plain1"));
    EXPECT_FALSE(NUsr::CMngr::VerifyPassword(Find("ALT"), "PLAIN1"));

    ASSERT_TRUE(m_mngr.OnTakeCard(1));
    // Saving the taken card with no new card data is enough to turn the plain password into a
    // hash.
    ASSERT_TRUE(m_mngr.OnModifyCard(nullptr));
    m_mngr.OnCloseCard();
    EXPECT_FALSE(FileData().contains("plain1"));
    EXPECT_TRUE(NPlat::IsPasswordHash(static_cast<const char*>(Records()[0].m_strPassword)));
    EXPECT_TRUE(NUsr::CMngr::VerifyPassword(Find("ALT"), "plain1"));
}

TEST_F(UsrPassword, EmptyCardNeverVerifies)
{
    // A default card has no stored password, so even an empty password must not match it.
    EXPECT_FALSE(NUsr::CMngr::VerifyPassword(NUsr::CCard(), ""));
}

} // namespace
