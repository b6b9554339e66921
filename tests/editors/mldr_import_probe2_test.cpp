// Probes of the identifier import and the identifier rule: quotes typed as ditto marks in an
// editor, a stored identifier with a no-break space from an older file, and a long list.
#include "editors/mldr_export.h"
#include "project/io_rename.h"
#include "project/mldr_mngr.h"
#include "tests/editors/mldr_import_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

class MldrImportProbe2 : public NTest::CMldrImportDb
{
  protected:
    void SetUp() override
    {
        CMldrImportDb::SetUp();
        AddRow(13, "0000020", "A", "Motor 3", 3);
        AddRow(14, "0000020", "A", "Motor 4", 4);
    }
};

// A quote typed in an editor as a ditto mark ("as above") on two lines after each other, in a
// key column or in a column of notes: the quoted field takes in the text up to the next quote,
// so the lines between are no longer read as lines. The import is refused naming the line and
// writes nothing, or it reads every line; it never reports success with lines lost.
TEST_F(MldrImportProbe2, DittoMarksOnTwoLinesNeverLoseLinesWithoutAWord)
{
    const std::string strHead = "S/N;E/A-Typ;E/A-Nr;E/A-Kennung;BACnetObjectname;AlarmValue;Notiz\r\n";
    const struct
    {
        const char* pszWhat;
        std::string lines; // lines 2 to 6
    } cases[] = {
        {"serial as above", "D0000020;E;01;Klappe Nord;Obj Klappe Süd;0;\r\n"
                            "D0000020;A;02;Motor Nord;Obj Motor Süd;0;\r\n"
                            "\";A;03;Motor Drei;Obj 3;0;\r\n"
                            "\";A;04;Motor Vier;Obj 4;0;\r\n"
                            "D0000010;A;01;Sirene;Obj Hupe;0;\r\n"},
        {"kind as above", "D0000020;E;01;Klappe Nord;Obj Klappe Süd;0;\r\n"
                          "D0000020;A;02;Motor Nord;Obj Motor Süd;0;\r\n"
                          "D0000020;\";03;Motor Drei;Obj 3;0;\r\n"
                          "D0000020;\";04;Motor Vier;Obj 4;0;\r\n"
                          "D0000010;A;01;Sirene;Obj Hupe;0;\r\n"},
        {"note as above", "D0000020;E;01;Klappe Nord;Obj Klappe Süd;0;geprüft\r\n"
                          "D0000020;A;02;Motor Nord;Obj Motor Süd;0;\"\r\n"
                          "D0000020;A;03;Motor Drei;Obj 3;0;\"\r\n"
                          "D0000020;A;04;Motor Vier;Obj 4;0;neu\r\n"
                          "D0000010;A;01;Sirene;Obj Hupe;0;\r\n"},
    };
    NMldrImport::TChoices choices;
    choices.bIoName = TRUE;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        const std::string strPath = WriteFile("ditto.csv", Cp1252(strHead + c.lines));
        const std::map<std::string, std::string> before = ProjectFields();
        const std::string bytes = FileBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        ASSERT_TRUE(Import(strPath, choices));
        const std::string box = boxes.Count() ? boxes.Last().text.Str() : "";
        const std::map<std::string, std::string> after = ProjectFields();
        if (m_import.GetImported() == 0)
        {
            EXPECT_NE(box.find("Anführungszeichen"), std::string::npos) << box;
            EXPECT_TRUE(FileBytes(m_path) == bytes) << "the project file is unchanged";
        }
        else
        {
            // Read as lines: every rename arrived.
            EXPECT_EQ(after.at("MelderEA 13 Bez"), "Motor Drei") << "imported " << m_import.GetImported()
                                                                   << ", box: " << box;
            EXPECT_EQ(after.at("MelderEA 14 Bez"), "Motor Vier") << box;
            EXPECT_EQ(after.at("MelderEA 22 Bez"), "Sirene") << box;
        }
        // Back to the start.
        for (const auto& [key, value] : before)
            if (key.rfind("MelderEA ", 0) == 0 && key.size() > 4 && key.substr(key.size() - 4) == " Bez")
                Exec(("UPDATE MelderEA SET Bez = ? WHERE MelderEAID = " + key.substr(9, key.find(' ', 9) - 9)).c_str(),
                     {CString(value)});
        Exec("UPDATE vkoF_VrknAusg SET vko_OutKn = 'Hupe'");
        Exec("UPDATE vksF_VrknStack SET vks_ItVal = 'KLAPPE SÜD' WHERE vks_Ix = 2");
    }
}

// A stored identifier that still ends with a no-break space (from a file of an older version):
// a row given the same identifier without it would look the same, so the store refuses it as
// taken, in the module manager (what the module editor stores) and in the import.
TEST_F(MldrImportProbe2, AStoredNoBreakSpaceMakesNoSecondIdentifierThatLooksTheSame)
{
    Exec("UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11");
    Exec("UPDATE vksF_VrknStack SET vks_ItVal = 'Klappe Süd\u00A0' WHERE vks_Ix = 2");
    const std::string bytes = FileBytes(m_path);

    // The module editor's store: the output of the other module renamed.
    {
        ASSERT_TRUE(g_pMldrMngr->OnTakeCard(2));
        NMldr::CCard* pCurrent = nullptr;
        ASSERT_TRUE(g_pMldrMngr->GetCard(&pCurrent));
        NMldr::CCard card = *pCurrent;
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            if (io.m_strBez == "Hupe")
                io.m_strBez = "Klappe Süd";
        bool bStored = false;
        std::string strWhy;
        // The editor stores only what its check passes.
        EXPECT_EQ(g_pMldrMngr->CheckUnique(card), 2);
        try
        {
            bStored = g_pMldrMngr->CheckUnique(card) == 0 && g_pMldrMngr->OnModifyCard(&card) == TRUE;
        }
        catch (const NLib::CExcp& e)
        {
            strWhy = e.GetText();
        }
        g_pMldrMngr->OnCloseCard();
        EXPECT_FALSE(bStored) << "stored beside \"Klappe Süd\\u00A0\": "
                              << Rows("SELECT MelderEAID || '=' || hex(Bez) FROM MelderEA WHERE Bez LIKE 'Klappe%'");
        if (bStored)
        {
            Exec("UPDATE MelderEA SET Bez = 'Hupe' WHERE MelderEAID = 22");
            Exec("UPDATE vkoF_VrknAusg SET vko_OutKn = 'Hupe'");
        }
    }

    // The import: a short list that renames it so.
    WritePythonCsv({{m_strData,
                     {{"S/N", "E/A-Typ", "E/A-Nr", "E/A-Kennung", "BACnetObjectname", "AlarmValue"},
                      {"D0000010", "A", "01", "Klappe Süd", "Obj Hupe", "0"}}}});
    NMldrImport::TChoices choices;
    choices.bIoName = TRUE;
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    ASSERT_TRUE(Import(m_strData, choices));
    EXPECT_EQ(m_import.GetImported(), 0) << "stored beside \"Klappe Süd\\u00A0\": "
                                         << Rows("SELECT MelderEAID || '=' || hex(Bez) FROM MelderEA WHERE Bez LIKE "
                                                 "'Klappe%'");
    if (m_import.GetImported() == 0)
    {
        EXPECT_TRUE(FileBytes(m_path) == bytes);
    }
}

// The list of 1,000 modules with 24 rows each, exported, one identifier renamed, imported
// again: the import completes and takes the rename into the row and the link.
TEST_F(MldrImportProbe2, TwentyFourThousandRowsImport)
{
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
         "INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus,MelderOrt,MelderGruppe) "
         "SELECT 100 + i, printf('%07d', 100000 + i), 'Kabo', 2 + i, 'Halle ' || i, 'G' FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 23999) "
         "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,EABenutzt,Norm) "
         "SELECT 1000 + i, printf('%07d', 100001 + i / 24), CASE WHEN i % 24 < 12 THEN 'E' ELSE 'A' END, "
         "printf('Punkt %05d', i), i % 12 + 1, -1, 0 FROM n");
    const std::string text = EditedList({{"Punkt 23999", "Punkt Letzter"}, {"Klappe Süd", "Klappe Nord"}});
    const std::string strPath = WriteFile("gross.csv", Cp1252(text));
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    ASSERT_TRUE(Import(strPath));
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID = 24999"), "Punkt Letzter;");
    EXPECT_EQ(Rows("SELECT vks_ItVal FROM vksF_VrknStack WHERE vks_Ix = 2"), "Klappe Nord;");
    EXPECT_EQ(m_import.GetImported(), 24007) << "every line read";
}

} // namespace
