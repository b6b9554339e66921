// The protocol engine: every byte to and from the central unit goes through it. It queues the
// command lines of the PC protocol and writes them one at a time with an answer deadline of
// 4 s, collects received bytes into lines, keeps the last 100 lines in a ring, dispatches
// answers, tracks the link, sends raw blocks in chunks, and runs the line as MODBUS-RTU or
// 3964R for the protocol test windows. One object, g_pProt, on the user-interface thread.
#pragma once

#include "link/prot_hooks.h"
#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace NPlat
{
class ISerialPort;
}

// The command words of the PC protocol, by index; the table ends at the first empty entry.
extern const char* const g_szCmdWords[50];

class CProt_DP : public CMsgTarget
{
  public:
    static constexpr int CMD_SLOTS = 100;
    static constexpr int RECV_LINES = 100;
    static constexpr int LINE_CHARS = 511;            // characters of one received line
    static constexpr int LINE_BYTES = LINE_CHARS + 1; // the line buffer (raw bytes of MODBUS-RTU, 3964R)
    static constexpr int READ_MAX = 255;              // bytes of one port read
    static constexpr int BLOCK_MAX = 262144;          // bytes of one raw block
    static constexpr int ANSWER_SECONDS = 4;          // answer deadline
    static constexpr int REPORT_SECONDS = 30;         // a report's lines come at most this far apart
    static constexpr int SEQ_MODULO = 1000;           // sequence numbers 0..999

    // Pump modes
    enum
    {
        MODE_LINE = 0,
        MODE_WAIT = 1,
        MODE_BLOCK = 2,
    };
    // Protocols of the line
    enum
    {
        PROT_PC = 0,
        PROT_MODBUS = 1,
        PROT_3964R = 2,
    };
    // Request code of a line typed in the PC-protocol test window: whatever the unit prints
    // answers it (the program's own lines are answered only in the form of their answer).
    static constexpr int REQ_TERMINAL = 40;
    // The index of "quit" in the command-word table.
    static constexpr int CMD_QUIT = 9;

    // One queued command line.
    struct CCmdSlot
    {
        int* pResult = nullptr; // where the answer handling stores a result ("version")
        int nReqCode = 0;       // what the line asks; decides how answers are taken
        int nArg1 = 0;
        int nArg2 = 0;
        int nTries = 0;
        int nTryLimit = 2;
        CString sLine; // with CR LF
        unsigned nSeq = 0;
        unsigned nEpoch = 0; // the engine's generation when it was queued (Reset starts a new one)
        BYTE bDone = 0;
        BYTE bSent = 0;
        BYTE bRefused = 0;           // answered with a refusal ("ERROR", "wrong command")
        BYTE bDropped = 0;           // taken out of the queue before it was written (DropQueued)
        std::int64_t nSentMs = -1;   // when it was first written (millisecond clock), -1 never
        unsigned nFaultsAtWrite = 0; // the line faults counted by then
    };

    // One received line (without CR or LF).
    struct CRecvLine
    {
        CString sText;
        std::int64_t tTime = 0;
        unsigned nSeq = 0;
    };

    // The ring-bus state of the installation, filled from the unit's bus texts and status record.
    // A copy, made or assigned, takes every field.
    struct CBusState
    {
        BYTE m_bPortA = 1; // port A activated
        BYTE m_bPortB = 0; // port B activated
        BYTE m_bStatBit7 = 0;
        BYTE m_bStatBit6 = 0;
        BYTE m_bStatBit2 = 0;
        int m_nStat11Lo = 0; // low nibble of status byte 11
        int m_nStat11Hi = 0; // high nibble of status byte 11
        int m_nModules = 0;
        int m_nSegA = 0;
        int m_nSegB = 0;
        int m_nReached = 0;
        int m_nStat1112 = 0;
        int m_nStat67 = 1;
        int m_nStat6Field = 0;
        BYTE m_byStat[3] = {}; // status bytes 8, 9, 10
        BYTE m_bLinksOff = 0;
        BYTE m_bStatBit1 = 0;
        int m_nStat1213 = 0;
    };

    CProt_DP();
    ~CProt_DP() override;

    // --- wiring (any of them may be nullptr) ---
    void SetPort(NPlat::ISerialPort* pPort)
    {
        m_pPort = pPort;
    }
    NPlat::ISerialPort* GetPort() const
    {
        return m_pPort;
    }
    // Detaching the manager forgets the result places it gave to queued commands.
    void SetZntr(IProtZntr* pZntr);
    void SetWchn(IProtWchn* pWchn)
    {
        m_pWchn = pWchn;
    }
    void SetFrame(IProtFrame* pFrame)
    {
        m_pFrame = pFrame;
    }
    IProtFrame* GetFrame() const
    {
        return m_pFrame;
    }
    void SetApp(IProtApp* pApp)
    {
        m_pApp = pApp;
    }
    IProtApp* GetApp() const
    {
        return m_pApp;
    }
    void SetTerminal(IProtTerminal* pTerminal)
    {
        m_pTerminal = pTerminal;
    }

    // --- command queue, pump, receive side ---
    // Queues the command word with that index ("modbus" takes the two arguments); false while
    // a transfer runs. Only the words that ask the unit (IsQueryWord) go this way: the lines that
    // change its state come from the central-unit manager, "quit" from EndSession.
    bool SendCmd(int nIndex, int nArg1 = 0, int nArg2 = 0, int* pResult = nullptr);
    // "ping", "version", "signature", "whoami", "modbus" and "external".
    static bool IsQueryWord(int nIndex);
    // Ends the PC-protocol session: the central-unit manager logs what stays set and, with
    // bPutBack, sends first what the unit must hold without it (OnDisconnecting); then "quit"
    // goes. Without bPutBack "quit" is the only line (a caller that switches the line to another
    // protocol a moment later must not have it wait behind an answer); what differs is sent
    // again once the PC link is back. False with another protocol, with the link down, or when
    // the queue refused "quit".
    bool EndSession(bool bPutBack = true);
    // One run of the send pump; true only when a disconnect has just completed.
    bool Pump();
    // One port event: the low word carries the event bits.
    void OnReceive(WPARAM wEvent, LPARAM lParam);
    void StoreLine(const CString& sText);
    void OnTimeout();
    // Empties both rings and every counter and drops a raw block on its way; queued lines that
    // it drops are reported to the central-unit manager as lost.
    void Reset();
    void FlushRecv();
    void ResetIdleTime();
    bool IsAnswerPending() const;
    // Takes the queued lines for which bDrop is true out of the queue: one not written yet goes
    // no more (its fate LINE_DROPPED), the one written and awaiting its answer is not written
    // again. Returns the lines taken.
    std::vector<CString> DropQueued(const std::function<bool(const CString&)>& bDrop);
    // The command lines the unit has answered (or refused) since the program started.
    unsigned GetAnswerCount() const
    {
        return m_nAnswered;
    }

    // What became of a queued line: still in the queue, answered, or given up (the link
    // dropped, the engine was reset, its tries were used up).
    enum ELineFate
    {
        LINE_PENDING,
        LINE_ANSWERED,
        LINE_DROPPED,
        LINE_REFUSED, // answered with a refusal (GetAnswer only)
    };
    struct CLineTicket
    {
        int nSlot = -1;
        unsigned nSeq = 0;
        unsigned nEpoch = 0;
        bool operator==(const CLineTicket&) const = default;
    };
    // The line queued last (ask right after queueing it); what the engine queues itself while
    // it pumps (its status poll, its listeners' lines) does not count.
    CLineTicket LastQueued() const
    {
        return CLineTicket{m_nLastSlot, m_nLastQueued, m_nEpoch};
    }
    ELineFate GetFate(const CLineTicket& ticket) const;
    // As GetFate, and an answer that refused the line is LINE_REFUSED.
    ELineFate GetAnswer(const CLineTicket& ticket) const;
    // Whether the line has been written to the port: when it was first written (millisecond
    // clock) and the line faults counted by then. False while it waits in the queue, and for a
    // line that was never written or whose slot a later line has taken.
    bool GetWritten(const CLineTicket& ticket, std::int64_t& nSentMs, unsigned& nFaults) const;
    // The line faults since the program started: answer deadlines missed, queued lines dropped
    // and the unit's restarts. A look at the unit's words across a change of it may have waited
    // on the line, or seen another start of the unit.
    unsigned GetLineFaults() const
    {
        return m_nFaults;
    }

    // --- answers, protocol switch, disconnect, 3964R ---
    bool OnAnswer();
    int SetProtocol(int nProtocol);
    int GetProtocol() const
    {
        return m_nProtocol;
    }
    BYTE Disconnect(bool bWait);
    BYTE IsOpen() const
    {
        return m_bOpen;
    }
    bool Send3964R(const BYTE* pData, int nLen, bool bFlag);
    // Hexadecimal numbers of up to 4 digits out of a text; the count stored.
    static int ParseHex(const char* pszText, int* pValues, int nMax);
    // 1 when the text begins with a command word (any case), else -1.
    static int FindCmdWord(const char* pszText);

    // --- state read by the central-unit manager, the link supervision, the monitoring and the
    // protocol test windows ---
    // The link answers (a pong, a restart banner, a project line, a module line of the unit).
    BYTE GetLinkUp() const
    {
        return m_bLinkUp;
    }
    void SetLinkUp(BYTE bLinkUp)
    {
        m_bLinkUp = bLinkUp;
    }
    // The last line received, and the ring of received lines (slot i, 0 to RECV_LINES - 1)
    // with its write position and the lines not handled yet.
    const CString& GetLastLine() const
    {
        return m_sLastLine;
    }
    const CRecvLine& GetRecv(int i) const
    {
        return m_recv[i];
    }
    int GetRecvIn() const
    {
        return m_nRecvIn;
    }
    int GetRecvPending() const
    {
        return m_nRecvPending;
    }
    // The line being received, or the raw bytes of MODBUS-RTU and 3964R, and their count;
    // ClearLine starts the next reply.
    const BYTE* GetLine() const
    {
        return m_szLine;
    }
    DWORD GetLineLen() const
    {
        return m_nLineLen;
    }
    void ClearLine()
    {
        m_nLineLen = 0;
    }
    // The ring of queued lines (slot i, 0 to CMD_SLOTS - 1), its write and read positions.
    const CCmdSlot& GetCmd(int i) const
    {
        return m_cmd[i];
    }
    int GetCmdIn() const
    {
        return m_nCmdIn;
    }
    int GetCmdOut() const
    {
        return m_nCmdOut;
    }
    // The command words in the table.
    int GetWords() const
    {
        return m_nWords;
    }
    // MODE_LINE, MODE_WAIT or MODE_BLOCK.
    int GetMode() const
    {
        return m_nMode;
    }
    // A raw block is on its way, and how much of it has gone (percent); the progress of a
    // table sent in 512-byte blocks (bytes of the whole, bytes before this block).
    BYTE GetBlockPending() const
    {
        return m_bBlockPending;
    }
    int GetUploadPercent() const
    {
        return m_nUploadPercent;
    }
    // The write position of the ring of received lines when the last byte of the last raw block
    // had been written, -1 while a block is on its way: the lines from there on came after the
    // block, its answer among them.
    int GetBlockEndRecvIn() const
    {
        return m_nBlockEndIn;
    }
    void SetMultiTotal(int nBytes)
    {
        m_nMultiTotal = nBytes;
    }
    void SetMultiDone(int nBytes)
    {
        m_nMultiDone = nBytes;
    }
    // The ring-bus state as the central-unit manager reads it from the unit's lines.
    const CBusState& GetBusState() const
    {
        return m_busState;
    }
    CBusState& BusState()
    {
        return m_busState;
    }
    // The 3964R line procedure: -1 off, 0 STX sent ... 7 telegram taken, 8 block check wrong,
    // 9 the partner refused the telegram (NAK instead of DLE).
    int Get3964State() const
    {
        return m_n3964State;
    }
    void Set3964State(int nState)
    {
        m_n3964State = nState;
    }
    // The protocol a test window holds the line for (PROT_PC: none holds it).
    int GetLineHeldFor() const
    {
        return m_nHeldFor;
    }
    // The unit's restarts the engine has seen (its banner), also while the line runs MODBUS-RTU
    // or 3964R: the unit that printed it speaks the PC protocol again.
    unsigned GetRestarts() const
    {
        return m_nRestarts;
    }
    // Supervision ticks (1 s) between pings while the link is up, and the ticks without a line.
    int GetPingInterval() const
    {
        return m_nPingInterval;
    }
    void SetPingInterval(int nTicks)
    {
        m_nPingInterval = nTicks;
    }
    int GetQuietTicks() const
    {
        return m_nQuietTicks;
    }
    void SetQuietTicks(int nTicks)
    {
        m_nQuietTicks = nTicks;
    }
    // Ticks of the transfer's idle state since the link came up (the idle poll waits for 10),
    // and the seconds since a line was last handled.
    int GetTicks() const
    {
        return m_nTicks;
    }
    void SetTicks(int nTicks)
    {
        m_nTicks = nTicks;
    }
    int GetIdleSec() const
    {
        return m_nIdleSec;
    }
    void SetIdleSec(int nSeconds)
    {
        m_nIdleSec = nSeconds;
    }

  protected:
    // The port's events arrive here when the port is pointed at the engine.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // Queues a text line; false while the link is down, for a text with a control character,
    // and when the queue is full. The program's lines come from the central-unit manager,
    // whose owner of the unit's state sends the lines that change it.
    bool SendText(int nReqCode, const char* pszText);
    friend class CZntrMngr;
    // Starts sending the block of an upload under the PC protocol (at most BLOCK_MAX bytes);
    // false with another protocol. Only the transfers of the central-unit manager send one.
    bool SendUploadBlock(const BYTE* pData, int nLen);
    friend class CZntrTrf;
    // A line the technician typed in the PC-protocol test window, queued as typed (REQ_TERMINAL);
    // false as for the program's own lines. Only that window's terminal sends one.
    bool SendTerminalLine(const char* pszText)
    {
        return SendText(REQ_TERMINAL, pszText);
    }
    friend class CTestDpDlg;
    // Starts sending a raw telegram of the MODBUS-RTU test window (at most BLOCK_MAX bytes); false
    // under the PC protocol, where a raw block is only an upload's (SendUploadBlock).
    bool SendBlock(const BYTE* pData, int nLen);
    friend class CTestModbusDlg;
    // A protocol test window holds the line for MODBUS-RTU or 3964R from when it opens until it
    // closes (PROT_PC gives the line back): the unit is spoken to in that protocol only, so no
    // line of the PC protocol is queued and no upload block goes meanwhile, whatever protocol
    // the engine runs (also between "quit" and the switch of the line).
    void HoldLineFor(int nProtocol);
    friend class CTestR3964Dlg;

  private:
    bool Queue(const CString& sLine, int nReqCode, int* pResult, int nArg1, int nArg2);
    // The line is a test window's: a line of the PC protocol (or an upload's block) is refused.
    bool LineIsHeld(const char* pszWhat) const;
    bool StartBlock(const BYTE* pData, int nLen);
    bool TakesAnswer(const CCmdSlot& cmd, const CString& sLine) const;
    // The restart banner, the project line and the synchronisation notice; true for the banner.
    bool TakeUnitTexts(const CString& sUp);
    // The unit has printed its banner: what it held before is gone.
    void OnUnitRestart();
    // The printable text of a raw reply, line by line: the restart banner of a unit that left
    // MODBUS-RTU or 3964R.
    void TakeRawText(BYTE b);
    // What a received line means for the current slot by its request code; true when it
    // completes the slot's answer.
    bool TakeByCode(CCmdSlot& cur, const CString& sUp, bool bTaken, bool bOkSeen);
    // A command that asks the unit for a report of several lines (bus build, scan, read-back, a
    // block's verdict) is noted when it is written; its report lines are answers, not messages,
    // while they come (at most REPORT_SECONDS apart).
    void NoteReportCmd(const CString& sLine, std::int64_t now);
    bool IsReportLine(const CString& sLine);
    bool PumpRun();
    bool PumpLine(std::int64_t now);
    void PumpWait(std::int64_t now);
    void PumpBlock();
    void IdlePoll();
    bool WritePort(const void* pData, int nLen);
    void StepSeq();

    void ReceiveLine(const BYTE* pBuf, int nLen, std::int64_t now);
    void ReceiveBytes(const BYTE* pBuf, int nLen, std::int64_t now);
    // What the port holds is taken before a line is written, so that a report already sent
    // (a restart banner) is handled before the line it may make void.
    void TakeArrived(std::int64_t now);
    void StoreCollected();
    void StoreStaleLine(std::int64_t now);
    void ReceiveRaw(const BYTE* pBuf, int nLen);
    void Receive3964R(const BYTE* pBuf, int nLen);
    void LogBlock(const BYTE* pData, int nLen);
    void SetStatus(const CString& sText, int nIcon);

    std::int64_t m_tSent = 0;
    std::int64_t m_tChecked = 0;
    std::int64_t m_tDeadline = 0;
    CString m_sLastLine;
    BYTE m_szLine[LINE_BYTES] = {}; // line being received, or raw bytes (MODBUS-RTU, 3964R)
    DWORD m_nLineLen = 0;
    CRecvLine m_recv[RECV_LINES];
    CCmdSlot m_cmd[CMD_SLOTS];
    CBusState m_busState;
    BYTE m_bLinkUp = 0;
    int m_n3964State = -1;
    BYTE m_bAdvance = 0;
    BYTE m_bBlockPending = 0;
    BYTE m_bQueueBusy = 0;
    BYTE m_bResend = 0;
    int m_nMode = MODE_LINE;
    int m_nRecvPending = 0;
    int m_nPingInterval = 10;
    int m_nTicks = 0;
    int m_nQuietTicks = 0;
    int m_nRecvIn = 0;
    int m_nRecvOut = 0;
    int m_nIdleSec = 0;
    int m_nProtocol = PROT_PC;
    int m_nWords = 0;
    int m_nUploadPercent = 0;
    int m_nMultiTotal = 0;
    int m_nMultiDone = 0;
    BYTE m_byBcc = 0;
    int m_bDle = 0;
    BYTE m_bOpen = 0;
    int m_nCmdIn = 0;
    int m_nCmdOut = 0;
    BYTE m_bNewLine = 0;

    NPlat::ISerialPort* m_pPort = nullptr;
    IProtZntr* m_pZntr = nullptr;
    IProtWchn* m_pWchn = nullptr;
    IProtFrame* m_pFrame = nullptr;
    IProtApp* m_pApp = nullptr;
    IProtTerminal* m_pTerminal = nullptr;

    unsigned m_nSeq = 0;        // sequence counter, shared by queued commands and stored lines
    unsigned m_nLastQueued = 0; // number taken by the last queued command
    int m_nLastSlot = -1;       // its slot
    unsigned m_nEpoch = 0;      // generation of the queue, counted up by Reset
    unsigned m_nAnswered = 0;   // command lines answered
    unsigned m_nFaults = 0;     // line faults: missed deadlines, dropped lines, restarts of the unit
    int m_nTimeouts = 0;        // consecutive missed deadlines
    int m_nDiscCount = 0;       // disconnect countdown
    std::int64_t m_tDiscStart = 0;
    bool m_bInPump = false;
    bool m_bInReceive = false; // ReceiveLine works through a read: nothing more is taken meanwhile
    std::string m_deferred;    // bytes read meanwhile (a box's event loop): worked through after it
    bool m_bHandled = false;   // m_tHandled is set
    std::int64_t m_tHandled = 0;
    int m_nCurSlot = 0;
    std::vector<BYTE> m_sendBuf;
    int m_nBlockLeft = 0;
    int m_nBlockSent = 0;
    int m_nBlockTotal = 0;
    int m_nBlockEndIn = -1;
    int m_nLineEnds = 0;
    int m_n3964Waiting = 0;   // telegram length waiting for the partner's DLE
    int m_nHeldFor = PROT_PC; // the protocol a test window holds the line for
    unsigned m_nRestarts = 0; // restart banners seen
    std::string m_rawText;    // printable text of the raw line since its last line end
    // Line assembly: when the line began, bytes dropped beyond LINE_CHARS.
    std::int64_t m_tLineStart = 0;
    int m_nLineCut = 0;
    // Answers taken for the current slot. A slot answered fewer times than it was written may
    // still get the answer to its other write: that line comes before any answer to the next
    // slot and is taken as the late answer of its own line (the code and line kept here).
    int m_nAnswers = 0;
    bool m_bLateExpected = false;
    int m_nLateCode = 0;
    CString m_sLateLine;
    // The last command written that asks for a report, and when its report last spoke.
    CString m_sReportCmd;
    std::int64_t m_tReport = 0;
};

extern CProt_DP* g_pProt;
