// Identifiers that differ only in case or in the blanks around them, as the import, the links'
// program and a refusing database meet them.
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "tests/editors/mldr_import_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

class ImportProbe5 : public NTest::CMldrImportDb
{
  protected:
    // The links' program as text, or the message that stopped it.
    static std::string Program()
    {
        try
        {
            CPostfixExpressionList statements;
            CVrknMngr().MakeStatements(statements);
            CVrknIoData io;
            CVkPrg prg;
            NVkPrg::BuildVrknPrg(prg, statements, io);
            std::string out;
            for (const CVkInstr& instr : prg)
                out += std::to_string(instr.m_nOpcode) + ":" + std::to_string(instr.m_nOperand) + " ";
            return out;
        }
        catch (const NLib::CExcp& e)
        {
            return "FAILED: " + e.GetText().ToCString().Str();
        }
    }
    void SetUp() override
    {
        NTest::CMldrImportDb::SetUp();
        // Links the program compiles: "Hupe" reads "KLAPPE SÜD", "Motor Süd" reads "Taster".
        Exec("DELETE FROM vksF_VrknStack");
        Exec("DELETE FROM vkoF_VrknAusg");
        Exec("DELETE FROM vkF_Vrkn");
        StoreLink("LA", "Hupe", "KLAPPE SÜD");
        StoreLink("LB", "Motor Süd", "Taster");
    }
    void StoreLink(const char* pszName, const char* pszOut, const char* pszOperand)
    {
        CVrknCard link;
        link.m_strName = pszName;
        link.m_outs.emplace_back(pszOut);
        link.m_condition.AddTail(CSymbol(CString(pszOperand)));
        CVrknMngr links;
        ASSERT_TRUE(links.OnMakeCard(&link, nullptr));
    }
    // A file of identifier lines (S/N;E/A-Typ;E/A-Nr;E/A-Kennung;BACnetObjectname;AlarmValue),
    // code page 1252.
    std::string IdFile(const std::string& strName, const std::vector<std::string>& lines)
    {
        std::string text = "S/N;E/A-Typ;E/A-Nr;E/A-Kennung;BACnetObjectname;AlarmValue\r\n";
        for (const std::string& line : lines)
            text += line + "\r\n";
        return WriteFile(strName, Cp1252(text));
    }
    std::string Links()
    {
        return Rows("SELECT vko_OutKn FROM vkoF_VrknAusg") + "|" +
               Rows("SELECT vks_ItVal FROM vksF_VrknStack ORDER BY vks_VkId, vks_Ix");
    }
    static NMldrImport::TChoices NamesOnly()
    {
        NMldrImport::TChoices choices;
        choices.bIoName = TRUE;
        return choices;
    }
};

// The program's own export, whose notes (maintenance names, descriptions, locations) run over
// several lines with quotes and separators in them, imports back: nothing refused, no field
// changed.
TEST_F(ImportProbe5, OwnExportWithNotesOfManyLinesImportsBack)
{
    Exec("UPDATE MelderEA SET BACobjectDesc = 'Erste Zeile' || char(13,10) || 'zweite; \"zitiert\"' || char(10) || "
         "'dritte', EANutz = 'Wart' || char(10) || Bez");
    Exec("UPDATE MelderS SET MelderOrt = 'Halle 3' || char(13,10) || 'Süd; \"Tor\"'");
    const auto before = ProjectFields();
    ASSERT_TRUE(WriteEAKennungFile(m_strList.c_str()));
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    ASSERT_TRUE(Import(m_strList));
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
    EXPECT_EQ(ProjectFields(), before);
}

// Texts of one identifier in another case or with blanks around it, given to a row of another
// kind (input, output, marker) or to two rows of the file: refused, nothing written.
TEST_F(ImportProbe5, VariantsOfOneIdentifierAcrossKindsAreRefused)
{
    const struct
    {
        const char* pszName;
        const char* pszStoredSql; // makes the stored variant
        std::vector<std::string> lines;
    } cases[] = {
        {"marker_vs_output",
         "UPDATE MelderEA SET Bez = 'K1.E1' WHERE MelderEAID = 31",
         {"D0000010;A;01;k1.e1 ;Obj Hupe;0"}},
        {"input_vs_marker",
         "UPDATE MelderEA SET Bez = 'k1.e1 ' WHERE MelderEAID = 11",
         {";M;1;\u00A0K1.E1;Obj Merker 1;0"}},
        {"output_nbsp_vs_input",
         "UPDATE MelderEA SET Bez = '\u00A0K1.E1' WHERE MelderEAID = 12",
         {"D0000010;E;01;K1.E1;Obj Taster;0"}},
        {"two_lines_of_the_file", "", {"D0000010;E;01;K1.E1;Obj Taster;0", "D0000020;A;02;k1.e1\u00A0;Obj Motor Süd;0"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Exec("UPDATE MelderEA SET Bez = substr(BACobjectName, 5)");
        if (*c.pszStoredSql)
            Exec(c.pszStoredSql);
        const std::string strFile = IdFile(std::string(c.pszName) + ".csv", c.lines);
        const std::string bytes = FileBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        ASSERT_TRUE(Import(strFile, NamesOnly()));
        const std::string box = boxes.Count() ? boxes.Last().text.Str() : "";
        EXPECT_EQ(m_import.GetImported(), 0) << box;
        EXPECT_NE(box.find("doppelt"), std::string::npos) << box;
        EXPECT_TRUE(FileBytes(m_path) == bytes) << "the project file is unchanged";
    }
}

// Renames that change only the case, only the blanks around a stored identifier, or swap two
// identifiers in another case: imported without a word, the links follow their rows and
// compile to the very program they compiled to before.
struct TRenameCase
{
    const char* pszName;
    std::vector<const char*> stored; // statements that make the stored texts
    std::vector<std::string> lines;
    const char* pszRows; // rows 11 and 21 afterwards
};

void PrintTo(const TRenameCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class ImportProbe5Rename : public ImportProbe5, public testing::WithParamInterface<TRenameCase>
{
};

TEST_P(ImportProbe5Rename, RenamesInCaseAndBlanksKeepTheLinksProgram)
{
    const TRenameCase& c = GetParam();
    const std::string program = Program();
    ASSERT_EQ(program.rfind("FAILED", 0), std::string::npos) << program;
    for (const char* pszSql : c.stored)
        Exec(pszSql);
    EXPECT_EQ(Program(), program) << "the stored texts compile as before";
    const std::string strFile = IdFile(std::string(c.pszName) + ".csv", c.lines);
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    ASSERT_TRUE(Import(strFile, NamesOnly()));
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID IN (11, 21) ORDER BY MelderEAID"), c.pszRows);
    EXPECT_EQ(Program(), program) << Links();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportProbe5Rename,
    testing::Values(
        TRenameCase{"case_only", {}, {"D0000020;E;01;KLAPPE SÜD;Obj Klappe Süd;0"}, "KLAPPE SÜD;Taster;"},
        TRenameCase{"trailing_nbsp_typed", {}, {"D0000010;E;01;Taster\u00A0;Obj Taster;0"}, "Klappe Süd;Taster;"},
        TRenameCase{"stored_nbsp_case_changed",
                    {"UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11",
                     "UPDATE vksF_VrknStack SET vks_ItVal = 'KLAPPE SÜD\u00A0' WHERE vks_ItVal = 'KLAPPE SÜD'"},
                    {"D0000020;E;01;klappe süd;Obj Klappe Süd;0"},
                    "klappe süd;Taster;"},
        TRenameCase{"swap_in_other_case",
                    {},
                    {"D0000020;E;01;TASTER;Obj Klappe Süd;0", "D0000010;E;01;klappe süd;Obj Taster;0"},
                    "TASTER;klappe süd;"}),
    [](const testing::TestParamInfo<TRenameCase>& info) { return std::string(info.param.pszName); });

// A stored identifier with a no-break space at its end counts as the one without it: the
// link that names it without the space compiles to the program it compiled to before.
TEST_F(ImportProbe5, LinkNamingAStoredIdentifierWithoutItsNoBreakSpaceCompiles)
{
    const std::string program = Program();
    ASSERT_EQ(program.rfind("FAILED", 0), std::string::npos) << program;
    Exec("UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11");
    EXPECT_EQ(Program(), program);
}

// The store that trims a stored identifier fails on the real file: nothing changes, the box
// says so, and the file is byte for byte what it was.
TEST_F(ImportProbe5, RefusedStoreAfterTheTrimChangesNothing)
{
    Exec("UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11");
    Exec("UPDATE vksF_VrknStack SET vks_ItVal = 'KLAPPE SÜD\u00A0' WHERE vks_ItVal = 'KLAPPE SÜD'");
    const struct
    {
        const char* pszName;
        const char* pszTrigger;
    } cases[] = {
        {"row", "CREATE TRIGGER Stop BEFORE UPDATE ON MelderEA BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"},
        {"link", "CREATE TRIGGER Stop BEFORE UPDATE ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, 'gesperrt'); END"},
    };
    const std::string strFile = IdFile("trim.csv", {"D0000020;E;01;Klappe Süd;Obj Klappe Süd;0", "D0000010;A;01;HUPE;Obj Hupe;0"});
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        Exec(c.pszTrigger);
        const std::string bytes = FileBytes(m_path);
        const auto fields = ProjectFields();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        ASSERT_TRUE(Import(strFile, NamesOnly()));
        const std::string box = boxes.Count() ? boxes.Last().text.Str() : "";
        EXPECT_EQ(m_import.GetImported(), 0) << box;
        EXPECT_NE(box.find("gesperrt"), std::string::npos) << box;
        EXPECT_EQ(ProjectFields(), fields);
        EXPECT_TRUE(FileBytes(m_path) == bytes) << "the project file is unchanged";
        Exec("DROP TRIGGER Stop");
    }
}

} // namespace
