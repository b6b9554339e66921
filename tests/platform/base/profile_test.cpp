#include "platform/base/profile.h"
#include "tests/support/special_files.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

namespace
{
// Writes that repeat, clear or first set an entry, each read back from a fresh profile.
TEST(Profile, WritesReadBackIncludingRepeatsAndEmptyOrZeroValues)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NPlat::SetProfileFolder(dir.path().toUtf8().constData());

    EXPECT_EQ(NPlat::GetProfileString("S", "Text", "dflt"), "dflt");
    ASSERT_TRUE(NPlat::WriteProfileString("S", "Text", ""));
    EXPECT_EQ(NPlat::GetProfileString("S", "Text", "dflt"), "");
    for (const char* value : {"a", "a", "b", "", "b"})
    {
        ASSERT_TRUE(NPlat::WriteProfileString("S", "Text", value));
        EXPECT_EQ(NPlat::GetProfileString("S", "Text", "dflt"), value);
    }

    EXPECT_EQ(NPlat::GetProfileInt("S", "Number", 7), 7);
    for (const int value : {0, 0, 5, 5, -1, 0})
    {
        ASSERT_TRUE(NPlat::WriteProfileInt("S", "Number", value));
        EXPECT_EQ(NPlat::GetProfileInt("S", "Number", 7), value);
    }
    // A text entry that is not a number is replaced by the number written.
    ASSERT_TRUE(NPlat::WriteProfileString("S", "Number", "x0"));
    ASSERT_TRUE(NPlat::WriteProfileInt("S", "Number", 0));
    EXPECT_EQ(NPlat::GetProfileInt("S", "Number", 7), 0);
}

// A file of its own keeps its values apart from the folder's profile; pointing at the folder
// again finds the folder's values as they were.
TEST(Profile, AFileOfItsOwnKeepsItsValuesApart)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    NPlat::SetProfileFolder(dir.filePath("user").toUtf8().constData());
    ASSERT_TRUE(NPlat::WriteProfileString("Last Project", "Path", "/a/TVX.MDB"));
    const CString userFile = NPlat::ProfileFile();

    const QString own = dir.filePath("b/TVX4800.conf");
    NPlat::SetProfileFile(own.toUtf8().constData());
    EXPECT_EQ(QString::fromUtf8(NPlat::ProfileFile().GetString()), own);
    EXPECT_EQ(NPlat::GetProfileString("Last Project", "Path", "TVX.MDB"), "TVX.MDB");
    ASSERT_TRUE(NPlat::WriteProfileString("Last Project", "Path", "/b/TVX.MDB"));
    EXPECT_TRUE(QFile::exists(own));

    NPlat::SetProfileFolder(dir.filePath("user").toUtf8().constData());
    EXPECT_EQ(NPlat::ProfileFile(), userFile);
    EXPECT_EQ(NPlat::GetProfileString("Last Project", "Path", ""), "/a/TVX.MDB");
    NPlat::SetProfileFile(own.toUtf8().constData());
    EXPECT_EQ(NPlat::GetProfileString("Last Project", "Path", ""), "/b/TVX.MDB");
    NPlat::SetProfileFolder(dir.filePath("user").toUtf8().constData());
}

// The values' file (or its lock) that is no regular file is not read: QSettings would wait for ever
// on a FIFO. Its values are the defaults, nothing is written, and the FIFO stays.
TEST(Profile, AFileOfValuesThatIsNoFileIsNeitherReadNorWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char* pszFifo : {"TVX4800.conf", "TVX4800.conf.lock"})
    {
        SCOPED_TRACE(pszFifo);
        const QString file = dir.filePath("TVX4800.conf");
        QFile::remove(file);
        QFile::remove(file + ".lock");
        ASSERT_EQ(::mkfifo(dir.filePath(pszFifo).toUtf8().constData(), 0600), 0);
        NPlat::SetProfileFile(file.toUtf8().constData());
        {
            NTest::CHangGuard guard(std::string("the values with a FIFO as ") + pszFifo);
            EXPECT_EQ(NPlat::GetProfileString("S", "Text", "dflt"), "dflt");
            EXPECT_EQ(NPlat::GetProfileInt("S", "Number", 7), 7);
            EXPECT_FALSE(NPlat::WriteProfileString("S", "Text", "a"));
            EXPECT_FALSE(NPlat::WriteProfileInt("S", "Number", 1));
            EXPECT_FALSE(NPlat::DeleteProfileEntry("S", "Text"));
            EXPECT_EQ(NPlat::ProfileFile(), file.toUtf8().constData());
        }
        EXPECT_EQ(NPlat::CheckRegularFile(dir.filePath(pszFifo).toUtf8().constData()), NPlat::EFileFault::eFifo);
    }
    NPlat::SetProfileFile("");
}
} // namespace
