// Identifiers renamed by the import, the module editor's store and the marker editor's store
// reach the maintenance groups' links with the logic links: after two dampers swap their
// identifiers, every compiled program still drives the same outputs.
#include "editors/mldr_import.h"
#include "editors/mrkr_card.h"
#include "editors/mrkr_mngr.h"
#include "framework/excp.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_card.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "maintenance/wrtn_io_services.h"
#include "maintenance/wrtn_mngr.h"
#include "platform/db/daoexception.h"
#include "project/io_rename.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "project/vrkn_services.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/maintenance/compiled_programs.h"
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

    std::string Programs()
    {
        return NTest::CompiledPrograms(m_nGroup);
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
        // The markers' lines carry their record ids, as the export writes them.
        const std::string strIds = Rows("SELECT MelderEAID FROM MelderEA WHERE Typ = 'M' ORDER BY Nr");
        const std::string strIdA = strIds.substr(0, strIds.find(';'));
        const std::string strIdB =
            strIds.substr(strIdA.size() + 1, strIds.find(';', strIdA.size() + 1) - strIdA.size() - 1);
        QFile file(QString::fromStdString(strPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("MelderID;S/N;E/A-Kennung;Wartungsnamen;E/A-Typ;E/A-Nr;benutzt;Sollwert;Istwert;BACnetObjectname;"
                    "ObjectType;Instance;AlarmValue;EventEnable;BusPosition;Einbauort;Gruppe;BACnetDescription;"
                    "Meldertype;Ger\xE4tetyp\r\n"
                    "2;D0000001;KlappeB;;A;01;Ja;0;0;;4;1;0;7;1;;;;Tirl;\r\n"
                    "4;D0000002;KlappeA;;A;01;Ja;0;0;;4;2;0;7;2;;;;Tirl;\r\n" +
                    strIdA + ";;MerkerB;;M;01;Ja;0;0;;5;6;0;0;0;;\r\n" + strIdB +
                    ";;MerkerA;;M;02;Ja;0;0;;5;7;0;0;0;;\r\n")
                       .c_str());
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
    try
    {
        RenameMarker("MerkerA", "MerkerC");
        ADD_FAILURE() << "stored";
    }
    catch (const NLib::CExcp& e)
    {
        EXPECT_NE(e.GetText().ToCString().Find("Datenträger voll"), -1) << e.GetText();
    }
    EXPECT_EQ(Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows() +
                  Rows("SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId, vko_OutKn"),
              before);
}

// The store's text when it was refused, else "stored".
template <class F> std::string Refusal(F store)
{
    try
    {
        store();
        return "stored";
    }
    catch (const NLib::CExcp& e)
    {
        return std::string(e.GetText());
    }
}

// Links that name an identifier no row has would follow the row renamed to it: the rename is
// refused with their names, nothing stored.
TEST_F(WrtnIoRename, ANameLinksAlreadyNameForNoRowIsNotGiven)
{
    Store(GroupLink("Geist", eWgvKindLink, m_nGroup, {{"Gespenst", false}}, "EndA"));
    const std::string before = Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows() +
                               Rows("SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId, vko_OutKn");
    const std::string text = Refusal([this] { RenameInModule("0000001", 'A', 1, "gespenst"); });
    EXPECT_NE(text.find("\"gespenst\" kann nicht vergeben werden"), std::string::npos) << text;
    EXPECT_NE(text.find("'Geist (Wartungsgruppe Gruppe 1)'"), std::string::npos) << text;
    EXPECT_NE(text.find("Der Melder wurde nicht gespeichert."), std::string::npos) << text;
    EXPECT_EQ(Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows() +
                  Rows("SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId, vko_OutKn"),
              before);
}

// A row a project holds under a word of the link language (stored before such names were
// refused) is renamed alone: the links that name the word go on meaning the word.
TEST_F(WrtnIoRename, ARowNamedLikeAKeywordIsRenamedWithoutTheKeyword)
{
    Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EABenutzt,Nr) VALUES (90,'','M','start',-1,3)");
    EXPECT_EQ(Refusal([this] { EXPECT_TRUE(RenameMarker("start", "MerkerS")); }), "stored");
    EXPECT_EQ(Rows("SELECT wgvo_OutKn FROM wgvoF_VrknAusg WHERE wgvo_OutKn LIKE 'start'"), "START;");
    EXPECT_EQ(Programs(), m_before);
}

// An identifier emptied while links use it, and two rows given one identifier, are refused
// whoever stores them.
TEST_F(WrtnIoRename, EmptiedAndDoubledIdentifiersAreRefused)
{
    const std::string before = Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows();
    std::string text = Refusal([this] { RenameMarker("MerkerA", ""); });
    EXPECT_NE(text.find("kann nicht geleert werden"), std::string::npos) << text;
    EXPECT_NE(text.find("MerkerA in den Verknüpfungen"), std::string::npos) << text;
    text = Refusal([] { NMldr::RenameIos({{"KlappeA", "Neu"}, {"KlappeB", "NEU"}}); });
    EXPECT_NE(text.find("\"NEU\" wäre doppelt vergeben"), std::string::npos) << text;
    EXPECT_EQ(Rows("SELECT * FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows(), before);
}

// The positions of the runs that may still be executed ("neu", "abgebrochen") follow a
// renamed damper in the store's transaction; the runs that finished keep the name they ran with.
TEST_F(WrtnIoRename, RunsNotYetFinishedFollowTheRenamedDamper)
{
    const int statuses[] = {eWrtnStatusNew, eWrtnStatusAborted, eWrtnStatusOk, eWrtnStatusFaulty};
    for (int i = 0; i < 4; ++i)
    {
        Exec("INSERT INTO Wartung (Cid,Datum,Status,Name) VALUES (?,?,?,'Lauf')",
             {COleVariant(static_cast<LONG>(i + 1)), COleVariant(45000.0 + i),
              COleVariant(static_cast<LONG>(statuses[i]))});
        for (const char* pszDamper : {"KlappeA", "KlappeB"})
            Exec("INSERT INTO Wartungspos (Id,WrtnCid,Klappe) VALUES (?,?,?)",
                 {COleVariant(static_cast<LONG>(10 * i + (pszDamper[6] == 'A' ? 1 : 2))),
                  COleVariant(static_cast<LONG>(i + 1)), CString(pszDamper)});
    }
    RenameInModule("0000001", 'A', 1, "KlappeC");
    EXPECT_EQ(Rows("SELECT Klappe FROM Wartungspos ORDER BY Id"),
              "KlappeC;KlappeB;KlappeC;KlappeB;KlappeA;KlappeB;KlappeA;KlappeB;");
    // The renames of a store that fails reach no run.
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'gesperrt'); END");
    EXPECT_THROW(RenameInModule("0000001", 'A', 1, "KlappeD"), CDaoException);
    EXPECT_EQ(Rows("SELECT Klappe FROM Wartungspos ORDER BY Id"),
              "KlappeC;KlappeB;KlappeC;KlappeB;KlappeA;KlappeB;KlappeA;KlappeB;");
}

// While a run executes, the dampers it tests keep their names: renaming one is refused with a
// German text naming the damper and the run, nothing stored; a damper it does not test is
// renamed; once the run is over, its damper is renamed and its positions follow.
TEST_F(WrtnIoRename, ADamperUnderTestKeepsItsNameWhileItsRunExecutes)
{
    Exec("INSERT INTO Wartung (Cid,Datum,Status,Name) VALUES (1,45000,0,'Quartal')");
    Exec("INSERT INTO Wartungspos (Id,WrtnCid,Klappe,\"Check\") VALUES (1,1,'KlappeA',-1)");
    CWrtnMngr mngr;
    CWrtnMngr* pPrevious = g_pWrtnMngr;
    g_pWrtnMngr = &mngr;
    ASSERT_TRUE(mngr.OnTakeCard(1));
    CWrtnCard run;
    ASSERT_TRUE(mngr.GetCard(&run));
    ASSERT_TRUE(mngr.Start(run));
    const auto stored = [this] { return Rows("SELECT Bez FROM MelderEA ORDER BY MelderEAID") + AllGroupLinkRows(); };
    const std::string before = stored();
    const std::string text = Refusal([this] { RenameInModule("0000001", 'A', 1, "KlappeC"); });
    EXPECT_NE(text.find("\"KlappeA\" wird gerade im Wartungslauf \"Quartal\" geprüft"), std::string::npos) << text;
    EXPECT_EQ(stored(), before);
    RenameInModule("0000002", 'A', 1, "KlappeD");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE Bez = 'KlappeD'"), "1;");

    mngr.RequestAbort();
    for (int i = 0; i < 10 && mngr.Step() != eWrtnIdle; ++i)
    {
    }
    ASSERT_EQ(mngr.GetRunState(), eWrtnIdle);
    g_pWrtnMngr = pPrevious;
    RenameInModule("0000001", 'A', 1, "KlappeC");
    EXPECT_EQ(Rows("SELECT Klappe FROM Wartungspos"), "KlappeC;");
}

} // namespace

namespace
{

// A damper row stored with a no-break space (as an older file left it), named without it by the
// group links and in another case by a run's position: renamed in the module editor, the links,
// their programs and the run's position follow it.
TEST_F(WrtnIoRename, ARowStoredWithBlanksIsRenamedWithItsLinksAndPositions)
{
    Exec("UPDATE MelderEA SET Bez = ? WHERE Bez = 'KlappeA'", {CString("KlappeA\u00A0")});
    Exec("INSERT INTO Wartung (Cid,Datum,Status,Name) VALUES (1,45000,?,'Lauf')",
         {COleVariant(static_cast<LONG>(eWrtnStatusNew))});
    Exec("INSERT INTO Wartungspos (Id,WrtnCid,Klappe) VALUES (1,1,'klappea ')");
    ASSERT_EQ(Programs(), m_before);
    RenameInModule("0000001", 'A', 1, "KlappeC");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderSnr = '0000001' AND Typ = 'A'"), "KlappeC;");
    EXPECT_EQ(Rows("SELECT Klappe FROM Wartungspos"), "KlappeC;");
    EXPECT_EQ(GroupNames().find("KlappeA"), std::string::npos) << GroupNames();
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM vkoF_VrknAusg WHERE vko_OutKn = 'KlappeA'") +
                  Rows("SELECT COUNT(*) FROM vksF_VrknStack WHERE vks_ItVal = 'KlappeA'"),
              "0;0;");
    EXPECT_EQ(Programs(), m_before);
}

} // namespace
