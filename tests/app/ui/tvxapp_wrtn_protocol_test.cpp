// The maintenance protocol printed from the menu of the running program: its cover names the
// project by the whole path of its file, in the session that made the default project and after
// a restart that finds it by its relative name.
#include "app/core/usrmngr.h"
#include "app/ui/mainres.h"
#include "framework/dbmanager.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_find_dlg.h"
#include "maintenance/wrtn_mngr.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/special_files.h"
#include "tests/support/ui/dialog_driver.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>

using namespace NTest;

namespace
{

class TvxAppWrtnProtocol : public CTvxAppTest
{
  protected:
    // "&Wartungsprotokolle": the first finished run opened and printed with the results chosen
    // last; the cover's "Projektname" line.
    QString PrintedProjectLine()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("Protokoll.pdf");
        PrintProtocol(pdf);
        const QRegularExpression line("Projektname[^\\n]*");
        return line.match(PdfText(pdf, 1)).captured(0).simplified();
    }
    void PrintProtocol(const QString& pdf)
    {
        CPrintDlgAnswerer printer;
        printer.AnswerPdf(pdf.toUtf8().constData());
        bool bPrinted = false;
        DriveNextModal("Wartungsauswahl", [&](QWidget* finder) {
            DriveNextModal("Protokoll der Wartung von motorischen Klappen", [&](QWidget* w) {
                DriveNextModal("Wartungsprotokoll drucken", [](QWidget* choice) { ClickButton(choice, IDOK); });
                ClickButton(w, CWrtnDlg::IDC_PRINT);
                bPrinted = true;
                DriveNextModal("Wartungsauswahl", [](QWidget* again) { ClickButton(again, IDCANCEL); });
                ClickButton(w, CWrtnDlg::IDC_WRTN_CLOSE);
            });
            ClickButton(finder, CWrtnFindDlg::IDC_OPEN);
        });
        Choose(ID_WRTN_LOGS);
        EXPECT_TRUE(PumpUntil([&] { return bPrinted && !m_app->m_bWrtnDlgOpen; }, 20000));
        PumpFor(100);
    }
    void MakeFinishedRun()
    {
        CWrtnCard run;
        run.m_strName = "Prüfung";
        run.m_tDatum = NLib::CDateTime::Now();
        run.m_nStatus = eWrtnStatusOk;
        ASSERT_TRUE(CWrtnMngr().OnMakeCard(&run, nullptr));
    }
};

TEST_F(TvxAppWrtnProtocol, CoverNamesTheProjectByItsWholePathAlsoAfterARestart)
{
    QString lines[2];
    for (QString& line : lines)
    {
        CMsgBoxAnswerer boxes({IDOK}); // the first start's missing default project
        ASSERT_TRUE(Start());
        const std::string whole = Home("TVX.MDB").toStdString();
        EXPECT_EQ(m_app->m_strProjectPath.Str(), whole);
        EXPECT_EQ(g_pDbManager->GetName().ToCString().Str(), whole);
        if (&line == &lines[0])
            MakeFinishedRun();
        line = PrintedProjectLine();
        EXPECT_GE(CloseAndExit(), 0);
        // The account made at the first start logs in the second time.
        qunsetenv(NUsr::kAdminPasswordVar);
    }
    EXPECT_EQ(lines[0].toStdString(), "Projektname : TVX, " + Home("TVX.MDB").toStdString());
    EXPECT_EQ(lines[1].toStdString(), lines[0].toStdString()) << "the same after the restart";
}

// The protocol printed into a FIFO nobody reads, or onto a disk that takes only its first bytes
// (a limit on the size of files), is told; the protocol printed there before stays as it was.
TEST_F(TvxAppWrtnProtocol, AProtocolThatCannotBeWrittenIsTold)
{
    {
        CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        ASSERT_TRUE(Start());
    }
    MakeFinishedRun();
    QTemporaryDir dir;
    const QString fifo = dir.filePath("Fifo.pdf");
    ASSERT_EQ(::mkfifo(fifo.toUtf8().constData(), 0600), 0);
    const QString pdf = dir.filePath("Protokoll.pdf");
    {
        QFile old(pdf);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("alt");
    }
    for (const bool bFull : {false, true})
    {
        SCOPED_TRACE(bFull ? "full disk" : "FIFO");
        CHangGuard guard(bFull ? "the protocol onto a full disk" : "the protocol into a FIFO");
        CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        {
            std::unique_ptr<CFileSizeLimit> full = bFull ? std::make_unique<CFileSizeLimit>(4096) : nullptr;
            PrintProtocol(bFull ? pdf : fifo);
        }
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(QString::fromUtf8(boxes.Last().text.GetString())
                        .contains(bFull ? "kann nicht geschrieben werden: sie wurde nicht vollständig geschrieben"
                                        : "kann nicht geschrieben werden: sie ist eine Pipe (FIFO)"))
            << boxes.Last().text.GetString();
    }
    QFile left(pdf);
    ASSERT_TRUE(left.open(QIODevice::ReadOnly));
    EXPECT_EQ(left.readAll(), QByteArray("alt"));
    EXPECT_GE(CloseAndExit(), 0);
}

} // namespace
