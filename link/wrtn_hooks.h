// What the maintenance asks of the central-unit manager: the input and output words the unit
// last reported for a module, the commands of a maintenance run that read a damper's module, what
// the run dialog watches (the rounds of module states read) and the owner of what the program set
// in the unit, through which a run logs in and alone the outputs and inputs switched, the
// maintenance markings, a module's external access, the logout and the unit's modes go. The
// manager of the open project installs its side (link/zntr_wrtn.h) while it exists; without one
// the words read 0 and the commands are refused. Tests install a unit of their own; the operations with a body
// behave as a unit that is not there, so a test unit overrides only what it plays.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <vector>

// A bus position the unit has modules at: 1 to 1000.
inline bool IsBusPosition(int nBus)
{
    return nBus >= 1 && nBus <= 1000;
}

// A line a command put into the queue to the unit, to follow it on its way.
struct CWrtnLine
{
    int nSlot = -1; // none: the unit does not tell
    unsigned nSeq = 0;
    unsigned nEpoch = 0;
};
// How far a line got.
enum EWrtnLineFate
{
    eWrtnLineQueued = 0,  // still waiting in the queue
    eWrtnLineWritten = 1, // written to the unit
    eWrtnLineUnsent = 2,  // gone without having been written (the link dropped, the queue emptied)
};

// How the unit took a line.
enum EWrtnAnswer
{
    eWrtnAnswerPending = 0, // not answered yet
    eWrtnAnswerOk = 1,      // done
    eWrtnAnswerRefused = 2, // refused ("ERROR")
    eWrtnAnswerLost = 3,    // gone without an answer (the link dropped, its tries used up)
};

// Who set something in the unit: a maintenance run, the simulation window (the user's own
// switches), the transfers to the unit, commissioning, the data synchronisation.
enum EWrtnHolder
{
    eWrtnHolderRun = 1,
    eWrtnHolderSim = 2,
    eWrtnHolderTrf = 3,
    eWrtnHolderInbt = 4,
    eWrtnHolderSync = 5,
};

// Something the program set in the central unit, and the value that puts it back; for the
// unit's modes (eSimulation to eManual, eLoglevel, ePause) the value the holder sets.
struct CWrtnOwed
{
    enum EWhat
    {
        eOutput = 1,     // "[n] output bus nr value", confirmed by the module's words
        eInput = 2,      // "[n] input bus nr value", likewise
        eMarking = 3,    // the maintenance marking of a module: "[n] maintenance bus 0"
        eSimulation = 4, // mode "simulation 1" (held), "simulation 0"
        eExternal = 5,   // mode: external access open (held: nothing is sent), "external clear"
        eManual = 6,     // mode "manual 1": the unit's links off (held); 0 held: on although its program does not fit
        eLogin = 7,      // the maintenance login: "logout", then the ordinary login
        eLoglevel = 8,   // mode "loglevel n": above 0 the unit reports no changes
        ePause = 9,      // mode "pause n": the unit's own work paused for n seconds
    };
    int nWhat = 0;
    int nHolder = 0;
    int nBus = 0;          // outputs, inputs, markings
    int nNr = 0;           // the output's or input's number
    int nValue = 0;        // the value that puts it back (a mode: the value held)
    CString strName;       // what the user knows it by (the damper, the input)
    bool bRefused = false; // the unit would not take it back: no longer asked, still named
    bool bLink = false;    // an output a maintenance group's links switched, not a damper's test

    // A mode of the unit as a holder sets it.
    static CWrtnOwed Mode(int nWhat, int nHolder, int nValue = 1)
    {
        CWrtnOwed o;
        o.nWhat = nWhat;
        o.nHolder = nHolder;
        o.nValue = nValue;
        return o;
    }
    static bool IsMode(int nWhat)
    {
        return nWhat == eSimulation || nWhat == eExternal || nWhat == eManual || nWhat == eLoglevel || nWhat == ePause;
    }
};

// How far the unit holds a mode as it must.
enum EWrtnModeState
{
    eWrtnModeHeld = 0,       // it confirmed it
    eWrtnModeOnItsWay = 1,   // its line is on its way
    eWrtnModeNoLink = 2,     // it waits for the link
    eWrtnModeRefused = 3,    // the unit refused it REFUSED_TRIES times: no longer sent
    eWrtnModeAskedAgain = 4, // the unit refused it; asked again a little later
};

// The maintenance login as the unit took it.
enum EWrtnLogin
{
    eWrtnLoginNone = 0,      // not asked (or the unit was not connected)
    eWrtnLoginWaiting = 1,   // asked, not confirmed yet (sent again when the link returns)
    eWrtnLoginConfirmed = 2, // the unit answered "OK"
    eWrtnLoginRefused = 3,   // the unit refused it
};

// The lines that change the unit's state, given only to the owner of that state (CZntrOwed):
// a module's outputs "[%d] output %d %d %d" and simulated inputs "[%d] input %d %d %d", its modes
// "simulation %d", "manual %d", "loglevel %d", "pause %d", "external clear", a module's external
// access "external %d %d", the access time-out "external timeout %d" and the logout "logout" (1
// when queued, 0 when refused: no link, queue full), the maintenance login "login maintenance dp"
// (1 while the unit is connected, -1 otherwise, as IZntrWrtn::ChkConnect), and the maintenance
// markings "[%d] maintenance %d %d" and "[%d] maintenance clear" (the request number to ask
// IZntrWrtn::GetMaintResult with, 0 when nothing was sent; a marking only for a bus position 1 to
// 1000).
class IZntrModeLines
{
  public:
    virtual ~IZntrModeLines() = default;
    virtual int SetOutput(int nBus, int nOutput, int nValue) = 0;
    virtual int SetInput(int nBus, int nInput, int nValue) = 0;
    virtual int SendSimulation(int nValue) = 0;
    virtual int SendManual(int nValue) = 0;
    virtual int SendLoglevel(int nLevel) = 0;
    virtual int SendPause(int nSeconds) = 0;
    virtual int SendExternalClear() = 0;
    virtual int SendExternal(int nBus, int nValue) = 0;
    virtual int SendExternalTimeout(int nSeconds) = 0;
    virtual int SendLogout() = 0;
    virtual int SendLogin() = 0;
    virtual int SetMaintenance(int nBus, int nValue) = 0;
    virtual int ClearMaintenance() = 0;
};

// The one owner of what the program has set in the central unit (link/zntr_owed.h): a holder
// (the run, the simulation window) registers what it sets and lets go of it; what it let go of
// is sent back to the unit, again while the link is down or the unit does not confirm it,
// until the unit confirms it, whether its holder goes on, stops or is gone. What the unit
// refuses a few times is no longer asked; it stays named until its holder sets it again.
// The unit's modes (links off, log level, pause, simulation, external access) go only through
// it: the unit must hold what its holders hold (links off: any holder, or the unit's program
// that does not fit the bus; the log level and the pause: the highest held; a pause ends by
// itself after its seconds), else its ordinary state (links on, log level 0, no pause, nothing
// simulated, external access cleared). Hold and PutBack send the change at once; the owner
// sends it again when the link returns and after the unit restarted, until the unit confirms
// it, and tells the user what the unit refuses.
class IZntrOwed
{
  public:
    virtual ~IZntrOwed() = default;
    // Logs in for maintenance ("login maintenance dp") and holds the ordinary login owed
    // until PutBack: 1 when sent, -1 when the unit is not connected (nothing sent, nothing held).
    virtual int LogIn(int nHolder) = 0;
    virtual int GetLogin(int nHolder) const = 0;
    // A holder keeps the maintenance login (it has not let go of it, or what it let go of still
    // needs it): the unit's login is the owner's, and the ordinary login (IZntrWrtn::ChkConnect)
    // must not take its place.
    virtual bool HoldsLogin() const = 0;
    // The unit restarted: the maintenance logins it had taken are gone. Each is asked again
    // once the link is up; outputs and markings of its holder wait for its "OK". Its modes are
    // its ordinary ones again: what must differ is sent again.
    virtual void UnitRestarted() = 0;
    // The unit reported the mode as it holds it (its links off: bit 0 of status byte 10). Links
    // reported on while they must be off (a restart not seen) are switched off again; a line
    // on its way is answered first.
    virtual void UnitReports(int nWhat, int nValue) = 0;
    // A mode (CWrtnOwed::IsMode) as the unit must hold it now.
    virtual int Wanted(int nWhat) const = 0;
    // The mode goes to the unit again as it must be, also when the unit holds it (the protocol's
    // lines sent whatever the unit holds: "loglevel 0" before monitoring, the end of a transfer).
    virtual void SendAgain(int nWhat) = 0;
    // How far the unit holds the mode as it must (EWrtnModeState).
    virtual int ModeState(int nWhat) const = 0;
    // The holder has set it (and keeps it set until it lets go).
    virtual void Hold(const CWrtnOwed& what) = 0;
    // Switches the holder's output or input (what.nWhat eOutput or eInput) to nValue ("[n] output
    // bus nr value", "[n] input bus nr value") and holds it until the holder lets go. What puts
    // it back is what.nValue, the value the point had before the holder switched it; a point the
    // holder holds already, or still owes back, keeps the value from before its first switch.
    // An output of a holder logged in for maintenance goes only while the unit holds that login;
    // a point of a bus position outside 1 to 1000 never. 1 when queued; 0 when nothing was sent,
    // and nothing is held anew.
    virtual int Switch(const CWrtnOwed& what, int nValue) = 0;
    // The value that puts the holder's point back while the owner keeps it for the holder (held,
    // or let go of and not confirmed back; not what the unit refused); -1 otherwise.
    virtual int PutBackValue(const CWrtnOwed& what) const = 0;
    // Put it back now (also what was never held), until the unit confirms it.
    virtual void PutBack(const CWrtnOwed& what) = 0;
    // Everything the holder holds (0: every holder) is put back.
    virtual void PutBackAll(int nHolder) = 0;
    // The holder has it again (set anew, or the unit confirmed it otherwise): nothing owed.
    virtual void Forget(const CWrtnOwed& what) = 0;
    // Something the holder (0: any) let go of is not confirmed back yet and still asked.
    virtual bool IsOwed(int nHolder) const = 0;
    // Of that, something waits for the link or the unit's first answer: false once the unit has
    // refused all of it at least once (it is asked again a few times) or for good.
    virtual bool AwaitsUnit(int nHolder) const = 0;
    // The owner keeps it: held, or let go of and not confirmed back yet.
    virtual bool Has(const CWrtnOwed& what) const = 0;
    // What the holder (0: every holder) let go of and the unit has not confirmed back, what it
    // refused too.
    virtual std::vector<CWrtnOwed> GetOwed(int nHolder) const = 0;
    // The same in words for the user, a section or line each ("\nKlappen, deren Ausgang noch
    // geschaltet sein kann:\n    K12 (Bus-Nr. 012, Ausgang 2 soll aus sein)"); empty for none.
    virtual CString Describe(int nHolder) const = 0;
    // The holder has set something in the unit and not let go of it yet.
    virtual bool Holds(int nHolder) const = 0;
    // Sends what is due and takes what the unit confirms; the application's timer and the
    // holders call it.
    virtual void Pay() = 0;

    // The lines a maintenance run and commissioning ask for, sent at once. Marks the module at the
    // bus position (1 to 1000) for the holder's maintenance ("[n] maintenance bus 1"): whatever
    // the holder owed of its marking is set anew; the holder puts it back with PutBack (eMarking).
    // The request number to ask IZntrWrtn::GetMaintResult with, 0 when nothing was sent.
    virtual int Mark(int nHolder, int nBus) = 0;
    // Every marking off ("[n] maintenance clear"): the request number, 0 when nothing was sent.
    virtual int ClearMarkings() = 0;
    // The module's external access ends ("external bus 0"): 1 when queued.
    virtual int CloseExternal(int nBus) = 0;
    // The unit's external-access time-out, 0 to 255 seconds ("external timeout n"): 1 when queued.
    virtual int SetExternalTimeout(int nSeconds) = 0;
};

// No unit: nothing is set, nothing owed, the login fails.
class CZntrOwedNone : public IZntrOwed
{
  public:
    int LogIn(int /*nHolder*/) override
    {
        return -1;
    }
    int GetLogin(int /*nHolder*/) const override
    {
        return eWrtnLoginNone;
    }
    bool HoldsLogin() const override
    {
        return false;
    }
    void UnitRestarted() override
    {
    }
    void UnitReports(int /*nWhat*/, int /*nValue*/) override
    {
    }
    int Wanted(int /*nWhat*/) const override
    {
        return 0;
    }
    void SendAgain(int /*nWhat*/) override
    {
    }
    int ModeState(int /*nWhat*/) const override
    {
        return eWrtnModeNoLink;
    }
    void Hold(const CWrtnOwed& /*what*/) override
    {
    }
    int Switch(const CWrtnOwed& /*what*/, int /*nValue*/) override
    {
        return 0;
    }
    int PutBackValue(const CWrtnOwed& /*what*/) const override
    {
        return -1;
    }
    void PutBack(const CWrtnOwed& /*what*/) override
    {
    }
    void PutBackAll(int /*nHolder*/) override
    {
    }
    void Forget(const CWrtnOwed& /*what*/) override
    {
    }
    bool IsOwed(int /*nHolder*/) const override
    {
        return false;
    }
    bool AwaitsUnit(int /*nHolder*/) const override
    {
        return false;
    }
    bool Has(const CWrtnOwed& /*what*/) const override
    {
        return false;
    }
    std::vector<CWrtnOwed> GetOwed(int /*nHolder*/) const override
    {
        return {};
    }
    CString Describe(int /*nHolder*/) const override
    {
        return {};
    }
    bool Holds(int /*nHolder*/) const override
    {
        return false;
    }
    void Pay() override
    {
    }
    int Mark(int /*nHolder*/, int /*nBus*/) override
    {
        return 0;
    }
    int ClearMarkings() override
    {
        return 0;
    }
    int CloseExternal(int /*nBus*/) override
    {
        return 0;
    }
    int SetExternalTimeout(int /*nSeconds*/) override
    {
        return 0;
    }
};

class IZntrWrtn
{
  public:
    virtual ~IZntrWrtn() = default;
    // Bus positions 1 to 1000 (bit k - 1 = input or output k); 0 for any other position.
    virtual DWORD GetSlotInputs(int nBus) const = 0;
    virtual DWORD GetSlotOutputs(int nBus) const = 0;
    // An output or input is switched only through the owner (Owed().Switch, PutBack).
    // Queues "[%d] update %d": the unit reports the module's words again; 1 when queued.
    virtual int SendUpdate(int nBus) = 0;

    // Queues the ordinary login "login supervisor dp"; 1 while the unit is connected, -1
    // otherwise (the answer to this login is not awaited). The maintenance login is the owner's
    // (IZntrOwed::LogIn); while a holder keeps it, nothing is sent.
    virtual int ChkConnect()
    {
        return -1;
    }
    // Queues "[%d] io %d"; 0 for a bus position outside 1 to 1000 (nothing sent), else 1.
    virtual int ReadIo(int /*nBus*/)
    {
        return 0;
    }
    // The answer to the request of a marking (IZntrOwed::Mark): 0 confirmed, 1 refused
    // ("ERROR"), 2 not answered yet, 3 a bus position outside 1 to 1000, 4 the request slot holds
    // another request by now, 5 the line was lost on its way (the unit may or may not have done
    // it).
    virtual int GetMaintResult(int /*nRequest*/, int /*nBus*/) const
    {
        return 3;
    }
    // Queues "[%d] io %d" for a module: the request number to ask GetModuleIoResult with, 0 when
    // nothing was sent. Its answer comes after every line queued before it was carried out.
    virtual int ReadModuleIo(int /*nBus*/)
    {
        return 0;
    }
    // The answer to that request: 0 with the module's words as it gave them, else as
    // GetMaintResult.
    virtual int GetModuleIoResult(int /*nRequest*/, int /*nBus*/, DWORD& /*nInputs*/, DWORD& /*nOutputs*/) const
    {
        return 3;
    }
    // What the owner cannot set in the unit, for the user (a box, the user log).
    virtual void TellUser(const CString& /*strText*/)
    {
    }
    // The unit's firmware marks the modules under test ("[%d] maintenance %d %d").
    virtual bool HasMaintMarking() const
    {
        return false;
    }
    // The line queued by the last command that answered 1 (ask right after it).
    virtual CWrtnLine LastLine() const
    {
        return {};
    }
    // How far that line got (EWrtnLineFate); written: nSentMs when it was first written (the
    // program's millisecond clock) and nFaults the line faults counted by then. A unit that does
    // not tell takes every line as written when it was queued, and leaves both as they are.
    virtual int GetLineFate(const CWrtnLine& /*line*/, std::int64_t& /*nSentMs*/, unsigned& /*nFaults*/) const
    {
        return eWrtnLineWritten;
    }
    // How the unit took the line (EWrtnAnswer). A unit that does not tell takes every line
    // it was given.
    virtual int GetLineAnswer(const CWrtnLine& line) const
    {
        return line.nSlot < 0 ? eWrtnAnswerOk : eWrtnAnswerLost;
    }
    // The owner of what the program has set in this unit.
    virtual IZntrOwed& Owed()
    {
        static CZntrOwedNone s_none;
        return s_none;
    }
    // The unit answers on the line.
    virtual bool IsLinkUp() const
    {
        return true;
    }
    // The unit holds a link program for the bus as it was before a stored module update: its
    // links stay off ("manual 0" is not owed), and the user is told why with the note.
    virtual bool IsPrgStale() const
    {
        return false;
    }
    virtual CString PrgStaleNote() const
    {
        return {};
    }
    // Answer deadlines missed, queued lines dropped and restarts of the unit since the program
    // started: a look at the module words after a change of it may have waited on the line for
    // seconds, or seen the unit start again.
    virtual unsigned GetLineFaults() const
    {
        return 0;
    }
    // Rounds in which the manager has read every module's words since the states were last
    // reset; RequestStateQuery has them read anew (the openers of a run dialog ask for it).
    virtual int GetPlantReadCount() const
    {
        return 0;
    }
    virtual void RequestStateQuery()
    {
    }
};

// No unit: the words read 0, every command is refused.
class CZntrWrtnNone : public IZntrWrtn
{
  public:
    DWORD GetSlotInputs(int /*nBus*/) const override
    {
        return 0;
    }
    DWORD GetSlotOutputs(int /*nBus*/) const override
    {
        return 0;
    }
    int SendUpdate(int /*nBus*/) override
    {
        return 0;
    }
};

namespace NZntrHooks
{
inline IZntrWrtn* s_pWrtn = nullptr;     // installed by SetZntrWrtn
inline IZntrWrtn* s_pWrtnMngr = nullptr; // the central-unit manager's side
inline CZntrWrtnNone s_wrtnNone;
} // namespace NZntrHooks

// The unit the maintenance talks to: the one installed, else the central-unit manager's side,
// else no unit.
inline IZntrWrtn& GetZntrWrtn()
{
    if (NZntrHooks::s_pWrtn)
        return *NZntrHooks::s_pWrtn;
    return NZntrHooks::s_pWrtnMngr ? *NZntrHooks::s_pWrtnMngr : NZntrHooks::s_wrtnNone;
}

// Installs a unit (nullptr: back to the central-unit manager); returns the previous one.
inline IZntrWrtn* SetZntrWrtn(IZntrWrtn* pUnit)
{
    IZntrWrtn* pPrevious = NZntrHooks::s_pWrtn;
    NZntrHooks::s_pWrtn = pUnit;
    return pPrevious;
}

// The central-unit manager's side, set by the manager while it exists (nullptr: none).
inline IZntrWrtn* GetZntrMngrWrtn()
{
    return NZntrHooks::s_pWrtnMngr;
}

inline void SetZntrMngrWrtn(IZntrWrtn* pSide)
{
    NZntrHooks::s_pWrtnMngr = pSide;
}
