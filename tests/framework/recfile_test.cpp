/*
 * Tests a file of fixed-size records behind two header records. Opening is checked against
 * missing, non-regular and unreadable files, and a short file must be padded to the two headers. A
 * CPos cursor reads, rewrites and appends records, a partial last record is padded before an
 * append, and two openers must append one after the other. Each test writes the raw bytes with Qt
 * in a temporary directory, drives CRecFile, and then compares the bytes on disk.
 */
#include "framework/recfile.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/special_files.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// Records are 8 bytes, so the two header records take the first 16 bytes.
constexpr WORD kRec = 8;

QByteArray Rec(char c)
{
    return QByteArray(kRec, c);
}

class RecFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("TVX.USR");
    }
    void Write(const QByteArray& data)
    {
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(data);
    }
    QByteArray Contents() const
    {
        QFile f(m_path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    NLib::CStr Path() const
    {
        return NLib::CStr(m_path.toUtf8().constData());
    }

    QTemporaryDir m_dir;
    QString m_path;
    // One record's room, filled by First and Next.
    char m_buf[kRec] = {};
};

TEST_F(RecFile, MissingFileIsNotCreated)
{
    NLib::CRecFile file;
    EXPECT_FALSE(file.Open(Path(), kRec));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetFault(), NPlat::EFileFault::eMissing);
    // The failed Open must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(m_path));
}

// The user file goes by the file layer's rule: what is no regular file is refused and says why;
// a file without rights too.
TEST_F(RecFile, WhatIsNoRegularFileIsRefused)
{
    NTest::CUnfitPaths unfit(m_dir.path().toStdString(), "TVX", ".USR");
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        NTest::CHangGuard guard("the user file on " + p.what);
        NLib::CRecFile file;
        EXPECT_FALSE(file.Open(p.path.c_str(), kRec)) << p.what;
        EXPECT_EQ(file.GetFault(), p.fault) << p.what;
        // The refused path must still show the same fault afterwards, so Open changed nothing
        // there.
        EXPECT_EQ(NPlat::CheckRegularFile(p.path.c_str()), p.fault) << p.what << ": left as it was";
    }
    Write(Rec('h') + Rec('h'));
    // With every permission removed, the open runs as an ordinary user because a privileged user
    // could still open the file.
    ASSERT_TRUE(QFile::setPermissions(m_path, QFile::Permissions()));
    const NLib::CStr path = Path();
    NTest::RunAsOrdinaryUser([&path] {
        NLib::CRecFile file;
        EXPECT_FALSE(file.Open(path, kRec));
        EXPECT_EQ(file.GetFault(), NPlat::EFileFault::eNoRights);
    });
}

TEST_F(RecFile, ShortFileIsExtendedToTheTwoHeaderRecords)
{
    // Empty, 4-byte, 15-byte and 16-byte files must all end up at 16 bytes with their first bytes
    // kept, holding no records.
    const struct
    {
        QByteArray data;
        int nLength;
    } cases[] = {
        {QByteArray(), 2 * kRec},
        {QByteArray("HEAD"), 2 * kRec},
        {QByteArray(2 * kRec - 1, 'h'), 2 * kRec},
        {QByteArray(2 * kRec, 'h'), 2 * kRec},
    };
    for (const auto& c : cases)
    {
        Write(c.data);
        NLib::CRecFile file;
        ASSERT_TRUE(file.Open(Path(), kRec)) << c.data.size();
        EXPECT_EQ(file.GetCount(), 0);
        NLib::CRecFile::CPos pos(file);
        EXPECT_FALSE(pos.First(m_buf));
        file.Close();
        const QByteArray now = Contents();
        EXPECT_EQ(now.size(), c.nLength);
        EXPECT_TRUE(now.startsWith(c.data)) << "header bytes kept";
    }
}

TEST_F(RecFile, CursorWalksRewritesAndAppendsWholeRecords)
{
    Write(Rec('h') + Rec('h') + Rec('a') + Rec('b') + Rec('c'));
    NLib::CRecFile file;
    ASSERT_TRUE(file.Open(Path(), kRec));
    // A second Open on an open file returns TRUE.
    EXPECT_TRUE(file.Open(Path(), kRec)) << "already open";
    // Five records on disk minus the two headers gives a count of 3.
    EXPECT_EQ(file.GetCount(), 3);

    NLib::CRecFile::CPos pos(file);
    QByteArray seen;
    for (BOOL ok = pos.First(m_buf); ok; ok = pos.Next(m_buf))
        seen += QByteArray(m_buf, kRec);
    EXPECT_EQ(seen, Rec('a') + Rec('b') + Rec('c'));

    // First then Next puts the cursor on 'b' at byte 24, so WriteAt turns it into 'B'.
    ASSERT_TRUE(pos.First(m_buf));
    ASSERT_TRUE(pos.Next(m_buf));
    ASSERT_TRUE(pos.WriteAt(Rec('B').constData()));
    // Append writes 'd' at the end and leaves the cursor there, so the next WriteAt replaces it
    // with 'D'.
    ASSERT_TRUE(pos.Append(Rec('d').constData()));
    EXPECT_EQ(file.GetCount(), 4);
    ASSERT_TRUE(pos.WriteAt(Rec('D').constData())) << "the cursor stays on the appended record";
    file.Close();
    EXPECT_EQ(Contents(), Rec('h') + Rec('h') + Rec('a') + Rec('B') + Rec('c') + Rec('D'));
}

TEST_F(RecFile, PartialLastRecordIsCompletedBeforeAppending)
{
    // 24 + 3 = 27 bytes: one whole record after the headers plus three loose bytes.
    Write(Rec('h') + Rec('h') + Rec('a') + QByteArray("xyz"));
    NLib::CRecFile file;
    ASSERT_TRUE(file.Open(Path(), kRec));
    EXPECT_EQ(file.GetCount(), 1);
    NLib::CRecFile::CPos pos(file);
    ASSERT_TRUE(pos.First(m_buf));
    EXPECT_FALSE(pos.Next(m_buf)) << "a partial record is not read";

    ASSERT_TRUE(pos.Append(Rec('n').constData()));
    // The append pads "xyz" with 5 zero bytes to offset 32 and writes 'n' there, so GetPos gives 4
    // * 8; the count of 3 covers 'a', the padded record and 'n'.
    EXPECT_EQ(pos.GetPos(), 4 * kRec);
    EXPECT_EQ(file.GetCount(), 3);
    file.Close();
    EXPECT_EQ(Contents(), Rec('h') + Rec('h') + Rec('a') + QByteArray("xyz") + QByteArray(kRec - 3, '\0') + Rec('n'));
}

TEST_F(RecFile, HeadersAndClosedFilesAreNeverWritten)
{
    Write(Rec('h') + Rec('h') + Rec('a'));
    NLib::CRecFile file;
    // A cursor on a file that was never opened refuses First and Append.
    NLib::CRecFile::CPos pos(file);
    EXPECT_FALSE(pos.First(m_buf));
    EXPECT_FALSE(pos.Append(Rec('x').constData()));
    ASSERT_TRUE(file.Open(Path(), kRec));
    EXPECT_FALSE(pos.WriteAt(Rec('x').constData())) << "cursor not yet on a record";
    ASSERT_TRUE(pos.First(m_buf));
    file.Close();
    // After Close, the cursor that was on a record can no longer write or move.
    EXPECT_FALSE(pos.WriteAt(Rec('x').constData()));
    EXPECT_FALSE(pos.Next(m_buf));
    EXPECT_EQ(Contents(), Rec('h') + Rec('h') + Rec('a'));
}

TEST_F(RecFile, AppendGoesBehindRecordsAnotherOpenerAppended)
{
    Write(Rec('h') + Rec('h') + Rec('a'));
    NLib::CRecFile first;
    NLib::CRecFile second;
    ASSERT_TRUE(first.Open(Path(), kRec));
    ASSERT_TRUE(second.Open(Path(), kRec));
    NLib::CRecFile::CPos posFirst(first);
    NLib::CRecFile::CPos posSecond(second);
    // The second opener appends 'b' at offset 24; the first then appends 'c' at 32 instead of over
    // 'b', and its count includes 'b'.
    ASSERT_TRUE(posSecond.Append(Rec('b').constData()));
    ASSERT_TRUE(posFirst.Append(Rec('c').constData()));
    EXPECT_EQ(first.GetCount(), 3);
    first.Close();
    second.Close();
    EXPECT_EQ(Contents(), Rec('h') + Rec('h') + Rec('a') + Rec('b') + Rec('c'));
}

} // namespace
