// The run engine: the run's states (start, run, abort, end), the window of dampers under test,
// the choice of the damper served on a tick, and the group programs kept for the run.
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/wrtn_hooks.h"
#include "maintenance/wrtn_db.h"
#include "maintenance/wrtn_grp_vk_card.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/base/clock.h"
#include "platform/db/daoexception.h"
#include "project/io_find.h"
#include "project/mldr_sets.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>
#include <unordered_map>

namespace
{

// Finished where the engine chooses the damper to serve.
bool IsFinished(int nState)
{
    return nState == ePosDone || nState == ePosAborted || nState == ePosError || nState == ePosUnknown;
}

bool IsTirlo(const CWrtnCard::CPos& pos)
{
    return pos.m_strModType.CompareNoCase("Tirlo") == 0;
}

// The step result of an end that still waits for the plant to be put back.
constexpr int c_nPuttingBack = 5;
// The step result of a start that waits for the unit to confirm the login.
constexpr int c_nLoggingIn = 6;

CWrtnOwed RunOwed(int nWhat, int nBus, int nNr = 0, int nValue = 0, const CString& strName = CString())
{
    CWrtnOwed o;
    o.nWhat = nWhat;
    o.nHolder = eWrtnHolderRun;
    o.nBus = nBus;
    o.nNr = nNr;
    o.nValue = nValue;
    o.strName = strName;
    return o;
}

// The states in which a damper's end switches are watched: from the output command that starts
// a run time until the run time has seen both switches.
bool IsWatched(int nState)
{
    return nState == ePosReadStart || nState == ePosLz1Moved || nState == ePosLz1First || nState == ePosLz1WaitStop ||
           nState == ePosLz2Moved || nState == ePosLz2First;
}

// The states of run time 1 from its output command on (run time 2's are the others watched).
bool IsRunTime1(int nState)
{
    return nState == ePosReadStart || nState == ePosLz1Moved || nState == ePosLz1First;
}

void SetPosState(CWrtnCard::CPos& pos, int nState)
{
    pos.m_nPrevState = pos.m_nState;
    pos.m_nState = nState;
}

// The run's state operations by run state.
struct CRunRow
{
    int nState;
    void (CWrtnMngr::*pStep)();
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Start, abort, step

bool CWrtnMngr::SimulationHoldsUnit()
{
    return GetZntrWrtn().Owed().Holds(eWrtnHolderSim);
}

bool CWrtnMngr::Start(const CWrtnCard& card)
{
    // No damper is tested while the simulation window holds the unit.
    if (m_nRunState != eWrtnIdle || SimulationHoldsUnit())
        return false;
    m_active.clear();
    // The run names the user who starts it.
    m_card.TakeWhole(card);
    m_card.m_tDatum = NLib::CDateTime::Now();
    m_nRunState = eWrtnStart;
    m_nStepResult = 0;
    m_bPrepared = false;
    m_bLoggingIn = false;
    m_bLoggedIn = false;
    m_nLoginLostMs = 0;
    m_bEnding = false;
    m_bNoWait = false;
    m_bClosing = false;
    m_strNotPutBack.Empty();
    return true;
}

void CWrtnMngr::Close()
{
    if (m_nRunState == eWrtnIdle)
        return;
    if (m_nRunState == eWrtnStart || m_nRunState == eWrtnRun)
        RequestAbort();
    if (!m_bClosing)
    {
        m_bClosing = true;
        m_nCloseMs = NPlat::TickMs();
    }
}

void CWrtnMngr::StopRunning()
{
    if (m_nRunState == eWrtnIdle)
        return;
    // Its observers went with the window: nobody is told any more.
    m_bSilent = true;
    try
    {
        m_bNoWait = true;
        if (!g_pDbManager || !g_pDbManager->GetDatabase())
        {
            // The project is closed: only the plant is put back; the owner of what the run set
            // goes on with what the unit does not confirm at once.
            ReleaseWindow();
            GetZntrWrtn().Owed().PutBackAll(eWrtnHolderRun);
            PayOwed();
            GetZntrWrtn().Owed().SendAgain(CWrtnOwed::eExternal);
            if (LeftInUnit())
                g_logErrorAct.Write(NotPutBackText());
            return;
        }
        RequestAbort();
        for (int i = 0; i < 3 && Step() != eWrtnIdle; ++i)
        {
        }
    }
    catch (...)
    {
        // Whatever could be sent and stored is; the manager goes all the same.
    }
}

void CWrtnMngr::Tell(int nCode, int nValue, void* pData)
{
    if (!m_bSilent)
        Notify(nCode, nValue, pData);
}

void CWrtnMngr::ClearMarkings()
{
    // Only on a unit that holds the run's login: while it is lost (a restart), the modules the
    // run marked are owed one by one and go once the new login is confirmed.
    if (m_bLoggedIn && UnitHearsRun())
        GetZntrWrtn().Owed().ClearMarkings();
}

void CWrtnMngr::RequestAbort()
{
    // An idle engine has nothing to abort.
    if (m_nRunState == eWrtnIdle)
        return;
    m_nRunState = eWrtnAbort;
    m_nStepResult = 0;
}

int CWrtnMngr::NextRunState(int nState, int nResult, int nCurrent)
{
    switch (nState)
    {
    case eWrtnStart:
        if (nResult == c_nLoggingIn)
            return nCurrent; // eWrtnAbort when "Sto&p" came meanwhile
        return nResult == 0 ? eWrtnRun : nResult == 2 || nResult == 3 ? eWrtnEnd : eWrtnIdle;
    case eWrtnRun:
        if (nResult == 0)
            return nCurrent; // eWrtnAbort when the tick asked for it
        if (nResult == 1)
            return eWrtnIdle;
        return nResult == 2 || nResult == 3 ? eWrtnEnd : nResult == 4 ? eWrtnAbort : eWrtnIdle;
    case eWrtnAbort:
        return eWrtnEnd;
    case eWrtnEnd:
        return nResult == c_nPuttingBack ? eWrtnEnd : eWrtnIdle;
    default:
        return eWrtnIdle;
    }
}

int CWrtnMngr::Step()
{
    static const CRunRow s_rows[] = {
        {eWrtnStart, &CWrtnMngr::StateStart},
        {eWrtnRun, &CWrtnMngr::StateRun},
        {eWrtnAbort, &CWrtnMngr::StateAbort},
        {eWrtnEnd, &CWrtnMngr::StateEnd},
    };
    const int nState = m_nRunState;
    const auto it =
        std::find_if(std::begin(s_rows), std::end(s_rows), [nState](const CRunRow& r) { return r.nState == nState; });
    NoteLink();
    if (it == std::end(s_rows))
    {
        m_nRunState = eWrtnIdle;
        return m_nRunState;
    }
    // A failing run still switches its dampers back; a failing end ends.
    if (!CallState(it->pStep))
        m_nStepResult = nState == eWrtnRun ? 4 : 3;
    m_nRunState = NextRunState(nState, m_nStepResult, m_nRunState);
    return m_nRunState;
}

bool CWrtnMngr::CallState(void (CWrtnMngr::*pState)())
{
    // Whatever goes wrong inside a tick ends the run with a message; it never reaches the timer.
    CString strFailure;
    try
    {
        (this->*pState)();
        return true;
    }
    catch (const NLib::CExcp& e)
    {
        strFailure = static_cast<const char*>(e.GetText());
    }
    catch (const CDaoException& e)
    {
        strFailure = e.GetDescription();
    }
    catch (const std::exception& e)
    {
        strFailure = e.what();
    }
    RunFailure(CString("Fehler im Wartungslauf: ") + strFailure);
    return false;
}

void CWrtnMngr::RunFailure(const CString& strText)
{
    g_logErrorAct.Write(strText);
    CString strMsg = strText;
    Tell(eWrtnNtfRunError, eWrtnNtfText, &strMsg);
}

// ---------------------------------------------------------------------------------------------
// Start and preparation

void CWrtnMngr::StateStart()
{
    if (!m_bLoggingIn)
    {
        // A position whose name points at several dampers would test one of them for the other:
        // the run does not begin.
        if (const CString strRefusal = TwinsRefusal(); !strRefusal.IsEmpty())
        {
            m_nStepResult = 3;
            RunFailure(strRefusal);
            return;
        }
        LogIn();
        return;
    }
    // Nothing is switched or marked before the unit has confirmed the login, nor while an
    // earlier run's outputs and markings are not back.
    IZntrOwed& owed = GetZntrWrtn().Owed();
    owed.Pay();
    const int nLogin = owed.GetLogin(eWrtnHolderRun);
    if (nLogin == eWrtnLoginConfirmed && !owed.IsOwed(eWrtnHolderRun))
    {
        m_bLoggingIn = false;
        m_nStepResult = Prepare();
        return;
    }
    if (nLogin != eWrtnLoginRefused && NPlat::TickMs() - m_nLoginMs < std::int64_t(LOGIN_WAIT_SECONDS) * 1000)
    {
        m_nStepResult = c_nLoggingIn;
        return;
    }
    LoginFailed();
}

void CWrtnMngr::LogIn()
{
    m_bLoggingIn = true;
    m_nLoginMs = NPlat::TickMs();
    // A login the link cannot carry is no login.
    IZntrWrtn& unit = GetZntrWrtn();
    if (!unit.IsLinkUp() || unit.Owed().LogIn(eWrtnHolderRun) < 0)
    {
        LoginFailed();
        return;
    }
    m_bLoggedIn = true;
    // A unit that answers at once lets the run begin on this tick.
    StateStart();
}

void CWrtnMngr::LoginFailed()
{
    m_bLoggingIn = false;
    m_nStepResult = 3;
    CString strText = "Fehler bei der Anmeldung an Zentrale.";
    Tell(eWrtnNtfLoginError, eWrtnNtfText, &strText);
}

bool CWrtnMngr::MetADeadLink() const
{
    return std::any_of(m_card.m_arrPos.begin(), m_card.m_arrPos.end(),
                       [](const CWrtnCard::CPos& pos) { return pos.m_nStatus == eWrtnStatusLinkLost; });
}

void CWrtnMngr::MoveNextDate()
{
    // A run that started by itself does not start again at once: its next date moves on by
    // whole days, keeping its time of day, past now.
    const NLib::CDateTime now = NLib::CDateTime::Now();
    if (!m_card.m_bAutoStart || m_card.m_tNextMaintDate > now)
        return;
    NLib::CDateTimeEx next(m_card.m_tNextMaintDate);
    const std::int64_t nDays = (now - next).GetDays();
    if (nDays > 0)
        next.AddDays(static_cast<int>(nDays));
    while (next <= now)
        next.AddDays(1);
    m_card.m_tNextMaintDate = next;
}

int CWrtnMngr::Prepare()
{
    m_prgs.clear();
    m_active.clear();
    m_updateLines.clear();
    m_nLast = static_cast<int>(m_card.m_arrPos.size()) - 1;
    m_nFill = 0;
    m_nWindow = m_card.m_nPrecision;
    m_card.m_nStatus = eWrtnStatusRunning;
    m_bPosUnsaved = false;
    m_bPrepared = true;
    for (CWrtnCard::CPos& pos : m_card.m_arrPos)
        if (pos.m_nState == ePosIdle || pos.m_nState == ePosAborted || pos.m_nState == ePosError)
            ResetPos(pos);
    CheckDampers();
    m_byBus.clear();
    for (std::size_t i = 0; i < m_card.m_arrPos.size(); ++i)
    {
        CWrtnCard::CPos& pos = m_card.m_arrPos[i];
        m_byBus[pos.m_nModBusPos].push_back(static_cast<int>(i));
    }
    Tell(eWrtnNtfPrepared, eWrtnNtfCard, &m_card);
    if (!SaveRunning())
    {
        RunFailure("Der Wartungslauf konnte nicht gespeichert werden, keine Klappe wurde geprüft:\n" + m_strStoreError);
        return 3;
    }
    if (!FillActive())
        return 2;
    m_nCursor = 0;
    m_nGroup = 0;
    return 0;
}

void CWrtnMngr::CheckDampers()
{
    // A position names its damper; the damper's output decides what is switched, wherever its
    // module stands on the bus now. A name that finds no damper output any more, or a module off
    // the bus, gives the position its result at once: nothing is switched for it. The name finds
    // its row as every lookup does (TwinsRefusal has refused a name of several rows).
    struct CDamper
    {
        int nBus;
        int nNr;
        CString strTyp;
        CString strSnr;
    };
    std::unordered_map<LONG, CDamper> dampers;
    {
        NWrtnDb::CMldrAccess mldr;
        NMldr::CMotoSet set(NWrtnDb::Database());
        if (mldr->OpenMotoSet(&set, 0, 1))
            while (set.ReadRow())
                dampers.emplace(set.m_nIoId, CDamper{set.m_nBus, set.m_nNr, set.m_strTyp, set.m_strSnr});
    }
    const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(NWrtnDb::Database());
    for (CWrtnCard::CPos& pos : m_card.m_arrPos)
    {
        if (!pos.m_bCheck || pos.m_nState != ePosIdle)
            continue;
        const NMldr::CIoRef* pRow = rows.Find(pos.m_strKlappe);
        const auto damper = pRow ? dampers.find(pRow->nId) : dampers.end();
        if (damper == dampers.end())
        {
            pos.m_nState = ePosError;
            pos.m_nStatus = eWrtnStatusGone;
            continue;
        }
        pos.m_nModBusPos = static_cast<WORD>(damper->second.nBus);
        pos.m_nIOnum = damper->second.nNr;
        pos.m_strModType = damper->second.strTyp;
        pos.m_strModSerNr = damper->second.strSnr;
        if (!IsBusPosition(pos.m_nModBusPos))
        {
            pos.m_nState = ePosError;
            pos.m_nStatus = eWrtnStatusNoBus;
        }
    }
}

CString CWrtnMngr::TwinsRefusal() const
{
    const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(NWrtnDb::Database());
    std::vector<const NMldr::CIoRef*> twins;
    for (const CWrtnCard::CPos& pos : m_card.m_arrPos)
        if (pos.m_bCheck && !rows.Lookup(pos.m_strKlappe, &twins) && !twins.empty())
        {
            CString strText;
            strText.Format("Der Wartungslauf \"%s\" beginnt nicht, keine Klappe wird geprüft: ",
                           m_card.m_strName.GetString());
            return strText + NMldr::IoTwinsText(pos.m_strKlappe, twins);
        }
    return CString();
}

void CWrtnMngr::ResetPos(CWrtnCard::CPos& pos)
{
    pos.m_nStatus = eWrtnStatusNew;
    pos.m_tRt1Start = pos.m_tRt1Fc = pos.m_tRt1Sc = NLib::CDateTime();
    pos.m_tRt2Start = pos.m_tRt2Fc = pos.m_tRt2Sc = NLib::CDateTime();
    pos.m_nAnfangswert = -1;
    pos.m_nRt1StInVect = pos.m_nRt1FcInVect = pos.m_nRt1ScInVect = 0;
    pos.m_nRt2StInVect = pos.m_nRt2FcInVect = pos.m_nRt2ScInVect = 0;
    pos.m_nRt1FirstBit = pos.m_nRt1SecondBit = pos.m_nRt2FirstBit = pos.m_nRt2SecondBit = 0;
    pos.m_nState = pos.m_nPrevState = ePosIdle;
    pos.m_tsRuntime1 = pos.m_tsRuntime2 = NLib::CDuration();
}

bool CWrtnMngr::FillActive()
{
    while (static_cast<int>(m_active.size()) < m_nWindow && m_nFill <= m_nLast)
    {
        CWrtnCard::CPos& pos = m_card.m_arrPos[static_cast<std::size_t>(m_nFill)];
        if (pos.m_bCheck && pos.m_nState == ePosIdle)
        {
            auto entry = std::make_unique<CActive>();
            entry->nIndex = m_nFill;
            entry->pPos = &pos;
            m_active.push_back(std::move(entry));
        }
        ++m_nFill;
    }
    return !m_active.empty();
}

// ---------------------------------------------------------------------------------------------
// One damper per tick

CWrtnMngr::CActive* CWrtnMngr::ChooseEntry()
{
    if (m_nCursor >= m_active.size())
        m_nCursor = 0;
    if (m_nGroup == 0)
    {
        m_nGroup = m_active[m_nCursor]->pPos->m_nMaintGrpId;
        return m_active[m_nCursor].get();
    }
    // The current group's dampers are served until none of them is left under test; then the
    // first damper of another group met from the cursor on, and its group becomes current.
    std::size_t nOther = m_active.size();
    for (std::size_t k = 0; k < m_active.size(); ++k)
    {
        const std::size_t i = (m_nCursor + k) % m_active.size();
        const CWrtnCard::CPos& pos = *m_active[i]->pPos;
        if (pos.m_nMaintGrpId == m_nGroup && !IsFinished(pos.m_nState))
        {
            m_nCursor = i;
            return m_active[i].get();
        }
        if (pos.m_nMaintGrpId != m_nGroup && nOther == m_active.size())
            nOther = i;
    }
    if (nOther < m_active.size())
    {
        m_nCursor = nOther;
        m_nGroup = m_active[nOther]->pPos->m_nMaintGrpId;
    }
    return m_active[m_nCursor].get();
}

void CWrtnMngr::StateRun()
{
    m_nStepResult = 0;
    m_updated.clear();
    if (m_active.empty())
    {
        PayOwed();
        m_nStepResult = 2;
        return;
    }
    // Nothing more is switched on a unit that lost the run's login for good.
    if (LoginLostForGood())
    {
        PayOwed();
        return;
    }
    FollowLines();
    Watch();
    CActive& a = *ChooseEntry();
    ServeEntry(a);
    if (m_nStepResult == 0 && m_nRunState == eWrtnRun)
        ResumeAfterOutage();
    UpdateWatched();
    PayOwed();
}

bool CWrtnMngr::UnitHearsRun() const
{
    IZntrWrtn& unit = GetZntrWrtn();
    if (!unit.IsLinkUp())
        return false;
    return !m_bLoggedIn || m_bLoggingIn || unit.Owed().GetLogin(eWrtnHolderRun) == eWrtnLoginConfirmed;
}

bool CWrtnMngr::LoginLostForGood()
{
    const int nLogin = GetZntrWrtn().Owed().GetLogin(eWrtnHolderRun);
    if (!m_bLoggedIn || m_bLoggingIn || nLogin == eWrtnLoginConfirmed)
    {
        m_nLoginLostMs = 0;
        return false;
    }
    const std::int64_t nMs = NPlat::TickMs();
    if (m_nLoginLostMs == 0)
        m_nLoginLostMs = std::max<std::int64_t>(nMs, 1);
    if (nLogin != eWrtnLoginRefused && nMs - m_nLoginLostMs < std::int64_t(LOGIN_WAIT_SECONDS) * 1000)
        return false;
    LoginFailed();
    return true;
}

void CWrtnMngr::NoteLink()
{
    if (UnitHearsRun())
        m_nDownSinceMs = 0;
    else if (m_nDownSinceMs == 0)
        m_nDownSinceMs = std::max<std::int64_t>(NPlat::TickMs(), 1);
}

void CWrtnMngr::FollowLines()
{
    IZntrWrtn& unit = GetZntrWrtn();
    for (const std::unique_ptr<CActive>& p : m_active)
    {
        CActive& a = *p;
        if (!IsWatched(a.pPos->m_nState) || a.bCmdWritten)
            continue;
        std::int64_t nSentMs = a.nCmdMs;
        unsigned nFaults = a.nCmdFaults;
        const int nFate = unit.GetLineFate(a.cmdLine, nSentMs, nFaults);
        if (nFate == eWrtnLineUnsent)
        {
            SendAgain(a);
            continue;
        }
        if (nFate != eWrtnLineWritten)
            continue;
        a.bCmdWritten = true;
        a.nCmdFaults = nFaults;
        if (nSentMs == a.nCmdMs)
            continue;
        // The command waited in the queue: its run time starts when it went out.
        a.nCmdMs = nSentMs;
        const NLib::CDateTime sent(NPlat::Now() - std::max<std::int64_t>(NPlat::TickMs() - nSentMs, 0) / 1000);
        CWrtnCard::CPos& pos = *a.pPos;
        if (IsRunTime1(pos.m_nState))
            pos.m_tRt1Start = sent;
        else
            pos.m_tRt2Start = sent;
    }
}

void CWrtnMngr::SendAgain(CActive& a)
{
    // The command never reached the unit: the damper has not moved. It is sent again when the
    // link allows; nothing was measured.
    CWrtnCard::CPos& pos = *a.pPos;
    a.seen.clear();
    if (IsRunTime1(pos.m_nState))
    {
        a.bSwitched = false;
        pos.m_tsRuntime1 = NLib::CDuration();
        SetPosState(pos, ePosOutputSet);
    }
    else
    {
        // Run time 1 was measured; the output still stands switched.
        pos.m_tsRuntime2 = NLib::CDuration();
        SetPosState(pos, ePosLz1Second);
        a.bLinkWait = true;
    }
    NotifyEntry(eWrtnNtfPos, a);
}

void CWrtnMngr::ResumeAfterOutage()
{
    if (!UnitHearsRun())
        return;
    for (std::size_t i = 0; i < m_active.size(); ++i)
    {
        CActive& a = *m_active[i];
        if (!a.bLinkWait || a.pPos->m_nState != ePosLz1Second)
            continue;
        CTick t = MakeTick(a);
        StepLz1Second(t);
    }
}

void CWrtnMngr::Watch()
{
    // Every damper being measured is looked at on every tick, whichever is served: a change of
    // its end switches counts from the tick that first sees it.
    IZntrWrtn& unit = GetZntrWrtn();
    const NLib::CDateTime now = NLib::CDateTime::Now();
    const std::int64_t nMs = NPlat::TickMs();
    const unsigned nFaults = unit.GetLineFaults();
    const bool bLinkUp = UnitHearsRun();
    for (const std::unique_ptr<CActive>& p : m_active)
    {
        CActive& a = *p;
        const CWrtnCard::CPos& pos = *a.pPos;
        if (!IsWatched(pos.m_nState))
            continue;
        const DWORD nInputs = unit.GetSlotInputs(pos.m_nModBusPos);
        const DWORD nSwitches = nInputs & InputMask(pos);
        if (nSwitches != a.nSeen)
        {
            a.seen.push_back({nInputs, nMs, now, nFaults, bLinkUp});
            a.nSeen = nSwitches;
        }
        // The line failed while the damper runs: no later look measures it. Unless a look before
        // the failure may end its run time, its output goes back at once; the damper gets its
        // result when it is served.
        const auto valid = [&a](const CSeen& s) { return s.nFaults == a.nCmdFaults && s.bLinkUp; };
        if (a.bCmdWritten && a.bSwitched && (nFaults != a.nCmdFaults || !bLinkUp) &&
            std::none_of(a.seen.begin(), a.seen.end(), valid))
        {
            Owe(pos.m_nModBusPos, OutputOf(pos), pos.m_nAnfangswert, pos.m_strKlappe);
            a.bSwitched = false;
        }
    }
}

void CWrtnMngr::UpdateWatched()
{
    for (const std::unique_ptr<CActive>& p : m_active)
        if (IsWatched(p->pPos->m_nState))
            Update(p->pPos->m_nModBusPos);
}

bool CWrtnMngr::Update(int nBus)
{
    if (std::find(m_updated.begin(), m_updated.end(), nBus) != m_updated.end())
        return true;
    m_updated.push_back(nBus);
    // A unit that answers slowly is not asked again for a module before it answered: the
    // queue to it would grow without end and hold back what puts the plant back.
    IZntrWrtn& unit = GetZntrWrtn();
    const auto it = m_updateLines.find(nBus);
    if (it != m_updateLines.end() && unit.GetLineAnswer(it->second) == eWrtnAnswerPending)
        return true;
    if (!unit.SendUpdate(nBus))
        return false;
    m_updateLines[nBus] = unit.LastLine();
    return true;
}

NLib::CDuration CWrtnMngr::RunTime(const CTick& t)
{
    const std::int64_t nMs = t.nMs - t.a.nCmdMs;
    return NLib::CDuration(nMs <= 0 ? 0 : (nMs + 999) / 1000);
}

DWORD CWrtnMngr::InputMask(const CWrtnCard::CPos& pos)
{
    return pos.m_nIOnum == 2 && IsTirlo(pos) ? DWORD(12) : DWORD(3);
}

int CWrtnMngr::OutputOf(const CWrtnCard::CPos& pos)
{
    return pos.m_nIOnum == 1 ? 1 : 2;
}

void CWrtnMngr::LeaveWindow(CActive& a)
{
    NotifyEntry(eWrtnNtfDone, a);
    const int nBus = a.pPos->m_nModBusPos;
    // The module's marking goes when the last of its dampers under test leaves.
    Release(a, std::any_of(m_active.begin(), m_active.end(), [&](const std::unique_ptr<CActive>& p) {
                return p.get() != &a && p->bMarked && p->pPos->m_nModBusPos == nBus;
            }));
    const std::size_t nServed = m_nCursor;
    m_active.erase(m_active.begin() + static_cast<std::ptrdiff_t>(nServed));
    // The cursor stands on the entry that followed the one that left.
    m_nCursor = nServed < m_active.size() ? nServed : 0;
    const bool bWasEmpty = m_active.empty();
    if (!FillActive())
        m_nStepResult = 2;
    else if (bWasEmpty)
        m_nCursor = 0;
}

void CWrtnMngr::NotifyEntry(int nCode, CActive& a)
{
    Tell(nCode, eWrtnNtfEntry, &a);
}

bool CWrtnMngr::IsModuleDone(const CWrtnCard::CPos& pos, bool bPerChannel) const
{
    if (IsTirlo(pos))
        return bPerChannel || pos.IsDone();
    if (!pos.IsDone())
        return false;
    const auto it = m_byBus.find(pos.m_nModBusPos);
    if (it == m_byBus.end())
        return false;
    for (int i : it->second)
    {
        const CWrtnCard::CPos& other = m_card.m_arrPos[static_cast<std::size_t>(i)];
        if (&other != &pos)
            return other.IsDone();
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Abort and end

void CWrtnMngr::StateAbort()
{
    IZntrWrtn& unit = GetZntrWrtn();
    for (const std::unique_ptr<CActive>& p : m_active)
    {
        CWrtnCard::CPos& pos = *p->pPos;
        pos.m_nPrevState = pos.m_nState;
        pos.m_nState = ePosAborted;
        pos.m_nStatus = eWrtnStatusAborted;
        // A damper not switched gets its initial value once more, through the owner (while the
        // unit has lost the run's login, after the new login). A switched one is owed below.
        if (pos.m_nAnfangswert != -1 && !p->bSwitched && unit.IsLinkUp())
            Owe(pos.m_nModBusPos, OutputOf(pos), pos.m_nAnfangswert, pos.m_strKlappe);
        NotifyEntry(eWrtnNtfDone, *p);
        StorePos(p->nIndex);
    }
    // No module stays marked for maintenance after an abort.
    ReleaseWindow();
    PayOwed();
    // The external access cleared, unless another holder (the simulation window) keeps it open.
    unit.Owed().SendAgain(CWrtnOwed::eExternal);
    m_nStepResult = 0;
}

void CWrtnMngr::ReleaseWindow()
{
    // Whatever ends the run, no damper is left switched away from its initial value and no
    // module marked for maintenance.
    for (const std::unique_ptr<CActive>& p : m_active)
        Release(*p, false);
}

void CWrtnMngr::Release(CActive& a, bool bOthersHoldTheMarking)
{
    const CWrtnCard::CPos& pos = *a.pPos;
    if (a.bSwitched && pos.m_nAnfangswert != -1)
        Owe(pos.m_nModBusPos, OutputOf(pos), pos.m_nAnfangswert, pos.m_strKlappe);
    a.bSwitched = false;
    if (a.bMarked && !bOthersHoldTheMarking)
        Owe(pos.m_nModBusPos, 0, 0, pos.m_strKlappe);
    a.bMarked = false;
}

void CWrtnMngr::Owe(int nBus, int nOutput, int nValue, const CString& strKlappe)
{
    IZntrOwed& owed = GetZntrWrtn().Owed();
    if (nOutput == 0)
        owed.PutBack(RunOwed(CWrtnOwed::eMarking, nBus, 0, 0, strKlappe));
    else
        owed.PutBack(RunOwed(CWrtnOwed::eOutput, nBus, nOutput, nValue, strKlappe));
}

CWrtnOwed CWrtnMngr::DamperOutput(const CWrtnCard::CPos& pos, int nValue)
{
    return RunOwed(CWrtnOwed::eOutput, pos.m_nModBusPos, OutputOf(pos), nValue, pos.m_strKlappe);
}

bool CWrtnMngr::SwitchDamper(const CWrtnCard::CPos& pos, int nValue)
{
    return GetZntrWrtn().Owed().Switch(DamperOutput(pos, pos.m_nAnfangswert), nValue) != 0;
}

void CWrtnMngr::DamperBack(const CWrtnCard::CPos& pos)
{
    GetZntrWrtn().Owed().Forget(DamperOutput(pos, pos.m_nAnfangswert));
}

int CWrtnMngr::InitialValue(const CTick& t)
{
    const int nHeld = GetZntrWrtn().Owed().PutBackValue(DamperOutput(t.pos, 0));
    if (nHeld >= 0)
        return nHeld;
    return (t.nOut & DWORD(t.nOutput)) == DWORD(t.nOutput) ? 1 : 0;
}

void CWrtnMngr::PayOwed()
{
    // An output counts as back when a read of the module's words, answered after the command,
    // shows it; a marking when the unit confirms "maintenance %d 0"; the login when the unit
    // takes the ordinary one. Until then the owner asks again whenever the link allows.
    GetZntrWrtn().Owed().Pay();
}

CString CWrtnMngr::NotPutBackText() const
{
    // The promise only while the owner still asks the unit for something.
    const IZntrOwed& owed = GetZntrWrtn().Owed();
    return "Die Anlage ist nicht vollständig zurückgestellt: die Zentrale hat es nicht bestätigt." +
           owed.Describe(eWrtnHolderRun) +
           (owed.IsOwed(eWrtnHolderRun) ? "\nDas Programm stellt sie zurück, sobald die Zentrale wieder antwortet; "
                                          "bitte an der Zentrale prüfen."
                                        : "\nBitte an der Zentrale prüfen und zurückstellen.");
}

bool CWrtnMngr::LeftInUnit() const
{
    return !GetZntrWrtn().Owed().GetOwed(eWrtnHolderRun).empty();
}

void CWrtnMngr::StorePos(int nIndex)
{
    if (!UpdatePos(nIndex))
        m_bPosUnsaved = true;
}

int CWrtnMngr::RunStatus() const
{
    int nCount[eWrtnStatusLinkLost + 1] = {};
    for (const CWrtnCard::CPos& pos : m_card.m_arrPos)
        if (pos.m_nStatus >= 0 && pos.m_nStatus <= eWrtnStatusLinkLost)
            ++nCount[pos.m_nStatus];
    // The first that applies; a damper whose output could not be switched is a failure too, and
    // so is one that could not be tested at all. A damper whose test the line cut short is
    // tested when the run is started again, as an aborted one is.
    static const std::pair<int, int> s_rules[] = {
        {eWrtnStatusAborted, eWrtnStatusAborted},       {eWrtnStatusLinkLost, eWrtnStatusAborted},
        {eWrtnStatusCheckError, eWrtnStatusCheckError}, {eWrtnStatusNoBus, eWrtnStatusCheckError},
        {eWrtnStatusGone, eWrtnStatusCheckError},       {eWrtnStatusExtTimeout, eWrtnStatusExtTimeout},
        {eWrtnStatusTimeout, eWrtnStatusTimeout},       {eWrtnStatusFaulty, eWrtnStatusFaulty},
        {eWrtnStatusRunning, eWrtnStatusCheckError},    {eWrtnStatusNew, eWrtnStatusNew},
    };
    for (const auto& [nFound, nStatus] : s_rules)
        if (nCount[nFound] > 0)
            return nStatus;
    // A run without a damper tested nothing.
    return m_card.m_arrPos.empty() ? eWrtnStatusNew : eWrtnStatusOk;
}

void CWrtnMngr::StateEnd()
{
    IZntrWrtn& unit = GetZntrWrtn();
    IZntrOwed& owed = unit.Owed();
    if (!m_bEnding)
    {
        m_bEnding = true;
        m_nEndMs = NPlat::TickMs();
        ReleaseWindow();
        // A damper whose test the end cut short is as prepared: it is tested on the next run.
        for (const std::unique_ptr<CActive>& p : m_active)
            if (p->pPos->m_nState != ePosAborted)
                ResetPos(*p->pPos);
        m_active.clear();
        // Out of maintenance, once what the run switched and marked is back: what its groups'
        // links switched goes back too. A login the unit refused before the run switched
        // anything left nothing in the unit to put back.
        if (m_bLoggedIn && !m_bPrepared && owed.GetLogin(eWrtnHolderRun) == eWrtnLoginRefused &&
            !owed.IsOwed(eWrtnHolderRun))
            owed.Forget(RunOwed(CWrtnOwed::eLogin, 0));
        owed.PutBackAll(eWrtnHolderRun);
        m_bLoggedIn = false;
        m_bLoggingIn = false;
    }
    // The plant is put back before the unit is left: the end waits for it while the unit does
    // not confirm it (the link down), a while. A unit that answers at once is done on this tick.
    PayOwed();
    PayOwed();
    // A window that closes waits a few seconds for the unit's confirmations, none while the
    // link is down. A run whose login was never confirmed switched nothing: its logout is
    // waited for a few seconds while the link is up (its answer may just come late), else it
    // goes when the link allows, without a wait.
    const bool bClosed = m_bClosing && (!unit.IsLinkUp() || NPlat::TickMs() - m_nCloseMs >= CLOSE_WAIT_MS);
    const std::int64_t nWaitMs = m_bPrepared       ? std::int64_t(PUT_BACK_WAIT_SECONDS) * 1000
                                 : unit.IsLinkUp() ? CLOSE_WAIT_MS
                                                   : 0;
    // What the unit refused is not waited for: the user is told now, the owner asks a few times
    // more.
    if (owed.AwaitsUnit(eWrtnHolderRun) && !m_bNoWait && !m_bSilent && !bClosed && NPlat::TickMs() - m_nEndMs < nWaitMs)
    {
        m_nStepResult = c_nPuttingBack;
        return;
    }
    m_bEnding = false;
    const int nCid = m_card.m_nCid;
    // A result the database refused on its tick is written now, with the whole run.
    if (m_bPosUnsaved)
        m_bPosUnsaved = !SaveRunning();
    // The whole card as the engine has it (name and user too), for when the stored run cannot
    // be read.
    CWrtnCard ran;
    ran.TakeWhole(m_card);
    // The status comes from the stored positions when they hold every result; otherwise, and when
    // they cannot be read, from the engine's.
    const bool bRead = !m_bPosUnsaved && OnTakeCard(nCid) != FALSE;
    if (!bRead)
        m_card.TakeWhole(ran);
    m_card.m_nStatus = RunStatus();
    // A run that started by itself is due again at its next date once it has tested its
    // dampers; one that met a dead link stays due, to be tried again.
    if (m_bPrepared && !MetADeadLink())
        MoveNextDate();
    // A run never stored (it ended before its preparation, a refused login) has nothing to store.
    // The engine's card, stored whole, carries every result.
    const bool bStored = nCid == 0 || OnModifyCard(nullptr) != FALSE;
    m_bPosUnsaved = !bStored;
    OnCloseCard();
    // What the run measured stays with the window when it could not be stored: the whole card.
    CWrtnCard judged;
    judged.TakeWhole(m_card);
    if (!bStored || !OnTakeCard(nCid))
        m_card.TakeWhole(judged);
    if (m_bPosUnsaved)
        RunFailure(
            "Das Ergebnis des Wartungslaufs konnte nicht gespeichert werden:\n" +
            (m_strStoreError.IsEmpty() ? CString("Die Projektdatei nimmt keine Änderung an.") : m_strStoreError) +
            "\nDie Messwerte bleiben im Fenster: drucken Sie sie, und speichern Sie sie, sobald die Projektdatei "
            "wieder beschreibbar ist.");
    // What could not be put back is told plainly; the owner goes on putting back what the unit
    // did not refuse.
    if (LeftInUnit())
    {
        m_strNotPutBack = NotPutBackText();
        RunFailure(m_strNotPutBack);
    }
    // The unit's links stay off after the run while its program does not fit the bus.
    if (unit.IsPrgStale())
        g_logUserInfo.Write(unit.PrgStaleNote());
    Tell(eWrtnNtfDone, eWrtnNtfCard, &m_card);
    m_nStepResult = 0;
}

bool CWrtnMngr::SaveRunning()
{
    // Stored as aborted while it executes: an interrupted run is found as aborted.
    m_card.m_nStatus = eWrtnStatusAborted;
    const BOOL bSaved = SaveAll();
    OnCloseCard();
    m_card.m_nStatus = eWrtnStatusRunning;
    return bSaved != FALSE;
}

// ---------------------------------------------------------------------------------------------
// Group programs

CWrtnGrpVkPrg* CWrtnMngr::FindGrpPrg(int nKind, int nGroupId)
{
    const auto it = m_prgs.find({nKind, nGroupId});
    return it == m_prgs.end() ? nullptr : &it->second;
}

bool CWrtnMngr::BuildGrpPrg(const CWrtnCard::CPos& pos, int nKind)
{
    if (FindGrpPrg(nKind, pos.m_nMaintGrpId))
        return true;
    CWrtnGrpVkPrg prg;
    if (!prg.Build(nKind, pos.m_nMaintGrpId))
        return false;
    m_prgs.emplace(std::make_pair(nKind, pos.m_nMaintGrpId), prg);
    return true;
}

bool CWrtnMngr::RunGrpPrg(const CWrtnCard::CPos& pos, int nKind)
{
    CWrtnGrpVkPrg* pPrg = FindGrpPrg(nKind, pos.m_nMaintGrpId);
    if (!pPrg)
        return false;
    pPrg->Run();
    return true;
}

bool CWrtnMngr::IsGrpStart(const CWrtnCard::CPos& pos, int nKind)
{
    CWrtnGrpVkPrg* pPrg = FindGrpPrg(nKind, pos.m_nMaintGrpId);
    return !pPrg || pPrg->IsStart();
}

int CWrtnMngr::GetGrpDelayLeft(const CWrtnCard::CPos& pos, int nKind)
{
    CWrtnGrpVkPrg* pPrg = FindGrpPrg(nKind, pos.m_nMaintGrpId);
    return pPrg ? pPrg->GetDelayLeft() : 1;
}

bool CWrtnMngr::UpdateGrpInput(const CWrtnCard::CPos& pos, int nKind)
{
    CWrtnGrpVkPrg* pPrg = FindGrpPrg(nKind, pos.m_nMaintGrpId);
    const int nBus = pPrg ? pPrg->GetNextModule() : -1;
    if (nBus < 0)
        return true;
    return Update(nBus);
}

bool CWrtnMngr::BuildGroupPrograms(const CWrtnCard::CPos& pos)
{
    CString strWhy;
    try
    {
        for (int nKind : {eWgvKindPrep, eWgvKindCond, eWgvKindLink})
            if (!BuildGrpPrg(pos, nKind))
            {
                strWhy = "sie lassen sich nicht ordnen oder prüfen.";
                break;
            }
    }
    catch (const NLib::CExcp& e)
    {
        strWhy = static_cast<const char*>(e.GetText());
    }
    catch (const CDaoException& e)
    {
        strWhy = e.GetDescription();
    }
    if (strWhy.IsEmpty())
        return true;
    CString strText;
    strText.Format("Die Verknüpfungen der Wartungsgruppe \"%s\" können nicht ausgeführt werden: %s",
                   pos.m_strGroupName.GetString(), strWhy.GetString());
    RunFailure(strText);
    return false;
}
