#include "platform/base/profile.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
} // namespace
