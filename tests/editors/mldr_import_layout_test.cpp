// Import files as spreadsheets and Python's csv module write them: columns inserted, deleted
// and moved, rows of separators only, mixed encodings, texts of more than one line.
#include "tests/editors/mldr_import_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace
{

using NTest::TCsvRows;

class MldrImportLayout : public NTest::CMldrImportDb
{
  protected:
    // The export's layout with a new text in every field the import writes; the marker's line
    // without the last three columns, as the export writes it.
    static TCsvRows NewRows()
    {
        std::vector<std::string> header;
        const std::string strHeader = NTest::c_szImportHeader;
        for (std::size_t n = 0, e = 0; e != std::string::npos; n = e + 1)
            header.push_back(strHeader.substr(n, (e = strHeader.find(';', n)) - n));
        return {
            header,
            {"11",         "D0000020",     "Klappe Nord", "Wart Nord", "E", "01", "Ja", "0",
             "0",          "BI Nord",      "3",           "1",         "0", "7",  "2",  "Halle 3",
             "Gruppe Ost", "Endlage Nord", "Tirl",        ""},
            {"12",   "D0000020", "Motor Süd", "Wart Motor",    "A",          "02",
             "Ja",   "0",        "0",         "Obj Motor Süd", "4",          "1",
             "0",    "7",        "2",         "Halle 3",       "Gruppe Ost", "Beschr Motor",
             "Tirl", ""},
            {"21",         "D0000010", "Taster", "Wart Taster", "E", "01", "Ja",    "0",  "0",
             "Obj Taster", "3",        "2",      "0",           "7", "1",  "Küche", "G2", "Beschr Taster neu",
             "Kabo",       ""},
            {"22", "D0000010", "Sirene", "Wart Hupe", "A", "01",    "Ja", "0",           "0",    "Obj Hupe",
             "4",  "2",        "0",      "7",         "1", "Küche", "G2", "Beschr Hupe", "Kabo", ""},
            {"31", "", "Merker Öl", "Wart Öl", "M", "01", "Ja", "0", "0", "Obj Merker 1", "5", "6", "0", "0", "0", "",
             ""},
        };
    }
    // The project's fields before, with what NewRows() changes.
    std::map<std::string, std::string> ExpectedFields()
    {
        std::map<std::string, std::string> fields = ProjectFields();
        const std::map<std::string, std::string> changes = {
            {"MelderEA 11 Bez", "Klappe Nord"},
            {"MelderEA 11 EANutz", "Wart Nord"},
            {"MelderEA 11 BACobjectName", "BI Nord"},
            {"MelderEA 11 BACobjectDesc", "Endlage Nord"},
            {"MelderEA 12 EANutz", "Wart Motor"},
            {"MelderEA 12 BACobjectDesc", "Beschr Motor"},
            {"MelderEA 21 BACobjectDesc", "Beschr Taster neu"},
            {"MelderEA 22 Bez", "Sirene"},
            {"MelderEA 31 Bez", "Merker Öl"},
            {"MelderEA 31 EANutz", "Wart Öl"},
            {"MelderS 1 MelderOrt", "Halle 3"},
            {"MelderS 1 MelderGruppe", "Gruppe Ost"},
            {"MelderS 2 MelderOrt", "Küche"},
            {"MelderS 2 MelderGruppe", "G2"},
            {"vksF_VrknStack 1/2 vks_ItVal", "Klappe Nord"},
        };
        for (const auto& [key, value] : changes)
        {
            EXPECT_EQ(fields.count(key), 1u) << key;
            fields[key] = value;
        }
        // The link's output follows the renamed identifier.
        for (auto& [key, value] : fields)
            if (key.rfind("vkoF_VrknAusg ", 0) == 0 && key.find(" vko_OutKn") != std::string::npos && value == "Hupe")
                value = "Sirene";
        return fields;
    }
    static void Insert(TCsvRows& rows, std::size_t nAt, const std::function<std::string(std::size_t)>& field)
    {
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i].insert(rows[i].begin() + static_cast<std::ptrdiff_t>(std::min(nAt, rows[i].size())), field(i));
    }
    static void Erase(TCsvRows& rows, std::size_t nAt)
    {
        for (std::vector<std::string>& row : rows)
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(nAt));
    }
    // Every line as long as the header, as a spreadsheet writes them.
    static void Pad(TCsvRows& rows)
    {
        for (std::vector<std::string>& row : rows)
            row.resize(rows[0].size());
    }
    // Runs the import against a copy of the project; every field of the copy afterwards.
    std::map<std::string, std::string> ImportIntoCopy(const std::string& strFile, const std::string& strCopy)
    {
        QFile::remove(QString::fromStdString(InDir(strCopy)));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(m_path), QString::fromStdString(InDir(strCopy))));
        CDbManager copy;
        copy.Init(&g_dbSchemaTvx);
        copy.Open(InDir(strCopy).c_str());
        g_pDbManager = &copy;
        EXPECT_TRUE(Import(strFile));
        g_pDbManager = &m_mngr;
        std::map<std::string, std::string> fields = ProjectFields(copy.GetDatabase());
        copy.Close();
        return fields;
    }
};

// Each field is read from the column its heading names: a column inserted, deleted or moved,
// separators or commas, quoting, code page 1252 or UTF-8, and rows of separators only between
// the lines make no difference to what arrives. Every field of the project is compared.
TEST_F(MldrImportLayout, ColumnsAreReadByTheirHeadings)
{
    struct TCase
    {
        const char* pszName;
        TCsvFile file;
    };
    std::vector<TCase> cases;
    const auto add = [&](const char* pszName, const std::function<void(TCsvRows&)>& edit, const char* pszDelimiter,
                         const char* pszQuoting, const char* pszEncoding) {
        TCsvRows rows = NewRows();
        edit(rows);
        cases.push_back(
            {pszName, {InDir(std::string(pszName) + ".csv"), rows, pszDelimiter, pszQuoting, {pszEncoding}}});
    };
    add(
        "inserted",
        [](TCsvRows& rows) {
            Insert(rows, 6, [](std::size_t i) { return i == 0 ? std::string("Notiz") : "Notiz " + std::to_string(i); });
        },
        ";", "minimal", "cp1252");
    add(
        "deleted", [](TCsvRows& rows) { Erase(rows, 6); }, ",", "minimal", "utf-8");
    add(
        "reversed",
        [](TCsvRows& rows) {
            Pad(rows);
            for (std::vector<std::string>& row : rows)
                std::reverse(row.begin(), row.end());
        },
        ";", "all", "utf-8-sig");
    add(
        "moved_and_deleted",
        [](TCsvRows& rows) {
            // "BACnetDescription" first, "E/A-Kennung" last, "Gruppe" before "Einbauort",
            // "Meldertype" and "Gerätetyp" gone.
            Pad(rows);
            for (std::vector<std::string>& row : rows)
            {
                row.resize(18);
                std::rotate(row.begin(), row.begin() + 17, row.end());
                std::rotate(row.begin() + 3, row.begin() + 4, row.end());
                std::swap(row[15], row[16]);
            }
        },
        ",", "minimal", "cp1252");
    add(
        "rows_of_separators",
        [](TCsvRows& rows) {
            const std::vector<std::string> empty(20);
            for (std::size_t nAt : {6, 4, 2, 1, 0})
                rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(nAt), empty);
            rows.insert(rows.begin() + 5, std::vector<std::string>(3));
        },
        ";", "minimal", "cp1252");
    add(
        "rows_of_quoted_separators",
        [](TCsvRows& rows) { rows.insert(rows.begin() + 3, std::vector<std::string>(20)); }, ",", "all", "utf-8");

    std::vector<TCsvFile> files;
    for (const TCase& c : cases)
        files.push_back(c.file);
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    const std::map<std::string, std::string> expectedFields = ExpectedFields();
    const std::string before = FileBytes(m_path);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        // A marker's line padded to the header's width (an empty description) keeps its text.
        const std::map<std::string, std::string>& expected = expectedFields;
        NTest::CMsgBoxAnswerer boxes;
        const std::map<std::string, std::string> fields = ImportIntoCopy(c.file.strPath, "KOPIE.MDB");
        EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
        EXPECT_EQ(m_import.GetLinesRead(), 5);
        EXPECT_EQ(m_import.GetImported(), 5);
        EXPECT_EQ(m_import.GetSkipped(), 0);
        for (const auto& [key, value] : expected)
            EXPECT_EQ(fields.count(key) ? fields.at(key) : "(missing)", value) << key;
        EXPECT_EQ(fields.size(), expected.size());
    }
    EXPECT_TRUE(FileBytes(m_path) == before);
}

// What a file lacks or holds that would import wrongly refuses it with a box naming the line
// and the column; the project file stays byte for byte as it was.
TEST_F(MldrImportLayout, RefusalsNameTheLineAndTheColumnAndWriteNothing)
{
    struct TCase
    {
        const char* pszName;
        TCsvFile file;
        const char* pszBox;
    };
    std::vector<TCase> cases;
    const auto add = [&](const char* pszName, const std::function<void(TCsvRows&)>& edit, const char* pszBox,
                         std::vector<std::string> encodings = {"cp1252"}) {
        TCsvRows rows = NewRows();
        edit(rows);
        cases.push_back({pszName, {InDir(std::string(pszName) + ".csv"), rows, ";", "minimal", encodings}, pszBox});
    };
    const auto set = [](std::size_t nRow, std::size_t nCol, const char* pszText) {
        return [=](TCsvRows& rows) { rows[nRow][nCol] = pszText; };
    };
    add(
        "number_deleted", [](TCsvRows& rows) { Erase(rows, 5); }, "es fehlt die Spalte \"E/A-Nr\".");
    add(
        "keys_renamed",
        [](TCsvRows& rows) {
            rows[0][1] = "Seriennummer";
            rows[0][4] = "Typ";
        },
        "es fehlen die Spalten \"S/N\", \"E/A-Typ\".");
    add(
        "maintenance_names_deleted", [](TCsvRows& rows) { Erase(rows, 3); },
        "Zeile 1: der Kopfzeile fehlt die Spalte \"Wartungsnamen\", die mit \"E/A Bezeichnung auf GLT\" importiert "
        "wird.\n\nEs wurde nichts importiert.");
    add(
        "location_deleted", [](TCsvRows& rows) { Erase(rows, 15); },
        "Zeile 1: der Kopfzeile fehlt die Spalte \"Einbauort\", die mit \"Einbauort / Gruppe\" importiert wird.");
    add(
        "group_twice",
        [](TCsvRows& rows) {
            Pad(rows);
            Insert(rows, 20, [](std::size_t i) { return i == 0 ? "Gruppe" : "X"; });
        },
        "die Spalte \"Gruppe\" steht zweimal darin (Spalten 17 und 21).");
    // One line in code page 1252 among lines in UTF-8: "Küche" of line 4.
    add("mixed_encoding", [](TCsvRows&) {},
        "enthält UTF-8-Zeichen (zuerst in Zeile 1) und in Zeile 4 das Byte 0xFC, das kein UTF-8 ist",
        {"utf-8", "utf-8", "utf-8", "cp1252", "utf-8"});
    add("mixed_encoding_with_mark", [](TCsvRows&) {},
        "ist als UTF-8 gekennzeichnet, enthält aber in Zeile 4 das Byte 0xFC, das kein UTF-8 ist.",
        {"utf-8-sig", "utf-8", "utf-8", "cp1252", "utf-8"});
    add("location_of_two_lines", set(2, 15, "Halle 3\nOst"),
        "Zeile 3: der Einbauort \"Halle 3...\" (Spalte \"Einbauort\") enthält einen Zeilenumbruch. In den Tabellen "
        "der Zentrale, den Exporten und den Ausdrucken muss er in einer Zeile stehen.\n\nEs wurde nichts importiert.");
    add(
        "group_of_two_lines_after_one",
        [&](TCsvRows& rows) {
            set(1, 17, "Endlage\r\nNord")(rows);
            set(4, 16, "G\r\n2")(rows);
        },
        "Zeile 2: die BACnet-Description \"Endlage...\" (Spalte \"BACnetDescription\") enthält einen Zeilenumbruch.");
    add("group_of_two_lines", set(4, 16, "G\r\n2"),
        "Zeile 5: die Gruppe \"G...\" (Spalte \"Gruppe\") enthält einen Zeilenumbruch.");
    add("maintenance_name_with_tab", set(5, 3, "Wart\tÖl"),
        "Zeile 6: der Wartungsname \"Wart...\" (Spalte \"Wartungsnamen\") enthält das Steuerzeichen 0x09.");
    add("identifier_of_two_lines", set(4, 2, "Sirene\nlaut"),
        "Zeile 5: die E/A-Kennung \"Sirene...\" (Spalte \"E/A-Kennung\") enthält einen Zeilenumbruch.");
    add("object_name_with_escape", set(3, 9, "Obj\x1BTaster"),
        "Zeile 4: der BACnet-Objektname \"Obj...\" (Spalte \"BACnetObjectname\") enthält das Steuerzeichen 0x1B.");

    std::vector<TCsvFile> files;
    for (const TCase& c : cases)
        files.push_back(c.file);
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    const std::string before = FileBytes(m_path);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        Import(c.file.strPath);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find(c.pszBox), -1) << boxes.Last().text;
        EXPECT_EQ(m_import.GetImported(), 0);
        EXPECT_TRUE(FileBytes(m_path) == before) << "the project file is unchanged";
    }
}

// A column a choice writes may be missing when that choice is off; a text of two lines in a
// column that is not written changes nothing.
TEST_F(MldrImportLayout, ColumnsOfChoicesOffMayBeMissingOrHoldAnything)
{
    TCsvRows rows = NewRows();
    Erase(rows, 17); // "BACnetDescription"
    Erase(rows, 3);  // "Wartungsnamen"
    rows[2][14] = "Halle 3\nOst";
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv({{m_strData, rows}}));
    NMldrImport::TChoices choices;
    choices.bIoName = choices.bMarker = TRUE;
    std::map<std::string, std::string> expected = ProjectFields();
    NTest::CMsgBoxAnswerer boxes;
    EXPECT_TRUE(Import(m_strData, choices));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(m_import.GetImported(), 5);
    expected["MelderEA 11 Bez"] = "Klappe Nord";
    expected["MelderEA 11 BACobjectName"] = "BI Nord";
    expected["MelderEA 22 Bez"] = "Sirene";
    expected["MelderEA 31 Bez"] = "Merker Öl";
    expected["vksF_VrknStack 1/2 vks_ItVal"] = "Klappe Nord";
    for (auto& [key, value] : expected)
        if (key.find(" vko_OutKn") != std::string::npos && value == "Hupe")
            value = "Sirene";
    EXPECT_EQ(ProjectFields(), expected);
}

} // namespace
