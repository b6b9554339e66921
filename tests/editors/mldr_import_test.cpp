/*
 * Runs the identifier import of the CMldrImportDb fixture against many kinds of file: the list
 * written back unchanged, edited exports, files at the size limits, damaged and foreign files, and
 * files written the way Python's csv module writes them. Each test builds its bytes with the
 * fixture's helpers (EditedList, Cp1252, WriteFile, WritePythonCsv) and lets a CMsgBoxAnswerer
 * take every box. It then runs Import, or Start and Step on m_import, and checks the importer's
 * counters, the box texts and the stored rows. A refused import is judged by comparing the bytes
 * of the project file at m_path before and after. One test points the global g_pDbManager at a
 * copy of the project so the import writes there, and points it back at m_mngr before any check.
 */
#include "tests/editors/mldr_import_fixture.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/special_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using NMldrImport::TChoices;
using NTest::c_szImportHeader;

// Short name for the fixture's full set of choices. ChoicesDecideWhatIsWritten starts from it and
// turns the marker choice off, and ProgressTextCountsTheLines passes it to Step.
TChoices AllChoices()
{
    return NTest::AllImportChoices();
}

// Adds nothing to CMldrImportDb; MldrImportPython derives from it to run the same fixture with a
// file parameter.
class MldrImport : public NTest::CMldrImportDb
{
};

// The list written by WriteEAKennungFile goes back in unchanged: 2 inputs + 2 outputs + 1 marker =
// 5 lines read and 5 imported, no module updated, and the project file keeps its bytes.
TEST_F(MldrImport, UnchangedExportChangesNothingAndFindsEveryRow)
{
    EXPECT_TRUE(WriteEAKennungFile(m_strList.c_str()));
    const std::string before = FileBytes(m_path);
    EXPECT_TRUE(Import(m_strList));
    EXPECT_EQ(m_import.GetLinesRead(), 5);
    EXPECT_EQ(m_import.GetInputs(), 2);
    EXPECT_EQ(m_import.GetOutputs(), 2);
    EXPECT_EQ(m_import.GetMarkers(), 1);
    // Imported counts each matched line even where every field equals the stored one, since the
    // file bytes stay the same while this is 5.
    EXPECT_EQ(m_import.GetImported(), 5);
    EXPECT_EQ(m_import.GetModulesUpdated(), 0);
    EXPECT_TRUE(FileBytes(m_path) == before) << "nothing written";
}

// Identifiers, maintenance names, object names, descriptions, locations and groups that hold
// umlauts, separators, quotes and 80 characters, edited in the exported file and imported into
// a copy of the project: every changed field arrives, nothing else changes, and the links
// follow the renamed identifiers (a swap of two as well), but not a link's name.
TEST_F(MldrImport, RoundTripIntoACopyOfTheProject)
{
    // 79 'x' and one 'Ä' make 80 characters, the most a description takes (81 is refused in
    // DamagedAndForeignFiles).
    const std::string s80 = std::string(79, 'x') + "Ä";
    // A location with a semicolon, quotes and a comma, so the export must quote it and double its
    // quotes; the first edit below matches it in that doubled form.
    Exec("UPDATE MelderS SET MelderOrt = ?, MelderGruppe = ? WHERE MelderID = 1", {"Süd; \"Flur\", 2", s80.c_str()});
    Exec("UPDATE MelderEA SET BACobjectDesc = ? WHERE MelderEAID = 12", {s80.c_str()});
    const std::string strDescr(80, 'd');
    // Rows 11 and 21 trade identifiers: after the import row 11 is "Taster" and row 21 is "Klappe
    // Süd" (see the replacements at 649 and 651). Each name is at that moment still held by the
    // other row in the project.
    const std::string text = EditedList({
        {"Süd; \"\"Flur\"\", 2", "Nord; \"\"Halle\"\", 3"},          // location
        {"Klappe Süd;Wart Klappe Süd", "Taster;\"Wart \"\"Ä\"\"\""}, // identifier swapped with "Taster" ...
        {"Taster;Wart Taster", "Klappe Süd;Wart Taster"},            // ... and back
        {"Obj Motor Süd", "\"Objekt; Motor, Süd\""},
        {"Beschr Hupe", strDescr},
        {"Merker 1;Wart Merker 1", "Merker Ölstand;Wart Merker 1"},
    });
    WriteFile("daten.csv", Cp1252(text));

    // The edited list goes into a copy, so m_mngr keeps the original and its dump at 640 is the
    // baseline that the expected edits are applied to.
    QFile::copy(QString::fromStdString(m_path), QString::fromStdString(InDir("KOPIE.MDB")));
    CDbManager copy;
    copy.Init(&g_dbSchemaTvx);
    copy.Open(InDir("KOPIE.MDB").c_str());
    // The import writes through the global manager. It is pointed back at m_mngr right after,
    // before any check, so the fixture's later steps do not reach the copy.
    g_pDbManager = &copy;
    EXPECT_TRUE(Import(m_strData));
    g_pDbManager = &m_mngr;
    // 5 lines imported, and 1 module updated because its location changed.
    EXPECT_EQ(m_import.GetImported(), 5);
    EXPECT_EQ(m_import.GetModulesUpdated(), 1);

    // Reads every row of a query as its fields joined by '|', in the query's order, so whole
    // tables can be compared as lists of strings.
    const auto dump = [](CDaoDatabase* pDb, const char* pszSql) {
        CDaoRecordset rs(pDb);
        rs.Open(dbOpenSnapshot, pszSql);
        std::vector<std::string> rows;
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            std::string row;
            for (short i = 0; i < rs.GetFieldCount(); ++i)
                row += std::string(i ? "|" : "") + rs.GetFieldValue(i).ToText().Str();
            rows.push_back(row);
        }
        return rows;
    };
    // The modules, the rows, the links' outputs, the links' items and the links themselves.
    // vkF_Vrkn gets no replacement below: a link's name must not change.
    const char* const tables[] = {"SELECT * FROM MelderS ORDER BY MelderID",
                                  "SELECT * FROM MelderEA ORDER BY MelderEAID",
                                  "SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId",
                                  "SELECT * FROM vksF_VrknStack ORDER BY vks_Ix", "SELECT * FROM vkF_Vrkn"};
    // expected is read from the untouched project and then given exactly the file's edits;
    // imported is read from the copy.
    std::vector<std::string> expected[5], imported[5];
    for (int i = 0; i < 5; ++i)
    {
        expected[i] = dump(m_mngr.GetDatabase(), tables[i]);
        imported[i] = dump(copy.GetDatabase(), tables[i]);
    }
    // ASSERT_NE inside this lambda ends only the lambda, not the test, but it still records a
    // failure when a dumped row lacks the text to replace.
    const auto replace = [](std::string& row, const std::string& from, const std::string& to) {
        const std::size_t n = row.find(from);
        ASSERT_NE(n, std::string::npos) << from << " in " << row;
        row.replace(n, from.size(), to);
    };
    // Rows are indexed in the ORDER BY order: expected[0][0] is module 1, and expected[1][0] to
    // [1][4] are rows 11, 12, 21, 22 and 31. In the dump the location's quotes are single again.
    replace(expected[0][0], "Süd; \"Flur\", 2", "Nord; \"Halle\", 3");
    replace(expected[1][0], "Klappe Süd|Wart Klappe Süd", "Taster|Wart \"Ä\"");
    replace(expected[1][1], "Obj Motor Süd", "Objekt; Motor, Süd");
    replace(expected[1][2], "Taster|Wart Taster", "Klappe Süd|Wart Taster");
    replace(expected[1][3], "Beschr Hupe", strDescr);
    replace(expected[1][4], "Merker 1", "Merker Ölstand");
    // The link item stored as "KLAPPE SÜD" takes the new identifier as it is written in the file
    // ("Taster"), and the item that held "Taster" becomes "Klappe Süd": the links follow the swap.
    replace(expected[3][1], "KLAPPE SÜD", "Taster");
    replace(expected[3][3], "Taster", "Klappe Süd");
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(imported[i], expected[i]) << tables[i];
    copy.Close();
}

// Damaged and foreign files: each is refused with a box that says why, or its lines are
// reported; a refused import leaves the project file byte for byte as it was.
struct TBadFile
{
    const char* pszName;
    // Built only when its case runs, so a case can use strHead and the line lambdas of the test.
    std::function<std::string()> bytes;
    const char* pszBox; // a text the box holds
};

TEST_F(MldrImport, DamagedAndForeignFilesAreRefusedOrReported)
{
    // Texts in code page 1252, as the export writes them.
    const std::string strHead = Cp1252(std::string(c_szImportHeader) + "\r\n");
    // A data line of 20 fields like the header: record 1, serial, identifier, empty maintenance
    // name, kind, number, "Ja", 0, 0, the identifier again as object name, 3, 1, 0, 7, 2, "Flur",
    // "G1", an empty description, "Tirl", and an empty last field after the closing ';'.
    const auto line = [this](const std::string& strSnr, const std::string& strBez, const std::string& strTyp,
                             const std::string& strNr) {
        return Cp1252("1;" + strSnr + ";" + strBez + ";;" + strTyp + ";" + strNr + ";Ja;0;0;" + strBez +
                      ";3;1;0;7;2;Flur;G1;;Tirl;\r\n");
    };
    // Two lines after a renaming one, each with a quote typed as a ditto mark in the field: the
    // second quote closes the field, so the first line takes in the second.
    const auto dittoIn = [&](std::size_t nField) {
        std::string text = strHead + line("D0000020", "Klappe Nord", "E", "01");
        for (std::string row : {"12;D0000020;Motor Nord;Wart;A;02;Ja;0;0;Obj;4;2;0;0;2;Flur;G1;Süd;Tirl;",
                                "21;D0000010;Taster Neu;Wart;E;01;Ja;0;0;Obj;3;1;0;0;1;Flur;G1;Süd;Kabo;"})
        {
            std::size_t nAt = 0;
            // For nField 1 in the first row, nAt stops just past "12;". The field up to the next
            // ';' ("D0000020") is then replaced by a lone quote, giving "12;\";Motor Nord;...".
            for (std::size_t n = 0; n < nField; ++n)
                nAt = row.find(';', nAt) + 1;
            text += Cp1252(row.replace(nAt, row.find(';', nAt) - nAt, "\"") + "\r\n");
        }
        return text + line("D0000010", "Hupe Neu", "A", "01");
    };
    const std::vector<TBadFile> cases = {
        {"empty", [] { return std::string(); }, "ist leer"},
        {"only line ends", [] { return std::string("\r\n\r\n;;;\r\n"); }, "ist leer"},
        {"binary", [] { return std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16); }, "keine Textdatei"},
        // A zero byte in a text, in a file of an even and of an odd number of bytes: no UTF-16.
        {"a stray zero byte",
         [&] {
             std::string text = line("D0000020", "Neu", "E", "01");
             text.insert(text.find("Neu"), 1, '\0');
             // Inserting the zero byte changes the line's length. Dropping the first byte (the '1'
             // of the record id) sets its parity, so here the whole file has an even number of
             // bytes and in the next case an odd one. The stray zero must be named either way and
             // never read as UTF-16.
             return strHead + (text.size() % 2 == strHead.size() % 2 ? text : text.substr(1));
         },
         "ist keine Textdatei und wird nicht importiert: Zeile 2 enthält das Byte 0x00."},
        {"a stray zero byte, odd",
         [&] {
             std::string text = line("D0000020", "Neu", "E", "01");
             text.insert(text.find("Neu"), 1, '\0');
             return strHead + (text.size() % 2 != strHead.size() % 2 ? text : text.substr(1));
         },
         "ist keine Textdatei und wird nicht importiert: Zeile 2 enthält das Byte 0x00."},
        // Excel's "Unicode-Text": little endian with the mark; without it, and big endian.
        {"UTF-16", [] { return std::string("\xFF\xFEM\0e\0l\0", 8); }, "ist in UTF-16 (Unicode-Text) gespeichert"},
        {"UTF-16 without its mark", [] { return std::string("M\0e\0l\0;\0\r\0\n\0", 12); }, "ist in UTF-16"},
        {"UTF-16 big endian", [] { return std::string("\0M\0e\0l\0\xE4", 8); }, "ist in UTF-16"},
        {"foreign header", [] { return std::string("Name;Vorname;Ort\r\nMeier;Hans;Bonn\r\n"); }, "Kopfzeile"},
        {"header only", [&] { return strHead; }, "keine Zeilen"},
        {"wrong column count", [&] { return strHead + "11;D0000020;Neu\r\n"; },
         "Zeile 2: die Zeile hat 3 Felder, die Kopfzeile 20."},
        {"a \";\" in a text without quotes, after a good line",
         [&] {
             return strHead + line("D0000020", "Neu", "E", "01") +
                    Cp1252("22;D0000010;Hupe;;A;01;Ja;0;0;x;4;2;0;7;1;Flur; Süd;G1;;Kabo;\r\n");
         },
         "Zeile 3: die Zeile hat 21 Felder, die Kopfzeile 20. Trennzeichen ist \";\" wie in der Kopfzeile"},
        {"a \",\" in a text of a \",\" file without quotes",
         [&] {
             std::string text = strHead + line("D0000010", "Hupe", "A", "01");
             // Every ';' becomes ',', so the header and the line keep 20 fields. Then "Flur, Süd"
             // adds one comma without quotes, giving the 21 fields the message counts.
             std::replace(text.begin(), text.end(), ';', ',');
             return text.replace(text.find("Flur"), 4, Cp1252("Flur, Süd"));
         },
         "Zeile 2: die Zeile hat 21 Felder, die Kopfzeile 20. Trennzeichen ist \",\""},
        {"wrong column count after a text of two lines",
         [&] {
             return strHead + Cp1252("11;D0000020;Neu;;E;01;Ja;0;0;x;3;1;0;7;2;Flur;G1;;\"Tirl\r\nneu\";\r\n") +
                    Cp1252("22;D0000010;Hupe;;A;01;Ja;0;0;x;4;2;0;7;1;Flur;Süd;G1;;Kabo;\r\n");
         },
         "Zeile 3 (im Texteditor Zeile 4): die Zeile hat 21 Felder, die Kopfzeile 20."},
        // A ";" typed into a marker's name: no marker's line has 18 fields, padding it would
        // shift its fields.
        {"a marker's line of 18 fields", [&] { return strHead + "31;;Merker 1;;M;01;Ja;0;0;Obj; M;5;6;0;0;0;;\r\n"; },
         "Zeile 2: die Zeile hat 18 Felder, die Kopfzeile 20. Trennzeichen ist \";\" wie in der Kopfzeile"},
        {"a marker's line as exported under a header that ends otherwise",
         [&] {
             // The header has 21 columns with ";Notiz". The marker line of 17 fields has blanks
             // around its record id and a lower-case "m " for its kind, and is still taken for a
             // marker, since the message lists the marker's missing columns.
             return Cp1252(std::string(c_szImportHeader) + ";Notiz\r\n") +
                    " 31;;Merker 1;;m ;01;Ja;0;0;;5;6;0;0;0;;\r\n";
         },
         "Zeile 2: die Zeile hat 17 Felder, die Kopfzeile 21. Der Zeile eines Merkers fehlen die Spalten "
         "\"BACnetDescription\", \"Meldertype\", \"Gerätetyp\", \"Notiz\""},
        {"an identifier outside code page 1252, UTF-8 with its mark",
         [&] {
             // A UTF-8 file with its mark whose identifier holds a letter that code page 1252
             // lacks: the message names the character and does not store a replacement.
             return "\xEF\xBB\xBF" + std::string(c_szImportHeader) +
                    "\r\n1;D0000020;Klappe \u03A9;;E;01;Ja;0;0;x;3;1;0;7;2;Flur;G1;;"
                    "Tirl;\r\n";
         },
         "Zeile 2: die E/A-Kennung \"Klappe \u03A9\" enthält das Zeichen \"\u03A9\", das es in Code-Page 1252"},
        {"a description outside code page 1252 after a good line, UTF-8 without a mark",
         [&] {
             return std::string(c_szImportHeader) +
                    "\r\n1;D0000020;Klappe Nord;;E;01;Ja;0;0;x;3;1;0;7;2;Flur;G1;;Tirl;\r\n" +
                    "1;D0000010;Hupe;;A;01;Ja;0;0;x;3;1;0;7;1;Flur;G1;Süd-\u03A9;Kabo;\r\n";
         },
         "Zeile 3: die BACnet-Description \"Süd-\u03A9\" enthält das Zeichen \"\u03A9\""},
        {"a location outside code page 1252",
         [&] {
             return std::string(c_szImportHeader) +
                    "\r\n1;D0000020;Klappe Süd;;E;01;Ja;0;0;x;3;1;0;7;2;Flur \u2192 2;G1;;Tirl;\r\n";
         },
         "Zeile 2: der Einbauort \"Flur \u2192 2\" enthält das Zeichen \"\u2192\""},
        {"a letter code page 1252 lacks in UTF-8, in a code-page-1252 file",
         [&] {
             std::string text = line("D0000020", "Neu", "E", "01");
             // The two bytes of a UTF-8 letter are put into a file written in code page 1252. Read
             // in that code page they give the "Å" and the undefined byte of the expected text,
             // and the message names the letter they were meant to be.
             return strHead + text.insert(text.find("Neu"), "\xC5\x81");
         },
         "mischt zwei Kodierungen: sie ist in Code-Page 1252 geschrieben, diese Texte aber in UTF-8:\nZeile 2, Spalte "
         "\"E/A-Kennung\": dort steht \"Å\uFFFDNeu\", gemeint ist wohl \"\u0141Neu\""},
        {"a byte code page 1252 leaves undefined",
         [&] {
             std::string text = line("D0000020", "Neu", "E", "01");
             return strHead + text.insert(text.find("Neu"), "\x81");
         },
         "Zeile 2: die E/A-Kennung \"\uFFFDNeu\" enthält das Zeichen \"\uFFFD\""},
        {"unknown serial", [&] { return strHead + line("D0099999", "Neu", "E", "01"); },
         "keinen Ein-/Ausgang oder Merker D0099999 E01"},
        {"serial no number", [&] { return strHead + line("Dx12", "Neu", "E", "01"); },
         "\"Dx12\" ist ungültig (1 - 9999999)"},
        {"number no number", [&] { return strHead + line("D0000020", "Neu", "E", "1a"); }, "\"1a\" ist keine Zahl"},
        {"identifier twice in the file",
         [&] { return strHead + line("D0000020", "Klappe Ä", "E", "01") + line("D0000010", "KLAPPE ä", "E", "01"); },
         "Zeile 2 der Datei: der Ein-/Ausgang D0000020 E01\nZeile 3 der Datei: der Ein-/Ausgang D0000010 E01"},
        {"identifier of another row", [&] { return strHead + line("D0000020", "HUPE", "E", "01"); },
         "im Projekt: der Ein-/Ausgang D0000010 A01 (\"Hupe\")"},
        {"line of 5000 characters", [&] { return strHead + line("D0000020", std::string(5000, 'x'), "E", "01"); },
         "Zeile 2: länger als 4000 Zeichen"},
        // Not read to its end, a file is not imported at all: the good line before is not written.
        // A quote typed as a ditto mark takes in the text up to the next one: the lines between
        // and the fields of two lines would be read as one line of the header's length.
        {"a quote as a ditto mark in lines 3 and 5",
         [&] {
             return strHead + line("D0000020", "Neu", "E", "01") +
                    Cp1252("22;D0000010;Hupe;Wart Hupe;A;01;Ja;\";0;Obj Hupe;4;1;0;0;1;Flur;G1;Beschr;Kabo;\r\n") +
                    line("D0000010", "Taster neu", "E", "01") +
                    Cp1252("12;D0000020;Motor Süd;Wart;A;02;Ja;\";0;Obj Motor Süd;4;2;0;0;2;Flur;G1;Süd;Tirl;\r\n");
         },
         "Zeile 3: in Spalte \"Sollwert\" öffnet ein Anführungszeichen einen Text, der erst in Zeile 5 des "
         "Texteditors endet und die Felder ganzer Zeilen enthält; so gelesen, gingen Zeilen verloren. Schreiben Sie "
         "statt des Anführungszeichens den Wert aus; soll es im Feld stehen, schreiben Sie \"\"\"\" (das Feld in "
         "Anführungszeichen, das Zeichen darin doppelt)."},
        {"a quote as a ditto mark in two lines that follow each other, after a text of two lines",
         [&] {
             return strHead + Cp1252("11;D0000020;Neu;;E;01;Ja;0;0;x;3;1;0;7;2;Flur;G1;;\"Tirl\r\nneu\";\r\n") +
                    Cp1252("22;D0000010;Hupe;Wart Hupe;A;01;Ja;0;0;Obj Hupe;4;1;0;0;1;Flur;G1;Beschr;\";\r\n") +
                    Cp1252("21;D0000010;Taster;Wart;E;01;Ja;0;0;Obj Taster;3;1;0;0;1;Flur;G1;Beschr T;\";\r\n");
         },
         "Zeile 3 (im Texteditor Zeile 4): in Spalte \"Meldertype\" öffnet ein Anführungszeichen einen Text, der "
         "erst in Zeile 5 des Texteditors endet"},
        // In a key column the line taken in has a quote for its key and reads as no data line: the
        // merged line, which no row has, would be passed over and both lines lost.
        {"a quote as a ditto mark in the serial column", [&] { return dittoIn(1); },
         "Zeile 3: in Spalte \"S/N\" öffnet ein Anführungszeichen einen Text, der erst in Zeile 4 des Texteditors "
         "endet; die Spalte hält keinen Zeilenumbruch; so gelesen, gingen Zeilen verloren. Schreiben Sie statt"},
        {"a quote as a ditto mark in the kind column", [&] { return dittoIn(4); },
         "Zeile 3: in Spalte \"E/A-Typ\" öffnet ein Anführungszeichen einen Text, der erst in Zeile 4 des "
         "Texteditors endet; die Spalte hält keinen Zeilenumbruch"},
        {"a quote as a ditto mark in the number column", [&] { return dittoIn(5); },
         "Zeile 3: in Spalte \"E/A-Nr\" öffnet ein Anführungszeichen einen Text, der erst in Zeile 4 des "
         "Texteditors endet; die Spalte hält keinen Zeilenumbruch"},
        {"a quote as a ditto mark in the bus position column", [&] { return dittoIn(14); },
         "Zeile 3: in Spalte \"BusPosition\" öffnet ein Anführungszeichen einen Text, der erst in Zeile 4 des "
         "Texteditors endet; die Spalte hält keinen Zeilenumbruch"},
        {"a quote as a ditto mark in the identifier column", [&] { return dittoIn(2); },
         "Zeile 3: in Spalte \"E/A-Kennung\" öffnet ein Anführungszeichen einen Text, der erst in Zeile 4 des "
         "Texteditors endet und die Felder ganzer Zeilen enthält"},
        // Closed in a line of text, the quote leaves a line of fewer fields than the header's.
        {"a quote as a ditto mark closed in a line of text",
         [&] {
             return strHead +
                    Cp1252("22;D0000010;Hupe;Wart Hupe;A;01;Ja;\";0;Obj Hupe;4;1;0;0;1;Flur;G1;Beschr;Kabo;\r\n") +
                    Cp1252("Klemme 4 \"neu\r\n") + line("D0000010", "Taster neu", "E", "01");
         },
         "Zeile 2: die Zeile hat 8 Felder, die Kopfzeile 20. In Spalte \"Sollwert\" öffnet ein Anführungszeichen "
         "einen Text, der erst in Zeile 3 des Texteditors endet. Schreiben Sie statt des Anführungszeichens den Wert "
         "aus;"},
        {"quote not closed",
         [&] { return strHead + line("D0000010", "Hupe neu", "A", "01") + "11;D0000020;\"Neu;;E;01\r\n"; },
         "Zeile 3: ein Anführungszeichen öffnet hier ein Feld, das bis zum Ende der Datei nicht geschlossen wird"},
        {"description too long",
         [&] {
             // 81 characters, one over the description's limit.
             return strHead + Cp1252("11;D0000020;Klappe Süd;;E;01;Ja;0;0;x;3;1;0;7;2;Flur;G1;") +
                    std::string(81, 'd') + ";Tirl;\r\n";
         },
         "die BACnet-Description länger als 80 Zeichen"},
        {"same row twice",
         [&] {
             return strHead +
                    Cp1252("11;D0000020;Klappe Süd;Wart Klappe Süd;E;01;Ja;0;0;Obj Klappe Süd;3;1;0;0;2;Flur;G1;"
                           "Beschr Klappe Süd;Tirl;\r\n") +
                    line("D0000020", "Neu", "E", "01");
         },
         "Zeile 3: der Ein-/Ausgang D0000020 E01 stand schon in Zeile 2"},
        {"empty identifier", [&] { return strHead + line("D0000020", "", "E", "01"); }, "die E/A-Kennung ist leer"},
    };
    // Every case runs against the same project file. Since each must leave it unchanged, its bytes
    // are read anew per case only to pin a failure to that case.
    for (const TBadFile& c : cases)
    {
        SCOPED_TRACE(c.pszName);
        const std::string before = FileBytes(m_path);
        const std::string strPath = WriteFile("bad.csv", c.bytes());
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        // The return value is not checked: a refused file and a file with its lines reported are
        // both right here, and the boxes and the file bytes decide.
        Import(strPath);
        ASSERT_GE(boxes.Count(), 1);
        std::string texts;
        for (const NPlat::MsgBoxArgs& box : boxes.Boxes())
            texts += box.text.Str() + "\n--\n";
        EXPECT_NE(texts.find(c.pszBox), std::string::npos) << texts;
        EXPECT_TRUE(FileBytes(m_path) == before) << "the project file is unchanged";
        // Back in the idle phase, so no case leaves the import half open for the next one.
        EXPECT_EQ(m_import.GetPhase(), NMldrImport::ePhaseIdle);
    }
}

// The list of 1,000 modules with 24 rows each, exported, one identifier renamed, imported
// again: the import completes and takes the rename into the row and the link.
TEST_F(MldrImport, TwentyFourThousandRowsImport)
{
    // Modules 101 to 1100 with serials printf('%07d', 100000 + i), e.g. i 1 gives "0100001".
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
         "INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus,MelderOrt,MelderGruppe) "
         "SELECT 100 + i, printf('%07d', 100000 + i), 'Kabo', 2 + i, 'Halle ' || i, 'G' FROM n");
    // 24,000 rows with ids 1000 to 24999. i / 24 gives each module 24 rows: the first 12 inputs
    // and the last 12 outputs, each numbered i % 12 + 1, so 1 to 12 per kind. Row 24999 is "Punkt
    // 23999".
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
    // 24,000 added rows plus the fixture's 5 lines make 24005, so every line of the export was
    // read and matched.
    EXPECT_EQ(m_import.GetImported(), 24005) << "every line read";
}

// Files the Part's reader took wrongly: CR-only line ends, a UTF-8 file with its mark, more
// than 10,000 lines; all read whole.
TEST_F(MldrImport, CrLineEndsUtf8AndLongFilesAreReadWhole)
{
    // EditedList writes CRLF line ends; this list is then turned into one with CR alone.
    std::string text = EditedList({{"Klappe Süd;Wart", "Klappe Nord;Wart"}});
    std::string strCr = text;
    // Erasing the '\n' after each '\r' and stepping past the kept '\r' turns "A\r\nB" into "A\rB",
    // and the next search starts after it.
    for (std::size_t n = strCr.find("\r\n"); n != std::string::npos; n = strCr.find("\r\n", n))
        strCr.erase(n + 1, 1), ++n;
    EXPECT_TRUE(Import(WriteFile("cr.csv", Cp1252(strCr))));
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID = 11"), "Klappe Nord;");
    // Still 5 lines: a bare CR ends a line.
    EXPECT_EQ(m_import.GetLinesRead(), 5);

    // The last line without its line end is read too.
    text = EditedList({{"Merker 1;Wart", "Merker Ende;Wart"}});
    // Drops the last "\r\n", so the marker's line ends the file without a line end.
    text.resize(text.size() - 2);
    EXPECT_TRUE(Import(WriteFile("ohne_ende.csv", Cp1252(text))));
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID = 31"), "Merker Ende;");

    // Row 11 is "Klappe Nord" since the first import of this test, so that is the text to edit
    // now.
    text = EditedList({{"Klappe Nord;Wart", "Klappe Öst;Wart"}});
    // Written without Cp1252, so the text stays UTF-8 and the mark in front says so; "Öst" must
    // arrive as one letter.
    EXPECT_TRUE(Import(WriteFile("utf8.csv", "\xEF\xBB\xBF" + text)));
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID = 11"), "Klappe Öst;");

    // 12,000 rows on 500 modules, each renamed.
    Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
         "INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus) SELECT 100 + i, printf('%07d', 1000 + i), "
         "'Pelzan', 10 + i FROM n");
    Exec("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 11999) "
         "INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr) SELECT 1000 + i, printf('%07d', 1001 + i / 24), "
         "'E', printf('E%05d', i), i % 24 + 1 FROM n");
    std::string big = std::string(c_szImportHeader) + "\r\n";
    // One line per row, serial padded to 7 digits: i 0 gives module 1001, "D" plus "000" plus
    // "1001", number 1. The number is written without a leading zero.
    for (int i = 0; i < 12000; ++i)
        big += std::to_string(1000 + i) + ";D" + std::string(7 - std::to_string(1001 + i / 24).size(), '0') +
               std::to_string(1001 + i / 24) + ";Neu " + std::to_string(i) + ";;E;" + std::to_string(i % 24 + 1) +
               ";Ja;0;0;;3;1;0;7;1;;;;Pelzan;\r\n";
    EXPECT_TRUE(Import(WriteFile("big.csv", big)));
    // Only these 12,000 lines are in the file, and all of them are read, well past 10,000.
    EXPECT_EQ(m_import.GetLinesRead(), 12000);
    EXPECT_EQ(m_import.GetImported(), 12000);
    // The last line, i 11999, lands on row 12999.
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID = 12999"), "Neu 11999;");
}

// What editors leave at the end of a text is no line: a last line of blanks, a Ctrl+Z, blank
// lines around it.
TEST_F(MldrImport, EndsThatEditorsWriteAreNoLines)
{
    // Each round renames row 11's maintenance name, so the next round must look for the name the
    // last one stored.
    std::string strName = "Wart Klappe Süd";
    int nCase = 0;
    for (const char* pszEnd :
         {"   ", " \t\r\n", "\x1A", "\r\n\x1A", "\x1A\r\n", "  \r\n\r\n\x1A\x1A", ";;\r\n  ;\t;\r\n"})
    {
        SCOPED_TRACE(testing::PrintToString(std::string(pszEnd)));
        const std::string strNew = "Wart " + std::to_string(++nCase);
        // The maintenance name of row 11 stands right before its kind "E" in the list, which makes
        // the match unique.
        const std::string text = Cp1252(EditedList({{strName + ";E", strNew + ";E"}}));
        // No answers are given: the import must show no box at all.
        NTest::CMsgBoxAnswerer boxes;
        EXPECT_TRUE(Import(WriteFile("ende.csv", text + pszEnd)));
        EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
        // Five lines whatever follows: blanks, tabs, Ctrl+Z (0x1A), blank lines and lines of
        // separators and blanks are not counted as lines.
        EXPECT_EQ(m_import.GetLinesRead(), 5);
        EXPECT_EQ(Rows("SELECT EANutz FROM MelderEA WHERE MelderEAID = 11"), strNew + ";");
        strName = strNew;
    }
}

// The limits count the file as it is written: a line of 4,000 characters whose umlauts take
// two bytes each once read is taken, in code page 1252 and in UTF-8; one of 4,001 is reported.
// A file of more data lines than an import reads is refused whole: none of its lines arrives.
TEST_F(MldrImport, LimitsCountTheFileAsWrittenAndALongerFileIsRefused)
{
    // A header of 21 columns, with "Notiz" last, so the padding below goes into a column that no
    // check reads.
    const std::string strHead = std::string(c_szImportHeader) + ";Notiz\r\n";
    for (const bool bUtf8 : {false, true})
        for (const int nChars : {4000, 4001})
        {
            SCOPED_TRACE(std::to_string(nChars) + (bUtf8 ? " UTF-8" : " code page 1252"));
            // The identifier names the length and the encoding, so each round stores a text of its
            // own; the taken rounds leave "Klappe 4000 c" and then "Klappe 4000 u".
            const std::string strBez = "Klappe " + std::to_string(nChars) + (bUtf8 ? " u" : " c");
            std::string strLine = "11;D0000020;" + strBez + ";Wart;E;01;Ja;0;0;Obj;3;1;0;7;2;Flur;G1;;Tirl;;";
            // The line is ASCII up to here, so its byte count equals its character count. One "ä"
            // per missing character brings it to exactly nChars characters, which in UTF-8 is more
            // than nChars bytes.
            for (int n = static_cast<int>(strLine.size()); n < nChars; ++n)
                strLine += "ä";
            const std::string text = strHead + strLine + "\r\n";
            NTest::CMsgBoxAnswerer boxes;
            boxes.AnswerAlways(IDOK);
            EXPECT_TRUE(Import(WriteFile("breit.csv", bUtf8 ? text : Cp1252(text))));
            // 4000 is taken and 4001 reported, counted in characters and not in the bytes the
            // umlauts take.
            if (nChars <= NMldrImport::c_nLineMax)
            {
                EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() ? boxes.Last().text.Str() : "");
                EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE MelderEAID = 11"), strBez + ";");
                continue;
            }
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_NE(boxes.Last().text.Find("Zeile 2: länger als 4000 Zeichen"), -1) << boxes.Last().text;
            EXPECT_EQ(m_import.GetImported(), 0);
        }

    // The last round taken above stored "Klappe 4000 u" in row 11, so the export now holds that
    // text.
    std::string text = EditedList({{"Klappe 4000 u;Wart", "Klappe Nord;Wart"}});
    // Lines of a module the project lacks, each followed by one of separators only, which is no
    // data line: the 100,001st data line is the 99,996th added, on line 1 + 5 + 2 * 99,996 - 1.
    for (int i = 0; i < NMldrImport::c_nLinesMax; ++i)
        text += "0;D0099999;x;;E;01;Ja;0;0;x;3;1;0;7;1;;;;Kabo;\r\n;;;;;;;;;;;;;;;;;;;\r\n";
    // Taken before the import, so the comparison at the end shows that not even the good lines at
    // the top were written.
    const std::string before = FileBytes(m_path);
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    // Import still returns true: refusing the file is reported in the box, not by the return
    // value.
    EXPECT_TRUE(Import(WriteFile("lang.csv", Cp1252(text))));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("Zeile 199997: die Datei hat mehr als 100000 Datenzeilen"), -1)
        << boxes.Last().text;
    EXPECT_EQ(m_import.GetImported(), 0);
    EXPECT_TRUE(FileBytes(m_path) == before) << "the lines before do not arrive";
}

// A store the project file refuses, at each table the import writes: the modules (written
// after the rows), one row, and where the renames reach the links (a link's item or output).
// Nothing is written, the rows before included; the box says so in German with the reason.
TEST_F(MldrImport, FailedWriteLeavesTheProjectAsItWas)
{
    // The new location holds typographic quotes and a dash that code page 1252 has, so Cp1252
    // keeps them and the module is written too.
    WriteFile("daten.csv", Cp1252(EditedList({{"Klappe Süd;Wart", "Klappe Nord;Wart"},
                                              {"Hupe;Wart", "Sirene;Wart"},
                                              {"Flur;G1", "Halle „Ost“ – 2;G2"}})));
    const struct
    {
        const char* pszTable;
        const char* pszTrigger;
    } cases[] = {
        {"modules", "CREATE TRIGGER fail BEFORE UPDATE ON MelderS BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END"},
        {"one row", "CREATE TRIGGER fail BEFORE UPDATE ON MelderEA WHEN NEW.Bez = 'Sirene' BEGIN SELECT "
                    "RAISE(ABORT, 'Datenträger voll'); END"},
        {"link item", "CREATE TRIGGER fail BEFORE UPDATE ON vksF_VrknStack BEGIN SELECT RAISE(ABORT, "
                      "'Datenträger voll'); END"},
        {"link output", "CREATE TRIGGER fail BEFORE UPDATE ON vkoF_VrknAusg BEGIN SELECT RAISE(ABORT, "
                        "'Datenträger voll'); END"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszTable);
        // The trigger is created before the bytes are taken, so it is part of the baseline. It is
        // dropped at the end, so each case meets only its own.
        Exec(c.pszTrigger);
        const std::string before = FileBytes(m_path);
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        EXPECT_TRUE(Import(m_strData));
        ASSERT_GE(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find("nicht"), -1) << boxes.Last().text;
        // The database's own reason reaches the box.
        EXPECT_NE(boxes.Last().text.Find("Datenträger voll"), -1) << boxes.Last().text;
        EXPECT_EQ(m_import.GetImported(), 0);
        EXPECT_TRUE(FileBytes(m_path) == before) << "the project file is unchanged";
        Exec("DROP TRIGGER fail");
    }
}

TEST_F(MldrImport, RefusedStartsLeaveTheNextImportPossible)
{
    EXPECT_TRUE(WriteEAKennungFile(m_strList.c_str()));
    // Two answers, one for each refused start.
    NTest::CMsgBoxAnswerer boxes({IDOK, IDOK});
    // Without the right, Start shows the permission box and returns false.
    m_hooks.m_bRight = false;
    EXPECT_FALSE(m_import.Start(m_strList.c_str()));
    EXPECT_EQ(boxes.Last().text, "Sie haben keine Berechtigung für diese Funktion !");
    m_hooks.m_bRight = true;
    // With the right back, a path that does not exist is refused with the platform's text for a
    // missing file.
    EXPECT_FALSE(m_import.Start(InDir("fehlt.csv").c_str()));
    EXPECT_EQ(boxes.Last().text, NPlat::FileFaultText(InDir("fehlt.csv").c_str(), NPlat::EFileFault::eMissing, false));
    // A full import works after both refusals: neither refused start left an import open.
    EXPECT_TRUE(Import(m_strList)) << "not left running";
}

// A FIFO, a device, a socket or a folder chosen for the import is not read: the box says what
// it is, and the next import goes on.
TEST_F(MldrImport, WhatIsNoRegularFileIsNotRead)
{
    // Creates, below the test folder, paths that are no regular file; when none can be made, the
    // failure shows the reason.
    NTest::CUnfitPaths unfit(m_dir.path().toStdString(), "import", ".csv");
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        SCOPED_TRACE(p.what);
        // Opening a FIFO for reading can wait for a writer, so each start runs under a guard named
        // for the kind of path.
        NTest::CHangGuard guard("the import of " + p.what);
        NTest::CMsgBoxAnswerer boxes({IDOK});
        // Each path is refused at Start, with exactly one box holding the platform's text for its
        // fault.
        EXPECT_FALSE(m_import.Start(p.path.c_str()));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, NPlat::FileFaultText(p.path.c_str(), p.fault, false));
    }
    EXPECT_TRUE(WriteEAKennungFile(m_strList.c_str()));
    EXPECT_TRUE(Import(m_strList)) << "not left running";
}

// The choices: a marker line with "Merker Kennungen" off is counted, not written; with only
// that choice, inputs and outputs take their identifiers too; identifiers above 49
// characters are cut with a box; a field the line lacks changes nothing.
TEST_F(MldrImport, ChoicesDecideWhatIsWritten)
{
    // 49 characters is the most an identifier takes as it is; 60 is cut to 49 with a box.
    const std::string s49(49, 'k'), s60(60, 'l');
    WriteFile("daten.csv", Cp1252(EditedList({{"Klappe Süd;Wart", s49 + ";Wart"},
                                              {"Taster;Wart Taster", s60 + ";Neu"},
                                              {"Merker 1;Wart", "Merker 2;Wart"}})));
    TChoices markersOff = AllChoices();
    markersOff.bMarker = FALSE;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    // With markers off, the marker's line is still counted as a marker, but only 4 of the 5 lines
    // are imported and "Merker 1" stays.
    EXPECT_TRUE(Import(m_strData, markersOff));
    EXPECT_EQ(boxes.Last().text, ("E/A Name " + s60 + " hat mehr wie 49 Zeichen !").c_str());
    EXPECT_EQ(m_import.GetMarkers(), 1);
    EXPECT_EQ(m_import.GetImported(), 4);
    // Row 21 gets the first 49 of the 60 'l' and the new maintenance name "Neu"; row 11 gets all
    // 49 'k'.
    EXPECT_EQ(Rows("SELECT Bez,EANutz FROM MelderEA ORDER BY MelderEAID"),
              s49 + ",Wart Klappe Süd;Motor Süd,Wart Motor Süd;" + std::string(49, 'l') +
                  ",Neu;Hupe,Wart Hupe;Merker 1,Wart Merker 1;");

    // A default TChoices with only the marker choice set: row 22 takes "Sirene", but its
    // maintenance name stays "Wart Hupe" although the file says "Anders".
    TChoices onlyMarkers;
    onlyMarkers.bMarker = TRUE;
    WriteFile("daten.csv",
              Cp1252(EditedList({{"Hupe;Wart Hupe", "Sirene;Anders"}, {"Merker 1;Wart", "Merker 2;Wart"}})));
    EXPECT_TRUE(Import(m_strData, onlyMarkers));
    // The marker's row keeps its description, as its line has no such field.
    EXPECT_EQ(Rows("SELECT Bez,EANutz,BACobjectDesc FROM MelderEA WHERE MelderEAID IN (22, 31) ORDER BY MelderEAID"),
              "Sirene,Wart Hupe,Beschr Hupe;Merker 2,Wart Merker 1,Beschr Merker 1;")
        << "the marker line has no description field: its description stays";
}

TEST_F(MldrImport, ProgressTextCountsTheLines)
{
    EXPECT_TRUE(WriteEAKennungFile(m_strList.c_str()));
    // Started by hand, without Import, so one Step can be watched.
    ASSERT_TRUE(m_import.Start(m_strList.c_str()));
    // Right after Start the counts are zero, padded to 4 digits, and the progress stands at 1 %.
    EXPECT_EQ(m_import.GetProgressText(),
              "Fortschritt    1 %\n\n\n0000  Zeilen\n\n0000  Eingänge\n0000  Ausgänge\n0000  Merker\n\n0 importiert !");
    // One Step with all choices reads the whole 5-line file: 100 %, 5 lines, 2 inputs, 2 outputs,
    // 1 marker.
    m_import.Step(AllChoices());
    EXPECT_EQ(m_import.GetProgressText(),
              "Fortschritt  100 %\n\n\n0005  Zeilen\n\n0002  Eingänge\n0002  Ausgänge\n0001  Merker\n\n5 importiert !");
    // The import started by hand is closed here.
    m_import.Close();
}

// A file as Python's csv module writes it: the separator, the quoting and the encoding.
struct TPythonCsv
{
    const char* pszName;
    // The separator Python writes, ";" or ",".
    const char* pszDelimiter;
    const char* pszQuoting; // "minimal": only texts that need it; "all": every field
    // The encoding name given to Python: "cp1252", "utf-8", or "utf-8-sig" for UTF-8 with its
    // mark.
    const char* pszEncoding;
};

// Googletest finds this PrintTo by argument-dependent lookup and prints only the name when a
// parameter is shown.
void PrintTo(const TPythonCsv& c, std::ostream* os)
{
    *os << c.pszName;
}

// The import fixture run once for each file of INSTANTIATE_TEST_SUITE_P.
class MldrImportPython : public MldrImport, public ::testing::WithParamInterface<TPythonCsv>
{
};

// Texts with commas, semicolons, quotes, umlauts and the euro sign, each checked where it was
// stored; what the file leaves as it was stays.
TEST_P(MldrImportPython, EveryFieldArrivesAsWritten)
{
    const TPythonCsv& c = GetParam();
    // The header names all 20 columns. The marker's row ends after "Gruppe" with 17 fields, as
    // marker lines do.
    const NTest::TCsvRows rows = {
        {"MelderID",    "S/N",       "E/A-Kennung",      "Wartungsnamen",     "E/A-Typ",    "E/A-Nr",     "benutzt",
         "Sollwert",    "Istwert",   "BACnetObjectname", "ObjectType",        "Instance",   "AlarmValue", "EventEnable",
         "BusPosition", "Einbauort", "Gruppe",           "BACnetDescription", "Meldertype", "Gerätetyp"},
        {"11",
         "D0000020",
         "Klappe Süd, Nord",
         "Wartung \"A\"; B",
         "E",
         "01",
         "Ja",
         "0",
         "0",
         "BI Süd, 1",
         "3",
         "1",
         "0",
         "7",
         "2",
         "Flur, Süd",
         "Gruppe ß",
         "Endschalter, auf €",
         "Tirl",
         ""},
        {"12",   "D0000020", "Motor Süd", "Wart Motor Süd", "A",        "02",
         "Ja",   "0",        "0",         "Obj Motor Süd",  "4",        "1",
         "0",    "7",        "2",         "Flur, Süd",      "Gruppe ß", "Beschr Motor Süd",
         "Tirl", ""},
        {"21", "D0000010", "Taster", "Wart Taster",   "E",    "01", "Ja", "0", "0", "Obj Taster", "3", "2", "0", "7",
         "1",  "Flur",     "G1",     "Beschr Taster", "Kabo", ""},
        {"22", "D0000010", "Hupe; laut", "Wart Hupe", "A", "01",   "Ja", "0",           "0",    "Obj Hupe",
         "4",  "2",        "0",          "7",         "1", "Flur", "G1", "Beschr Hupe", "Kabo", ""},
        {"31", "", "Merker Ölstand", "Wart Merker 1", "M", "01", "Ja", "0", "0", "Obj Merker 1", "5", "6", "0", "0",
         "0", "", ""},
    };
    // Python writes the rows with this file's separator, quoting and encoding; a failure inside
    // stops the test.
    ASSERT_NO_FATAL_FAILURE(WritePythonCsv({{m_strData, rows, c.pszDelimiter, c.pszQuoting, {c.pszEncoding}}}));
    const std::string bytes = FileBytes(m_strData);
    // The mark is there exactly when "utf-8-sig" was asked for.
    ASSERT_EQ(bytes.compare(0, 3, "\xEF\xBB\xBF") == 0, std::string(c.pszEncoding) == "utf-8-sig") << "the mark";
    // The literal is split because "\xFCd" would read the 'd' as one more hex digit of the escape.
    // The code page 1252 byte of 'ü' after 'S' must appear exactly in the cp1252 files.
    ASSERT_EQ(bytes.find("S\xFC"
                         "d") != std::string::npos,
              std::string(c.pszEncoding) == "cp1252")
        << "the umlauts' bytes";

    ASSERT_TRUE(Import(m_strData));
    EXPECT_EQ(m_import.GetImported(), 5);
    // No line may be skipped, whatever the quoting and the separator.
    EXPECT_EQ(m_import.GetSkipped(), 0);
    // The first field of a query with one parameter, or "(no row)" when nothing matches, so a
    // missing row fails with a readable text.
    const auto value = [this](const char* pszSql, LONG nId) {
        CDaoRecordset rs(m_mngr.GetDatabase());
        rs.Open(dbOpenSnapshot, pszSql, CDaoParams{COleVariant(nId)});
        return rs.IsEOF() ? std::string("(no row)") : rs.GetFieldValue(0).ToText().Str();
    };
    const struct
    {
        const char* pszColumn;
        LONG nId;
        const char* pszValue;
    } ios[] = {
        {"Bez", 11, "Klappe Süd, Nord"},
        {"EANutz", 11, "Wartung \"A\"; B"},
        {"BACobjectName", 11, "BI Süd, 1"},
        {"BACobjectDesc", 11, "Endschalter, auf €"},
        {"Bez", 12, "Motor Süd"},
        {"EANutz", 12, "Wart Motor Süd"},
        {"BACobjectName", 12, "Obj Motor Süd"},
        {"BACobjectDesc", 12, "Beschr Motor Süd"},
        {"Bez", 21, "Taster"},
        {"BACobjectDesc", 21, "Beschr Taster"},
        {"Bez", 22, "Hupe; laut"},
        {"EANutz", 22, "Wart Hupe"},
        {"BACobjectName", 22, "Obj Hupe"},
        {"Bez", 31, "Merker Ölstand"},
        {"EANutz", 31, "Wart Merker 1"},
        {"BACobjectDesc", 31, "Beschr Merker 1"},
    };
    for (const auto& io : ios)
        EXPECT_EQ(
            value(("SELECT " + std::string(io.pszColumn) + " FROM MelderEA WHERE MelderEAID = ?").c_str(), io.nId),
            io.pszValue)
            << io.pszColumn << " of " << io.nId;
    // Module 1 holds D0000020, whose rows bring "Flur, Süd" and "Gruppe ß". Module 2 keeps "Flur"
    // and "G1".
    EXPECT_EQ(value("SELECT MelderOrt FROM MelderS WHERE MelderID = ?", 1), "Flur, Süd");
    EXPECT_EQ(value("SELECT MelderGruppe FROM MelderS WHERE MelderID = ?", 1), "Gruppe ß");
    EXPECT_EQ(value("SELECT MelderOrt FROM MelderS WHERE MelderID = ?", 2), "Flur");
    EXPECT_EQ(value("SELECT MelderGruppe FROM MelderS WHERE MelderID = ?", 2), "G1");
    // The links follow the renamed identifiers.
    EXPECT_EQ(value("SELECT vko_OutKn FROM vkoF_VrknAusg WHERE vko_VkId = ?", 1), "Hupe; laut");
    // The link item follows row 11's new identifier, commas included.
    EXPECT_EQ(value("SELECT vks_ItVal FROM vksF_VrknStack WHERE vks_Ix = ?", 2), "Klappe Süd, Nord");
}

// Six files covering both separators, both quotings and the three encodings. The name generator
// returns pszName, which holds only letters, digits and underscores, as googletest needs for a
// test name.
INSTANTIATE_TEST_SUITE_P(
    Files, MldrImportPython,
    ::testing::Values(TPythonCsv{"semicolon_cp1252", ";", "minimal", "cp1252"},
                      TPythonCsv{"semicolon_utf8_without_mark", ";", "minimal", "utf-8"},
                      TPythonCsv{"comma_quoted_where_needed_utf8_with_mark", ",", "minimal", "utf-8-sig"},
                      TPythonCsv{"comma_quoted_where_needed_utf8_without_mark", ",", "minimal", "utf-8"},
                      TPythonCsv{"comma_all_quoted_cp1252", ",", "all", "cp1252"},
                      TPythonCsv{"semicolon_all_quoted_utf8_with_mark", ";", "all", "utf-8-sig"}),
    [](const ::testing::TestParamInfo<TPythonCsv>& info) { return std::string(info.param.pszName); });

} // namespace
