// The maintenance protocol printed from the run dialog into PDF files and read back: the cover
// page with the head data and the results chosen, every damper row once on as many pages as it
// takes, the choice of results and what the dialog's grid shows afterwards.
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_pos_info.h"
#include "maintenance/ui/wrtn_print_dlg.h"
#include "tests/maintenance/ui/wrtn_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/keep_output.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{

using C = CWrtnDlg;
using NTest::GridRows;

class WrtnDlgPrint : public NTest::CWrtnDlgTest
{
  protected:
    void SetUp() override
    {
        CWrtnDlgTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        m_pdf = m_dir.filePath("Protokoll.pdf");
    }

    // In the choice of results that "&Drucken" opens: ticks exactly these (indexes 0 to 7), OK.
    static void ChooseResults(std::vector<int> ticked)
    {
        NTest::DriveNextModal([ticked](QWidget* w) {
            EXPECT_EQ(w->windowTitle(), "Wartungsprotokoll drucken");
            EXPECT_TRUE(NTest::ClippedTexts(w).empty());
            NTest::SavePicture(w, "wrtn_print_dlg");
            for (int i = 0; i < CWrtnPrintDlg::RESULTS; ++i)
                if (NTest::IsChecked(w, CWrtnPrintDlg::IDC_FIRST + i) !=
                    (std::find(ticked.begin(), ticked.end(), i) != ticked.end()))
                    NTest::ClickButton(w, CWrtnPrintDlg::IDC_FIRST + i);
            NTest::ClickButton(w, IDOK);
        });
    }
    // How often each damper name "K0001" ... stands in the text.
    static std::map<QString, int> Dampers(const QString& text)
    {
        std::map<QString, int> count;
        // On a small page a row's number may run into its name.
        const QRegularExpression re("K\\d{4}(?!\\d)");
        for (auto it = re.globalMatch(text); it.hasNext();)
            ++count[it.next().captured(0)];
        return count;
    }

    // The stored run printed as its protocol with every result into the PDF file.
    void PrintProtocol(int nRunId)
    {
        m_printer.AnswerPdf(m_pdf.toUtf8().constData());
        CWrtnDlg dlg(eWrtnDlgProtocol, nRunId, 0, nullptr);
        NTest::RunModal(dlg, [&](QWidget* w) {
            ChooseResults({0, 1, 2, 3, 4, 5, 6, 7});
            NTest::ClickButton(w, C::IDC_PRINT);
            NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
        });
    }
    // The first word of the text among the words; an empty word (and a failure) when none is.
    static NTest::CPdfWord FindWord(const std::vector<NTest::CPdfWord>& words, const QString& text)
    {
        const auto it =
            std::find_if(words.begin(), words.end(), [&text](const NTest::CPdfWord& wd) { return wd.text == text; });
        EXPECT_NE(it, words.end()) << text.toStdString();
        return it == words.end() ? NTest::CPdfWord{} : *it;
    }

    QTemporaryDir m_dir;
    QString m_pdf;
    NTest::CPrintDlgAnswerer m_printer;
};

TEST_F(WrtnDlgPrint, ProtocolOf250DampersHasItsCoverAndEveryRowOnce)
{
    const int nId = StoreRun("Jahresprüfung 2024", eWrtnStatusFaulty, 250,
                             {eWrtnStatusOk, eWrtnStatusOk, eWrtnStatusFaulty, eWrtnStatusTimeout});
    Exec("UPDATE Wartung SET UserCode = 'MÜLLER'"); // who ran it
    m_printer.AnswerPdf(m_pdf.toUtf8().constData());
    CWrtnDlg dlg(eWrtnDlgProtocol, nId, 0, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ChooseResults({0, 1, 2, 3, 4, 5, 6, 7});
        NTest::ClickButton(w, C::IDC_PRINT);
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 251) << "every row back after printing";
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    const int nPages = NTest::PdfPageCount(m_pdf);
    ASSERT_GE(nPages, 3);

    const QString cover = NTest::PdfText(m_pdf, 1).simplified();
    for (const char* pszText : {"Wartung von motorischen Lüftungsklappen",
                                "TVX4800 Quarnel",
                                "WARTUNGSLAUF",
                                "motorischer Lüftungsklappen",
                                "Benutzer : MÜLLER",
                                "Status",
                                "fehlerhaft",
                                "Datum der Wartung",
                                "05.03.2024 14:07:09",
                                "Timeout",
                                "01:30 min",
                                "Grenzwerte BSK",
                                "Laufzeit 1  00:10 .. 00:20 min    Laufzeit 2  00:11 .. 00:21 min",
                                "Grenzwerte ERK",
                                "Laufzeit 1  00:30 .. 00:40 min    Laufzeit 2  00:31 .. 00:41 min",
                                "Wartezeit LZ1",
                                "50  %",
                                "Der Ausdruck enthält nur folgende Ergebnisse",
                                "In Ordnung",
                                "Externer Zugriff-Timeout",
                                "Zustandsabfrage läuft noch..."})
        EXPECT_TRUE(cover.contains(QString::fromUtf8(pszText).simplified())) << pszText << "\n" << cover.toStdString();
    EXPECT_TRUE(cover.contains(QString("Seite 1 / %1").arg(nPages)));
    EXPECT_TRUE(Dampers(cover).empty());

    std::map<QString, int> all;
    for (int p = 2; p <= nPages; ++p)
    {
        const QString text = NTest::PdfText(m_pdf, p).simplified();
        EXPECT_TRUE(text.contains(QString("Seite %1 / %2").arg(p).arg(nPages))) << p;
        EXPECT_TRUE(text.contains("Objektname / Wartungsname")) << p;
        for (const auto& [name, n] : Dampers(text))
            all[name] += n;
        if (p == 2)
        {
            // The first row: number, damper, bus, location, run times and result.
            const QRegularExpression first("\\b1\\s+K0001\\s+001\\s+Raum 1\\s+00:12\\s+00:14\\s+in Ordnung");
            EXPECT_TRUE(first.match(text).hasMatch()) << text.toStdString();
            EXPECT_TRUE(text.contains("K0004 004 Raum 4 00:15 00:14 Timeout Relais anfangs")) << "K0004 started off";
        }
    }
    EXPECT_EQ(all.size(), 250u);
    for (const auto& [name, n] : all)
        EXPECT_EQ(n, 1) << name.toStdString();
    const QString pictures = QDir(QDir::tempPath()).filePath("tvx_pictures");
    QDir().mkpath(pictures);
    for (const auto& [nPage, name] : {std::pair{1, "wrtn_protocol_cover"}, std::pair{2, "wrtn_protocol_list"}})
    {
        const QString prefix = QDir(pictures).filePath(name);
        ASSERT_TRUE(NTest::PdfPageToPng(m_pdf, nPage, prefix));
        NTest::KeepOutput(prefix + ".png");
    }
}

// A run stopped before some of its dampers were switched, read back: those show "?" for their
// initial state in the grid, in the position information and in the printed protocol. The rows
// are as the program stores them (an initial value never read went into the yes/no column as
// true, in files written before too).
TEST_F(WrtnDlgPrint, NeverSwitchedDampersShowTheirInitialStateUnknown)
{
    const int nId = StoreRun("Abbruch", eWrtnStatusAborted, 4,
                             {eWrtnStatusOk, eWrtnStatusAborted, eWrtnStatusAborted, eWrtnStatusNew});
    // K0002 aborted before its output was read, K0003 while it waited for its condition, K0004
    // never reached.
    Exec("UPDATE Wartungspos SET State = 9, PrevState = 0, Anfangswert = 1 WHERE Klappe = 'K0002'");
    Exec("UPDATE Wartungspos SET State = 9, PrevState = 22, Anfangswert = 1 WHERE Klappe = 'K0003'");
    Exec("UPDATE Wartungspos SET State = 0, PrevState = 0, Anfangswert = 1 WHERE Klappe = 'K0004'");
    m_printer.AnswerPdf(m_pdf.toUtf8().constData());
    CWrtnDlg dlg(eWrtnDlgProtocol, nId, 0, nullptr);
    QString infoK2, infoK3;
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_ANFANG, C::COL_STATUS}),
                  (std::vector<std::string>{"K0001|An|in Ordnung", "K0002|?|abgebrochen", "K0003|An|abgebrochen",
                                            "K0004|?|neu"}));
        for (auto [nRow, pInfo] : {std::pair{2, &infoK2}, std::pair{3, &infoK3}})
        {
            NTest::DriveNextModal([pInfo](QWidget* info) {
                *pInfo = NTest::TextOf(info, CWrtnPosInfo::IDC_ANFANG);
                NTest::ClickButton(info, IDOK);
            });
            NTest::DoubleClick(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, nRow, 1));
            NTest::PumpUntil([pInfo] { return !pInfo->isEmpty(); }, 3000);
        }
        ChooseResults({0, 1, 2, 3, 4, 5, 6, 7});
        NTest::ClickButton(w, C::IDC_PRINT);
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    EXPECT_EQ(infoK2, "?");
    EXPECT_EQ(infoK3, "An");
    const QString list = NTest::PdfText(m_pdf, 2).simplified();
    EXPECT_TRUE(list.contains("K0002 002 Raum 2 00:13 00:15 abgebrochen Anfangszustand: ?")) << list.toStdString();
    EXPECT_FALSE(list.contains("K0003 003 Raum 3 00:14 00:14 abgebrochen Anfangszustand")) << list.toStdString();
    EXPECT_TRUE(list.contains("K0004 004 Raum 4 00:15 00:14 neu Anfangszustand: ?")) << list.toStdString();
    EXPECT_EQ(list.count("Anfangszustand"), 2) << list.toStdString();
}

TEST_F(WrtnDlgPrint, LongCellTextsWrapInsideTheirColumns)
{
    // K0004 started off: its result carries the relay note, which needs two lines.
    const int nId = StoreRun("Lange Texte", eWrtnStatusFaulty, 4, {eWrtnStatusOk, eWrtnStatusExtTimeout});
    Exec("UPDATE Wartungspos SET ModOrt = 'Technikzentrale im zweiten Untergeschoss Achse zwölf' "
         "WHERE Klappe = 'K0001'");
    PrintProtocol(nId);
    const std::vector<NTest::CPdfWord> words = NTest::PdfWords(m_pdf, 2);
    auto find = [&words](const char* pszText) { return FindWord(words, QString::fromUtf8(pszText)); };
    // The location keeps left of the run times, on as many lines as it takes.
    const NTest::CPdfWord lz1 = find("00:12");
    for (const char* pszWord : {"Technikzentrale", "im", "zweiten", "Untergeschoss", "Achse", "zwölf"})
        EXPECT_LT(find(pszWord).xMax, lz1.xMin) << pszWord;
    EXPECT_GT(find("zwölf").yMin, find("Technikzentrale").yMax) << "wrapped";
    // Every line of the result column starts where its first line starts, inside the page.
    const double xStatus = find("Externer").xMin;
    const double xRight = QStringView(NTest::PdfPageSize(m_pdf)).split(' ')[0].toDouble() * 0.99;
    for (const char* pszWord : {"Relais", "abgefallen"})
    {
        EXPECT_NEAR(find(pszWord).xMin, xStatus, 0.5) << pszWord;
        EXPECT_LT(find(pszWord).xMax, xRight) << pszWord;
    }
    EXPECT_GT(find("abgefallen").yMin, find("Relais").yMax) << "the note on two lines";
    const QString png = QDir(QDir::tempPath()).filePath("tvx_pictures/wrtn_protocol_long");
    QDir().mkpath(QFileInfo(png).path());
    ASSERT_TRUE(NTest::PdfPageToPng(m_pdf, 2, png));
    NTest::KeepOutput(png + ".png");
}

// A word too long for its column (an identifier of 80 characters without a blank, as the field
// allows) is broken inside the column and printed whole, so identifiers that differ only at
// their end print differently; one with blanks breaks at them. Judged from the PDF's text: the
// words of the object column, in reading order, are the identifiers and nothing else, and none
// passes the column.
TEST_F(WrtnDlgPrint, WordTooLongForItsColumnIsBrokenInsideItAndPrintedWhole)
{
    const QString ids[] = {"Zuluftklappe_Treppenhaus_Sued_Achse12_Geschoss04_Raum0815_Brandabschnitt07_NordA",
                           "Zuluftklappe_Treppenhaus_Sued_Achse12_Geschoss04_Raum0815_Brandabschnitt07_NordB",
                           "Zuluftklappe Treppenhaus Sued Achse12 Geschoss04 Raum0815 Brandabschnitt07 NordC"};
    const QString place = "Technikzentrale_Untergeschoss_Achse_zwoelf";
    const int nId = StoreRun("Lange Kennungen", eWrtnStatusOk, 3, {eWrtnStatusOk});
    for (int i = 0; i < 3; ++i)
        Exec(QString("UPDATE Wartungspos SET Klappe = '%1' WHERE Klappe = 'K%2'")
                 .arg(ids[i])
                 .arg(i + 1, 4, 10, QChar('0'))
                 .toUtf8()
                 .constData());
    Exec(QString("UPDATE Wartungspos SET ModOrt = '%1' WHERE ModBusPos = 1").arg(place).toUtf8().constData());
    PrintProtocol(nId);
    ASSERT_EQ(NTest::PdfPageCount(m_pdf), 2);
    std::vector<NTest::CPdfWord> words = NTest::PdfWords(m_pdf, 2);
    std::sort(words.begin(), words.end(), [](const NTest::CPdfWord& a, const NTest::CPdfWord& b) {
        return a.yMin + 1 < b.yMin || (std::abs(a.yMin - b.yMin) <= 1 && a.xMin < b.xMin);
    });
    auto find = [&words](const QString& text) { return FindWord(words, text); };
    // The object column: from its heading to the bus numbers; the location column: from the bus
    // numbers to the run times.
    const NTest::CPdfWord objHead = find("Objektname");
    const NTest::CPdfWord bus = find("001");
    const double xBus = bus.xMin;
    const double xLz1 = find("00:12").xMin;
    const double yFoot = find("Seite").yMin;
    QString object;
    QString location;
    for (const NTest::CPdfWord& wd : words)
    {
        if (wd.yMin <= objHead.yMax || wd.yMin >= yFoot)
            continue;
        if (wd.xMin >= objHead.xMin - 1 && wd.xMin < xBus)
        {
            object += wd.text;
            EXPECT_LT(wd.xMax, xBus) << wd.text.toStdString() << ": past its column";
        }
        else if (wd.xMin > bus.xMax && wd.xMin < xLz1)
        {
            location += wd.text;
            EXPECT_LT(wd.xMax, xLz1) << wd.text.toStdString() << ": past its column";
        }
    }
    // The rows in the grid's order; each identifier's pieces follow each other.
    qsizetype nLength = 0;
    for (const QString& id : ids)
    {
        EXPECT_TRUE(object.contains(QString(id).remove(' '))) << id.toStdString() << " in " << object.toStdString();
        nLength += QString(id).remove(' ').size();
    }
    EXPECT_EQ(object.size(), nLength) << object.toStdString();
    EXPECT_TRUE(location.contains(place)) << location.toStdString();
    for (const QString& id : {ids[0], place})
        EXPECT_TRUE(
            std::none_of(words.begin(), words.end(), [&id](const NTest::CPdfWord& wd) { return wd.text == id; }))
            << id.toStdString() << " is too long for one line of its column";
    const QString png = QDir(QDir::tempPath()).filePath("tvx_pictures/wrtn_protocol_long_words");
    QDir().mkpath(QFileInfo(png).path());
    ASSERT_TRUE(NTest::PdfPageToPng(m_pdf, 2, png));
    NTest::KeepOutput(png + ".png");
}

// Rows of long identifiers (80 characters without a blank, each broken over several lines of its
// column) on many pages: at every page's end a row is printed whole on one page, above the
// page's foot, and every identifier is printed whole once, in the order of the rows.
TEST_F(WrtnDlgPrint, LongIdentifiersAtThePageEndArePrintedWholeOnOnePage)
{
    constexpr int kDampers = 60;
    const int nId = StoreRun("Lange Kennungen", eWrtnStatusOk, kDampers, {eWrtnStatusOk});
    const QString stem = "Zuluftklappe_Treppenhaus_Sued_Achse12_Geschoss04_Raum0815_Brandabschnitt07_No";
    ASSERT_EQ(stem.size() + 3, 80);
    Exec(QString("UPDATE Wartungspos SET Klappe = '%1' || substr('000' || ModBusPos, -3)")
             .arg(stem)
             .toUtf8()
             .constData());
    PrintProtocol(nId);
    const int nPages = NTest::PdfPageCount(m_pdf);
    ASSERT_GE(nPages, 4);
    QString object;
    for (int p = 2; p <= nPages; ++p)
    {
        SCOPED_TRACE(p);
        std::vector<NTest::CPdfWord> words = NTest::PdfWords(m_pdf, p);
        std::sort(words.begin(), words.end(), [](const NTest::CPdfWord& a, const NTest::CPdfWord& b) {
            return a.yMin + 1 < b.yMin || (std::abs(a.yMin - b.yMin) <= 1 && a.xMin < b.xMin);
        });
        // The object column: from its heading's left edge to the bus numbers' heading.
        const NTest::CPdfWord head = FindWord(words, "Objektname");
        const double xBus = FindWord(words, "Bus-Nr.").xMin;
        const NTest::CPdfWord foot = FindWord(words, "Seite");
        QString page;
        for (const NTest::CPdfWord& wd : words)
            if (wd.yMin > head.yMax && wd.xMin >= head.xMin - 1 && wd.xMin < xBus &&
                std::abs(wd.yMin - foot.yMin) > 1) // the foot's own line: "Seite 2 / 4"
            {
                EXPECT_LT(wd.yMax, foot.yMin) << wd.text.toStdString() << ": into the page's foot";
                EXPECT_LT(wd.xMax, xBus) << wd.text.toStdString() << ": past its column";
                page += wd.text;
            }
        // The page holds whole identifiers only.
        EXPECT_EQ(page.size() % 80, 0) << page.toStdString();
        object += page;
    }
    QString expected;
    for (int i = 1; i <= kDampers; ++i)
        expected += stem + QString("%1").arg(i, 3, 10, QChar('0'));
    EXPECT_EQ(object, expected);
    const QString png = QDir(QDir::tempPath()).filePath("tvx_pictures/wrtn_protocol_long_words_page_end");
    QDir().mkpath(QFileInfo(png).path());
    ASSERT_TRUE(NTest::PdfPageToPng(m_pdf, 2, png));
    NTest::KeepOutput(png + ".png");
}

TEST_F(WrtnDlgPrint, OnlyTheChosenResultsAreListedAndTheGridKeepsItsEdits)
{
    const int nId = StoreRun("Neu", eWrtnStatusNew, 8, {eWrtnStatusOk, eWrtnStatusFaulty});
    m_printer.AnswerPdf(m_pdf.toUtf8().constData());
    CWrtnDlg dlg(eWrtnDlgRun, nId, 0, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // K0002 is left out of the test before printing, and not stored.
        dlg.m_grid.SetCellTextById(2, C::COL_CHECK, "Nein");
        dlg.m_grid.SendNotify(2, 7, GRIDN_CELLCHANGED);

        // Cancelled: nothing printed (no print dialog), the grid as it was.
        NTest::DriveNextModal([](QWidget* choice) {
            for (int i = 0; i < CWrtnPrintDlg::RESULTS; ++i)
                if (NTest::IsChecked(choice, CWrtnPrintDlg::IDC_FIRST + i))
                    NTest::ClickButton(choice, CWrtnPrintDlg::IDC_FIRST + i);
            EXPECT_FALSE(NTest::IsEnabled(choice, IDOK)) << "nothing to print";
            NTest::ClickButton(choice, CWrtnPrintDlg::IDC_FIRST);
            EXPECT_TRUE(NTest::IsEnabled(choice, IDOK));
            NTest::ClickButton(choice, IDCANCEL);
        });
        NTest::ClickButton(w, C::IDC_PRINT);
        EXPECT_EQ(m_printer.Count(), 0);
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 9);

        ChooseResults({1}); // "Fehlerhaft"
        NTest::ClickButton(w, C::IDC_PRINT);
        EXPECT_EQ(m_printer.Count(), 1);
        EXPECT_EQ(GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_CHECK}),
                  (std::vector<std::string>{"K0001|Ja", "K0002|Nein", "K0003|Ja", "K0004|Ja", "K0005|Ja", "K0006|Ja",
                                            "K0007|Ja", "K0008|Ja"}))
            << "every row back, the edit kept";
        EXPECT_TRUE(dlg.m_bModified);
        NTest::CMsgBoxAnswerer boxes({IDNO});
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    const QString list = NTest::PdfText(m_pdf, 2).simplified();
    EXPECT_EQ(Dampers(list), (std::map<QString, int>{{"K0002", 1}, {"K0004", 1}, {"K0006", 1}, {"K0008", 1}}));
    EXPECT_TRUE(list.contains("2 K0004 004")) << list.toStdString();
    EXPECT_TRUE(list.contains("4 K0008 008")) << list.toStdString();
    EXPECT_FALSE(list.contains("1 K0002")) << "a damper not tested has no number";
    EXPECT_EQ(NTest::PdfPageCount(m_pdf), 2);
}

TEST_F(WrtnDlgPrint, ProtocolOfMoreThanAHundredPagesPrintsThemAll)
{
    // A page as small as A8 takes one damper row.
    const int nId = StoreRun("Lang", eWrtnStatusOk, 110);
    NPlat::PrintDlgAnswer answer;
    answer.result = IDOK;
    answer.choice.pdfFile = m_pdf.toUtf8().constData();
    answer.choice.paper = "A8";
    answer.choice.orientation = DMORIENT_LANDSCAPE;
    m_printer.Answer(answer);
    CWrtnDlg dlg(eWrtnDlgProtocol, nId, 0, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ChooseResults({0});
        NTest::ClickButton(w, C::IDC_PRINT);
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    const int nPages = NTest::PdfPageCount(m_pdf);
    EXPECT_GT(nPages, 100);
    const QString all = NTest::PdfText(m_pdf);
    const std::map<QString, int> dampers = Dampers(all);
    EXPECT_EQ(dampers.size(), 110u);
    EXPECT_TRUE(std::all_of(dampers.begin(), dampers.end(), [](const auto& d) { return d.second == 1; }));
    EXPECT_TRUE(all.contains(QString("Seite %1 / %1").arg(nPages)));
    EXPECT_TRUE(NTest::PdfText(m_pdf, nPages).contains("K0110"));
}

TEST_F(WrtnDlgPrint, PreviewShowsTheChosenResultsAndItsPrintButtonPrintsThem)
{
    const int nId = StoreRun("Vorschau", eWrtnStatusFaulty, 6, {eWrtnStatusOk, eWrtnStatusFaulty});
    CWrtnDlg dlg(eWrtnDlgProtocol, nId, 0, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ChooseResults({1});
        dlg.SendMessage(WM_COMMAND, C::ID_WRTN_PREVIEW, 0);
        CPrintPreviewWnd* preview = dlg.GetPreviewWnd();
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(NTest::PumpUntil([&] { return preview->GetPageCount() == 2; }));
        EXPECT_EQ(preview->GetWindowText(), "Tvx-Wartung (Seitenansicht)");
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 4) << "the faulty rows while the preview is open";
        m_printer.AnswerPdf(m_pdf.toUtf8().constData());
        NTest::ClickButton(preview->GetWidget(), AFX_ID_PREVIEW_PRINT);
        ASSERT_TRUE(NTest::PumpUntil([&] { return m_printer.Count() == 1 && !dlg.IsPrintOpen(); }));
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 7);
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    EXPECT_EQ(Dampers(NTest::PdfText(m_pdf)), (std::map<QString, int>{{"K0002", 1}, {"K0004", 1}, {"K0006", 1}}));
}

// Two dampers an older file left differing only in a blank, a no-break space or case: each
// printed row shows its own row's maintenance name. A position whose name is both rows'
// identifier but neither's text refuses the print, naming the rows: no page is printed.
TEST_F(WrtnDlgPrint, TwinDampersPrintTheirOwnMaintenanceNamesOrNothing)
{
    const struct
    {
        const char* pszTwin;
        const char* pszNeither;
        const char* pszBlanks;
    } cases[] = {
        {"K0001 ", "k0001", ", Leerzeichen am Ende)"},
        {" K0001", "k0001", ", Leerzeichen am Anfang)"},
        {"K0001\u00A0", "k0001", ", geschütztes Leerzeichen am Ende)"},
        {"k0001", "K0001 ", ")"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszTwin);
        const int nId = StoreRun("Zwillinge", eWrtnStatusOk, 2);
        const COleVariant run(static_cast<LONG>(nId));
        Exec("UPDATE Wartungspos SET Klappe = ? WHERE Klappe = 'K0002' AND WrtnCid = ?", {CString(c.pszTwin), run});
        const LONG nOwn = AddIo("K0001", "A", 2, "0000001");
        const LONG nTwin = AddIo(c.pszTwin, "A", 2, "0000002");
        Exec("UPDATE MelderEA SET EANutz = 'Nutz eins' WHERE MelderEAID = ?", {COleVariant(nOwn)});
        Exec("UPDATE MelderEA SET EANutz = 'Nutz zwei' WHERE MelderEAID = ?", {COleVariant(nTwin)});
        QFile::remove(m_pdf);
        m_printer.AnswerPdf(m_pdf.toUtf8().constData());
        const auto print = [&] {
            CWrtnDlg dlg(eWrtnDlgProtocol, nId, 0, nullptr);
            NTest::RunModal(dlg, [&](QWidget* w) {
                ChooseResults({0, 1, 2, 3, 4, 5, 6, 7});
                NTest::ClickButton(w, C::IDC_PRINT);
                NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
            });
        };
        print();
        const QString list = NTest::PdfText(m_pdf, 2).simplified();
        EXPECT_TRUE(list.contains("Nutz eins")) << list.toStdString();
        EXPECT_TRUE(list.contains("Nutz zwei")) << list.toStdString();

        ASSERT_TRUE(QFile::remove(m_pdf));
        Exec("UPDATE Wartungspos SET Klappe = ? WHERE Klappe = ? AND WrtnCid = ?",
             {CString(c.pszNeither), CString(c.pszTwin), run});
        NTest::CMsgBoxAnswerer boxes({IDOK});
        print();
        ASSERT_EQ(boxes.Count(), 1);
        const std::string strBox = boxes.Last().text.Str();
        EXPECT_NE(strBox.find("Das Protokoll wird nicht gedruckt: Die Kennung \"" + std::string(c.pszNeither) + "\""),
                  std::string::npos)
            << strBox;
        EXPECT_NE(strBox.find("\"K0001\" (Ausgang 02 von Melder D0000001)"), std::string::npos) << strBox;
        EXPECT_NE(strBox.find("\"" + std::string(c.pszTwin) + "\" (Ausgang 02 von Melder D0000002" + c.pszBlanks),
                  std::string::npos)
            << strBox;
        EXPECT_FALSE(QFile::exists(m_pdf)) << "nothing printed";
        Exec("DELETE FROM MelderEA WHERE MelderEAID IN (?,?)", {COleVariant(nOwn), COleVariant(nTwin)});
        Exec("DELETE FROM Wartungspos WHERE WrtnCid = ?", {run});
        Exec("DELETE FROM Wartung WHERE Cid = ?", {run});
    }
}

} // namespace
