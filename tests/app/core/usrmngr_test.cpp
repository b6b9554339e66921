/*
 * Tests NUsr::CMngr on user files written byte by byte by the fixture. FindByName, OnTakeCard and
 * a successful OnMakeCard load a current card that GetCard returns, and OnCloseCard ends it.
 * OnModifyCard and OnDeleteCard write only to a record taken with OnTakeCard or just made, never
 * after a FindByName. OnMakeCard is refused while a card is current, so tests close before making.
 * The file is two header records followed by one record per user, with a deleted user left as an
 * empty record; the sizes checked here hold with records of 1024 bytes.
 */
#include "app/core/usrmngr.h"
#include "tests/app/core/usrfile_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using NTest::EndlessRecord;
using NTest::FlippedRecord;
using NTest::UsrHeader;
using NTest::UsrRecord;
using NTest::ZeroRecord;

class UsrMngr : public NTest::CUsrFileTest
{
};

// Id 0 leaves the choice of id to OnMakeCard.
NUsr::CCard NewUser(const char* pszName, const char* pszPassword = "")
{
    NUsr::CCard card;
    card.m_strName = pszName;
    card.m_strPassword = pszPassword;
    card.m_nLevel = 1;
    return card;
}

TEST_F(UsrMngr, MissingFileFailsEveryOperation)
{
    NUsr::CCard card = NewUser("ADMIN");
    EXPECT_FALSE(m_mngr.FindByName("ADMIN"));
    EXPECT_FALSE(m_mngr.OnTakeCard(1));
    EXPECT_FALSE(m_mngr.OnMakeCard(card));
    EXPECT_FALSE(m_mngr.OnModifyCard(nullptr));
    EXPECT_FALSE(m_mngr.OnDeleteCard());
    EXPECT_FALSE(QFile::exists(m_path)) << "the manager never creates the file";
}

TEST_F(UsrMngr, ShortFileIsExtendedAndItsFirstUserGetsIdOne)
{
    for (const QByteArray& start : {QByteArray(), QByteArray(100, 'H'), UsrHeader()})
    {
        WriteFile(start);
        EXPECT_FALSE(m_mngr.FindByName("ADMIN"));
        // A shorter file, even an empty one, is padded to the two header records on first access,
        // and its existing bytes are kept. The first record then goes at 2048 and the file grows
        // to 3072.
        EXPECT_EQ(FileData().size(), 2048) << start.size();
        EXPECT_TRUE(FileData().startsWith(start));

        NUsr::CCard card = NewUser("ADMIN");
        ASSERT_TRUE(m_mngr.OnMakeCard(card));
        EXPECT_EQ(card.m_nId, 1);
        // The card just made stays current. Closing it lets the lookup, and the next iteration's
        // make, start clean.
        m_mngr.OnCloseCard();
        EXPECT_EQ(FileData().size(), 3072);
        EXPECT_TRUE(m_mngr.FindByName("ADMIN"));
        m_mngr.OnCloseCard();
    }
}

// The scan goes past damaged records. In the flipped case the record claiming id 9 does not
// decode, so the highest id is 5 and the new one 6, not 10. With no record decoding, the new id is
// 1.
TEST_F(UsrMngr, NewIdIsOneMoreThanTheHighestOfAllRecordsThatDecode)
{
    const struct
    {
        const char* pszWhat;
        std::vector<QByteArray> records;
        int nNewId;
    } cases[] = {
        {"ids 1, 5, 3", {UsrRecord(1, "A"), UsrRecord(5, "B"), UsrRecord(3, "C")}, 6},
        {"5 deleted (id 0)", {UsrRecord(1, "A"), UsrRecord(0, ""), UsrRecord(3, "C")}, 4},
        {"highest behind a zero record", {UsrRecord(1, "A"), ZeroRecord(), UsrRecord(5, "B")}, 6},
        {"highest behind a record without end", {UsrRecord(1, "A"), EndlessRecord(), UsrRecord(5, "B")}, 6},
        {"highest behind a changed byte", {UsrRecord(2, "A"), FlippedRecord(9, "X"), UsrRecord(5, "B")}, 6},
        {"only damaged records", {ZeroRecord(), EndlessRecord()}, 1},
    };
    for (const auto& c : cases)
    {
        QByteArray data = UsrHeader();
        for (const auto& rec : c.records)
            data += rec;
        WriteFile(data);
        NUsr::CCard card = NewUser("NEU");
        ASSERT_TRUE(m_mngr.OnMakeCard(card)) << c.pszWhat;
        EXPECT_EQ(card.m_nId, c.nNewId) << c.pszWhat;
        m_mngr.OnCloseCard();
        const auto recs = Records();
        // The new record is appended after every existing one, damaged ones included, which
        // Records() marks with id -1.
        ASSERT_EQ(recs.size(), c.records.size() + 1);
        EXPECT_EQ(recs.back().m_nId, c.nNewId);
        EXPECT_TRUE(FileData().startsWith(data)) << "records before the new one are untouched";
    }
}

TEST_F(UsrMngr, DamagedRecordIsPassedOverByLookups)
{
    const struct
    {
        QByteArray damaged;
        const char* pszError;
    } cases[] = {
        {ZeroRecord(), "Decoding error."},
        {EndlessRecord(), "Falsche Benutzerdatei !"},
        {FlippedRecord(4, "ZWEI"), "Falsche Benutzerdatei !"},
    };
    for (const auto& c : cases)
    {
        // A damaged record sits between two good ones. The lookup for the last name still succeeds
        // and leaves the damaged record's error text, while the name inside the flipped record is
        // not found.
        WriteFile(UsrHeader() + UsrRecord(1, "EINS") + c.damaged + UsrRecord(7, "DREI"));
        ASSERT_TRUE(m_mngr.FindByName("DREI")) << c.pszError;
        NUsr::CCard card;
        m_mngr.GetCard(card);
        EXPECT_EQ(card.m_nId, 7);
        EXPECT_STREQ(m_mngr.GetLastErrorText(), c.pszError);
        EXPECT_FALSE(m_mngr.FindByName("ZWEI"));

        ASSERT_TRUE(m_mngr.OnTakeCard(7));
        m_mngr.GetCard(card);
        EXPECT_STREQ(card.m_strName, "DREI");
        m_mngr.OnCloseCard();
    }
}

TEST_F(UsrMngr, NamesCompareExactly)
{
    WriteFile(UsrHeader() + UsrRecord(0, "") + UsrRecord(1, "ADMIN") + UsrRecord(2, "MÜLLER"));
    const struct
    {
        const char* pszName;
        int nId; // 0: not found
    } cases[] = {
        {"ADMIN", 1}, {"admin", 0},  {"Admin", 0},  {"ADMIN ", 0},
        {"ADMI", 0},  {"MÜLLER", 2}, {"MüLLER", 0}, {"", 0}, // a deleted record is no user
    };
    for (const auto& c : cases)
    {
        // FindByName returns nonzero on a hit. The card is only checked for names that exist,
        // which must match with no case folding, trimming or prefix match.
        EXPECT_EQ(m_mngr.FindByName(c.pszName) != 0, c.nId != 0) << c.pszName;
        NUsr::CCard card;
        m_mngr.GetCard(card);
        if (c.nId)
        {
            EXPECT_EQ(card.m_nId, c.nId) << c.pszName;
        }
    }
}

TEST_F(UsrMngr, CardRoundTripsThroughTheRecord)
{
    NUsr::CCard card;
    card.m_nId = 12;
    card.m_strName = "MÜLLER";
    card.m_strFullName = "Müller, Straße & Co";
    card.m_strPassword = "pbkdf2-sha256$x";
    card.m_nLevel = -1; // stored as 65535
    card.m_strText5 = "fünf";
    card.m_strText6 = "";
    card.m_rights = {4, 2, 1};
    const QByteArray rec = UsrRecord(card);
    NUsr::CCard back;
    ASSERT_TRUE(m_mngr.DecodeCard(reinterpret_cast<const WORD*>(rec.constData()), NUsr::CMngr::REC_SIZE, &back));
    // Equality after the round trip means the level comes back as -1 and the rights keep the order
    // 4, 2, 1.
    EXPECT_TRUE(back.IsEqual(card));
    EXPECT_TRUE(m_mngr.GetLastErrorText().IsEmpty());

    // Without a card the current card is filled; a failed decode leaves it alone.
    ASSERT_TRUE(m_mngr.DecodeCard(reinterpret_cast<const WORD*>(rec.constData()), NUsr::CMngr::REC_SIZE, nullptr));
    const QByteArray bad = EndlessRecord();
    // The failing decode sets the error text but leaves the current card as the previous decode
    // filled it.
    EXPECT_FALSE(m_mngr.DecodeCard(reinterpret_cast<const WORD*>(bad.constData()), NUsr::CMngr::REC_SIZE, nullptr));
    EXPECT_STREQ(m_mngr.GetLastErrorText(), "Falsche Benutzerdatei !");
    NUsr::CCard current;
    m_mngr.GetCard(current);
    EXPECT_TRUE(current.IsEqual(card));
}

TEST_F(UsrMngr, CardTooLargeForARecordIsRefusedAndNothingWritten)
{
    WriteFile(UsrHeader() + UsrRecord(1, "EINS"));
    const QByteArray before = FileData();
    NUsr::CCard card = NewUser("GROSS");
    // A 1000-character full name cannot fit in one record, so both the plain encode and the append
    // fail, leaving the file byte for byte as it was.
    card.m_strFullName = NLib::CStr(U'x', 1000);
    // Half as many WORDs as REC_SIZE bytes.
    WORD buf[NUsr::CMngr::REC_SIZE / 2];
    EXPECT_FALSE(m_mngr.EncodeCard(buf, card));
    EXPECT_FALSE(m_mngr.OnMakeCard(card));
    EXPECT_EQ(FileData(), before);
    NUsr::CCard current;
    m_mngr.GetCard(current);
    EXPECT_EQ(current.m_nId, 0) << "no card is current after a failed append";
}

TEST_F(UsrMngr, TakeModifyAndDeleteWorkOnTheTakenRecord)
{
    WriteFile(UsrHeader() + UsrRecord(1, "EINS") + UsrRecord(3, "DREI") + UsrRecord(5, "FUENF"));
    const QByteArray before = FileData();

    EXPECT_FALSE(m_mngr.OnModifyCard(nullptr)) << "no card taken";
    // Id 0 is refused, and so is 4, which no record holds.
    EXPECT_FALSE(m_mngr.OnTakeCard(0));
    EXPECT_FALSE(m_mngr.OnTakeCard(4));

    ASSERT_TRUE(m_mngr.OnTakeCard(3));
    NUsr::CCard card;
    m_mngr.GetCard(card);
    card.m_strFullName = "Drei, neu";
    card.m_nId = 4;
    EXPECT_FALSE(m_mngr.OnModifyCard(&card)) << "another id";
    card.m_nId = 0;
    ASSERT_TRUE(m_mngr.OnModifyCard(&card)) << "id 0 keeps the current id";
    m_mngr.GetCard(card);
    EXPECT_EQ(card.m_nId, 3);

    auto recs = Records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_STREQ(recs[1].m_strFullName, "Drei, neu");
    EXPECT_EQ(recs[1].m_nId, 3);
    // Records sit at 2048, 3072 and 4096, so only bytes 3072 to 4095, the record of id 3, may
    // change.
    EXPECT_EQ(FileData().left(3072), before.left(3072));
    EXPECT_EQ(FileData().mid(4096), before.mid(4096));

    // Deleting rewrites the record in place as an empty one. The count stays 3, the record of id 5
    // keeps its place, and id 3 can no longer be taken.
    ASSERT_TRUE(m_mngr.OnDeleteCard());
    EXPECT_FALSE(m_mngr.OnDeleteCard()) << "no card current any more";
    recs = Records();
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_TRUE(recs[1].IsEqual(NUsr::CCard())) << "a deleted user stays as an empty record";
    EXPECT_EQ(recs[2].m_nId, 5);
    EXPECT_FALSE(m_mngr.OnTakeCard(3));
}

TEST_F(UsrMngr, MakeRefusedWhileACardIsCurrent)
{
    WriteFile(UsrHeader() + UsrRecord(1, "EINS"));
    ASSERT_TRUE(m_mngr.OnTakeCard(1));
    NUsr::CCard card = NewUser("ZWEI");
    EXPECT_FALSE(m_mngr.OnMakeCard(card));
    m_mngr.OnCloseCard();
    ASSERT_TRUE(m_mngr.OnMakeCard(card));
    // One record with id 1 exists, so the new id is 2, and the new record is the one OnModifyCard
    // then writes to.
    EXPECT_EQ(card.m_nId, 2);
    card.m_strFullName = "geändert";
    ASSERT_TRUE(m_mngr.OnModifyCard(&card)) << "the cursor stays on the new record";
    const auto recs = Records();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_STREQ(recs[1].m_strFullName, "geändert");
}

TEST_F(UsrMngr, FindByNameNeverLetsAWriteHitTheRecordTakenBefore)
{
    WriteFile(UsrHeader() + UsrRecord(1, "EINS") + UsrRecord(2, "ZWEI"));
    const QByteArray before = FileData();
    ASSERT_TRUE(m_mngr.OnTakeCard(1));
    // The lookup replaces the card taken before. The following modify is refused and the file
    // stays unchanged, so neither record is written.
    ASSERT_TRUE(m_mngr.FindByName("ZWEI"));
    EXPECT_FALSE(m_mngr.OnModifyCard(nullptr));
    EXPECT_EQ(FileData(), before);
}

} // namespace
