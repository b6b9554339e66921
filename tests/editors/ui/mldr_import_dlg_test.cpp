// The import dialog on a project with two modules and a marker, driven through its controls:
// the choices and the file, the progress on its timer and the result, the file chooser, a
// refused file and the end while an import runs.
#include "editors/ui/mldr_import_dlg.h"
#include "tests/editors/mldr_import_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QDir>
#include <QImage>
#include <QProgressBar>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace
{

using D = CMldrImportDlg;

// Fixture on the base project database that writes an edited copy of the export list before each
// test; the three tests share its file path.
class MldrImportDlgTest : public NTest::CMldrImportDb
{
  protected:
    void SetUp() override
    {
        // The base setup runs first so that WriteFile and the project database it prepares exist
        // before the import file is written.
        NTest::CMldrImportDb::SetUp();
        // The exported list with a new identifier, a new location and a new marker name.
        m_strFile = WriteFile(
            "import.csv",
            Cp1252(EditedList({{"Hupe;", "Sirene;"}, {"Flur;G1", "Halle;G2"}, {"Merker 1;", "Merker Ost;"}})));
    }
    // The choices the module editor passes at first.
    static void Preset(CMldrImportDlg& dlg)
    {
        // All five choices start checked; the first test then unchecks the location box through
        // the dialog itself.
        dlg.m_bIoName = dlg.m_bIoName2 = dlg.m_bMarker = dlg.m_bLocation = dlg.m_bDescription = TRUE;
    }

    // Path of the written import file, which the tests type, answer from the chooser, or expect to
    // be remembered.
    std::string m_strFile;
};

TEST_F(MldrImportDlgTest, ImportsWithTheChosenFieldsAndShowsTheProgress)
{
    CMldrImportDlg dlg;
    Preset(dlg);
    // Clearing the preset name makes Start begin disabled; otherwise the dialog offers the file
    // from an earlier run, as the second dialog below shows.
    dlg.m_strFile.Empty();
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_TRUE(NTest::IsChecked(w, D::IDC_IO_NAME));
        EXPECT_TRUE(NTest::IsChecked(w, D::IDC_LOCATION));
        EXPECT_FALSE(NTest::Control(w, D::IDC_ALARM_VALUE)->isVisible());
        EXPECT_FALSE(NTest::Control(w, D::IDC_PROGRESS)->isVisible());
        EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_START)) << "no file yet";
        NTest::TypeInto(w, D::IDC_FILE, QString::fromStdString(m_strFile));
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_START));
        NTest::ClickButton(w, D::IDC_LOCATION);
        EXPECT_FALSE(NTest::IsChecked(w, D::IDC_LOCATION));
        EXPECT_EQ(NTest::TextOf(w, D::IDC_FILE).toStdString(), m_strFile) << "the typed name stays";

        NTest::ClickButton(w, D::IDC_START);
        EXPECT_TRUE(NTest::Control(w, D::IDC_PROGRESS)->isVisible());
        EXPECT_FALSE(NTest::IsEnabled(w, D::IDC_START)) << "while the import runs";
        // Start enabled again marks the end of the timed import; the wait gives up after 10000.
        EXPECT_TRUE(NTest::PumpUntil([&] { return NTest::IsEnabled(w, D::IDC_START); }, 10000));
        // The counts trace the list: 5 rows, 2 inputs, 2 outputs and 1 marker, and 2 + 2 + 1 gives
        // the 5 imported.
        EXPECT_EQ(NTest::TextOf(w, D::IDC_PROGRESS_TEXT).toStdString(),
                  "Fortschritt  100 %\n\n\n0005  Zeilen\n\n0002  Eingänge\n0002  Ausgänge\n0001  Merker\n\n5 "
                  "importiert !");
        // The bar stands at the row count, 5, once the import is done.
        EXPECT_EQ(NTest::ControlAs<QProgressBar>(w, D::IDC_PROGRESS)->value(), 5);
        // The saved picture of the dialog has to be wider than it is tall.
        const QImage picture(NTest::SavePicture(w, "mldr_import_dlg"));
        EXPECT_GT(picture.width(), picture.height());
        NTest::ClickButton(w, IDOK);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_FALSE(dlg.m_bLocation) << "the choices as left, for the next run";
    EXPECT_TRUE(dlg.m_bMarker);
    EXPECT_EQ(dlg.m_nImported, 5);
    EXPECT_EQ(dlg.m_nModulesUpdated, 0) << "locations were not chosen";
    // Hupe became Sirene and Merker 1 became Merker Ost, while the other names stay as they were.
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA ORDER BY MelderEAID"), "Klappe Süd;Motor Süd;Taster;Sirene;Merker Ost;");
    EXPECT_EQ(Rows("SELECT vko_OutKn FROM vkoF_VrknAusg"), "Sirene;") << "the link follows";
    // With the location unchecked, every module keeps Flur.
    EXPECT_EQ(Rows("SELECT DISTINCT MelderOrt FROM MelderS"), "Flur;");

    // The next dialog offers the file again; with the locations chosen the modules change.
    CMldrImportDlg again;
    Preset(again);
    // The file name carries over from the first dialog without being typed.
    EXPECT_EQ(again.m_strFile.Str(), m_strFile);
    NTest::RunModal(again, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, D::IDC_FILE).toStdString(), m_strFile);
        NTest::ClickButton(w, D::IDC_START);
        EXPECT_TRUE(NTest::PumpUntil([&] { return NTest::IsEnabled(w, D::IDC_START); }, 10000));
        NTest::ClickButton(w, IDOK);
    });
    // This time the locations are chosen, so one module changes: the second moves from Flur, G1 to
    // Halle, G2, and the first keeps Flur, G1.
    EXPECT_EQ(again.m_nModulesUpdated, 1);
    EXPECT_EQ(Rows("SELECT MelderOrt,MelderGruppe FROM MelderS ORDER BY MelderID"), "Flur,G1;Halle,G2;");
}

TEST_F(MldrImportDlgTest, BrowseChoosesTheFileInTheProjectFolder)
{
    NTest::CFileDlgAnswerer chooser;
    // The answerer takes the place of the file chooser, returns this path and records the
    // arguments of each call.
    chooser.AnswerPath(m_strFile.c_str());
    CMldrImportDlg dlg;
    dlg.m_strFile.Empty();
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, D::IDC_BROWSE);
        EXPECT_EQ(NTest::TextOf(w, D::IDC_FILE).toStdString(), m_strFile);
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_START));
        NTest::ClickButton(w, IDOK);
    });
    ASSERT_EQ(chooser.Count(), 1);
    const NPlat::FileDlgArgs& args = chooser.Choosers().front();
    EXPECT_EQ(args.kind, NPlat::EFileChooser::Open);
    // Without a matching subfolder, the chooser opens in the project folder.
    EXPECT_EQ(args.folder.Str(), m_dir.path().toStdString());
    EXPECT_EQ(args.filter, "CSV Dateiformat (*.csv)|*.csv|Textdateien (*.txt)|*.txt|");
    EXPECT_EQ(args.defExt, "csv");

    // With a folder named like the project file the chooser starts there.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("TVX"));
    // Cancelling is enough here, because only the start folder of the second call is checked.
    chooser.AnswerCancel();
    CMldrImportDlg again;
    NTest::RunModal(again, [&](QWidget* w) {
        NTest::ClickButton(w, D::IDC_BROWSE);
        NTest::ClickButton(w, IDOK);
    });
    ASSERT_EQ(chooser.Count(), 2);
    EXPECT_EQ(chooser.Choosers().back().folder.Str(), m_dir.filePath("TVX").toStdString());
}

TEST_F(MldrImportDlgTest, RefusedFileAndEndWhileRunningWriteNothing)
{
    // A byte snapshot of the project file, compared at the end, shows whether anything was
    // written.
    const std::string before = FileBytes(m_path);
    const std::string strEmpty = InDir("leer.csv");
    // Opening for writing creates a zero-byte file for the dialog to refuse.
    QFile(QString::fromStdString(strEmpty)).open(QIODevice::WriteOnly);
    // The one box expected, the refusal, is answered with OK.
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CMldrImportDlg dlg;
    Preset(dlg);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, D::IDC_FILE, QString::fromStdString(strEmpty));
        NTest::ClickButton(w, D::IDC_START);
        EXPECT_TRUE(NTest::IsEnabled(w, D::IDC_START)) << "a refused file leaves the dialog ready";
        NTest::TypeInto(w, D::IDC_FILE, QString::fromStdString(m_strFile));
        NTest::ClickButton(w, D::IDC_START);
        NTest::PressEscape(w); // before the first tick
    });
    // Escape ends the dialog with Cancel even though an import has just started.
    EXPECT_EQ(nResult, IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1);
    // The refusal box names the file as empty.
    EXPECT_NE(boxes.Last().text.Find("ist leer"), -1);
    // Neither the refused file nor the import stopped early changed a single byte of the project.
    EXPECT_TRUE(FileBytes(m_path) == before);
}

} // namespace
