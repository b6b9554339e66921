// The central-unit manager (kind 5): the one object through which the program talks to the
// central unit. It builds the command lines, keeps the connection state, the live state of the
// bus modules, the numbered request slots, the firmware version with its feature flags, the
// transfer state and result words and the transfer buffer, and reads the unit's answer lines.
// One manager per open project, g_pZntrMngr, on the user-interface thread. Commands queue
// their line through the protocol engine (g_pProt) and return at once; callers poll.
#pragma once

#include "framework/mr.h"
#include "link/prot_dp.h"
#include "link/prot_hooks.h"
#include "link/vrkn_hooks.h"
#include "link/zntr_card.h"
#include "link/zntr_edit_hooks.h"
#include "link/zntr_hooks.h"
#include "link/zntr_states.h"
#include "link/zntr_trf_hooks.h"
#include "link/zntr_wrtn.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"
#include "project/mldr_zntr.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZntrTrf;

// One line of the unit (or one line sent to it) read into an answer record.
struct CZntrMsg
{
    enum EKind
    {
        eEmpty = 0,
        eText = 1,
        eError = 4,
        eModule = 5,  // "NNN: serial.    type"
        eIoState = 6, // "I:xxxxxxxx O:xxxxxxxx"
        eSerial = 7,  // "SN serial ..." (an input or output changed)
        ePong = 8,
        eOk = 9,
        eOnOff = 10,
        ePing = 11,
        eMaint = 12,
        eRequest = 100, // "[n] ..."
    };

    int nKind = eEmpty;
    int nSubKind = 0;  // kind 100: 1 "io" answer, 2 "update" answer
    int nNumber = 0;   // kind 5 bus position, kind 7 module number, kind 100 module number
    CString sSerial;   // kinds 5 and 7
    CString sType;     // kind 5
    CString sLetter;   // kind 7
    int nIoNr = 0;     // kind 7
    int nValue = 0;    // kind 7
    DWORD nInputs = 0; // kind 6
    DWORD nOutputs = 0;
    int nReqNr = -1; // the number in brackets, -1 when there is none
    int nOnOff = 0;  // kind 10
    CString sText;
};

class CZntrMngr : public NMr::CMngr, public IProtZntr, public NMldr::IZntrTables, public IZntrEdit, public IZntrVrkn
{
  public:
    static constexpr int MLDR_SLOTS = 1000;
    static constexpr int REQ_SLOTS = 100;
    static constexpr int TRANSFER_BUF = 291048;
    static constexpr int TABLE_MAX = AREA_BYTES;   // tables to upload lie below
    static constexpr int STAGING_OFFSET = 256000;  // one 512-byte block with its CRC
    static constexpr int READBACK_OFFSET = 258048; // data read back from the unit
    static constexpr int READBACK_SIZE = TRANSFER_BUF - READBACK_OFFSET;

    // m_nCmd: the command in progress.
    enum ECmd
    {
        eCmdNone = 0,
        eCmdScanSteps = 1,
        eCmdScanRunning = 2,
        eCmdScanEnded = 3,
        eCmdVrknUpload = 4,
        eCmdWchnStarting = 7,
        eCmdWchnOn = 8,
        eCmdClear = 13,
    };
    // Indexes of the result words (-1 = none yet).
    enum EResult
    {
        eResScanStep,
        eResScan,
        eResVrkn,
        eResVdw,
        eResRegNr,
        eResWchnStart,
        eResReserved,
        eResWchnStop,
        RESULT_WORDS
    };
    enum EReqKind
    {
        eReqNone = 0,
        eReqReadOutput = 10,
        eReqSetOutput = 11,
        eReqReadInput = 12,
        eReqUpdate = 20,
        eReqIo = 21,
        eReqMaintGet = 30,
        eReqMaintSet = 31,
        eReqMaintClear = 32,
        eReqMldrIo = 33,
    };
    // m_nBusBuild
    enum
    {
        eBusStarted = 1,
        eBusReported = 4,
        eBusEnded = 8,
    };
    // Results of the request getters.
    enum
    {
        eReqOk = 0,
        eReqFailed = 1,
        eReqPending = 2,
        eReqBadArg = 3,
        eReqOther = 4,
    };
    // m_nTrfState at rest, and the values of the result words of the transfers.
    enum
    {
        eTrfIdle = 1,
    };
    enum eTrfResult
    {
        eTrfEnded = 1,
        eTrfRequested = 5,
        eTrfRunning = 22,
        eTrfRefused = 33,
        eTrfAcked = 99,
    };
    static constexpr BYTE PHASE_BUS_BUILD = 0x40; // bit of m_byPhase

    // The live state of one bus module as the central unit reports it.
    class CMldrSlot
    {
      public:
        void SetSerialNr(long nSerial);
        void SetSerial(const CString& sSerial);
        // The module type from a type text (0 when no type word is in it).
        void SetModuleType(const CString& sType);
        // The word from up to 8 hexadecimal digits; a text with other characters changes
        // nothing. Returns the word.
        DWORD SetInputsHex(const CString& sHex);
        DWORD SetOutputsHex(const CString& sHex);
        // Bits 1 to 32; other numbers do nothing (set) or give -1 (get).
        void SetInputBit(int n, BOOL bOn);
        void SetOutputBit(int n, BOOL bOn);
        int GetInputBit(int n) const;
        int GetOutputBit(int n) const;
        // The word from 4 bytes, least significant first.
        void SetInputsRaw(const BYTE* p);
        void SetOutputsRaw(const BYTE* p);

        CString m_sSerial;   // the unit's seven digits, or the module's serial as stored
        long m_nSerial = 0;  // NMldr::SnrNumber of it
        int m_nType = 0;     // NMldr::ETyp, 0 when the type text was not recognised
        int m_nNtfClass = 0; // BACnet notification class
        DWORD m_nInputs = 0; // bit n-1 = input n
        DWORD m_nOutputs = 0;
        BYTE m_bSupplyFail = 0; // the module's power supply failed
        BYTE m_bPresent = 0;    // reported on the bus
        BYTE m_bChanged = 0;    // a word changed; readers clear it
        BYTE m_bAnswered = 0;   // its I/O answer was taken
        // When the unit last reported a change of each input and output (the manager's count of
        // lines sent and taken, 0 never): an answer made before it is older than that bit.
        std::uint32_t m_nInReported[32] = {};
        std::uint32_t m_nOutReported[32] = {};
    };

    // One numbered request; the number is echoed by the answer.
    struct CReqSlot
    {
        int nKind = eReqNone;
        int nNumber = -1; // -1 unused or answered, -2 answered under another number
        int nArg1 = 0;
        int nArg2 = 0;
        BYTE bError = 0;
        BYTE bValid = 0;
        BYTE bLost = 0;           // its line never reached the unit (refused, or dropped with the link)
        std::uint32_t nOrder = 0; // the manager's count of lines when it was queued
    };

    CZntrMngr();
    ~CZntrMngr() override;

    void SetKind() override;
    BOOL OnNewCard(int nId) override;

    // The application and the windows that show the state; nullptr: none.
    void SetHost(IZntrHost* pHost)
    {
        m_pHost = pHost;
    }
    // The main view for the transfers (nullptr: none), and the module data (nullptr: the open
    // project's module manager, g_pMldrMngr).
    void SetMldrData(IZntrMldrData* pData)
    {
        m_pMldrData = pData;
    }
    void SetView(IZntrView* pView)
    {
        m_pView = pView;
    }

    // --- transfers, connection information, data synchronisation ---
    // One step of the transfer state machine (and of a running synchronisation), after what
    // the program owes the unit was sent, then what the unit refused told the user; the main
    // view calls it every 200 ms right after the engine's Pump.
    void OnTimer();
    // The owner of what the program has set in the unit (the maintenance login, a run's
    // outputs and markings, the simulation window's points and modes).
    IZntrOwed& Owed()
    {
        return m_wrtn.Owed();
    }
    const IZntrOwed& Owed() const
    {
        return m_wrtn.Owed();
    }
    // Compiles the link program (the one installed with SetZntrVrknPrg) and starts its upload:
    // -1 started or nothing to send, 1 not connected or refused.
    int SendVrkn() override;
    int BuildVrknPrg(std::vector<CZntrPrgInstr>& prg);
    // Reads the last I/O states back from the unit (when it is connected); refused with a
    // box while another transfer runs.
    void StartIoDownload();
    // No transfer runs: the state machine is idle, polls, or has a job waiting that starts
    // again by itself when it is put off.
    bool IsTrfAtRest() const;
    // One pass of the connection information (version, identity, signature, later the status
    // register and the serial number).
    void ReadZntrInfo();
    void DataSync();

    // --- connection ---
    // Roles of the login ("supervisor", "maintenance").
    static constexpr int ROLE_SUPERVISOR = 1;
    static constexpr int ROLE_MAINTENANCE = 4;
    int ChkConnect() override;
    int DisConnect();
    // The PC connection ends on the program's side (no line): what the unit keeps set goes to
    // the user log.
    int OnQuit();
    int ResetCmd() override;
    int GetFwVersion() const override
    {
        return m_nFwVersion;
    }
    CString GetFwVersionText() const
    {
        return m_sFwVersion;
    }
    int GetLastReqSlot() const
    {
        return m_nLastReq;
    }
    void SetMldrCount(int nCount);

    // --- command lines (bNotify: the line also goes to the listeners, code 3, value 10) ---
    int SendProtocol(int nProtocol, bool bNotify) override;
    int Send3964rPara(int nBlock, int nExtBlock, int nErrBlock, bool bNotify) override;
    int SendModbusPara(int nSlave, int nRegOffset, bool bNotify) override;
    int SendClear();
    int ReadIo(int nBus, bool bNotify);
    int ReadMaintenance(int nGroup, bool bNotify);
    int ReadMldrIo(int nBus, bool bNotify);
    int ReadOutput(int nBus, int nOutput, bool bNotify);
    int ReadInput(int nBus, int nInput, bool bNotify);
    int SendUpdate(int nBus, bool bNotify);
    int ReadSignature() override;
    int WriteSignature(const CString& sText, bool bNotify);
    int EndInbt(bool bNotify);
    int StartBusBuild(BOOL bFromB, bool bNotify);
    int SendReset();
    int SendBuild();
    // "stop" (commissioning, before the scan); notified.
    int SendStop();
    // "bacnet " and the command ("refreshnew", "clearalarm"); not notified.
    int SendBacnetCmd(const char* pszCmd);

    // --- the tables of the module manager: the upload is requested (0), or refused (1) while
    // the link is down or another transfer runs (a box tells the latter) ---
    int SendVdwTable() override;
    int SendRegNrTable() override;

    // --- the module slots as the module manager fills and reads them ---
    void SetSlotModule(int nBus, const CString& strSnr, const CString& strTyp, int nNtfClass) override;
    CString GetSlotSerial(int nBus) const override;
    DWORD GetSlotInputs(int nBus) const override;
    DWORD GetSlotOutputs(int nBus) const override;
    void SetSlotWords(int nBus, DWORD nInputs, DWORD nOutputs) override;

    // --- answers to request slots ---
    int GetMaintResult(int nSlot, int nGroup) const;
    int GetMaintGetResult(int nSlot, int nGroup, int& nValue, BOOL& bFlag) const;
    int GetMldrIoResult(int nSlot, int nBus, DWORD& nInputs, DWORD& nOutputs) const;
    // The request failed because its line never reached the unit, not by the unit's answer.
    bool IsReqLost(int nSlot) const;

    // --- scan and monitoring ---
    int ScanStep(int nStep);
    // Reads the lines the scan has brought up to the next module line (2, into rec) or the end
    // line (0, its text in rec.sText); 1 when neither came.
    int ReadScanResult(CZntrMsg& rec);
    int StartWchn();
    int StopWchn();
    void ResetMldrStates();

    // --- answer lines ---
    static void MsgToRec(const CString& sLine, CZntrMsg& rec);
    void OnFoundModule(const CString& sLine) override;
    void OnFoundIOMsg(const CString& sLine) override;
    // The answer to "maintenance get" for the request slot the engine found for it.
    int OnFoundMaintFlag(int nSlot, const CZntrMsg& rec, const CString& sLine);
    static bool IsValidBus(int nBus)
    {
        return nBus >= 1 && nBus <= MLDR_SLOTS;
    }

    // --- what the editors ask: the table area, the unit, the live state of a module ---
    DWORD GetPending(ETable eTable) const override;
    void QueueTable(ETable eTable, const std::vector<BYTE>& table, bool bClear) override;
    void DropTable(ETable eTable) override;
    bool IsConnected() const override;
    bool HasFwBacnet() const override;
    bool HasFwDispq() const override;
    bool IsSupplyFailed(int nBus) const override;
    void ForgetAnswer(int nBus) override;

    // --- what the protocol engine asks (and the editors: a transfer runs) ---
    bool IsTransfer() const override
    {
        return m_bTransfer != 0;
    }
    bool HasFwStatusReg() const override
    {
        return m_bFwStatusReg != 0;
    }
    bool HasFwFastBlock() const override
    {
        return m_bFwFastBlock != 0;
    }
    int GetPollCountdown() const override
    {
        return m_nPollCountdown;
    }
    void SetPollCountdown(int nTicks) override
    {
        m_nPollCountdown = nTicks;
    }
    bool IsTablePending() const override
    {
        return m_nPendIoIds != 0 || m_nPendDisplay != 0 || m_nPendBacnet != 0;
    }
    bool IsSyncRequested() const override
    {
        return m_bSyncRequest != 0;
    }
    void OnZntrRestart() override;
    void SetUnitProject(const CString& sName) override
    {
        m_sUnitProject = sName;
    }
    void SetProjectName(const CString& sOpenProject, bool bNotify) override;
    void SetUnitSerial(const CString& sSerial) override
    {
        m_sUnitSerial = sSerial;
    }
    void OnRequestAnswer(const CString& sLine, const CString& sCmdLine) override;
    bool TakeAnswer(int nReqCode, const CString& sCmdLine, const CString& sLine) override;
    bool IsReportOf(const CString& sCmdLine, const CString& sLine) const override;
    void OnCmdDone(int nReqCode) override;
    void OnLinkLost() override;
    void OnDisconnecting(bool bPutBack) override;
    // What the owner of the unit's state cannot set: a warning box, the user log, the status.
    void TellUser(const CString& strText);

    // --- the state, read (and where others change it, set) by the transfers, the link
    // supervision, commissioning, monitoring, the application and the views (zntr_state.cpp) ---
    // The command in progress (ECmd) and the result words (EResult, -1 none yet).
    int GetCmd() const;
    void SetCmd(int nCmd);
    int GetResult(int nWord) const;
    void SetResult(int nWord, int nValue);
    // The live module slot at a bus position (1 to MLDR_SLOTS), nullptr for any other.
    CMldrSlot* GetMldr(int nBus);
    const CMldrSlot* GetMldr(int nBus) const;
    // The numbered request slot n (0 to REQ_SLOTS - 1), and the number given last.
    const CReqSlot& GetReq(int n) const;
    void SetReq(int n, const CReqSlot& req);
    void SetLastReqSlot(int n);
    // The unit's firmware features, derived from its version when "version" is answered.
    void SetFwVersion(int nVersion);
    int GetFwPc() const;
    void SetFwPc(int bOn);
    int GetFwDispq() const;
    void SetFwDispq(int bOn);
    int GetFwBacnet() const;
    void SetFwBacnet(int bOn);
    int GetFwVerify() const;
    int GetFwSync() const;
    void SetFwSync(int bOn);
    int GetFwStatusReg() const;
    void SetFwStatusReg(int bOn);
    int GetFwFastBlock() const;
    int GetFwBacnetList() const;
    void SetFwBacnetList(int bOn);
    int GetFwMaintGroups() const;
    int GetFwUpblock() const;
    // Has "version" answered into the manager's firmware number; false when not queued.
    bool AskFwVersion();
    // The main view's phase of the connection (1 starting, 2, 4 polling; PHASE_BUS_BUILD while
    // the bus builds).
    BYTE GetPhase() const;
    void SetPhase(BYTE byPhase);
    // What waits to be sent: the BACnet/IP parameters, the flap run time and verify setting,
    // the tables in the transfer buffer (their lengths in bytes).
    int GetPendBacnetIp() const;
    void SetPendBacnetIp(int bPending);
    int GetPendParams() const;
    void SetPendParams(int bPending);
    DWORD GetPendDescr() const;
    void SetPendDescr(DWORD nBytes);
    DWORD GetPendIoIds() const;
    void SetPendIoIds(DWORD nBytes);
    DWORD GetPendDisplay() const;
    void SetPendDisplay(DWORD nBytes);
    DWORD GetPendBacnet() const;
    void SetPendBacnet(DWORD nBytes);
    // The unit answered in this connection.
    int GetConnected() const;
    void SetConnected(int bConnected);
    // The connection information: its step (0, 1, 3), the idle ticks before the next pass, what
    // came (2 version, 4 signature, 8 external-access state), a version seen since the view asked.
    BYTE GetInfoStep() const;
    void SetInfoStep(BYTE byStep);
    int GetInfoWait() const;
    void SetInfoWait(int nTicks);
    int GetAnswerBits() const;
    void SetAnswerBits(int nBits);
    int GetVersionSeen() const;
    void SetVersionSeen(int bSeen);
    // The unit's link program addresses the bus as it was before a module update that is stored,
    // and the unit has not acknowledged a program since (that ends it): nothing switches its link
    // processing on meanwhile, neither commissioning's way back, the end of an upload nor the
    // data synchronisation, nor the owner's put-back. Commissioning sets it once the update is
    // stored. It is kept for the project file in the registry values, so that a manager made for
    // the project later (a new start of the program, a project opened again) has it. When the
    // registry values refuse a hold that is set, it is kept for this program run only; when they
    // keep a hold that ended, the next start has it. Either way the user is told (a box, the user
    // log, the listeners' log: code 2, value 1) and SetPrgStale returns false.
    bool GetPrgStale() const;
    bool SetPrgStale(bool bStale);
    // The project file copied under a new name has the hold of the file it was copied from; a
    // deleted project file's hold goes. CopyPrgStale: false as SetPrgStale.
    static bool CopyPrgStale(const CString& strFrom, const CString& strTo);
    static void ForgetPrgStale(const CString& strPath);
    // What the user is told when the hold cannot be kept beyond this program run, and when its
    // end cannot be.
    static CString PrgStaleUnkeptNote();
    static CString PrgStaleEndUnkeptNote();
    // What the user is told while it holds: the links stay off, why, and what to do.
    static CString PrgStaleNote(bool bLinkUp);
    // A transfer runs: the engine refuses the command words meanwhile.
    int GetTransfer() const;
    void SetTransfer(int bTransfer);
    // The unit restarted and asks for the data synchronisation; its state (0 none, 1 start ...
    // 200 end) and the steps of its I/O states, tables and links.
    int GetSyncRequest() const;
    void SetSyncRequest(int bRequest);
    int GetSyncState() const;
    void SetSyncState(int nState);
    int GetSyncIoStep() const;
    int GetSyncTableStep() const;
    int GetSyncLinkStep() const;
    // What the unit said of itself: its signature, user, project name (and the one before the
    // last comparison), serial number; whether the names are equal, the unit's "UNKNOWN".
    const CString& GetSignature() const;
    const CString& GetWhoami() const;
    const CString& GetUnitProject() const;
    const CString& GetPrevUnitProject() const;
    const CString& GetUnitSerial() const;
    int GetNamesEqual() const;
    int GetUnitUnknown() const;
    // The count the scan reported to "scan reset".
    int GetScanCount() const;
    // The transfer state machine's state (zntr_states.h) and the result words of the link
    // program, the protocol tables and the I/O states (eTrfResult); acknowledged by the unit.
    int GetTrfState() const;
    void SetTrfState(int nState);
    int GetTrfResult() const;
    int GetRegNrResult() const;
    void SetRegNrResult(int nResult);
    int GetVdwResult() const;
    void SetVdwResult(int nResult);
    int GetIoStateResult() const;
    void SetIoStateResult(int nResult);
    int GetTrfAcked() const;
    void SetTrfAcked(int bAcked);
    // Starts the upload of the last I/O states (the result word back at eTrfEnded).
    void StartIoUpload();
    // The bus build (eBusStarted, eBusReported, eBusEnded).
    int GetBusBuild() const;
    void SetBusBuild(int nBuild);
    // Monitoring is switched on again when the link program's upload ends.
    int GetRestoreWchn() const override;
    void SetRestoreWchn(int bRestore) override;
    bool IsVrknUploadRunning() const override;
    // Rounds of the monitoring poll over every module since the states were reset.
    int GetPollPasses() const;
    void SetPollPasses(int nPasses);
    // The unit asks for a restart (new IP address) or an acknowledged bus fault.
    int GetResetFlag() const;
    void SetResetFlag(int bFlag);
    int GetBuildFlag() const;
    void SetBuildFlag(int bFlag);
    // The transfer buffer (TRANSFER_BUF bytes): the tables to upload from byte 0, the staging
    // of a 512-byte block, the data read back.
    std::vector<BYTE>& GetTransferBuf();
    const std::vector<BYTE>& GetTransferBuf() const;
    int GetMldrCount() const;
    // The link program compiled for the last upload.
    const std::vector<CZntrPrgInstr>& GetVrknPrg() const;
    // The step bits of the transfers (0x0001 clock set, 0x1000 once per connection).
    int GetZntrSteps() const;
    void SetZntrSteps(int nSteps);
    // What the read-back lines brought: the highest byte written + 1, the "[ CRC]" line's value.
    int GetReadBackLen() const;
    int GetReadBackCrc() const;
    // Set by the openers of a maintenance run: the next step has the module states read anew.
    BYTE GetStateQuery() const;
    void SetStateQuery(BYTE cQuery);

  private:
    friend class CZntrTrf;
    friend class CZntrWrtn;

    // The lines that change the unit's state: only the owner of that state sends them (through
    // CZntrWrtn), so that it knows what the unit holds. SetMaintenance: group 0 "maintenance
    // on/off", 1 to 1000 a module's marking; the request number, 0 for another group.
    int SetOutput(int nBus, int nOutput, int nValue, bool bNotify);
    int SetInput(int nBus, int nInput, int nValue, bool bNotify);
    int SendLoglevel(int nLevel, bool bNotify);
    int SendPause(int nSeconds, bool bNotify);
    int SendManual(BOOL bFlag, bool bNotify);
    int SendSimulation(int nValue);
    int SendExternalClear(bool bNotify);
    int SendExternal(int nA, int nB, bool bNotify);
    int SendExternalTimeout(int nSeconds, bool bNotify);
    int SendLogout(bool bNotify);
    // "login <role> dp" (a role other than maintenance logs in as supervisor): 1 while the unit is
    // connected, -1 otherwise.
    int LogIn(int nRole);
    int SetMaintenance(int nGroup, int nValue, bool bNotify);
    int ClearMaintenance(bool bNotify);
    // The manager's own lines and its transfers': none changes the unit's state.
    int SendText(const CString& sLine, bool bNotify);
    // What the unit keeps set when the PC connection ends, to the user log.
    void NoteWhatStays();

    // The pending length of a table of the area.
    static DWORD CZntrMngr::*PendingOf(ETable eTable);

    CProt_DP* Prot() const;
    void StatusReport(const char* pszText) const;
    // The hold as the registry values keep it for the open project file (false without one).
    static bool ReadPrgStale();
    static void TellPrgStaleUnkept(const CString& sNote);
    // The box that refuses a transfer while another one runs; pszWhat asks for a later try.
    static void BusyBox(const char* pszWhat);
    // Requests the upload of a protocol table (its result word, the transfer's result and the
    // state it starts in): 0, or 1 when refused.
    int RequestTable(int nResultWord, int& nTrfResult, int nStartState, const char* pszLog);
    // Queues the line with the request code (after telling the listeners when bNotify);
    // false when the engine refused it.
    bool Queue(int nReqCode, const CString& sLine, bool bNotify);
    // The line as an answer record to the listeners: code nCode, value 10.
    void NotifyLine(int nCode, const CString& sLine);
    int NewReqSlot();
    // Fills the request slot n and queues "[n] " and the command; a line the engine refuses
    // leaves the request answered with an error.
    void SendRequest(int n, int nKind, int nArg1, int nArg2, const CString& sCmd, bool bNotify);
    // The state of the request in slot n (eReqOk ... eReqOther), asked as one of this kind
    // whose argument holds nArg.
    int ReqState(int nSlot, int nKind, int CReqSlot::*pArg, int nArg) const;
    // "[n] output m o" or "[n] input m i".
    int ReadPoint(int nKind, const char* pszWord, int nBus, int nIo, bool bNotify);
    // A request whose line the engine refused or dropped: answered with an error.
    void DropReqSlot(int nSlot);
    // The request slot an answer names (its number, or without one the request whose line
    // is being answered), or 0.
    int AnswerSlot(const CZntrMsg& rec, const CString& sLine, const CString& sCmdLine) const;

    void OnModuleLine(const CString& sLine);
    void OnBusTexts(const CString& sLine);
    void OnSupplyLine(const CString& sLine);
    void OnStatusRecord(const CString& sLine);
    void OnReadBack(const CString& sLine);
    void OnIoAnswer(const CString& sLine);
    void OnIoChange(const CString& sLine);
    // Present flags from "modules" and the two segments.
    void MarkPresent();
    CProt_DP::CBusState& BusState();
    // The module manager writes the states of the slot into the project.
    void WriteProjectStates(int nBus);
    // A line from a damaged or foreign unit goes to the communication log only.
    void Ignored(const char* pszWhat, const CString& sLine) const;

    int m_nCmd = eCmdNone;
    int m_nSavedCmd = eCmdNone;
    int m_nResult[RESULT_WORDS];
    std::vector<CMldrSlot> m_mldr; // bus position n is entry n - 1
    CReqSlot m_req[REQ_SLOTS];
    CZntrCard m_card;
    int m_bFwPc = 0;
    BYTE m_byPhase = 0;
    int m_bFwDispq = 0;
    int m_bFwBacnet = 0;
    int m_bFwVerify = 0;
    int m_bFwSync = 0;
    int m_bFwStatusReg = 0;
    int m_bFwFastBlock = 0;
    int m_bFwBacnetList = 0;
    int m_bFwMaintGroups = 0;
    int m_bFwUpblock = 0;
    int m_bPendBacnetIp = 0;
    int m_bPendParams = 0;
    DWORD m_nPendDescr = 0;
    DWORD m_nPendIoIds = 0;
    DWORD m_nPendDisplay = 0;
    DWORD m_nPendBacnet = 0;
    int m_bConnected = 0;
    BYTE m_byInfoStep = 0;
    int m_nInfoWait = 0;
    int m_bVersionSeen = 0;
    int m_bManual = 0;
    bool m_bPrgStale = false; // read for the open project file when the manager is made
    int m_bTransfer = 0;
    int m_bSyncRequest = 0;
    CString m_sSignature;
    CString m_sWhoami;
    CString m_sUnitProject;
    CString m_sPrevUnitProject;
    CString m_sUnitSerial;
    int m_nScanCount = 0;
    int m_nLogLevel = 0;
    int m_nTrfState = eTrfIdle;
    int m_nTrfResult = eTrfEnded;
    int m_nRegNrResult = eTrfEnded;
    int m_nVdwResult = eTrfEnded;
    int m_nBusBuild = 0;
    int m_bRestoreWchn = 0;
    int m_nAnswerBits = 0; // 2 version, 4 signature, 8 external-access state taken
    int m_nPollPasses = 0;
    int m_bTrfAcked = 0;
    int m_bNamesEqual = 0;
    int m_bUnitUnknown = 0;
    int m_nSyncState = 0;
    int m_nSyncIoStep = 0;
    int m_nSyncTableStep = 0;
    int m_nSyncLinkStep = 0;
    int m_nIoStateResult = eTrfEnded;
    int m_bResetFlag = 0;
    int m_bBuildFlag = 0;
    DWORD m_nLastIp = 0;
    DWORD m_nLastMask = 0;
    DWORD m_nLastGw = 0;
    int m_nPollCountdown = 50;
    std::vector<BYTE> g_TransferBuf; // TRANSFER_BUF bytes
    int m_nRole = 0;
    CString m_sFwVersion;
    int m_nFwVersion = 0;
    int m_nLastReq = 0;
    int m_nMldrCount = 1;
    std::vector<CZntrPrgInstr> m_vrknPrg;

    BYTE m_cStateQuery = 0;
    // Beside the manager: the step bits of the transfers (0x0001 clock set, 0x1000 once per
    // connection), the monitoring poll's cursor, what the read-back lines brought (highest
    // byte written + 1, the check value of the "[ CRC]" line), and the main view's repaint
    // request (set whenever an answer completes).
    int m_nZntrSteps = 0;
    int m_nPollCursor = 0;
    int m_nReadBackLen = 0;
    int m_nReadBackCrc = 0;
    int m_bRepaint = 0;

    IZntrHost* m_pHost = nullptr;
    IZntrMldrData* m_pMldrData = nullptr;
    IZntrView* m_pView = nullptr;
    std::unique_ptr<CZntrTrf> m_pTrf;
    CZntrWrtn m_wrtn{*this};         // the maintenance's side, installed while the manager lives
    CZntrMsg m_msg;                  // the answer record of the scan and the notifications
    int m_nScanCursor = -1;          // into the engine's ring of received lines
    int m_nPrevBus = 0;              // bus position of the previous module line
    std::int64_t m_tPrevBus = -1000; // when the previous module line or bus build start came
    CString m_sAnswerLine;           // the line taken as answer to "signature" or "whoami"
    // Requests queued and change reports taken, counted: the order the unit made them in.
    std::uint32_t m_nOrder = 0;
    unsigned m_nRestarts = 0; // restart banners of the unit seen
};

extern CZntrMngr* g_pZntrMngr;
