// The group-link program evaluated against given module input and output words: START, the
// outputs it switches, markers, constants, NOT, operands of modules off the bus, the start
// delay and the module list.
#include "framework/excp.h"
#include "link/wrtn_hooks.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_grp_vk_prg.h"
#include "platform/base/clock.h"
#include "project/prop_card.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/zntr/owned_unit.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

// The central unit as the program sees it: words per bus position and the output commands sent
// (through the owner of what the program set in the unit).
class CFakeUnit : public NTest::COwnedUnit
{
  public:
    // A bus with no word set reports 0.
    DWORD GetSlotInputs(int nBus) const override
    {
        auto it = m_inputs.find(nBus);
        return it == m_inputs.end() ? 0 : it->second;
    }
    DWORD GetSlotOutputs(int nBus) const override
    {
        auto it = m_outputs.find(nBus);
        return it == m_outputs.end() ? 0 : it->second;
    }
    // Records the command and reports success; the Run tests compare these records, in the order
    // they were sent.
    int SetOutput(int nBus, int nOutput, int nValue) override
    {
        m_sent +=
            "[" + std::to_string(nBus) + "] output " + std::to_string(nOutput) + " " + std::to_string(nValue) + "; ";
        return 1;
    }
    int SendUpdate(int nBus) override
    {
        m_sent += "[" + std::to_string(nBus) + "] update; ";
        return 1;
    }

    std::map<int, DWORD> m_inputs;
    std::map<int, DWORD> m_outputs;
    std::string m_sent;
};

// Fixture that adds three modules and installs the fake unit for the program to talk to; SetUp
// changes the live settings and TearDown puts them back.
class WrtnGrpVkPrg : public NTest::CMaintDb
{
  protected:
    // Module at bus 3: inputs In1, In2, outputs Out1, Out2; module at bus 5: input Far1;
    // module off the bus: input Off1; marker M1 numbered 2. Every output is driven by a logic
    // link, so that no "Rest" record comes.
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        AddModule("0000003", 3);
        AddModule("0000005", 5);
        // The bus position 0 puts this module off the bus.
        AddModule("0000009", 0);
        AddIo("In1", "E", 1, "0000003");
        AddIo("In2", "E", 2, "0000003");
        AddIo("Out1", "A", 1, "0000003");
        AddIo("Out2", "A", 2, "0000003");
        AddIo("Far1", "E", 1, "0000005");
        AddIo("Off1", "E", 1, "0000009");
        AddIo("M1", "M", 2);
        Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) SELECT MelderEAID,Bez,0 FROM MelderEA WHERE "
             "Typ <> 'E'");
        // The program reaches the unit through this hook; the previous unit is kept so TearDown
        // can restore it.
        m_pPrevious = SetZntrWrtn(&m_unit);
        // A copy of the live settings, so the two changes below do not outlive the test.
        m_settings = GetLivePropCard();
        GetLivePropCard().m_opt.m_bRecurs = FALSE;
        GetLivePropCard().m_nVkUnusedOuts = 0;
    }
    void TearDown() override
    {
        // Put back in the reverse order of SetUp.
        GetLivePropCard() = m_settings;
        SetZntrWrtn(m_pPrevious);
        NTest::CMaintDb::TearDown();
    }

    void Store(const CWrtnGrpVkCard& card)
    {
        CWrtnGrpVkCard current;
        // A separate manager with its own current card stores each link, so the program is built
        // from the database alone.
        CWrtnGrpVkMngr mngr(&current);
        ASSERT_TRUE(mngr.OnMakeCard(&card, nullptr));
    }

    CFakeUnit m_unit;
    IZntrWrtn* m_pPrevious = nullptr;
    CPropCard m_settings;
};

TEST_F(WrtnGrpVkPrg, LinksEvaluatedAgainstTheReportedWords)
{
    struct
    {
        const char* pszWhat;
        CWrtnGrpVkCard link;
        DWORD nInputs3;  // inputs of the module at bus 3
        DWORD nOutputs3; // its outputs
        bool bStart;
        const char* pszSent;
    } cases[] = {
        {"empty condition", GroupLink("Bedingung", eWgvKindCond, 0, {{"START", false}}, ""), 0, 0, true, ""},
        {"condition false", GroupLink("Bedingung", eWgvKindCond, 0, {{"START", false}}, "In1"), 0x2, 0, false, ""},
        {"condition true", GroupLink("Bedingung", eWgvKindCond, 0, {{"START", false}}, "In1"), 0x1, 0, true, ""},
        {"output switched on", GroupLink("L", eWgvKindLink, 0, {{"Out2", false}}, "In1 AND In2"), 0x3, 0x0, false,
         "[3] output 2 1; "},
        {"output already on", GroupLink("L", eWgvKindLink, 0, {{"Out2", false}}, "In1 AND In2"), 0x3, 0x2, false, ""},
        {"output switched off", GroupLink("L", eWgvKindLink, 0, {{"Out2", false}}, "In1 AND In2"), 0x1, 0x2, false,
         "[3] output 2 0; "},
        {"NOT in the condition", GroupLink("L", eWgvKindLink, 0, {{"Out1", false}}, "NOT In1"), 0x0, 0x0, false,
         "[3] output 1 1; "},
        {"negated output", GroupLink("L", eWgvKindLink, 0, {{"Out1", true}}, "In1"), 0x0, 0x0, false,
         "[3] output 1 1; "},
        {"NOT only on its own output", GroupLink("L", eWgvKindLink, 0, {{"Out1", true}, {"Out2", false}}, "In1"), 0x1,
         0x1, false, "[3] output 2 1; [3] output 1 0; "},
        {"constant above 255", GroupLink("L", eWgvKindLink, 0, {{"Out1", false}}, "In1 AND 7"), 0x1, 0x0, false,
         "[3] output 1 1; "},
        {"operand of a module off the bus left out", GroupLink("L", eWgvKindLink, 0, {{"Out1", false}}, "In1 AND Off1"),
         0x1, 0x0, false, "[3] output 1 1; "},
        {"START from XOR", GroupLink("Bedingung", eWgvKindCond, 0, {{"START", false}}, "In1 XOR In2"), 0x2, 0x0, true,
         ""},
    };
    // Each case gets a group of its own, so its program holds only its own link.
    int nGroup = 0;
    for (auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        c.link.m_nGroupId = ++nGroup;
        Store(c.link);
        // The constant 7 of this case's condition is rewritten to 256 in this group's rows;
        // wgv_MdId is matched against the group.
        if (std::string(c.pszWhat) == "constant above 255")
            Exec("UPDATE wgvsF_VrknStack SET wgvs_ItVal = '256' WHERE wgvs_ItTyp = 6 AND wgvs_VkId IN (SELECT wgv_Id "
                 "FROM wgvF_Vrkn WHERE wgv_MdId = ?)",
                 {COleVariant(static_cast<LONG>(nGroup))});
        CWrtnGrpVkPrg prg;
        ASSERT_TRUE(prg.Build(c.link.m_nKind, nGroup));
        // Only bus 3 reports words; the other buses read 0.
        m_unit.m_inputs = {{3, c.nInputs3}};
        m_unit.m_outputs = {{3, c.nOutputs3}};
        m_unit.m_sent.clear();
        // For the case with Out1 negated and Out2 plain and In1 = 1: the outputs word 0x1 reports
        // Out1 on and Out2 off, so Out2 is switched on and Out1 off, and only those changes are
        // sent.
        prg.Run();
        EXPECT_EQ(prg.IsStart(), c.bStart);
        EXPECT_EQ(m_unit.m_sent, c.pszSent);
    }
}

TEST_F(WrtnGrpVkPrg, MarkersCarryWhatTheLinksAssign)
{
    // Stored in the wrong order on purpose: the ordering puts the marker's driver first.
    Store(GroupLink("A liest", eWgvKindLink, 1, {{"Out1", false}}, "M1"));
    // The driver of M1 is stored second, but the program sets M1 from In1 before A liest reads it,
    // so Out1 follows In1 within a single run.
    Store(GroupLink("B setzt", eWgvKindLink, 1, {{"M1", false}}, "In1"));
    CWrtnGrpVkPrg prg;
    ASSERT_TRUE(prg.Build(eWgvKindLink, 1));
    m_unit.m_inputs = {{3, 0x1}};
    prg.Run();
    EXPECT_EQ(m_unit.m_sent, "[3] output 1 1; ");
    // The unit now reports Out1 on while In1 is 0, so the next run switches it off.
    m_unit.m_outputs = {{3, 0x1}};
    m_unit.m_inputs = {{3, 0x0}};
    m_unit.m_sent.clear();
    prg.Run();
    EXPECT_EQ(m_unit.m_sent, "[3] output 1 0; ");
}

TEST_F(WrtnGrpVkPrg, ConditionTakesTheGroupsStartDelayFromTheFirstLook)
{
    // Group 4 has a start delay of 30.
    Exec("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay) VALUES (4,'G',0,'',30)");
    Store(GroupLink("Bedingung", eWgvKindCond, 4, {{"START", false}}, ""));
    Store(GroupLink("L", eWgvKindLink, 4, {{"Out1", false}}, "In1"));
    NPlat::CFakeClock clock;
    CWrtnGrpVkPrg cond;
    ASSERT_TRUE(cond.Build(eWgvKindCond, 4));
    // The 100 that pass before the first call do not count: the delay starts when it is first
    // asked for.
    clock.Advance(100);
    EXPECT_EQ(cond.GetDelayLeft(), 30);
    clock.Advance(10);
    // 10 after the first look, 30 − 10 = 20 is left; after 30 in total, nothing is left.
    EXPECT_EQ(cond.GetDelayLeft(), 20);
    clock.Advance(20);
    EXPECT_EQ(cond.GetDelayLeft(), 0);
    clock.Advance(1000);
    EXPECT_EQ(cond.GetDelayLeft(), 0) << "the delay is not started again";

    CWrtnGrpVkPrg link;
    ASSERT_TRUE(link.Build(eWgvKindLink, 4));
    EXPECT_EQ(link.GetDelayLeft(), 0) << "only the condition waits";
}

// Far1 is on bus 5, and In2 and Out1 are on bus 3.
TEST_F(WrtnGrpVkPrg, ModuleListCyclesThroughTheOperandsModules)
{
    Store(GroupLink("L", eWgvKindLink, 1, {{"Out1", false}}, "Far1 AND In2"));
    CWrtnGrpVkPrg prg;
    ASSERT_TRUE(prg.Build(eWgvKindLink, 1));
    std::string buses;
    // Four calls give 5 3 3 5: the list goes back to its first entry after the third.
    for (int i = 0; i < 4; ++i)
        buses += std::to_string(prg.GetNextModule()) + " ";
    EXPECT_EQ(buses, "5 3 3 5 ");
    // The copy does not carry over the original's position in the list.
    CWrtnGrpVkPrg copy = prg;
    EXPECT_EQ(copy.GetNextModule(), 5) << "a copy starts from the first entry";

    Store(GroupLink("Bedingung", eWgvKindCond, 2, {{"START", false}}, ""));
    CWrtnGrpVkPrg none;
    ASSERT_TRUE(none.Build(eWgvKindCond, 2));
    // A condition link with no condition uses no module, so there is no next module and the call
    // gives −1.
    EXPECT_EQ(none.GetNextModule(), -1);
}

TEST_F(WrtnGrpVkPrg, LinksThatCannotBeBuiltAreRefused)
{
    Store(GroupLink("P", eWgvKindLink, 1, {{"Out1", false}}, "Out2"));
    CWrtnGrpVkPrg prg;
    // The link reads Out2, which no link drives, so it can never be placed and Build returns
    // FALSE.
    EXPECT_FALSE(prg.Build(eWgvKindLink, 1)) << "a link waits for an output no link drives";
    Store(GroupLink("Q", eWgvKindLink, 2, {{"Out1", false}}, "Gibtsnicht"));
    try
    {
        // An unknown operand throws NLib::CExcp, whose text names both the operand and the link.
        prg.Rebuild(eWgvKindLink, 2);
        ADD_FAILURE() << "no exception";
    }
    catch (const NLib::CExcp& e)
    {
        EXPECT_EQ(e.GetText(), CString("Unbekannter Eingang Gibtsnicht in Verknüpfung Q."));
    }
    // An unclosed parenthesis also throws.
    Store(GroupLink("R", eWgvKindLink, 3, {{"Out1", false}}, "( In1 AND"));
    EXPECT_THROW(prg.Rebuild(eWgvKindLink, 3), NLib::CExcp);
}

} // namespace
