// The hold on the unit's links while it runs a program written for the bus as it was, as a user
// meets it against the simulated central unit on a pseudo-terminal: the link editor's own upload
// answered with an error or cut by the unit's restart, the project saved under a new name, another
// project's program uploaded in between, and the registry values that keep the hold refusing the
// write. Judged by the lines the unit received.
#include "framework/logfile.h"
#include "logic/vrkn_mngr.h"
#include "platform/base/profile.h"
#include "tests/editors/ui/inbt_links_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

// Tirl 101 at bus 1 whose output a link drives; the unit reports 0000301 at bus 1 and 101 at
// bus 2. Commissioning stores the update, the cable is pulled before the program goes out: the
// unit keeps the program written for 101 at bus 1, its links off.
class InbtHeldLinks : public NTest::InbtUpload
{
  protected:
    void SetUp() override
    {
        InbtUpload::SetUp();
        m_boxes.AnswerAlways(IDOK);
    }
    void MakeStale()
    {
        Module("Tirl", "101", 1, "Achse 1");
        StoreLink("Klappe 1", "101-A1", "101-E1 AND NOT 101-E2");
        m_sim.SetModule(1, 301, "TIRL");
        m_sim.SetModule(2, 101, "TIRL");
        ASSERT_FALSE(m_sim.LinksOff());
        Start();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
        m_sim.SetPulled(true);
        m_pInbt->ConfirmMldrChanges();
        ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
        ASSERT_EQ(BusTable(), "0000301:Tirl@1 101:Tirl@2");
        m_pInbt->Reset();
        m_sim.SetPulled(false);
        ASSERT_NO_FATAL_FAILURE(LinkBackUp());
        ASSERT_TRUE(m_sim.LinksOff());
        ASSERT_TRUE(m_pZntr->GetPrgStale());
        m_nBefore = m_sim.Received().size();
    }
    std::vector<std::string> Sent() const
    {
        return SentSince(m_nBefore);
    }
    // New managers, as the application makes them when a project file is opened.
    void NewManagers()
    {
        m_pInbt.reset();
        g_pInbtMngr = nullptr;
        m_prot.SetZntr(nullptr);
        m_pZntr.reset();
        m_pMngr = std::make_unique<NMldr::CMngr>();
        g_pMldrMngr = m_pMngr.get();
        m_pZntr = std::make_unique<CZntrMngr>();
        g_pZntrMngr = m_pZntr.get();
        m_prot.SetZntr(m_pZntr.get());
        m_pZntr->SetFwBacnet(1);
        m_pZntr->SetFwSync(0);
        m_pZntr->SetConnected(1);
        m_pZntr->SetFwPc(1);
        m_pZntr->SetFwBacnetList(0);
        m_pZntr->SetFwDispq(1);
        m_pInbt = std::make_unique<CInbtMngr>();
        g_pInbtMngr = m_pInbt.get();
        m_pInbt->AddListener(&m_rec);
    }
    void OpenProject(const std::string& strPath)
    {
        m_mngr.Close();
        if (QFile::exists(QString::fromStdString(strPath)))
            m_mngr.Open(strPath.c_str());
        else
            m_mngr.Create(strPath.c_str());
        m_mngr.CheckDb();
        NewManagers();
    }
    // "Speichern unter" as the project files do it: the open file closed, copied, the copy opened.
    void SaveAs(const std::string& strPath)
    {
        m_mngr.Close();
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_path), QString::fromStdString(strPath)));
        m_mngr.Open(strPath.c_str());
        m_mngr.CheckDb();
        NewManagers();
    }
    // The unit reports its start: the data synchronisation runs to its end.
    void Synchronise()
    {
        m_prop.m_opt.m_bSynch = TRUE;
        m_pZntr->SetFwSync(1);
        m_nBefore = m_sim.Received().size();
        m_sim.SendRestart();
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->GetSyncState() != 0; }, 100)) << m_sim.TranscriptText();
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->GetSyncState() == 0; }, 3000)) << m_sim.TranscriptText();
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_THAT(Sent(), Contains("synch stop")) << m_sim.TranscriptText();
    }
    // The link editor's "Senden": the program its links compile to, uploaded.
    void LinkEditorSend()
    {
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600)) << m_sim.TranscriptText();
        CVrknMngr().SendToZntr(m_prop);
        StepUntil([&] { return false; }, 50);
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    static bool Uploaded(const std::vector<std::string>& sent)
    {
        return std::any_of(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("upload prg", 0) == 0; });
    }

    NTest::CMsgBoxAnswerer m_boxes;
    std::size_t m_nBefore = 0;
};

// The link editor's upload while the hold is on, failing in its several ways: nothing switches
// the links on, the hold stays.
struct SFailedSend
{
    const char* pszWhat;
    int nHow; // 0 announcement refused, 1 block refused, 2 the unit starts again instead of answering
};

void PrintTo(const SFailedSend& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class InbtHeldLinksEditorSend : public InbtHeldLinks, public ::testing::WithParamInterface<SFailedSend>
{
};

TEST_P(InbtHeldLinksEditorSend, FailedUploadLeavesTheLinksOff)
{
    ASSERT_NO_FATAL_FAILURE(MakeStale());
    m_prop.m_opt.m_bSynch = TRUE;
    m_pZntr->SetFwSync(1);
    switch (GetParam().nHow)
    {
    case 0:
        m_sim.ScriptAnswer("upload prg", {"ERROR"});
        break;
    case 1:
        m_sim.ScriptBlockAnswer({"CRC ERR"});
        break;
    default:
        m_sim.ScriptBlockAnswer({"QMT/S ZENTRALE VERSION 5.0.27"});
        break;
    }
    ASSERT_NO_FATAL_FAILURE(LinkEditorSend());
    StepUntil([&] { return m_pZntr->GetSyncState() == 0 && m_pZntr->IsTrfAtRest(); }, 3000);
    ASSERT_NO_FATAL_FAILURE(Settle());
    const std::vector<std::string> sent = Sent();
    ASSERT_TRUE(Uploaded(sent)) << m_sim.TranscriptText();
    if (GetParam().nHow == 2)
    {
        ASSERT_THAT(sent, Contains("synch stop")) << "the restart ran its synchronisation\n" << m_sim.TranscriptText();
    }
    EXPECT_THAT(sent, Not(Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
    EXPECT_TRUE(m_pZntr->GetPrgStale());
}

INSTANTIATE_TEST_SUITE_P(Unit, InbtHeldLinksEditorSend,
                         ::testing::Values(SFailedSend{"AnnouncementRefused", 0}, SFailedSend{"BlockRefused", 1},
                                           SFailedSend{"RestartInsteadOfAnswer", 2}),
                         [](const auto& info) { return std::string(info.param.pszWhat); });

// "Speichern unter" while the hold is on: the copy is the same project on the same unit, whose
// program still fits the bus as it was. The synchronisation of the copy must not switch the
// links on.
TEST_F(InbtHeldLinks, SavedUnderANewNameKeepsTheHold)
{
    ASSERT_NO_FATAL_FAILURE(MakeStale());
    ASSERT_NO_FATAL_FAILURE(SaveAs(m_dir.filePath("KOPIE.MDB").toStdString()));
    EXPECT_TRUE(m_pZntr->GetPrgStale()) << "the copy of the project forgot the hold";
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), Not(Contains("manual 0"))) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff()) << "the unit runs the program written for 101 at bus 1";
}

// Another project opened and its program uploaded by its link editor, then this one again: the
// unit holds the other project's program, which fits this bus no better. This project's hold
// stays, its synchronisation switches nothing on.
TEST_F(InbtHeldLinks, AnotherProjectsUploadLeavesThisHold)
{
    ASSERT_NO_FATAL_FAILURE(MakeStale());
    const std::string strThis = m_path;
    ASSERT_NO_FATAL_FAILURE(OpenProject(m_dir.filePath("ANDERE.MDB").toStdString()));
    Module("Tirl", "301", 1, "Andere");
    StoreLink("Andere 1", "301-A1", "301-E1");
    m_nBefore = m_sim.Received().size();
    ASSERT_NO_FATAL_FAILURE(LinkEditorSend());
    ASSERT_TRUE(Uploaded(Sent())) << m_sim.TranscriptText();

    ASSERT_NO_FATAL_FAILURE(OpenProject(strThis));
    EXPECT_TRUE(m_pZntr->GetPrgStale());
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    EXPECT_THAT(Sent(), Not(Contains("manual 0"))) << m_sim.TranscriptText();
}

// The registry values cannot be written (their file is a folder): the hold is set in memory
// only. The user must learn at once that it will not outlast the program; the next start
// must not switch the links on without a word.
TEST_F(InbtHeldLinks, UnwritableRegistryTellsTheUserAndSwitchesNothingOn)
{
    const QString strBlocked = m_profileDir.filePath("blocked.ini");
    ASSERT_TRUE(QDir().mkpath(strBlocked));
    NPlat::SetProfileFile(strBlocked.toUtf8().constData());
    const bool bErrorLog = g_logErrorAct.m_bEnabled;
    const CString strErrorDir = g_logErrorAct.GetDirectory();
    g_logErrorAct.SetDirectory(m_logDir.path().toStdString().c_str());
    g_logErrorAct.m_bEnabled = true;
    const int nBoxes = m_boxes.Count();
    ASSERT_NO_FATAL_FAILURE(MakeStale());
    std::string told;
    for (int i = nBoxes; i < m_boxes.Count(); ++i)
        told += m_boxes.Boxes()[static_cast<std::size_t>(i)].text.Str() + "\n";
    told += LogText();
    EXPECT_THAT(told, HasSubstr("Registrierung")) << "the user is not told the hold is not kept";
    // Only the error log learnt it.
    std::string errorLog;
    for (const QString& name : QDir(m_logDir.path()).entryList(QDir::Files))
    {
        QFile f(m_logDir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            errorLog += f.readAll().toStdString();
    }
    ASSERT_THAT(errorLog, HasSubstr("Die Registrierung nimmt nicht an")) << "the write did not fail";

    NewManagers(); // the program closed and started again
    const int nBoxesBefore = m_boxes.Count();
    ASSERT_NO_FATAL_FAILURE(Synchronise());
    const std::vector<std::string> sent = Sent();
    const bool bOn = std::find(sent.begin(), sent.end(), "manual 0") != sent.end();
    EXPECT_FALSE(bOn && m_boxes.Count() == nBoxesBefore)
        << "links switched on without a word while the unit runs the old program\n"
        << m_sim.TranscriptText();
    EXPECT_THAT(sent, Not(Contains("manual 0"))) << m_sim.TranscriptText();
    NPlat::SetProfileFolder(m_profileDir.path().toUtf8().constData());
    g_logErrorAct.SetDirectory(strErrorDir);
    g_logErrorAct.m_bEnabled = bErrorLog;
}

} // namespace
