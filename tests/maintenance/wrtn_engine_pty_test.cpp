// Maintenance runs end to end: the run engine with the program's central-unit manager and
// protocol engine on a pseudo-terminal, the simulated central unit on the other side with its
// dampers moving on the fake clock. About twenty dampers in three groups with a preparation, a
// condition, an ordinary link and a start delay; the faults of dampers and of the unit; the abort.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/profile.h"
#include "platform/serial/serialport.h"
#include "tests/maintenance/wrtn_pty_rig.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using NTest::CSimDamper;

// One damper of the plant: module, output, the sim's movement, and what its test must give.
struct CPlantDamper
{
    const char* pszName;
    int nBus;
    int nOutput;
    CSimDamper::CConfig move;
    int nStatus;
};

class WrtnEnginePty : public NTest::CWrtnPtyTest
{
  protected:
    // Dampers judged "in Ordnung" arrive after 8 to 18 s (BSK, 3..20 s) or 15 to 25 s (ERK,
    // 10..60 s): whatever the window, a run time is measured at most 2 s long.
    // The plant: module 40 with the release input and two outputs the links drive; the dampers
    // on their modules, in the project and in the simulated unit; three groups.
    std::vector<int> Plant(const std::vector<CPlantDamper>& dampers)
    {
        AddModule("0000040", 40, "Kabo");
        AddIo("Freigabe", "E", 1, "0000040");
        AddIo("Luefter", "A", 1, "0000040");
        AddIo("Meldung", "A", 2, "0000040");
        m_sim.SetModule(40, 40, "KABO", 0x1, 0x0);
        std::set<int> modules;
        std::vector<LONG> ids[3];
        for (const CPlantDamper& d : dampers)
        {
            const int nGroup = d.nBus <= 7 ? 0 : d.nBus <= 10 ? 1 : 2;
            const char* pszType = nGroup == 0 ? "Tirl" : nGroup == 1 ? "Tirlo" : "Rusk";
            if (modules.insert(d.nBus).second)
            {
                DamperModule(d.nBus, pszType, nGroup == 2 ? "ERK" : "BSK");
                m_sim.SetModule(d.nBus, d.nBus, pszType);
            }
            ids[nGroup].push_back(Damper(d.pszName, d.nBus, d.nOutput));
        }
        for (const CPlantDamper& d : dampers)
            m_sim.SetDamper(d.nBus, d.move);
        const int nG1 = Group("Keller", ids[0]);
        const int nG2 = Group("Flur", ids[1]);
        const int nG3 = Group("Dach", ids[2], 5);
        Link(nG1, eWgvKindPrep, "Vorbereitung", "Luefter", "1");
        Condition(nG2, "Freigabe");
        Link(nG3, eWgvKindLink, "Melden", "Meldung", "Freigabe");
        return {nG1, nG2, nG3};
    }
};

// How the unit answers the lines of a run.
enum class EUnitLines
{
    eChangeLines, // a switched output reported by a change line after its "OK"
    eOkAlone,     // "OK" alone; the words come only with the answers to "io" and "update"
    eInWords,     // the external access confirmed in words instead of "OK"
};

const char* NameOf(EUnitLines e)
{
    return e == EUnitLines::eChangeLines ? "ChangeLines" : e == EUnitLines::eOkAlone ? "OkAlone" : "ExternalInWords";
}

void PrintTo(EUnitLines e, std::ostream* os)
{
    *os << NameOf(e);
}

// However the unit answers, the run is the same.
class WrtnEnginePtyLines : public WrtnEnginePty, public ::testing::WithParamInterface<EUnitLines>
{
};

INSTANTIATE_TEST_SUITE_P(Unit, WrtnEnginePtyLines,
                         ::testing::Values(EUnitLines::eChangeLines, EUnitLines::eOkAlone, EUnitLines::eInWords),
                         [](const ::testing::TestParamInfo<EUnitLines>& info) { return NameOf(info.param); });

// Lines the program wrote again right after themselves: a line whose answer it did not take
// goes again after its deadline.
std::vector<std::string> Repeated(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (std::size_t i = 1; i < lines.size(); ++i)
        if (lines[i] == lines[i - 1])
            out.push_back(lines[i]);
    return out;
}

// Twenty dampers, window 5: every damper's times as the engine measures them (from its output
// command to the look that saw its end switch), its result by its
// device type's window, stored; the faults giving their results; every output back where it
// was, no module left marked, the unit logged back into its ordinary role.
TEST_P(WrtnEnginePtyLines, TwentyDampersInThreeGroups)
{
    m_sim.SetChangeLines(GetParam() != EUnitLines::eOkAlone);
    m_sim.SetAnswersInWords(GetParam() == EUnitLines::eInWords);
    using F = CSimDamper::EFault;
    const std::vector<CPlantDamper> plant = {
        {"K01", 1, 2, {2, 1, 2, 2, 8}, eWrtnStatusOk},
        {"K02", 2, 2, {2, 1, 2, 3, 10}, eWrtnStatusOk},
        {"K03", 3, 2, {2, 1, 2, 2, 8, F::eStuck}, eWrtnStatusTimeout},
        {"K04", 4, 2, {2, 1, 2, 1, 9}, eWrtnStatusOk},
        {"K05", 5, 2, {2, 1, 2, 3, 30}, eWrtnStatusFaulty}, // too slow for its window
        {"K06", 6, 2, {2, 1, 2, 2, 9}, eWrtnStatusOk},
        {"K07", 7, 2, {2, 1, 2, 2, 10}, eWrtnStatusOk},
        {"K08", 8, 1, {1, 1, 2, 2, 8}, eWrtnStatusOk},
        {"K09", 8, 2, {2, 3, 4, 3, 9}, eWrtnStatusOk},
        {"K10", 9, 1, {1, 1, 2, 2, 9}, eWrtnStatusOk},
        {"K11", 9, 2, {2, 3, 4, 2, 20, F::eBounce}, eWrtnStatusFaulty},
        {"K12", 10, 1, {1, 1, 2, 2, 10}, eWrtnStatusOk},
        {"K13", 10, 2, {2, 3, 4, 1, 8}, eWrtnStatusOk},
        {"K14", 11, 2, {2, 1, 2, 3, 15}, eWrtnStatusOk},
        {"K15", 12, 2, {2, 1, 2, 2, 2, F::eBoth}, eWrtnStatusFaulty}, // both at once, too fast
        {"K16", 13, 2, {2, 1, 2, 2, 20}, eWrtnStatusOk},
        {"K17", 14, 2, {2, 1, 2, 3, 16}, eWrtnStatusCheckError}, // marking refused
        {"K18", 15, 2, {2, 1, 2, 4, 25}, eWrtnStatusOk},
        {"K19", 16, 2, {2, 1, 2, 2, 18}, eWrtnStatusOk},
        {"K20", 17, 2, {2, 1, 2, 2, 22}, eWrtnStatusOk},
    };
    const std::vector<int> groups = Plant(plant);
    m_sim.SetVersion("5.0.40");
    m_sim.RefuseMarking(14);
    Connect();
    ASSERT_TRUE(GetZntrWrtn().HasMaintMarking());
    const CWrtnCard run = Run({groups[0], groups[1], groups[2]}, 5, 40, 20);
    ASSERT_EQ(run.m_arrPos.size(), plant.size());
    ASSERT_TRUE(m_mngr.Start(run));
    const int nTicks = RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; });
    ASSERT_LT(nTicks, 1500) << m_sim.TranscriptText();

    const CWrtnCard& end = m_mngr.GetRunCard(); // as stored
    EXPECT_EQ(end.m_nStatus, eWrtnStatusCheckError);
    EXPECT_EQ(StoredStatus(run.m_nCid), eWrtnStatusCheckError);
    for (std::size_t i = 0; i < end.m_arrPos.size(); ++i)
    {
        const CWrtnCard::CPos& p = end.m_arrPos[i];
        const auto d = std::find_if(plant.begin(), plant.end(),
                                    [&](const CPlantDamper& x) { return p.m_strKlappe == CString(x.pszName); });
        ASSERT_NE(d, plant.end());
        SCOPED_TRACE(d->pszName);
        EXPECT_EQ(p.m_nStatus, d->nStatus);
        const bool bJudged =
            d->nStatus == eWrtnStatusOk || (d->nStatus == eWrtnStatusFaulty && d->move.fault != F::eBounce);
        EXPECT_EQ(p.m_nState, bJudged ? ePosDone : ePosError);
        const std::int64_t tSwitched = m_log.TimeOf(static_cast<int>(i), eWrtnNtfOutputSet);
        if (d->nStatus == eWrtnStatusCheckError)
        {
            EXPECT_EQ(tSwitched, 0) << "never switched";
            continue;
        }
        ASSERT_GT(tSwitched, 0);
        // Run time 1 counts from the output command to the look that saw the second switch. Every
        // damper being measured is looked at on every tick, and a look sees the words the unit
        // reported on the update of the tick before: the switch is seen at most 2 s late.
        EXPECT_EQ(p.m_tRt1Start.GetTime(), tSwitched);
        EXPECT_GE(p.m_tRt1Fc.GetTime(), tSwitched + (d->move.fault == F::eBoth ? d->move.nReach : d->move.nLeave));
        if (p.m_nState != ePosDone)
            continue;
        EXPECT_GE(p.m_tRt1Sc.GetTime(), tSwitched + d->move.nReach);
        EXPECT_LE(p.m_tRt1Sc.GetTime(), tSwitched + d->move.nReach + 2);
        EXPECT_GE(p.m_tsRuntime1.GetSeconds(), d->move.nReach);
        EXPECT_LE(p.m_tsRuntime1.GetSeconds(), d->move.nReach + 2);
        EXPECT_GE(p.m_tsRuntime2.GetSeconds(), d->move.nReach);
        EXPECT_LE(p.m_tsRuntime2.GetSeconds(), d->move.nReach + 2);
        EXPECT_EQ(p.m_tsRuntime1.GetSeconds(), (p.m_tRt1Sc - p.m_tRt1Start).GetSeconds());
        EXPECT_EQ(p.m_tsRuntime2.GetSeconds(), (p.m_tRt2Sc - p.m_tRt2Start).GetSeconds());
        EXPECT_GE(p.m_tRt2Start.GetTime(), p.m_tRt1Sc.GetTime() + p.m_tsRuntime1.GetSeconds() * 20 / 100);
        const CWrtnCard::CWindow& w = p.m_strDevType == "ERK" ? end.m_erk : end.m_bsk;
        const bool bInside = p.m_tsRuntime1 >= w.m_rt1Min && p.m_tsRuntime1 <= w.m_rt1Max &&
                             p.m_tsRuntime2 >= w.m_rt2Min && p.m_tsRuntime2 <= w.m_rt2Max;
        EXPECT_EQ(p.m_nStatus, bInside ? eWrtnStatusOk : eWrtnStatusFaulty);
    }
    // Every damper's output back at its initial value; no module left marked.
    for (const CPlantDamper& d : plant)
    {
        EXPECT_EQ(m_sim.Outputs(d.nBus), 0u) << d.pszName;
        EXPECT_EQ(m_sim.Maintenance(d.nBus), 0) << d.pszName;
    }
    // The preparation switched the fan, the ordinary link the message, for the run: both off
    // again before the unit was left. The delayed group waited.
    const std::vector<std::string> received = m_sim.Received();
    const auto first = [&](const std::string& tail) {
        return std::find_if(received.begin(), received.end(), [&](const std::string& l) {
            return l.size() >= tail.size() && l.compare(l.size() - tail.size(), tail.size(), tail) == 0;
        });
    };
    EXPECT_EQ(m_sim.Outputs(40), 0u) << m_sim.TranscriptText();
    const auto logout = std::find(received.rbegin(), received.rend(), "logout");
    ASSERT_NE(logout, received.rend());
    for (const char* pszLine : {" output 40 1 1", " output 40 2 1", " output 40 1 0", " output 40 2 0"})
    {
        EXPECT_NE(first(pszLine), received.end()) << pszLine;
        EXPECT_LT(first(pszLine), logout.base()) << pszLine;
    }
    const auto it = std::find_if(m_log.m_ntfs.begin(), m_log.m_ntfs.end(), [](const NTest::CNtfLog::CNtf& n) {
        return n.nIndex >= 0 && n.nState == ePosStartDelay;
    });
    EXPECT_NE(it, m_log.m_ntfs.end()) << "a damper of the delayed group waited";
    EXPECT_NE(std::find(received.begin(), received.end(), "login maintenance dp"), received.end());
    EXPECT_EQ(m_sim.LoginRole(), "supervisor");
    // The modules done released from external access, every line answered at once.
    EXPECT_NE(std::find(received.begin(), received.end(), "external 8 0"), received.end());
    EXPECT_EQ(Repeated(received), std::vector<std::string>{}) << m_sim.TranscriptText();
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
}

} // namespace

namespace
{

// Seven slow dampers of the first group, window 5; the run goes until two of them measure.
class WrtnEnginePtyCut : public WrtnEnginePty
{
  protected:
    void SetUp() override
    {
        WrtnEnginePty::SetUp();
        std::vector<CPlantDamper> plant;
        for (int i = 1; i <= 7; ++i)
            plant.push_back({m_names[i - 1].c_str(), i, 2, {2, 1, 2, 3, 25}, eWrtnStatusOk});
        m_nGroup = Plant(plant)[0];
        Connect();
        m_run = Run({m_nGroup}, 5, 30);
        ASSERT_TRUE(m_mngr.Start(m_run));
        RunUntil([&] {
            return std::count_if(m_mngr.GetRunCard().m_arrPos.begin(), m_mngr.GetRunCard().m_arrPos.end(),
                                 [](const CWrtnCard::CPos& p) { return p.m_nState == ePosLz1First; }) >= 2;
        });
        ASSERT_GE(m_sim.Outputs(1) | m_sim.Outputs(2), 2u) << "measuring";
        m_sim.ClearTranscript();
    }

    const std::vector<std::string> m_names = {"K1", "K2", "K3", "K4", "K5", "K6", "K7"};
    int m_nGroup = 0;
    CWrtnCard m_run;
};

// "Sto&p" in the middle: the dampers under test go back to their initial values at once, the
// run is stored as aborted with them, the others are left for a later run.
TEST_F(WrtnEnginePtyCut, AbortInTheMiddle)
{
    m_mngr.RequestAbort();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 10), 10);
    for (int nBus = 1; nBus <= 7; ++nBus)
        EXPECT_EQ(m_sim.Outputs(nBus), 0u) << nBus;
    const std::vector<std::string> received = m_sim.Received();
    EXPECT_NE(std::find(received.begin(), received.end(), "external clear"), received.end());
    EXPECT_EQ(StoredStatus(m_run.m_nCid), eWrtnStatusAborted);
    int nAborted = 0;
    for (const auto& [name, row] : StoredPositions(m_run.m_nCid))
    {
        EXPECT_TRUE(row.rfind("9 3 ", 0) == 0 || row == "0 0 0 0") << name << ": " << row;
        nAborted += row.rfind("9 3 ", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(nAborted, 5) << "the window";
}

// A unit that confirms the release of its external access in words: the abort's "external clear"
// is answered at once, and the logout behind it goes out and is answered with the link up.
TEST_F(WrtnEnginePtyCut, AbortWithTheExternalAccessReleasedInWords)
{
    m_sim.SetAnswersInWords(true);
    m_mngr.RequestAbort();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 10), 10);
    ASSERT_TRUE(Answered()) << m_sim.TranscriptText();
    const std::vector<std::string> received = m_sim.Received();
    const auto clear = std::find(received.begin(), received.end(), "external clear");
    ASSERT_NE(clear, received.end()) << m_sim.TranscriptText();
    EXPECT_EQ(std::count(received.begin(), received.end(), "external clear"), 1);
    EXPECT_NE(std::find(clear, received.end(), "logout"), received.end()) << m_sim.TranscriptText();
    EXPECT_EQ(Repeated(received), std::vector<std::string>{}) << m_sim.TranscriptText();
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
    EXPECT_EQ(StoredStatus(m_run.m_nCid), eWrtnStatusAborted);
}

// The unit stops answering in the middle: the run still ends, and no damper is judged on the
// silence: the measured ones and those that waited for the link get the outage result, and the
// run is stored as aborted, to be started again for them.
TEST_F(WrtnEnginePtyCut, UnitStopsAnswering)
{
    m_sim.SetSilent(true);
    const int nTicks = RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 600);
    ASSERT_LT(nTicks, 600) << "the run ends";
    EXPECT_EQ(StoredStatus(m_run.m_nCid), eWrtnStatusAborted);
    std::set<std::string> results;
    for (const auto& [name, row] : StoredPositions(m_run.m_nCid))
        results.insert(row.substr(0, row.find(' ', 3)));
    EXPECT_EQ(results, (std::set<std::string>{"10 10"}));
}

} // namespace

namespace
{

// The log files of the run as one text.
std::string LogText(const QString& dir)
{
    std::string text;
    for (const QFileInfo& file : QDir(dir).entryInfoList(QDir::Files))
    {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            text += f.readAll().toStdString();
    }
    return text;
}

// Two dampers of the first group on modules 1 and 2, marked for their test, window 2, the link
// supervised as the program supervises it. What the plant must look like after a run: every
// damper output at its initial value (off) and no module marked, or the user told which are not.
class WrtnEnginePtyPlant : public WrtnEnginePty
{
  protected:
    void SetUp() override
    {
        WrtnEnginePty::SetUp();
        m_nGroup =
            Plant({{"K01", 1, 2, {2, 1, 2, 2, 8}, eWrtnStatusOk}, {"K02", 2, 2, {2, 1, 2, 2, 8}, eWrtnStatusOk}})[0];
        m_sim.SetVersion("5.0.40");
        Connect();
        SuperviseLink();
        ASSERT_TRUE(GetZntrWrtn().HasMaintMarking());
        m_run = Run({m_nGroup}, 2, 40, 20);
        ASSERT_TRUE(m_mngr.Start(m_run));
    }
    // The cable pulled until the program has seen the link drop and a few seconds more.
    void PullUntilTheLinkDrops()
    {
        m_sim.SetPulled(true);
        ASSERT_LT(RunUntil([&] { return m_prot.GetLinkUp() == 0; }, 30), 30) << m_sim.TranscriptText();
        RunUntil([] { return false; }, 3);
    }
    // The cable plugged in again: the supervision brings the link back up (a ping lost on the
    // pulled line waits for its deadline).
    void PlugInAgain()
    {
        m_sim.SetPulled(false);
        ASSERT_LT(RunUntil([&] { return m_prot.GetLinkUp() != 0; }, 30), 30) << m_sim.TranscriptText();
    }
    bool PlantAsItWas() const
    {
        return m_sim.Outputs(1) == 0 && m_sim.Outputs(2) == 0 && m_sim.Maintenance(1) == 0 && m_sim.Maintenance(2) == 0;
    }
    int m_nGroup = 0;
    CWrtnCard m_run;
};

// The cable pulled for 5 s or 12 s while the first damper is in one of its test's states, then
// plugged in again. Both dampers are healthy: each ends "in Ordnung" or with the outage result,
// never judged on the outage ("Timeout", "fehlerhaft"); an output the outage left switched is back
// within 2 s of the link's return (unless its damper's test started anew after it); a run time
// stored is never shorter than the damper took (8 s) and at most two ticks longer; what the run
// switched and marked is put back, and nothing is reported as left.
class WrtnEnginePtyPulled : public WrtnEnginePtyPlant, public ::testing::WithParamInterface<std::tuple<int, int>>
{
};

INSTANTIATE_TEST_SUITE_P(State, WrtnEnginePtyPulled,
                         ::testing::Combine(::testing::Values(ePosPrepare, ePosWaitCond, ePosMark, ePosVerifyMark,
                                                              ePosOutputSet, ePosReadStart, ePosLz1Moved, ePosLz1First,
                                                              ePosLz1Second, ePosLz1WaitStop, ePosLz2Moved,
                                                              ePosLz2First, ePosLz2Second),
                                            ::testing::Values(5, 12)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "_" +
                                    std::to_string(std::get<1>(info.param)) + "s";
                         });

TEST_P(WrtnEnginePtyPulled, HealthyDampersAreNotJudgedOnTheOutage)
{
    const auto [nState, nSeconds] = GetParam();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunCard().m_arrPos.at(0).m_nState == nState; }, 200), 200)
        << m_sim.TranscriptText();
    m_sim.SetPulled(true);
    RunUntil([] { return false; }, nSeconds);
    m_sim.SetPulled(false);
    const std::int64_t nPluggedMs = NPlat::TickMs();
    // The run to its end, a tick at a time: when the link was up, and the dampers' outputs.
    struct CLook
    {
        std::int64_t nMs;
        bool bLinkUp;
        DWORD nOut[2];
    };
    std::vector<CLook> looks;
    for (int i = 0; i < 300 && m_mngr.GetRunState() != eWrtnIdle; ++i)
    {
        Tick();
        looks.push_back({NPlat::TickMs(), m_prot.GetLinkUp() != 0, {m_sim.Outputs(1), m_sim.Outputs(2)}});
    }
    ASSERT_EQ(m_mngr.GetRunState(), eWrtnIdle) << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.LostLines().empty());

    // The link is back when the program has it up for good (a line lost on the cable may still
    // bring it down after the cable is plugged in).
    std::int64_t nBackMs = nPluggedMs;
    for (const CLook& look : looks)
        if (!look.bLinkUp)
            nBackMs = look.nMs + 1000;
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "K01" : "K02");
        const auto late =
            std::find_if(looks.begin(), looks.end(), [&](const CLook& l) { return l.nMs >= nBackMs + 2000; });
        ASSERT_NE(late, looks.end());
        // Switched 2 s after the link's return: only by a test begun after it.
        const bool bStartedAfter =
            std::any_of(m_log.m_ntfs.begin(), m_log.m_ntfs.end(), [&](const NTest::CNtfLog::CNtf& n) {
                return n.nIndex == i && n.nCode == eWrtnNtfOutputSet && n.t * 1000 >= nBackMs - 1000;
            });
        EXPECT_TRUE(late->nOut[i] == 0 || bStartedAfter) << "output still switched";
    }
    const CWrtnCard& end = m_mngr.GetRunCard();
    ASSERT_EQ(end.m_arrPos.size(), 2u);
    for (const CWrtnCard::CPos& p : end.m_arrPos)
    {
        SCOPED_TRACE(p.m_strKlappe.Str());
        EXPECT_TRUE(p.m_nStatus == eWrtnStatusOk || p.m_nStatus == eWrtnStatusLinkLost)
            << CWrtnCard::GetStatusText(p.m_nStatus).Str();
        if (p.m_nStatus != eWrtnStatusOk)
            continue;
        for (const NLib::CDuration& rt : {p.m_tsRuntime1, p.m_tsRuntime2})
        {
            EXPECT_GE(rt.GetSeconds(), 8);
            EXPECT_LE(rt.GetSeconds(), 10);
        }
    }
    const int nRunStatus = StoredStatus(m_run.m_nCid);
    EXPECT_TRUE(nRunStatus == eWrtnStatusOk || nRunStatus == eWrtnStatusAborted) << nRunStatus;
    EXPECT_TRUE(PlantAsItWas()) << m_sim.TranscriptText();
    EXPECT_TRUE(m_mngr.GetNotPutBack().IsEmpty()) << m_mngr.GetNotPutBack().Str();
    for (const std::string& text : Messages())
        EXPECT_EQ(text.find("zurückgestellt"), std::string::npos) << text;
    EXPECT_EQ(m_prot.GetLinkUp(), 1);
}

// "Sto&p" while the link is down: the end of the run waits for the plant, and puts it back when
// the link returns.
TEST_F(WrtnEnginePtyPlant, StopWhileTheLinkIsDownPutsThePlantBackWhenItReturns)
{
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunCard().m_arrPos.at(1).m_nState == ePosLz1First; }, 200), 200);
    ASSERT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 2u) << "both switched";
    PullUntilTheLinkDrops();
    m_mngr.RequestAbort();
    RunUntil([] { return false; }, 20);
    EXPECT_EQ(m_mngr.GetRunState(), eWrtnEnd) << "waiting for the plant";
    PlugInAgain();
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 100), 100) << m_sim.TranscriptText();
    EXPECT_TRUE(PlantAsItWas()) << m_sim.TranscriptText();
    EXPECT_TRUE(m_mngr.GetNotPutBack().IsEmpty());
    EXPECT_EQ(StoredStatus(m_run.m_nCid), eWrtnStatusAborted);
}

// "Sto&p" while the link is down for good: the run ends after its wait and says plainly which
// dampers may still be switched and which modules marked, to the user and in the log.
TEST_F(WrtnEnginePtyPlant, StopWhileTheLinkStaysDownSaysWhatWasNotPutBack)
{
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunCard().m_arrPos.at(1).m_nState == ePosLz1First; }, 200), 200);
    const std::int64_t nPulled = NPlat::Now();
    PullUntilTheLinkDrops();
    m_mngr.RequestAbort();
    RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 200);
    EXPECT_EQ(m_mngr.GetRunState(), eWrtnIdle);
    // The link fails within 10 s of the pull; the end waits a minute for the plant after that.
    EXPECT_GE(NPlat::Now() - nPulled, CWrtnMngr::PUT_BACK_WAIT_SECONDS);
    EXPECT_LT(NPlat::Now() - nPulled, CWrtnMngr::PUT_BACK_WAIT_SECONDS + 20);
    EXPECT_EQ(m_sim.Outputs(1) | m_sim.Outputs(2), 2u) << "the unit never heard of it";
    const std::string text = m_mngr.GetNotPutBack().Str();
    for (const char* pszPart :
         {"K01 (Bus-Nr. 001, Ausgang 2 soll aus sein)", "K02 (Bus-Nr. 002, Ausgang 2 soll aus sein)",
          "Module, die noch für die Wartung gekennzeichnet sein können:\n    Bus-Nr. 001\n    Bus-Nr. 002"})
        EXPECT_NE(text.find(pszPart), std::string::npos) << pszPart << "\n" << text;
    const std::vector<std::string> messages = Messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), text), messages.end()) << "told the user";
    EXPECT_NE(LogText(m_logDir.path()).find("K02 (Bus-Nr. 002, Ausgang 2 soll aus sein)"), std::string::npos)
        << "written to the log";
    EXPECT_EQ(StoredStatus(m_run.m_nCid), eWrtnStatusAborted);
}

// The unit holds a link program for the bus as it was before a stored module update, and the
// simulation window's links switch is owed back (the window closed while the run went on): what
// the run and the owner put back sends no "manual 0", nothing is reported as not put back, and
// the run's end tells the user why the unit's links stay off.
TEST_F(WrtnEnginePtyPlant, LinksOwedBackStayOffWhileTheUnitsProgramDoesNotFit)
{
    QTemporaryDir profile;
    NPlat::SetProfileFolder(profile.path().toUtf8().constData());
    g_logUserInfo.SetDirectory(m_logDir.path().toUtf8().constData());
    g_logUserInfo.SetName("UserInfo");
    g_logUserInfo.m_bEnabled = true;
    m_pZntr->SetPrgStale(true);
    const CWrtnOwed links = CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderSim);
    m_pZntr->Owed().Hold(links);
    ASSERT_LT(RunUntil([&] { return m_sim.LinksOff(); }, 20), 20) << m_sim.TranscriptText();
    m_pZntr->Owed().PutBack(links);
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 300), 300) << m_sim.TranscriptText();
    Program(3);
    g_logUserInfo.SetDirectory("");
    EXPECT_TRUE(PlantAsItWas()) << m_sim.TranscriptText();
    const std::vector<std::string> lines = m_sim.Received();
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "manual 0"), lines.end()) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.LinksOff());
    EXPECT_FALSE(m_pZntr->Owed().IsOwed(0));
    EXPECT_TRUE(m_mngr.GetNotPutBack().IsEmpty()) << m_mngr.GetNotPutBack().Str();
    EXPECT_NE(LogText(m_logDir.path()).find("der Anlage arbeiten nicht. Wiederholen Sie die Inbetriebnahme"),
              std::string::npos);
}

} // namespace

namespace
{

// Dampers whose end switches change 6.5 s after the output command, with one and with four
// dampers in the window: every run time the engine shows and stores is at least what the damper
// took and at most 2 s more (a look on every tick sees the words of the update of the tick
// before; no time on the line here).
class WrtnEnginePtyTimes : public WrtnEnginePty, public ::testing::WithParamInterface<int>
{
};

INSTANTIATE_TEST_SUITE_P(Window, WrtnEnginePtyTimes, ::testing::Values(1, 4));

TEST_P(WrtnEnginePtyTimes, RunTimesAreThoseOfTheDampers)
{
    CSimDamper::CConfig move;
    move.nLeaveMs = 2000;
    move.nReachMs = 6500;
    std::vector<CPlantDamper> plant;
    const char* const names[] = {"K01", "K02", "K03", "K04", "K05", "K06"};
    for (int i = 0; i < 6; ++i)
        plant.push_back({names[i], i + 1, 2, move, eWrtnStatusOk});
    const int nGroup = Plant(plant)[0];
    Connect();
    const CWrtnCard run = Run({nGroup}, GetParam(), 40, 20);
    ASSERT_TRUE(m_mngr.Start(run));
    ASSERT_LT(RunUntil([&] { return m_mngr.GetRunState() == eWrtnIdle; }, 600), 600);

    const auto check = [](std::int64_t nSeconds, const std::string& what) {
        EXPECT_GE(nSeconds, 7) << what << ": never shorter than 6.5 s";
        EXPECT_LE(nSeconds, 8) << what << ": at most 2 s longer";
    };
    // As the run dialog shows them: the times its notifications carry.
    int nShown = 0;
    for (const NTest::CNtfLog::CNtf& n : m_log.m_ntfs)
    {
        if (n.nValue != eWrtnNtfEntry)
            continue;
        const std::string what = std::string(n.pos.m_strKlappe.Str()) + " code " + std::to_string(n.nCode);
        if (n.nCode == eWrtnNtfLz1Second)
            check(n.pos.m_tsRuntime1.GetSeconds(), what), ++nShown;
        if (n.nCode == eWrtnNtfDone)
            check(n.pos.m_tsRuntime2.GetSeconds(), what), ++nShown;
    }
    EXPECT_EQ(nShown, 12);
    // As stored.
    const std::map<std::string, std::string> stored = StoredPositions(run.m_nCid);
    ASSERT_EQ(stored.size(), 6u);
    for (const auto& [name, row] : stored)
    {
        int nState = 0, nStatus = 0, nRt1 = 0, nRt2 = 0;
        ASSERT_EQ(std::sscanf(row.c_str(), "%d %d %d %d", &nState, &nStatus, &nRt1, &nRt2), 4) << row;
        EXPECT_EQ(nStatus, eWrtnStatusOk) << name;
        check(nRt1, name + " run time 1");
        check(nRt2, name + " run time 2");
    }
}

} // namespace
