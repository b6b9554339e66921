// File choosers through the one seam: what they ask, the default extension, the overwrite
// question, a name the program refuses, the folder chooser.
#include "platform/ui/filedlg.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"

#include <QDir>
#include <QFile>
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
    QString Make(const char* name)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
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

} // namespace
