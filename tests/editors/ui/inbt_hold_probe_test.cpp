// The hold on the unit's links against the simulated unit: the box that tells a hold not kept
// while commissioning's timer goes on, and registry values the user cannot write when the hold
// ends.
#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/base/profile.h"
#include "tests/editors/ui/inbt_links_fixture.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ordinary_user.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using ::testing::HasSubstr;

// Tirl 101 at bus 1 whose output a link drives; the unit reports 0000301 at bus 1 and 101 at bus 2.
class InbtHoldProbe : public NTest::InbtUpload
{
  protected:
    void SetUp() override
    {
        InbtUpload::SetUp();
        Module("Tirl", "101", 1, "Achse 1");
        StoreLink("Klappe 1", "101-A1", "101-E1 AND NOT 101-E2");
        m_sim.SetModule(1, 301, "TIRL");
        m_sim.SetModule(2, 101, "TIRL");
    }
    void TearDown() override
    {
        NPlat::SetProfileFolder(m_profileDir.path().toUtf8().constData());
        InbtUpload::TearDown();
    }
    static long Count(const std::vector<std::string>& lines, const std::string& prefix)
    {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
};

// The registry values refuse the hold: its box is modal, and the commissioning dialog's timer
// steps the run on while the user reads it (as it does in every box). The run must not be
// stepped twice into the module update, nor set back once the box is closed.
TEST_F(InbtHoldProbe, UnkeptBoxWhileCommissioningsTimerRuns)
{
    const QString strBlocked = m_profileDir.filePath("blocked.ini");
    ASSERT_TRUE(QDir().mkpath(strBlocked));
    NPlat::SetProfileFile(strBlocked.toUtf8().constData());

    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    const std::size_t nBefore = m_sim.Received().size();
    std::vector<std::string> boxes;
    int nInside = 0;
    std::vector<int> stepsInside;
    bool bInBox = false;
    NPlat::MsgBoxHandler previous = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs& a) {
        boxes.push_back(a.caption.Str() + ": " + a.text.Str());
        if (!bInBox && a.text.Str().find("konnte nicht gespeichert") != std::string::npos)
        {
            bInBox = true;
            // The user reads the box for a few seconds: the dialog's timer ticks on.
            for (int i = 0; i < 40; ++i)
            {
                NTest::PumpFor(5);
                m_clock.AdvanceMs(100);
                m_prot.Pump();
                m_pInbt->Step(100);
                ++nInside;
                stepsInside.push_back(m_pInbt->GetStep());
            }
            bInBox = false;
        }
        return (a.flags & MB_YESNO) ? IDYES : IDOK;
    });
    m_pInbt->ConfirmMldrChanges();
    StepUntil([&] {
        const int n = m_pInbt->GetResult();
        return n == CInbtMngr::eResDone || n == CInbtMngr::eResFailed;
    });
    StepUntil([&] { return m_pZntr->IsTrfAtRest(); }, 600);
    NPlat::SetMessageBoxHandler(previous);

    std::string steps;
    for (int s : stepsInside)
        steps += std::to_string(s) + " ";
    std::string allBoxes;
    for (const auto& b : boxes)
        allBoxes += b + "\n";
    ASSERT_GT(nInside, 0) << allBoxes;
    const std::vector<std::string> all = m_sim.Received();
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(nBefore), all.end());
    EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText() << allBoxes;
    EXPECT_THAT(LogText(), ::testing::Not(HasSubstr("konnten nicht geändert werden"))) << LogText();
    EXPECT_EQ(Count(sent, "scan"), Count(sent, "scan a")) << "steps while the box was open: " << steps;
    EXPECT_LE(Count(sent, "upload prg"), 1) << "steps while the box was open: " << steps << "\n"
                                            << m_sim.TranscriptText();
    EXPECT_LE(Count(sent, "scan a"), 1) << "the run scanned again once the box closed; steps inside: " << steps
                                        << "\n"
                                        << m_sim.TranscriptText();
    EXPECT_TRUE(m_pZntr->GetPrgStale() == false || m_sim.LinksOff());
}

// The hold was kept in the registry values; later the user cannot write them (a file made
// read-only). Commissioning then runs to its end and the program goes out: the hold that ends
// cannot be removed from the file, so the next start of the program reads it again and keeps
// the links off with the program in the unit right. The user must learn that at once.
TEST_F(InbtHoldProbe, HoldEndedButTheProfileCannotBeWrittenTellsTheUser)
{
    const std::string strProfile = m_profileDir.filePath("tvx.ini").toStdString();
    NPlat::SetProfileFile(strProfile.c_str());
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    ASSERT_TRUE(NTest::GiveToOrdinaryUser(m_profileDir.path().toStdString()));
    ASSERT_TRUE(NTest::GiveToOrdinaryUser(m_dir.path().toStdString()));
    ASSERT_TRUE(NTest::GiveToOrdinaryUser(m_logDir.path().toStdString()));
    // Made stale with the file writable.
    Start();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; })) << LogText();
    m_sim.SetPulled(true);
    m_pInbt->ConfirmMldrChanges();
    ASSERT_TRUE(StepUntil([&] { return m_pInbt->GetResult() == CInbtMngr::eResFailed; })) << LogText();
    m_pInbt->Reset();
    m_sim.SetPulled(false);
    ASSERT_NO_FATAL_FAILURE(LinkBackUp());
    ASSERT_TRUE(m_pZntr->GetPrgStale());
    QFile f(QString::fromStdString(strProfile));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    ASSERT_TRUE(before.contains("Links")) << before.toStdString();
    ASSERT_EQ(::chmod(strProfile.c_str(), 0444), 0);
    if (::geteuid() == 0)
        GTEST_SKIP() << "run as a user who cannot write a read-only file";

    const int nBoxes = boxes.Count();
    ASSERT_NO_FATAL_FAILURE(RunConfirmed());
    ASSERT_EQ(m_pInbt->GetResult(), CInbtMngr::eResDone) << LogText();
    ASSERT_NO_FATAL_FAILURE(Settle());
    EXPECT_FALSE(m_sim.LinksOff());
    EXPECT_FALSE(m_pZntr->GetPrgStale());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray after = f.readAll();
    EXPECT_FALSE(after.contains("Links")) << "the next start reads the hold again:\n" << after.toStdString();
    std::string told;
    for (std::size_t i = static_cast<std::size_t>(nBoxes); i < boxes.Boxes().size(); ++i)
        told += boxes.Boxes()[i].caption.Str() + ": " + boxes.Boxes()[i].text.Str() + "\n";
    QFile userLog(QString::fromUtf8(g_logUserInfo.GetPath().GetString()));
    std::string userText;
    if (userLog.open(QIODevice::ReadOnly))
        userText = QString::fromLatin1(userLog.readAll()).toStdString();
    EXPECT_THAT(told + LogText() + userText, HasSubstr("Registrierung"))
        << "boxes:\n"
        << told << "commissioning log:\n"
        << LogText() << "\nuser log:\n"
        << userText;
    ::chmod(strProfile.c_str(), 0644);
}

} // namespace
