/*
 * Tests of how NMr::CMngr passes a notification to its registered windows and then to its listener
 * managers. Each receipt is logged to a shared CLog as an entry such as "w1:27/5/9", which gives
 * the receiver, then the record's kind, code and value. CTestWnd and CTestMngr return a set BOOL
 * answer and can run a hook during the call that changes the sender's lists. The cases cover how
 * the answers combine, registering null and duplicate receivers, list changes during Notify, and
 * the base class's default card operations.
 */
#include "framework/mr.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// Who received what, in order: "w1:27/5/9" for window 1, "l2:..." for listener 2.
using CLog = std::vector<std::string>;

std::string Entry(const char* who, int id, const NMr::CNotifyRec& r)
{
    return std::string(who) + std::to_string(id) + ":" + std::to_string(r.nKind) + "/" + std::to_string(r.nCode) + "/" +
           std::to_string(r.nValue);
}

class CTestWnd : public CMsgTarget
{
  public:
    CTestWnd(CLog& log, int id, BOOL answer = TRUE) : m_log(log), m_id(id), m_answer(answer)
    {
    }
    std::function<void()> m_onNotify;
    void* m_pLastData = nullptr;

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        // Only WM_MNGR_NOTIFY is logged. Its lParam carries the CNotifyRec, and any other command
        // goes to the base.
        if (wParam != WM_MNGR_NOTIFY)
            return CMsgTarget::OnCommand(wParam, lParam);
        const auto* rec = reinterpret_cast<const NMr::CNotifyRec*>(lParam);
        m_log.push_back(Entry("w", m_id, *rec));
        m_pLastData = rec->pData;
        // The hook runs after the entry is logged, so a receiver that removes itself still shows
        // in the log.
        if (m_onNotify)
            m_onNotify();
        return m_answer;
    }

  private:
    CLog& m_log;
    int m_id;
    BOOL m_answer;
};

// A minimal card whose only state is m_nId, so the effects of OnNewCard and OnCloseCard can be
// seen.
class CTestCard : public NMr::CCard
{
  public:
    int m_nId = 0;
    void Clear() override
    {
        m_nId = 0;
    }
    void CopyFrom(const NMr::CCard&) override
    {
    }
    BOOL IsEqual(const NMr::CCard&) const override
    {
        return TRUE;
    }
};

class CTestMngr : public NMr::CMngr
{
  public:
    // CMngr gets the address of m_card while that member is not yet constructed, since the base
    // class is built before the members.
    CTestMngr(CLog& log, int id, BOOL answer = TRUE, int kind = NMr::eKindWrtnGrp)
        : CMngr(&m_card), m_log(log), m_id(id), m_answer(answer), m_kind(kind)
    {
    }
    void SetKind() override
    {
        // Counted so the tests can see whether Notify asked for the kind. The kind set here is the
        // first number in each log entry.
        ++m_nSetKindCalls;
        m_nKind = m_kind;
    }
    BOOL OnNewCard(int nId) override
    {
        // The base runs first, then the id is recorded on the card.
        CMngr::OnNewCard(nId);
        m_card.m_nId = nId;
        return TRUE;
    }
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override
    {
        m_log.push_back(Entry("l", m_id, *pRec));
        if (m_onNotify)
            m_onNotify();
        return m_answer;
    }

    CTestCard m_card;
    int m_nSetKindCalls = 0;
    std::function<void()> m_onNotify;

  private:
    CLog& m_log;
    int m_id;
    BOOL m_answer;
    int m_kind;
};
} // namespace

TEST(Mngr, NotifyResultFollowsTheLastReceiver)
{
    struct Case
    {
        std::vector<BOOL> windows;
        std::vector<BOOL> listeners;
        int expected;
    };
    // The result is the answer of the last receiver called, windows before listeners. With no
    // receivers it is 0, for example {TRUE} then {FALSE} gives 0, and {FALSE, FALSE} then {FALSE,
    // TRUE} gives 1.
    const Case cases[] = {
        {{}, {}, 0},
        {{FALSE}, {}, 0},
        {{TRUE}, {}, 1},
        {{}, {TRUE}, 1},
        {{}, {FALSE}, 0},
        {{FALSE}, {TRUE}, 1},
        {{TRUE}, {FALSE}, 0},
        {{TRUE, FALSE}, {}, 0},
        {{FALSE, TRUE}, {}, 1},
        {{TRUE}, {TRUE, FALSE}, 0},
        {{FALSE, FALSE}, {FALSE, TRUE}, 1},
    };
    for (const Case& c : cases)
    {
        CLog log;
        CTestMngr sender(log, 0);
        std::vector<std::unique_ptr<CTestWnd>> wnds;
        std::vector<std::unique_ptr<CTestMngr>> listeners;
        std::string expectedLog;
        for (std::size_t i = 0; i < c.windows.size(); ++i)
        {
            wnds.push_back(std::make_unique<CTestWnd>(log, int(i + 1), c.windows[i]));
            sender.AddWnd(wnds.back().get());
            // Every receiver expects the same record: the default kind 27, code 5 and value 9.
            expectedLog += "w" + std::to_string(i + 1) + ":27/5/9 ";
        }
        for (std::size_t i = 0; i < c.listeners.size(); ++i)
        {
            listeners.push_back(std::make_unique<CTestMngr>(log, int(i + 1), c.listeners[i]));
            sender.AddListener(listeners.back().get());
            expectedLog += "l" + std::to_string(i + 1) + ":27/5/9 ";
        }
        // &c - cases gives the row index for the label.
        const std::string label = std::to_string(c.windows.size()) + " windows, " + std::to_string(c.listeners.size()) +
                                  " listeners, case " + std::to_string(&c - cases);

        EXPECT_EQ(sender.Notify(5, 9, nullptr), c.expected) << label;
        std::string got;
        for (const std::string& e : log)
            got += e + " ";
        EXPECT_EQ(got, expectedLog) << label; // everyone, in order, windows first
        // Nobody registered: SetKind is not even called.
        EXPECT_EQ(sender.m_nSetKindCalls, wnds.empty() && listeners.empty() ? 0 : 1) << label;
    }
}

TEST(Mngr, RegistrationIgnoresNullAndDuplicates)
{
    CLog log;
    CTestMngr sender(log, 0);
    CTestWnd w(log, 1), other(log, 2);
    CTestMngr l(log, 1);
    sender.AddWnd(nullptr);
    sender.AddListener(nullptr);
    // Null registrations have no effect, so there are still no receivers and the answer is 0.
    EXPECT_EQ(sender.Notify(1, 0, nullptr), 0);

    sender.AddWnd(&w);
    // A second registration of the same window or listener is ignored: each logs exactly one
    // entry.
    sender.AddWnd(&w);
    sender.AddListener(&l);
    sender.AddListener(&l);
    sender.RemoveWnd(&other); // never registered: no change
    sender.RemoveWnd(nullptr);
    int data = 0;
    EXPECT_EQ(sender.Notify(1, 0, &data), 1);
    EXPECT_EQ(log, (CLog{"w1:27/1/0", "l1:27/1/0"}));
    // The data pointer reaches the window unchanged.
    EXPECT_EQ(w.m_pLastData, &data);

    sender.RemoveWnd(&w);
    sender.RemoveListener(&l);
    log.clear();
    EXPECT_EQ(sender.Notify(1, 0, nullptr), 0);
    EXPECT_TRUE(log.empty());
}

TEST(Mngr, ReceiversMayChangeTheListsDuringNotify)
{
    CLog log;
    // With eKindBACnet the entries show the kind as 3.
    CTestMngr sender(log, 0, TRUE, NMr::eKindBACnet);
    CTestWnd w1(log, 1), w3(log, 3), late(log, 9);
    auto w2 = std::make_unique<CTestWnd>(log, 2);
    CTestMngr l1(log, 1), l2(log, 2);
    sender.AddWnd(&w1);
    sender.AddWnd(w2.get());
    sender.AddWnd(&w3);
    sender.AddListener(&l1);
    sender.AddListener(&l2);

    // w1 unregisters itself, adds a window and destroys w2; w3 removes listener l1. Those
    // removed before their turn are not called, although they were registered at the call.
    w1.m_onNotify = [&] {
        sender.RemoveWnd(&w1);
        sender.AddWnd(&late);
        sender.RemoveWnd(w2.get());
        w2.reset();
    };
    w3.m_onNotify = [&] { sender.RemoveListener(&l1); };
    EXPECT_EQ(sender.Notify(4, 1, nullptr), 1);
    // w2 was removed before its turn and destroyed, and l1 was removed by w3, so neither is
    // called. late, added during the call, is not called in it either.
    EXPECT_EQ(log, (CLog{"w1:3/4/1", "w3:3/4/1", "l2:3/4/1"}));

    log.clear();
    w3.m_onNotify = nullptr;
    EXPECT_EQ(sender.Notify(4, 2, nullptr), 1);
    // On the next call late, id 9, is called after w3, in the order it was added.
    EXPECT_EQ(log, (CLog{"w3:3/4/2", "w9:3/4/2", "l2:3/4/2"}));
}

TEST(Mngr, BaseCardOperations)
{
    CLog log;
    CTestMngr m(log, 0);
    m.OnNewCard(7);
    EXPECT_EQ(m.m_card.m_nId, 7);
    // OnCloseCard starts an empty card through the manager's own OnNewCard.
    EXPECT_TRUE(m.OnCloseCard());
    EXPECT_EQ(m.m_card.m_nId, 0);
    // The base ChkDb answers false, while the other defaults answer true.
    EXPECT_FALSE(m.ChkDb());
    // The base OnNotify answers true even for a null record.
    EXPECT_TRUE(m.NMr::CMngr::OnNotify(nullptr));
    EXPECT_TRUE(m.OnTakeCard(3));
    EXPECT_TRUE(m.OnFillCtlg(nullptr));
    EXPECT_TRUE(m.IsAvailable());
}

TEST(Mngr, WindowsThatDoNotHandleTheCommandAnswerZero)
{
    CLog log;
    CTestMngr sender(log, 0);
    CMsgTarget plain; // no OnCommand of its own
    sender.AddWnd(&plain);
    // Its OnCommand is the base one, so it answers 0, which becomes the result.
    EXPECT_EQ(sender.Notify(1, 1, nullptr), 0);
}
