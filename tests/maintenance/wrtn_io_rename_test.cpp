// Identifiers renamed by the import, the module editor's store and the marker editor's store
// reach the maintenance groups' links with the logic links: after two dampers swap their
// identifiers, every compiled program still drives the same outputs.
#include "editors/mldr_import.h"
#include "editors/mrkr_card.h"
#include "editors/mrkr_mngr.h"
#include "framework/excp.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_grp_vk_prg.h"
#include "maintenance/wrtn_io_services.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "project/vrkn_services.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/maintenance/maint_db.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

// Two damper modules at bus 1 and 2 with an end switch each and their motors "KlappeA" and
// "KlappeB", two markers; logic links and the links of one group over all of them.
class WrtnIoRename : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        SetPropHooks(&m_hooks);
        m_pPrevServices = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_services);
        m_settings = GetLivePropCard();
        GetLivePropCard().m_opt.m_bRecurs = TRUE;
        GetLivePropCard().m_nVkUnusedOuts = 2;

        AddModule("0000001", 1, "Tirl");
        AddModule("0000002", 2, "Tirl");
        AddIo("EndA", "E", 1, "0000001");
        AddIo("KlappeA", "A", 1, "0000001");
        AddIo("EndB", "E", 1, "0000002");
        AddIo("KlappeB", "A", 1, "0000002");
        AddIo("MerkerA", "M", 1);
        AddIo("MerkerB", "M", 2);

        StoreLink(GroupLink("Zu A", 0, 0, {{"KlappeA", false}}, "EndB AND MerkerA"));
        StoreLink(GroupLink("Zu B", 0, 0, {{"KlappeB", true}}, "NOT EndA"));
        StoreLink(GroupLink("Merker", 0, 0, {{"MerkerB", false}}, "KlappeA"));

        m_nGroup = AddGroup("Gruppe 1");
        Store(GroupLink("Vorbereitung", eWgvKindPrep, m_nGroup, {{"KlappeA", false}, {"MerkerA", true}}, "1"));
        Store(GroupLink("Bedingung", eWgvKindCond, m_nGroup, {{"START", false}}, "EndA AND NOT EndB"));
        // The unit does not report markers: a group link reads only a marker its program sets.
        Store(GroupLink("Merker B", eWgvKindLink, m_nGroup, {{"MerkerB", false}}, "EndB"));
        Store(GroupLink("Auf B", eWgvKindLink, m_nGroup, {{"KlappeB", false}}, "KlappeA OR MerkerB"));
        m_before = Programs();
    }
    void TearDown() override
    {
        GetLivePropCard() = m_settings;
        NMldr::SetVrknServices(m_pPrevServices);
        SetPropHooks(nullptr);
        NTest::CMaintDb::TearDown();
    }

    // A logic link with the name, outputs and condition of the card.
    static void StoreLink(const CWrtnGrpVkCard& like)
    {
        CVrknCard card;
        card.m_strName = like.m_strName;
        for (const CWrtnGrpVkCard::COut& out : like.m_outs)
            card.m_outs.emplace_back(out.m_strName, out.m_bNot);
        card.m_condition = like.m_condition;
        int nId = 0;
        ASSERT_TRUE(CVrknMngr().OnMakeCard(&card, &nId));
    }
    static void Store(const CWrtnGrpVkCard& card)
    {
        CWrtnGrpVkCard current;
        CWrtnGrpVkMngr mngr(&current);
        ASSERT_TRUE(mngr.OnMakeCard(&card, nullptr));
    }

    // The compiled logic link program and the group's three programs, one instruction as
    // opcode:module.point (or the operand) after the other.
    std::string Programs()
    {
        try
        {
            return CompiledPrograms();
        }
        catch (const NLib::CExcp& e)
        {
            ADD_FAILURE() << e.GetText();
            return std::string();
        }
    }
    std::string CompiledPrograms()
    {
        const auto text = [](const CVkPrg& prg) {
            std::string out;
            for (const CVkInstr& instr : prg)
                out += std::to_string(instr.m_nOpcode) + ":" + std::to_string(instr.m_nOperand) + " ";
            return out;
        };
        CPostfixExpressionList statements;
        CVrknMngr().MakeStatements(statements);
        CVrknIoData io;
        CVkPrg prg;
        NVkPrg::BuildVrknPrg(prg, statements, io);
        std::string out = "links: " + text(prg);
        for (const int nKind : {eWgvKindPrep, eWgvKindCond, eWgvKindLink})
        {
            CWrtnGrpVkPrg group;
            EXPECT_TRUE(group.Build(nKind, m_nGroup)) << nKind;
            out += "\ngroup kind " + std::to_string(nKind) + ": " + text(group.GetInstructions());
        }
        return out;
    }
    // The names every group link drives and reads.
    std::string GroupNames()
    {
        return Rows("SELECT wgvo_OutKn FROM wgvoF_VrknAusg ORDER BY wgvo_VkId, wgvo_OutKn") + "|" +
               Rows("SELECT wgvs_ItVal FROM wgvsF_VrknStack WHERE wgvs_ItTyp = 5 ORDER BY wgvs_VkId, wgvs_Ix");
    }

    // The module's row of this kind and number renamed and the module stored, as the module
    // editor stores it.
    void RenameInModule(const char* pszSnr, char cTyp, int nNr, const char* pszNew)
    {
        NMldr::CMngr mngr;
        ASSERT_TRUE(mngr.OnTakeCardBySnr(pszSnr));
        NMldr::CCard* pCard = nullptr;
        mngr.GetCard(&pCard);
        NMldr::CCard card = *pCard;
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            if (io.m_cTyp == cTyp && io.m_nNr == nNr)
                io.m_strBez = pszNew;
        ASSERT_EQ(mngr.CheckUnique(card), 0) << pszNew;
        ASSERT_TRUE(mngr.OnModifyCard(&card));
    }
    // The marker renamed and stored as the marker editor stores it; the store's result.
    bool RenameMarker(const char* pszOld, const char* pszNew)
    {
        CMrkrMngr mngr;
        const int nId = std::stoi(Rows("SELECT MelderEAID FROM MelderEA WHERE Bez = ?", {CString(pszOld)}));
        EXPECT_TRUE(mngr.OnTakeCard(nId));
        CMrkrCard* pCard = nullptr;
        mngr.GetCard(&pCard);
        CMrkrCard card = *pCard;
        card.m_strName = pszNew;
        EXPECT_EQ(mngr.IsNameUsed(card), 0) << pszNew;
        return mngr.OnModifyCard(&card) != FALSE;
    }

    NTest::CPropHooksFake m_hooks;
    CWrtnIoServices m_services;
    NMldr::IVrknServices* m_pPrevServices = nullptr;
    CPropCard m_settings;
    int m_nGroup = 0;
    std::string m_before;
};

TEST_F(WrtnIoRename, ASwapByImportKeepsEveryProgramOnItsOutputs)
{
    const std::string strPath = m_path + ".csv";
    {
        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("MelderID;S/N;E/A-Kennung;Wartungsnamen;E/A-Typ;E/A-Nr;benutzt;Sollwert;Istwert;BACnetObjectname;"
                   "ObjectType;Instance;AlarmValue;EventEnable;BusPosition;Einbauort;Gruppe;BACnetDescription;"
                   "Meldertype;Ger\xE4tetyp\r\n"
                   "2;D0000001;KlappeB;;A;01;Ja;0;0;;4;1;0;7;1;;;;Tirl;\r\n"
                   "4;D0000002;KlappeA;;A;01;Ja;0;0;;4;2;0;7;2;;;;Tirl;\r\n"
                   "5;;MerkerB;;M;01;Ja;0;0;;5;6;0;0;0;;\r\n"
                   "6;;MerkerA;;M;02;Ja;0;0;;5;7;0;0;0;;\r\n");
    }
    const std::string before = GroupNames();
    NMldrImport::CImport import;
    ASSERT_TRUE(import.Start(strPath.c_str()));
    NMldrImport::TChoices choices;
    choices.bIoName = choices.bMarker = TRUE;
    while (import.GetPhase() == NMldrImport::ePhaseImport)
        import.Step(choices);
    EXPECT_EQ(import.GetImported(), 4);
    import.Close();

    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA ORDER BY MelderEAID"), "EndA;KlappeB;EndB;KlappeA;MerkerB;MerkerA;");
    EXPECT_NE(GroupNames(), before) << "the group links name the new identifiers";
    EXPECT_EQ(Programs(), m_before);
}

// The module editor and the marker editor refuse an identifier another row holds, so a swap
// takes three stores through a name of passage: each renames in every link.
TEST_F(WrtnIoRename, SwapsByTheModuleAndMarkerEditorsKeepEveryProgramOnItsOutputs)
{
    RenameInModule("0000001", 'A', 1, "Zwischen");
    RenameInModule("0000002", 'A', 1, "KlappeA");
    RenameInModule("0000001", 'A', 1, "KlappeB");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ = 'A' ORDER BY MelderEAID"), "KlappeB;KlappeA;");
    EXPECT_EQ(Programs(), m_before);

    EXPECT_TRUE(RenameMarker("MerkerA", "Zwischen"));
    EXPECT_TRUE(RenameMarker("MerkerB", "MerkerA"));
    EXPECT_TRUE(RenameMarker("Zwischen", "MerkerB"));
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Typ = 'M' ORDER BY MelderEAID"), "MerkerB;MerkerA;");
    EXPECT_EQ(Programs(), m_before);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM wgvsF_VrknStack WHERE wgvs_ItVal = 'Zwischen'") +
                  Rows("SELECT COUNT(*) FROM wgvoF_VrknAusg WHERE wgvo_OutKn = 'Zwischen'"),
              "0;0;");
}

// A group link's rename that the database refuses undoes the store with the logic links'.
TEST_F(WrtnIoRename, AGroupLinkThatCannotBeRenamedUndoesTheStore)
{
    const std::string before = Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows() +
                               Rows("SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId, vko_OutKn");
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON wgvoF_VrknAusg BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END");
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    EXPECT_FALSE(RenameMarker("MerkerA", "MerkerC"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("Datenträger voll"), -1) << boxes.Last().text.Str();
    EXPECT_EQ(Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows() +
                  Rows("SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId, vko_OutKn"),
              before);
}

} // namespace
