/*
 * Builds the run dialog tests' project and the stored runs they read. SetUp opens the maintenance
 * database and swaps in a grid catalogue access. It stores the groups Nord and Süd under template
 * 9 "Halbjahr" and Ost with none, then two modules and three dampers, and installs a settings card
 * with the run windows. TearDown undoes the card and the access before the database goes. StoreRun
 * builds a finished run card and stores it through the run manager.
 */
#include "tests/maintenance/ui/wrtn_dlg_fixture.h"

#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"

namespace NTest
{

void CWrtnDlgTest::SetUp()
{
    CMaintDb::SetUp();
    // The previous access is kept so TearDown can restore it.
    m_pPrevAccess = NMr::SetCtlgGrid(&m_access);
    m_nNord = AddGroup("Nord", 9, "Halbjahr");
    m_nSued = AddGroup("Süd", 9, "Halbjahr");
    AddGroup("Ost");
    Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (9,'Halbjahr','')");
    m_nTmpl = 9;
    AddModule("0000001", 1, "Tirl", "Keller Nord", "BSK");
    AddModule("0000003", 3, "Tirlo", "Flur Süd", "ERK");
    AddIo("K-N1", "A", 2, "0000001", true, m_nNord, "Nord");
    AddIo("K-S1", "A", 1, "0000003", true, m_nSued, "Süd");
    AddIo("K-S2", "A", 2, "0000003", true, m_nSued, "Süd");
    // The settings' windows: BSK 10-20 / 11-21 s, ERK 30-40 / 31-41 s, time-out 90 s, 50 %.
    auto span = [](int n) { return NWrtnTime::ToOle(NLib::CDuration(n)); };
    m_prop.m_wrtn.m_tsLz1Min = span(10);
    m_prop.m_wrtn.m_tsLz1Max = span(20);
    m_prop.m_wrtn.m_tsLz2Min = span(11);
    m_prop.m_wrtn.m_tsLz2Max = span(21);
    m_prop.m_wrtn.m_tsErkLz1Min = span(30);
    m_prop.m_wrtn.m_tsErkLz1Max = span(40);
    m_prop.m_wrtn.m_tsErkLz2Min = span(31);
    m_prop.m_wrtn.m_tsErkLz2Max = span(41);
    m_prop.m_wrtn.m_tsTimeout = span(90);
    m_prop.m_wrtn.m_nRt1EndWait = 50;
    // The live card points at the member m_prop, so TearDown must clear it before the fixture
    // ends.
    SetLivePropCard(&m_prop);
}

void CWrtnDlgTest::TearDown()
{
    SetLivePropCard(nullptr);
    NMr::SetCtlgGrid(m_pPrevAccess);
    CMaintDb::TearDown();
}

int CWrtnDlgTest::StoreRun(const char* pszName, int nStatus, int nPositions, std::initializer_list<int> results)
{
    CWrtnCard run;
    run.m_strName = pszName;
    run.m_nStatus = nStatus;
    run.m_tDatum = NLib::CDateTime(2024, 3, 5, 14, 7, 9, -1);
    run.m_tNextMaintDate = run.m_tDatum;
    run.m_nPrecision = 5;
    run.m_nMtId = m_nTmpl;
    run.m_strMtCode = "Halbjahr";
    run.m_bsk = {NLib::CDuration(10), NLib::CDuration(20), NLib::CDuration(11), NLib::CDuration(21)};
    run.m_erk = {NLib::CDuration(30), NLib::CDuration(40), NLib::CDuration(31), NLib::CDuration(41)};
    run.m_tsTimeout = NLib::CDuration(90);
    run.m_nRt1EndWait = 50;
    // Results are used in turn: with {1, 3} and 5 positions the statuses are 1, 3, 1, 3, 1.
    const std::vector<int> codes(results);
    for (int i = 0; i < nPositions; ++i)
    {
        CWrtnCard::CPos pos;
        pos.m_strKlappe.Format("K%04d", i + 1);
        // Bus positions run 1 to 999 and then wrap, so index 999 gets 1 again.
        pos.m_nModBusPos = static_cast<WORD>(i % 999 + 1);
        pos.m_strModType = "Tirl";
        pos.m_strModOrt.Format("Raum %d", i + 1);
        pos.m_bCheck = TRUE;
        pos.m_nStatus = codes[static_cast<std::size_t>(i) % codes.size()];
        pos.m_nState = ePosDone;
        // Indices 3, 10, 17 and so on start at 0; all others start at 1.
        pos.m_nAnfangswert = i % 7 == 3 ? 0 : 1;
        // Runtime 1 cycles through 12-16 s and runtime 2 through 14-16 s.
        pos.m_tsRuntime1 = NLib::CDuration(12 + i % 5);
        pos.m_tsRuntime2 = NLib::CDuration(14 + i % 3);
        pos.m_nMaintGrpId = m_nNord;
        run.m_arrPos.push_back(pos);
    }
    CWrtnMngr mngr;
    int nId = 0;
    // EXPECT lets the test go on after a failed store, and the id returned is whatever the manager
    // left in nId.
    EXPECT_TRUE(mngr.OnMakeCard(&run, &nId));
    return nId;
}

} // namespace NTest
