/*
 * Implements the commissioning test fixture: a recorder that copies the commissioning manager's
 * notifications into lists by code, a fake link orderer with scripted leftovers or a scripted
 * exception, and a setup that joins the protocol engine over the serial port to the simulated
 * unit, brings the link up and only then creates the commissioning manager. Tests drive time
 * through TickUntil: each tick pumps events, advances the fake clock, pumps the engine, fires the
 * central-unit manager's timer every second tick, runs the test's step and checks the condition.
 */
#include "tests/link/inbt_fixture.h"

#include "framework/excp.h"
#include "framework/logfile.h"
#include "platform/base/profile.h"
#include "project/prop_mngr.h"
#include "tests/link/prot_fixture.h"
#include "tests/support/event_loop.h"

#include <QCoreApplication>

namespace NTest
{

BOOL CInbtRecorder::OnNotify(const NMr::CNotifyRec* pRec)
{
    // Null records and other kinds are ignored but answered with 1, as handled ones are.
    if (!pRec || pRec->nKind != NMr::eKindInbt)
        return 1;
    m_codes.push_back(pRec->nCode);
    switch (pRec->nCode)
    {
    case 3:
        // Each code carries pData of its own record type; these casts rely on that pairing.
        m_found.push_back(*static_cast<const CInbtMngr::CMldrRec*>(pRec->pData));
        break;
    case 5:
        // Other values of code 5 are kept only in m_codes.
        if (pRec->nValue == 3)
            m_checked.push_back(*static_cast<const CInbtMngr::CChkRec*>(pRec->pData));
        break;
    case 6:
    case 7:
        m_log.push_back(static_cast<const CString*>(pRec->pData)->Str());
        break;
    case 9:
        m_ios.push_back(*static_cast<const CInbtMngr::CVrknIosCrRec*>(pRec->pData));
        break;
    case 11:
        m_recs.push_back(*static_cast<const CInbtMngr::CVrknRecCrRec*>(pRec->pData));
        break;
    default:
        break;
    }
    return 1;
}

BOOL CFakeInbtVrkn::OrderVrkn(std::vector<CUnplaced>& unplaced)
{
    if (m_pszThrow)
        throw NLib::CExcp(m_pszThrow);
    unplaced = m_unplaced;
    // TRUE only when nothing is left unplaced; the leftovers are handed back either way.
    return m_unplaced.empty() ? TRUE : FALSE;
}

void InbtTest::SetUp()
{
    CMldrFixture::SetUp();
    ASSERT_TRUE(m_sim.IsOk());
    ASSERT_TRUE(m_logDir.isValid());
    ASSERT_TRUE(m_profileDir.isValid());
    NPlat::SetProfileFolder(m_profileDir.path().toUtf8().constData());
    PointLogsAt(m_logDir);
    g_logComm.SetDirectory(m_logDir.path().toStdString().c_str());
    ASSERT_EQ(m_port.Open(1), NPlat::EOpenResult::Ok);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
    m_prot.SetPort(&m_port);
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    g_pProt = &m_prot;
    g_pMldrMngr = &Mngr();
    m_pZntr = std::make_unique<CZntrMngr>();
    g_pZntrMngr = m_pZntr.get();
    m_prot.SetZntr(m_pZntr.get());
    // Firmware 5.0.0: "stop" at the start, no upload of the last states before the scan.
    m_pZntr->SetFwBacnet(1);
    m_pZntr->SetFwSync(0);
    m_pZntr->SetConnected(1); // logged in
    // The project's settings row, as an open project has it.
    CPropMngr props;
    ASSERT_TRUE(props.OnRead(m_prop));
    m_prop.m_prot.m_nProtId = 0;

    m_prot.Reset();
    // The wait ends once the link is up and every command sent has been answered (in equals out);
    // the transcript is then cleared so tests see only their own traffic.
    ASSERT_TRUE(m_prot.SendCmd(0));
    ASSERT_TRUE(PumpUntil(
        [&] {
            m_prot.Pump();
            return m_prot.GetLinkUp() == 1 && m_prot.GetCmdIn() == m_prot.GetCmdOut();
        },
        30000))
        << m_sim.TranscriptText();
    m_sim.ClearTranscript();

    SetInbtVrkn(&m_vrkn);
    m_pInbt = std::make_unique<CInbtMngr>();
    g_pInbtMngr = m_pInbt.get();
    m_pInbt->AddListener(&m_rec);
}

void InbtTest::TearDown()
{
    // Teardown runs in the reverse order of SetUp, the commissioning manager first.
    m_pInbt.reset();
    SetInbtVrkn(nullptr);
    m_prot.SetZntr(nullptr);
    m_pZntr.reset();
    g_pMldrMngr = nullptr;
    g_pProt = nullptr;
    g_logComm.SetDirectory("");
    ResetLogs();
    CMldrFixture::TearDown();
}

bool InbtTest::StepUntil(const std::function<bool()>& cond, int nTicks)
{
    return TickUntil([this] { m_pInbt->Step(100); }, cond, nTicks);
}

bool InbtTest::TickUntil(const std::function<void()>& tick, const std::function<bool()>& cond, int nTicks)
{
    for (int i = 0; i < nTicks; ++i)
    {
        // Lines through the pseudo-terminal take a moment; a step waits for what came.
        if (m_nPumpMs > 0)
            PumpFor(m_nPumpMs);
        else
            QCoreApplication::processEvents();
        // Each tick is 100 ms of fake time, so the default 3000 ticks cover 300 s; with OnTimer on
        // even ticks the central-unit manager sees 200 ms per call.
        m_clock.AdvanceMs(100);
        m_prot.Pump();
        // The main view's 200 ms timer steps the central unit's transfers.
        if (i % 2 == 0)
            m_pZntr->OnTimer();
        tick();
        if (cond())
            return true;
    }
    return false;
}

void InbtTest::Start()
{
    // Reset first, so a manager left failed or done by an earlier case starts afresh; Start must
    // return 0.
    m_pInbt->Reset();
    ASSERT_EQ(m_pInbt->Start(), 0);
}

LONG InbtTest::MakeMldr(const char* pszTyp, const char* pszSnr, WORD nBus)
{
    NMldr::CCard card = TypedCard(pszTyp, pszSnr, nBus);
    // For example serial 0000101 with input E number 1 gives "0000101.E1".
    for (NMldr::CCard::CIo& io : card.m_arrIo)
        io.m_strBez.Format("%s.%c%d", pszSnr, io.m_cTyp, io.m_nNr);
    return Make(card);
}

std::string InbtTest::BusTable()
{
    std::string s;
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderTyp,MelderBus FROM MelderS ORDER BY MelderSNr");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        // Entries are joined by single blanks and sorted by serial, e.g. "0000101:Kabo@1
        // 0000103:Kabo@0".
        if (!s.empty())
            s += ' ';
        s += rs.GetFieldValue(0).ToText().Str() + ":" + rs.GetFieldValue(1).ToText().Str() + "@" +
             std::to_string(rs.GetFieldValue(2).ToLong());
    }
    return s;
}

std::string InbtTest::LogText() const
{
    std::string s;
    // Every line ends with a newline, the last as well; no lines give an empty string.
    for (const std::string& line : m_rec.m_log)
        s += line + "\n";
    return s;
}

} // namespace NTest
