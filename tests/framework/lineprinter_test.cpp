/*
 * Tests CLinePrinter with port 2 pointed, through the TVX_LPT2 environment variable, at a
 * temporary file, a missing path or /dev/full.
 */
#include "framework/lineprinter.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Points port 2 at a path for the duration of a test.
class CPortPath
{
  public:
    explicit CPortPath(const QString& path)
    {
        // The variable is overwritten for the object's lifetime and removed again in the
        // destructor.
        setenv("TVX_LPT2", path.toLocal8Bit().constData(), 1);
    }
    ~CPortPath()
    {
        unsetenv("TVX_LPT2");
    }
};

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}
} // namespace

TEST(LinePrinter, ResetsThePrinterAndWritesTextInCodePage1252)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("lpt2");
    {
        // The file must exist beforehand, since Open makes no file where the device should be.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    CPortPath port(path);
    NLib::CLinePrinter printer;
    ASSERT_TRUE(printer.Open(2));
    EXPECT_TRUE(printer.Write("Störung Klappe 12\r\n"));
    EXPECT_TRUE(printer.Close());
    // Open sends its reset bytes before any text, and the text arrives as code page 1252 bytes.
    EXPECT_EQ(ReadAll(path), QByteArray("\x1b"
                                        "ESt\xf6rung Klappe 12\r\n"));

    // Write fails after Close, and a second Close still succeeds.
    EXPECT_FALSE(printer.Write("nach dem Schliessen"));
    EXPECT_TRUE(printer.Close());
}

TEST(LinePrinter, PortWithoutDeviceStaysClosed)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing");
    CPortPath port(path);
    NLib::CLinePrinter printer;
    EXPECT_FALSE(printer.Open(2));
    EXPECT_FALSE(QFile::exists(path)); // no file is made in the device's place
    EXPECT_FALSE(printer.Write("x"));
    EXPECT_TRUE(printer.Close());
    // Port 0 does not open.
    EXPECT_FALSE(printer.Open(0));
}

TEST(LinePrinter, PrinterThatTakesNoBytesIsNotOpened)
{
    CPortPath port("/dev/full"); // opens, but every write fails
    NLib::CLinePrinter printer;
    // A port whose first write fails counts as not opened.
    EXPECT_FALSE(printer.Open(2));
    EXPECT_FALSE(printer.Write("x"));
    EXPECT_TRUE(printer.Close());
}
