// The transfers whose block the state machine lays out itself: the link program, the MODBUS
// register and 3964R data-word tables, and the last I/O states in both directions.
#include "framework/crc16.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "link/zntr_mngr.h"
#include "link/zntr_trf.h"
#include "project/prop_card.h"

#include <algorithm>

namespace
{
constexpr const char* VRKN_OK = "Die Verknüpfungen wurden an die Zentrale übertragen !";
constexpr const char* VRKN_ERR = "Es ist ein Fehler bei der Übertragung der Verknüpfungen aufgetreten !!!";
constexpr const char* IOUP_OK = "E/A Zustände übertragen !";
constexpr const char* IOUP_ERR = "E/A Zustände konnten NICHT übertragen werden !!!";
constexpr int IO_PART_MODULES = 128;

void PutWord(std::vector<BYTE>& block, DWORD w)
{
    for (int i = 0; i < 4; ++i)
        block.push_back(static_cast<BYTE>(w >> (8 * i)));
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Link program (20 to 30)

int CZntrTrf::VrknBytes() const
{
    return 3 * static_cast<int>(m_z.m_vrknPrg.size()) + 2;
}

void CZntrTrf::VrknFailed(EFail eFail)
{
    m_z.m_nTrfResult = CZntrMngr::eTrfRefused;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_7;
    Wait(3);
    FailBox(VRKN_ERR, eFail, static_cast<unsigned>(VrknBytes()), UPLOAD_BLOCK);
}

void CZntrTrf::VrknLinkLost(EFail eFail)
{
    VrknFailed(eFail);
}

// State 20: the unit pauses its own work.
void CZntrTrf::VrknStart()
{
    m_z.m_bTrfAcked = 0;
    BeginTransfer();
    if (CProt_DP* p = Prot())
        p->FlushRecv();
    m_z.m_nTrfResult = CZntrMngr::eTrfRunning;
    HoldMode(CWrtnOwed::eLoglevel, 5);
    HoldMode(CWrtnOwed::ePause, 360);
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_1;
}

// State 21: its link processing off.
void CZntrTrf::VrknManual()
{
    if (RingBusy())
        return;
    HoldMode(CWrtnOwed::eManual, 1);
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_2;
}

// State 22: the program announced with its length.
void CZntrTrf::VrknAnnounce()
{
    if (RingBusy())
        return;
    m_z.m_bTransfer = 1;
    CString s;
    s.Format("upload prg %ld", static_cast<long>(VrknBytes()));
    Announce(s);
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_3;
}

// State 23: the program laid out, three bytes an instruction, and sent.
void CZntrTrf::VrknSend()
{
    if (RingBusy())
        return;
    if (AnnounceRefused())
    {
        VrknFailed(eFailAnnounce);
        return;
    }
    if (VrknBytes() > UPLOAD_BLOCK)
    {
        VrknFailed(eFailTooBig);
        return;
    }
    m_uploadBlock.clear();
    for (const CZntrPrgInstr& instr : m_z.m_vrknPrg)
    {
        m_uploadBlock.push_back(instr.byOpcode);
        m_uploadBlock.push_back(static_cast<BYTE>(instr.nOperand >> 8));
        m_uploadBlock.push_back(static_cast<BYTE>(instr.nOperand));
    }
    AppendCrc(m_uploadBlock);
    // The cursor is set before the block goes: a short block is answered before the next step.
    SendLaidOut();
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_4;
}

// State 24: the wait for the unit's answer.
void CZntrTrf::VrknSent()
{
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_6;
    Wait(BlockSeconds(VrknBytes(), 360, 10));
    m_nTickCount = 0;
}

// State 25: the unit's CRC answer once the block has gone.
void CZntrTrf::VrknAnswer()
{
    if (m_bTick)
        ++m_nTickCount;
    switch (AwaitAck(0))
    {
    case eAckOk:
        m_z.m_nTrfResult = CZntrMngr::eTrfAcked;
        m_z.m_bTrfAcked = 1;
        m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_7;
        Wait(3);
        break;
    case eAckRefused:
        VrknFailed(eFailRefused);
        break;
    case eAckSilent:
        VrknFailed(eFailSilent);
        break;
    default:
        break;
    }
}

// State 28: after a pause, only a program the unit took gets a new signature, in the unit and in
// the project.
void CZntrTrf::VrknSignature()
{
    if (m_bTick)
        ++m_nTickCount;
    // A further verdict on the block meanwhile: the unit may not hold the program.
    SecondVerdict(m_z.m_nTrfResult, VRKN_ERR, true);
    if (m_nTickCount <= 30 || Waiting())
        return;
    m_nTickCount = 0;
    if (CProt_DP* p = Prot())
        p->FlushRecv();
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_STOP;
    if (m_z.m_nTrfResult != CZntrMngr::eTrfAcked)
        return;
    Status(VRKN_OK);
    VrknTaken();
    CPropCard& prop = GetLivePropCard();
    prop.m_strSgnt = "new";
    m_z.WriteSignature(prop.m_strSgnt, false);
    prop.m_strSgnt = m_z.m_sSignature;
    if (m_z.m_pView && !m_z.m_pView->WritePropCard())
        g_logErrorAct.Write("Die Signatur der Verknüpfungen konnte nicht in das Projekt geschrieben werden.");
}

void CZntrTrf::VrknTaken()
{
    if (IZntrVrknPrg* pPrg = GetZntrVrknPrg())
        pPrg->OnUploadAcked();
    // The unit holds the program as the project's bus has it now; last, as a box may tell that
    // the registry values keep the hold.
    m_z.SetPrgStale(false);
}

// State 30: the shared end of the link program and of the table uploads.
void CZntrTrf::VrknStop()
{
    m_z.m_bTransfer = 0;
    // The unit's modes as they must be without the transfer: the links stay off while the user
    // switched them off, or while the unit's program does not fit the bus.
    LetGo(CWrtnOwed::ePause);
    if (CProt_DP* p = Prot())
        p->FlushRecv();
    LetGo(CWrtnOwed::eManual);
    if (m_z.m_bPrgStale && m_z.Owed().Wanted(CWrtnOwed::eManual) != 0)
        g_logUserInfo.Write(CZntrMngr::PrgStaleNote(true));
    LetGo(CWrtnOwed::eLoglevel);
    m_z.m_nTrfState = ZNTR_MNGR_STATE_FINISHED;
    m_z.m_nCmd = m_z.m_nSavedCmd;
    if (m_z.m_bRestoreWchn)
    {
        m_z.m_bRestoreWchn = 0;
        if (m_z.m_pView && !m_z.m_pView->IsWchnOn())
            m_z.m_pView->SwitchWchnOn();
    }
}

// ---------------------------------------------------------------------------------------------
// MODBUS register table (50 to 54), 3964R data-word table (60 to 64) and the last I/O states to
// the unit (80 to 84): start, announce, send, answer, end.

struct CZntrTrf::CBlockJob
{
    int nBase;
    int CZntrMngr::*pResult;
    const char* pszAnnounce;
    int nDivisor; // the unit's own allowance: bytes a second ...
    int nMinSec;  // ... and at least these seconds
    const char* pszOk;
    const char* pszErr;
    bool bProtTable; // a protocol table (else the I/O states): failures in a box, monitoring attached again
};

const CZntrTrf::CBlockJob* CZntrTrf::BlockJob(int nState) const
{
    static const CBlockJob s_jobs[] = {
        {ZNTR_MNGR_STATE_MODBUS_RN_START, &CZntrMngr::m_nRegNrResult, "upload rn %d", 450, 2,
         "MODBUS Zuordnungstabelle übertragen !",
         "Es ist ein Fehler bei der Übertragung der \nMODBUS Zuordnungstabelle aufgetreten !!!", true},
        {ZNTR_MNGR_STATE_VDW_TABLE_START, &CZntrMngr::m_nVdwResult, "upload vdw %d", 450, 2,
         "Datenwortzuordnung für 3964R übertragen !",
         "Es ist ein Fehler bei der Übertragung der \n3964R-VDW Zuordnungstabelle aufgetreten !!!", true},
        {ZNTR_MNGR_STATE_IOUP_START, &CZntrMngr::m_nIoStateResult, "upload iodata %d", 300, 5, IOUP_OK, IOUP_ERR,
         false},
    };
    for (const CBlockJob& job : s_jobs)
        if (nState >= job.nBase && nState <= job.nBase + 4)
            return &job;
    return nullptr;
}

// Entries of the block (protocol table words or modules) taken at the start; their bytes.
int CZntrTrf::BlockEntries(const CBlockJob& job)
{
    if (!job.bProtTable)
    {
        // The module slots hold at most the whole bus.
        m_nIoCount = std::clamp(Data().GetMldrCount(), 0, CZntrMngr::MLDR_SLOTS);
        return m_nIoCount;
    }
    m_protTable.clear();
    if (job.nBase == ZNTR_MNGR_STATE_MODBUS_RN_START)
        Data().GetRegNrTable(m_protTable);
    else
        Data().GetVdwTable(m_protTable);
    return static_cast<int>(m_protTable.size());
}

void CZntrTrf::LayOutBlock(const CBlockJob& job)
{
    m_uploadBlock.clear();
    if (job.bProtTable)
        for (WORD w : m_protTable)
        {
            m_uploadBlock.push_back(static_cast<BYTE>(w >> 8));
            m_uploadBlock.push_back(static_cast<BYTE>(w));
        }
    else
        for (int i = 0; i < m_nIoCount; ++i)
        {
            const CZntrMngr::CMldrSlot& slot = m_z.m_mldr[static_cast<std::size_t>(i)];
            PutWord(m_uploadBlock, slot.m_nInputs);
            PutWord(m_uploadBlock, slot.m_nOutputs);
        }
    AppendCrc(m_uploadBlock);
}

const CZntrTrf::CBlockJob& CZntrTrf::Job() const
{
    return *BlockJob(m_z.m_nTrfState);
}

int CZntrTrf::JobBytes(const CBlockJob& job) const
{
    return (job.bProtTable ? 2 * static_cast<int>(m_protTable.size()) : 8 * m_nIoCount) + 2;
}

void CZntrTrf::JobFailed(const CBlockJob& job, EFail eFail)
{
    m_z.*job.pResult = CZntrMngr::eTrfRefused;
    m_z.m_nTrfState = job.nBase + 4;
    Wait(2);
    if (job.bProtTable)
        FailBox(job.pszErr, eFail, static_cast<unsigned>(JobBytes(job)), UPLOAD_BLOCK);
    else
        Status(job.pszErr);
}

void CZntrTrf::JobLinkLost(EFail eFail)
{
    JobFailed(Job(), eFail);
}

// The entries taken; nothing to send ends a protocol table's request at once.
void CZntrTrf::JobStart()
{
    const CBlockJob& job = Job();
    int& nResult = m_z.*job.pResult;
    m_z.m_nSavedCmd = m_z.m_nCmd;
    if (!job.bProtTable)
        nResult = CZntrMngr::eTrfRequested;
    if (BlockEntries(job) == 0)
    {
        if (job.bProtTable)
            nResult = CZntrMngr::eTrfEnded;
        m_z.m_nTrfState = ZNTR_MNGR_STATE_FINISHED;
        return;
    }
    if (JobBytes(job) > UPLOAD_BLOCK)
    {
        JobFailed(job, eFailTooBig);
        return;
    }
    BeginTransfer();
    if (CProt_DP* p = Prot())
        p->FlushRecv();
    HoldMode(CWrtnOwed::eLoglevel, 5);
    m_z.m_nTrfState = job.nBase + 1;
}

void CZntrTrf::JobAnnounce()
{
    if (RingBusy())
        return;
    const CBlockJob& job = Job();
    m_z.*job.pResult = CZntrMngr::eTrfRunning;
    m_z.m_bTransfer = 1;
    CString s;
    s.Format(job.pszAnnounce, JobBytes(job));
    Announce(s);
    m_z.m_nTrfState = job.nBase + 2;
}

void CZntrTrf::JobSend()
{
    if (RingBusy())
        return;
    const CBlockJob& job = Job();
    if (AnnounceRefused())
    {
        JobFailed(job, eFailAnnounce);
        return;
    }
    LayOutBlock(job);
    SendLaidOut();
    Wait(BlockSeconds(JobBytes(job), job.nDivisor, job.nMinSec));
    m_z.m_nTrfState = job.nBase + 3;
}

// The first line that names the CRC decides.
void CZntrTrf::JobAnswer()
{
    const CBlockJob& job = Job();
    const EAck eAck = AwaitAck(eAckCrcLineEnds);
    if (eAck == eAckOk || eAck == eAckCrcLine)
    {
        m_z.m_nTrfState = job.nBase + 4;
        Wait(2);
    }
    if (eAck == eAckOk)
    {
        m_z.*job.pResult = CZntrMngr::eTrfAcked;
        m_z.m_bTrfAcked = 1;
    }
    else if (eAck == eAckRefused || eAck == eAckSilent)
        JobFailed(job, eAck == eAckRefused ? eFailRefused : eFailSilent);
}

void CZntrTrf::JobEnd()
{
    const CBlockJob& job = Job();
    SecondVerdict(m_z.*job.pResult, job.pszErr, job.bProtTable);
    if (Waiting())
        return;
    m_z.m_bTransfer = 0;
    if (CProt_DP* p = Prot())
        p->FlushRecv();
    LetGo(CWrtnOwed::eLoglevel);
    if (m_z.*job.pResult == CZntrMngr::eTrfAcked)
        Status(job.pszOk);
    m_z.*job.pResult = CZntrMngr::eTrfEnded;
    m_z.m_nCmd = m_z.m_nSavedCmd;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
    if (job.bProtTable && m_z.m_pView)
        m_z.m_pView->AttachWchn();
}

// ---------------------------------------------------------------------------------------------
// Last I/O states from the unit (90 to 94), in parts of 128 modules

void CZntrTrf::IoDownLinkLost(EFail /*eFail*/)
{
    g_logComm.Write("PC : download of the I/O states ended, the link is down");
    Status("Die letzten E/A Zustände konnten nicht aus der Zentrale gelesen werden !");
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IODOWN_STOP;
}

// State 90: the modules of the installation, the read-back area cleared.
void CZntrTrf::IoDownStart()
{
    m_z.m_nSavedCmd = m_z.m_nCmd;
    m_z.m_nIoStateResult = CZntrMngr::eTrfRequested;
    BeginTransfer();
    m_nPart = 1;
    m_nIoCount = std::clamp(Data().GetMldrCount(), 0, CZntrMngr::MLDR_SLOTS);
    if (m_nIoCount == 0)
    {
        m_z.m_nTrfState = ZNTR_MNGR_STATE_FINISHED;
        return;
    }
    if (CProt_DP* p = Prot())
        p->FlushRecv();
    HoldMode(CWrtnOwed::eLoglevel, 5);
    BYTE* pArea = m_z.g_TransferBuf.data() + CZntrMngr::READBACK_OFFSET;
    std::fill(pArea, pArea + CZntrMngr::READBACK_SIZE, BYTE(0));
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IODOWN_1;
}

// State 92: one part asked for.
void CZntrTrf::IoDownRequest()
{
    if (RingBusy())
        return;
    m_z.m_bTransfer = 1;
    m_z.m_nReadBackLen = 0;
    m_bCrcSeen = false;
    SetCursor();
    CString s;
    s.Format("download iodata %d", m_nPart);
    m_z.SendText(s, true);
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IODOWN_2;
    Wait(6);
    m_z.m_nPollCountdown = 0;
}

// State 93: the part's lines up to its check line; the next part, or the end.
void CZntrTrf::IoDownAnswer()
{
    CProt_DP* p = Prot();
    CString sUp;
    while (NextLine(sUp))
        if (NZntrLine::IsCrcLine(sUp))
            m_bCrcSeen = true;
    // The check line ends a part; the parser must have taken every line before it.
    const bool bComplete = m_bCrcSeen && (!p || p->GetRecvPending() == 0);
    if (!bComplete && Waiting())
        return;
    TakeIoDownPart();
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IODOWN_STOP;
    if (m_nPart >= 4 || m_nIoCount <= m_nPart * IO_PART_MODULES + 15)
        return;
    if (p)
        p->FlushRecv();
    BYTE* pArea = m_z.g_TransferBuf.data() + CZntrMngr::READBACK_OFFSET;
    std::fill(pArea, pArea + CZntrMngr::READBACK_SIZE, BYTE(0));
    ++m_nPart;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IODOWN_1;
}

// State 94.
void CZntrTrf::IoDownStop()
{
    m_z.m_bTransfer = 0;
    if (CProt_DP* p = Prot())
        p->FlushRecv();
    LetGo(CWrtnOwed::eLoglevel);
    m_z.m_nIoStateResult = CZntrMngr::eTrfEnded;
    m_z.m_nCmd = m_z.m_nSavedCmd;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
}

void CZntrTrf::TakeIoDownPart()
{
    const int nLen = m_z.m_nReadBackLen;
    const BYTE* pArea = m_z.g_TransferBuf.data() + CZntrMngr::READBACK_OFFSET;
    if (nLen <= 0 || nLen >= CZntrMngr::READBACK_SIZE)
    {
        g_logComm.Write("PC : read-back of the I/O states incomplete, modules unchanged");
        return;
    }
    NLib::CCrc16 crc(0);
    for (int i = 0; i < nLen; ++i)
        crc.AddByte(pArea[i]);
    if (crc.Get() != static_cast<WORD>(m_z.m_nReadBackCrc))
    {
        g_logComm.Write("PC : read-back of the I/O states with a wrong check, modules unchanged");
        return;
    }
    // Record k of part p is the module at bus position (p - 1) * 128 + k + 1; a record beyond
    // the bus or the read-back area is left out.
    for (int nOff = 0; nOff < nLen; nOff += 16)
        for (int nRec = nOff; nRec <= nOff + 8; nRec += 8)
        {
            const int nBus = (m_nPart - 1) * IO_PART_MODULES + nRec / 8 + 1;
            if (nRec + 8 > CZntrMngr::READBACK_SIZE || !CZntrMngr::IsValidBus(nBus))
                continue;
            CZntrMngr::CMldrSlot& slot = m_z.m_mldr[static_cast<std::size_t>(nBus - 1)];
            slot.SetInputsRaw(pArea + nRec);
            slot.SetOutputsRaw(pArea + nRec + 4);
            slot.m_bAnswered = 1;
            if (m_z.m_pHost)
                m_z.m_pHost->TakeSlotState(nBus);
        }
}
