// The log viewer: the file chosen in the project's log folder, shown with its scroll ranges,
// scrolled by lines, pages and the thumb, resized, printed to PDF, closed from its menu; an empty
// log and a cancelled choice.
#include "app/ui/logfile_ui.h"

#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/keep_output.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/special_files.h"
#include "tests/support/ui/dialog_driver.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QScrollBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

class LogViewer : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_cwd = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        QDir().mkpath("Halle/log");
    }
    void TearDown() override
    {
        Close();
        QDir::setCurrent(m_cwd);
    }
    // Destroys the window, which deletes itself.
    void Close()
    {
        if (m_pViewer)
            m_pViewer->DestroyWindow();
        m_pViewer = nullptr;
    }

    // A log file below the project's log folder; its path.
    QString Write(const char* pszName, const std::vector<std::string>& lines)
    {
        const QString path = QDir(m_dir.path()).filePath(QString("Halle/log/") + pszName);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (const std::string& line : lines)
            f.write((line + "\r\n").c_str());
        return path;
    }

    // The viewer with the file chosen; null when it did not load.
    CLogFileUI* Open(const QString& path)
    {
        NTest::CFileDlgAnswerer chooser;
        chooser.AnswerPath(path.toUtf8().constData());
        m_pViewer = new CLogFileUI("Halle", nullptr);
        const bool loaded = m_pViewer->OpenFile();
        EXPECT_EQ(chooser.Count(), 1);
        if (chooser.Count() == 1)
        {
            const NPlat::FileDlgArgs& args = chooser.Choosers().front();
            EXPECT_TRUE(args.folder.Right(9) == "Halle/log") << args.folder.GetString();
            EXPECT_EQ(args.fileName, "dp*");
        }
        return loaded ? m_pViewer : nullptr;
    }

    SCROLLINFO Bar(int nBar)
    {
        SCROLLINFO si;
        m_pViewer->GetScrollInfo(nBar, &si, SIF_ALL);
        return si;
    }
    void Send(UINT msg, int nCode, int nPos = 0)
    {
        m_pViewer->SendMessage(msg, MAKEWPARAM(nCode, nPos), 0);
    }
    QWidget* Frame()
    {
        return m_pViewer->GetWidget()->window();
    }
    // Prints to a PDF in the temporary folder; its path.
    QString PrintPdf(const char* pszName)
    {
        const QString pdf = QDir(m_dir.path()).filePath(pszName);
        PrintInto(pdf);
        return pdf;
    }
    void PrintInto(const QString& pdf)
    {
        NTest::CPrintDlgAnswerer printDlg;
        printDlg.AnswerPdf(pdf.toUtf8().constData());
        m_pViewer->SendMessage(WM_COMMAND, CLogFileUI::ID_LOG_PRINT, 0);
        EXPECT_EQ(printDlg.Count(), 1);
    }

    QTemporaryDir m_dir;
    QString m_cwd;
    CLogFileUI* m_pViewer = nullptr;
};

std::vector<std::string> MonitoringLines(int nCount, const char* pszDate)
{
    std::vector<std::string> lines;
    for (int i = 0; i < nCount; ++i)
    {
        char sz[160];
        std::snprintf(sz, sizeof sz, "%s, %02d:%02d:%02d  Modul %03d E%d Pegel %s", pszDate, i / 3600 % 24, i / 60 % 60,
                      i % 60, i % 250 + 1, i % 8 + 1, i % 2 ? "an" : "aus");
        lines.push_back(sz);
    }
    return lines;
}

TEST_F(LogViewer, ShowsTheChosenFileWithItsScrollRanges)
{
    std::vector<std::string> lines = MonitoringLines(300, "05.03.2026");
    lines[7] += std::string(200, '#') + " Ende";
    ASSERT_NE(Open(Write("Dp260305.log", lines)), nullptr);
    EXPECT_EQ(m_pViewer->GetTitle(), "TVX4800-Projekt:Halle-Logdatei : Dp260305");
    EXPECT_EQ(m_pViewer->GetLineCount(), 300);
    Frame()->resize(700, 400);
    NTest::PumpFor(50);

    const SCROLLINFO v = Bar(SB_VERT);
    EXPECT_EQ(v.nMax, 299);
    EXPECT_EQ(v.nPos, 0);
    ASSERT_GT(v.nPage, 5u);
    const SCROLLINFO h = Bar(SB_HORZ);
    EXPECT_EQ(h.nMax, static_cast<int>(lines[7].size()) - 1);
    ASSERT_GT(h.nPage, 10u);
    NTest::SavePicture(Frame(), "logviewer_top");

    // Pages move by what the window shows; lines by one; top and bottom to the ends.
    Send(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Bar(SB_VERT).nPos, static_cast<int>(v.nPage));
    Send(WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(Bar(SB_VERT).nPos, static_cast<int>(v.nPage) - 1);
    Send(WM_VSCROLL, SB_BOTTOM);
    EXPECT_EQ(Bar(SB_VERT).nPos, 300 - static_cast<int>(v.nPage));
    NTest::SavePicture(Frame(), "logviewer_bottom");
    Send(WM_VSCROLL, SB_TOP);
    EXPECT_EQ(Bar(SB_VERT).nPos, 0);
    Send(WM_HSCROLL, SB_PAGERIGHT);
    EXPECT_EQ(Bar(SB_HORZ).nPos, static_cast<int>(h.nPage));
    NTest::SavePicture(Frame(), "logviewer_right");
    Send(WM_HSCROLL, SB_LINELEFT);
    EXPECT_EQ(Bar(SB_HORZ).nPos, static_cast<int>(h.nPage) - 1);
    // The thumb dragged to line 120.
    QScrollBar* thumb = nullptr;
    for (QScrollBar* bar : Frame()->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical)
            thumb = bar;
    ASSERT_NE(thumb, nullptr);
    thumb->setSliderDown(true);
    thumb->setSliderPosition(120);
    thumb->setSliderDown(false);
    EXPECT_EQ(Bar(SB_VERT).nPos, 120);

    // A larger window keeps the positions and shows more per page.
    Frame()->resize(900, 600);
    NTest::PumpFor(50);
    EXPECT_EQ(Bar(SB_VERT).nPos, 120);
    EXPECT_EQ(Bar(SB_HORZ).nPos, static_cast<int>(h.nPage) - 1);
    EXPECT_GT(Bar(SB_VERT).nPage, v.nPage);
    EXPECT_GT(Bar(SB_HORZ).nPage, h.nPage);
}

TEST_F(LogViewer, PrintsPagesWithoutTheFilesDateInFrontOfTheLines)
{
    std::vector<std::string> lines = MonitoringLines(150, "05.03.2026");
    lines[1] = "04.03.2026, 23:59:59  Modul 001 vom Vortag";
    ASSERT_NE(Open(Write("Dp260305.log", lines)), nullptr);
    const QString pdf = PrintPdf("log.pdf");
    const int nPages = NTest::PdfPageCount(pdf);
    ASSERT_GE(nPages, 2);
    // pdftotext lays out the blanks its own way: texts are compared with single blanks.
    const QString first = NTest::PdfText(pdf, 1).simplified();
    EXPECT_TRUE(first.contains("Logdatei vom 05.03.2026")) << first.toStdString();
    EXPECT_TRUE(first.contains("Uhrzeit Ein-/Ausgang"));
    EXPECT_TRUE(first.contains(QString("Seite 1 von %1").arg(nPages)));
    EXPECT_TRUE(first.contains("00:00:00 Modul 001 E1 Pegel aus"));
    EXPECT_FALSE(first.contains("05.03.2026, 00:00:00"));
    EXPECT_TRUE(first.contains("04.03.2026, 23:59:59 Modul 001 vom Vortag"));
    EXPECT_TRUE(NTest::PdfText(pdf, nPages).contains(QString("Seite %1 von %1").arg(nPages)));
    // Every line once, in order, over the pages.
    const QString all = NTest::PdfText(pdf).simplified();
    int nFrom = 0;
    for (int i = 2; i < 150; ++i)
    {
        const QString text = QString::fromStdString(lines[static_cast<std::size_t>(i)].substr(12)).simplified();
        const int at = all.indexOf(text, nFrom);
        ASSERT_GE(at, 0) << "line " << i;
        nFrom = at + 1;
    }
    const QString png = QDir(m_dir.path()).filePath("logviewer_print");
    EXPECT_TRUE(NTest::PdfPageToPng(pdf, 1, png));
    NTest::KeepOutput(png + ".png");
}

TEST_F(LogViewer, FileThatFillsOnePageExactlyPrintsOnOnePage)
{
    // How many lines the first page of a longer file takes.
    ASSERT_NE(Open(Write("Dp260305.log", MonitoringLines(400, "05.03.2026"))), nullptr);
    const QString first = NTest::PdfText(PrintPdf("long.pdf"), 1);
    const int nPerPage = static_cast<int>(first.count("Modul"));
    ASSERT_GT(nPerPage, 20);
    Close();

    for (const int nLines : {nPerPage, nPerPage + 1})
    {
        SCOPED_TRACE(nLines);
        ASSERT_NE(Open(Write("Dp260306.log", MonitoringLines(nLines, "06.03.2026"))), nullptr);
        const QString pdf = PrintPdf("fill.pdf");
        const int nPages = nLines == nPerPage ? 1 : 2;
        EXPECT_EQ(NTest::PdfPageCount(pdf), nPages);
        EXPECT_TRUE(NTest::PdfText(pdf, 1).contains(QString("Seite 1 von %1").arg(nPages)));
        Close();
    }
}

TEST_F(LogViewer, EmptyLogShowsNothingAndPrintsOneEmptyPage)
{
    ASSERT_NE(Open(Write("Dp260307.log", {})), nullptr);
    EXPECT_EQ(m_pViewer->GetLineCount(), 0);
    EXPECT_EQ(Bar(SB_VERT).nMax, 0);
    Send(WM_VSCROLL, SB_PAGEDOWN);
    EXPECT_EQ(Bar(SB_VERT).nPos, 0);
    NTest::SavePicture(Frame(), "logviewer_empty");
    const QString pdf = PrintPdf("empty.pdf");
    EXPECT_EQ(NTest::PdfPageCount(pdf), 1);
    const QString text = NTest::PdfText(pdf, 1);
    EXPECT_TRUE(text.contains("Logdatei vom 07.03.2026"));
    EXPECT_TRUE(text.contains("Seite 1 von 1"));
}

TEST_F(LogViewer, CancelledChoiceLeavesTheWindowWithoutLines)
{
    NTest::CFileDlgAnswerer chooser;
    chooser.AnswerCancel();
    m_pViewer = new CLogFileUI("Halle", nullptr);
    EXPECT_FALSE(m_pViewer->OpenFile());
    EXPECT_EQ(m_pViewer->GetLineCount(), 0);
    EXPECT_EQ(m_pViewer->GetTitle(), "Halle-Logdatei");
    EXPECT_EQ(QDir::currentPath(), m_dir.path());
}

// What is no regular file is not read: a FIFO nobody writes would stop the window for good, a
// link to /dev/zero would read until the memory is gone. The box says what it is, and so it does
// for a file larger than the window takes; the window is left without lines.
TEST_F(LogViewer, WhatIsNoRegularFileOrTooLargeIsNotReadAndTold)
{
    NTest::CUnfitPaths unfit(QDir(m_dir.path()).filePath("Halle/log").toStdString(), "Dp260305", ".log");
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        SCOPED_TRACE(p.what);
        NTest::CHangGuard guard("the log viewer on " + p.what);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        EXPECT_EQ(Open(QString::fromStdString(p.path)), nullptr);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, NPlat::FileFaultText(p.path.c_str(), p.fault, false));
        EXPECT_EQ(m_pViewer->GetLineCount(), 0);
        Close();
    }
    // Sparse: larger than 64 MB without taking the room.
    const QString big = Write("Dp260306.log", {"05.03.2026, 08:00:00 Meldung"});
    ASSERT_TRUE(QFile::resize(big, NLib::CDailyLogFile::LOAD_MAX + 1));
    NTest::CMsgBoxAnswerer boxes({IDOK});
    EXPECT_EQ(Open(big), nullptr);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(QString::fromUtf8(boxes.Last().text.GetString()),
              "Die Datei " + big + " ist größer als 64 MB und wird nicht angezeigt.");
}

// The printout into a PDF named like a FIFO, a device or a folder is refused before anything
// waits on it; onto a full disk it is told, and the file that was there stays as it was.
TEST_F(LogViewer, APrintoutThatCannotBeWrittenIsTold)
{
    ASSERT_NE(Open(Write("Dp260305.log", MonitoringLines(200, "05.03.2026"))), nullptr);
    NTest::CUnfitPaths unfit(m_dir.path().toStdString(), "Ausdruck", ".pdf");
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        SCOPED_TRACE(p.what);
        NTest::CHangGuard guard("the log's printout into " + p.what);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        PrintInto(QString::fromStdString(p.path));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(std::string(boxes.Last().text.GetString()),
                  "Die Datei \"" + p.path +
                      "\" kann nicht geschrieben werden: " + NPlat::FileFaultReason(p.fault).GetString() + ".");
    }
    const QString pdf = QDir(m_dir.path()).filePath("log.pdf");
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    NTest::CMsgBoxAnswerer boxes({IDOK});
    {
        NTest::CFileSizeLimit full(5000);
        PrintInto(pdf);
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(QString::fromUtf8(boxes.Last().text.GetString()).contains("nicht vollständig geschrieben"))
        << boxes.Last().text.GetString();
    QFile left(pdf);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray("alt"));
    EXPECT_EQ(m_pViewer->GetLineCount(), 200) << "the window goes on";
}

TEST_F(LogViewer, ExitFromTheMenuOrTheCloseBoxClosesAndDeletesTheWindow)
{
    for (const bool bMenu : {true, false})
    {
        SCOPED_TRACE(bMenu ? "menu" : "close box");
        ASSERT_NE(Open(Write("Dp260305.log", MonitoringLines(3, "05.03.2026"))), nullptr);
        const QPointer<QWidget> frame = Frame();
        if (bMenu)
            m_pViewer->SendMessage(WM_COMMAND, CLogFileUI::ID_LOG_EXIT, 0);
        else
            NTest::CloseBox(frame);
        m_pViewer = nullptr;
        NTest::PumpUntil([&]() { return frame.isNull(); }, 2000);
        EXPECT_TRUE(frame.isNull());
    }
}

} // namespace
