// Export and import of the link text through the link editor's menu: what the chooser proposes,
// links that come back with the same outputs and the same compiled program, a damaged file that
// leaves the links and the grids as they were, and an export that fails.
#include "framework/excp.h"
#include "logic/ui/vrkn_dlg.h"
#include "logic/vk_prg.h"
#include "platform/base/ctime.h"
#include "tests/logic/ui/vrkn_dlg_fixture.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QFile>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using NTest::AnswerModal;
using NTest::ChooseInCell;

using Strings = std::vector<std::string>;

class VrknDlgTransfer : public NTest::CVrknDlgFixture
{
  protected:
    void SetUp() override
    {
        CVrknDlgFixture::SetUp();
        CVrknMngr mngr;
        // Conditions that begin with NOT, driving two outputs of which one is negated, and
        // driving one output; a keyword output with a fixed position and a delay; markers.
        Store(mngr, Link("Zuluft", {{"Horn", false}, {"Klappe", true}}, "NOT Taster OR Brand"));
        Store(mngr, Link("Extern", {{"EXTERNAL", false}}, "Rauchmelder AND ( Brand XOR 1 )", 2, 5));
        Store(mngr, Link("Merker", {{"Alarmzustand", false}}, "NOT Brand"));
        m_strFile = m_dir.filePath("VK_Test.exp").toStdString();
    }

    // The compiled program of the stored links as opcode:operand.
    static std::vector<std::string> Program()
    {
        std::vector<std::string> out;
        for (const CVkInstr& instr : CompiledProgram())
            out.push_back(std::to_string(instr.m_nOpcode) + ":" + std::to_string(instr.m_nOperand));
        return out;
    }

    std::string m_strFile;
    NTest::CFileDlgAnswerer m_choosers;
};

TEST_F(VrknDlgTransfer, ExportThenImportGivesTheSameLinksAndProgram)
{
    const std::string links = StoredLinks();
    const std::vector<std::string> program = Program();
    ASSERT_GT(program.size(), 10U);
    {
        CVrknDlg dlg(nullptr, &m_host);
        m_choosers.AnswerPath(m_strFile.c_str());
        NTest::RunModal(dlg, [&](QWidget*) {
            MenuCommand(dlg, CVrknDlg::ID_VRKN_EXPORT);
            MenuCommand(dlg, CVrknDlg::ID_VRKN_EXIT);
        });
        ASSERT_EQ(m_choosers.Count(), 1);
        const NPlat::FileDlgArgs& args = m_choosers.Choosers()[0];
        EXPECT_EQ(args.kind, NPlat::EFileChooser::Save);
        EXPECT_EQ(args.fileName, "VK_" + CTime::GetCurrentTime().Format("%Y%m%d") + ".exp");
        EXPECT_EQ(args.defExt, "exp");
        EXPECT_EQ(args.filter, "Exportdatei der Verknüpfungen (*.exp)|*.exp|Alle Dateien (*.*)|*.*|");
        EXPECT_EQ(m_boxes.Count(), 0) << "success shows nothing";
        ASSERT_TRUE(QFile::exists(QString::fromStdString(m_strFile)));
    }

    CVrknMngr().DeleteAll();
    ASSERT_EQ(StoredLinks(), "");
    CVrknDlg dlg(nullptr, &m_host);
    m_choosers.AnswerPath(m_strFile.c_str());
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(dlg.m_grCtlg.GetRowCount(), 1);
        m_boxes.Answer({IDOK});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_IMPORT);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Die Verknüpfungen wurden eingelesen.");
        // The whole editor is set up again on the imported links.
        EXPECT_EQ(Column(dlg.m_grCtlg, CVrknDlg::COL_NAME), (Strings{"Extern", "Merker", "Zuluft"}));
        EXPECT_EQ(dlg.CurRow(), 1);
        EXPECT_EQ(OutRows(dlg.m_grOuts), (Strings{"EXTERNAL|="}));
        EXPECT_EQ(Column(dlg.m_grFree, CVrknDlg::COL_FREE), (Strings{"Brand", "Lampe"}));
        ExitWithoutSending(dlg, w);
    });
    const NPlat::FileDlgArgs& args = m_choosers.Choosers().back();
    EXPECT_EQ(args.kind, NPlat::EFileChooser::Open);
    EXPECT_EQ(args.fileName, "*.exp");
    EXPECT_EQ(StoredLinks(), links);
    EXPECT_EQ(Program(), program);
}

TEST_F(VrknDlgTransfer, ADamagedFileLeavesTheLinksAndTheEditAsTheyWere)
{
    const std::string before = AllLinkRows();
    // A block of the file names an output of a bus position that has no module.
    {
        QFile file(QString::fromStdString(m_strFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("##################################\r\n# ID: 00, Neu\r\n##################################\r\n"
                   "CLEAR\r\nE003.01 \r\n=A099.01 \r\n");
    }
    CVrknDlg dlg(nullptr, &m_host);
    m_choosers.AnswerPath(m_strFile.c_str());
    NTest::RunModal(dlg, [&](QWidget* w) {
        // An edit not stored yet stays through the refused import.
        ChooseInCell(dlg.m_grCtlg, 1, CVrknDlg::COL_DISABLED, "j");
        const Strings ctlg = CtlgRows(dlg.m_grCtlg);
        m_boxes.Answer({IDOK});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_IMPORT);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().caption, "Import");
        EXPECT_NE(m_boxes.Last().text.Find("A099.01"), -1) << m_boxes.Last().text.Str();
        EXPECT_NE(m_boxes.Last().text.Find("Die Verknüpfungen wurden nicht eingelesen."), -1);
        EXPECT_EQ(CtlgRows(dlg.m_grCtlg), ctlg);
        EXPECT_TRUE(dlg.m_bModified);
        AnswerModal("Eintrag speichern", IDCANCEL);
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    EXPECT_EQ(AllLinkRows(), before);
    EXPECT_FALSE(GetVrknZntrPrg().IsVrknChanged());
}

TEST_F(VrknDlgTransfer, AnExportThatFailsSaysSoAndWritesNothing)
{
    // A link that reads an identifier no module has cannot be compiled.
    CVrknMngr mngr;
    Store(mngr, Link("Kaputt", {{"Lampe", false}}, "Fehlt"));
    CVrknDlg dlg(nullptr, &m_host);
    m_choosers.AnswerPath(m_strFile.c_str());
    NTest::RunModal(dlg, [&](QWidget*) {
        m_boxes.Answer({IDOK, IDOK});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_EXPORT);
        ASSERT_EQ(m_boxes.Count(), 2);
        EXPECT_EQ(m_boxes.Boxes()[0].text, "Unbekannter Eingang Fehlt in Verknüpfung Kaputt.");
        EXPECT_EQ(m_boxes.Boxes()[1].text, "Die Verknüpfungen konnten nicht exportiert werden.");
        EXPECT_EQ(m_boxes.Last().caption, "Export");
        MenuCommand(dlg, CVrknDlg::ID_VRKN_EXIT);
    });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_strFile)));
}

// A project without links has nothing to export, and a file without links, its own or one of
// comments only, is refused: the links stay.
// A link disabled after the file was written, and renamed, is not in the file: the import keeps
// it and its box names it. One disabled under its name is in the file, and one made after the
// export is not: the import asks first; kept as they are, the box names them too and the grid
// shows them. Cancelled, the import changes nothing and says no more.
TEST_F(VrknDlgTransfer, ImportNamesTheDisabledLinksItKeeps)
{
    ASSERT_TRUE(CVrknMngr().ExportText(m_strFile.c_str()));
    g_pDbManager->Execute("UPDATE vkF_Vrkn SET vk_Disabled = 1, vk_Kn = 'Merker alt' WHERE vk_Kn = 'Merker'", TRUE);
    g_pDbManager->Execute("UPDATE vkF_Vrkn SET vk_Disabled = 1 WHERE vk_Kn = 'Zuluft'", TRUE);
    {
        CVrknMngr mngr;
        Store(mngr, Link("Neu", {{"Lampe", false}}, "Brand"));
    }
    CVrknDlg dlg(nullptr, &m_host);
    m_choosers.AnswerPath(m_strFile.c_str());
    m_choosers.AnswerPath(m_strFile.c_str());
    NTest::RunModal(dlg, [&](QWidget* w) {
        m_boxes.Answer({IDNO, IDOK});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_IMPORT);
        ASSERT_EQ(m_boxes.Count(), 2);
        EXPECT_EQ(m_boxes.Boxes()[0].flags & MB_YESNOCANCEL, static_cast<UINT>(MB_YESNOCANCEL));
        EXPECT_NE(m_boxes.Boxes()[0].text.Find("stehen nicht in der Datei und würden gelöscht:\n\nNeu\n\nDiese "
                                               "Verknüpfungen sind im Projekt gesperrt, die Datei enthält "
                                               "Verknüpfungen ihres Namens; sie würden ersetzt, wären dann nicht mehr "
                                               "gesperrt und steuerten ihre Ausgänge:\n\nZuluft\n"),
                  -1)
            << m_boxes.Boxes()[0].text.Str();
        EXPECT_EQ(m_boxes.Last().text, "Die Verknüpfungen wurden eingelesen.\n\nDiese gesperrten Verknüpfungen stehen "
                                       "nicht in der Datei und wurden behalten:\n\nMerker alt\n\nDiese Verknüpfungen "
                                       "stehen nicht in der Datei und wurden behalten:\n\nNeu\n\nDiese gesperrten "
                                       "Verknüpfungen wurden behalten; die Verknüpfungen ihres Namens aus der Datei "
                                       "wurden nicht eingelesen:\n\nZuluft");
        const Strings rows = CtlgRows(dlg.m_grCtlg);
        EXPECT_EQ(Column(dlg.m_grCtlg, CVrknDlg::COL_NAME),
                  (Strings{"Extern", "Merker", "Merker alt", "Neu", "Zuluft"}));
        EXPECT_EQ(Column(dlg.m_grCtlg, CVrknDlg::COL_DISABLED), (Strings{"Nein", "Nein", "Ja", "Nein", "Ja"}));

        const std::string links = AllLinkRows();
        m_boxes.Answer({IDCANCEL});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_IMPORT);
        EXPECT_EQ(m_boxes.Count(), 3);
        EXPECT_EQ(AllLinkRows(), links);
        EXPECT_EQ(CtlgRows(dlg.m_grCtlg), rows);
        ExitWithoutSending(dlg, w);
    });
}

TEST_F(VrknDlgTransfer, NoLinksAreNeitherExportedNorImported)
{
    const std::string before = AllLinkRows();
    {
        QFile file(QString::fromStdString(m_strFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# nothing\r\n\r\n");
    }
    CVrknDlg dlg(nullptr, &m_host);
    m_choosers.AnswerPath(m_strFile.c_str());
    NTest::RunModal(dlg, [&](QWidget*) {
        m_boxes.Answer({IDOK});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_IMPORT);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text,
                  "Die Datei enthält keine Verknüpfung: ihr Import würde nur die Verknüpfungen des "
                  "Projekts löschen.\n\nDie Verknüpfungen wurden nicht eingelesen.");
        EXPECT_EQ(AllLinkRows(), before);
        MenuCommand(dlg, CVrknDlg::ID_VRKN_EXIT);
    });

    CVrknMngr().DeleteAll();
    QFile::remove(QString::fromStdString(m_strFile));
    CVrknDlg empty(nullptr, &m_host);
    m_choosers.AnswerPath(m_strFile.c_str());
    NTest::RunModal(empty, [&](QWidget*) {
        const int nBefore = m_boxes.Count();
        m_boxes.Answer({IDOK});
        MenuCommand(empty, CVrknDlg::ID_VRKN_EXPORT);
        ASSERT_EQ(m_boxes.Count(), nBefore + 1);
        EXPECT_EQ(m_boxes.Last().caption, "Export");
        EXPECT_NE(m_boxes.Last().text.Find("Es gibt keine Verknüpfung, die exportiert werden kann"), -1)
            << m_boxes.Last().text.Str();
        EXPECT_NE(m_boxes.Last().text.Find("Es wurde keine Datei geschrieben."), -1);
        MenuCommand(empty, CVrknDlg::ID_VRKN_EXIT);
    });
    EXPECT_FALSE(QFile::exists(QString::fromStdString(m_strFile)));
}

// An export file of an hour ago is asked about before the export replaces it: "Nein" brings the
// chooser back and the file stays byte for byte when the user then cancels; "Ja" replaces it.
TEST_F(VrknDlgTransfer, AnExportFileThatIsThereIsAskedAbout)
{
    const QByteArray before("# Export von 9:15 Uhr\r\nVK Zuluft\r\n");
    {
        QFile file(QString::fromStdString(m_strFile));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const auto bytes = [this] {
        QFile file(QString::fromStdString(m_strFile));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget*) {
        m_choosers.AnswerPath(m_strFile.c_str());
        m_choosers.AnswerCancel();
        m_boxes.Answer({IDNO});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_EXPORT);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "VK_Test.exp ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
        EXPECT_EQ(m_choosers.Count(), 2);
        EXPECT_EQ(bytes(), before);

        m_choosers.AnswerPath(m_strFile.c_str());
        m_boxes.Answer({IDYES});
        MenuCommand(dlg, CVrknDlg::ID_VRKN_EXPORT);
        EXPECT_EQ(m_boxes.Count(), 2);
        MenuCommand(dlg, CVrknDlg::ID_VRKN_EXIT);
    });
    EXPECT_TRUE(bytes().contains("Zuluft"));
    EXPECT_NE(bytes(), before);
}

} // namespace
