/*
 * Builds raw user file contents for the tests and reads them back. Records are encoded and decoded
 * through NUsr::CMngr in buffers of REC_SIZE bytes viewed as WORDs. The file starts with two
 * header records, which Records() skips. CUsrFileTest points its manager at a temporary directory,
 * and WriteFile and FileData work on the .USR file there.
 */
#include "tests/app/core/usrfile_fixture.h"

#include "framework/tagcodec.h"

#include <QFile>

#include <cstring>

namespace NTest
{

QByteArray UsrRecord(const NUsr::CCard& card)
{
    NUsr::CMngr mngr;
    QByteArray rec(NUsr::CMngr::REC_SIZE, '\0');
    EXPECT_TRUE(mngr.EncodeCard(reinterpret_cast<WORD*>(rec.data()), card));
    return rec;
}

QByteArray UsrRecord(int nId, const char* pszName, const char* pszPassword)
{
    NUsr::CCard card;
    card.m_nId = nId;
    card.m_strName = pszName;
    card.m_strPassword = pszPassword;
    // Id 0 gets level 0 as well, giving the empty record that the tests use for a deleted user.
    card.m_nLevel = nId ? 1 : 0;
    return UsrRecord(card);
}

QByteArray ZeroRecord()
{
    return QByteArray(NUsr::CMngr::REC_SIZE, '\0');
}

QByteArray EndlessRecord()
{
    QByteArray rec(NUsr::CMngr::REC_SIZE, '\0');
    // Only two fields are written into the zeroed buffer, and nothing after them.
    NLib::CTagWriter writer(reinterpret_cast<WORD*>(rec.data()), NUsr::CMngr::REC_SIZE);
    writer.AddInt(9, 1);
    writer.AddText("OHNEENDE", 2);
    return rec;
}

QByteArray FlippedRecord(int nId, const char* pszName)
{
    QByteArray rec = UsrRecord(nId, pszName);
    rec[600] = static_cast<char>(rec[600] ^ 0x01); // the low half of a data word
    return rec;
}

QByteArray UsrHeader()
{
    return QByteArray(2 * NUsr::CMngr::REC_SIZE, 'H');
}

void CUsrFileTest::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_path = m_dir.filePath("TVX.USR");
    // The manager gets the base name without extension, while m_path names TVX.USR. Tests that
    // expect the manager to read what WriteFile wrote rely on these being the same file.
    m_mngr.SetFile(m_dir.filePath("TVX").toUtf8().constData());
}

void CUsrFileTest::WriteFile(const QByteArray& data)
{
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
}

QByteArray CUsrFileTest::FileData() const
{
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::vector<NUsr::CCard> CUsrFileTest::Records()
{
    const QByteArray data = FileData();
    std::vector<NUsr::CCard> cards;
    NUsr::CMngr reader;
    // Only whole records after the header are read; a shorter tail is ignored.
    for (qsizetype pos = 2 * NUsr::CMngr::REC_SIZE; pos + NUsr::CMngr::REC_SIZE <= data.size();
         pos += NUsr::CMngr::REC_SIZE)
    {
        QByteArray rec = data.mid(pos, NUsr::CMngr::REC_SIZE);
        NUsr::CCard card;
        // The record still counts, marked with id -1, so indexes into the result match record
        // positions in the file.
        if (!reader.DecodeCard(reinterpret_cast<const WORD*>(rec.constData()), NUsr::CMngr::REC_SIZE, &card))
            card.m_nId = -1;
        cards.push_back(card);
    }
    return cards;
}

} // namespace NTest
