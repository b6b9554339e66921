// The import's project: two modules, a marker and a link over their identifiers, with helpers
// that write import files (as bytes, as an edited export, or through Python's csv module), run
// an import to its end and read every field of the project back.
#pragma once

#include "editors/mldr_export.h"
#include "editors/mldr_import.h"
#include "logic/vrkn_io_services.h"
#include "project/vrkn_services.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/editors/zntr_db.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace NTest
{

inline constexpr char c_szImportHeader[] =
    "MelderID;S/N;E/A-Kennung;Wartungsnamen;E/A-Typ;E/A-Nr;benutzt;Sollwert;Istwert;BACnetObjectname;ObjectType;"
    "Instance;AlarmValue;EventEnable;BusPosition;Einbauort;Gruppe;BACnetDescription;Meldertype;Gerätetyp";

inline NMldrImport::TChoices AllImportChoices()
{
    NMldrImport::TChoices choices;
    choices.bIoName = choices.bIoName2 = choices.bMarker = choices.bLocation = choices.bDescription = TRUE;
    return choices;
}

// Rows of fields as a spreadsheet holds them.
using TCsvRows = std::vector<std::vector<std::string>>;

class CMldrImportDb : public CZntrDb
{
  protected:
    void SetUp() override
    {
        CZntrDb::SetUp();
        SetPropHooks(&m_hooks);
        NMldr::SetVrknServices(&m_links);
        AddModule(1, "0000020", "Tirl", 2);
        AddModule(2, "0000010", "Kabo", 1);
        Exec("UPDATE MelderS SET MelderOrt = 'Flur', MelderGruppe = 'G1'");
        AddRow(11, "0000020", "E", "Klappe Süd", 1);
        AddRow(12, "0000020", "A", "Motor Süd", 2);
        AddRow(21, "0000010", "E", "Taster", 1);
        AddRow(22, "0000010", "A", "Hupe", 1);
        AddRow(31, "", "M", "Merker 1", 1);
        Exec("UPDATE MelderEA SET BACobjectName = 'Obj ' || Bez, BACobjectDesc = 'Beschr ' || Bez, "
             "EANutz = 'Wart ' || Bez");
        // Link 1: "Hupe" = "Klappe Süd" AND "Taster", its name item has the text "Taster".
        Exec("INSERT INTO vkF_Vrkn (vk_Id,vk_Kn) VALUES (1,'Taster')");
        Exec("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (1,'Hupe',0)");
        AddSymbol(1, 1, 13, "Taster");
        AddSymbol(1, 2, 5, "KLAPPE SÜD");
        AddSymbol(1, 3, 7, "");
        AddSymbol(1, 4, 5, "Taster");
        m_strList = InDir("liste.csv");
        m_strData = InDir("daten.csv");
    }
    void TearDown() override
    {
        NMldr::SetVrknServices(nullptr);
        SetPropHooks(nullptr);
        CZntrDb::TearDown();
    }

    void AddSymbol(int nLink, int nIx, int nKind, const char* pszValue)
    {
        Exec("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (?,?,?,?,0)",
             {COleVariant(LONG(nLink)), COleVariant(LONG(nIx)), COleVariant(LONG(nKind)), pszValue});
    }

    // Writes the bytes as a file in the test's folder; its path.
    std::string WriteFile(const std::string& strName, const std::string& bytes)
    {
        const std::string strPath = InDir(strName);
        QFile f(QString::fromStdString(strPath));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        return strPath;
    }
    // The export as UTF-8 text with "from" replaced by "to" in each pair.
    std::string EditedList(const std::vector<std::pair<std::string, std::string>>& edits)
    {
        EXPECT_TRUE(WriteEAKennungFile(m_strList.c_str()));
        std::string text = NPlat::Cp1252ToUtf8(FileBytes(m_strList));
        for (const auto& [from, to] : edits)
        {
            const std::size_t n = text.find(from);
            EXPECT_NE(n, std::string::npos) << from;
            if (n != std::string::npos)
                text.replace(n, from.size(), to);
        }
        return text;
    }
    // Runs an import of the file to its end; false when it did not start.
    bool Import(const std::string& strPath, const NMldrImport::TChoices& choices = AllImportChoices())
    {
        if (!m_import.Start(strPath.c_str()))
            return false;
        for (int n = 0; n < 100000 && m_import.GetPhase() == NMldrImport::ePhaseImport; ++n)
            m_import.Step(choices);
        EXPECT_EQ(m_import.GetPhase(), NMldrImport::ePhaseDone);
        m_import.Close();
        return true;
    }
    static std::string Cp1252(const std::string& text)
    {
        return NPlat::Utf8ToCp1252(text);
    }

    // A file that Python's csv module writes: each row in its encoding (the last one given for
    // the rows after it; "utf-8-sig" puts the mark before the first row only); quoting
    // "minimal" quotes only texts that need it, "all" every field.
    struct TCsvFile
    {
        std::string strPath;
        TCsvRows rows;
        std::string strDelimiter = ";";
        std::string strQuoting = "minimal";
        std::vector<std::string> encodings = {"cp1252"};
    };
    // Writes the files with one run of python3.
    void WritePythonCsv(const std::vector<TCsvFile>& files)
    {
        const QString python = QStandardPaths::findExecutable("python3");
        ASSERT_FALSE(python.isEmpty()) << "python3 writes the files of this test";
        QJsonArray list;
        for (const TCsvFile& file : files)
        {
            QJsonArray rows;
            for (const std::vector<std::string>& row : file.rows)
            {
                QJsonArray fields;
                for (const std::string& field : row)
                    fields.append(QString::fromStdString(field));
                rows.append(fields);
            }
            QJsonArray codes;
            for (const std::string& strCode : file.encodings)
                codes.append(QString::fromStdString(strCode));
            list.append(QJsonObject{{"rows", rows},
                                    {"encodings", codes},
                                    {"delimiter", QString::fromStdString(file.strDelimiter)},
                                    {"quoting", QString::fromStdString(file.strQuoting)},
                                    {"path", QString::fromStdString(file.strPath)}});
        }
        WriteFile("rows.json", QJsonDocument(list).toJson().toStdString());
        QProcess process;
        process.start(python, {"-c",
                               "import csv, io, json, sys\n"
                               "for a in json.load(open(sys.argv[1], encoding='utf-8')):\n"
                               "    quoting = {'minimal': csv.QUOTE_MINIMAL, 'all': csv.QUOTE_ALL}[a['quoting']]\n"
                               "    with open(a['path'], 'wb') as f:\n"
                               "        for i, row in enumerate(a['rows']):\n"
                               "            text = io.StringIO(newline='')\n"
                               "            csv.writer(text, delimiter=a['delimiter'], quoting=quoting).writerow(row)\n"
                               "            code = a['encodings'][min(i, len(a['encodings']) - 1)]\n"
                               "            if i > 0 and code == 'utf-8-sig':\n"
                               "                code = 'utf-8'\n"
                               "            f.write(text.getvalue().encode(code))\n",
                               QString::fromStdString(InDir("rows.json"))});
        ASSERT_TRUE(process.waitForFinished(60000));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }

    // Every field of the modules, inputs, outputs, markers and links, keyed "table key column"
    // with the record id as the key (the link items: link id/index).
    std::map<std::string, std::string> ProjectFields(CDaoDatabase* pDb = nullptr)
    {
        const struct
        {
            const char* pszTable;
            const char* pszSql;
        } tables[] = {
            {"MelderS", "SELECT MelderID AS k,* FROM MelderS"},
            {"MelderEA", "SELECT MelderEAID AS k,* FROM MelderEA"},
            {"vkF_Vrkn", "SELECT vk_Id AS k,* FROM vkF_Vrkn"},
            {"vkoF_VrknAusg", "SELECT vko_VkId || '/' || rowid AS k,* FROM vkoF_VrknAusg"},
            {"vksF_VrknStack", "SELECT vks_VkId || '/' || vks_Ix AS k,* FROM vksF_VrknStack"},
        };
        std::map<std::string, std::string> fields;
        for (const auto& table : tables)
        {
            CDaoRecordset rs(pDb ? pDb : &Db());
            rs.Open(dbOpenSnapshot, table.pszSql);
            for (; !rs.IsEOF(); rs.MoveNext())
                for (short i = 1; i < rs.GetFieldCount(); ++i)
                    fields[std::string(table.pszTable) + " " + rs.GetFieldValue(0).ToText().Str() + " " +
                           rs.GetFieldName(i).Str()] = rs.GetFieldValue(i).ToText().Str();
        }
        return fields;
    }

    NTest::CPropHooksFake m_hooks;
    CVrknIoServices m_links;
    NMldrImport::CImport m_import;
    std::string m_strList;
    std::string m_strData;
};

} // namespace NTest
