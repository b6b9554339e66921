// The run manager (kind 11): the maintenance runs in "Wartung" with their test positions in
// "Wartungspos": lists for grids, loading, storing head and positions in one transaction,
// deleting, unique names, positions built from maintenance groups, and the runs that start by
// themselves; and the run engine, which drives one run's dampers one timer tick at a time.
#pragma once

#include "framework/mr.h"
#include "link/wrtn_hooks.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_grp_card.h"
#include "maintenance/wrtn_grp_vk_prg.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

// The run engine's state.
enum EWrtnRunState
{
    eWrtnIdle = 0,
    eWrtnStart = 1,
    eWrtnRun = 2,
    eWrtnAbort = 3,
    eWrtnEnd = 4,
};

// The engine's notifications (kind 11). The record's value tells what its data points to:
// eWrtnNtfEntry a CWrtnMngr::CActive, eWrtnNtfCard the run card (CWrtnCard), eWrtnNtfText a
// message text (CString) to show the user.
enum EWrtnNotify
{
    eWrtnNtfPos = 1,         // a position entered or stayed in a preparation, condition, delay or
                             // marking state, or its group programs could not be built
    eWrtnNtfOutputSet = 5,   // the output was switched to the opposite of its initial value
    eWrtnNtfLz1Started = 6,  // run time 1 started
    eWrtnNtfLz1Wait = 7,     // run time 1: no end switch changed on this tick
    eWrtnNtfLz1First = 8,    // run time 1: first end switch
    eWrtnNtfLz1Second = 9,   // run time 1: second end switch
    eWrtnNtfLz2Started = 10, // run time 2 started
    eWrtnNtfLz2Wait = 11,    // run time 2: no end switch changed on this tick
    eWrtnNtfLz2First = 12,   // run time 2: first end switch
    eWrtnNtfLz2Second = 13,  // run time 2: second end switch
    eWrtnNtfDone = 14,       // entry: a position finished or was aborted; card: the run ended
    eWrtnNtfPrepared = 15,   // card: the positions were prepared
    eWrtnNtfLoginError = 98, // text: the login to the central unit failed
    eWrtnNtfRunError = 99,   // text: a failure that ends the run
};
enum EWrtnNotifyValue
{
    eWrtnNtfText = 1,
    eWrtnNtfEntry = 11,
    eWrtnNtfCard = 12,
};

// A run that starts by itself, as the scheduler keeps it: its state there, its due date, its id.
struct CWrtnAutoRun
{
    int nState = 0;
    NLib::CDateTime date;
    int nRunId = 0;
};
// The scheduler's table by due date in seconds, earliest first; runs due in the same second are
// all kept, in the order of their ids.
using CWrtnAutoRunTable = std::multimap<std::int64_t, CWrtnAutoRun>;

class CDaoException;

class CWrtnMngr : public NMr::CMngr
{
  public:
    // A change of a damper's end switches as the engine saw it: the module's input word and when.
    struct CSeen
    {
        DWORD nInputs = 0;
        std::int64_t nMs = 0; // the program's millisecond clock
        NLib::CDateTime t;
        unsigned nFaults = 0; // the unit's line faults counted by then
        bool bLinkUp = true;
    };
    // One damper under test: an entry of the engine's window.
    struct CActive
    {
        int nIndex = 0;                  // the position's index in the run card
        CWrtnCard::CPos* pPos = nullptr; // that position (the engine's card owns it)
        int nDelayLeft = 0;              // seconds of the group's start delay still to wait
        bool bMarked = false;            // this position may have marked its module for maintenance
        bool bSwitched = false;          // the output may stand away from its initial value: from the
                                         // command that switched it until run time 2 saw the damper back
        NLib::CDateTime tAsked;          // when the marking was sent
        std::int64_t nCmdMs = 0;         // when the output command of the run time being measured went
        CWrtnLine cmdLine;               // that command's line
        bool bCmdWritten = false;        // it has gone out on the line: the run time counts from then
        unsigned nCmdFaults = 0;         // the line faults counted when it went out
        bool bLinkWait = false;          // the damper waits for the link to switch its output
        int nIoRequest = 0;              // the read of the module's words its switch waits for
        NLib::CDateTime tIoAsked;        // when it was first asked
        DWORD nSeen = 0;                 // the end switches as last seen
        std::vector<CSeen> seen;         // their changes seen since the damper was last served
    };
    // How long the end of a run keeps trying to put the plant back while the unit does not
    // confirm it (the link is down); the owner of what the run set (IZntrOwed) goes on after it.
    static constexpr int PUT_BACK_WAIT_SECONDS = 60;
    // How long the start of a run waits for the unit to confirm its maintenance login (and
    // what an earlier run owes it), sending the login again when the link returns.
    static constexpr int LOGIN_WAIT_SECONDS = 60;

    // Works on the database of g_pDbManager.
    CWrtnMngr();
    ~CWrtnMngr() override;

    void SetKind() override;
    // Clears the current card and gives it the id.
    BOOL OnNewCard(int nId) override;
    // Ignores the record. TRUE.
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;
    // Loads the run with its positions (by group, then damper) into the current card; each
    // position shows the group its damper belongs to now. FALSE for id 0, a missing run or a
    // database error.
    BOOL OnTakeCard(int nId) override;
    BOOL OnCloseCard() override;
    // Deletes the current run with its positions in one transaction; FALSE when the current
    // card has no id. A database error rolls back and reaches the caller.
    BOOL OnDeleteCard() override;

    // The runs into a grid, by date: mode 1 those that can be executed (status 0 or 3) with
    // GUI-IDs 1 name, 2 date, 3 status text, 4 next date or "Nein"; any other mode the executed
    // ones (protocols), GUI-IDs 1 to 3. Row data the id. TRUE; FALSE without a grid or access.
    BOOL FillGrid(CGrid* pGrid, int nMode);
    // The id of a run without a name.
    BOOL FindBlankRow(int* pnId);
    // Stores the card (or, without one, the current card) as the current run: head and
    // positions in one transaction. FALSE for a card of another run, without an id, or when a
    // write fails (nothing is changed then, the current card is as it was).
    BOOL OnModifyCard(const CWrtnCard* pCard);
    // Stores the card (or the current card) as a new run; *pnId its id. FALSE while the current
    // card has an id, or when a write fails (nothing is changed then).
    BOOL OnMakeCard(const CWrtnCard* pCard, int* pnId);
    // A copy of the current card, with its name.
    BOOL GetCard(CWrtnCard* pCard);
    // 3 when the card's status forbids a change (neither 0 nor 3), else 2 for an empty name,
    // else 1 when another stored run has the name, else 0.
    int IsNameUsed(const CWrtnCard& card);
    // A name no stored run has: the name itself, else name + "_001", "_002", ... "_999".
    void MakeUniqueName(CString& strName);

    // The writers, on the current card; each a database error gives FALSE. SaveHead adds the
    // row of a new run (the card gets its id) or writes the stored one; AddPos adds or writes
    // position nIndex (a new one gets an id and the run's id); UpdatePos writes a stored
    // position alone; SaveAll writes head and positions in one transaction, deleting the
    // stored positions the card no longer has, and rolls everything back when one write fails.
    BOOL SaveHead();
    BOOL AddPos(int nIndex);
    BOOL UpdatePos(int nIndex);
    BOOL SaveAll();

    // Appends to the card one position per motorised damper of each group, group after group
    // and by damper within a group; selected for test unless the card is a single test.
    // TRUE; a group without dampers adds none.
    BOOL BuildPosList(CWrtnCard& card, const std::vector<CWrtnGrpCard>& groups);
    // The runs marked for automatic start with status 0 or 3 into the table; their number.
    static int LoadAutoStartRuns(CWrtnAutoRunTable& table);

    // --- the run engine (the run dialog's timer steps it once a second; the central unit is
    // reached through IZntrWrtn, link/wrtn_hooks.h) ---
    // Takes a copy of the card as the current run (dated now, for the user the card names) and
    // starts it; refused (false) unless the engine is idle and the simulation window holds
    // nothing in the unit.
    bool Start(const CWrtnCard& card);
    // The simulation window has set something in the unit (a point, simulation mode, external
    // access, the unit's links off) and not let go of it: no run starts (a due run waits).
    static bool SimulationHoldsUnit();
    // The next Step aborts the run: dampers back to their initial values, run stored as aborted.
    void RequestAbort();
    // "[n] maintenance clear", every marking off, as "Sto&p" asks once its countdown is over;
    // only while the run is logged in for maintenance (its logout may have gone meanwhile).
    void ClearMarkings();
    // The window that steps the run closes: the run is aborted and ends within CLOSE_WAIT_MS
    // with the unit's answers let in (at once while the link is down); what the unit has not
    // confirmed back by then is reported, and the owner of what the run set goes on with it.
    void Close();
    static constexpr int CLOSE_WAIT_MS = 3000;
    // The link to the unit is down: the dampers that must switch wait for it.
    bool IsLinkDown() const
    {
        return !GetZntrWrtn().IsLinkUp();
    }
    // The last run's results could not be stored: the run card holds them (GetRunCard), and
    // GetStoreError says why.
    bool IsResultUnsaved() const
    {
        return m_bPosUnsaved;
    }
    // The last run left dampers untested because the link to the unit was lost ("Verbindung
    // unterbrochen"): it stays due, to be tried again while the link is up.
    bool MetADeadLink() const;
    // What the last run could not put back (outputs still switched, modules still marked, the
    // maintenance login), in words; empty when the plant is as the run found it. The owner of
    // what the run set goes on putting it back.
    const CString& GetNotPutBack() const
    {
        return m_strNotPutBack;
    }
    // One tick; the new run state. The caller steps until it is eWrtnIdle again.
    int Step();
    int GetRunState() const
    {
        return m_nRunState;
    }
    // Why the last store of a run failed (SaveAll, SaveHead), in words for the user.
    const CString& GetStoreError() const
    {
        return m_strStoreError;
    }
    // What the last state operation left: 0 go on, 2 nothing (more) to test, 3 failure.
    int GetStepResult() const
    {
        return m_nStepResult;
    }
    // The run the engine works on, with every position's state and result.
    const CWrtnCard& GetRunCard() const
    {
        return m_card;
    }
    // The dampers under test, in window order.
    int GetActiveCount() const
    {
        return static_cast<int>(m_active.size());
    }
    const CActive& GetActive(int i) const
    {
        return *m_active[static_cast<std::size_t>(i)];
    }
    // Whether every position on the module of pos is finished, as the engine asks it before it
    // releases the module ("external %d 0").
    bool IsModuleDone(const CWrtnCard::CPos& pos, bool bPerChannel) const;

    // The group programs of a position's group, kept for the run: built (or found), found,
    // run, START of, start delay still to wait, and a fresh report of the next module it reads.
    bool BuildGrpPrg(const CWrtnCard::CPos& pos, int nKind);
    CWrtnGrpVkPrg* FindGrpPrg(int nKind, int nGroupId);
    bool RunGrpPrg(const CWrtnCard::CPos& pos, int nKind);
    bool IsGrpStart(const CWrtnCard::CPos& pos, int nKind);
    int GetGrpDelayLeft(const CWrtnCard::CPos& pos, int nKind);
    bool UpdateGrpInput(const CWrtnCard::CPos& pos, int nKind);

  protected:
    // The state operations; each leaves its outcome in the step result.
    void StateStart();
    int Prepare();
    bool FillActive();
    void StateRun();
    void StateAbort();
    void StateEnd();

    CWrtnCard m_card;

  private:
    // A position's step: what becomes of the tick.
    enum EPosStep
    {
        ePosGoOn,   // the common end of the tick follows
        ePosEndRun, // the run ends (step result 3), nothing more on this tick
    };
    // What one tick knows of the entry it serves.
    struct CTick
    {
        CActive& a;
        CWrtnCard::CPos& pos;
        DWORD nIn; // the module's words as last reported
        DWORD nOut;
        int nOutput;   // output number and bit in the output word
        DWORD nInMask; // the two end-switch inputs
        NLib::CDateTime now;
        std::int64_t nMs; // now on the millisecond clock
        unsigned nFaults; // the unit's line faults counted at the look
        bool bLinkUp;     // the link was up at the look
    };
    using FPosStep = EPosStep (CWrtnMngr::*)(CTick&);
    struct CPosStepRow
    {
        int nState;
        FPosStep pStep;
    };
    static const CPosStepRow s_posSteps[];

    bool WriteHead();
    bool WritePos(CWrtnCard::CPos& pos, bool bNew);
    bool WriteAll();
    // The reason of a failed store in words.
    void StoreFailed(const CString& strWhy);
    void StoreFailed(const CDaoException& e);

    // Engine helpers.
    // Aborts and ends a run in progress at once, telling nobody.
    void StopRunning();
    // Notify, unless the manager is going.
    void Tell(int nCode, int nValue, void* pData);
    static int NextRunState(int nState, int nResult, int nCurrent);
    // Runs a state operation; false after the message of an exception it raised.
    bool CallState(void (CWrtnMngr::*pState)());
    void RunFailure(const CString& strText);
    void MoveNextDate();
    CActive* ChooseEntry();
    void ServeEntry(CActive& a);
    void EndOfTick(CTick& t);
    void LeaveWindow(CActive& a);
    void Judge(CWrtnCard::CPos& pos) const;
    void Fail(CTick& t, int nResult);
    void NotifyEntry(int nCode, CActive& a);
    // A position's group programs of kinds 3, 4 and 2; false after a message when one cannot
    // be built.
    bool BuildGroupPrograms(const CWrtnCard::CPos& pos);
    int RunStatus() const;
    // A position as a run prepares it for its test.
    static void ResetPos(CWrtnCard::CPos& pos);
    // The positions to test follow their dampers' outputs in the project; those that name no
    // damper output any more, or whose module is off the bus, get their result.
    void CheckDampers();
    // Why the run may not begin: a position to test whose name points at several rows (named);
    // empty when none does.
    CString TwinsRefusal() const;
    // What the window's dampers owe the plant: their outputs back, their modules unmarked.
    void ReleaseWindow();
    // The damper of an entry leaves its test: what it owes the plant (its output back, its
    // module's marking when no other damper under test holds it).
    void Release(CActive& a, bool bOthersHoldTheMarking);
    // What the run owes the plant, to the owner of what the program set in the unit: an output
    // put back to its initial value (nOutput 1 or 2), a module's marking cleared (nOutput 0).
    void Owe(int nBus, int nOutput, int nValue, const CString& strKlappe);
    // The damper's output as the owner keeps it for the run; nValue puts it back.
    static CWrtnOwed DamperOutput(const CWrtnCard::CPos& pos, int nValue);
    // Switches the damper's output through the owner, which holds it for the run; false when
    // nothing was sent.
    static bool SwitchDamper(const CWrtnCard::CPos& pos, int nValue);
    // The damper came back to its initial value: its output is no longer held.
    static void DamperBack(const CWrtnCard::CPos& pos);
    // The damper's initial value: where its output stood before the run touched it (the
    // owner's value when the run switched it already, through a group's links), else as the
    // module's words show it.
    static int InitialValue(const CTick& t);
    // The owner sends what is owed and takes what the unit confirms.
    void PayOwed();
    // What is still owed, in words.
    CString NotPutBackText() const;
    // The owner names something of the run's the unit has not confirmed back (or refused).
    bool LeftInUnit() const;
    // The maintenance login: asked once, then followed until the unit confirms it.
    void LogIn();
    void LoginFailed();
    // The end switches of every damper being measured, looked at on every tick; a fresh report of
    // their modules asked for.
    void Watch();
    void UpdateWatched();
    // "[%d] update %d" once a tick for a module, while the last one was answered; false when
    // the unit refused it.
    bool Update(int nBus);
    // The link as the step finds it: since when it is down.
    void NoteLink();
    // The unit hears the run: the link is up and, once the run has logged in, the unit holds its
    // maintenance login (a restart of the unit ends it until the owner's new login is confirmed).
    bool UnitHearsRun() const;
    // A login the unit lost during the run that is not confirmed again within LOGIN_WAIT_SECONDS
    // (or refused) ends the run as a login that failed; true then.
    bool LoginLostForGood();
    // The output commands of the dampers being measured followed on their way: the run time
    // counts from when one went out on the line; one the link dropped before it went out is
    // sent again.
    void FollowLines();
    void SendAgain(CActive& a);
    // The dampers that waited for the link to switch their outputs back do so as soon as it is
    // up again, whichever is served.
    void ResumeAfterOutage();
    // What one tick knows of an entry, with the module's words as last reported.
    CTick MakeTick(CActive& a);
    // Whether the tick's look measures the damper: its command has gone out and the line has not
    // failed since. A look across a failure of the line ends the test with its own result.
    bool LookCounts(CTick& t);
    // Whether the link is down for a damper that must switch: it waits (true), and gets its
    // result when the link stays down longer than the run's time-out.
    bool WaitsForLink(CTick& t);
    // The output command of the run time about to be measured has been queued.
    void CommandQueued(CTick& t);
    // Whether the module's words read for the damper's start have come (or will not come) and
    // show it at rest at an end (or it has not come to rest within the run's time-out); the
    // damper's initial value is taken from them.
    bool HasStartWords(CTick& t);
    // Run time of the tick's look: from the output command to the look, in whole seconds never
    // shorter than the time between them.
    static NLib::CDuration RunTime(const CTick& t);
    // The end switches a position watches, and the output it drives (number and bit).
    static DWORD InputMask(const CWrtnCard::CPos& pos);
    static int OutputOf(const CWrtnCard::CPos& pos);
    // Writes a position's row; a refused write is made again at the end of the run.
    void StorePos(int nIndex);
    // Stores head and positions, the status as "abgebrochen" while the run executes.
    bool SaveRunning();

    // The steps by position state.
    EPosStep StepIdle(CTick& t);
    EPosStep StepPrepare(CTick& t);
    EPosStep StepWaitCond(CTick& t);
    EPosStep StepStartDelay(CTick& t);
    EPosStep StepMark(CTick& t);
    EPosStep StepVerifyMark(CTick& t);
    EPosStep StepOutputSet(CTick& t);
    EPosStep StepReadStart(CTick& t);
    EPosStep StepLz1Moved(CTick& t);
    EPosStep StepLz1First(CTick& t);
    EPosStep StepLz1Second(CTick& t);
    EPosStep StepLz1WaitStop(CTick& t);
    EPosStep StepLz2Moved(CTick& t);
    EPosStep StepLz2First(CTick& t);
    EPosStep StepLz2Second(CTick& t);
    EPosStep StepUnmarked(CTick& t);

    int m_nRunState = eWrtnIdle;
    int m_nStepResult = 0;
    int m_nLast = -1;  // index of the last position
    int m_nFill = 0;   // the next position FillActive looks at
    int m_nWindow = 0; // positions under test at the same time
    std::vector<std::unique_ptr<CActive>> m_active;
    std::size_t m_nCursor = 0;                           // the entry served last
    int m_nGroup = 0;                                    // the group being served, 0 none yet
    std::map<std::pair<int, int>, CWrtnGrpVkPrg> m_prgs; // by (kind, group)
    std::vector<int> m_updated;                          // modules asked for their words on this tick
    std::map<int, CWrtnLine> m_updateLines;              // the last "update" line of each module
    bool m_bPrepared = false;                            // the run got past its login to its dampers
    bool m_bLoggingIn = false;                           // the login was asked, not confirmed yet
    bool m_bLoggedIn = false;                            // the owner holds the run's login
    std::int64_t m_nLoginMs = 0;                         // since when
    bool m_bEnding = false;                              // the end waits for the plant to be put back
    bool m_bNoWait = false;                              // it waits no longer
    bool m_bClosing = false;                             // the window closes: it waits a little
    std::int64_t m_nCloseMs = 0;                         // since when
    std::int64_t m_nEndMs = 0;                           // since when
    CString m_strNotPutBack;
    bool m_bPosUnsaved = false;      // a position's row could not be written
    CString m_strStoreError;         // why the last store failed
    bool m_bSilent = false;          // the manager is going: no notifications
    std::int64_t m_nDownSinceMs = 0; // the link is down since (millisecond clock), 0 while it is up
    std::int64_t m_nLoginLostMs = 0; // the unit lost the run's login since, 0 while it holds it
    // The positions on each bus position, in run order (for IsModuleDone).
    std::map<int, std::vector<int>> m_byBus;
};

// The run manager of the run dialog and the run selections.
extern CWrtnMngr* g_pWrtnMngr;
