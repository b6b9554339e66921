// The commissioning manager (kind 4): has the central unit scan the bus, compares the modules
// found with the project's modules, corrects the module table as the user decides, renumbers
// the markers, checks the links, writes a new signature and the project name, sends the 3964R
// data-word or MODBUS register table, uploads the link program and sends the protocol
// parameters; on request it then tests the ring bus from its other end. A state machine that
// does one step per call of Step; the commissioning dialog calls it every 100 ms. It talks to
// the unit only through the central-unit manager and polls its state and result words.
#pragma once

#include "framework/mr.h"
#include "link/prot_dp.h"
#include "link/zntr_card.h"
#include "platform/base/cstring.h"

#include <functional>
#include <vector>

class CDaoException;
class CZntrMngr;
struct CZntrMsg;

class CInbtMngr : public NMr::CMngr
{
  public:
    // Values of m_nInbtResult set by the manager (the dialog writes its own phases 300 to 340).
    enum EResult
    {
        eResIdle = 0,
        eResRunning = 1,
        eResDone = 2,
        eResFailed = 3,
        eResRingDone = 280,
    };
    // Steps the dialog sets.
    enum
    {
        eStepStart = 30,
        eStepWaitUser = 3,
        eStepLinkSymbols = 11,
        eStepLinkRecords = 14,
        eStepScan = 36,
        eStepScanEnd = 38,
        eStepScanDone = 39,
        eStepUnitAnswers = 22,
        eStepRingTest = 50,
        eStepTables = 180,
        eStepEnd = 200,
    };
    // Module check results.
    enum EChk
    {
        eChkNone = -1,
        eChkOk = 0,
        eChkWrongBus = 1,
        eChkNewSerial = 2,
        eChkNoBus = 3,
        eChkOtherType = 4,
        eChkNewMldr = 5,
        eChkInserted = 6,
    };
    // Actions on a module found.
    enum EAction
    {
        eActNone = -1,
        eActOk = 0,
        eActCreate = 1,
        eActReplace = 2,
        eActUpdate = 3,
        eActAuto = 4,
        eActSkip = 5,
    };

    // A module the scan found. A bus position the scan did not report holds an empty record.
    struct CMldrRec
    {
        int nBus = 0;
        CString sSerial;
        int nType = 0; // NMldr::ETyp, 0 when the type text names no type
        int nResult = 0;
        int nAction = 0;
        CString sTypeText; // the type as the unit wrote it, without its blanks
        // The project's module the check names: the one with this serial (found at another
        // position, without one, or of another type), or the one at this position that the
        // scan found nowhere (a new serial, inserted); its serial as stored and its type.
        CString sProjSnr;
        int nProjType = 0;
        int nProjBus = 0; // its bus position in the project
    };
    // The check of one module: the data of notification 5, value 3.
    struct CChkRec
    {
        int nBus = 0;
        int nResult = 0;
        int nAction = 0;
    };
    // A link that names an I/O symbol no module row has.
    struct CVrknIosCrRec
    {
        CString sVrkn;
        CString sIo;
        int nKind = 0; // 'A' an output of the link, 'C' an operand of its condition
        int nResult = 0;
        int nAction = 0;
    };
    // One row of a link the ordering could not place.
    struct CVrknRecCrRec
    {
        CString sVrkn;
        CString sInput;
        CString sOutput;
        int nResult = 0;
        int nAction = 0;
    };

    // Registers with the central-unit manager and the module manager (both must exist) and
    // opens the links' side.
    CInbtMngr();
    ~CInbtMngr() override;

    void SetKind() override;
    BOOL OnNewCard(int nId) override;
    // The central-unit manager's sent and received lines go on to the observer windows.
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;
    BOOL OnFillCtlg(CGrid* pGrid) override;
    BOOL OnTakeCard(int nId) override;
    BOOL OnCloseCard() override;
    BOOL OnDeleteCard() override;

    // Starts commissioning at step 30; refused (the current result returned) unless the
    // result is 0. Call Reset first.
    int Start();
    // Empties the found modules, clears the unit's current command, step and result 0.
    int Reset();
    // One step; returns m_nInbtResult. A call while a step runs (a box of it is open, and the
    // caller's timer goes on) does nothing: the run waits at its step until the box is closed.
    int Step(int nTickMs);
    int GetStep() const
    {
        return m_nInbtStep;
    }
    void SetStep(int nStep)
    {
        m_nInbtStep = nStep;
    }
    int GetResult() const
    {
        return m_nInbtResult;
    }
    void SetResult(int nResult)
    {
        m_nInbtResult = nResult;
    }
    // In step 3: the user confirmed the module changes; the update follows.
    int ConfirmMldrChanges();
    // The action for the module found at this bus position (1 to the highest found); an action
    // that Choices does not offer for it is not taken.
    void SetMldrAction(int nBus, int nAction);
    // Lets go of the unit's link processing that the scan switched off (through the owner of
    // the unit's state, CZntrMngr::Owed): the unit gets what the others need, the user's own
    // switch kept and the links held off while the unit's program does not fit the bus
    // (CZntrMngr::GetPrgStale), else on. Every way out calls it (the end of the main sequence,
    // a failure, Reset, the destructor). False when the links stay off that should run (the
    // link is down, the unit refused) or are held off: GetLinksNote says so and why; called
    // again, it follows them anew.
    bool RestoreLinks();
    // Follows the links let go of: 1 the unit holds them as they must be (or nothing is
    // followed), 0 on their way, -1 not as they should be (GetLinksNote says why).
    int LinksBack();
    const CString& GetLinksNote() const
    {
        return m_sLinksNote;
    }
    // The scan failed because it did not end in time (not because the line went).
    bool ScanTimedOut() const
    {
        return m_bScanTimedOut;
    }

    int GetFoundCount() const
    {
        return m_nFound;
    }
    const std::vector<CMldrRec>& GetFound() const
    {
        return m_found;
    }

    static CString GetChkText(int nCode);
    static int GetChkCode(const CString& sText);
    static CString GetActionText(int nCode);
    static int GetActionCode(const CString& sText);
    static CString GetIosChkText(int nCode);
    static int GetIosChkCode(const CString& sText);
    static CString GetIosActionText(int nCode);
    static int GetIosActionCode(const CString& sText);
    static CString GetRecChkText(int nCode);
    static int GetRecChkCode(const CString& sText);
    static CString GetRecActionText(int nCode);
    static int GetRecActionCode(const CString& sText);
    // The action a checked module gets unless the user chooses another.
    static int DefaultAction(const CMldrRec& rec);
    // The actions the user may choose for a checked module: "anlegen" and "auslassen" for a new
    // module, "ersetzen" too for a new serial, else only its default. A module of a type the
    // program does not know cannot be made: "auslassen" takes the place of "anlegen".
    static std::vector<int> Choices(const CMldrRec& rec);
    // Whether the update gives a module found at another position (or without one) the type
    // the unit reports with its new position.
    static bool TakesType(const CMldrRec& rec);

  private:
    // The sub-step result words.
    enum ESub
    {
        eSubScan,
        eSubCheck,
        eSubConfirm,
        eSubUpdate,
        eSubVdw,
        eSubRegNr,
        eSubMrkr,
        eSubIos,
        eSubIosFix,
        eSubIosUpdate,
        eSubRec,
        eSubRecFix,
        eSubRecUpdate,
        eSubVrknUpload,
        SUB_WORDS
    };

    void Log(const CString& sText);
    // A read or store the database refused: sWhat in the log, the database's own text in the
    // error log only.
    void LogDbError(const CString& sWhat, const CDaoException& e);
    void Fail();
    // Failure with its reason logged first.
    void Fail(const CString& sReason);
    int Ticks(int nMs) const;
    bool CountdownDone() const
    {
        return m_nCountdown == 0;
    }

    static CZntrMngr& Zntr();
    // The engine has the link up and its port is open: a line can go.
    static bool LinkUp();

    // One row of the table of steps: the step, its function, and whether it talks to the unit
    // (it then fails at once when the link is down). Step() checks that and dispatches.
    struct CStepRow
    {
        int nStep;
        void (CInbtMngr::*pStep)();
        bool bTalksToUnit;
    };
    static const CStepRow s_steps[];

    // The scan (30 to 39)
    void StepStart();
    void StepScanPrepare();
    void StepLinksOff();
    void StepIoStates();
    void StepIoStatesSent();
    void StartScan();
    void StepScanLines();
    void StepScanDone();
    // The modules (2 to 4), signature and project name (28, 29)
    void StepCheckMldr();
    void StepWaitUser();
    void StepUpdateMldr();
    void StepSignature();
    void StepProjectName();
    // The protocol table (5, 6, 62, 63)
    void StepTableRequest();
    void StepTableAnswer();
    void SendTable(bool bModbus);
    // Assigns the table (1:1 by bus position when none is assigned yet) and sends it; throws
    // for a database error.
    BOOL AssignAndSendTable(bool bModbus);
    // Waits for the protocol table's answer; true when the step is done.
    bool WaitTable(bool bModbus);
    // Markers and links (7, 10 to 14)
    void StepMarkers();
    void StepCheckSymbols();
    void StepLinksToMend();
    void StepLinksUpdate();
    void StepCheckRecords();
    // The link program (64, 16, 60, 61)
    void StepUploadPrepare();
    void StepUploadStart();
    void StepUploadAnswer();
    void StepUploadPause();
    void StartLinkUpload();
    // Why the logic links' upload did not start.
    CString UploadRefusal(bool bAtRest) const;
    // The protocol parameters (17 to 21)
    void StepProtocolStart();
    void StepProtocolParams();
    void ProtocolLine(int nStep);
    // Step 22: every line sent since the update, and the one that sets the link processing
    // back, answered by the unit before the main sequence ends as a success.
    void StepUnitAnswers();
    // Sends through send (true: the manager gave the line to the engine) and keeps the line
    // queued, which the unit must answer before commissioning ends; a line the engine did not
    // take ("pszWhat" in the log) counts as lost.
    void SendWatched(const char* pszWhat, const std::function<bool()>& send);
    // The links let go of stay off: the line cannot reach the unit, or it refused them.
    void LinksNotBack(bool bRefused);
    // The links stay off because the unit's program does not fit the bus.
    void LinksHeldOff();
    // The ring-bus test (50, 51, 53) and the end (200)
    void StepRingTestStart();
    void StepRingTest();
    void StepRingTestEnd();
    void StepEnd();
    void End();

    // Reads the scan's lines; 1 nothing new, 3 the scan ended.
    int ReadScan();
    void TakeScanRec(const CZntrMsg& rec);
    // A scan line that cannot be taken as it stands: logged, and the scan is not taken over.
    void ScanFault(const CString& sText);
    // Why the scan cannot be taken over (lines not read, a count the lines do not give, a
    // module at two positions); empty when it can.
    CString ScanRefusal() const;
    // The module check: 0 all match, 2 the user must decide, 3 only automatic corrections, 1
    // the project cannot be checked against the bus (logged why; nothing changed).
    int OnCheckMldrCard();
    // Logs each serial the scan reports that the project holds more than once (an older file:
    // "101" and "0000101"), naming those modules; true when there is one.
    bool LogProjectDuplicates();
    // The finding for the module the scan reported in rec: the project's module with that
    // serial wherever it is, else the module at its position (replaced only when the scan found
    // it nowhere); the project's module named goes into rec.
    int ChkMldr(CMldrRec& rec);
    // The log line of a module that differs from the project: what was found, what is done
    // unless the user chooses otherwise; so that on a long bus every row to decide is named.
    void LogFinding(const CMldrRec& rec);
    // Whether the scan reported the serial at any position (SameSnr).
    bool IsReported(const CString& sSerial) const;
    // Logs each project module on the bus that the scan found nowhere and that leaves the bus
    // (not replaced by the module found at its position); true when there is one.
    bool LogMissing();
    // The module update in one transaction: 0 done, 1 failed (nothing changed).
    int OnUpdateMldrCard();
    bool UpdateEntry(const CMldrRec& rec);
    // "Bus-Nr. 003: Melder 0000102 wurde nicht angelegt." and so on, by what the entry asks.
    static CString UpdateFailText(const CMldrRec& rec);
    // The same for the display module of row nRow of the display table whose assignment the
    // file refused (-1: none known).
    static CString DispqFailText(int nRow);
    bool MakeMldr(const CMldrRec& rec);
    // Takes the bus position from every module that the scan does not report there (beyond
    // its last position too, and where the module found is left out).
    bool ClearStalePositions();
    // The link checks: 0 nothing missing (ordered), 2 symbols missing (links left over), 1
    // the ordering refused a link (its text logged).
    int CheckVrknSymbols();
    int CheckVrknRecords();

    CInbtCard m_card;
    int m_nInbtStep = 0;
    int m_nInbtResult = eResRunning;
    int m_nSub[SUB_WORDS];
    int m_nFound = 0;
    int m_nScanTicks = 0;
    int m_nScanLines = 0;     // module lines the scan brought, read or not
    int m_nScanReported = -1; // the number of modules the scan's end line names, -1 none
    CString m_sScanEnd;       // the scan's end line
    std::vector<CString> m_scanFaults;
    std::vector<CMldrRec> m_found; // index = bus position - 1
    std::vector<CVrknIosCrRec> m_iosList;
    std::vector<CVrknRecCrRec> m_recList;

    int m_nTickMs = 100;
    int m_nCountdown = 0;
    int m_nToggle = 0;
    int m_nVrknTicks = 0;
    int m_nTableWait = 0; // ticks the protocol table waited for the transfers to rest
    int m_nStartWait = 0; // ticks the start waited for the transfers of the run before
    int m_nPauseTicks = 0;
    int m_nRingRecvIn = -1;
    // The two feature flags of the central-unit manager, saved in step 30 and restored at the
    // end (or when the manager goes without an end).
    bool m_bFlagsSaved = false;
    int m_bSavedStatusReg = 0;
    int m_bSavedSync = 0;
    // What the unit refused or left unanswered; the main sequence then ends as a failure.
    bool m_bTableSent = false;
    bool m_bTableAcked = false;
    bool m_bVrknSent = false;
    bool m_bUnitIncomplete = false;
    bool m_bRingNotCorrect = false;
    bool m_bOpenedVrkn = false;
    // Commissioning holds the unit's link processing off and has not let go yet; what it let
    // go of is followed until the unit holds it as it must.
    bool m_bLinksSwitched = false;
    bool m_bLinksAsked = false;
    bool m_bLinksTold = false; // the log said what becomes of them
    CString m_sLinksNote;
    // The lines sent since the update, to be answered before success.
    struct CWatchedLine
    {
        CString sLine;                // as sent, or the command that was not
        CProt_DP::CLineTicket ticket; // nSlot -1: never queued
    };
    std::vector<CWatchedLine> m_watched;
    int m_nAnswerTicks = 0;
    bool m_bScanTimedOut = false;
    bool m_bLinkDownTold = false; // the scan told that the unit does not answer
    bool m_bInStep = false;       // a step runs (a box of it may be open)
};

// The commissioning manager while the commissioning dialog is open.
extern CInbtMngr* g_pInbtMngr;
