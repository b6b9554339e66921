/*
 * Puts the maintenance and simulation windows' view of the central unit onto the manager held in
 * m_z and onto the global protocol engine g_pProt. Slot, request and command calls are forwarded
 * to the manager. Most state-changing commands go through Queued, so their 1 or 0 reports whether
 * the engine took a line rather than what the manager returned. Request results pass through Lost.
 * The line queries turn the engine's ticket states into the eWrtn codes and fall back to fixed
 * answers when no engine exists.
 */
#include "link/zntr_wrtn.h"

#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/serial/serialport.h"

namespace
{

// 1 when the command put a line into the protocol engine's queue, 0 when the engine refused it
// (the link is down, the queue is full): the manager's own result does not tell for every line.
template <class TSend> int Queued(TSend send)
{
    if (!g_pProt)
        return 0;
    // Only slot and sequence are compared: any line that send queues moves the last ticket. For
    // example, before {3, 7} and after {4, 8} gives 1, while a refused line leaves the ticket as
    // it was and gives 0.
    const CProt_DP::CLineTicket before = g_pProt->LastQueued();
    send();
    const CProt_DP::CLineTicket after = g_pProt->LastQueued();
    return after.nSlot != before.nSlot || after.nSeq != before.nSeq ? 1 : 0;
}

} // namespace

DWORD CZntrWrtn::GetSlotInputs(int nBus) const
{
    return m_z.GetSlotInputs(nBus);
}

DWORD CZntrWrtn::GetSlotOutputs(int nBus) const
{
    return m_z.GetSlotOutputs(nBus);
}

int CZntrWrtn::CModeLines::SetOutput(int nBus, int nOutput, int nValue)
{
    return Queued([&] { m_z.SetOutput(nBus, nOutput, nValue, false); });
}

int CZntrWrtn::SendUpdate(int nBus)
{
    return Queued([&] { m_z.SendUpdate(nBus, false); });
}

int CZntrWrtn::ChkConnect()
{
    // Nothing goes while a holder keeps the maintenance login: the connection as it is.
    if (m_owed.HoldsLogin())
        return m_z.ChkConnect();
    // A login the engine did not queue never reaches the unit.
    int nResult = -1;
    // The manager's own result counts only when its login line was queued; otherwise -1 is
    // returned even if the manager reported success.
    const int nQueued = Queued([&] { nResult = m_z.ChkConnect(); });
    return nQueued ? nResult : -1;
}

int CZntrWrtn::ReadIo(int nBus)
{
    return m_z.ReadIo(nBus, false);
}

int CZntrWrtn::CModeLines::SetMaintenance(int nBus, int nValue)
{
    // An invalid bus returns 0 without the manager being asked.
    return CZntrMngr::IsValidBus(nBus) ? m_z.SetMaintenance(nBus, nValue, false) : 0;
}

int CZntrWrtn::GetMaintResult(int nRequest, int nBus) const
{
    return Lost(m_z.GetMaintResult(nRequest, nBus), nRequest);
}

int CZntrWrtn::ReadModuleIo(int nBus)
{
    return m_z.ReadMldrIo(nBus, false);
}

int CZntrWrtn::GetModuleIoResult(int nRequest, int nBus, DWORD& nInputs, DWORD& nOutputs) const
{
    return Lost(m_z.GetMldrIoResult(nRequest, nBus, nInputs, nOutputs), nRequest);
}

int CZntrWrtn::Lost(int nResult, int nRequest) const
{
    // A request whose line never reached the unit is no refusal of the unit.
    return nResult == CZntrMngr::eReqFailed && m_z.IsReqLost(nRequest) ? 5 : nResult;
}

int CZntrWrtn::CModeLines::ClearMaintenance()
{
    // Not wrapped in Queued, so the manager's own return value is handed back, as with
    // SendExternal, SendExternalTimeout and SendLogout.
    return m_z.ClearMaintenance(true);
}

int CZntrWrtn::CModeLines::SetInput(int nBus, int nInput, int nValue)
{
    return Queued([&] { m_z.SetInput(nBus, nInput, nValue, false); });
}

int CZntrWrtn::CModeLines::SendSimulation(int nValue)
{
    return Queued([&] { m_z.SendSimulation(nValue); });
}

int CZntrWrtn::CModeLines::SendManual(int nValue)
{
    // Any nonzero value becomes TRUE, so 2 and 1 both switch manual mode on.
    return Queued([&] { m_z.SendManual(nValue ? TRUE : FALSE, true); });
}

int CZntrWrtn::CModeLines::SendLoglevel(int nLevel)
{
    return Queued([&] { m_z.SendLoglevel(nLevel, true); });
}

int CZntrWrtn::CModeLines::SendPause(int nSeconds)
{
    return Queued([&] { m_z.SendPause(nSeconds, true); });
}

void CZntrWrtn::TellUser(const CString& strText)
{
    m_z.TellUser(strText);
}

bool CZntrWrtn::IsPrgStale() const
{
    return m_z.GetPrgStale();
}

CString CZntrWrtn::PrgStaleNote() const
{
    return CZntrMngr::PrgStaleNote(IsLinkUp());
}

int CZntrWrtn::CModeLines::SendExternal(int nBus, int nValue)
{
    return m_z.SendExternal(nBus, nValue, false);
}

int CZntrWrtn::CModeLines::SendExternalTimeout(int nSeconds)
{
    return m_z.SendExternalTimeout(nSeconds, true);
}

int CZntrWrtn::CModeLines::SendExternalClear()
{
    return Queued([&] { m_z.SendExternalClear(true); });
}

int CZntrWrtn::CModeLines::SendLogout()
{
    return m_z.SendLogout(false);
}

int CZntrWrtn::CModeLines::SendLogin()
{
    int nResult = -1;
    const int nQueued = Queued([&] { nResult = m_z.LogIn(CZntrMngr::ROLE_MAINTENANCE); });
    return nQueued ? nResult : -1;
}

bool CZntrWrtn::HasMaintMarking() const
{
    // Any nonzero group count from the firmware counts as marking.
    return m_z.GetFwMaintGroups() != 0;
}

int CZntrWrtn::GetPlantReadCount() const
{
    return m_z.GetPollPasses();
}

void CZntrWrtn::RequestStateQuery()
{
    m_z.SetStateQuery(1);
}

CWrtnLine CZntrWrtn::LastLine() const
{
    if (!g_pProt)
        return {};
    const CProt_DP::CLineTicket ticket = g_pProt->LastQueued();
    return CWrtnLine{ticket.nSlot, ticket.nSeq, ticket.nEpoch};
}

int CZntrWrtn::GetLineFate(const CWrtnLine& line, std::int64_t& nSentMs, unsigned& nFaults) const
{
    // With no engine or a negative slot the line is reported as written, so a caller does not keep
    // waiting for it.
    if (!g_pProt || line.nSlot < 0)
        return eWrtnLineWritten;
    const CProt_DP::CLineTicket ticket{line.nSlot, line.nSeq, line.nEpoch};
    if (g_pProt->GetWritten(ticket, nSentMs, nFaults))
        return eWrtnLineWritten;
    // A line that was not written is queued only while the engine still has it pending; any other
    // fate counts as unsent.
    return g_pProt->GetFate(ticket) == CProt_DP::LINE_PENDING ? eWrtnLineQueued : eWrtnLineUnsent;
}

int CZntrWrtn::GetLineAnswer(const CWrtnLine& line) const
{
    if (!g_pProt || line.nSlot < 0)
        return eWrtnAnswerLost;
    switch (g_pProt->GetAnswer(CProt_DP::CLineTicket{line.nSlot, line.nSeq, line.nEpoch}))
    {
    case CProt_DP::LINE_PENDING:
        return eWrtnAnswerPending;
    case CProt_DP::LINE_ANSWERED:
        return eWrtnAnswerOk;
    case CProt_DP::LINE_REFUSED:
        return eWrtnAnswerRefused;
    // Any engine state other than pending, answered or refused maps to lost.
    default:
        return eWrtnAnswerLost;
    }
}

bool CZntrWrtn::IsLinkUp() const
{
    // A port that went away carries nothing, whatever the engine last heard.
    const NPlat::ISerialPort* pPort = g_pProt ? g_pProt->GetPort() : nullptr;
    // Both the engine's flag and an open port are needed; when the engine has no port object, its
    // flag alone decides.
    return g_pProt && g_pProt->GetLinkUp() != 0 && (!pPort || pPort->IsOpen());
}

unsigned CZntrWrtn::GetLineFaults() const
{
    return g_pProt ? g_pProt->GetLineFaults() : 0;
}
