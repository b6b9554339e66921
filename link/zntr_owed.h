// The one owner of what the program has set in the central unit: the maintenance login,
// outputs of a run (its dampers' and those its groups' links switch) and its markings, simulated
// inputs and outputs, simulation mode, external access and the unit's links switched off. A
// holder switches an output or input through it (Switch) or registers what it sets, and lets go
// of it; what it let go of is sent back whenever the link is up, again when the unit does not
// confirm it, until it does, whether its holder goes on, stops or is gone; what the unit refuses
// REFUSED_TRIES times (asked at growing spans) is no longer asked, written to "ErrorAct" and named
// by Describe. Outputs and markings of a holder that logged in for maintenance go only while the
// unit holds that login (a restart of the unit ends it: it is asked again); the holder's logout
// goes last. The unit's modes (links off, log level, pause, simulation, external access) are what
// the holds make them (IZntrOwed): one line at a time each, sent again when the link returns or
// the unit restarted. A run's markings, a module's external access and the access time-out go
// through it too. Works on the unit through IZntrWrtn and sends the lines that change the unit's
// state through IZntrModeLines, which only it has; the central-unit manager keeps one for the
// program (CZntrWrtn), tests give it a unit of theirs. What the user must be told is shown after
// the step that found it, never inside one.
#pragma once

#include "link/wrtn_hooks.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZntrOwed : public IZntrOwed
{
  public:
    // A confirmation that has not come this long after its line went out is asked again.
    static constexpr std::int64_t ANSWER_MS = 10000;
    // A put-back the unit refused or reported not done is sent again after this long, twice as
    // long after each further refusal.
    static constexpr std::int64_t RETRY_MS = 2000;
    // The unit refused a put-back (or reported it not done) this often: it is no longer asked.
    static constexpr int REFUSED_TRIES = 5;

    // unit: the lines' fates and answers, the module words, the outputs and the login; lines: the
    // lines that change the unit's state, which only the owner sends.
    CZntrOwed(IZntrWrtn& unit, IZntrModeLines& lines);
    ~CZntrOwed() override;
    CZntrOwed(const CZntrOwed&) = delete;
    CZntrOwed& operator=(const CZntrOwed&) = delete;

    int LogIn(int nHolder) override;
    int GetLogin(int nHolder) const override;
    bool HoldsLogin() const override;
    void UnitRestarted() override;
    void UnitReports(int nWhat, int nValue) override;
    int Wanted(int nWhat) const override;
    void SendAgain(int nWhat) override;
    int ModeState(int nWhat) const override;
    void Hold(const CWrtnOwed& what) override;
    int Switch(const CWrtnOwed& what, int nValue) override;
    int PutBackValue(const CWrtnOwed& what) const override;
    void PutBack(const CWrtnOwed& what) override;
    void PutBackAll(int nHolder) override;
    void Forget(const CWrtnOwed& what) override;
    bool IsOwed(int nHolder) const override;
    bool AwaitsUnit(int nHolder) const override;
    bool Has(const CWrtnOwed& what) const override;
    std::vector<CWrtnOwed> GetOwed(int nHolder) const override;
    CString Describe(int nHolder) const override;
    bool Holds(int nHolder) const override;
    void Pay() override;
    int Mark(int nHolder, int nBus) override;
    int ClearMarkings() override;
    int CloseExternal(int nBus) override;
    int SetExternalTimeout(int nSeconds) override;

    // What is owed in words, a section or line each, for a box or the log; empty for none.
    static CString Describe(const std::vector<CWrtnOwed>& owed);
    // Shows the user, one box at a time, what the unit would not take (IZntrWrtn::TellUser). A
    // step only queues it: the application's timer calls this outside every step, so that the
    // owner goes on taking answers and sending while a box is open.
    void TellWaiting();

  private:
    // One mode of the unit: what it holds as far as it confirmed, and the line on its way.
    struct CMode
    {
        int nWhat = 0;
        int nUnit = 0;                // as the unit confirmed it (its ordinary state at first)
        std::int64_t nUnitMs = 0;     // when it took it (a pause runs out)
        bool bUnsure = false;         // a line may have changed it unconfirmed
        bool bKnown = false;          // the unit confirmed it (or restarted) ...
        unsigned nKnownDrops = 0;     // ... after this many drops of the link
        int nSent = -1;               // the value on its way, -1 none
        CWrtnLine line;               // its line
        std::int64_t nAskedMs = 0;    // when it went, or the unit last refused it
        std::int64_t nNotTakenMs = 0; // the queue took nothing then, 0 never
        bool bAgain = false;          // sent even if the unit holds it
        int nRefused = 0;             // the unit refused the value so often
        int nGivenUp = -1;            // the value refused REFUSED_TRIES times: not sent again, -1 none
    };
    // Their order on the line: pause, links, log level, simulation, external access.
    static constexpr int MODES = 5;

    struct CItem
    {
        CWrtnOwed what;
        bool bDue = false;           // to be put back now (else held)
        int nStep = 0;               // 0 to be sent, 1 its confirmation asked
        int nRequest = 0;            // the request that confirms it
        CWrtnLine line;              // the line that confirms it
        std::int64_t nAskedMs = 0;   // when it was last sent
        int nLogin = eWrtnLoginNone; // eLogin held: the maintenance login as the unit took it
        bool bRelogin = false;       // eLogin: the unit lost it; asked again once the link is up
        bool bAfterDrop = false;     // eLogin: asked again only because the link dropped (a refusal
                                     // leaves the login the unit had confirmed)
        int nRefused = 0;            // the unit refused it (or reported it not done) so often
        std::int64_t nHeldMs = 0;    // a mode: when it was held (a pause runs out)
    };

    static CItem Item(const CWrtnOwed& what);
    CItem* Find(const CWrtnOwed& what);
    const CItem* FindLogin(int nHolder) const;
    static bool Same(const CWrtnOwed& a, const CWrtnOwed& b);
    // Sends what puts the item back; false when the unit took nothing.
    bool Send(CItem& item);
    // Whether the unit has confirmed the item (true: it is back); a failed confirmation sends
    // it again.
    bool Confirmed(CItem& item, std::int64_t nMs);
    // The maintenance login held: sent again when it was lost, its answer taken.
    void FollowLogin(CItem& item);
    // Whether the holder still owes the unit more than its login (what the unit refused aside).
    bool OwesBeforeLogin(int nHolder) const;
    // An output or marking of a holder that logged in for maintenance: it goes only while the
    // unit holds that login.
    bool NeedsLogin(const CItem& item) const;
    // The unit would not take it back: no longer asked; the log names it.
    static void GiveUp(CItem& item);
    bool Overdue(const CItem& item, std::int64_t nMs) const;
    bool LineOverdue(const CWrtnLine& line, std::int64_t nAskedMs, std::int64_t nMs) const;

    // The modes: the one of a kind; the value the holds make it; a step (its line's answer
    // taken, the wanted value sent when the unit does not hold it); what its holders let go of
    // and the unit now holds is no longer owed.
    CMode& ModeOf(int nWhat);
    const CMode& ModeOf(int nWhat) const;
    int WantedAt(int nWhat, std::int64_t nMs) const;
    void PayMode(CMode& mode, std::int64_t nMs);
    void PayModes();
    bool SendMode(int nWhat, int nValue);
    void SettleMode(const CMode& mode, int nWanted);
    void GiveUpMode(CMode& mode, int nWanted);
    void HoldMode(const CWrtnOwed& what);
    void PutBackMode(const CWrtnOwed& what);

    IZntrWrtn& m_unit;
    IZntrModeLines& m_lines;
    std::vector<CItem> m_items;
    CMode m_modes[MODES];
    bool m_bLinkWasUp = false;   // the link was up at the last step
    unsigned m_nLinkDrops = 0;   // the steps saw the link go down so often
    bool m_bPaying = false;      // a step runs
    std::vector<CString> m_tell; // what the user is told after the step
    bool m_bTelling = false;     // a box of TellWaiting is open
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};
