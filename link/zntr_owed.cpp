#include "link/zntr_owed.h"

#include "framework/logfile.h"
#include "platform/base/clock.h"

#include <algorithm>

namespace
{

bool IsPoint(int nWhat)
{
    return nWhat == CWrtnOwed::eOutput || nWhat == CWrtnOwed::eInput;
}

bool OfHolder(const CWrtnOwed& what, int nHolder)
{
    return nHolder == 0 || what.nHolder == nHolder;
}

} // namespace

CZntrOwed::CZntrOwed(IZntrWrtn& unit, IZntrModeLines& lines) : m_unit(unit), m_lines(lines)
{
    const int order[MODES] = {CWrtnOwed::ePause, CWrtnOwed::eManual, CWrtnOwed::eLoglevel, CWrtnOwed::eSimulation,
                              CWrtnOwed::eExternal};
    for (int i = 0; i < MODES; ++i)
        m_modes[i].nWhat = order[i];
}

CZntrOwed::~CZntrOwed()
{
    // A box of TellWaiting still open learns that the owner went with its manager.
    *m_pAlive = false;
}

CZntrOwed::CItem CZntrOwed::Item(const CWrtnOwed& what)
{
    CItem item;
    item.what = what;
    return item;
}

bool CZntrOwed::Same(const CWrtnOwed& a, const CWrtnOwed& b)
{
    if (a.nWhat != b.nWhat || a.nHolder != b.nHolder)
        return false;
    if (IsPoint(a.nWhat))
        return a.nBus == b.nBus && a.nNr == b.nNr;
    return a.nWhat != CWrtnOwed::eMarking || a.nBus == b.nBus;
}

CZntrOwed::CItem* CZntrOwed::Find(const CWrtnOwed& what)
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const CItem& i) { return Same(i.what, what); });
    return it == m_items.end() ? nullptr : &*it;
}

const CZntrOwed::CItem* CZntrOwed::FindLogin(int nHolder) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(), [&](const CItem& i) {
        return i.what.nWhat == CWrtnOwed::eLogin && i.what.nHolder == nHolder;
    });
    return it == m_items.end() ? nullptr : &*it;
}

// ---------------------------------------------------------------------------------------------
// The login

int CZntrOwed::LogIn(int nHolder)
{
    if (m_lines.SendLogin() < 0)
        return -1;
    CWrtnOwed login;
    login.nWhat = CWrtnOwed::eLogin;
    login.nHolder = nHolder;
    CItem* pItem = Find(login);
    if (!pItem)
    {
        m_items.push_back(Item(login));
        pItem = &m_items.back();
    }
    // A logout still owed from before goes out ahead of this login on the line.
    pItem->bDue = false;
    pItem->nStep = 0;
    pItem->nLogin = eWrtnLoginWaiting;
    pItem->bRelogin = false;
    pItem->bAfterDrop = false;
    pItem->nRefused = 0;
    pItem->line = m_unit.LastLine();
    pItem->nAskedMs = NPlat::TickMs();
    return 1;
}

int CZntrOwed::GetLogin(int nHolder) const
{
    const CItem* pItem = FindLogin(nHolder);
    return pItem ? pItem->nLogin : eWrtnLoginNone;
}

bool CZntrOwed::HoldsLogin() const
{
    // Held, or let go of while what its holder put back still needs it.
    return std::any_of(m_items.begin(), m_items.end(), [&](const CItem& i) {
        return i.what.nWhat == CWrtnOwed::eLogin && (!i.bDue || OwesBeforeLogin(i.what.nHolder));
    });
}

void CZntrOwed::UnitRestarted()
{
    // Its modes are its ordinary ones again; a line still on its way may reach it afterwards.
    for (CMode& mode : m_modes)
    {
        mode.bUnsure = mode.nSent >= 0;
        mode.nSent = -1;
        mode.nUnit = 0;
        mode.bKnown = true;
        mode.nKnownDrops = m_nLinkDrops;
        mode.nRefused = 0;
        mode.nGivenUp = -1;
        mode.nAskedMs = 0;
    }

    for (CItem& item : m_items)
        if (item.what.nWhat == CWrtnOwed::eLogin &&
            (item.nLogin == eWrtnLoginWaiting || item.nLogin == eWrtnLoginConfirmed))
        {
            item.nLogin = eWrtnLoginWaiting;
            item.bRelogin = true;
            item.bAfterDrop = false;
        }
    // A put-back sent under the lost login may not have reached the unit before it restarted
    // (its line is taken out of the queue): it is sent again once the new login is confirmed.
    for (CItem& item : m_items)
        if (item.bDue && item.nStep == 1 && NeedsLogin(item))
        {
            item.nStep = 0;
            item.nAskedMs = 0;
        }
    // What must differ from its ordinary modes goes again.
    PayModes();
}

void CZntrOwed::UnitReports(int nWhat, int nValue)
{
    if (nWhat != CWrtnOwed::eManual)
        return;
    CMode& mode = ModeOf(nWhat);
    // Only links found on where they must be off count: the unit started again unseen (or lost
    // them otherwise). A line on its way is answered first.
    if (nValue != 0 || mode.nSent >= 0 || mode.nUnit == 0)
        return;
    mode.nUnit = 0;
    mode.bKnown = true;
    mode.nKnownDrops = m_nLinkDrops;
    PayMode(mode, NPlat::TickMs());
}

void CZntrOwed::FollowLogin(CItem& item)
{
    if (item.bRelogin)
    {
        if (m_unit.IsLinkUp() && m_lines.SendLogin() > 0)
        {
            item.bRelogin = false;
            item.line = m_unit.LastLine();
            item.nAskedMs = NPlat::TickMs();
        }
        return;
    }
    switch (m_unit.GetLineAnswer(item.line))
    {
    case eWrtnAnswerOk:
        item.nLogin = eWrtnLoginConfirmed;
        item.bAfterDrop = false;
        break;
    case eWrtnAnswerRefused:
        // Asked again only because the link dropped: the unit did not restart as far as the
        // program knows, so the login it confirmed stands.
        item.nLogin = item.bAfterDrop ? eWrtnLoginConfirmed : eWrtnLoginRefused;
        item.bAfterDrop = false;
        break;
    case eWrtnAnswerLost:
        // Lost with the link: the unit may not have it. It goes again once the link is up.
        if (m_unit.IsLinkUp() && m_lines.SendLogin() > 0)
        {
            item.line = m_unit.LastLine();
            item.nAskedMs = NPlat::TickMs();
        }
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Held and owed

void CZntrOwed::Hold(const CWrtnOwed& what)
{
    if (CWrtnOwed::IsMode(what.nWhat))
    {
        HoldMode(what);
        return;
    }
    if (CItem* pItem = Find(what))
    {
        // Set again: what puts it back is what it was before it was first set.
        pItem->bDue = false;
        pItem->nStep = 0;
        pItem->nRefused = 0;
        pItem->what.bRefused = false;
        return;
    }
    m_items.push_back(Item(what));
}

int CZntrOwed::Switch(const CWrtnOwed& what, int nValue)
{
    // A point of a module off the bus is never switched: nothing would confirm it back.
    if (!IsPoint(what.nWhat) || !IsBusPosition(what.nBus))
        return 0;
    // An output of a holder logged in for maintenance goes only while the unit holds that login.
    if (what.nWhat == CWrtnOwed::eOutput && FindLogin(what.nHolder) && GetLogin(what.nHolder) != eWrtnLoginConfirmed)
        return 0;
    const int nQueued = what.nWhat == CWrtnOwed::eOutput ? m_lines.SetOutput(what.nBus, what.nNr, nValue)
                                                         : m_lines.SetInput(what.nBus, what.nNr, nValue);
    if (!nQueued)
        return 0;
    CItem* pItem = Find(what);
    if (!pItem)
    {
        m_items.push_back(Item(what));
        return 1;
    }
    // Switched again: it goes back to where it was before its first switch; unless the unit
    // would not take that back, then it goes back to where it was just now.
    if (pItem->what.bRefused)
        pItem->what.nValue = what.nValue;
    if (!what.strName.IsEmpty())
    {
        pItem->what.strName = what.strName;
        pItem->what.bLink = what.bLink;
    }
    pItem->bDue = false;
    pItem->nStep = 0;
    pItem->nRefused = 0;
    pItem->what.bRefused = false;
    return 1;
}

int CZntrOwed::PutBackValue(const CWrtnOwed& what) const
{
    const auto it = std::find_if(m_items.begin(), m_items.end(),
                                 [&](const CItem& i) { return Same(i.what, what) && !i.what.bRefused; });
    return it == m_items.end() ? -1 : it->what.nValue;
}

void CZntrOwed::PutBack(const CWrtnOwed& what)
{
    if (CWrtnOwed::IsMode(what.nWhat))
    {
        PutBackMode(what);
        return;
    }
    CItem* pItem = Find(what);
    // What is let go of goes in the order it was let go of.
    if (pItem && !pItem->bDue)
    {
        CItem held = *pItem;
        Forget(what);
        m_items.push_back(held);
        pItem = &m_items.back();
    }
    if (!pItem)
    {
        m_items.push_back(Item(what));
        pItem = &m_items.back();
    }
    else if (pItem->what.nValue != what.nValue)
    {
        pItem->what.nValue = what.nValue;
        pItem->nStep = 0;
        pItem->nRefused = 0;
        pItem->what.bRefused = false;
    }
    if (!what.strName.IsEmpty())
    {
        pItem->what.strName = what.strName;
        pItem->what.bLink = what.bLink;
    }
    // Let go of now: it goes at once.
    if (!pItem->bDue)
    {
        pItem->nStep = 0;
        pItem->nAskedMs = 0;
    }
    pItem->bDue = true;
}

void CZntrOwed::PutBackAll(int nHolder)
{
    for (CItem& item : m_items)
        if (OfHolder(item.what, nHolder) && !item.bDue)
        {
            item.bDue = true;
            item.nStep = 0;
            item.nAskedMs = 0;
        }
    PayModes();
}

void CZntrOwed::Forget(const CWrtnOwed& what)
{
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(), [&](const CItem& i) { return Same(i.what, what); }),
                  m_items.end());
}

bool CZntrOwed::IsOwed(int nHolder) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const CItem& i) { return i.bDue && !i.what.bRefused && OfHolder(i.what, nHolder); });
}

bool CZntrOwed::AwaitsUnit(int nHolder) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const CItem& i) {
        if (!i.bDue || i.what.bRefused || i.nRefused > 0 || !OfHolder(i.what, nHolder))
            return false;
        // A logout behind what the unit refused waits for that, not for the unit.
        return i.what.nWhat != CWrtnOwed::eLogin || !OwesBeforeLogin(i.what.nHolder);
    });
}

bool CZntrOwed::Has(const CWrtnOwed& what) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const CItem& i) { return Same(i.what, what); });
}

std::vector<CWrtnOwed> CZntrOwed::GetOwed(int nHolder) const
{
    std::vector<CWrtnOwed> owed;
    for (const CItem& item : m_items)
        if (item.bDue && OfHolder(item.what, nHolder))
            owed.push_back(item.what);
    return owed;
}

bool CZntrOwed::Holds(int nHolder) const
{
    return std::any_of(m_items.begin(), m_items.end(),
                       [&](const CItem& i) { return !i.bDue && i.what.nHolder == nHolder; });
}

bool CZntrOwed::OwesBeforeLogin(int nHolder) const
{
    return std::any_of(m_items.begin(), m_items.end(), [&](const CItem& i) {
        return i.bDue && !i.what.bRefused && i.what.nHolder == nHolder && i.what.nWhat != CWrtnOwed::eLogin;
    });
}

bool CZntrOwed::NeedsLogin(const CItem& item) const
{
    return (item.what.nWhat == CWrtnOwed::eOutput || item.what.nWhat == CWrtnOwed::eMarking) &&
           FindLogin(item.what.nHolder) != nullptr;
}

void CZntrOwed::GiveUp(CItem& item)
{
    item.what.bRefused = true;
    item.nStep = 0;
    g_logErrorAct.Write("Die Zentrale nimmt nicht zurück, was das Programm gesetzt hat; es wird nicht mehr gesendet." +
                        Describe(std::vector<CWrtnOwed>{item.what}) +
                        "\nBitte an der Zentrale prüfen und zurückstellen.");
}

// ---------------------------------------------------------------------------------------------
// The lines of a maintenance run and of commissioning

int CZntrOwed::Mark(int nHolder, int nBus)
{
    // The marking is the holder's again, whatever it owed of it from before.
    CWrtnOwed marking;
    marking.nWhat = CWrtnOwed::eMarking;
    marking.nHolder = nHolder;
    marking.nBus = nBus;
    Forget(marking);
    return m_lines.SetMaintenance(nBus, 1);
}

int CZntrOwed::ClearMarkings()
{
    return m_lines.ClearMaintenance();
}

int CZntrOwed::CloseExternal(int nBus)
{
    return m_lines.SendExternal(nBus, 0);
}

int CZntrOwed::SetExternalTimeout(int nSeconds)
{
    return m_lines.SendExternalTimeout(nSeconds);
}

// ---------------------------------------------------------------------------------------------
// Paying

void CZntrOwed::Pay()
{
    // A box of a step lets the timer in: that step is not over yet.
    if (m_bPaying)
        return;
    m_bPaying = true;
    const std::int64_t nMs = NPlat::TickMs();
    // The link is back: the unit may have started again unseen meanwhile, so what must differ
    // from its ordinary modes goes again.
    const bool bUp = m_unit.IsLinkUp();
    if (!bUp && m_bLinkWasUp)
        ++m_nLinkDrops;
    if (bUp && !m_bLinkWasUp)
    {
        for (CMode& mode : m_modes)
            if (WantedAt(mode.nWhat, nMs) != 0 && mode.nSent < 0 && (!mode.bKnown || mode.nKnownDrops != m_nLinkDrops))
                mode.bAgain = true;
        // So may a maintenance login it had taken: it is asked again, and outputs and markings
        // wait for its "OK".
        for (CItem& item : m_items)
            if (item.what.nWhat == CWrtnOwed::eLogin && item.nLogin == eWrtnLoginConfirmed &&
                (!item.bDue || OwesBeforeLogin(item.what.nHolder)))
            {
                item.nLogin = eWrtnLoginWaiting;
                item.bRelogin = true;
                item.bAfterDrop = true;
            }
    }
    m_bLinkWasUp = bUp;
    for (std::size_t i = 0; i < m_items.size();)
    {
        CItem& item = m_items[i];
        const bool bLogin = item.what.nWhat == CWrtnOwed::eLogin;
        // The maintenance login is followed while it is held, and while what the holder let go
        // of still needs it.
        if (bLogin && item.nLogin == eWrtnLoginWaiting && (!item.bDue || OwesBeforeLogin(item.what.nHolder)))
            FollowLogin(item);
        // The modes are paid below, one line each.
        if (!item.bDue || item.what.bRefused || CWrtnOwed::IsMode(item.what.nWhat))
        {
            ++i;
            continue;
        }
        // The holder's login goes last: what it switched is put back while it may.
        if (bLogin && OwesBeforeLogin(item.what.nHolder))
        {
            ++i;
            continue;
        }
        // Outputs and markings of a maintenance holder wait for the unit to hold its login; one
        // the unit refuses leaves them to the user.
        if (!bLogin && NeedsLogin(item) && GetLogin(item.what.nHolder) != eWrtnLoginConfirmed)
        {
            if (GetLogin(item.what.nHolder) == eWrtnLoginRefused)
                GiveUp(item);
            ++i;
            continue;
        }
        if (item.nStep == 1 && Confirmed(item, nMs))
        {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        // What the unit refused is asked again at ever longer spans.
        const std::int64_t nRetryMs = RETRY_MS << std::max(0, item.nRefused - 1);
        if (item.nStep == 0 && !item.what.bRefused && m_unit.IsLinkUp() &&
            (item.nAskedMs == 0 || nMs - item.nAskedMs >= nRetryMs) && !Send(item))
            item.nAskedMs = nMs; // the unit took nothing: again a little later
        ++i;
    }
    PayModes();
    // The user learns what the unit would not take after the step (TellWaiting).
    m_bPaying = false;
}

void CZntrOwed::TellWaiting()
{
    // One box at a time: what comes while it is open (the box lets the timers in, and the owner
    // pays on) is shown after it.
    if (m_bTelling)
        return;
    m_bTelling = true;
    const std::shared_ptr<bool> alive = m_pAlive;
    while (!m_tell.empty())
    {
        const CString strText = m_tell.front();
        m_tell.erase(m_tell.begin());
        m_unit.TellUser(strText);
        if (!*alive)
            return;
    }
    m_bTelling = false;
}

// ---------------------------------------------------------------------------------------------
// The unit's modes

CZntrOwed::CMode& CZntrOwed::ModeOf(int nWhat)
{
    for (CMode& mode : m_modes)
        if (mode.nWhat == nWhat)
            return mode;
    return m_modes[0];
}

const CZntrOwed::CMode& CZntrOwed::ModeOf(int nWhat) const
{
    for (const CMode& mode : m_modes)
        if (mode.nWhat == nWhat)
            return mode;
    return m_modes[0];
}

int CZntrOwed::Wanted(int nWhat) const
{
    return WantedAt(nWhat, NPlat::TickMs());
}

int CZntrOwed::WantedAt(int nWhat, std::int64_t nMs) const
{
    int nWanted = 0;
    bool bOff = false;
    bool bOn = false;
    for (const CItem& item : m_items)
    {
        if (item.bDue || item.what.nWhat != nWhat)
            continue;
        const int nValue = item.what.nValue;
        switch (nWhat)
        {
        case CWrtnOwed::ePause:
            // A pause runs out in the unit by itself.
            if (nMs - item.nHeldMs < std::int64_t(nValue) * 1000)
                nWanted = std::max(nWanted, nValue);
            break;
        case CWrtnOwed::eLoglevel:
            nWanted = std::max(nWanted, nValue);
            break;
        case CWrtnOwed::eManual:
            (nValue != 0 ? bOff : bOn) = true;
            break;
        default:
            nWanted = 1;
            break;
        }
    }
    // The links stay off while the unit's program does not fit the bus, unless the user runs
    // them anyway.
    if (nWhat == CWrtnOwed::eManual)
        return bOff || (!bOn && m_unit.IsPrgStale()) ? 1 : 0;
    return nWanted;
}

void CZntrOwed::SendAgain(int nWhat)
{
    if (!CWrtnOwed::IsMode(nWhat))
        return;
    CMode& mode = ModeOf(nWhat);
    const std::int64_t nMs = NPlat::TickMs();
    // The answer to its last line taken first: a line with that value still on its way goes.
    PayMode(mode, nMs);
    if (mode.nSent < 0 || mode.nSent != WantedAt(nWhat, nMs))
        mode.bAgain = true;
    PayMode(mode, nMs);
}

int CZntrOwed::ModeState(int nWhat) const
{
    const CMode& mode = ModeOf(nWhat);
    const int nWanted = Wanted(nWhat);
    if (mode.nGivenUp >= 0 && mode.nGivenUp == nWanted)
        return eWrtnModeRefused;
    if (mode.nRefused > 0)
        return eWrtnModeAskedAgain;
    if (mode.nSent >= 0)
        return eWrtnModeOnItsWay;
    if (mode.bAgain || mode.bUnsure || mode.nUnit != nWanted)
        return m_unit.IsLinkUp() ? eWrtnModeOnItsWay : eWrtnModeNoLink;
    return eWrtnModeHeld;
}

void CZntrOwed::HoldMode(const CWrtnOwed& what)
{
    CItem* pItem = Find(what);
    if (!pItem)
    {
        m_items.push_back(Item(what));
        pItem = &m_items.back();
    }
    pItem->bDue = false;
    pItem->what.nValue = what.nValue;
    pItem->what.bRefused = false;
    pItem->nRefused = 0;
    pItem->nHeldMs = NPlat::TickMs();
    CMode& mode = ModeOf(what.nWhat);
    // A pause held anew runs its seconds from now.
    if (what.nWhat == CWrtnOwed::ePause)
        mode.bAgain = true;
    PayMode(mode, pItem->nHeldMs);
}

void CZntrOwed::PutBackMode(const CWrtnOwed& what)
{
    CMode& mode = ModeOf(what.nWhat);
    CItem* pItem = Find(what);
    // Never held: nothing of the holder's to put back, but the unit gets what it must hold.
    if (!pItem)
    {
        SendAgain(what.nWhat);
        return;
    }
    pItem->bDue = true;
    PayMode(mode, NPlat::TickMs());
}

void CZntrOwed::PayModes()
{
    const std::int64_t nMs = NPlat::TickMs();
    for (CMode& mode : m_modes)
        PayMode(mode, nMs);
}

void CZntrOwed::PayMode(CMode& mode, std::int64_t nMs)
{
    const int nWanted = WantedAt(mode.nWhat, nMs);
    if (mode.nSent >= 0)
    {
        const int nSent = mode.nSent;
        switch (m_unit.GetLineAnswer(mode.line))
        {
        case eWrtnAnswerOk:
            mode.nUnit = nSent;
            mode.nUnitMs = mode.nAskedMs;
            mode.bKnown = true;
            mode.nKnownDrops = m_nLinkDrops;
            mode.bUnsure = false;
            mode.nSent = -1;
            mode.nRefused = 0;
            break;
        case eWrtnAnswerRefused:
            // Still to be set: asked again a little later (counted from when it went).
            mode.nSent = -1;
            mode.bAgain = true;
            if (++mode.nRefused >= REFUSED_TRIES)
                GiveUpMode(mode, nSent);
            break;
        case eWrtnAnswerLost:
            // It may or may not have reached the unit.
            mode.nSent = -1;
            mode.bUnsure = true;
            mode.nAskedMs = 0;
            break;
        default:
            if (LineOverdue(mode.line, mode.nAskedMs, nMs))
            {
                mode.nSent = -1;
                mode.bUnsure = true;
                mode.nAskedMs = 0;
            }
            break;
        }
    }
    // The unit's pause runs out by itself.
    if (mode.nWhat == CWrtnOwed::ePause && mode.nUnit > 0 && nMs - mode.nUnitMs >= std::int64_t(mode.nUnit) * 1000)
        mode.nUnit = 0;
    // Another value is wished: the unit is asked anew.
    if (mode.nGivenUp >= 0 && mode.nGivenUp != nWanted)
    {
        mode.nGivenUp = -1;
        mode.nRefused = 0;
    }
    const bool bDiffers = mode.bAgain || mode.bUnsure || mode.nUnit != nWanted;
    const std::int64_t nRetryMs = RETRY_MS << std::max(0, mode.nRefused - 1);
    // A queue that took nothing just now is asked again a little later.
    const bool bQueueWait = mode.nNotTakenMs != 0 && nMs - mode.nNotTakenMs < RETRY_MS;
    if (mode.nSent < 0 && mode.nGivenUp < 0 && bDiffers && m_unit.IsLinkUp() && !bQueueWait &&
        (mode.nRefused == 0 || nMs - mode.nAskedMs >= nRetryMs))
    {
        if (mode.nWhat == CWrtnOwed::eExternal && nWanted != 0)
        {
            // Its holders open the access themselves: nothing to send.
            mode.nUnit = nWanted;
            mode.bUnsure = false;
            mode.bAgain = false;
        }
        else if (SendMode(mode.nWhat, nWanted))
        {
            mode.nSent = nWanted;
            mode.line = m_unit.LastLine();
            mode.nAskedMs = nMs;
            mode.nNotTakenMs = 0;
            mode.bAgain = false;
        }
        else
            mode.nNotTakenMs = std::max<std::int64_t>(nMs, 1);
    }
    SettleMode(mode, nWanted);
}

bool CZntrOwed::SendMode(int nWhat, int nValue)
{
    switch (nWhat)
    {
    case CWrtnOwed::eManual:
        return m_lines.SendManual(nValue) != 0;
    case CWrtnOwed::eSimulation:
        return m_lines.SendSimulation(nValue) != 0;
    case CWrtnOwed::eExternal:
        return m_lines.SendExternalClear() != 0;
    case CWrtnOwed::eLoglevel:
        return m_lines.SendLoglevel(nValue) != 0;
    case CWrtnOwed::ePause:
        return m_lines.SendPause(nValue) != 0;
    default:
        return false;
    }
}

// What holders let go of is no longer owed once the unit holds what it must, or when the others
// keep it as it was; what the unit refused for good is named as such.
void CZntrOwed::SettleMode(const CMode& mode, int nWanted)
{
    const bool bHolds = mode.nSent < 0 && !mode.bUnsure && !mode.bAgain && mode.nUnit == nWanted;
    m_items.erase(std::remove_if(m_items.begin(), m_items.end(),
                                 [&](const CItem& i) {
                                     // Held and let go of while the others keep it as it was.
                                     const bool bKept = i.nHeldMs != 0 && mode.nGivenUp < 0 && i.what.nValue == nWanted;
                                     return i.bDue && i.what.nWhat == mode.nWhat && (bHolds || bKept);
                                 }),
                  m_items.end());
    for (CItem& item : m_items)
        if (item.bDue && item.what.nWhat == mode.nWhat)
        {
            item.what.bRefused = mode.nGivenUp >= 0;
            item.nRefused = mode.nRefused;
        }
}

void CZntrOwed::GiveUpMode(CMode& mode, int nValue)
{
    mode.nGivenUp = nValue;
    static const char* const s_words[] = {"", "", "", "", "simulation", "external", "manual", "", "loglevel", "pause"};
    CString strLine;
    if (mode.nWhat == CWrtnOwed::eExternal)
        strLine = "external clear";
    else
        strLine.Format("%s %d", s_words[mode.nWhat], nValue);
    CString strText;
    strText.Format("Die Zentrale hat \"%s\" %d-mal abgelehnt; das Programm sendet es nicht mehr.", strLine.GetString(),
                   REFUSED_TRIES);
    // What the unit may hold instead: the links as they were; another mode not back.
    if (mode.nWhat == CWrtnOwed::eManual || nValue == 0)
        strText += Describe(std::vector<CWrtnOwed>{CWrtnOwed::Mode(mode.nWhat, 0, nValue == 0 ? 1 : 0)});
    strText += "\nBitte an der Zentrale prüfen.";
    g_logErrorAct.Write(strText);
    m_tell.push_back(strText);
}

bool CZntrOwed::Send(CItem& item)
{
    const CWrtnOwed& w = item.what;
    item.nRequest = 0;
    switch (w.nWhat)
    {
    case CWrtnOwed::eOutput:
    case CWrtnOwed::eInput:
        if (!(w.nWhat == CWrtnOwed::eOutput ? m_lines.SetOutput(w.nBus, w.nNr, w.nValue)
                                            : m_lines.SetInput(w.nBus, w.nNr, w.nValue)))
            return false;
        // The module's words read after it tell whether it is back.
        item.nRequest = m_unit.ReadModuleIo(w.nBus);
        if (item.nRequest == 0)
            return false;
        break;
    case CWrtnOwed::eMarking:
        item.nRequest = m_lines.SetMaintenance(w.nBus, 0);
        if (item.nRequest == 0)
            return false;
        break;
    case CWrtnOwed::eLogin: {
        // Out of maintenance, into the ordinary role: what counts is that its line went out,
        // whether or not the unit has answered "version" in this connection yet.
        if (!m_lines.SendLogout())
            return false;
        const CWrtnLine logout = m_unit.LastLine();
        m_unit.ChkConnect();
        const CWrtnLine login = m_unit.LastLine();
        if (login.nSlot == logout.nSlot && login.nSeq == logout.nSeq && login.nEpoch == logout.nEpoch)
            return false;
        break;
    }
    default:
        return false;
    }
    item.line = m_unit.LastLine();
    item.nAskedMs = NPlat::TickMs();
    item.nStep = 1;
    return true;
}

bool CZntrOwed::Overdue(const CItem& item, std::int64_t nMs) const
{
    return LineOverdue(item.line, item.nAskedMs, nMs);
}

bool CZntrOwed::LineOverdue(const CWrtnLine& line, std::int64_t nAskedMs, std::int64_t nMs) const
{
    std::int64_t nSentMs = nAskedMs;
    unsigned nFaults = 0;
    const int nFate = m_unit.GetLineFate(line, nSentMs, nFaults);
    // A line waiting behind others has not been asked yet.
    if (nFate == eWrtnLineQueued)
        return false;
    return nFate == eWrtnLineUnsent || nMs - nSentMs > ANSWER_MS;
}

bool CZntrOwed::Confirmed(CItem& item, std::int64_t nMs)
{
    const CWrtnOwed& w = item.what;
    int nResult = 0;
    bool bBack = false;
    switch (w.nWhat)
    {
    case CWrtnOwed::eOutput:
    case CWrtnOwed::eInput: {
        DWORD nInputs = 0;
        DWORD nOutputs = 0;
        nResult = m_unit.GetModuleIoResult(item.nRequest, w.nBus, nInputs, nOutputs);
        const DWORD nWord = w.nWhat == CWrtnOwed::eOutput ? nOutputs : nInputs;
        bBack = nResult == 0 && ((nWord >> (w.nNr - 1)) & 1U) == DWORD(w.nValue != 0 ? 1 : 0);
        break;
    }
    case CWrtnOwed::eMarking:
        nResult = m_unit.GetMaintResult(item.nRequest, w.nBus);
        bBack = nResult == 0;
        break;
    default: {
        const int nAnswer = m_unit.GetLineAnswer(item.line);
        nResult = nAnswer == eWrtnAnswerPending   ? 2
                  : nAnswer == eWrtnAnswerOk      ? 0
                  : nAnswer == eWrtnAnswerRefused ? 1
                                                  : 5;
        bBack = nResult == 0;
        break;
    }
    }
    if (bBack)
        return true;
    // Refused, or answered and not back: sent again, a few times.
    if ((nResult == 0 || nResult == 1) && ++item.nRefused >= REFUSED_TRIES)
    {
        GiveUp(item);
        return false;
    }
    // Not answered yet: it waits, unless its answer is overdue. Lost: sent again.
    if (nResult != 2 || Overdue(item, nMs))
        item.nStep = 0;
    return false;
}

// ---------------------------------------------------------------------------------------------
// In words

CString CZntrOwed::Describe(int nHolder) const
{
    return Describe(GetOwed(nHolder));
}

CString CZntrOwed::Describe(const std::vector<CWrtnOwed>& owed)
{
    std::vector<CWrtnOwed> byBus = owed;
    std::stable_sort(byBus.begin(), byBus.end(),
                     [](const CWrtnOwed& a, const CWrtnOwed& b) { return a.nBus < b.nBus; });
    CString strDampers;
    CString strLinks;
    CString strPoints;
    CString strModules;
    CString strModes;
    for (const CWrtnOwed& o : byBus)
    {
        // What the unit would not take back is named as such.
        const char* pszRefused = o.bRefused ? " (von der Zentrale abgelehnt)" : "";
        CString strLine;
        switch (o.nWhat)
        {
        case CWrtnOwed::eOutput:
        case CWrtnOwed::eInput:
            strLine.Format("\n    %s (Bus-Nr. %03d, %s %d soll %s sein)%s", o.strName.GetString(), o.nBus,
                           o.nWhat == CWrtnOwed::eOutput ? "Ausgang" : "Eingang", o.nNr, o.nValue ? "an" : "aus",
                           pszRefused);
            (o.nHolder != eWrtnHolderRun ? strPoints : o.bLink ? strLinks : strDampers) += strLine;
            break;
        case CWrtnOwed::eMarking:
            strLine.Format("\n    Bus-Nr. %03d%s", o.nBus, pszRefused);
            strModules += strLine;
            break;
        case CWrtnOwed::eSimulation:
            strModes += CString("\nDie Zentrale kann noch im Simulationsbetrieb sein") + pszRefused + ".";
            break;
        case CWrtnOwed::eExternal:
            strModes += CString("\nDer externe Zugriff auf die Module kann noch freigegeben sein") + pszRefused + ".";
            break;
        case CWrtnOwed::eManual:
            strModes += CString(o.nValue != 0 ? "\nDie Verknüpfungen der Zentrale können noch abgeschaltet sein"
                                              : "\nDie Verknüpfungen der Zentrale können noch eingeschaltet sein") +
                        pszRefused + ".";
            break;
        case CWrtnOwed::eLoglevel:
            strModes += CString("\nDie Zentrale kann noch ohne Änderungsmeldungen arbeiten (Meldeliste, Tagesprotokoll "
                                "und Drucker erhalten dann keine Änderungen)") +
                        pszRefused + ".";
            break;
        case CWrtnOwed::ePause:
            strModes += CString("\nDie Zentrale kann ihre Arbeit noch angehalten haben") + pszRefused + ".";
            break;
        case CWrtnOwed::eLogin:
            strModes += CString("\nDie Zentrale kann noch für die Wartung angemeldet sein") + pszRefused + ".";
            break;
        default:
            break;
        }
    }
    CString strText;
    if (!strDampers.IsEmpty())
        strText += "\nKlappen, deren Ausgang noch geschaltet sein kann:" + strDampers;
    if (!strLinks.IsEmpty())
        strText += "\nAusgänge der Verknüpfungen der Wartungsgruppen, die noch geschaltet sein können:" + strLinks;
    if (!strPoints.IsEmpty())
        strText += "\nEin- und Ausgänge, die noch simuliert sein können:" + strPoints;
    if (!strModules.IsEmpty())
        strText += "\nModule, die noch für die Wartung gekennzeichnet sein können:" + strModules;
    return strText + strModes;
}
