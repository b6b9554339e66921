// The transfer state machine of the central-unit manager, with the values it keeps between
// steps: the current wait, its cursor into the engine's ring of received lines, the counters of
// the idle state, the monitoring poll, the link program, the 512-byte blocks, the I/O-state
// download and the data synchronisation, and the block that programs and protocol tables are
// laid out in. The main view's 200 ms timer steps it (CZntrMngr::OnTimer); a step waiting for a
// line or for the command ring also runs as soon as the engine has handled a line, so that a
// transfer does not wait for the next tick. User-interface thread only.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <vector>

class CZntrMngr;
class CProt_DP;
class IZntrMldrData;

class CZntrTrf : public CMsgTarget
{
  public:
    static constexpr int UPLOAD_BLOCK = 120000;    // programs and protocol tables are laid out here
    static constexpr int BLOCK = 512;              // one block of the 512-byte route
    static constexpr int LINE_BYTES_PER_SEC = 960; // 9600 baud, 10 bits a byte

    // Why a transfer failed.
    enum EFail
    {
        eFailRefused,   // the unit reported the error ("CRC ERR", "TIMEOUT")
        eFailSilent,    // no answer within the waiting time
        eFailLinkLost,  // the link went down, or the port was lost
        eFailTooBig,    // the block does not fit the buffer it is sent from
        eFailRestarted, // the unit started again while the transfer ran
        eFailTwice,     // a second verdict came after the one taken: which one holds is not known
        eFailAnnounce,  // the unit refused the announcement of the block
    };

    explicit CZntrTrf(CZntrMngr& zntr);
    ~CZntrTrf() override;

    // One step of the 200 ms timer: the data synchronisation, then the current state.
    void OnTimer();
    // The engine has handled a received line.
    void OnLine();
    void DataSync();

    // Seconds a block of nBytes takes through the engine (one chunk a pump tick, at most the
    // line rate) plus nAnswer seconds for the answer, and never less than the unit's own
    // allowance of nBytes / nDivisor seconds.
    int BlockSeconds(int nBytes, int nDivisor, int nAnswer) const;

  protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  private:
    struct CTableJob;
    struct CBlockJob;

    // One row of the table of steps: the state, its step, the failure when the link is lost
    // (nullptr: the state needs no link), whether it waits for a line from the unit (it also runs
    // as soon as the engine has handled one), and whether only the timer runs it (it counts
    // ticks). Run() checks these once for every state and calls the step.
    struct CStepRow
    {
        int nState;
        void (CZntrTrf::*pStep)();
        void (CZntrTrf::*pLinkLost)(EFail);
        bool bLine;
        bool bTickOnly;
    };
    static const CStepRow s_steps[];
    static const CStepRow* Row(int nState);

    // The state's step; bTick: called by the timer (counters that count ticks count).
    void Run(bool bTick);
    // A transfer that talks to the unit starts: a restart of the unit from now on ends it.
    void BeginTransfer();
    bool Restarted() const;
    bool IsLineState(int nState) const;

    // Idle state and dispatch (1), once per connection (3), monitoring poll (10).
    void StepIdle();
    void IdleConnection(CProt_DP& prot);
    void IdleBacnet(const CProt_DP& prot);
    void StepOnce();
    void StepPoll();
    // Jobs that send lines: BACnet/IP parameters (4, 120 to 122), clock (8), flap run time (9).
    void StepBacnetIp();
    void StepBacnetIp1();
    void StepBacnetIp2();
    void StepBacnetIp3();
    void StepClock();
    void StepParams();

    // Table uploads started from state 1 (the job of the current state, TableJob).
    const CTableJob* TableJob(int nState) const;
    const CTableJob& Table() const;
    void TableStart();
    void TableAnnounce();
    void TableSend();
    void TableAnswer();
    void TableEnd();
    void BlockNext();
    void BlockSend();
    void BlockAnswer();
    void BlockClose();
    void TableLinkLost(EFail eFail);
    void TableFailed(const CTableJob& job, EFail eFail);

    // The link program (20 to 30).
    int VrknBytes() const;
    void VrknStart();
    void VrknManual();
    void VrknAnnounce();
    void VrknSend();
    void VrknSent();
    void VrknAnswer();
    void VrknSignature();
    void VrknStop();
    void VrknLinkLost(EFail eFail);
    void VrknFailed(EFail eFail);

    // Protocol tables and the I/O states to the unit (the job of the current state, BlockJob):
    // start, announce, send, answer, end.
    const CBlockJob* BlockJob(int nState) const;
    const CBlockJob& Job() const;
    int BlockEntries(const CBlockJob& job);
    int JobBytes(const CBlockJob& job) const;
    void LayOutBlock(const CBlockJob& job);
    void JobStart();
    void JobAnnounce();
    void JobSend();
    void JobAnswer();
    void JobEnd();
    void JobLinkLost(EFail eFail);
    void JobFailed(const CBlockJob& job, EFail eFail);

    // The last I/O states from the unit (90 to 94).
    void IoDownStart();
    void IoDownRequest();
    void IoDownAnswer();
    void IoDownStop();
    void IoDownLinkLost(EFail eFail);
    void TakeIoDownPart();

    // The data synchronisation's steps (m_nSyncState), a table of its own.
    struct CSyncRow
    {
        int nState;
        void (CZntrTrf::*pStep)();
    };
    static const CSyncRow s_syncSteps[];
    bool SyncSecond() const;
    void SyncSend(int nReqCode, const CString& sLine) const;
    void SyncStart();
    void SyncPause();
    void SyncAskProject();
    void SyncProjectKnown();
    void SyncIoUp();
    void SyncIoUpEnd();
    void SyncTables();
    void SyncLinks();
    void SyncLinksWait();
    void SyncLinksEnd();
    void SyncReset();
    void SyncIp();
    void SyncBacnet();
    void SyncParams();
    void SyncPauseEnd();
    void SyncStop();
    void SyncWait();
    void SyncWaitEnd();
    void SyncEnd();

    // --- helpers ---
    CProt_DP* Prot() const;
    // The transfers hold the unit's modes through its owner: the log level and the pause while
    // they run, the links off during the link program's upload; letting go sends each as it
    // must be (also when the unit holds it).
    void HoldMode(int nWhat, int nValue);
    void LetGo(int nWhat);
    // What the unit may still hold of the transfer's modes, for the user, "" for nothing.
    CString ModesHeld() const;
    // The module data given to the manager, else the open project's module manager.
    IZntrMldrData& Data() const;
    bool RingBusy() const;
    bool BlockDone() const;
    bool LinkLost() const;
    void Wait(int nSeconds);
    bool Waiting() const;
    void SetCursor();
    // Sends the raw block, the cursor set before it; false when the engine refused it.
    bool StartBlock(const BYTE* pData, int nLen);
    // The block has gone out to its last byte; the lines that came while it went out are passed
    // over (they cannot answer it).
    bool PastBlockEnd();
    // Queues the announcement of a block (with the listeners told); the unit's refusal of it is
    // asked with AnnounceRefused once the command ring is idle.
    void Announce(const CString& sLine);
    bool AnnounceRefused() const;
    // While the end of an acknowledged upload waits: a further verdict on the block makes the
    // acknowledgement uncertain (true: the upload counts as failed; told in a box, else in the
    // status text). The success is told only once that wait is over.
    bool SecondVerdict(int& nResult, const char* pszErr, bool bBox);
    // A further verdict on the block among the lines come since the first (logged): the first
    // is in doubt.
    bool FurtherVerdict();
    // The next line the unit sent since the cursor, upper-cased; false when there is none.
    bool NextLine(CString& sUp);
    // The unit's verdict on a block sent, from the lines since the cursor: "CRC OK", a refusal
    // ("CRC ERR"; any "TIMEOUT" with eAckTimeout, "TIMEOUT AFTER" with eAckTimeoutAfter), with
    // eAckCrcLineEnds another line naming the CRC; none yet, or none once the wait is over.
    enum EAck
    {
        eAckNone,
        eAckOk,
        eAckRefused,
        eAckCrcLine,
        eAckSilent,
    };
    enum
    {
        eAckTimeout = 1,
        eAckTimeoutAfter = 2,
        eAckCrcLineEnds = 4,
    };
    EAck AwaitAck(unsigned nRules);
    // A line naming the unit's verdict on a block (the CRC, a time-out).
    static bool IsVerdict(const CString& sUp);
    // The block with its CRC-16 (start 0) appended low byte first.
    static void AppendCrc(std::vector<BYTE>& block);
    bool SendLaidOut();
    // A warning box from a step; the steps wait while it is open.
    void FailBox(const char* pszText, EFail eFail, unsigned nBytes, unsigned nMax);
    // The link program's acknowledgement holds once its end has waited: the unit's program fits
    // the bus.
    void VrknTaken();
    void Status(const char* pszText) const;
    // "%s%s" of a settings text that goes into a command line; false (and reported) when the
    // text holds a control character.
    bool SettingLine(const char* pszCmd, const CString& sValue, CString& sLine) const;
    // The flap run time of the settings in minutes, kept within the unit's range.
    int FlapRuntime() const;

    CZntrMngr& m_z;
    bool m_bBusy = false;       // a step runs (a box of it may be open)
    bool m_bTick = false;       // the timer runs the step
    bool m_bLinePosted = false; // a step after a line is on its way

    std::int64_t m_tNow = 0;
    std::int64_t m_tStart = 0; // start second of the current wait
    int m_nWait = 0;           // its waiting time in seconds
    int m_nCursor = 0;         // into the engine's received lines
    bool m_bPastEnd = false;   // the cursor has passed the lines that came while the block went out
    CString m_sOther;          // the last line after the block that gave no verdict
    unsigned m_nRestarts = 0;  // the unit's restarts when the transfer began
    int m_nAnnounceSlot = -1;  // the announcement of the block (a CProt_DP::CLineTicket)
    unsigned m_nAnnounceSeq = 0;
    unsigned m_nAnnounceEpoch = 0;

    int m_nPhaseCount = 0;
    int m_nStuckCount = 0;
    int m_nPace = 3;
    int m_nPaceTick = 0;
    int m_nFirstBus = 1;
    int m_nLastBus = 5;

    int m_nInstr = 0; // instructions of the link program
    int m_nTickCount = 0;
    int m_nCount121 = 0;

    int m_nBlockNr = 0;
    int m_nBytesSent = 0;
    int m_nLastBlock = 0;
    int m_nRetries = 0;
    bool m_bCloseTaken = false; // the unit answered the closing line of the 512-byte route
    unsigned m_nTableLen = 0;   // the table being sent

    std::vector<WORD> m_protTable; // the protocol table being sent
    int m_nIoCount = 0;            // modules whose I/O states go up or down
    int m_nPart = 1;               // I/O-state download
    bool m_bCrcSeen = false;       // its check line has come

    int m_nSyncDivider = 0;
    int m_nSyncRuns = 0;

    std::vector<BYTE> m_uploadBlock; // g_UploadBlock: what the last laid-out block holds
};
