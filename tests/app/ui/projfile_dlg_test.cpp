// The choosers of the project commands: what they ask, and how they refuse or confirm a file
// that exists.
#include "app/ui/projfile_dlg.h"

#include "platform/db/daodatabase.h"

#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ordinary_user.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{

CWnd* NoOwner()
{
    return nullptr;
}

class CProjectChooserTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // An older project file.
        CDaoDatabase db;
        db.Create(Path("da.mdb"));
        db.Close();
    }
    CString Path(const char* name) const
    {
        return m_dir.filePath(name).toUtf8().constData();
    }

    // "Neu" on the existing file: refused with the box, and the user chooses again.
    void ExpectNewRefusesTheFile()
    {
        m_files.AnswerPath(Path("da.mdb"));
        m_files.AnswerPath(Path("neu"));
        NTest::CMsgBoxAnswerer boxes({IDOK});
        CString path;
        ASSERT_TRUE(m_chooser.ChooseNew(path));
        EXPECT_EQ(path, Path("neu.mdb"));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(),
                     "Diese Projektdatei ist bereits vorhanden !\n\nBitte wählen Sie einen anderen Dateinamen.");
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
    }
    // "Speichern unter" on the existing file: "Nein" lets the user choose again, "Ja" takes it.
    void ExpectCopyAsksBeforeReplacing()
    {
        m_files.AnswerPath(Path("da.mdb"));
        m_files.AnswerPath(Path("da.mdb"));
        NTest::CMsgBoxAnswerer boxes({IDNO, IDYES});
        CString path;
        ASSERT_TRUE(m_chooser.ChooseCopy(path));
        EXPECT_EQ(path, Path("da.mdb"));
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Möchten Sie die vorhandene Projektdatei überschreiben ?");
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Projektdatei überschreiben");
        EXPECT_EQ(boxes.Last().flags & MB_YESNO, static_cast<UINT>(MB_YESNO));
    }

    QTemporaryDir m_dir;
    NTest::CFileDlgAnswerer m_files;
    CProjectChooser m_chooser{&NoOwner};
};

TEST_F(CProjectChooserTest, NewRefusesAnExistingFileAndAsksAgain)
{
    ExpectNewRefusesTheFile();
    ASSERT_EQ(m_files.Count(), 2);
    const NPlat::FileDlgArgs& a = m_files.Choosers().front();
    EXPECT_EQ(a.kind, NPlat::EFileChooser::Open);
    EXPECT_STREQ(a.title.GetString(), "Neu");
    EXPECT_STREQ(a.okText.GetString(), "Anlegen");
    EXPECT_STREQ(a.filter.GetString(), "Projektdateien (*.mdb)|*.mdb|Alle Dateien (*.*)|*.*|");
    EXPECT_STREQ(a.defExt.GetString(), "mdb");
    EXPECT_TRUE(a.fileName.IsEmpty());
    EXPECT_EQ(a.flags & OFN_FILEMUSTEXIST, 0u);
}

TEST_F(CProjectChooserTest, CopyOverwritesAnExistingFileOnlyWhenAgreed)
{
    ExpectCopyAsksBeforeReplacing();
    EXPECT_STREQ(m_files.Choosers().front().title.GetString(), "Kopieren");
    EXPECT_STREQ(m_files.Choosers().front().okText.GetString(), "Anlegen");
}

// A file the user cannot read is there all the same: "Neu" refuses it, and "Speichern unter",
// which cannot tell whether it is a project database, does not replace it and asks again.
// Checked as an ordinary user, since root reads every file.
TEST_F(CProjectChooserTest, AFileTheUserCannotReadIsThereAllTheSame)
{
    ASSERT_TRUE(NTest::GiveToOrdinaryUser(m_dir.path().toStdString()));
    ASSERT_EQ(::chmod(Path("da.mdb").GetString(), 0), 0);
    NTest::RunAsOrdinaryUser([&] {
        ExpectNewRefusesTheFile();
        m_files.AnswerPath(Path("da.mdb"));
        m_files.AnswerCancel();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDYES);
        CString path;
        EXPECT_FALSE(m_chooser.ChooseCopy(path));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Die Datei " + Path("da.mdb") +
                                         " lässt sich nicht lesen und wird nicht überschrieben.\n\nBitte wählen "
                                         "Sie einen anderen Dateinamen.");
    });
}

// A name settings.ini cannot keep is refused in the chooser, naming its characters, and the
// user chooses again: for "Neu" and for "Speichern unter".
TEST_F(CProjectChooserTest, ANameSettingsIniCannotKeepIsChosenAgain)
{
    for (const bool bNew : {true, false})
    {
        SCOPED_TRACE(bNew ? "Neu" : "Kopieren");
        m_files.AnswerPath(Path("Łowicz Halle"));
        m_files.AnswerPath(Path("Lowicz Halle"));
        NTest::CMsgBoxAnswerer boxes({IDOK});
        CString path;
        ASSERT_TRUE(bNew ? m_chooser.ChooseNew(path) : m_chooser.ChooseCopy(path));
        EXPECT_EQ(path, Path("Lowicz Halle.mdb"));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find("enthält das Zeichen „Ł“, das die Einstellungsdatei settings.ini nicht "
                                         "speichern kann."),
                  -1)
            << boxes.Last().text.Str();
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Fehler");
        EXPECT_FALSE(QFile::exists(Path("Łowicz Halle.mdb").GetString()));
    }
}

TEST_F(CProjectChooserTest, CopyToANewFileAsksNothing)
{
    m_files.AnswerPath(Path("kopie.mdb"));
    CString path;
    ASSERT_TRUE(m_chooser.ChooseCopy(path));
    EXPECT_EQ(path, Path("kopie.mdb"));
}

TEST_F(CProjectChooserTest, OpenStartsInTheProjectFolderAndWantsAnExistingFile)
{
    m_files.AnswerCancel();
    CString path;
    EXPECT_FALSE(m_chooser.ChooseOpen(Path(""), path));
    ASSERT_EQ(m_files.Count(), 1);
    const NPlat::FileDlgArgs& a = m_files.Choosers().front();
    EXPECT_EQ(a.folder, Path(""));
    EXPECT_EQ(a.flags & (OFN_FILEMUSTEXIST | OFN_HIDEREADONLY), OFN_FILEMUSTEXIST | OFN_HIDEREADONLY);
    EXPECT_TRUE(a.title.IsEmpty());
}

} // namespace
