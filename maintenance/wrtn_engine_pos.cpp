// The run engine's work on one damper per tick: the guard of the group's condition, the step of
// the damper's test state (one function per state, from the table below), and the common end
// of the tick (judging, storing, releasing the module, leaving the window).
#include "link/wrtn_hooks.h"
#include "maintenance/wrtn_grp_vk_card.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/base/clock.h"

#include <algorithm>
#include <bitset>
#include <iterator>

namespace
{

// Bits that differ between two input words under the mask.
int DiffCount(DWORD a, DWORD b, DWORD nMask)
{
    return static_cast<int>(std::bitset<16>((a ^ b) & nMask & 0xFFFFU).count());
}

// The lowest input (1-based) that differs under the mask: the damper's own end switches, never
// those of the module's other channel; 0 when none does.
int LowestDiff(DWORD a, DWORD b, DWORD nMask)
{
    const DWORD d = (a ^ b) & nMask;
    for (int i = 0; i < 16; ++i)
        if (d & (DWORD(1) << i))
            return i + 1;
    return 0;
}

// One of the damper's two end switches made: it rests at that end.
bool AtAnEnd(DWORD nSwitches)
{
    return std::bitset<16>(nSwitches & 0xFFFFU).count() == 1;
}

// The states that compare the end switches with where they stood.
bool IsMeasuring(int nState)
{
    return nState == ePosLz1Moved || nState == ePosLz1First || nState == ePosLz2Moved || nState == ePosLz2First;
}

bool IsRunTime1State(int nState)
{
    return nState == ePosLz1Moved || nState == ePosLz1First;
}

void SetState(CWrtnCard::CPos& pos, int nState)
{
    pos.m_nPrevState = pos.m_nState;
    pos.m_nState = nState;
}

} // namespace

const CWrtnMngr::CPosStepRow CWrtnMngr::s_posSteps[] = {
    {ePosIdle, &CWrtnMngr::StepIdle},           {ePosPrepare, &CWrtnMngr::StepPrepare},
    {ePosWaitCond, &CWrtnMngr::StepWaitCond},   {ePosStartDelay, &CWrtnMngr::StepStartDelay},
    {ePosMark, &CWrtnMngr::StepMark},           {ePosVerifyMark, &CWrtnMngr::StepVerifyMark},
    {ePosOutputSet, &CWrtnMngr::StepOutputSet}, {ePosReadStart, &CWrtnMngr::StepReadStart},
    {ePosLz1Moved, &CWrtnMngr::StepLz1Moved},   {ePosLz1First, &CWrtnMngr::StepLz1First},
    {ePosLz1Second, &CWrtnMngr::StepLz1Second}, {ePosLz1WaitStop, &CWrtnMngr::StepLz1WaitStop},
    {ePosLz2Moved, &CWrtnMngr::StepLz2Moved},   {ePosLz2First, &CWrtnMngr::StepLz2First},
    {ePosLz2Second, &CWrtnMngr::StepLz2Second}, {ePosUnmarked, &CWrtnMngr::StepUnmarked},
};

CWrtnMngr::CTick CWrtnMngr::MakeTick(CActive& a)
{
    CWrtnCard::CPos& pos = *a.pPos;
    IZntrWrtn& unit = GetZntrWrtn();
    const int nBus = pos.m_nModBusPos;
    return CTick{a,
                 pos,
                 nBus ? unit.GetSlotInputs(nBus) : 0,
                 nBus ? unit.GetSlotOutputs(nBus) : 0,
                 OutputOf(pos),
                 InputMask(pos),
                 NLib::CDateTime::Now(),
                 NPlat::TickMs(),
                 unit.GetLineFaults(),
                 UnitHearsRun()};
}

void CWrtnMngr::ServeEntry(CActive& a)
{
    CWrtnCard::CPos& pos = *a.pPos;
    CTick t = MakeTick(a);
    // Once the damper is past its preparation the group's condition must hold on every tick.
    if (pos.m_nState != ePosIdle && pos.m_nState != ePosPrepare && pos.m_nState != ePosWaitCond)
    {
        RunGrpPrg(pos, eWgvKindLink);
        if (!RunGrpPrg(pos, eWgvKindCond) || !IsGrpStart(pos, eWgvKindCond))
        {
            RequestAbort();
            return;
        }
    }
    // The changes of the end switches seen since the damper was last served are taken in their
    // order, each at the time it was seen; without one, the words as last reported, now.
    const CTick live = t;
    do
    {
        const bool bSeen = IsMeasuring(pos.m_nState) && !a.seen.empty();
        t.nIn = bSeen ? a.seen.front().nInputs : live.nIn;
        t.now = bSeen ? a.seen.front().t : live.now;
        t.nMs = bSeen ? a.seen.front().nMs : live.nMs;
        t.nFaults = bSeen ? a.seen.front().nFaults : live.nFaults;
        t.bLinkUp = bSeen ? a.seen.front().bLinkUp : live.bLinkUp;
        if (bSeen)
            a.seen.erase(a.seen.begin());
        const int nState = pos.m_nState;
        const auto it = std::find_if(std::begin(s_posSteps), std::end(s_posSteps),
                                     [nState](const CPosStepRow& r) { return r.nState == nState; });
        if (it != std::end(s_posSteps) && (this->*it->pStep)(t) == ePosEndRun)
        {
            m_nStepResult = 3;
            return;
        }
    } while (IsMeasuring(pos.m_nState) && !a.seen.empty());
    EndOfTick(t);
}

void CWrtnMngr::EndOfTick(CTick& t)
{
    CWrtnCard::CPos& pos = t.pos;
    if (pos.m_nState == ePosDone)
        Judge(pos);
    if (pos.IsDone())
        StorePos(t.a.nIndex);
    if (IsModuleDone(pos, false))
        GetZntrWrtn().Owed().CloseExternal(pos.m_nModBusPos);
    if (pos.m_nState == ePosDone || pos.m_nState == ePosError)
        LeaveWindow(t.a);
    else if (pos.m_nState != ePosAborted)
    {
        ++m_nCursor;
        m_nStepResult = 0;
    }
}

void CWrtnMngr::Judge(CWrtnCard::CPos& pos) const
{
    const CWrtnCard::CWindow* pWindow = nullptr;
    if (pos.m_strDevType == "BSK" || pos.m_strDevType.IsEmpty())
        pWindow = &m_card.m_bsk;
    else if (pos.m_strDevType == "ERK")
        pWindow = &m_card.m_erk;
    const bool bOk = pWindow && pos.m_tsRuntime1 >= pWindow->m_rt1Min && pos.m_tsRuntime1 <= pWindow->m_rt1Max &&
                     pos.m_tsRuntime2 >= pWindow->m_rt2Min && pos.m_tsRuntime2 <= pWindow->m_rt2Max;
    pos.m_nStatus = bOk ? eWrtnStatusOk : eWrtnStatusFaulty;
}

void CWrtnMngr::Fail(CTick& t, int nResult)
{
    // The damper leaves the window at the end of the tick: what it owes the plant is asked then.
    SetState(t.pos, ePosError);
    t.pos.m_nStatus = nResult;
}

bool CWrtnMngr::LookCounts(CTick& t)
{
    CWrtnCard::CPos& pos = t.pos;
    if (!t.a.bCmdWritten)
    {
        // The command waits in the queue: the damper has not been told yet.
        Update(pos.m_nModBusPos);
        return false;
    }
    if (t.nFaults == t.a.nCmdFaults && t.bLinkUp)
        return true;
    // The line failed since the command went out: what this look sees may be seconds old. The
    // time is not the damper's; neither a time-out nor a fault is judged on it.
    if (IsRunTime1State(pos.m_nState))
        pos.m_tsRuntime1 = NLib::CDuration();
    else
        pos.m_tsRuntime2 = NLib::CDuration();
    Fail(t, eWrtnStatusLinkLost);
    return false;
}

bool CWrtnMngr::WaitsForLink(CTick& t)
{
    if (t.bLinkUp)
    {
        t.a.bLinkWait = false;
        return false;
    }
    // Nothing is switched while the unit cannot hear it; a link that stays down longer than the
    // run's time-out ends the damper's test.
    t.a.bLinkWait = true;
    if (m_nDownSinceMs != 0 && t.nMs - m_nDownSinceMs > m_card.m_tsTimeout.GetSeconds() * 1000)
        Fail(t, eWrtnStatusLinkLost);
    return true;
}

void CWrtnMngr::CommandQueued(CTick& t)
{
    // The run time counts from the command; when it goes out on the line later, from then.
    IZntrWrtn& unit = GetZntrWrtn();
    t.a.nCmdMs = t.nMs;
    t.a.cmdLine = unit.LastLine();
    t.a.bCmdWritten = false;
    t.a.nCmdFaults = unit.GetLineFaults();
    t.a.bLinkWait = false;
    t.a.seen.clear();
}

// ---------------------------------------------------------------------------------------------
// Preparation, condition, start delay, marking

CWrtnMngr::EPosStep CWrtnMngr::StepIdle(CTick& t)
{
    // A damper whose module is off the bus gets its result; the run goes on with the others.
    if (!IsBusPosition(t.pos.m_nModBusPos))
    {
        Fail(t, eWrtnStatusNoBus);
        return ePosGoOn;
    }
    if (WaitsForLink(t))
        return ePosGoOn;
    // The module's words are read for the damper's start: its output is switched once they came.
    IZntrWrtn& unit = GetZntrWrtn();
    t.a.nIoRequest = unit.ReadModuleIo(t.pos.m_nModBusPos);
    t.a.tIoAsked = t.now;
    if (t.a.nIoRequest == 0 && !unit.ReadIo(t.pos.m_nModBusPos))
    {
        Fail(t, eWrtnStatusExtTimeout);
        return ePosGoOn;
    }
    if (!BuildGroupPrograms(t.pos))
    {
        t.pos.m_nState = ePosError;
        NotifyEntry(eWrtnNtfPos, t.a);
        return ePosEndRun;
    }
    t.pos.m_nAnfangswert = InitialValue(t);
    SetState(t.pos, ePosPrepare);
    NotifyEntry(eWrtnNtfPos, t.a);
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepPrepare(CTick& t)
{
    // The preparation switches outputs: only while the unit hears the run.
    if (WaitsForLink(t))
        return ePosGoOn;
    t.pos.m_nPrevState = t.pos.m_nState;
    RunGrpPrg(t.pos, eWgvKindPrep);
    NotifyEntry(eWrtnNtfPos, t.a);
    t.pos.m_nState = ePosWaitCond;
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepWaitCond(CTick& t)
{
    t.pos.m_nPrevState = t.pos.m_nState;
    if (FindGrpPrg(eWgvKindCond, t.pos.m_nMaintGrpId) && RunGrpPrg(t.pos, eWgvKindCond) &&
        !IsGrpStart(t.pos, eWgvKindCond))
    {
        UpdateGrpInput(t.pos, eWgvKindCond);
        NotifyEntry(eWrtnNtfPos, t.a);
        return ePosGoOn;
    }
    NotifyEntry(eWrtnNtfPos, t.a);
    const int nLeft = GetGrpDelayLeft(t.pos, eWgvKindCond);
    if (nLeft == 0)
        t.pos.m_nState = GetZntrWrtn().HasMaintMarking() ? ePosMark : ePosOutputSet;
    else
    {
        t.a.nDelayLeft = nLeft;
        t.pos.m_nState = ePosStartDelay;
    }
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepStartDelay(CTick& t)
{
    t.pos.m_nPrevState = t.pos.m_nState;
    const int nLeft = GetGrpDelayLeft(t.pos, eWgvKindCond);
    t.a.nDelayLeft = nLeft;
    NotifyEntry(eWrtnNtfPos, t.a);
    if (nLeft == 0)
        t.pos.m_nState = GetZntrWrtn().HasMaintMarking() ? ePosMark : ePosOutputSet;
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepMark(CTick& t)
{
    if (WaitsForLink(t))
        return ePosGoOn;
    t.pos.m_nPrevState = t.pos.m_nState;
    // Its marking is the damper's now, whatever was owed the module from before.
    t.pos.m_nMarkRequest = GetZntrWrtn().Owed().Mark(eWrtnHolderRun, t.pos.m_nModBusPos);
    t.a.bMarked = t.pos.m_nMarkRequest != 0;
    t.a.tAsked = t.now;
    NotifyEntry(eWrtnNtfPos, t.a);
    t.pos.m_nState = ePosVerifyMark;
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepVerifyMark(CTick& t)
{
    t.pos.m_nPrevState = t.pos.m_nState;
    const int nResult = GetZntrWrtn().GetMaintResult(t.pos.m_nMarkRequest, t.pos.m_nModBusPos);
    if (nResult == 0)
    {
        NotifyEntry(eWrtnNtfPos, t.a);
        t.pos.m_nState = ePosOutputSet;
    }
    else if (nResult == 5)
    {
        // The line was lost on its way: the module is marked again when the link allows (it may
        // be marked already).
        t.pos.m_nState = ePosMark;
        NotifyEntry(eWrtnNtfPos, t.a);
    }
    else if (nResult != 2)
    {
        // Refused by the unit: the module was not marked; a line lost on its way may have
        // marked it all the same.
        t.a.bMarked = nResult != 1 && t.a.bMarked;
        Fail(t, eWrtnStatusCheckError);
    }
    else if (t.now - t.a.tAsked > m_card.m_tsTimeout)
        Fail(t, eWrtnStatusCheckError); // no answer within the run's time-out
    return ePosGoOn;
}

// ---------------------------------------------------------------------------------------------
// Run time 1

bool CWrtnMngr::HasStartWords(CTick& t)
{
    CActive& a = t.a;
    if (a.nIoRequest == 0)
        return true;
    IZntrWrtn& unit = GetZntrWrtn();
    DWORD nInputs = 0;
    DWORD nOutputs = 0;
    const int nResult = unit.GetModuleIoResult(a.nIoRequest, t.pos.m_nModBusPos, nInputs, nOutputs);
    const bool bInTime = t.now - a.tIoAsked <= m_card.m_tsTimeout;
    if ((nResult == 2 || nResult == 5) && bInTime)
    {
        // Not answered yet, or lost with the link: a damper measured from words the unit never
        // reported would be judged on them.
        if (nResult == 5)
            a.nIoRequest = unit.ReadModuleIo(t.pos.m_nModBusPos);
        return false;
    }
    if (nResult == 0 && bInTime && !AtAnEnd(nInputs & t.nInMask))
    {
        // Neither or both end switches made: the damper is on its way (its output put back just
        // before). Switched now it would turn mid-way and be judged on that; the unit is asked
        // again until it rests at an end, after the run's time-out it is measured as it stands.
        a.nIoRequest = unit.ReadModuleIo(t.pos.m_nModBusPos);
        return false;
    }
    // The words as reported now, the answer's or later ones (without an answer, the last).
    a.nIoRequest = 0;
    if (nResult == 0)
        t.pos.m_nAnfangswert = InitialValue(t);
    return true;
}

CWrtnMngr::EPosStep CWrtnMngr::StepOutputSet(CTick& t)
{
    if (WaitsForLink(t) || !HasStartWords(t))
        return ePosGoOn;
    t.pos.m_nPrevState = t.pos.m_nState;
    // The owner holds the output from here on: it goes back to the initial value whatever ends
    // the test.
    if (!SwitchDamper(t.pos, 1 - t.pos.m_nAnfangswert))
    {
        Fail(t, eWrtnStatusExtTimeout);
        return ePosGoOn;
    }
    // Run time 1 counts from this command; the end switches are watched from here on.
    t.a.bSwitched = true;
    CommandQueued(t);
    t.a.nSeen = t.nIn & t.nInMask;
    t.pos.m_tRt1Start = t.now;
    t.pos.m_nRt1StInVect = t.nIn;
    NotifyEntry(eWrtnNtfOutputSet, t.a);
    t.pos.m_nState = ePosReadStart;
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepReadStart(CTick& t)
{
    Update(t.pos.m_nModBusPos);
    SetState(t.pos, ePosLz1Moved);
    NotifyEntry(eWrtnNtfLz1Started, t.a);
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepLz1Moved(CTick& t)
{
    CWrtnCard::CPos& pos = t.pos;
    if (!LookCounts(t))
        return ePosGoOn;
    pos.m_tsRuntime1 = RunTime(t);
    // A refused update changes nothing here: the words are the last reported either way, and
    // the time-out still counts.
    Update(pos.m_nModBusPos);
    const int n = DiffCount(t.nIn, pos.m_nRt1StInVect, t.nInMask);
    if (n == 0)
    {
        if (pos.m_tsRuntime1 > m_card.m_tsTimeout)
            Fail(t, eWrtnStatusTimeout);
        NotifyEntry(eWrtnNtfLz1Wait, t.a);
        return ePosGoOn;
    }
    pos.m_nRt1FcInVect = t.nIn;
    pos.m_tRt1Fc = t.now;
    pos.m_nRt1FirstBit = n == 1 ? LowestDiff(pos.m_nRt1StInVect, t.nIn, t.nInMask) : 0;
    SetState(pos, ePosLz1First);
    NotifyEntry(eWrtnNtfLz1First, t.a);
    if (n == 2)
    {
        // Both switches between two looks.
        pos.m_nRt1ScInVect = t.nIn;
        pos.m_nRt1SecondBit = 0;
        pos.m_tRt1Sc = pos.m_tRt1Fc;
        SetState(pos, ePosLz1Second);
        NotifyEntry(eWrtnNtfLz1Second, t.a);
    }
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepLz1First(CTick& t)
{
    CWrtnCard::CPos& pos = t.pos;
    if (!LookCounts(t))
        return ePosGoOn;
    pos.m_tsRuntime1 = RunTime(t);
    Update(pos.m_nModBusPos);
    const int n = DiffCount(t.nIn, pos.m_nRt1FcInVect, t.nInMask);
    if (n == 0)
    {
        if (pos.m_tsRuntime1 > m_card.m_tsTimeout)
            Fail(t, eWrtnStatusTimeout);
        NotifyEntry(eWrtnNtfLz1Wait, t.a);
    }
    else if (n == 1)
    {
        pos.m_nRt1ScInVect = t.nIn;
        pos.m_nRt1SecondBit = LowestDiff(pos.m_nRt1FcInVect, t.nIn, t.nInMask);
        pos.m_tRt1Sc = t.now;
        SetState(pos, ePosLz1Second);
        NotifyEntry(eWrtnNtfLz1Second, t.a);
        // The first switch went back: the damper returned instead of reaching its end.
        if (pos.m_nRt1SecondBit == pos.m_nRt1FirstBit)
            Fail(t, eWrtnStatusFaulty);
    }
    else
        Fail(t, eWrtnStatusFaulty);
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepLz1Second(CTick& t)
{
    CWrtnCard::CPos& pos = t.pos;
    // The wait after run time 1 holds this damper only: the others are served meanwhile.
    const double dWait = static_cast<double>(pos.m_tsRuntime1.GetSeconds()) * m_card.m_nRt1EndWait / 100.0;
    if (static_cast<double>((t.now - pos.m_tRt1Sc).GetSeconds()) < dWait)
        return ePosGoOn;
    if (WaitsForLink(t))
        return ePosGoOn;
    if (!SwitchDamper(pos, pos.m_nAnfangswert))
    {
        Fail(t, eWrtnStatusExtTimeout);
        return ePosGoOn;
    }
    // Run time 2 counts from this command. The output is owed back until run time 2 has seen
    // the damper come back: the command may be lost on its way.
    CommandQueued(t);
    t.a.nSeen = pos.m_nRt1ScInVect & t.nInMask;
    pos.m_tRt2Start = t.now;
    pos.m_nRt2StInVect = pos.m_nRt1ScInVect;
    SetState(pos, ePosLz1WaitStop);
    return ePosGoOn;
}

// ---------------------------------------------------------------------------------------------
// Run time 2

CWrtnMngr::EPosStep CWrtnMngr::StepLz1WaitStop(CTick& t)
{
    Update(t.pos.m_nModBusPos);
    SetState(t.pos, ePosLz2Moved);
    NotifyEntry(eWrtnNtfLz2Started, t.a);
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepLz2Moved(CTick& t)
{
    CWrtnCard::CPos& pos = t.pos;
    if (!LookCounts(t))
        return ePosGoOn;
    Update(pos.m_nModBusPos);
    pos.m_tsRuntime2 = RunTime(t);
    const int n = DiffCount(t.nIn, pos.m_nRt2StInVect, t.nInMask);
    if (n == 0)
    {
        if (pos.m_tsRuntime2 > m_card.m_tsTimeout)
            Fail(t, eWrtnStatusTimeout);
        NotifyEntry(eWrtnNtfLz2Wait, t.a);
        return ePosGoOn;
    }
    pos.m_nRt2FcInVect = t.nIn;
    pos.m_tRt2Fc = t.now;
    pos.m_nRt2FirstBit = n == 1 ? LowestDiff(pos.m_nRt2StInVect, t.nIn, t.nInMask) : 0;
    SetState(pos, ePosLz2First);
    NotifyEntry(eWrtnNtfLz2First, t.a);
    if (n == 2)
    {
        pos.m_nRt2ScInVect = t.nIn;
        pos.m_nRt2SecondBit = 0;
        pos.m_tRt2Sc = pos.m_tRt2Fc;
        SetState(pos, ePosLz2Second);
        NotifyEntry(eWrtnNtfLz2Second, t.a);
        // The damper came back: its output was switched back.
        t.a.bSwitched = false;
        DamperBack(pos);
    }
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepLz2First(CTick& t)
{
    CWrtnCard::CPos& pos = t.pos;
    if (!LookCounts(t))
        return ePosGoOn;
    Update(pos.m_nModBusPos);
    pos.m_tsRuntime2 = RunTime(t);
    const int n = DiffCount(t.nIn, pos.m_nRt2FcInVect, t.nInMask);
    if (n == 0)
    {
        if (pos.m_tsRuntime2 > m_card.m_tsTimeout)
            Fail(t, eWrtnStatusTimeout);
        NotifyEntry(eWrtnNtfLz2Wait, t.a);
    }
    else if (n == 1)
    {
        pos.m_nRt2ScInVect = t.nIn;
        pos.m_tRt2Sc = t.now;
        pos.m_nRt2SecondBit = LowestDiff(pos.m_nRt2FcInVect, t.nIn, t.nInMask);
        SetState(pos, ePosLz2Second);
        NotifyEntry(eWrtnNtfLz2Second, t.a);
        if (pos.m_nRt2SecondBit == pos.m_nRt2FirstBit)
            Fail(t, eWrtnStatusFaulty);
        else
        {
            // The damper came back: its output was switched back.
            t.a.bSwitched = false;
            DamperBack(pos);
        }
    }
    else
        Fail(t, eWrtnStatusFaulty);
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepLz2Second(CTick& t)
{
    t.pos.m_nPrevState = t.pos.m_nState;
    // The module's marking goes when the damper leaves the window (LeaveWindow).
    t.pos.m_nState = GetZntrWrtn().HasMaintMarking() ? ePosUnmarked : ePosDone;
    return ePosGoOn;
}

CWrtnMngr::EPosStep CWrtnMngr::StepUnmarked(CTick& t)
{
    SetState(t.pos, ePosDone);
    return ePosGoOn;
}
