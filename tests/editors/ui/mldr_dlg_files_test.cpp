// The module editor's save choosers as the user meets them: each proposes its file of the day,
// and Return takes the proposal. A file that is there already (a listing commissioning wrote
// this morning, an export of an hour ago) is asked about before it is replaced; "Nein" keeps it
// byte for byte. The display table's listing is written over as it always was.
#include "editors/ui/mldr_dlg.h"

#include "platform/base/filedlg.h"
#include "tests/editors/ui/mldr_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using NTest::MldrDlgTest;

namespace
{

// The chooser as the user works it: Return on the proposed name (true) or Cancel (false), in
// the order given. A file "written this morning" lies under the proposed name.
class CReturnOnProposed
{
  public:
    CReturnOnProposed(std::initializer_list<bool> script, const QByteArray& morning)
        : m_script(script), m_morning(morning)
    {
        m_previous = NPlat::SetFileDialogHandler([this](const NPlat::FileDlgArgs& a) { return Answer(a); });
    }
    ~CReturnOnProposed()
    {
        NPlat::SetFileDialogHandler(m_previous);
    }
    CReturnOnProposed(const CReturnOnProposed&) = delete;
    CReturnOnProposed& operator=(const CReturnOnProposed&) = delete;

    std::vector<QString> m_proposed;

  private:
    NPlat::FileDlgAnswer Answer(const NPlat::FileDlgArgs& a)
    {
        const QString path =
            QDir(QString::fromUtf8(a.folder.GetString())).filePath(QString::fromUtf8(a.fileName.GetString()));
        m_proposed.push_back(path);
        if (m_proposed.size() == 1)
        {
            QDir().mkpath(QFileInfo(path).path());
            QFile f(path);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(m_morning);
        }
        NPlat::FileDlgAnswer answer;
        if (m_script.empty() || !m_script.front())
            return answer;
        m_script.pop_front();
        answer.result = IDOK;
        answer.path = path.toUtf8().constData();
        return answer;
    }

    std::deque<bool> m_script;
    QByteArray m_morning;
    NPlat::FileDlgHandler m_previous;
};

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

const QByteArray kMorning("Melder_ID  S/N   EA-Kennung   (Inbetriebnahme, 7:42 Uhr)\r\n 0001  D0000011  K1\r\n");

} // namespace

TEST_F(MldrDlgTest, EverySaveChooserAsksBeforeItsFileIsReplacedAndNoKeepsIt)
{
    MakeModule("Tirl", "0000011", 3);
    const struct
    {
        UINT nID;
        const char* pszName; // how the proposed name begins
    } choosers[] = {
        {CMldrDlg::ID_SEND_EAKENNUNG, "Melder_EA_Namen_20240610.txt"},
        {CMldrDlg::ID_SEND_DESCRIPTION, "Melder_Description_20240610.txt"},
        {CMldrDlg::ID_EXPORT_EAKENNUNG, "EA_Export_20240610.csv"},
        {CMldrDlg::ID_EXPORT_EDE, "_EDE_20240610.csv"},
    };
    for (const auto& c : choosers)
    {
        SCOPED_TRACE(c.pszName);
        CReturnOnProposed chooser({true, false}, kMorning);
        NTest::CMsgBoxAnswerer boxes({IDNO});
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            EXPECT_TRUE(NTest::ChooseMenuItem(w, c.nID));
            EXPECT_TRUE(w->isVisible()) << "nothing done, the editor stays";
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        ASSERT_EQ(chooser.m_proposed.size(), 2u) << "the chooser came back after \"Nein\"";
        const QString file = chooser.m_proposed.front();
        EXPECT_TRUE(file.endsWith(c.pszName)) << file.toStdString();
        EXPECT_EQ(chooser.m_proposed.back(), file);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text,
                  QFileInfo(file).fileName().toStdString() + " ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
        EXPECT_EQ(boxes.Last().flags, MB_YESNO | MB_ICONEXCLAMATION);
        EXPECT_EQ(Bytes(file), kMorning);
        QFile::remove(file);
    }
    EXPECT_EQ(m_zntr.GetPendIoIds(), 0u);
    EXPECT_EQ(m_zntr.GetPendDescr(), 0u);
}

// "Ja" replaces the listing of the morning with the table sent now; the display table's listing,
// whose chooser has no question, is written over without one.
TEST_F(MldrDlgTest, YesReplacesTheListingAndTheDisplayListingIsNotAsked)
{
    MakeModule("DISPQ", "0000900", 2);
    MakeModule("Tirl", "0000011", 3);
    Exec("INSERT INTO DISPQ_Zuordnung (Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
         "MelderType,Active) VALUES (1,2,'0000900',1,'0000011',3,1,'Tirl',1)");
    const struct
    {
        UINT nID;
        int nYes; // boxes answered "Ja": 0 for the chooser without the question
        const char* pszBegins;
    } choosers[] = {
        {CMldrDlg::ID_SEND_EAKENNUNG, 1, "Melder_ID  S/N   EA-Kennung"},
        {CMldrDlg::ID_SEND_DISPQ, 0, "  QMB/DISPQ"},
    };
    for (const auto& c : choosers)
    {
        SCOPED_TRACE(c.pszBegins);
        CReturnOnProposed chooser({true}, kMorning);
        NTest::CMsgBoxAnswerer boxes;
        for (int i = 0; i < c.nYes; ++i)
            boxes.Answer({IDYES});
        CMldrDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            EXPECT_TRUE(NTest::ChooseMenuItem(w, c.nID));
            EXPECT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }, 3000)) << "the editor closes";
        });
        EXPECT_EQ(boxes.Count(), c.nYes);
        ASSERT_EQ(chooser.m_proposed.size(), 1u);
        const QByteArray written = Bytes(chooser.m_proposed.front());
        EXPECT_TRUE(written.startsWith(c.pszBegins)) << written.toStdString();
        EXPECT_GT(c.nID == CMldrDlg::ID_SEND_DISPQ ? m_zntr.GetPendDisplay() : m_zntr.GetPendIoIds(), 0u);
        // Sent: the next table may take the buffer.
        m_zntr.SetPendIoIds(0);
    }
}
