// The descriptions of the BACnet objects: typed into the object list, imported, of the markers'
// BVs; markers deleted, renumbered and added; commissioning's append and rebuild between. The
// object list dialog, the description table the simulated unit takes and the EDE file as Python's
// csv module reads it give every object the same description, and a description follows its
// object and its marker wherever they move.
#include "tests/editors/ui/bacnet_points_fixture.h"

#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using NTest::BACnetPoints;
using NTest::TPoints;

class BACnetDescriptions : public BACnetPoints
{
  public:
    // The descriptions expected, by "BI_4 KB.E1".
    TPoints Expected() const
    {
        TPoints texts;
        for (const auto& [strObject, strText] : m_texts)
            texts.push_back(strObject + ": " + strText);
        return texts;
    }
    void TearDown() override
    {
        m_pMarkers.reset();
        BACnetPoints::TearDown();
    }
    // The marker manager, on the project opened by the fixture.
    CMrkrMngr& Markers()
    {
        if (!m_pMarkers)
            m_pMarkers = std::make_unique<CMrkrMngr>();
        return *m_pMarkers;
    }
    int MakeMarker(const char* pszName)
    {
        CMrkrCard card;
        card.m_strName = pszName;
        int nId = 0;
        EXPECT_TRUE(Markers().OnMakeCard(&card, &nId));
        Markers().OnCloseCard();
        return nId;
    }
    // Types the text into the description cell of the object of that name, as the user does.
    static void TypeDescription(CGrid& grid, const char* pszName, const char* pszText)
    {
        int nCol = 0;
        ASSERT_TRUE(grid.GetColumns().FindById(CBACnetMngr::eColDescr, nCol));
        const int nRow = NTest::FindRow(grid, CBACnetMngr::eColName, pszName);
        ASSERT_GT(nRow, 0) << pszName;
        NTest::TypeIntoCell(grid, nRow, nCol, QString::fromUtf8(pszText));
    }
    // The identifier import with the descriptions changed: "identifier" to "description".
    void ImportDescriptions(const std::vector<std::pair<std::string, std::string>>& changes)
    {
        NMldrImport::TChoices choices;
        choices.bIoName = TRUE;
        choices.bDescription = TRUE;
        ImportEdited(
            [&changes](std::string& text) {
                for (const auto& [strBez, strDescr] : changes)
                {
                    // The line of the identifier: its description is the 18th field.
                    const std::size_t nLine = text.find(";" + strBez + ";");
                    ASSERT_NE(nLine, std::string::npos) << strBez;
                    std::size_t nField = text.rfind('\n', nLine);
                    nField = nField == std::string::npos ? 0 : nField + 1;
                    for (int n = 0; n < 17; ++n)
                        nField = text.find(';', nField) + 1;
                    text.replace(nField, text.find(';', nField) - nField, strDescr);
                }
            },
            choices);
    }

    std::unique_ptr<CMrkrMngr> m_pMarkers;
    std::map<std::string, std::string> m_texts = {
        {"BI_1 KA.E1", "digital input QMB/Tirl 0000101-E1"},    {"BI_2 KA.E2", "digital input QMB/Tirl 0000101-E2"},
        {"BI_3 KA.E3", "current detector QMB/Tirl 0000101-E3"}, {"BI_4 KB.E1", "digital input QMB/Tirl 0000102-E1"},
        {"BI_5 KB.E2", "digital input QMB/Tirl 0000102-E2"},    {"BI_6 KB.E3", "current detector QMB/Tirl 0000102-E3"},
        {"BO_1 KA.A2", "digital output QMB/Tirl 0000101-A2"},   {"BO_2 KB.A2", "digital output QMB/Tirl 0000102-A2"},
    };
};

TEST_F(BACnetDescriptions, FollowTheirObjectsAndAgreeEverywhere)
{
    const int nA = MakeMarker("M_A");
    MakeMarker("M_B");
    MakeMarker("M_C");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    m_texts["BV_6 M_A"] = "general purpose flag 1";
    m_texts["BV_7 M_B"] = "general purpose flag 2";
    m_texts["BV_8 M_C"] = "general purpose flag 3";
    {
        SCOPED_TRACE("built");
        ExpectDescriptionsAgree(Expected());
    }

    // Typed: a marker's, and one of 6 characters, which is the user's as any longer one.
    {
        NTest::CMsgBoxAnswerer boxes;
        CBACnetDlg dlg;
        const std::size_t nTables = BacnetTables();
        NTest::RunModal(dlg, [&](QWidget* w) {
            TypeDescription(dlg.m_grid, "M_B", "Rauchabzug Treppenhaus");
            TypeDescription(dlg.m_grid, "KA.E1", "Nord 1");
            NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
            NTest::PressEscape(w);
        });
        EXPECT_EQ(boxes.Count(), 0);
        ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && BacnetTables() > nTables; }, 600))
            << m_sim.TranscriptText();
    }
    m_texts["BV_7 M_B"] = "Rauchabzug Treppenhaus";
    m_texts["BI_1 KA.E1"] = "Nord 1";
    {
        SCOPED_TRACE("typed");
        ExpectDescriptionsAgree(Expected());
    }

    // Imported.
    ASSERT_NO_FATAL_FAILURE(ImportDescriptions({{"KB.A2", "Abluft Treppenhaus Süd"}}));
    m_texts["BO_2 KB.A2"] = "Abluft Treppenhaus Süd";
    {
        SCOPED_TRACE("imported");
        ExpectDescriptionsAgree(Expected());
    }

    // M_A deleted: the markers after it move up a place, each with its own description.
    ASSERT_TRUE(Markers().OnTakeCard(nA));
    ASSERT_TRUE(Markers().OnDeleteCard());
    Markers().OnCloseCard();
    m_texts.erase("BV_6 M_A");
    m_texts.erase("BV_7 M_B");
    m_texts.erase("BV_8 M_C");
    m_texts["BV_6 M_B"] = "Rauchabzug Treppenhaus";
    m_texts["BV_7 M_C"] = "general purpose flag 2";
    {
        SCOPED_TRACE("M_A deleted");
        ExpectDescriptionsAgree(Expected());
    }
    CMrkrMngr::RenumberMarkers();
    {
        SCOPED_TRACE("renumbered");
        ExpectDescriptionsAgree(Expected());
    }
    MakeMarker("M_D");
    m_texts["BV_8 M_D"] = "general purpose flag 3";
    {
        SCOPED_TRACE("M_D added");
        ExpectDescriptionsAgree(Expected());
    }

    // Commissioning appends, then builds the list anew: no description the user gave goes.
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    {
        SCOPED_TRACE("appended");
        ExpectDescriptionsAgree(Expected());
    }
    ASSERT_NO_FATAL_FAILURE(Commission(true));
    {
        SCOPED_TRACE("rebuilt");
        ExpectDescriptionsAgree(Expected());
    }
}

// A marker's description an older file kept in its BV alone goes to the marker and stays with
// it; a text another marker has as its own (which an older version's refresh left in the BV of
// the marker before it) stays that marker's.
TEST_F(BACnetDescriptions, AnOlderFilesMarkerTextsStayWithTheirMarkers)
{
    MakeMarker("M_A");
    MakeMarker("M_B");
    MakeMarker("M_C");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    Exec("UPDATE MelderEA SET BACobjectDesc = 'Entrauchung Halle' WHERE Bez = 'M_B'");
    Exec("UPDATE BACnet_Objekte SET bac_Description = 'Entrauchung Halle' WHERE bac_Name = 'M_A'");
    Exec("UPDATE BACnet_Objekte SET bac_Description = 'Lüftung Keller' WHERE bac_Name = 'M_C'");
    m_texts["BV_6 M_A"] = "general purpose flag 1";
    m_texts["BV_7 M_B"] = "Entrauchung Halle";
    m_texts["BV_8 M_C"] = "Lüftung Keller";
    ExpectDescriptionsAgree(Expected());
    EXPECT_EQ(Rows("SELECT Bez || ':' || BACobjectDesc FROM MelderEA WHERE Typ = 'M' ORDER BY MelderEAID"),
              "M_A:;M_B:Entrauchung Halle;M_C:Lüftung Keller;");
}

// An input named like one of the unit's own objects, as an older file may hold it: the object
// list stores each row for its own object, so the input keeps its alarm value, event bits and
// description, and the table sent carries them.
TEST_F(BACnetDescriptions, AnInputNamedLikeASystemFlagKeepsItsOwnValues)
{
    Exec("UPDATE MelderEA SET Bez = 'SYSTEM_ERROR', BACalarmVal = -1, BACeventEnable = 5, "
         "BACobjectDesc = 'Klappe Nord Endlage' WHERE Bez = 'KA.E1'");
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    OpenListAndSend(shown);
    ASSERT_EQ(BacnetTables(), nTables + 1);
    EXPECT_EQ(Rows("SELECT BACalarmVal,BACeventEnable,BACobjectDesc FROM MelderEA WHERE Bez = 'SYSTEM_ERROR'"),
              "-1,5,Klappe Nord Endlage;");
    EXPECT_EQ(Rows("SELECT bac_Type,bac_Description FROM BACnet_Objekte WHERE bac_Name = 'SYSTEM_ERROR' ORDER BY "
                   "bac_Id"),
              "3,Klappe Nord Endlage;5,error flag, system not in operation !;");
    // BI_1's record: alarm value and the bits 0 and 2 of its events, instance 1, at bus 1, input 1.
    std::string block;
    for (std::size_t i = 0; i < m_sim.Blocks().size(); ++i)
        if (m_sim.BlockKinds()[i] == "bacnet")
            block = m_sim.Blocks()[i];
    ASSERT_GE(block.size(), 5U);
    EXPECT_EQ(static_cast<unsigned char>(block[0]), 0xB0);
    EXPECT_EQ(block.substr(1, 4), std::string("\x01\x23\x04\x01", 4));
}

} // namespace
