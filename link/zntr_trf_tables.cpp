// The table uploads that state 1 starts when a table waits in the transfer buffer: the
// I/O identifiers, the display-module table, the BACnet object table and the descriptions, as
// one block with its CRC, or (identifiers and descriptions with newer firmware) in blocks of
// 512 bytes that each carry a CRC of their own.
#include "framework/crc16.h"
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "link/zntr_mngr.h"
#include "link/zntr_trf.h"

#include <algorithm>
#include <cstring>

struct CZntrTrf::CTableJob
{
    int nStart, nAnnounce, nSend, nAnswer, nEnd;
    int nBlock; // first state of the 512-byte route, 0 when the table has none
    DWORD CZntrMngr::*pPend;
    const char* pszAnnounce;
    const char* pszClose; // closing line of the 512-byte route
    int nDivisor;         // the unit's own allowance: bytes a second ...
    int nMinSec;          // ... and at least these seconds
    const char* pszOk;
    const char* pszErr;
    bool bIdsOrDescr;   // set m_bTransfer from the announce on; look at answers after the last byte
    bool bTimeoutAfter; // "TIMEOUT AFTER" reports a failure
};

const CZntrTrf::CTableJob* CZntrTrf::TableJob(int nState) const
{
    static const CTableJob s_jobs[] = {
        {5, 31, 32, 33, 38, 40, &CZntrMngr::m_nPendIoIds, "upload iolist1 %ld", "upblock iolist1 %ld", 200, 20,
         "E/A-Kennungen erfolgreich übertragen !",
         "Es ist ein Fehler bei der Übertragung der E/A-Kennungen aufgetreten !", true, true},
        {7, 70, 72, 74, 77, 0, &CZntrMngr::m_nPendDisplay, "upload dispq %ld", nullptr, 800, 10,
         "Zuordnungtabelle für DISPQ-Module übertragen !",
         "Es ist ein Fehler bei der Übertragung der DISPQ-Tabelle aufgetreten !!!", false, false},
        {130, 131, 132, 133, 138, 0, &CZntrMngr::m_nPendBacnet, "upload bacnet %ld", nullptr, 800, 10,
         "Zuordnungtabelle für BACnet-Objekte übertragen !",
         "Es ist ein Fehler bei der Übertragung der BACnet-Tabelle aufgetreten !!!", false, false},
        {140, 141, 142, 143, 144, 145, &CZntrMngr::m_nPendDescr, "upload description %ld", "upblock description %ld",
         200, 20, "Descriptions wurden übertragen !",
         "Es ist ein Fehler bei der Übertragung der Descriptions aufgetreten !!!", true, false},
    };
    for (const CTableJob& job : s_jobs)
    {
        if (nState == job.nStart || nState == job.nAnnounce || nState == job.nSend || nState == job.nAnswer ||
            nState == job.nEnd)
            return &job;
        if (job.nBlock != 0 && nState >= job.nBlock && nState <= job.nBlock + 3)
            return &job;
    }
    return nullptr;
}

const CZntrTrf::CTableJob& CZntrTrf::Table() const
{
    return *TableJob(m_z.m_nTrfState);
}

void CZntrTrf::TableLinkLost(EFail eFail)
{
    TableFailed(Table(), eFail);
}

void CZntrTrf::TableFailed(const CTableJob& job, EFail eFail)
{
    m_z.*job.pPend = 0;
    m_z.m_nTrfResult = CZntrMngr::eTrfRefused;
    m_z.m_nTrfState = job.nEnd;
    Wait(3);
    FailBox(job.pszErr, eFail, m_nTableLen, CZntrMngr::TABLE_MAX);
}

void CZntrTrf::TableStart()
{
    const CTableJob& job = Table();
    CProt_DP* p = Prot();
    DWORD& nPend = m_z.*job.pPend;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_IDLE;
    m_z.m_bTrfAcked = 0;
    // The end of every upload gives the command back (state 30), so every one keeps it.
    m_z.m_nSavedCmd = m_z.m_nCmd;
    if (!m_z.m_bFwBacnet || !p)
    {
        nPend = 0;
        if (!job.bIdsOrDescr)
            m_z.m_bTransfer = 0;
        return;
    }
    m_nTableLen = nPend;
    // The table must lie below the staging area of the 512-byte blocks (its CRC may reach into
    // that area: the one-block route does not stage).
    if (m_nTableLen > static_cast<unsigned>(CZntrMngr::TABLE_MAX))
    {
        TableFailed(job, eFailTooBig);
        return;
    }
    m_z.m_nTrfResult = CZntrMngr::eTrfRunning;
    BeginTransfer();
    HoldMode(CWrtnOwed::eLoglevel, 5);
    if (job.nBlock != 0 && m_z.m_bFwUpblock)
    {
        m_z.m_nTrfState = job.nBlock;
        m_nBlockNr = m_nBytesSent = m_nLastBlock = m_nRetries = 0;
        p->SetMultiTotal(static_cast<int>(m_nTableLen + 2));
        p->SetMultiDone(0);
    }
    else
        m_z.m_nTrfState = job.nAnnounce;
    p->FlushRecv();
    p->ResetIdleTime();
    HoldMode(CWrtnOwed::ePause, 360);
}

void CZntrTrf::TableAnnounce()
{
    const CTableJob& job = Table();
    if (RingBusy())
        return;
    if (job.bIdsOrDescr)
        m_z.m_bTransfer = 1;
    CString s;
    s.Format(job.pszAnnounce, static_cast<long>(m_nTableLen + 2));
    Announce(s);
    m_z.m_nTrfState = job.nSend;
    Wait(1);
}

void CZntrTrf::TableSend()
{
    const CTableJob& job = Table();
    if (Waiting() || RingBusy())
        return;
    if (AnnounceRefused())
    {
        TableFailed(job, eFailAnnounce);
        return;
    }
    BYTE* pBuf = m_z.g_TransferBuf.data();
    NLib::CCrc16 crc(0);
    for (unsigned i = 0; i < m_nTableLen; ++i)
        crc.AddByte(pBuf[i]);
    pBuf[m_nTableLen] = crc.GetLow();
    pBuf[m_nTableLen + 1] = crc.GetHigh();
    m_z.*job.pPend = 0;
    StartBlock(pBuf, static_cast<int>(m_nTableLen + 2));
    m_z.m_nTrfState = job.nAnswer;
    Wait(BlockSeconds(static_cast<int>(m_nTableLen + 2), job.nDivisor, job.nMinSec));
}

void CZntrTrf::TableAnswer()
{
    const CTableJob& job = Table();
    // Looked at once the last byte has gone.
    const EAck eAck = AwaitAck(job.bTimeoutAfter ? eAckTimeoutAfter : 0);
    if (eAck == eAckOk)
    {
        m_z.m_nTrfResult = CZntrMngr::eTrfAcked;
        m_z.m_bTrfAcked = 0;
        m_z.m_nTrfState = job.nEnd;
        Wait(3);
    }
    else if (eAck == eAckRefused || eAck == eAckSilent)
        TableFailed(job, eAck == eAckRefused ? eFailRefused : eFailSilent);
}

void CZntrTrf::TableEnd()
{
    const CTableJob& job = Table();
    SecondVerdict(m_z.m_nTrfResult, job.pszErr, true);
    if (Waiting())
        return;
    if (m_z.m_nTrfResult == CZntrMngr::eTrfAcked)
        Status(job.pszOk);
    m_z.*job.pPend = 0;
    m_z.m_bTransfer = 0;
    m_z.m_nTrfState = ZNTR_MNGR_STATE_VK_STOP;
    if (!job.bIdsOrDescr)
        m_z.m_nCmd = m_z.m_nSavedCmd;
    if (m_z.m_pView)
    {
        m_z.m_pView->RefreshWaitCursor();
        m_z.m_pView->AttachWchn();
    }
}

// ---------------------------------------------------------------------------------------------
// The 512-byte route

void CZntrTrf::BlockNext()
{
    const CTableJob& job = Table();
    if (RingBusy())
        return;
    m_z.m_bTransfer = 1;
    CString s;
    if (m_nBytesSent < static_cast<int>(m_nTableLen))
    {
        ++m_nBlockNr;
        if (m_nBlockNr == m_nLastBlock)
        {
            // The block again after a failure.
            ++m_nRetries;
            m_nBytesSent -= BLOCK;
        }
        s.Format("upblock %d", m_nBlockNr);
        Announce(s);
        Prot()->SetMultiDone(m_nBytesSent);
        m_nLastBlock = m_nBlockNr;
        m_z.m_nTrfState = job.nBlock + 1;
        return;
    }
    s.Format(job.pszClose, static_cast<long>(m_nTableLen + 2));
    // The unit's verdict on the whole table answers the closing line.
    SetCursor();
    m_bCloseTaken = false;
    Announce(s);
    m_z.*job.pPend = 0;
    m_z.m_nTrfState = job.nBlock + 3;
    Wait(8);
}

void CZntrTrf::BlockSend()
{
    const CTableJob& job = Table();
    // The block goes after the answer to "upblock": a block would cut into a line still waiting.
    if (RingBusy())
        return;
    if (AnnounceRefused())
    {
        TableFailed(job, eFailAnnounce);
        return;
    }
    m_z.m_nTrfState = job.nBlock + 2;
    BYTE* pStage = m_z.g_TransferBuf.data() + CZntrMngr::STAGING_OFFSET;
    std::memcpy(pStage, m_z.g_TransferBuf.data() + (m_nBlockNr - 1) * BLOCK, BLOCK);
    NLib::CCrc16 crc(0);
    for (int i = 0; i < BLOCK; ++i)
        crc.AddByte(pStage[i]);
    pStage[BLOCK] = crc.GetLow();
    pStage[BLOCK + 1] = crc.GetHigh();
    m_nBytesSent += BLOCK;
    StartBlock(pStage, BLOCK + 2);
    Wait(BlockSeconds(BLOCK + 2, 200, 20));
}

void CZntrTrf::BlockAnswer()
{
    const CTableJob& job = Table();
    EAck eAck = AwaitAck(eAckTimeout);
    // A stray "CRC OK" come together with the block's own verdict: the block goes again.
    if (eAck == eAckOk && FurtherVerdict())
        eAck = eAckRefused;
    if (eAck == eAckOk)
    {
        m_nRetries = 0;
        m_z.m_nTrfState = job.nBlock;
    }
    else if (eAck == eAckRefused && m_nRetries < 2)
    {
        // The block again.
        if (m_nBlockNr > 0)
            --m_nBlockNr;
        m_z.m_nTrfState = job.nBlock;
    }
    // Sent three times without success: the table did not arrive.
    else if (eAck == eAckRefused || eAck == eAckSilent)
        TableFailed(job, eAck == eAckRefused ? eFailRefused : eFailSilent);
}

void CZntrTrf::BlockClose()
{
    const CTableJob& job = Table();
    // "CRC OK" ends the wait at once; a refusal ("CRC ERR", "ERROR", "TIMEOUT") is a failure; a
    // plain "OK" to the closing line counts once the unit had its time to store the table.
    CString sUp;
    bool bTaken = false;
    bool bRefused = AnnounceRefused();
    while (NextLine(sUp))
    {
        const int nCrc = NZntrLine::CrcAnswer(sUp);
        // A numbered answer belongs to another request.
        const bool bNumbered = !sUp.IsEmpty() && sUp.GetAt(0) == '[';
        if (nCrc < 0 || sUp.Find("TIMEOUT") >= 0 || (!bNumbered && NZntrLine::IsRefusal(sUp)))
            bRefused = true;
        else if (nCrc > 0)
            bTaken = true;
    }
    if (bRefused)
    {
        TableFailed(job, eFailRefused);
        return;
    }
    // The answer the engine took for the closing line itself.
    if (const CProt_DP* p = Prot(); p && m_nAnnounceSlot >= 0 &&
                                    p->GetAnswer(CProt_DP::CLineTicket{m_nAnnounceSlot, m_nAnnounceSeq,
                                                                       m_nAnnounceEpoch}) == CProt_DP::LINE_ANSWERED)
        m_bCloseTaken = true;
    if (!bTaken && Waiting())
        return;
    if (!bTaken && !m_bCloseTaken)
    {
        TableFailed(job, eFailSilent);
        return;
    }
    m_z.m_nTrfState = job.nEnd;
    m_z.m_nTrfResult = CZntrMngr::eTrfAcked;
    m_z.m_bTrfAcked = 0;
    Wait(3);
}
