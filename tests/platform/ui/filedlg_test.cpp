// File choosers through the one seam: what they ask, the default extension, the overwrite
// question (asked by the seam, whoever answers: the Qt chooser as the user works it, or a
// test's answer), a name the program refuses, the folder chooser.
#include "platform/ui/filedlg.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/ui_input.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

const char kFilter[] = "Projektdateien (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*|";

// Refuses names of existing files, as the chooser of a new project does.
class CNewFileDlg : public CFileDialog
{
  public:
    CNewFileDlg() : CFileDialog(TRUE, "mdb", nullptr, OFN_HIDEREADONLY, kFilter)
    {
    }
    int m_nRefused = 0;

  protected:
    BOOL OnInitDialog() override
    {
        m_ofn.title = "Neu";
        m_ofn.okText = "Anlegen";
        return TRUE;
    }
    BOOL OnFileNameOK() override
    {
        if (!QFile::exists(QString::fromUtf8(GetPathName().GetString())))
            return FALSE;
        ++m_nRefused;
        return TRUE;
    }
};

class CChooser : public ::testing::Test
{
  protected:
    QString Make(const char* name, const QByteArray& bytes = QByteArray())
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }
    static QByteArray Bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A save chooser of a listing, as the module editor shows it.
    NPlat::FileDlgArgs ListingChooser(DWORD flags) const
    {
        NPlat::FileDlgArgs args;
        args.kind = NPlat::EFileChooser::Save;
        args.folder = m_dir.path().toUtf8().constData();
        args.fileName = "Melder_EA_Namen_20240101.txt";
        args.defExt = ".txt";
        args.filter = "Textdateien (*.txt)|*.txt|CSV Dateiformat (*.csv)|*.csv|Alle Dateien (*.*)|*.*|";
        args.flags = flags;
        return args;
    }
    QTemporaryDir m_dir;
    NTest::CFileDlgAnswerer m_chooser;
};

TEST_F(CChooser, AsksWithItsSettingsAndAddsTheDefaultExtension)
{
    CFileDialog dlg(FALSE, "csv", "data\\EA_Export_20240101.csv", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                    "CSV Dateiformat (*.csv)|*.csv|Alle Dateien (*.*)|*.*|");
    dlg.m_ofn.initialDir = m_dir.path().toUtf8().constData();
    m_chooser.AnswerPath(m_dir.filePath("export").toUtf8().constData());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    const NPlat::FileDlgArgs& asked = m_chooser.Choosers().front();
    EXPECT_EQ(asked.kind, NPlat::EFileChooser::Save);
    EXPECT_EQ(asked.fileName, "EA_Export_20240101.csv");
    EXPECT_EQ(asked.folder, QDir(m_dir.path()).filePath("data").toUtf8().constData());
    EXPECT_EQ(asked.filter, "CSV Dateiformat (*.csv)|*.csv|Alle Dateien (*.*)|*.*|");
    EXPECT_EQ(dlg.GetPathName(), m_dir.filePath("export.csv").toUtf8().constData());
    EXPECT_EQ(dlg.GetFileName(), "export.csv");
    EXPECT_EQ(dlg.GetFileTitle(), "export");
    EXPECT_EQ(dlg.GetFileExt(), "csv");
}

TEST_F(CChooser, OverwriteIsAskedAndNoChoosesAgain)
{
    const QString existing = Make("alt.csv");
    CFileDialog dlg(FALSE, "csv", nullptr, OFN_OVERWRITEPROMPT, nullptr);
    m_chooser.AnswerPath(existing.toUtf8().constData());
    m_chooser.AnswerPath(existing.toUtf8().constData());
    NTest::CMsgBoxAnswerer boxes({IDNO, IDYES});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(m_chooser.Count(), 2);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().text, "alt.csv ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
    EXPECT_EQ(boxes.Last().flags, MB_YESNO | MB_ICONEXCLAMATION);
}

TEST_F(CChooser, RefusedNameBringsTheChooserBackAndCancelEndsIt)
{
    const QString existing = Make("TVX.MDB");
    CNewFileDlg dlg;
    m_chooser.AnswerPath(existing.toUtf8().constData());
    m_chooser.AnswerPath(m_dir.filePath("neu.mdb").toUtf8().constData());
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nRefused, 1);
    EXPECT_EQ(m_chooser.Choosers().front().title, "Neu");
    EXPECT_EQ(m_chooser.Choosers().front().okText, "Anlegen");
    EXPECT_EQ(m_chooser.Choosers().back().fileName, "TVX.MDB");
    EXPECT_EQ(dlg.GetFileTitle(), "neu");

    m_chooser.AnswerCancel();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST_F(CChooser, FolderChooser)
{
    CString folder = m_dir.path().toUtf8().constData();
    m_chooser.AnswerPath("/srv/projekte");
    ASSERT_TRUE(NPlat::ChooseFolder(nullptr, "Ordner für den Export", folder));
    EXPECT_EQ(folder, "/srv/projekte");
    EXPECT_EQ(m_chooser.Choosers().front().kind, NPlat::EFileChooser::Folder);
    m_chooser.AnswerCancel();
    EXPECT_FALSE(NPlat::ChooseFolder(nullptr, "Ordner", folder));
    EXPECT_EQ(folder, "/srv/projekte");
}

// The Qt chooser as the user meets it: it proposes the listing written this morning, Return
// takes it; the question comes, "Nein" brings the chooser back with the file as it was, and
// Return with "Ja" there replaces it.
TEST_F(CChooser, TheQtChooserAsksBeforeItsProposedFileIsReplaced)
{
    const QByteArray morning("Melder_ID  S/N   EA-Kennung\r\n 0001  D0000301  Klappe 1\r\n");
    const QString listing = Make("Melder_EA_Namen_20240101.txt", morning);
    const NPlat::FileDlgHandler previous = NPlat::SetFileDialogHandler({});
    NPlat::InstallWidgetFileDialog();
    NTest::CMsgBoxAnswerer boxes({IDNO, IDYES});
    QStringList proposed;
    const auto pressReturn = [&proposed](QWidget* w) {
        auto* name = w->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        proposed << qobject_cast<QFileDialog*>(w)->directory().path() + "/" + name->text();
        NTest::PressKey(name, Qt::Key_Return, Qt::NoModifier, "\r");
    };
    NTest::DriveNextModal("Speichern unter", [&](QWidget* w) {
        pressReturn(w);
        // After "Nein" the chooser shows again: the file stays, as Return there replaces it.
        NTest::DriveNextModal("Speichern unter", [&](QWidget* again) {
            EXPECT_EQ(Bytes(listing), morning);
            pressReturn(again);
        });
    });
    const NPlat::FileDlgAnswer answer = NPlat::FileDialog(ListingChooser(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT));
    NPlat::SetFileDialogHandler(previous);
    EXPECT_EQ(proposed, QStringList({listing, listing}));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Boxes()[0].text, "Melder_EA_Namen_20240101.txt ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "Speichern unter");
    EXPECT_EQ(boxes.Boxes()[0].flags, MB_YESNO | MB_ICONEXCLAMATION);
    ASSERT_EQ(answer.result, IDOK);
    EXPECT_EQ(QString::fromUtf8(answer.path.GetString()), listing);
    EXPECT_EQ(Bytes(listing), morning);
}

// Whoever answers the chooser, a file that is there is asked about before the caller hears of
// it: also under the name the default extension completes, also a link, and "Nein" to the last
// question leaves the user cancelling with the file byte for byte. Without the prompt's flag, or
// choosing a file to open, nothing is asked.
TEST_F(CChooser, EveryAnswerOfASaveChooserIsAskedAboutByTheSeam)
{
    const QByteArray morning("Melder_ID  S/N\r\n");
    const QString listing = Make("liste.txt", morning);
    ASSERT_TRUE(QFile::link(listing, m_dir.filePath("verweis.txt")));
    NTest::CMsgBoxAnswerer boxes({IDNO, IDNO});
    m_chooser.AnswerPath(m_dir.filePath("liste").toUtf8().constData());
    m_chooser.AnswerPath(m_dir.filePath("verweis.txt").toUtf8().constData());
    m_chooser.AnswerCancel();
    NPlat::FileDlgArgs args = ListingChooser(OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
    args.title = "E/A-Kennungen";
    EXPECT_EQ(NPlat::FileDialog(args).result, IDCANCEL);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Boxes()[0].text, "liste.txt ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
    EXPECT_EQ(boxes.Boxes()[0].caption, "E/A-Kennungen");
    EXPECT_EQ(boxes.Boxes()[1].text, "verweis.txt ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
    // The chooser came back where the user was.
    ASSERT_EQ(m_chooser.Count(), 3);
    EXPECT_EQ(m_chooser.Choosers()[1].fileName, "liste.txt");
    EXPECT_EQ(m_chooser.Choosers()[1].folder, m_dir.path().toUtf8().constData());
    EXPECT_EQ(m_chooser.Choosers()[2].fileName, "verweis.txt");
    EXPECT_EQ(Bytes(listing), morning);

    for (const NPlat::EFileChooser kind : {NPlat::EFileChooser::Save, NPlat::EFileChooser::Open})
    {
        args.kind = kind;
        args.flags = kind == NPlat::EFileChooser::Save ? OFN_HIDEREADONLY : OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        m_chooser.AnswerPath(listing.toUtf8().constData());
        const NPlat::FileDlgAnswer answer = NPlat::FileDialog(args);
        EXPECT_EQ(answer.result, IDOK);
        EXPECT_EQ(QString::fromUtf8(answer.path.GetString()), listing);
    }
    EXPECT_EQ(boxes.Count(), 2);
}

} // namespace
