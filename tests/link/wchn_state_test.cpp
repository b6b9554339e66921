// The monitoring manager's state records: built from the modules on the bus, addressed by bus
// position, compared with the normal states, summed into the plant state.
#include "tests/link/wchn_fixture.h"

#include <functional>

using NTest::CRecWnd;
using NTest::TypedCard;
using NTest::WchnTest;

namespace
{
// The unit has reported these words for the module (an I/O state answer would do the same).
void Report(CWchnStateRec& rec, DWORD nInputs, DWORD nOutputs)
{
    rec.m_bOnline = 1;
    rec.m_nInputs = nInputs;
    rec.m_nOutputs = nOutputs;
}
} // namespace

// Each type's rows with their normal states and used flags give the nominal words and the
// supervised masks; a change of a supervised point deviates, of an unsupervised one does not.
TEST_F(WchnTest, NormalStatesOfEveryModuleTypeAreComparedWithTheActualWords)
{
    struct
    {
        const char* typ;
        const char* shortTyp;
        DWORD sollIn, maskIn, sollOut, maskOut;
        DWORD freeIn; // an input that is not supervised (0: none)
    } const cases[] = {
        {"Kabo", "Kabo", 0xF, 0xF, 0, 0, 0},           {"Tirl", "Tirl", 0x5, 0x3, 0x2, 0x2, 0x4},
        {"Duvo", "Duvo", 0x3, 0x3, 0, 0x3, 0},         {"Pelwen", "PW", 0, 0, 0, 0xFFFFFF, 0},
        {"Pelzan", "PZ", 0xFFFFFF, 0xFFFFFF, 0, 0, 0}, {"Rusk", "Rusk", 0x5, 0x3, 0x2, 0x3, 0x4},
        {"Tirlo", "Tirlo", 0x5, 0xF, 0x3, 0x3, 0},     {"DISPQ", "DISPQ", 0, 0x3FFFF, 0x3, 0x3, 0},
    };
    int nBus = 0;
    for (const auto& c : cases)
    {
        CString sSnr;
        sSnr.Format("%07d", ++nBus);
        AddModule(c.typ, sSnr, nBus);
    }
    m_wchn.OnLoadMldr();
    ASSERT_EQ(m_wchn.GetMldrCount(), 8);

    nBus = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.typ);
        CWchnStateRec& rec = *m_wchn.GetStateRec(++nBus);
        EXPECT_EQ(rec.m_sTyp, c.shortTyp);
        EXPECT_EQ(rec.m_nSollInputs, c.sollIn);
        EXPECT_EQ(rec.m_nMaskInputs, c.maskIn);
        EXPECT_EQ(rec.m_nSollOutputs, c.sollOut);
        EXPECT_EQ(rec.m_nMaskOutputs, c.maskOut);

        EXPECT_FALSE(rec.IsOk()) << "not reported yet";
        EXPECT_FALSE(rec.IsDeviating());
        Report(rec, c.sollIn, c.sollOut);
        EXPECT_TRUE(rec.IsOk());
        if (c.freeIn)
        {
            Report(rec, c.sollIn ^ c.freeIn, c.sollOut);
            EXPECT_TRUE(rec.IsOk());
        }
        const DWORD nLowest = (c.maskOut ? c.maskOut : c.maskIn) & ~((c.maskOut ? c.maskOut : c.maskIn) - 1);
        Report(rec, c.sollIn ^ (c.maskOut ? 0 : nLowest), c.sollOut ^ (c.maskOut ? nLowest : 0));
        EXPECT_FALSE(rec.IsOk());
        EXPECT_TRUE(rec.IsDeviating());
        EXPECT_EQ(rec.m_nDevInCount + rec.m_nDevOutCount, 1);
        EXPECT_EQ(rec.m_nDevInputs | rec.m_nDevOutputs, nLowest);
    }
}

// Bus positions with gaps: each record answers for its own position, the unit's slots and lines
// reach the right module, and the central unit polls up to the highest position.
TEST_F(WchnTest, RecordsAreAddressedByBusPositionAcrossGaps)
{
    AddModule("Kabo", "0000001", 1);
    AddModule("Tirl", "0000002", 2);
    AddModule("Duvo", "0000005", 5);
    AddModule("Rusk", "0000007", 7);
    AddModule("Kabo", "0000099", 0); // not on the bus
    // A second module at a taken position, as an older file holds it: no store makes that.
    AddModule("Kabo", "0000098", 0);
    Exec("UPDATE MelderS SET MelderBus = 5 WHERE MelderSNr = '0000098'");
    m_zntr.GetMldr(7)->m_nInputs = 0x3;
    m_zntr.GetMldr(7)->m_nOutputs = 0x2;
    m_zntr.GetMldr(7)->m_bChanged = 1;

    m_wchn.OnLoadMldr();

    EXPECT_EQ(m_wchn.GetMldrCount(), 4);
    EXPECT_EQ(m_wchn.GetMaxBus(), 7);
    EXPECT_EQ(m_zntr.GetMldrCount(), 7);
    for (int nBus : {-1, 0, 3, 4, 6, 8, 1000})
        EXPECT_EQ(m_wchn.GetStateRec(nBus), nullptr) << nBus;
    EXPECT_EQ(m_wchn.GetStateRec(5)->m_sSerial, "0000005");
    const CWchnStateRec& rec7 = *m_wchn.GetStateRec(7);
    EXPECT_EQ(rec7.m_sSerial, "0000007");
    EXPECT_EQ(rec7.m_bOnline, 1);
    EXPECT_EQ(rec7.m_nInputs, 0x3u);
    EXPECT_EQ(rec7.m_nOutputs, 0x2u);
    EXPECT_EQ(m_wchn.GetStateRec(2)->m_bOnline, 0);

    Receive("SN 0000005: A005.2=1");
    EXPECT_EQ(m_wchn.GetStateRec(5)->m_nOutputs, 0x2u);
    EXPECT_EQ(m_wchn.GetStateRec(7)->m_nOutputs, 0x2u);
    EXPECT_EQ(m_wchn.GetStateRec(2)->m_nOutputs, 0u);

    m_zntr.GetMldr(5)->m_nInputs = 0x1;
    m_wchn.TakeSlotState(5);
    m_wchn.TakeSlotState(3); // no module there
    m_wchn.TakeSlotState(1001);
    EXPECT_EQ(m_wchn.GetStateRec(5)->m_nInputs, 0x1u);
    EXPECT_EQ(m_wchn.GetStateRec(5)->m_bOnline, 1);
    EXPECT_EQ(m_host.m_updated, std::vector<int>{5});
}

TEST_F(WchnTest, PlantStateSumsTheModules)
{
    AddModule("Tirl", "0000001", 1);
    AddModule("Tirl", "0000002", 2);
    struct
    {
        const char* what;
        std::function<void(CWchnMngr&, CZntrMngr&)> setup;
        int nState;
        int nDeviations;
    } const cases[] = {
        {"no module reported", [](CWchnMngr&, CZntrMngr&) {}, 0, 0},
        {"one module reported", [](CWchnMngr& w, CZntrMngr&) { Report(*w.GetStateRec(1), 0x5, 0x2); }, 0, 0},
        {"both in their normal state",
         [](CWchnMngr& w, CZntrMngr&) {
             Report(*w.GetStateRec(1), 0x5, 0x2);
             Report(*w.GetStateRec(2), 0x1, 0x2);
         },
         1, 0},
        {"output 2 off against its normal state",
         [](CWchnMngr& w, CZntrMngr&) {
             Report(*w.GetStateRec(1), 0x5, 0x2);
             Report(*w.GetStateRec(2), 0x5, 0x0);
         },
         -1, 1},
        {"two inputs and the output away, one module not reported",
         [](CWchnMngr& w, CZntrMngr&) { Report(*w.GetStateRec(2), 0x2, 0x0); }, -1, 3},
        {"power supply failed, words in order",
         [](CWchnMngr& w, CZntrMngr& z) {
             Report(*w.GetStateRec(1), 0x5, 0x2);
             Report(*w.GetStateRec(2), 0x5, 0x2);
             z.GetMldr(2)->m_bSupplyFail = 1;
         },
         -1, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_zntr.GetMldr(2)->m_bSupplyFail = 0;
        m_wchn.OnLoadMldr();
        c.setup(m_wchn, m_zntr);
        EXPECT_EQ(m_wchn.GetPlantState(), c.nState);
        EXPECT_EQ(m_wchn.GetDeviations(), c.nDeviations);
    }

    m_wchn.TakeActualAsSoll();
    EXPECT_EQ(m_wchn.GetDeviations(), 0);
    m_zntr.GetMldr(2)->m_bSupplyFail = 0;
    EXPECT_EQ(m_wchn.GetPlantState(), 1);
}

// A module's power supply fails and comes back, as the unit reports it.
TEST_F(WchnTest, AModuleThatFailsAndComesBackIsDeviatingMeanwhile)
{
    for (int nBus = 1; nBus <= 3; ++nBus)
    {
        CString sSnr;
        sSnr.Format("%07d", nBus);
        AddModule("Duvo", sSnr, nBus);
    }
    m_wchn.OnLoadMldr();
    for (int nBus = 1; nBus <= 3; ++nBus)
    {
        m_zntr.GetMldr(nBus)->m_nInputs = 0x3;
        m_wchn.TakeSlotState(nBus);
    }
    ASSERT_EQ(m_wchn.GetPlantState(), 1);

    Receive("POWER SUPPLY 002 SN 0000002 BROKEN");
    EXPECT_FALSE(m_wchn.GetStateRec(2)->IsOk());
    EXPECT_EQ(m_wchn.GetPlantState(), -1);
    EXPECT_EQ(m_zntrHost.m_updated.back(), 2);

    Receive("VERSORGUNGSSPANNUNG 002 SN 0000002 WIEDERHERGESTELLT");
    EXPECT_TRUE(m_wchn.GetStateRec(2)->IsOk());
    EXPECT_EQ(m_wchn.GetPlantState(), 1);

    // Taken off the bus in the project and put back: the record goes and comes back.
    Exec("UPDATE MelderS SET MelderBus = 0 WHERE MelderSNr = '0000002'");
    m_wchn.OnLoadMldr();
    EXPECT_EQ(m_wchn.GetStateRec(2), nullptr);
    EXPECT_EQ(m_wchn.GetMldrCount(), 2);
    Exec("UPDATE MelderS SET MelderBus = 2 WHERE MelderSNr = '0000002'");
    m_wchn.OnLoadMldr();
    ASSERT_NE(m_wchn.GetStateRec(2), nullptr);
    EXPECT_EQ(m_wchn.GetStateRec(2)->m_sSerial, "0000002");
}

TEST_F(WchnTest, NotificationsRebuildTheRecordsAndReachTheWindows)
{
    AddModule("Kabo", "0000001", 1);
    m_prop.m_opt.m_bStateView = TRUE;
    m_wchn.OnLoadMldr();
    Mngr().AddListener(&m_wchn);
    CRecWnd wnd;
    m_wchn.AddWnd(&wnd);

    // A module saved in the editor: the records follow while the state display is on.
    NMldr::CCard card = TypedCard("Tirl", "0000002", 2);
    Make(card);
    EXPECT_EQ(m_wchn.GetMldrCount(), 2);
    m_prop.m_opt.m_bStateView = FALSE;
    Make(TypedCard("Tirl", "0000003", 3));
    EXPECT_EQ(m_wchn.GetMldrCount(), 2);
    Mngr().RemoveListener(&m_wchn);

    int nData = 0;
    for (int nCode : {1, 2, 3, 4, 5})
        for (int nValue : {0, 1})
        {
            const NMr::CNotifyRec rec{NMr::eKindZntr, nCode, nValue, &nData};
            EXPECT_EQ(m_wchn.OnNotify(&rec), 1);
        }
    EXPECT_EQ(m_wchn.OnNotify(nullptr), 1);
    ASSERT_EQ(wnd.m_seen.size(), 3u);
    for (const NMr::CNotifyRec& seen : wnd.m_seen)
    {
        EXPECT_EQ(seen.nKind, NMr::eKindWchn);
        EXPECT_EQ(seen.nCode, 5);
        EXPECT_EQ(seen.nValue, 1);
        EXPECT_EQ(seen.pData, &nData);
    }

    wnd.m_seen.clear();
    m_wchn.ShowMldrInfo(1);
    m_wchn.ShowMldrInfo(3); // no record: nothing to show
    ASSERT_EQ(wnd.m_seen.size(), 1u);
    EXPECT_EQ(wnd.m_seen[0].nCode, 100);
    EXPECT_EQ(wnd.m_seen[0].nValue, 9);
    EXPECT_EQ(static_cast<CWchnStateRec*>(wnd.m_seen[0].pData)->m_sSerial, "0000001");
    m_wchn.RemoveWnd(&wnd);
}

// Monitoring asks the unit with "loglevel 0"; a unit busy with another command refuses.
TEST_F(WchnTest, StartAndStop)
{
    m_prop.m_wchn.m_bLogFile = FALSE;
    m_zntr.SetCmd(CZntrMngr::eCmdScanRunning);
    EXPECT_EQ(m_wchn.Start(), CWchnMngr::eStartRefused);
    EXPECT_EQ(m_wchn.GetRunState(), CWchnMngr::eStopped);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdNone) << "the busy command is reset";

    m_port.ClearWrites();
    EXPECT_EQ(m_wchn.Start(), CWchnMngr::eStartOk);
    EXPECT_EQ(m_wchn.GetRunState(), CWchnMngr::eRunning);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdWchnOn);
    m_zntr.SetCmd(CZntrMngr::eCmdScanRunning);
    EXPECT_EQ(m_wchn.Start(), CWchnMngr::eStartOk) << "running: the result of the start before";

    EXPECT_EQ(m_wchn.Stop(), 0);
    EXPECT_EQ(m_wchn.GetRunState(), CWchnMngr::eStopped);
    EXPECT_EQ(m_zntr.GetCmd(), CZntrMngr::eCmdNone);
    EXPECT_EQ(m_wchn.Reset(), 1);
}
