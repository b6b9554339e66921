// The import of identifiers as a spreadsheet user meets it: a column of notes added to a
// short list, texts with no-break spaces, and a store of the renames that the project file
// refuses.
#include "tests/editors/mldr_import_fixture.h"
#include "tests/support/msgbox_answerer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using NTest::TCsvRows;

class MldrImportProbe : public NTest::CMldrImportDb
{
  protected:
    // The project's fields with the changes.
    std::map<std::string, std::string> Changed(const std::map<std::string, std::string>& changes)
    {
        std::map<std::string, std::string> fields = ProjectFields();
        for (const auto& [key, value] : changes)
        {
            EXPECT_EQ(fields.count(key), 1u) << key;
            fields[key] = value;
        }
        return fields;
    }
    static void ExpectFields(const std::map<std::string, std::string>& fields,
                             const std::map<std::string, std::string>& expected)
    {
        for (const auto& [key, value] : expected)
            EXPECT_EQ(fields.count(key) ? fields.at(key) : "(missing)", value) << key;
        for (const auto& [key, value] : fields)
            EXPECT_EQ(expected.count(key), 1u) << key << " = " << value;
    }
    static std::string Boxes(const NTest::CMsgBoxAnswerer& boxes)
    {
        std::string text;
        for (const auto& box : boxes.Boxes())
            text += box.text.Str() + "\n---\n";
        return text;
    }
};

// A user keeps the columns the import needs and adds a column of notes, some of several lines
// with commas or semicolons in them (a spreadsheet cell with Alt+Enter). Python's csv module
// quotes such a note. The file is good: the identifiers arrive, every other field stays, and
// no box says that a quote took in lines of the file.
TEST_F(MldrImportProbe, NotesOfSeveralLinesWithSeparatorsImport)
{
    const std::vector<std::string> header = {"S/N",        "E/A-Typ", "E/A-Nr", "E/A-Kennung", "BACnetObjectname",
                                             "AlarmValue", "Notiz"};
    const std::string strNote = "Geprüft 3.5., Motor ok, Endlage ok,\nKabel neu, Klemme 4, Klemme 5, fertig";
    const struct
    {
        const char* pszWhat;
        const char* pszDelimiter;
        std::string strNote;
    } cases[] = {
        {"comma, note with commas", ",", strNote},
        {"semicolon, note with semicolons", ";",
         "Geprüft; Motor ok; Endlage ok;\nKabel neu; Klemme 4; Klemme 5; fertig"},
        {"comma, note with commas in its second line only", ",", "Geprüft\nMotor, Endlage, Kabel, Klemme, Relais, ok"},
    };
    std::map<std::string, std::string> expected = Changed({{"MelderEA 11 Bez", "Klappe Nord"},
                                                           {"MelderEA 11 BACobjectName", "BI Nord"},
                                                           {"MelderEA 22 Bez", "Sirene"},
                                                           {"vksF_VrknStack 1/2 vks_ItVal", "Klappe Nord"}});
    // The link's output follows the renamed identifier.
    for (auto& [key, value] : expected)
        if (key.find(" vko_OutKn") != std::string::npos && value == "Hupe")
            value = "Sirene";
    std::vector<NTest::CMldrImportDb::TCsvFile> files;
    for (const auto& c : cases)
    {
        const TCsvRows rows = {header,
                               {"D0000020", "E", "01", "Klappe Nord", "BI Nord", "0", c.strNote},
                               {"D0000020", "A", "02", "Motor Süd", "Obj Motor Süd", "0", ""},
                               {"D0000010", "E", "01", "Taster", "Obj Taster", "0", c.strNote},
                               {"D0000010", "A", "01", "Sirene", "Obj Hupe", "0", "neu"}};
        files.push_back({InDir(std::string(c.pszWhat) + ".csv"), rows, c.pszDelimiter});
    }
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    NMldrImport::TChoices choices;
    choices.bIoName = TRUE;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].pszWhat);
        const std::string strCopy = "KOPIE" + std::to_string(i) + ".MDB";
        QFile::remove(QString::fromStdString(InDir(strCopy)));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_path), QString::fromStdString(InDir(strCopy))));
        CDbManager copy;
        copy.Init(&g_dbSchemaTvx);
        copy.Open(InDir(strCopy).c_str());
        g_pDbManager = &copy;
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        EXPECT_TRUE(Import(files[i].strPath, choices));
        g_pDbManager = &m_mngr;
        EXPECT_EQ(boxes.Count(), 0) << Boxes(boxes);
        ExpectFields(ProjectFields(copy.GetDatabase()), expected);
        copy.Close();
    }
}

// A store of the import that the project file refuses where the renames reach the links: the
// link's item or its output. Nothing is written (not the rows written before), the box says so
// in German, and the project file is byte for byte as it was.
TEST_F(MldrImportProbe, ARefusedRenameInTheLinksWritesNothing)
{
    const std::string strFile = WriteFile("daten.csv", Cp1252(EditedList({{"Klappe Süd;Wart", "Klappe Nord;Wart"},
                                                                          {"Hupe;Wart", "Sirene;Wart"},
                                                                          {"Flur;G1", "Halle „Ost“ – 2;G2"}})));
    const struct
    {
        const char* pszWhat;
        const char* pszTrigger;
    } cases[] = {
        {"link item", "CREATE TRIGGER fail BEFORE UPDATE ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, "
                      "'Datenträger voll'); END"},
        {"link output", "CREATE TRIGGER fail BEFORE UPDATE ON vkoF_VrknAusg BEGIN SELECT RAISE(ABORT, "
                        "'Datenträger voll'); END"},
        {"one row", "CREATE TRIGGER fail BEFORE UPDATE ON MelderEA WHEN NEW.Bez = 'Sirene' BEGIN SELECT "
                    "RAISE(ABORT, 'Datenträger voll'); END"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszWhat);
        Exec(c.pszTrigger);
        const std::string before = FileBytes(m_path);
        const std::map<std::string, std::string> fields = ProjectFields();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        EXPECT_TRUE(Import(strFile));
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find("Datenträger voll"), -1) << Boxes(boxes);
        EXPECT_NE(boxes.Last().text.Find("nicht"), -1) << Boxes(boxes);
        EXPECT_EQ(m_import.GetImported(), 0);
        EXPECT_EQ(ProjectFields(), fields);
        EXPECT_TRUE(FileBytes(m_path) == before) << "the project file is unchanged";
        Exec("DROP TRIGGER fail");
    }
}

// A no-break space around a text, as a cell copied from a web page or a PDF holds it, in code
// page 1252 and in UTF-8. The identifier is a key of the links: stored with an invisible
// character at its end, it would be another identifier than the one typed anywhere else. The
// import takes it without that character or refuses the line naming it; it never stores it.
TEST_F(MldrImportProbe, NoBreakSpacesAroundAnIdentifierAreNotStored)
{
    const std::vector<std::string> header = {"S/N",         "E/A-Typ",          "E/A-Nr",
                                             "E/A-Kennung", "BACnetObjectname", "AlarmValue"};
    const struct
    {
        const char* pszWhat;
        const char* pszEncoding;
        std::string strName;
    } cases[] = {
        {"cp1252 after", "cp1252", "Klappe Nord\u00A0"},
        {"cp1252 before", "cp1252", "\u00A0Klappe Nord"},
        {"utf-8 after", "utf-8", "Klappe Nord\u00A0"},
        {"utf-8-sig after", "utf-8-sig", "Klappe Nord\u00A0"},
    };
    std::vector<NTest::CMldrImportDb::TCsvFile> files;
    for (const auto& c : cases)
        files.push_back({InDir(std::string(c.pszWhat) + ".csv"),
                         {header, {"D0000020", "E", "01", c.strName, "Obj Klappe Süd", "0"}},
                         ";",
                         "minimal",
                         {c.pszEncoding}});
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    NMldrImport::TChoices choices;
    choices.bIoName = TRUE;
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].pszWhat);
        const std::map<std::string, std::string> before = ProjectFields();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        Import(files[i].strPath, choices);
        const std::map<std::string, std::string> after = ProjectFields();
        EXPECT_EQ(after.at("MelderEA 11 Bez").find("\u00A0"), std::string::npos)
            << "stored: [" << after.at("MelderEA 11 Bez") << "] boxes:\n"
            << Boxes(boxes);
        EXPECT_EQ(after.at("vksF_VrknStack 1/2 vks_ItVal").find("\u00A0"), std::string::npos);
        if (after != before)
        {
            EXPECT_EQ(after.at("MelderEA 11 Bez"), "Klappe Nord");
            EXPECT_EQ(after.at("vksF_VrknStack 1/2 vks_ItVal"), "Klappe Nord");
        }
        // Back to the project's name for the next file.
        Exec("UPDATE MelderEA SET Bez = 'Klappe Süd' WHERE MelderEAID = 11");
        Exec("UPDATE vksF_VrknStack SET vks_ItVal = 'KLAPPE SÜD' WHERE vks_VkId = 1 AND vks_Ix = 2");
    }
}

} // namespace
