// Every upload to the simulated central unit on a pseudo-terminal under the faults of a serial
// line and of the unit: the cable pulled part way through and plugged in again, the unit starting
// again mid-block, refusing the block, answering late, or sending a stray verdict while the
// block still goes out or just after it; two such faults at once; older firmware. Each is judged
// by what the unit holds afterwards (the program or table byte for byte, its link processing, log
// level and pause) and by what the user is told: success only when the unit holds what was sent;
// otherwise a failure told, and the unit's modes as they must be once the link is back (its links
// held off while its program does not fit the bus).
#include "tests/link/sim_stack_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <tuple>

namespace
{

enum class EKind
{
    Prg,         // the link program
    PrgHeld,     // the same while commissioning's hold keeps the unit's links off
    PrgHeldSync, // ... with the data synchronisation after a restart on
    IoIds,       // I/O identifiers in one block
    IoIdsBlocks, // the same in blocks of 512 bytes
    Display,     // display-module table
    Bacnet,      // BACnet object table
    Descr,       // descriptions in one block
    DescrBlocks, // the same in blocks of 512 bytes
    RegNr,       // MODBUS register table
    Vdw,         // 3964R data-word table
    IoStates,    // the last I/O states
};

struct CKind
{
    const char* name;
    EKind kind;
    const char* pszFirmware;
    const char* pszUnitKind; // what the unit files the block under
    const char* pszOk;       // the status text of a success
    const char* pszErr;      // the text of a failure (a box, for the I/O states the status text)
    bool bBlocks;            // 512-byte blocks: a refused block is sent again
};

const CKind s_kinds[] = {
    {"Program", EKind::Prg, "5.0.27", "prg", "Die Verknüpfungen wurden an die Zentrale übertragen !",
     "Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!", false},
    {"ProgramHeld", EKind::PrgHeld, "5.0.27", "prg", "Die Verknüpfungen wurden an die Zentrale übertragen !",
     "Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!", false},
    {"Identifiers", EKind::IoIds, "5.0.32", "iolist1", "E/A-Kennungen erfolgreich übertragen !",
     "Es ist ein Fehler bei der Übertragung der E/A-Kennungen aufgetreten !", false},
    {"IdentifierBlocks", EKind::IoIdsBlocks, "5.0.39", "iolist1", "E/A-Kennungen erfolgreich übertragen !",
     "Es ist ein Fehler bei der Übertragung der E/A-Kennungen aufgetreten !", true},
    {"Display", EKind::Display, "5.0.32", "dispq", "Zuordnungtabelle für DISPQ-Module übertragen !",
     "Es ist ein Fehler bei der Übertragung der DISPQ-Tabelle aufgetreten !!!", false},
    {"Bacnet", EKind::Bacnet, "5.0.32", "bacnet", "Zuordnungtabelle für BACnet-Objekte übertragen !",
     "Es ist ein Fehler bei der Übertragung der BACnet-Tabelle aufgetreten !!!", false},
    {"Descriptions", EKind::Descr, "5.0.32", "description", "Descriptions wurden übertragen !",
     "Es ist ein Fehler bei der Übertragung der Descriptions aufgetreten !!!", false},
    {"DescriptionBlocks", EKind::DescrBlocks, "5.0.39", "description", "Descriptions wurden übertragen !",
     "Es ist ein Fehler bei der Übertragung der Descriptions aufgetreten !!!", true},
    {"Registers", EKind::RegNr, "5.0.27", "rn", "MODBUS Zuordnungstabelle übertragen !",
     "Es ist ein Fehler bei der Übertragung der \nMODBUS Zuordnungstabelle aufgetreten !!!", false},
    {"DataWords", EKind::Vdw, "5.0.27", "vdw", "Datenwortzuordnung für 3964R übertragen !",
     "Es ist ein Fehler bei der Übertragung der \n3964R-VDW Zuordnungstabelle aufgetreten !!!", false},
    {"IoStates", EKind::IoStates, "5.0.27", "iodata", "E/A Zustände übertragen !",
     "E/A Zustände konnten NICHT übertragen werden !!!", false},
    // older firmware: blocks in chunks of 50 bytes; before 5.0.0 no BACnet
    {"ProgramFw5020", EKind::Prg, "5.0.20", "prg", "Die Verknüpfungen wurden an die Zentrale übertragen !",
     "Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!", false},
    {"ProgramHeldWithSync", EKind::PrgHeldSync, "5.0.27", "prg",
     "Die Verknüpfungen wurden an die Zentrale übertragen !",
     "Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!", false},
    {"ProgramHeldFw411", EKind::PrgHeld, "4.1.1", "prg", "Die Verknüpfungen wurden an die Zentrale übertragen !",
     "Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!", false},
    {"RegistersFw411", EKind::RegNr, "4.1.1", "rn", "MODBUS Zuordnungstabelle übertragen !",
     "Es ist ein Fehler bei der Übertragung der \nMODBUS Zuordnungstabelle aufgetreten !!!", false},
};

enum class EFault
{
    None,
    Pulled,   // the cable pulled at nPercent of the bytes, plugged in again after nBackMs
    Restart,  // the unit starts again halfway through the block
    CrcErr,   // the block is damaged on its way: "CRC ERR"
    Error,    // the unit answers the block with "ERROR"
    Late,     // the verdict comes 3 s after the block
    TooLate,  // ... 40 s after it, long after the program gave up
    Stray,    // "CRC OK" halfway through the block, which is damaged: "CRC ERR" after it
    Announce, // the announcement of the block is refused with "ERROR"
    // two faults at once, and the neighbours of the ones above
    StrayErr,         // "CRC ERR" halfway through a sound block: "CRC OK" after it
    StrayAtEnd,       // "CRC OK" once the damaged block is in, its "CRC ERR" 1.5 s later
    RestartPulled,    // the cable pulled halfway, the unit starts again unseen, back after 5 s
    VerdictPulled,    // the verdict 3 s late, lost on the cable pulled after the block for 5 s
    SlowLines,        // every answer 3 s late, the verdict too
    ErrThrice,        // "CRC ERR" to the first three sends of a block
    ErrTwice,         // "CRC ERR" to the first two
    StrayWithVerdict, // "CRC OK" and the damaged block's "CRC ERR" together after it
};

struct CFault
{
    const char* name;
    EFault fault;
    int nPercent = 0;
    int nBackMs = 0;
};

const CFault s_faults[] = {
    {"None", EFault::None},
    {"Pulled10Back5s", EFault::Pulled, 10, 5000},
    {"Pulled30Back5s", EFault::Pulled, 30, 5000},
    {"Pulled60Back5s", EFault::Pulled, 60, 5000},
    {"Pulled90Back5s", EFault::Pulled, 90, 5000},
    {"Pulled10Back40s", EFault::Pulled, 10, 40000},
    {"Pulled30Back40s", EFault::Pulled, 30, 40000},
    {"Pulled60Back40s", EFault::Pulled, 60, 40000},
    {"Pulled90Back40s", EFault::Pulled, 90, 40000},
    {"RestartMidBlock", EFault::Restart},
    {"CrcErr", EFault::CrcErr},
    {"Error", EFault::Error},
    {"Late", EFault::Late},
    {"TooLate", EFault::TooLate},
    {"StrayCrcOk", EFault::Stray},
    {"AnnouncementRefused", EFault::Announce},
    {"StrayCrcErr", EFault::StrayErr},
    {"StrayCrcOkAfterTheBlock", EFault::StrayAtEnd},
    {"RestartBehindPulledCable", EFault::RestartPulled},
    {"VerdictLostOnPulledCable", EFault::VerdictPulled},
    {"SlowAnswers", EFault::SlowLines},
    {"CrcErrThreeTimes", EFault::ErrThrice},
    {"CrcErrTwice", EFault::ErrTwice},
    {"StrayCrcOkWithTheVerdict", EFault::StrayWithVerdict},
};

void PrintTo(const CKind& k, std::ostream* os)
{
    *os << k.name;
}

void PrintTo(const CFault& f, std::ostream* os)
{
    *os << f.name;
}

using TCase = std::tuple<CKind, CFault>;

class TrfFault : public NTest::SimStackTest, public ::testing::WithParamInterface<TCase>
{
  protected:
    void SetUp() override
    {
        SimStackTest::SetUp();
        if (HasFatalFailure())
            return;
        m_sim->SetBlockTimeout(2000);
        for (int nBus = 1; nBus <= 40; ++nBus)
            m_sim->SetModule(nBus, 100 + nBus, "KABO");
        Wire(m_port);
        SetZntrVrknPrg(&m_prg);
        m_boxes.AnswerAlways(IDOK);
    }
    void TearDown() override
    {
        SetZntrVrknPrg(nullptr);
        SimStackTest::TearDown();
    }

    // The unit holds its modes as the owner wants them, nothing is on its way.
    bool Settled() const
    {
        const IZntrOwed& owed = m_zntr.Owed();
        for (int nWhat : {CWrtnOwed::ePause, CWrtnOwed::eManual, CWrtnOwed::eLoglevel})
            if (owed.ModeState(nWhat) != eWrtnModeHeld)
                return false;
        // (a data synchronisation after a restart at its end too)
        return m_zntr.IsTrfAtRest() && m_zntr.GetSyncState() == 0 && m_prot.GetLinkUp() && !m_bPulled &&
               m_prot.GetCmdIn() == m_prot.GetCmdOut() && !m_sim->Delaying();
    }
    // The table of the transfer laid into the transfer buffer, or its words given to the module
    // data; what the unit must hold of it.
    std::string Prepare(EKind kind)
    {
        std::string data;
        switch (kind)
        {
        case EKind::Prg:
        case EKind::PrgHeld:
        case EKind::PrgHeldSync:
            m_prg.m_prg.clear();
            for (int i = 0; i < 1000; ++i)
            {
                const CZntrPrgInstr instr{static_cast<BYTE>(i % 7 + 1), static_cast<DWORD>(i * 31)};
                m_prg.m_prg.push_back(instr);
                data += static_cast<char>(instr.byOpcode);
                data += static_cast<char>((instr.nOperand >> 8) & 0xFF);
                data += static_cast<char>(instr.nOperand & 0xFF);
            }
            return data;
        case EKind::RegNr:
        case EKind::Vdw: {
            std::vector<WORD>& words = kind == EKind::RegNr ? m_data.m_regNr : m_data.m_vdw;
            words.clear();
            for (int i = 0; i < 1500; ++i)
            {
                words.push_back(static_cast<WORD>(i * 7 + 1));
                data += static_cast<char>(words.back() >> 8);
                data += static_cast<char>(words.back() & 0xFF);
            }
            return data;
        }
        case EKind::IoStates:
            m_data.m_nCount = 300;
            for (int nBus = 1; nBus <= 300; ++nBus)
            {
                m_zntr.GetMldr(nBus)->m_nInputs = static_cast<DWORD>(nBus * 3);
                m_zntr.GetMldr(nBus)->m_nOutputs = static_cast<DWORD>(nBus * 5);
                for (DWORD w : {static_cast<DWORD>(nBus * 3), static_cast<DWORD>(nBus * 5)})
                    for (int b = 0; b < 4; ++b)
                        data += static_cast<char>((w >> (8 * b)) & 0xFF);
            }
            return data;
        default:
            for (unsigned i = 0; i < 3000; ++i)
            {
                m_zntr.GetTransferBuf()[i] = static_cast<BYTE>(i * 13 + 1);
                data += static_cast<char>(m_zntr.GetTransferBuf()[i]);
            }
            return data;
        }
    }
    void Start(EKind kind)
    {
        switch (kind)
        {
        case EKind::Prg:
        case EKind::PrgHeld:
        case EKind::PrgHeldSync:
            ASSERT_EQ(m_zntr.SendVrkn(), -1);
            break;
        case EKind::IoIds:
        case EKind::IoIdsBlocks:
            m_zntr.SetPendIoIds(3000);
            break;
        case EKind::Display:
            m_zntr.SetPendDisplay(3000);
            break;
        case EKind::Bacnet:
            m_zntr.SetPendBacnet(3000);
            break;
        case EKind::Descr:
        case EKind::DescrBlocks:
            m_zntr.SetPendDescr(3000);
            break;
        case EKind::RegNr:
            ASSERT_EQ(m_zntr.SendRegNrTable(), 0);
            break;
        case EKind::Vdw:
            ASSERT_EQ(m_zntr.SendVdwTable(), 0);
            break;
        case EKind::IoStates:
            m_zntr.StartIoUpload();
            break;
        }
    }
    void Arm(const CFault& f, std::size_t nBytes)
    {
        switch (f.fault)
        {
        case EFault::Pulled: {
            // The cable comes out once the unit has taken the share of the bytes of the whole
            // table (of every 512-byte block), and goes in again nBackMs later.
            const std::size_t nFrom = m_sim->BlockBytes();
            const std::size_t nAt = nFrom + nBytes * static_cast<std::size_t>(f.nPercent) / 100;
            m_turn = [this, nAt, f] {
                if (!m_bPulled && m_nPulledMs == 0 && m_sim->BlockBytes() >= nAt)
                {
                    m_sim->SetPulled(true);
                    m_bPulled = true;
                    m_nPulledMs = NPlat::TickMs();
                }
                if (m_bPulled && NPlat::TickMs() - m_nPulledMs >= f.nBackMs)
                {
                    m_sim->SetPulled(false);
                    m_bPulled = false;
                    m_nBackMs = NPlat::TickMs();
                }
            };
            break;
        }
        case EFault::Restart:
            m_sim->AtBlockPercent(50, [this] { m_sim->SendRestart(); });
            break;
        case EFault::CrcErr:
            m_sim->CorruptNextBlock();
            break;
        case EFault::Error:
            m_sim->ScriptBlockAnswer({"ERROR"});
            break;
        case EFault::Late:
            m_sim->SetVerdictDelay(3000);
            break;
        case EFault::TooLate:
            m_sim->SetVerdictDelay(40000);
            break;
        case EFault::Stray:
            m_sim->CorruptNextBlock();
            m_sim->AtBlockPercent(50, [this] { m_sim->SendLine("CRC OK"); });
            break;
        case EFault::Announce:
            for (const char* pszWord : {"upload", "upblock"})
                m_sim->ScriptAnswer(pszWord, {"ERROR"});
            break;
        case EFault::StrayErr:
            m_sim->AtBlockPercent(50, [this] { m_sim->SendLine("CRC ERR"); });
            break;
        case EFault::StrayAtEnd: {
            m_sim->CorruptNextBlock();
            m_sim->SetVerdictDelay(1500);
            const std::size_t nBlocks = m_sim->Blocks().size();
            m_turn = [this, nBlocks] {
                if (m_sim->Blocks().size() == nBlocks + 1 && !m_bStraySent)
                {
                    m_bStraySent = true;
                    m_sim->SendLine("CRC OK");
                }
            };
            break;
        }
        case EFault::RestartPulled:
            m_sim->AtBlockPercent(50, [this] {
                m_sim->SetPulled(true);
                m_sim->SendRestart();
                m_bPulled = true;
                m_nPulledMs = NPlat::TickMs();
            });
            m_turn = [this] {
                if (m_bPulled && NPlat::TickMs() - m_nPulledMs >= 5000)
                {
                    m_sim->SetPulled(false);
                    m_bPulled = false;
                    m_nBackMs = NPlat::TickMs();
                }
            };
            break;
        case EFault::VerdictPulled: {
            m_sim->SetVerdictDelay(3000);
            const std::size_t nBlocks = m_sim->Blocks().size();
            m_turn = [this, nBlocks] {
                if (m_nPulledMs == 0 && m_sim->Blocks().size() > nBlocks)
                {
                    m_sim->SetPulled(true);
                    m_bPulled = true;
                    m_nPulledMs = NPlat::TickMs();
                }
                if (m_bPulled && NPlat::TickMs() - m_nPulledMs >= 5000)
                {
                    m_sim->SetPulled(false);
                    m_bPulled = false;
                    m_nBackMs = NPlat::TickMs();
                }
            };
            break;
        }
        case EFault::SlowLines:
            m_sim->SetAnswerDelay(3000);
            m_sim->SetVerdictDelay(3000);
            break;
        case EFault::StrayWithVerdict:
            m_sim->CorruptNextBlock();
            m_sim->ScriptBlockAnswer({"CRC OK", "CRC ERR"});
            break;
        case EFault::ErrThrice:
        case EFault::ErrTwice:
            m_sim->ScriptBlockAnswer({"CRC ERR"}, f.fault == EFault::ErrThrice ? 3 : 2);
            break;
        case EFault::None:
            break;
        }
    }
    bool Reported(const char* pszText) const
    {
        return std::find(m_host.m_reports.begin(), m_host.m_reports.end(), std::string(pszText)) !=
               m_host.m_reports.end();
    }
    int Boxes(const char* pszText) const
    {
        return static_cast<int>(std::count_if(m_boxes.Boxes().begin(), m_boxes.Boxes().end(),
                                              [&](const auto& b) { return b.text.Str().rfind(pszText, 0) == 0; }));
    }

    NTest::CFakeVrknPrg m_prg;
    bool m_bPulled = false;
    std::int64_t m_nPulledMs = 0;
    bool m_bStraySent = false;
    std::int64_t m_nBackMs = 0; // when the cable went in again
};

// The same unit, one upload after another.
class TrfSequence : public TrfFault
{
};

std::string CaseName(const ::testing::TestParamInfo<TCase>& info)
{
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

} // namespace

TEST_P(TrfFault, SuccessOnlyWhenTheUnitHoldsWhatWasSentAndItsModesComeBack)
{
    const CKind& k = std::get<0>(GetParam());
    const CFault& f = std::get<1>(GetParam());
    m_sim->SetVersion(k.pszFirmware);
    ASSERT_TRUE(Run([&] { return m_sup.m_nLinkState == CLinkSupervisor::eLinkUp && m_zntr.GetFwVersion() != 0; }, 60))
        << m_sim->TranscriptText();
    const bool bHeld = k.kind == EKind::PrgHeld || k.kind == EKind::PrgHeldSync;
    m_prop.m_opt.m_bSynch = k.kind == EKind::PrgHeldSync;
    if (bHeld)
    {
        // Commissioning stored a bus update: the unit's links stay off until it takes a program.
        ASSERT_TRUE(m_zntr.SetPrgStale(true));
        ASSERT_TRUE(Run([&] { return m_sim->LinksOff() && Settled(); }, 20)) << m_sim->TranscriptText();
    }
    const std::string expected = Prepare(k.kind);
    const std::size_t nBytes =
        k.bBlocks ? (expected.size() + 511) / 512 * 514 : expected.size() + 2; // what the unit takes in all
    Arm(f, nBytes);
    Start(k.kind);
    ASSERT_TRUE(Run([&] { return !m_zntr.IsTrfAtRest(); }, 20)) << "the transfer starts";
    // The transfer ends, the cable is in again, the unit answers and holds its modes as the
    // owner wants them (with a verdict that comes very late, once that has come too).
    ASSERT_TRUE(Run([&] { return Settled(); }, 400)) << m_sim->TranscriptText();
    // ... within half a minute of the cable's return (on the program's clock).
    if (m_nBackMs != 0)
    {
        EXPECT_LE(NPlat::TickMs() - m_nBackMs, 30000) << m_sim->TranscriptText();
    }

    const bool bHolds = m_sim->Table(k.pszUnitKind) == expected;
    const bool bToldOk = Reported(k.pszOk);
    const bool bToldErr = k.kind == EKind::IoStates ? Reported(k.pszErr) : Boxes(k.pszErr) > 0;
    EXPECT_NE(bToldOk, bToldErr) << "success or failure, one of them told";
    if (bToldOk)
    {
        EXPECT_TRUE(bHolds) << "success told though the unit does not hold what was sent\n" << m_sim->TranscriptText();
    }
    // A block sent again (the 512-byte route) gets over one refusal or two.
    const bool bRefusedOnce = f.fault == EFault::CrcErr || f.fault == EFault::Stray || f.fault == EFault::ErrTwice ||
                              f.fault == EFault::StrayWithVerdict;
    const bool bMustTake = f.fault == EFault::None || f.fault == EFault::Late || f.fault == EFault::StrayErr ||
                           f.fault == EFault::SlowLines || (k.bBlocks && bRefusedOnce);
    const bool bMustFail = f.fault == EFault::Restart || f.fault == EFault::Error || f.fault == EFault::Announce ||
                           f.fault == EFault::RestartPulled || f.fault == EFault::ErrThrice ||
                           (!k.bBlocks && (bRefusedOnce || f.fault == EFault::StrayAtEnd)) ||
                           f.fault == EFault::TooLate;
    if (bMustTake)
    {
        EXPECT_TRUE(bToldOk && bHolds) << m_sim->TranscriptText();
    }
    if (bMustFail)
    {
        EXPECT_TRUE(bToldErr) << m_sim->TranscriptText();
    }
    if (f.fault == EFault::Pulled && f.nBackMs > 30000)
    {
        EXPECT_TRUE(bToldErr) << "the cable was out for longer than any wait";
    }

    // The unit's modes as they must be: links on (held off while the program does not fit),
    // reporting every change, not paused.
    EXPECT_EQ(m_sim->LinksOff(), bHeld && !bToldOk) << m_sim->TranscriptText();
    EXPECT_EQ(m_sim->LogLevel(), 0) << m_sim->TranscriptText();
    EXPECT_EQ(m_sim->PauseLeft(), 0) << m_sim->TranscriptText();
    EXPECT_EQ(m_zntr.GetPrgStale(), bHeld && !bToldOk);
    EXPECT_FALSE(m_zntr.Owed().IsOwed(0));
    // A failure is told once.
    EXPECT_LE(Boxes(k.pszErr), 1);
}

INSTANTIATE_TEST_SUITE_P(Uploads, TrfFault,
                         ::testing::Combine(::testing::ValuesIn(s_kinds), ::testing::ValuesIn(s_faults)), CaseName);

// The display table's "CRC OK" comes 40 s late, long after the program gave up on it, and
// arrives while the link program's block goes out: it answers nothing of the program's, which
// the unit takes and the user is told so; the display table is told failed.
TEST_F(TrfSequence, AVerdictComingLateForTheTableAnswersNothingOfTheNextUpload)
{
    m_sim->SetVersion("5.0.32");
    m_sim->SetVerdictDelay(40000);
    ASSERT_TRUE(Run([&] { return m_sup.m_nLinkState == CLinkSupervisor::eLinkUp && m_zntr.GetFwVersion() != 0; }, 60))
        << m_sim->TranscriptText();
    for (unsigned i = 0; i < 3000; ++i)
        m_zntr.GetTransferBuf()[i] = static_cast<BYTE>(i * 13 + 1);
    m_zntr.SetPendDisplay(3000);
    ASSERT_TRUE(Run([&] { return m_sim->Blocks().size() == 1; }, 30)) << m_sim->TranscriptText();
    const std::int64_t nDue = NPlat::TickMs() + 40000;
    m_sim->SetVerdictDelay(0); // the display's verdict stays on its way
    ASSERT_TRUE(
        Run([&] { return m_zntr.IsTrfAtRest() && Boxes("Es ist ein Fehler bei der Übertragung der DISPQ") == 1; }, 60));
    // A program whose block takes 15 s goes out around the time the late verdict comes.
    std::string expected;
    for (int i = 0; i < 5000; ++i)
    {
        const CZntrPrgInstr instr{static_cast<BYTE>(i % 7 + 1), static_cast<DWORD>(i * 31)};
        m_prg.m_prg.push_back(instr);
        expected += static_cast<char>(instr.byOpcode);
        expected += static_cast<char>((instr.nOperand >> 8) & 0xFF);
        expected += static_cast<char>(instr.nOperand & 0xFF);
    }
    ASSERT_TRUE(Run([&] { return NPlat::TickMs() >= nDue - 10000; }, 60));
    ASSERT_EQ(m_zntr.SendVrkn(), -1);
    ASSERT_TRUE(Run([&] { return m_sim->Delaying() == false; }, 30));
    const std::size_t nTaken = m_sim->BlockBytes();
    ASSERT_TRUE(Run([&] { return m_zntr.IsTrfAtRest(); }, 120)) << m_sim->TranscriptText();
    EXPECT_LT(nTaken, m_sim->BlockBytes()) << "the late verdict came while the block went out";
    EXPECT_EQ(m_sim->Table("prg"), expected);
    EXPECT_TRUE(Reported("Die Verknüpfungen wurden an die Zentrale übertragen !")) << m_sim->TranscriptText();
    EXPECT_EQ(Boxes("Es ist ein Fehler bei der Übertragung der Verknüpfungen"), 0) << m_sim->TranscriptText();
    ASSERT_TRUE(Run([&] { return !m_sim->LinksOff() && m_sim->LogLevel() == 0 && m_sim->PauseLeft() == 0; }, 30))
        << m_sim->TranscriptText();
}
