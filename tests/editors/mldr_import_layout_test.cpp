// Import files as spreadsheets and Python's csv module write them: columns inserted, deleted
// and moved, rows of separators only, mixed encodings, texts of more than one line; and
// identifiers in another case or with blanks around them, as the links' program reads them.
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "tests/editors/mldr_import_fixture.h"
#include "tests/editors/store_link.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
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
    // A column deleted: a line that ends before it keeps its fields.
    static void Erase(TCsvRows& rows, std::size_t nAt)
    {
        for (std::vector<std::string>& row : rows)
            if (nAt < row.size())
                row.erase(row.begin() + static_cast<std::ptrdiff_t>(nAt));
    }
    // Every line as long as the header, as a spreadsheet writes them.
    static void Pad(TCsvRows& rows)
    {
        for (std::vector<std::string>& row : rows)
            row.resize(rows[0].size());
    }
    // Each field that differs, named.
    static void ExpectFields(const std::map<std::string, std::string>& fields,
                             const std::map<std::string, std::string>& expected)
    {
        for (const auto& [key, value] : expected)
            EXPECT_EQ(fields.count(key) ? fields.at(key) : "(missing)", value) << key;
        for (const auto& [key, value] : fields)
            EXPECT_EQ(expected.count(key), 1u) << key << " = " << value;
    }
    // Runs the import against a copy of the project; every field of the copy afterwards.
    std::map<std::string, std::string> ImportIntoCopy(const std::string& strFile, const std::string& strCopy,
                                                      const NMldrImport::TChoices& choices = NTest::AllImportChoices())
    {
        QFile::remove(QString::fromStdString(InDir(strCopy)));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(m_path), QString::fromStdString(InDir(strCopy))));
        CDbManager copy;
        copy.Init(&g_dbSchemaTvx);
        copy.Open(InDir(strCopy).c_str());
        g_pDbManager = &copy;
        EXPECT_TRUE(Import(strFile, choices));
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
    // Beside its own heading, one that holds it is an ordinary column.
    add(
        "old_identifiers_beside",
        [](TCsvRows& rows) {
            Insert(rows, 2, [](std::size_t i) { return i == 0 ? "E/A-Kennung alt" : "Alt " + std::to_string(i); });
            Insert(rows, 11,
                   [](std::size_t i) { return i == 0 ? " bacnetobjectname ALT" : "Alt " + std::to_string(i); });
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
        std::string strBox;
    };
    std::vector<TCase> cases;
    const auto add = [&](const char* pszName, const std::function<void(TCsvRows&)>& edit, const std::string& strBox,
                         std::vector<std::string> encodings = {"cp1252"}) {
        TCsvRows rows = NewRows();
        edit(rows);
        cases.push_back({pszName, {InDir(std::string(pszName) + ".csv"), rows, ";", "minimal", encodings}, strBox});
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
        "Zeile 1 der Datei " + InDir("group_twice.csv") +
            " ist nicht die Kopfzeile eines E/A-Exports: die Spalte \"Gruppe\" steht zweimal darin: \"Gruppe\" "
            "(Spalte 17) und \"Gruppe\" (Spalte 21).");
    // Without its own heading, two that hold it: which one is meant is not known.
    add(
        "identifier_old_and_new",
        [](TCsvRows& rows) {
            rows[0][2] = "E/A-Kennung alt";
            Insert(rows, 3, [](std::size_t i) { return i == 0 ? "e/a-kennung NEU" : "Neu " + std::to_string(i); });
        },
        "die Spalten \"E/A-Kennung alt\" (Spalte 3) und \"e/a-kennung NEU\" (Spalte 4) könnten beide die Spalte "
        "\"E/A-Kennung\" sein.");
    add(
        "object_name_old_and_new",
        [](TCsvRows& rows) {
            rows[0][9] = "BACnetObjectname neu";
            Insert(rows, 9, [](std::size_t i) { return i == 0 ? "BACnetObjectname alt" : "Alt " + std::to_string(i); });
        },
        "die Spalten \"BACnetObjectname alt\" (Spalte 10) und \"BACnetObjectname neu\" (Spalte 11) könnten beide "
        "die Spalte \"BACnetObjectname\" sein.");
    // One line in code page 1252 among lines in UTF-8: "Küche" of line 4.
    // The box names each text to type anew and how it reads in the encoding of the rest.
    add("mixed_encoding", [](TCsvRows&) {},
        "mischt zwei Kodierungen: sie ist in UTF-8 geschrieben, diese Texte aber in Code-Page 1252:\nZeile 4, Spalte "
        "\"Einbauort\": dort steht \"K\uFFFDche\", gemeint ist wohl \"Küche\"\n\nÖffnen Sie die Datei im Zeichensatz "
        "UTF-8, geben Sie diese Texte dort neu ein und speichern Sie sie wieder als UTF-8.",
        {"utf-8", "utf-8", "utf-8", "cp1252", "utf-8"});
    add("mixed_encoding_with_mark", [](TCsvRows&) {},
        "ist als UTF-8 gekennzeichnet, diese Texte sind aber in Code-Page 1252 geschrieben:\nZeile 4, Spalte "
        "\"Einbauort\": dort steht \"K\uFFFDche\", gemeint ist wohl \"Küche\"\n\nÖffnen Sie die Datei im Zeichensatz "
        "UTF-8,",
        {"utf-8-sig", "utf-8", "utf-8", "cp1252", "utf-8"});
    add("location_of_two_lines", set(2, 15, "Halle 3; Tor 2\nOst"),
        "Zeile 3: der Einbauort \"Halle 3; Tor 2...\" (Spalte \"Einbauort\") enthält einen Zeilenumbruch. In den "
        "Tabellen "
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
        EXPECT_NE(boxes.Last().text.Find(c.strBox.c_str()), -1) << boxes.Last().text;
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
    // Separators in it, but fewer than a line has.
    rows[2][14] = "Halle 3; Tor 2\nOst, Rampe; Süd";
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

// A short list with a column of notes as a spreadsheet user makes it, quoted by Python's csv
// module: notes of two lines with separators in them (a cell with Alt+Enter), whose lines after
// the line end read as no data line, and identifiers with a no-break space before or after
// them (a cell copied from a web page), which is no part of the identifier, in code page 1252
// and UTF-8 with and without its mark. Every file imports without a box: the identifiers
// arrive in the rows and the links, every other field stays.
TEST_F(MldrImportLayout, ShortListsWithNotesAndNoBreakSpacesImport)
{
    const struct
    {
        const char* pszName;
        const char* pszDelimiter;
        const char* pszEncoding;
        const char* pszNote;
        const char* pszIdentifier;
    } cases[] = {
        {"commas", ",", "cp1252", "Geprüft 3.5., Motor ok, Endlage ok,\nKabel neu, Klemme 4, Klemme 5, fertig",
         "Klappe Nord"},
        {"semicolons", ";", "utf-8", "Geprüft; Motor ok; Endlage ok;\nKabel neu; Klemme 4; Klemme 5; fertig",
         "Klappe Nord"},
        {"commas_in_the_second_line", ",", "cp1252", "Geprüft\nMotor, Endlage, Kabel, Klemme, Relais, ok",
         "Klappe Nord"},
        // Lines with as many fields as the header, but no kind and number where a data line has them.
        {"as_many_fields_as_the_header", ";", "cp1252", "Prüfung;1;2;3;4;5;6\nD0000020;Motor;ok;gut;ja;0;fertig",
         "Klappe Nord"},
        {"no_break_space_after", ";", "cp1252", "", "Klappe Nord\u00A0"},
        {"no_break_spaces_and_blanks_around", ";", "cp1252", "", "\u00A0 Klappe Nord \u00A0"},
        {"no_break_space_before_in_utf8", ",", "utf-8", "", "\u00A0Klappe Nord"},
        {"no_break_space_after_in_marked_utf8", ";", "utf-8-sig", "", "Klappe Nord\u00A0"},
    };
    std::vector<TCsvFile> files;
    for (const auto& c : cases)
        files.push_back({InDir(std::string(c.pszName) + ".csv"),
                         {{"S/N", "E/A-Typ", "E/A-Nr", "E/A-Kennung", "BACnetObjectname", "AlarmValue", "Notiz"},
                          {"D0000020", "E", "01", c.pszIdentifier, "BI Nord", "0", c.pszNote},
                          {"D0000020", "A", "02", "Motor Süd", "Obj Motor Süd", "0", ""},
                          {"D0000010", "E", "01", "Taster", "Obj Taster", "0", c.pszNote},
                          {"D0000010", "A", "01", "Sirene", "Obj Hupe", "0", "neu"}},
                         c.pszDelimiter,
                         "minimal",
                         {c.pszEncoding}});
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    std::map<std::string, std::string> expected = ProjectFields();
    expected["MelderEA 11 Bez"] = "Klappe Nord";
    expected["MelderEA 11 BACobjectName"] = "BI Nord";
    expected["MelderEA 22 Bez"] = "Sirene";
    expected["vksF_VrknStack 1/2 vks_ItVal"] = "Klappe Nord";
    for (auto& [key, value] : expected)
        if (key.find(" vko_OutKn") != std::string::npos && value == "Hupe")
            value = "Sirene";
    NMldrImport::TChoices choices;
    choices.bIoName = TRUE;
    for (const TCsvFile& file : files)
    {
        SCOPED_TRACE(file.strPath);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        const std::map<std::string, std::string> fields = ImportIntoCopy(file.strPath, "KOPIE.MDB", choices);
        EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
        EXPECT_EQ(m_import.GetImported(), 4);
        ExpectFields(fields, expected);
    }
}

// A stored identifier that still has a no-break space at its end (from a file of an older
// version) counts as the one without it: another row given that identifier would look the same
// in every list and is refused, nothing written; the row itself takes its trimmed form.
TEST_F(MldrImportLayout, AStoredIdentifierCountsWithoutTheNoBreakSpaceAroundIt)
{
    Exec("UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11");
    Exec("UPDATE vksF_VrknStack SET vks_ItVal = 'Klappe Süd\u00A0' WHERE vks_Ix = 2");
    const TCsvRows head = {{"S/N", "E/A-Typ", "E/A-Nr", "E/A-Kennung", "BACnetObjectname", "AlarmValue"}};
    const struct
    {
        const char* pszName;
        std::vector<std::string> row;
        const char* pszBox;    // empty: imported
        const char* pszStored; // row 11 afterwards, hex
    } cases[] = {
        {"another_row",
         {"D0000010", "A", "01", "klappe süd", "Obj Hupe", "0"},
         "Die E/A-Kennung \"klappe süd\" wäre doppelt vergeben:\n\nZeile 2 der Datei: der Ein-/Ausgang D0000010 "
         "A01\nim Projekt: der Ein-/Ausgang D0000020 E01 (\"Klappe Süd\")",
         "4B6C617070652053C3BC64C2A0"},
        {"the_row_itself", {"D0000020", "E", "01", "Klappe Süd", "Obj Klappe Süd", "0"}, "", "4B6C617070652053C3BC64"},
    };
    std::vector<TCsvFile> files;
    for (const auto& c : cases)
    {
        TCsvRows rows = head;
        rows.push_back(c.row);
        files.push_back({InDir(std::string(c.pszName) + ".csv"), rows});
    }
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    NMldrImport::TChoices choices;
    choices.bIoName = TRUE;
    for (std::size_t i = 0; i < files.size(); ++i)
    {
        SCOPED_TRACE(cases[i].pszName);
        const std::string bytes = FileBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        ASSERT_TRUE(Import(files[i].strPath, choices));
        const std::string box = boxes.Count() ? boxes.Last().text.Str() : "";
        EXPECT_EQ(m_import.GetImported(), *cases[i].pszBox ? 0 : 1) << box;
        if (*cases[i].pszBox)
        {
            EXPECT_NE(box.find(cases[i].pszBox), std::string::npos) << box;
            EXPECT_TRUE(FileBytes(m_path) == bytes) << "the project file is unchanged";
        }
        else
        {
            EXPECT_EQ(box, "");
        }
        // The link follows its row.
        EXPECT_EQ(Rows("SELECT hex(Bez) FROM MelderEA WHERE MelderEAID = 11 UNION ALL SELECT hex(vks_ItVal) FROM "
                       "vksF_VrknStack WHERE vks_Ix = 2"),
                  std::string(cases[i].pszStored) + ";" + cases[i].pszStored + ";");
        EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID = 22"), "Hupe;");
    }
}

// A file as a spreadsheet holds it: rows of cells, where a line of the file that ends early has
// no cells after its last field. Column edits move the cells a row has; a row is written up to
// its last cell, the cells it lacks before that as empty fields.
class CSheet
{
  public:
    using TCell = std::optional<std::string>;
    explicit CSheet(const TCsvRows& rows)
    {
        for (const std::vector<std::string>& row : rows)
            m_rows.emplace_back(row.begin(), row.end());
    }
    // A new column at nAt with the heading and a text for each row (from 1); an empty text
    // gives a row that ends before the column no cell.
    CSheet& Insert(std::size_t nAt, const std::string& strHeading, const std::function<std::string(std::size_t)>& text)
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            Put(m_rows[i], nAt, i == 0 ? TCell(strHeading) : TCell(text(i)));
        return *this;
    }
    CSheet& Erase(std::size_t nAt)
    {
        for (std::vector<TCell>& row : m_rows)
            if (nAt < row.size())
                row.erase(row.begin() + static_cast<std::ptrdiff_t>(nAt));
        return *this;
    }
    CSheet& Move(std::size_t nFrom, std::size_t nTo)
    {
        for (std::vector<TCell>& row : m_rows)
        {
            TCell cell;
            if (nFrom < row.size())
            {
                cell = row[nFrom];
                row.erase(row.begin() + static_cast<std::ptrdiff_t>(nFrom));
            }
            // A cell of a full row stays in it, empty or not.
            if (cell && nTo == row.size())
                row.push_back(cell);
            else
                Put(row, nTo, cell);
        }
        return *this;
    }
    CSheet& Swap(std::size_t a, std::size_t b)
    {
        for (std::vector<TCell>& row : m_rows)
        {
            if (std::max(a, b) >= row.size())
                row.resize(std::max(a, b) + 1);
            std::swap(row[a], row[b]);
            while (!row.empty() && !row.back())
                row.pop_back();
        }
        return *this;
    }
    CSheet& Headings(const std::function<std::string(const std::string&)>& heading)
    {
        for (TCell& cell : m_rows[0])
            cell = heading(*cell);
        return *this;
    }
    TCsvRows Rows() const
    {
        TCsvRows rows;
        for (const std::vector<TCell>& row : m_rows)
        {
            rows.emplace_back();
            for (const TCell& cell : row)
                rows.back().push_back(cell.value_or(""));
        }
        return rows;
    }

  private:
    static void Put(std::vector<TCell>& row, std::size_t nAt, const TCell& cell)
    {
        if (nAt < row.size())
            row.insert(row.begin() + static_cast<std::ptrdiff_t>(nAt), cell);
        else if (cell && !cell->empty())
        {
            row.resize(nAt);
            row.push_back(cell);
        }
    }
    std::vector<std::vector<TCell>> m_rows;
};

// Every layout a spreadsheet user makes of the list (a column appended, inserted at each place,
// deleted at each place, moved to the end and to the front, two swapped, headings in another
// case and padded, a note typed at each line's end), applied to a file of modules, inputs,
// outputs and two markers, with the markers' lines as the export writes them (three fields
// short) and as a spreadsheet pads them: every field of the project afterwards is the intended
// one, or the import is refused naming the line (the header, or the first marker's line when
// its fields no longer match the header) and the project file is byte for byte unchanged.
TEST_F(MldrImportLayout, EveryLayoutIsReadByItsHeadingsOrRefusedNamingTheLine)
{
    AddRow(32, "", "M", "Merker 2", 2);
    TCsvRows base = NewRows();
    base.push_back({"32", "", "Merker Zwei", "Wart Merker 2", "M", "02", "Ja", "0", "0", "Obj Merker 2", "5", "7", "0",
                    "0", "0", "", ""});
    TCsvRows padded = base;
    Pad(padded);
    padded[5][17] = "Beschr Öl";
    constexpr std::size_t c_nMarkerRow = 6; // the first marker's line
    const auto note = [](std::size_t i) { return i + 1 < c_nMarkerRow ? "Notiz " + std::to_string(i) : std::string(); };
    const auto markerNote = [](std::size_t i) { return "Notiz " + std::to_string(i); };

    struct TCase
    {
        std::string strName;
        TCsvRows rows;
        bool bPadded;
        std::size_t nRefusedRow; // 0: imported
    };
    std::vector<TCase> cases;
    const auto add = [&](const std::string& strName, const std::function<void(CSheet&, bool)>& edit,
                         std::size_t nShortRefused, std::size_t nPaddedRefused) {
        for (const bool bPadded : {false, true})
        {
            CSheet sheet(bPadded ? padded : base);
            edit(sheet, bPadded);
            cases.push_back({strName + (bPadded ? "_padded" : "_short"), sheet.Rows(), bPadded,
                             bPadded ? nPaddedRefused : nShortRefused});
        }
    };
    // A note beside the modules' lines; in the padded file the markers have one too.
    add(
        "appended", [&](CSheet& sheet, bool bPadded) { sheet.Insert(20, "Notiz", bPadded ? markerNote : note); },
        c_nMarkerRow, 0);
    for (std::size_t nAt = 0; nAt <= 20; ++nAt)
        add(
            "inserted_at_" + std::to_string(nAt),
            [&](CSheet& sheet, bool bPadded) { sheet.Insert(nAt, "Notiz", bPadded ? markerNote : note); },
            nAt >= 17 ? c_nMarkerRow : 0, 0);
    // A note of two lines, as a spreadsheet saves a cell written with Alt+Enter, at each place:
    // one field wherever its column stands, also in front of the keys.
    for (std::size_t nAt = 0; nAt <= 20; ++nAt)
        add(
            "two_line_note_at_" + std::to_string(nAt),
            [&](CSheet& sheet, bool bPadded) {
                sheet.Insert(nAt, "Notiz", [&](std::size_t i) {
                    const std::string strNote = bPadded ? markerNote(i) : note(i);
                    return strNote.empty() ? strNote : strNote + "\nzweite Zeile";
                });
            },
            nAt >= 17 ? c_nMarkerRow : 0, 0);
    // The columns every import reads and those the choices (all on) write may not be missing.
    const std::vector<std::size_t> needed = {1, 2, 3, 4, 5, 9, 12, 14, 15, 16, 17};
    for (std::size_t nAt = 0; nAt < 20; ++nAt)
    {
        const bool bNeeded = std::find(needed.begin(), needed.end(), nAt) != needed.end();
        add(
            "deleted_" + std::to_string(nAt), [=](CSheet& sheet, bool) { sheet.Erase(nAt); }, bNeeded ? 1 : 0,
            bNeeded ? 1 : 0);
    }
    const struct
    {
        const char* pszName;
        std::size_t nFrom, nTo;
        std::size_t nShortRefused;
    } moves[] = {
        {"identifier_to_the_end", 2, 19, 0},
        {"object_name_to_the_end", 9, 19, 0},
        {"serial_to_the_end", 1, 19, c_nMarkerRow},
        {"description_to_the_end", 17, 19, 0},
        {"identifier_to_the_front", 2, 0, 0},
        {"kind_to_the_front", 4, 0, 0},
        {"description_to_the_front", 17, 0, c_nMarkerRow},
        {"device_type_to_the_front", 19, 0, c_nMarkerRow},
    };
    for (const auto& move : moves)
        add(
            move.pszName, [&move](CSheet& sheet, bool) { sheet.Move(move.nFrom, move.nTo); }, move.nShortRefused, 0);
    const struct
    {
        const char* pszName;
        std::size_t a, b;
        std::size_t nShortRefused;
    } swaps[] = {
        {"identifier_and_maintenance_name_swapped", 2, 3, 0},
        {"location_and_group_swapped", 15, 16, 0},
        {"kind_and_number_swapped", 4, 5, 0},
        {"object_name_and_description_swapped", 9, 17, c_nMarkerRow},
    };
    for (const auto& swap : swaps)
        add(
            swap.pszName, [&swap](CSheet& sheet, bool) { sheet.Swap(swap.a, swap.b); }, swap.nShortRefused, 0);
    add(
        "headings_in_small_letters_and_padded",
        [](CSheet& sheet, bool) {
            sheet.Headings([](const std::string& strHeading) {
                return "  " + QString::fromStdString(strHeading).toLower().toStdString() + " \t";
            });
        },
        0, 0);
    add(
        "headings_in_capitals",
        [](CSheet& sheet, bool) {
            sheet.Headings([](const std::string& strHeading) {
                return QString::fromStdString(strHeading).toUpper().toStdString();
            });
        },
        0, 0);
    // Key fields typed with blanks around them (serial number, kind, number, bus position), the
    // kinds in small letters.
    add(
        "key_fields_with_blanks_and_kinds_in_small_letters",
        [](CSheet& sheet, bool) {
            TCsvRows rows = sheet.Rows();
            for (std::size_t i = 1; i < rows.size(); ++i)
                for (const std::size_t nCol : {1, 4, 5, 14})
                    if (nCol < rows[i].size())
                        rows[i][nCol] = " " + QString::fromStdString(rows[i][nCol]).toLower().toStdString() + "\t";
            sheet = CSheet(rows);
        },
        0, 0);
    // Rows sorted otherwise (markers first), and an empty row before the header.
    add(
        "rows_in_reverse_order",
        [](CSheet& sheet, bool) {
            TCsvRows rows = sheet.Rows();
            std::reverse(rows.begin() + 1, rows.end());
            rows.insert(rows.begin(), std::vector<std::string>{});
            sheet = CSheet(rows);
        },
        0, 0);
    // As a text editor moves a column: the field to each line's end, short lines included.
    for (const auto& [pszName, nFrom] : {std::pair{"identifier_to_each_lines_end", std::size_t{2}},
                                         std::pair{"object_name_to_each_lines_end", std::size_t{9}}})
        add(
            pszName,
            [nFrom = nFrom](CSheet& sheet, bool) {
                TCsvRows rows = sheet.Rows();
                for (std::vector<std::string>& row : rows)
                {
                    const std::string strField = row[nFrom];
                    row.erase(row.begin() + static_cast<std::ptrdiff_t>(nFrom));
                    row.push_back(strField);
                }
                sheet = CSheet(rows);
            },
            c_nMarkerRow, 0);
    // As a text editor adds a column: the note at each line's end, short lines included.
    add(
        "note_at_each_lines_end",
        [](CSheet& sheet, bool) {
            TCsvRows rows = sheet.Rows();
            for (std::size_t i = 0; i < rows.size(); ++i)
                rows[i].push_back(i == 0 ? "Notiz" : "Notiz " + std::to_string(i));
            sheet = CSheet(rows);
        },
        c_nMarkerRow, 0);

    std::vector<TCsvFile> files;
    for (const TCase& c : cases)
        files.push_back({InDir(c.strName + ".csv"), c.rows});
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    std::map<std::string, std::string> expectedShort = ExpectedFields();
    expectedShort["MelderEA 32 Bez"] = "Merker Zwei";
    expectedShort["MelderEA 32 EANutz"] = "Wart Merker 2";
    expectedShort["MelderEA 32 BACobjectName"] = "Obj Merker 2";
    std::map<std::string, std::string> expectedPadded = expectedShort;
    expectedPadded["MelderEA 31 BACobjectDesc"] = "Beschr Öl";
    const std::string before = FileBytes(m_path);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.strName);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        if (c.nRefusedRow == 0)
        {
            const std::map<std::string, std::string> fields = ImportIntoCopy(InDir(c.strName + ".csv"), "KOPIE.MDB");
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
            EXPECT_EQ(m_import.GetImported(), 6);
            ExpectFields(fields, c.bPadded ? expectedPadded : expectedShort);
            continue;
        }
        Import(InDir(c.strName + ".csv"));
        ASSERT_EQ(boxes.Count(), 1);
        const std::string strBox = boxes.Last().text.Str();
        // The box begins with the line: "Zeile 1 der Datei ...", "Zeile 6: ...".
        const std::string strLine = "Zeile " + std::to_string(c.nRefusedRow);
        EXPECT_TRUE(strBox.rfind(strLine, 0) == 0 && (strBox[strLine.size()] == ' ' || strBox[strLine.size()] == ':'))
            << strBox;
        EXPECT_EQ(m_import.GetImported(), 0);
        EXPECT_TRUE(FileBytes(m_path) == before) << "the project file is unchanged";
    }
}

// Encodings: the program's own export of texts with every character of code page 1252 the
// project holds (capital umlauts and ß before „ “ – — … €, a no-break space, ° ² ³, and small
// accented letters before two symbols, which read as UTF-8 form characters of other scripts),
// the same texts written by Python in code page 1252 and in UTF-8 with and without its mark,
// and a code-page-1252 file whose every character beyond ASCII but the header's "ä" forms such
// a character, all import to the same fields. A file that is UTF-8 throughout is read so: a
// character code page 1252 lacks is refused as written. A file whose lines, or parts of one
// line, mix the two encodings is refused naming the lines, the project file unchanged.
TEST_F(MldrImportLayout, EveryEncodingOfTheTextsImportsAndMixedOnesAreRefused)
{
    std::string strHigh, strLetters; // code page 1252's characters from 0x80 and from 0xC0
    for (int b = 0x80; b <= 0xFF; ++b)
        if (NPlat::Cp1252ToCodePoint(static_cast<unsigned char>(b)) != 0xFFFD)
            (b < 0xC0 ? strHigh : strLetters) += NPlat::Cp1252ToUtf8(std::string(1, static_cast<char>(b)));
    // à to ï before “…: in code page 1252 most are three bytes of UTF-8 ("é“…" E9 93 85). Not
    // "â“…": "â" before two symbols is how code page 1252 reads a symbol written in UTF-8 ("â†’"
    // for "→"), a sign of UTF-8 (below).
    std::string strSmallBeforeSymbols;
    for (int b = 0xE0; b <= 0xEF; ++b)
        if (b != 0xE2)
            strSmallBeforeSymbols += NPlat::Cp1252ToUtf8(std::string(1, static_cast<char>(b))) + "“…";
    std::map<std::string, std::string> expected = ExpectedFields();
    const std::map<std::string, std::string> texts = {
        {"MelderEA 11 EANutz", "Ä„Ö“Ü–ß—Ä…Ö€Ü\u00A0ß°Ä²Ö³"},
        {"MelderEA 11 BACobjectDesc", "Ü€"},
        {"MelderEA 12 Bez", "Öl–Klappe „Süd“"},
        {"MelderEA 12 BACobjectName", "Obj !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~"},
        {"MelderEA 21 BACobjectDesc", strHigh},
        {"MelderEA 21 BACobjectName", strLetters},
        {"MelderS 1 MelderOrt", "Schacht „Fuß“"},
        {"MelderS 1 MelderGruppe", "GROß–KÜCHE"},
        {"MelderEA 22 BACobjectDesc", strSmallBeforeSymbols},
        // A line whose only characters beyond ASCII are such letters before symbols.
        {"MelderEA 31 Bez", "Merker Café“…"},
        {"MelderEA 31 EANutz", "Wart ä“…"},
    };
    for (const auto& [key, value] : texts)
        expected[key] = value;
    // The lines with these texts.
    TCsvRows rows = NewRows();
    const long ids[] = {0, 11, 12, 21, 22, 31};
    const long modules[] = {0, 1, 1, 2, 2, 0};
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        const std::string strRow = "MelderEA " + std::to_string(ids[i]) + " ";
        rows[i][2] = expected[strRow + "Bez"];
        rows[i][3] = expected[strRow + "EANutz"];
        rows[i][9] = expected[strRow + "BACobjectName"];
        if (modules[i] == 0)
            continue;
        rows[i][17] = expected[strRow + "BACobjectDesc"];
        rows[i][15] = expected["MelderS " + std::to_string(modules[i]) + " MelderOrt"];
        rows[i][16] = expected["MelderS " + std::to_string(modules[i]) + " MelderGruppe"];
    }

    // The program's export of a project that holds them.
    const std::string strExport = InDir("export.csv");
    {
        QFile::remove(QString::fromStdString(InDir("EXPORT.MDB")));
        ASSERT_TRUE(QFile::copy(QString::fromStdString(m_path), QString::fromStdString(InDir("EXPORT.MDB"))));
        CDbManager db;
        db.Init(&g_dbSchemaTvx);
        db.Open(InDir("EXPORT.MDB").c_str());
        for (long nId : {11, 12, 21, 22, 31})
        {
            const std::string strRow = "MelderEA " + std::to_string(nId) + " ";
            db.Execute("UPDATE MelderEA SET Bez = ?, EANutz = ?, BACobjectName = ?, BACobjectDesc = ? "
                       "WHERE MelderEAID = ?",
                       CDaoParams{expected[strRow + "Bez"].c_str(), expected[strRow + "EANutz"].c_str(),
                                  expected[strRow + "BACobjectName"].c_str(),
                                  expected[strRow + "BACobjectDesc"].c_str(), COleVariant(LONG(nId))},
                       FALSE);
        }
        for (long nId : {1, 2})
            db.Execute("UPDATE MelderS SET MelderOrt = ?, MelderGruppe = ? WHERE MelderID = ?",
                       CDaoParams{expected["MelderS " + std::to_string(nId) + " MelderOrt"].c_str(),
                                  expected["MelderS " + std::to_string(nId) + " MelderGruppe"].c_str(),
                                  COleVariant(LONG(nId))},
                       FALSE);
        g_pDbManager = &db;
        EXPECT_TRUE(WriteEAKennungFile(strExport.c_str()));
        g_pDbManager = &m_mngr;
        db.Close();
    }
    const std::string bytes = FileBytes(strExport);
    EXPECT_NE(bytes.find(NPlat::Utf8ToCp1252("Schacht „Fuß“")), std::string::npos) << "written in code page 1252";

    // Code page 1252 whose characters beyond ASCII but the header's "ä" all pair up as UTF-8
    // would: only the line of one input.
    TCsvRows pairs = {rows[0], rows[1]};
    pairs[1][3] = "Ü€ ß– Ä„ Ö“ Ü— ß… Ä\u00A0 Ö° Ü² ß³";
    pairs[1][17] = "GROß“";
    pairs[1][15] = "Ä€";
    pairs[1][16] = "Ö–";
    std::map<std::string, std::string> pairsExpected = ProjectFields();
    for (const char* pszKey : {"MelderEA 11 Bez", "MelderEA 11 BACobjectName", "vksF_VrknStack 1/2 vks_ItVal"})
        pairsExpected[pszKey] = expected[pszKey];
    pairsExpected["MelderEA 11 EANutz"] = pairs[1][3];
    pairsExpected["MelderEA 11 BACobjectDesc"] = pairs[1][17];
    pairsExpected["MelderS 1 MelderOrt"] = pairs[1][15];
    pairsExpected["MelderS 1 MelderGruppe"] = pairs[1][16];

    // UTF-8 without a letter beyond ASCII (the header without "Gerätetyp"): a dash and the
    // euro sign are read as such, a character code page 1252 lacks is refused as written (not
    // taken as "â†’", "Î”p"); a dash in UTF-8 beside a capital umlaut in code page 1252 is a
    // mixed file.
    TCsvRows dash = pairs;
    for (std::vector<std::string>& row : dash)
        row.pop_back();
    dash[1][3] = "Wart – 2 €";
    dash[1][15] = "Flur – 2";
    dash[1][16] = "G–1";
    dash[1][17] = "Beschr";
    std::map<std::string, std::string> dashExpected = pairsExpected;
    dashExpected["MelderEA 11 EANutz"] = dash[1][3];
    dashExpected["MelderS 1 MelderOrt"] = dash[1][15];
    dashExpected["MelderS 1 MelderGruppe"] = dash[1][16];
    dashExpected["MelderEA 11 BACobjectDesc"] = dash[1][17];
    // Each the only character beyond ASCII in its file.
    std::deque<TCsvRows> lacking;
    const std::vector<std::pair<std::string, std::string>> lacks = {
        {"Flur → 2", "→"}, {"Δp Schacht", "Δ"}, {"Flur 10 Ω", "Ω"}, {"Щит 2", "Щ"}, {"Łodz", "Ł"}, {"Plzeň", "ň"}};
    for (const auto& lack : lacks)
    {
        lacking.push_back(dash);
        lacking.back()[1][3] = "Wart 2";
        lacking.back()[1][16] = "G1";
        lacking.back()[1][15] = lack.first;
    }
    TCsvRows dashAndUmlaut = dash;
    dashAndUmlaut.push_back(dash[1]);
    dashAndUmlaut[2][1] = "D0000010";
    dashAndUmlaut[2][2] = "Taster";
    dashAndUmlaut[2][3] = "Wart Ü";

    // Lines of two programs put together: UTF-8 and, from the fourth, code page 1252; a text
    // of two lines before it in a column the import does not read.
    TCsvRows mixed = rows;
    mixed[2][18] = "Tirl\nneu";
    // A line of code page 1252 that a program edited in UTF-8: code page 1252 writes "TÃ¼r"
    // as UTF-8 writes "Tür". And a UTF-8 file with a line of code page 1252 whose only
    // character beyond ASCII is "Ü€", which reads as UTF-8.
    TCsvRows mixedLine = rows;
    mixedLine[2][3] = "Wart TÃ¼r";
    // The line of code page 1252 with "Tür" in UTF-8 opened as code page 1252 and saved as
    // UTF-8: "Tür" is written in UTF-8 twice ("Ã¼" in UTF-8), and so is a dash in another line.
    TCsvRows twice = mixedLine;
    twice[4][15] = "Halle â€“ Ost";
    const std::string strTwice =
        "mischt zwei Kodierungen: sie ist in UTF-8 geschrieben, diese Texte aber zweimal in UTF-8 umgewandelt (ein "
        "Programm hat sie als Code-Page 1252 gelesen und wieder als UTF-8 gespeichert):\nZeile 3, Spalte "
        "\"Wartungsnamen\": dort steht \"Wart TÃ¼r\", gemeint ist wohl \"Wart Tür\"\nZeile 5, Spalte \"Einbauort\": "
        "dort steht \"Halle â€“ Ost\", gemeint ist wohl \"Halle – Ost\"\n\nÖffnen Sie die Datei im Zeichensatz UTF-8, "
        "geben Sie diese Texte dort neu ein und speichern Sie sie wieder als UTF-8.";
    // "�" for a character a program could not read (a file of code page 1252 opened as UTF-8),
    // in UTF-8 and, as "ï¿½", in code page 1252.
    TCsvRows replaced = dash;
    replaced[1][15] = "K\uFFFDche";
    TCsvRows replacedInCp1252 = rows;
    replacedInCp1252[2][3] = "Wart Tï¿½r";
    // Code page 1252 whose every character beyond ASCII pairs up as UTF-8 would, the header's "ä"
    // left out: the file is UTF-8 throughout, its pairs read so give characters of scripts no
    // user writes.
    TCsvRows pairsOnly = pairs;
    for (std::vector<std::string>& row : pairsOnly)
        row.pop_back();
    TCsvRows fewPairs = dash;
    fewPairs[1][3] = "Wart ß– Ü€";
    fewPairs[1][15] = "Flur ß°";
    fewPairs[1][16] = "G ß“";
    std::map<std::string, std::string> fewPairsExpected = dashExpected;
    fewPairsExpected["MelderEA 11 EANutz"] = fewPairs[1][3];
    fewPairsExpected["MelderS 1 MelderOrt"] = fewPairs[1][15];
    fewPairsExpected["MelderS 1 MelderGruppe"] = fewPairs[1][16];
    // A line pasted from a UTF-8 file into one of code page 1252, its only characters beyond
    // ASCII symbols code page 1252 lacks.
    TCsvRows pastedSymbols = rows;
    pastedSymbols[3][9] = "Obj Taster";
    pastedSymbols[3][15] = "Zuluft → Nord ≥ 70";
    pastedSymbols[3][17] = "Beschr Taster";
    TCsvRows mixedPairs = dash;
    mixedPairs[1][17] = "Tür";
    mixedPairs.push_back(dashAndUmlaut[2]);
    mixedPairs[2][3] = "Wart Ü€";
    mixedPairs[2][15] = "Flur";
    mixedPairs[2][16] = "G1";

    struct TCase
    {
        std::string strName;
        std::vector<std::string> encodings;
        const TCsvRows* pRows;
        const std::map<std::string, std::string>* pExpected;
        std::string strRefusal;
    };
    std::vector<TCase> cases = {
        {"export", {}, nullptr, &expected, ""},
        {"cp1252", {"cp1252"}, &rows, &expected, ""},
        {"utf-8", {"utf-8"}, &rows, &expected, ""},
        {"utf-8-sig", {"utf-8-sig"}, &rows, &expected, ""},
        {"cp1252_pairs", {"cp1252"}, &pairs, &pairsExpected, ""},
        {"cp1252_pairs_only", {"cp1252"}, &pairsOnly, &pairsExpected, ""},
        {"cp1252_few_pairs", {"cp1252"}, &fewPairs, &fewPairsExpected, ""},
        {"cp1252_with_a_line_of_utf-8_symbols",
         {"cp1252", "cp1252", "cp1252", "utf-8", "cp1252"},
         &pastedSymbols,
         nullptr,
         "mischt zwei Kodierungen: sie ist in Code-Page 1252 geschrieben, diese Texte aber in UTF-8:\nZeile 4, Spalte "
         "\"Einbauort\": dort steht \"Zuluft â†’ Nord â‰¥ 70\", gemeint ist wohl \"Zuluft → Nord ≥ 70\" (das Zeichen "
         "\"→\" gibt es in Code-Page 1252 nicht)\n\nÖffnen Sie die Datei im Zeichensatz Westeuropäisch"},
        {"utf-8_without_letters", {"utf-8"}, &dash, &dashExpected, ""},
        // As many fields of each: those in UTF-8 are named, to be typed in code page 1252.
        {"utf-8_dash_beside_cp1252_umlaut",
         {"utf-8", "utf-8", "cp1252"},
         &dashAndUmlaut,
         nullptr,
         "mischt zwei Kodierungen: sie ist in Code-Page 1252 geschrieben, diese Texte aber in UTF-8:\nZeile 2, Spalte "
         "\"Wartungsnamen\": dort steht \"Wart â€“ 2 â‚¬\", gemeint ist wohl \"Wart – 2 €\"\nZeile 2, Spalte "
         "\"Einbauort\": dort steht \"Flur â€“ 2\", gemeint ist wohl \"Flur – 2\"\nZeile 2, Spalte \"Gruppe\": dort "
         "steht \"Gâ€“1\", gemeint ist wohl \"G–1\"\n\nÖffnen Sie die Datei im Zeichensatz Westeuropäisch "
         "(Windows-1252), geben Sie diese Texte dort neu ein und speichern Sie sie wieder in diesem Zeichensatz."},
        {"mixed",
         {"utf-8", "utf-8", "utf-8", "cp1252", "utf-8"},
         &rows,
         nullptr,
         "mischt zwei Kodierungen: sie ist in UTF-8 geschrieben, diese Texte aber in Code-Page 1252:\nZeile 4, Spalte "
         "\"BACnetObjectname\": dort steht \"\uFFFD\uFFFD"},
        {"mixed_after_two_lines",
         {"utf-8", "utf-8", "utf-8", "cp1252", "utf-8"},
         &mixed,
         nullptr,
         "\nZeile 4 (im Texteditor Zeile 5), Spalte \"Einbauort\": dort steht \"K\uFFFDche\", gemeint ist wohl "
         "\"Küche\"\n"},
        {"mixed_with_mark",
         {"utf-8-sig", "utf-8", "utf-8", "cp1252", "utf-8"},
         &rows,
         nullptr,
         "ist als UTF-8 gekennzeichnet, diese Texte sind aber in Code-Page 1252 geschrieben:\nZeile 4, Spalte "
         "\"BACnetObjectname\""},
        {"mixed_in_one_line",
         {"cp1252"},
         &mixedLine,
         nullptr,
         "mischt zwei Kodierungen: sie ist in Code-Page 1252 geschrieben, diese Texte aber in UTF-8:\nZeile 3, Spalte "
         "\"Wartungsnamen\": dort steht \"Wart TÃ¼r\", gemeint ist wohl \"Wart Tür\"\n\nÖffnen Sie die Datei im "
         "Zeichensatz Westeuropäisch (Windows-1252), geben Sie diese Texte dort neu ein und speichern Sie sie wieder "
         "in diesem Zeichensatz."},
        {"utf-8_twice", {"utf-8"}, &twice, nullptr, strTwice},
        {"utf-8-sig_twice", {"utf-8-sig"}, &twice, nullptr, strTwice},
        {"utf-8_replacement_character",
         {"utf-8"},
         &replaced,
         nullptr,
         "Zeile 2: der Einbauort \"K\uFFFDche\" enthält das Zeichen \"\uFFFD\", das es in Code-Page 1252 (dem "
         "Zeichensatz der Zentrale und der Exportdateien) nicht gibt. Ein Programm hat es für ein Zeichen geschrieben, "
         "das es nicht lesen konnte, meist beim Öffnen einer Datei in Code-Page 1252 als UTF-8; das Zeichen ist in "
         "dieser Datei verloren. Geben Sie den Text neu ein, oder öffnen Sie die ursprüngliche Datei im Zeichensatz "
         "Westeuropäisch (Windows-1252)."},
        {"cp1252_with_a_utf-8_replacement_character",
         {"cp1252"},
         &replacedInCp1252,
         nullptr,
         "diese Texte aber in UTF-8:\nZeile 3, Spalte \"Wartungsnamen\": dort steht \"Wart Tï¿½r\", gemeint ist wohl "
         "\"Wart T\uFFFDr\"\n"},
        {"utf-8_with_a_line_of_cp1252_pairs",
         {"utf-8", "utf-8", "cp1252"},
         &mixedPairs,
         nullptr,
         "Zeile 3: der Wartungsname \"Wart \u0700\" enthält das Zeichen \"\u0700\", das es in Code-Page 1252 (dem "
         "Zeichensatz der Zentrale und der Exportdateien) nicht gibt. Die Datei ist durchgehend gültiges UTF-8 und "
         "wurde so gelesen; in Code-Page 1252 gelesen stünde dort \"Ü€\". Ist die Datei in Code-Page 1252 "
         "geschrieben, öffnen Sie sie im Zeichensatz Westeuropäisch (Windows-1252) und speichern Sie sie als UTF-8; "
         "sonst geben Sie den Text ohne das Zeichen neu ein."},
    };
    for (std::size_t i = 0; i < lacks.size(); ++i)
        cases.push_back({"utf-8_lacking_" + std::to_string(i),
                         {"utf-8"},
                         &lacking[i],
                         nullptr,
                         "Zeile 2: der Einbauort \"" + lacks[i].first + "\" enthält das Zeichen \"" + lacks[i].second +
                             "\", das es in Code-Page 1252"});
    std::vector<TCsvFile> files;
    for (const TCase& c : cases)
        if (c.pRows)
            files.push_back({InDir(c.strName + ".csv"), *c.pRows, ";", "minimal", c.encodings});
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv(files));
    const std::string before = FileBytes(m_path);
    for (const TCase& c : cases)
    {
        SCOPED_TRACE(c.strName);
        const std::string strFile = c.pRows ? InDir(c.strName + ".csv") : strExport;
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        if (c.pExpected)
        {
            ExpectFields(ImportIntoCopy(strFile, "KOPIE.MDB"), *c.pExpected);
            EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
            continue;
        }
        Import(strFile);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(m_import.GetImported(), 0);
        EXPECT_NE(boxes.Last().text.Find(c.strRefusal.c_str()), -1) << boxes.Last().text;
        EXPECT_TRUE(FileBytes(m_path) == before) << "the project file is unchanged";
    }
}

// A text of the project that code page 1252 writes as UTF-8 writes another ("TÃ¼r â€“ Â°",
// taken once from a garbled file, or in a column the import does not read) comes back in the
// program's own export: the export imports with its edits, the text copied into another field
// among them. Another such text typed into a field is a part of a line written in UTF-8:
// refused naming that line and one of code page 1252, nothing written.
TEST_F(MldrImportLayout, TheProjectsOwnTextsImportBackThoughTheyReadAsUtf8)
{
    Exec("UPDATE MelderEA SET EANutz = 'TÃ¼r â€“ Â°' WHERE MelderEAID = 21");
    Exec("UPDATE MelderS SET MelderDevType = 'Ã„nderung' WHERE MelderID = 2");
    const std::map<std::string, std::string> before = ProjectFields();
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    ASSERT_TRUE(Import(WriteFile(
        "eigen.csv", Cp1252(EditedList({{"Klappe Süd;Wart", "Klappe Nord;Wart"}, {"Wart Hupe", "TÃ¼r â€“ Â°"}})))));
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
    std::map<std::string, std::string> expected = before;
    expected["MelderEA 11 Bez"] = "Klappe Nord";
    expected["MelderEA 22 EANutz"] = "TÃ¼r â€“ Â°";
    expected["vksF_VrknStack 1/2 vks_ItVal"] = "Klappe Nord";
    ExpectFields(ProjectFields(), expected);

    // Saved as UTF-8 by a spreadsheet, it imports as well.
    ASSERT_TRUE(Import(WriteFile("eigen_utf8.csv", EditedList({{"Klappe Nord;Wart", "Klappe Ost;Wart"}}))));
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
    expected["MelderEA 11 Bez"] = expected["vksF_VrknStack 1/2 vks_ItVal"] = "Klappe Ost";
    ExpectFields(ProjectFields(), expected);

    const std::string strProject = FileBytes(m_path);
    const std::string strTyped = EditedList({{"TÃ¼r â€“ Â°;A", "Wart TÃ¼r;A"}});
    const std::pair<std::string, const char*> typed[] = {
        {Cp1252(strTyped),
         "mischt zwei Kodierungen: sie ist in Code-Page 1252 geschrieben, diese Texte aber in UTF-8:"},
        {strTyped, "mischt zwei Kodierungen: sie ist in UTF-8 geschrieben, diese Texte aber zweimal in UTF-8 "
                   "umgewandelt (ein Programm hat sie als Code-Page 1252 gelesen und wieder als UTF-8 gespeichert):"}};
    for (const auto& [bytes, pszBox] : typed)
    {
        SCOPED_TRACE(pszBox);
        const int nBoxes = boxes.Count();
        Import(WriteFile("getippt.csv", bytes));
        ASSERT_EQ(boxes.Count(), nBoxes + 1);
        EXPECT_NE(boxes.Last().text.Find((std::string(pszBox) + "\nZeile 3, Spalte \"Wartungsnamen\": dort steht "
                                                                "\"Wart TÃ¼r\", gemeint ist wohl \"Wart Tür\"\n\n")
                                             .c_str()),
                  -1)
            << boxes.Last().text;
        EXPECT_TRUE(FileBytes(m_path) == strProject) << "the project file is unchanged";
    }
}

// The box on a file of two encodings names the texts to type anew and how: done so, the file
// imports. A line in UTF-8 pasted into the export in code page 1252 first; then the same file
// converted to UTF-8 as a whole, as an editor does that reads it in code page 1252, which
// writes that line's text in UTF-8 twice.
TEST_F(MldrImportLayout, FollowingTheBoxOnTwoEncodingsGivesAFileThatImports)
{
    std::string bytes = Cp1252(EditedList({{"Wart Taster", "Wart Tür Ost"}, {"Klappe Süd;Wart", "Klappe Nord;Wart"}}));
    const std::string strLine = Cp1252("Wart Tür Ost");
    bytes.replace(bytes.find(strLine), strLine.size(), "Wart Tür Ost");
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    const std::string before = FileBytes(m_path);
    // Opens the file in the encoding the box names, types each text it lists as meant and saves
    // it in that encoding.
    const auto follow = [&boxes](const std::string& fileBytes) {
        const std::string strBox = boxes.Last().text.Str();
        const bool bCp1252 = strBox.find("im Zeichensatz Westeuropäisch (Windows-1252)") != std::string::npos;
        EXPECT_TRUE(bCp1252 || strBox.find("im Zeichensatz UTF-8") != std::string::npos) << strBox;
        std::string text = bCp1252 ? NPlat::Cp1252ToUtf8(fileBytes) : fileBytes;
        const std::string strShown = "dort steht \"", strMeant = "\", gemeint ist wohl \"";
        int nTexts = 0;
        for (std::size_t n = strBox.find(strShown); n != std::string::npos; n = strBox.find(strShown, n + 1), ++nTexts)
        {
            const std::size_t nMeant = strBox.find(strMeant, n);
            const std::string shown = strBox.substr(n + strShown.size(), nMeant - n - strShown.size());
            const std::string meant = strBox.substr(
                nMeant + strMeant.size(), strBox.find('"', nMeant + strMeant.size()) - nMeant - strMeant.size());
            const std::size_t nAt = text.find(shown);
            EXPECT_NE(nAt, std::string::npos) << shown;
            if (nAt != std::string::npos)
                text.replace(nAt, shown.size(), meant);
        }
        EXPECT_EQ(nTexts, 1) << strBox;
        return bCp1252 ? NPlat::Utf8ToCp1252(text) : text;
    };

    Import(WriteFile("gemischt.csv", bytes));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("\"Wartungsnamen\": dort steht \"Wart TÃ¼r Ost\", gemeint ist wohl \"Wart Tür "
                                     "Ost\""),
              -1)
        << boxes.Last().text;
    const std::string followed = follow(bytes);

    const std::string converted = NPlat::Cp1252ToUtf8(bytes);
    Import(WriteFile("umgewandelt.csv", converted));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_NE(boxes.Last().text.Find("zweimal in UTF-8 umgewandelt"), -1) << boxes.Last().text;
    const std::string followedConverted = follow(converted);
    EXPECT_TRUE(FileBytes(m_path) == before) << "the project file is unchanged";

    for (const auto& [strFile, fileBytes] :
         {std::pair{"befolgt.csv", followed}, std::pair{"befolgt_utf8.csv", followedConverted}})
    {
        SCOPED_TRACE(strFile);
        const std::map<std::string, std::string> fields = ImportIntoCopy(WriteFile(strFile, fileBytes), "KOPIE.MDB");
        EXPECT_EQ(boxes.Count(), 2) << boxes.Last().text;
        EXPECT_EQ(fields.at("MelderEA 21 EANutz"), "Wart Tür Ost");
        EXPECT_EQ(fields.at("MelderEA 11 Bez"), "Klappe Nord");
    }
}

// The import's project with two links the program compiles, and the program as text.
class MldrImportLinks : public MldrImportLayout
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
        MldrImportLayout::SetUp();
        // Links the program compiles: "Hupe" reads "KLAPPE SÜD", "Motor Süd" reads "Taster".
        Exec("DELETE FROM vksF_VrknStack");
        Exec("DELETE FROM vkoF_VrknAusg");
        Exec("DELETE FROM vkF_Vrkn");
        NTest::StoreLink("LA", "Hupe", "KLAPPE SÜD");
        NTest::StoreLink("LB", "Motor Süd", "Taster");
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
TEST_F(MldrImportLinks, OwnExportWithNotesOfManyLinesImportsBack)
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
TEST_F(MldrImportLinks, VariantsOfOneIdentifierAcrossKindsAreRefused)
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
        {"two_lines_of_the_file",
         "",
         {"D0000010;E;01;K1.E1;Obj Taster;0", "D0000020;A;02;k1.e1\u00A0;Obj Motor Süd;0"}},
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
        NMldrImport::TChoices choices = NamesOnly();
        choices.bMarker = TRUE; // markers' lines are written only with their own choice
        ASSERT_TRUE(Import(strFile, choices));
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

class MldrImportLinksRename : public MldrImportLinks, public testing::WithParamInterface<TRenameCase>
{
};

TEST_P(MldrImportLinksRename, RenamesInCaseAndBlanksKeepTheLinksProgram)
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
    Cases, MldrImportLinksRename,
    testing::Values(
        TRenameCase{"case_only", {}, {"D0000020;E;01;KLAPPE SÜD;Obj Klappe Süd;0"}, "KLAPPE SÜD;Taster;"},
        TRenameCase{"trailing_nbsp_typed", {}, {"D0000010;E;01;Taster\u00A0;Obj Taster;0"}, "Klappe Süd;Taster;"},
        TRenameCase{"stored_nbsp_case_changed",
                    {"UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11",
                     "UPDATE vksF_VrknStack SET vks_ItVal = 'KLAPPE SÜD\u00A0' WHERE vks_ItVal = 'KLAPPE SÜD'"},
                    {"D0000020;E;01;klappe süd;Obj Klappe Süd;0"},
                    "klappe süd;Taster;"},
        TRenameCase{"stored_nbsp_link_without",
                    {"UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11"},
                    {"D0000020;E;01;Klappe Süd;Obj Klappe Süd;0"},
                    "Klappe Süd;Taster;"},
        TRenameCase{"swap_in_other_case",
                    {},
                    {"D0000020;E;01;TASTER;Obj Klappe Süd;0", "D0000010;E;01;klappe süd;Obj Taster;0"},
                    "TASTER;klappe süd;"}),
    [](const testing::TestParamInfo<TRenameCase>& info) { return std::string(info.param.pszName); });

// A stored identifier with a no-break space at its end counts as the one without it: the
// link that names it without the space compiles to the program it compiled to before.
TEST_F(MldrImportLinks, LinkNamingAStoredIdentifierWithoutItsNoBreakSpaceCompiles)
{
    const std::string program = Program();
    ASSERT_EQ(program.rfind("FAILED", 0), std::string::npos) << program;
    Exec("UPDATE MelderEA SET Bez = 'Klappe Süd\u00A0' WHERE MelderEAID = 11");
    EXPECT_EQ(Program(), program);
}

// The store that trims a stored identifier fails on the real file: nothing changes, the box
// says so, and the file is byte for byte what it was.
TEST_F(MldrImportLinks, RefusedStoreAfterTheTrimChangesNothing)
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
    const std::string strFile =
        IdFile("trim.csv", {"D0000020;E;01;Klappe Süd;Obj Klappe Süd;0", "D0000010;A;01;HUPE;Obj Hupe;0"});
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
