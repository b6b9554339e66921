// The link text read back after the project changed under it: each operand carries its address
// and, behind "#", the identifier the export wrote. The links either stay on the physical
// inputs, outputs and markers they named when the file was written (judged by the compiled
// program's addresses, translated to the modules and markers now there) or the import refuses,
// naming each line whose identifier is not the one now at its address, and changes nothing.
#include "editors/mrkr_card.h"
#include "editors/mrkr_mngr.h"
#include "framework/excp.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_io_services.h"
#include "logic/vrkn_mngr.h"
#include "project/io_rename.h"
#include "project/prop_card.h"
#include "tests/logic/link_db.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/program_effects.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

// Smoke inputs on buses 2 and 3, dampers on buses 4 and 5; markers A (1, unused), B (2) and C
// (3, unused). L1 drives the damper "KlappeNord" from "RauchNord" or B, L2 the damper
// "KlappeSued" from "RauchSued", L3 drives B from "RauchNord".
class VrknTextRoundTrip : public NTest::CLinkDb
{
  protected:
    void SetUp() override
    {
        NTest::CLinkDb::SetUp();
        NMldr::SetVrknServices(&m_services);
        SetLivePropCard(&m_settings);
        AddModule("0000102", 2);
        AddModule("0000103", 3);
        AddModule("0000104", 4);
        AddModule("0000105", 5);
        AddIo("RauchNord", "E", 1, "0000102");
        AddIo("RauchSued", "E", 1, "0000103");
        AddIo("KlappeNord", "A", 1, "0000104");
        AddIo("KlappeSued", "A", 1, "0000105");
        AddIo("MerkerA", "M", 1);
        AddIo("MerkerB", "M", 2);
        AddIo("MerkerC", "M", 3);
        m_settings.m_opt.m_bRecurs = TRUE;
        m_settings.m_nVkUnusedOuts = 2;
        CVrknMngr links;
        Store(links, Link("L1", {{"KlappeNord", false}}, "RauchNord OR MerkerB"));
        Store(links, Link("L2", {{"KlappeSued", false}}, "RauchSued"));
        Store(links, Link("L3", {{"MerkerB", false}}, "RauchNord"));
    }
    void TearDown() override
    {
        SetLivePropCard(nullptr);
        NMldr::SetVrknServices(nullptr);
        NTest::CLinkDb::TearDown();
    }

    // What the compiled program does, each operand by what is at its address now: a module's
    // point by the module's serial number, a marker by its record id. "D0000102.E1 > D0000104.A1".
    std::string PhysicalEffects()
    {
        CPostfixExpressionList statements;
        CVrknMngr().MakeStatements(statements, m_settings);
        CVrknIoData io;
        CVkPrg prg;
        NVkPrg::BuildVrknPrg(prg, statements, io);
        const auto operand = [this](const CVkInstr& instr) -> std::string {
            const LONG nNumber = instr.GetNumber();
            switch (instr.m_nOpcode)
            {
            case eVkInput:
            case eVkOutput:
                return "D" + Value("SELECT MelderSNr FROM MelderS WHERE MelderBus = ?", nNumber) +
                       (instr.m_nOpcode == eVkInput ? ".E" : ".A") + std::to_string(instr.GetPoint());
            case eVkMarker:
                return "M#" + Value("SELECT MelderEAID FROM MelderEA WHERE Typ = 'M' AND Nr = ?", nNumber);
            case eVkConst:
                return std::to_string(instr.m_nOperand);
            default:
                return std::string();
            }
        };
        return NTest::ProgramEffects(prg, operand);
    }
    std::string Value(const char* pszSql, LONG nKey)
    {
        const std::string strRows = Rows(pszSql, {COleVariant(nKey)});
        return strRows.substr(0, strRows.find(';'));
    }

    void MoveModule(const char* pszSnr, int nBus)
    {
        Exec("UPDATE MelderS SET MelderBus = ? WHERE MelderSNr = ?", {COleVariant(static_cast<LONG>(nBus)), pszSnr});
    }
    // Renamed as the module editor stores it: the links follow the row.
    void Rename(const char* pszOld, const char* pszNew)
    {
        CDbTrans trans(&m_mngr);
        NMldr::RenameIos({{pszOld, pszNew}});
        Exec("UPDATE MelderEA SET Bez = ? WHERE Bez = ?", {CString(pszNew), CString(pszOld)});
        trans.Commit();
    }
    static void DeleteMarker(const char* pszName)
    {
        CMrkrMngr markers;
        CString strName;
        CDaoRecordset rs(g_pDbManager->GetDatabase());
        rs.Open(dbOpenSnapshot, "SELECT MelderEAID FROM MelderEA WHERE Bez = ?", {CString(pszName)});
        ASSERT_FALSE(rs.IsEOF()) << pszName;
        ASSERT_TRUE(markers.OnTakeCard(rs.GetFieldValue(0).ToLong()));
        ASSERT_TRUE(markers.OnDeleteCard()) << pszName;
    }
    static void AddMarker(const char* pszName)
    {
        CMrkrMngr markers;
        CMrkrCard card;
        card.m_strName = pszName;
        int nId = 0;
        ASSERT_TRUE(markers.OnMakeCard(&card, &nId)) << pszName;
    }

    CVrknIoServices m_services;
    CPropCard m_settings;
};

TEST_F(VrknTextRoundTrip, LinksStayOnTheirRowsOrTheImportNamesEachMismatch)
{
    const struct
    {
        const char* pszName;
        std::function<void()> change;
        // Empty: read back, the links on their rows; else every line the refusal names.
        std::vector<std::string> mismatches;
    } cases[] = {
        {"unchanged", [] {}, {}},
        {"modules_swapped",
         [this] {
             MoveModule("0000104", 5);
             MoveModule("0000105", 4);
         },
         {"Verknüpfung 'L2', Zeile 6: A005.01 ist im Projekt \"KlappeNord\", die Datei nennt \"KlappeSued\" (im "
          "Projekt A004.01)",
          "Verknüpfung 'L1', Zeile 20: A004.01 ist im Projekt \"KlappeSued\", die Datei nennt \"KlappeNord\" (im "
          "Projekt A005.01)"}},
        {"module_moved_to_a_free_position",
         [this] { MoveModule("0000104", 9); },
         {"Verknüpfung 'L1', Zeile 20: A004.01 hat im Projekt keinen Ausgang, die Datei nennt \"KlappeNord\" (im "
          "Projekt A009.01)"}},
        {"input_modules_swapped",
         [this] {
             MoveModule("0000102", 3);
             MoveModule("0000103", 2);
         },
         {"Verknüpfung 'L2', Zeile 5: E003.01 ist im Projekt \"RauchNord\", die Datei nennt \"RauchSued\" (im "
          "Projekt E002.01)",
          "Verknüpfung 'L3', Zeile 11: E002.01 ist im Projekt \"RauchSued\", die Datei nennt \"RauchNord\" (im "
          "Projekt E003.01)",
          "Verknüpfung 'L1', Zeile 17: E002.01 ist im Projekt \"RauchSued\", die Datei nennt \"RauchNord\" (im "
          "Projekt E003.01)"}},
        {"identifier_renamed",
         [this] { Rename("KlappeNord", "KlappeN"); },
         {"Verknüpfung 'L1', Zeile 20: A004.01 ist im Projekt \"KlappeN\", die Datei nennt \"KlappeNord\""}},
        {"marker_deleted_and_one_added_then_compiled",
         [this] {
             DeleteMarker("MerkerA");
             AddMarker("MerkerD");
             PhysicalEffects();
         },
         {"Verknüpfung 'L3', Zeile 12: M002 ist im Projekt \"MerkerC\", die Datei nennt \"MerkerB\" (im Projekt "
          "M001)",
          "Verknüpfung 'L1', Zeile 18: M002 ist im Projekt \"MerkerC\", die Datei nennt \"MerkerB\" (im Projekt "
          "M001)"}},
        // The marker's number is no marker's now: its identifier finds it.
        {"markers_deleted_then_compiled",
         [this] {
             DeleteMarker("MerkerA");
             DeleteMarker("MerkerC");
             PhysicalEffects();
         },
         {}},
    };
    const std::string strOriginal = PhysicalEffects();
    ASSERT_EQ(strOriginal, "D0000102.E1 > M#10; D0000102.E1 M#10 > D0000104.A1; D0000103.E1 > D0000105.A1; ");
    const std::string strFile = Path("VK.exp");
    {
        NTest::CMsgBoxAnswerer none;
        ASSERT_TRUE(CVrknMngr().ExportText(strFile.c_str(), m_settings));
    }
    const std::string strExported = FileBytes(strFile);
    const std::string strProject = Path("TVX.MDB");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        m_mngr.Close();
        std::ofstream(Path("copy.mdb"), std::ios::binary) << FileBytes(strProject);
        m_mngr.Open(strProject.c_str());
        c.change();
        const std::string strLinks = AllLinkRows();
        const std::string strBefore = FileBytes(strProject);
        NTest::CMsgBoxAnswerer boxes;
        std::string strResult = "ok";
        try
        {
            CVrknMngr().ImportText(strFile.c_str());
        }
        catch (const NLib::CExcp& e)
        {
            strResult = std::string(e.GetText());
        }
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.Str();
        if (c.mismatches.empty())
        {
            EXPECT_EQ(strResult, "ok");
            EXPECT_EQ(PhysicalEffects(), strOriginal) << "the links drive what they drove";
        }
        else
        {
            EXPECT_EQ(strResult.rfind("Die Datei nennt Ein-/Ausgänge oder Merker anders, als das Projekt sie an diesen "
                                      "Adressen führt.",
                                      0),
                      0u)
                << strResult;
            std::string strNamed;
            for (std::size_t n = strResult.find("\nVerknüpfung '"); n != std::string::npos;
                 n = strResult.find("\nVerknüpfung '", n + 1))
                strNamed += strResult.substr(n + 1, strResult.find('\n', n + 1) - n - 1) + "|";
            std::string strExpected;
            for (const std::string& strLine : c.mismatches)
                strExpected += strLine + "|";
            EXPECT_EQ(strNamed, strExpected);
            EXPECT_EQ(AllLinkRows(), strLinks) << "nothing changed";
        }
        if (std::string(c.pszName) == "unchanged")
        {
            EXPECT_TRUE(FileBytes(strProject) == strBefore) << "the project file is byte for byte the same";
        }
        // Back to the project as it was exported.
        m_mngr.Close();
        std::ofstream(strProject, std::ios::binary) << FileBytes(Path("copy.mdb"));
        m_mngr.Open(strProject.c_str());
    }
    EXPECT_EQ(FileBytes(strFile), strExported);
}

} // namespace

// The block the ordering adds for the outputs no link drives is made anew from the links, not
// read: modules of such outputs swapped, the file reads back without a word.
TEST_F(VrknTextRoundTrip, TheBlockOfOutputsNoLinkDrivesIsNoMismatch)
{
    m_settings.m_nVkUnusedOuts = 0;
    AddModule("0000106", 6);
    AddModule("0000107", 7);
    AddIo("Frei6", "A", 1, "0000106");
    AddIo("Frei7", "A", 1, "0000107");
    const std::string strFile = Path("VK.exp");
    ASSERT_TRUE(CVrknMngr().ExportText(strFile.c_str(), m_settings));
    ASSERT_NE(FileBytes(strFile).find("=A007.01                         # Frei7\r\n"), std::string::npos);
    MoveModule("0000106", 7);
    MoveModule("0000107", 6);
    const std::string strLinks = AllLinkRows();
    const std::string strEffects = PhysicalEffects();
    NTest::CMsgBoxAnswerer boxes; // any box fails the test
    EXPECT_TRUE(CVrknMngr().ImportText(strFile.c_str()));
    EXPECT_EQ(AllLinkRows(), strLinks);
    EXPECT_EQ(PhysicalEffects(), strEffects);
}
