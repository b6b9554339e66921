#include "editors/mldr_csv.h"
#include "editors/mldr_export.h"
#include "editors/zntr_area.h"
#include "tests/editors/fake_editor.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/editors/zntr_db.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/special_files.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{

const char c_szHeader[] = "MelderID;S/N;E/A-Kennung;Wartungsnamen;E/A-Typ;E/A-Nr;benutzt;Sollwert;Istwert;"
                          "BACnetObjectname;ObjectType;Instance;AlarmValue;EventEnable;BusPosition;Einbauort;"
                          "Gruppe;BACnetDescription;Meldertype;Gerätetyp";

class MldrExport : public NTest::CZntrDb
{
  protected:
    void SetUp() override
    {
        CZntrDb::SetUp();
        SetPropHooks(&m_hooks);
    }
    void TearDown() override
    {
        SetPropHooks(nullptr);
        CZntrDb::TearDown();
    }

    // The BACnet fields and the states of a row.
    void SetBacnet(long nId, const char* pszName, int nAlarm, int nEvent, long nObjId, const char* pszDescr,
                   int nValue = 0, const char* pszNutz = "")
    {
        Exec("UPDATE MelderEA SET BACobjectName = ?, BACalarmVal = ?, BACeventEnable = ?, BACobjectID = ?, "
             "BACobjectDesc = ?, Value = ?, EANutz = ? WHERE MelderEAID = ?",
             {pszName, COleVariant(LONG(nAlarm ? -1 : 0)), COleVariant(LONG(nEvent)), COleVariant(LONG(nObjId)),
              pszDescr, COleVariant(LONG(nValue)), pszNutz, COleVariant(LONG(nId))});
    }
    void SetPlace(const char* pszSnr, const char* pszOrt, const char* pszGruppe, const char* pszDevType = "")
    {
        Exec("UPDATE MelderS SET MelderOrt = ?, MelderGruppe = ?, MelderDevType = ? WHERE MelderSNr = ?",
             {pszOrt, pszGruppe, pszDevType, pszSnr});
    }

    // The file's lines as UTF-8, without their CR LF; a line end other than CR LF fails.
    std::vector<std::string> Lines(const std::string& strPath)
    {
        const std::string text = NPlat::Cp1252ToUtf8(FileBytes(strPath));
        std::vector<std::string> lines;
        std::size_t nStart = 0;
        for (std::size_t n = text.find("\r\n"); n != std::string::npos; n = text.find("\r\n", nStart))
        {
            lines.push_back(text.substr(nStart, n - nStart));
            nStart = n + 2;
        }
        EXPECT_EQ(nStart, text.size()) << "the file ends with CR LF";
        return lines;
    }

    NTest::CPropHooksFake m_hooks;
};

// Two modules on the bus in reverse order of their ids, a display module, one module off the
// bus, and two markers.
class MldrExportProject : public MldrExport
{
  protected:
    void SetUp() override
    {
        MldrExport::SetUp();
        AddModule(1, "0000020", "Tirl", 5);
        AddModule(2, "0000010", "DISPQ", 3);
        AddModule(3, "0000030", "Kabo", 0);
        SetPlace("0000020", "Flur Süd", "Gruppe 1", "BSK");
        SetPlace("0000010", "Zentrale", "");
        AddRow(11, "0000020", "E", "Klappe Süd Auf", 1, true, 1);
        AddRow(12, "0000020", "A", "Klappe Süd Motor", 2, false, 2);
        AddRow(13, "0000020", "E", "Klappe Süd Strom", 3);
        SetBacnet(11, "BI Süd", 1, 7, 4, "Endschalter auf", 1, "Wartung Süd");
        SetBacnet(12, "x", 0, 5, 9, "Motor");
        for (int n = 1; n <= 4; ++n)
            AddRow(20 + n, "0000010", "E", ("Anzeige E" + std::to_string(n)).c_str(), n);
        AddRow(25, "0000010", "A", "Anzeige A1", 1);
        SetBacnet(21, "", 0, 7, 1, "");
        SetBacnet(22, "", 0, 7, 2, "");
        SetBacnet(25, "", 0, 7, 3, "");
        AddRow(31, "0000030", "E", "Nicht am Bus", 1);
        AddRow(41, "", "M", "Merker B", 2);
        AddRow(40, "", "M", "Merker A", 7, true, 1);
        SetBacnet(40, "Merker-Objekt", 1, 3, 0, "Merkerbeschreibung");
    }
};

TEST_F(MldrExportProject, ListHasTheModulesOnTheBusByPositionThenTheMarkers)
{
    const std::string strPath = InDir("liste.csv");
    ASSERT_TRUE(WriteEAKennungFile(strPath.c_str()));

    const std::vector<std::string> expected = {
        c_szHeader,
        // The display module at position 3: inputs 3 and 4 are its channels, without object.
        "21;D0000010;Anzeige E1;;E;01;Ja;0;0;Anzeige E1;3;1;0;7;3;Zentrale;;;DISPQ;",
        "22;D0000010;Anzeige E2;;E;02;Ja;0;0;Anzeige E2;3;2;0;7;3;Zentrale;;;DISPQ;",
        "23;D0000010;Anzeige E3;;E;03;Ja;0;0;Anzeige E3;0;0;0;0;3;Zentrale;;;DISPQ;",
        "24;D0000010;Anzeige E4;;E;04;Ja;0;0;Anzeige E4;0;0;0;0;3;Zentrale;;;DISPQ;",
        "25;D0000010;Anzeige A1;;A;01;Ja;0;0;Anzeige A1;4;1;0;7;3;Zentrale;;;DISPQ;",
        // Normal state "*" (2) as 1; a one-character object name gives way to the identifier.
        "11;D0000020;Klappe Süd Auf;Wartung Süd;E;01;Ja;1;1;BI Süd;3;3;1;7;5;Flur Süd;Gruppe 1;Endschalter "
        "auf;Tirl;BSK",
        "12;D0000020;Klappe Süd Motor;;A;02;Nein;1;0;Klappe Süd Motor;4;2;0;5;5;Flur Süd;Gruppe 1;Motor;Tirl;BSK",
        "13;D0000020;Klappe Süd Strom;;E;03;Ja;0;0;Klappe Süd Strom;3;4;0;0;5;Flur Süd;Gruppe 1;;Tirl;BSK",
        // Markers by record id, instances from 6, 17 fields.
        "40;;Merker A;;M;07;Ja;1;0;Merker-Objekt;5;6;1;3;0;;",
        "41;;Merker B;;M;02;Ja;0;0;Merker B;5;7;0;0;0;;",
    };
    EXPECT_EQ(Lines(strPath), expected);
}

TEST_F(MldrExport, ListOfAnEmptyProjectIsTheHeaderAndTheFirstMarkerIsInstance6)
{
    const std::string strPath = InDir("leer.csv");
    ASSERT_TRUE(WriteEAKennungFile(strPath.c_str()));
    EXPECT_EQ(Lines(strPath), std::vector<std::string>{c_szHeader});

    AddRow(1, "", "M", "M1", 1);
    ASSERT_TRUE(WriteEAKennungFile(strPath.c_str()));
    EXPECT_EQ(Lines(strPath).at(1), "1;;M1;;M;01;Ja;0;0;M1;5;6;0;0;0;;");
}

// Texts that hold separators, quotes and line ends stay one field each and read back whole.
TEST_F(MldrExport, TextsWithSeparatorsAndQuotesAreQuotedAndReadBackWhole)
{
    const std::string strBez = "Klappe \"Nord\"; 1,5 m";
    const std::string strDescr = "Zeile 1\r\nZeile 2";
    std::string strOrt;
    for (int n = 0; n < 80; ++n)
        strOrt += "Ö";
    AddModule(1, "0000001", "Kabo", 1);
    SetPlace("0000001", strOrt.c_str(), "Gruppe;A");
    AddRow(1, "0000001", "E", strBez.c_str(), 1);
    SetBacnet(1, "Objekt, Nord", 0, 7, 1, strDescr.c_str(), 0, "\"");
    const std::string strPath = InDir("quoted.csv");
    ASSERT_TRUE(WriteEAKennungFile(strPath.c_str()));

    const std::string text = NPlat::Cp1252ToUtf8(FileBytes(strPath));
    EXPECT_NE(text.find("1;D0000001;\"Klappe \"\"Nord\"\"; 1,5 m\";\"\"\"\";E;01;"), std::string::npos) << text;
    EXPECT_EQ(FileBytes(strPath).find("\xC3"), std::string::npos) << "code page 1252, not UTF-8";

    NMldrCsv::CReader reader(text);
    NMldrCsv::TRecord rec;
    ASSERT_TRUE(reader.Next(rec));
    ASSERT_EQ(rec.fields.size(), 20u);
    ASSERT_TRUE(reader.Next(rec));
    ASSERT_EQ(rec.fields.size(), 20u);
    EXPECT_EQ(rec.fields[2], strBez);
    EXPECT_EQ(rec.fields[3], "\"");
    EXPECT_EQ(rec.fields[9], "Objekt, Nord");
    EXPECT_EQ(rec.fields[15], strOrt);
    EXPECT_EQ(rec.fields[16], "Gruppe;A");
    EXPECT_EQ(rec.fields[17], strDescr);
    EXPECT_FALSE(reader.Next(rec));
}

// The list as Python's csv module reads it (delimiter ";", code page 1252).
TEST_F(MldrExportProject, ListReadsWithPythonsCsvModule)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    Exec("UPDATE MelderEA SET Bez = ? WHERE MelderEAID = 11", {"Süd; \"Auf\", Nord"});
    const std::string strPath = InDir("python.csv");
    ASSERT_TRUE(WriteEAKennungFile(strPath.c_str()));
    const std::string strOut = InDir("python.txt");
    const std::string strCmd =
        python.toStdString() +
        " -c \"import csv,sys\nrows=list(csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter=';'))\n"
        "out=open(sys.argv[2],'w',encoding='utf-8')\nfor r in rows: out.write(str(len(r))+'|'+'|'.join(r)+'\\\\n')\" "
        "'" +
        strPath + "' '" + strOut + "'";
    ASSERT_EQ(std::system(strCmd.c_str()), 0) << strCmd;

    const std::string text = FileBytes(strOut);
    std::vector<std::string> rows;
    for (std::size_t n = 0, e; (e = text.find('\n', n)) != std::string::npos; n = e + 1)
        rows.push_back(text.substr(n, e - n));
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_EQ(rows[0], "20|MelderID|S/N|E/A-Kennung|Wartungsnamen|E/A-Typ|E/A-Nr|benutzt|Sollwert|Istwert|"
                       "BACnetObjectname|ObjectType|Instance|AlarmValue|EventEnable|BusPosition|Einbauort|Gruppe|"
                       "BACnetDescription|Meldertype|Gerätetyp");
    EXPECT_EQ(rows[6], "20|11|D0000020|Süd; \"Auf\", Nord|Wartung Süd|E|01|Ja|1|1|BI Süd|3|3|1|7|5|Flur Süd|Gruppe "
                       "1|Endschalter auf|Tirl|BSK");
    EXPECT_EQ(rows[10], "17|41||Merker B||M|02|Ja|0|0|Merker B|5|7|0|0|0||");
}

TEST_F(MldrExportProject, EdeHasTheLayoutUniqueInstancesAndCodePage1252)
{
    m_prop.m_strProjName = "Klinik Süd";
    m_prop.m_bac.m_strDeviceName = "QMT Zentrale";
    m_prop.m_bac.m_strDeviceDescr = "Lüftung; Haus 2";
    m_prop.m_bac.m_nDevInstance = 4711;
    // Both rows that carry instance 4 of the inputs are left out (the unit publishes the
    // instance for one of them only), and so is a row without object.
    Exec("UPDATE MelderEA SET BACobjectID = 4 WHERE MelderEAID = 13");
    AddRow(14, "0000020", "E", "Ohne Objekt", 4);
    const std::string strPath = InDir("ede.csv");
    int nLeftOut = -1;
    ASSERT_TRUE(WriteEdeFile(strPath.c_str(), nLeftOut));
    EXPECT_EQ(nLeftOut, 3);

    const std::vector<std::string> lines = Lines(strPath);
    ASSERT_EQ(lines.size(), 8u + 1 + 10 + 4 + 5 + 2);
    EXPECT_EQ(lines[0], "# Proposal_Engineering-Data-Exchange - B.I.G. - EDE-Project-Team;;;;;;;;;;;;;;;");
    EXPECT_EQ(lines[1], "PROJEKT_NAME;Klinik Süd;" + m_path + ";;;;;;;;;;;;;");
    EXPECT_EQ(lines[3], "TIMESTAMP_OF_LAST_CHANGE;10.06.24;12:00:00;;;;;;;;;;;;;");
    EXPECT_EQ(lines[4], "AUTHOR_OF_LAST_CHANGE;MÜLLER;;;;;;;;;;;;;;");
    EXPECT_EQ(lines[8], "QMT Zentrale;4711;QMT Zentrale;8;4711;\"Lüftung; Haus 2\";;;;N;N;;;;;;");
    EXPECT_EQ(lines[9], "fire_and_smoke_exhaust_flaps;4711;fire_and_smoke_exhaust_flaps;15;1;event notifications "
                        "for motorized flaps;;;;N;N;;;;");
    // A row without a description of 5 characters or more has the default one the object list
    // shows and the unit gets.
    EXPECT_EQ(lines[19], "Anzeige E1;4711;Anzeige E1;3;1;digital input QMB/DISPQ 0000010-E1;;;;N;Y;;;;;;");
    EXPECT_EQ(lines[20], "Anzeige E2;4711;Anzeige E2;3;2;digital input QMB/DISPQ 0000010-E2;;;;N;Y;;;;;;");
    EXPECT_EQ(lines[21], "Anzeige A1;4711;Anzeige A1;4;3;digital output QMB/DISPQ 0000010-A1;;;;Y;Y;;;;;;");
    EXPECT_EQ(lines[22], "Klappe Süd Motor;4711;Klappe Süd Motor;4;9;Motor;;;;Y;Y;;;;;;");
    EXPECT_EQ(lines[23], "SYSTEM_ERROR;4711;SYSTEM_ERROR;5;1;error flag, system not in operation !;;;;N;Y;;;;");
    EXPECT_EQ(lines[27], "MAINTENANCE flag;4711;MAINTENANCE flag;5;5;internal flag, maintenance of the flaps "
                         "running;;;;N;Y;;;;");
    // A marker's BV with the description the object list has: the marker's own, else the one
    // of its place.
    EXPECT_EQ(lines[28], "Merker A;4711;Merker A;5;6;Merkerbeschreibung;;;;Y;Y;;;;;;");
    EXPECT_EQ(lines[29], "Merker B;4711;Merker B;5;7;general purpose flag 2;;;;Y;Y;;;;;;");
    EXPECT_NE(FileBytes(strPath).find("AUTHOR_OF_LAST_CHANGE;M\xDCLLER;"), std::string::npos) << "code page 1252";

    // Fields per line kind, separated by ";" outside double quotes: 16 on the head lines, 17 on
    // line 7, the device and the objects, 15 on the notification classes and the fixed values.
    std::vector<std::size_t> counts;
    for (const std::string& line : lines)
    {
        std::size_t nFields = 1;
        bool bQuoted = false;
        for (char ch : line)
        {
            bQuoted = ch == '"' ? !bQuoted : bQuoted;
            nFields += ch == ';' && !bQuoted ? 1 : 0;
        }
        counts.push_back(nFields);
    }
    std::vector<std::size_t> expected = {16, 16, 16, 16, 16, 16, 17, 16, 17};
    expected.insert(expected.end(), 10, 15);
    expected.insert(expected.end(), 4, 17);
    expected.insert(expected.end(), 5, 15);
    expected.insert(expected.end(), 2, 17);
    EXPECT_EQ(counts, expected);
}

TEST_F(MldrExport, EdeOfAnEmptyProjectHasTheFixedObjects)
{
    const std::string strPath = InDir("ede.csv");
    int nLeftOut = -1;
    ASSERT_TRUE(WriteEdeFile(strPath.c_str(), nLeftOut));
    EXPECT_EQ(nLeftOut, 0);
    EXPECT_EQ(Lines(strPath).size(), 8u + 1 + 10 + 5);
}

TEST_F(MldrExportProject, CommandsAskForThePathWriteAndLog)
{
    NTest::CFakeEditor editor;
    OnExportEAKennung(&editor); // cancelled
    EXPECT_EQ(editor.m_calls, "ask,");
    EXPECT_EQ(editor.m_dlg.strName, "EA_Export_20240610.csv");
    EXPECT_EQ(editor.m_dlg.strFolder, m_dir.path().toStdString().c_str());
    EXPECT_EQ(editor.m_dlg.strDefExt, "csv");
    EXPECT_EQ(editor.m_dlg.strFilter, "EDE Dateiformat (*.csv)|*.csv|CSV Dateiformat (*.csv)|*.csv|Textdateien "
                                      "(*.txt)|*.txt|Alle Dateien (*.*)|*.*|");
    EXPECT_TRUE(editor.m_dlg.bOverwritePrompt);
    EXPECT_EQ(UserLog(), "");

    editor.m_strPath = InDir("gewählt.csv");
    OnExportEAKennung(&editor);
    EXPECT_EQ(editor.m_calls, "ask,ask,wait,done,");
    EXPECT_EQ(Lines(editor.m_strPath).size(), 11u);
    EXPECT_NE(UserLog().find("Export der E/A-Kennungen..."), std::string::npos);

    // The EDE file: named after the project; a row without object is told in a box.
    editor.m_strPath = InDir("ede.csv");
    NTest::CMsgBoxAnswerer boxes({IDOK});
    OnExportEde(&editor);
    EXPECT_EQ(editor.m_dlg.strName, "TVX_EDE_20240610.csv");
    EXPECT_EQ(editor.m_dlg.strFilter, "EDE Projektdatei (*.csv)|*.csv|Alle Dateien (*.*)|*.*|");
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_NE(boxes.Last().text.Find("1 Ein-/Ausgänge ohne eigene BACnet-Objektnummer"), -1) << boxes.Last().text;
    EXPECT_EQ(Lines(editor.m_strPath).size(), 8u + 1 + 10 + 5 + 5 + 2);
}

// The file dialogs start in the folder named like the project file when there is one.
TEST_F(MldrExportProject, DialogsStartInTheFolderNamedLikeTheProjectFile)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("TVX"));
    NTest::CFakeEditor editor;
    OnExportEAKennung(&editor);
    EXPECT_EQ(editor.m_dlg.strFolder, m_dir.filePath("TVX").toStdString().c_str());
    OnExportEde(&editor);
    EXPECT_EQ(editor.m_dlg.strFolder, m_dir.filePath("TVX").toStdString().c_str());
    EXPECT_EQ(editor.m_calls, "ask,ask,") << "both cancelled";
}

// Only the failure is told: the EDE file's note on rows left out of it would speak of a file
// that was not written.
TEST_F(MldrExportProject, FileThatCannotBeWrittenIsToldAndStillLogged)
{
    for (void (*pExport)(IMldrUplParent*) : {&OnExportEAKennung, &OnExportEde})
    {
        NTest::CFakeEditor editor;
        editor.m_strPath = InDir("fehlt/liste.csv");
        NTest::CMsgBoxAnswerer boxes({IDOK});
        pExport(&editor);
        ASSERT_EQ(boxes.Count(), 1) << boxes.Last().text;
        EXPECT_NE(boxes.Last().text.Find("kann nicht geschrieben werden"), -1) << boxes.Last().text;
        EXPECT_NE(boxes.Last().text.Find("fehlt/liste.csv"), -1);
    }
    EXPECT_NE(UserLog().find("Export der E/A-Kennungen..."), std::string::npos);
}

// An export onto what is no regular file (a FIFO nobody reads would take 64 KB and then wait for
// ever; a smaller list would go into the pipe and be lost) is refused with its reason before
// anything is written; onto a full disk it is told, never reported written.
TEST_F(MldrExportProject, APathThatIsNoFileOrAFullDiskIsTold)
{
    NTest::CUnfitPaths unfit(m_dir.path().toStdString(), "liste", ".csv");
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (void (*pExport)(IMldrUplParent*) : {&OnExportEAKennung, &OnExportEde})
        for (const NTest::SUnfitPath& p : unfit.Paths())
        {
            SCOPED_TRACE(p.what);
            NTest::CHangGuard guard("the export onto " + p.what);
            NTest::CFakeEditor editor;
            editor.m_strPath = p.path.c_str();
            NTest::CMsgBoxAnswerer boxes({IDOK});
            pExport(&editor);
            ASSERT_EQ(boxes.Count(), 1) << boxes.Last().text;
            EXPECT_EQ(boxes.Last().text, NPlat::FileFaultText(p.path.c_str(), p.fault, true));
            EXPECT_EQ(NPlat::CheckRegularFile(p.path.c_str()), p.fault) << "left as it was";
        }
    const std::string full = InDir("voll.csv");
    NTest::CFakeEditor editor;
    editor.m_strPath = full.c_str();
    NTest::CMsgBoxAnswerer boxes({IDOK});
    {
        NTest::CFileSizeLimit limit(100);
        OnExportEAKennung(&editor);
    }
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, NPlat::FileFaultText(full.c_str(), NPlat::EFileFault::eFull, true));
}

// A listing far longer than what it gathers before writing: every line once, in order, in
// code page 1252; into a missing folder it reports the failure at the end.
TEST_F(MldrExport, LongListingIsWrittenWholeAndAFailureReported)
{
    std::string expected;
    NZntrArea::CListing listing("x");
    listing.SetPath(InDir("lang.txt").c_str());
    listing.Clear();
    for (int i = 0; i < 5000; ++i)
    {
        const std::string line = "Zeile " + std::to_string(i) + " Klappe Süd \"a\r\nb\";" + std::string(i % 40, 'x');
        listing.Record(line);
        expected += line + "\r\n";
    }
    ASSERT_GT(expected.size(), 200000u);
    EXPECT_TRUE(listing.Write());
    EXPECT_EQ(FileBytes(InDir("lang.txt")), NPlat::Utf8ToCp1252(expected));

    NZntrArea::CListing missing("x");
    missing.SetPath(InDir("fehlt/lang.txt").c_str());
    missing.Clear();
    for (int i = 0; i < 5000; ++i)
        missing.Line(CString("Zeile mit Ü und etwas Text, die den Puffer füllt"));
    EXPECT_FALSE(missing.Write());
}

} // namespace
