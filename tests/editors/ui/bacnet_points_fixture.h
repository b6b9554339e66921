// The BACnet objects of a project of two Tirl modules (KA at bus 1, KB at bus 2) commissioned
// against the simulated central unit, and what each view publishes of them: the object list the
// dialog shows, the tables the unit took (objects, descriptions), the EDE file as Python's csv
// module reads it. Shared by the tests of the points, of the append and of the descriptions.
#pragma once

#include "controls/grid_ctlg.h"
#include "editors/bacnet_mngr.h"
#include "editors/mldr_export.h"
#include "editors/mldr_import.h"
#include "editors/mrkr_mngr.h"
#include "editors/ui/bacnet_dlg.h"
#include "editors/zntr_editors.h"
#include "link/ui/inbt_dlg.h"
#include "platform/base/codec.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/editors/ui/inbt_links_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gmock/gmock.h>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace NTest
{

// One object as a view publishes it: "BI_4 D0000102.E1 KB.E1" (type and instance, the module
// and the point, the identifier); "?" for a module or point the view names no row for.
using TPoints = std::vector<std::string>;

inline std::string Joined(const TPoints& points)
{
    std::string text;
    for (const std::string& p : points)
        text += p + "\n";
    return text;
}

// The instances published twice: "BI_4 BI_4" for a list that has BI_4 twice.
inline std::string Twice(const TPoints& points)
{
    std::map<std::string, int> count;
    std::string text;
    for (const std::string& p : points)
        if (++count[p.substr(0, p.find(' '))] == 2)
            text += p.substr(0, p.find(' ')) + " ";
    return text;
}

class BACnetPoints : public NTest::InbtUpload
{
  public:
    void SetUp() override
    {
        InbtUpload::SetUp();
        // The connection information reads the version again: the tables follow a success.
        m_sim.SetVersion("5.0.32");
        m_pZntr->SetFwBacnetList(1);
        SetZntrEditors(&m_editors);
        m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
        SetPropHooks(&m_hooks);
        m_nKA = Tirl("KA", "0000101", 1);
        m_nKB = Tirl("KB", "0000102", 2);
        m_sim.SetModule(1, 101, "TIRL");
        m_sim.SetModule(2, 102, "TIRL");
        ASSERT_NO_FATAL_FAILURE(Commission(true));
        ASSERT_EQ(Reference(), (TPoints{"BI_1 D0000101.E1 KA.E1", "BI_2 D0000101.E2 KA.E2", "BI_3 D0000101.E3 KA.E3",
                                        "BI_4 D0000102.E1 KB.E1", "BI_5 D0000102.E2 KB.E2", "BI_6 D0000102.E3 KB.E3",
                                        "BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2"}));
        ASSERT_EQ(LastTable(), Reference());
    }
    void TearDown() override
    {
        SetPropHooks(nullptr);
        NMr::SetCtlgGrid(m_pPrevCtlg);
        delete g_pBACnetMngr;
        g_pBACnetMngr = nullptr;
        SetZntrEditors(nullptr);
        InbtUpload::TearDown();
    }

    // A Tirl with its rows named "<name>.E1" and so on, stored as the module editor stores it.
    LONG Tirl(const char* pszName, const char* pszSnr, WORD nBus)
    {
        NMldr::CCard card = NTest::TypedCard("Tirl", pszSnr, nBus);
        Name(card, pszName);
        return Make(card);
    }
    static void Name(NMldr::CCard& card, const char* pszName)
    {
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            if (io.m_strBez.IsEmpty() || io.m_strBez.Find('-') >= 0)
                io.m_strBez.Format("%s.%c%d", pszName, io.m_cTyp, static_cast<int>(io.m_nNr));
    }
    // The module editor's store of the module after edit.
    void Store(LONG nId, const std::function<void(NMldr::CCard&)>& edit)
    {
        NMldr::CCard card = Load(nId);
        edit(card);
        ASSERT_TRUE(Mngr().OnModifyCard(&card));
        Mngr().OnCloseCard();
    }
    void StoreBus(LONG nId, WORD nBus)
    {
        Store(nId, [nBus](NMldr::CCard& card) { card.m_nBus = nBus; });
    }

    std::string InDir(const char* pszName) const
    {
        return m_dir.filePath(pszName).toStdString();
    }
    static std::string FileBytes(const std::string& strPath)
    {
        QFile f(QString::fromStdString(strPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }

    // --- the changes ---
    void SwapThroughTheEditor()
    {
        StoreBus(m_nKA, 0);
        StoreBus(m_nKB, 1);
        StoreBus(m_nKA, 2);
        m_sim.SetModule(1, 102, "TIRL");
        m_sim.SetModule(2, 101, "TIRL");
    }
    void SwapOnTheBus()
    {
        m_sim.SetModule(1, 102, "TIRL");
        m_sim.SetModule(2, 101, "TIRL");
    }
    void MoveToAFreePosition()
    {
        StoreBus(m_nKB, 5);
        m_sim.RemoveModule(2);
        m_sim.SetModule(5, 102, "TIRL");
    }
    void DeleteAndPutAnotherInItsPlace()
    {
        Mngr().OnCloseCard();
        ASSERT_TRUE(Mngr().OnTakeCard(m_nKB));
        ASSERT_TRUE(Mngr().OnDeleteCard());
        Tirl("KC", "0000103", 2);
        m_sim.SetModule(2, 103, "TIRL");
    }
    // KB replaced on the bus by a module of its type: commissioning gives KB's rows the new serial.
    void ReplaceOnTheBus()
    {
        m_sim.SetModule(2, 103, "TIRL");
    }
    void ChangeTheType()
    {
        Store(m_nKB, [](NMldr::CCard& card) {
            NMldr::CMngr::ChangeType(card, "Tirlo");
            Name(card, "KB");
        });
        m_sim.SetModule(2, 102, "TIRLO");
    }
    // KB off the bus, KC put at bus 3 and the list built anew (1:1: KC takes KB's instances;
    // appended: KC gets those after KB's), then KB back at bus 2.
    void OffTheBusWhileKCCame(bool b1to1, const char* pszKC)
    {
        StoreBus(m_nKB, 0);
        m_sim.RemoveModule(2);
        Tirl("KC", "0000103", 3);
        m_sim.SetModule(3, 103, "TIRL");
        ASSERT_NO_FATAL_FAILURE(Commission(b1to1));
        ASSERT_THAT(Reference(), ::testing::Contains(pszKC));
        StoreBus(m_nKB, 2);
        m_sim.SetModule(2, 102, "TIRL");
    }
    void OffTheBusWhileAnotherTookItsInstances()
    {
        OffTheBusWhileKCCame(true, "BI_4 D0000103.E1 KC.E1");
    }
    void OffTheBusAndBackAppendsOnly()
    {
        OffTheBusWhileKCCame(false, "BI_7 D0000103.E1 KC.E1");
    }
    // The same, KB found gone and found back by commissioning, KC found new at bus 3.
    void OffTheBusAndBackThroughCommissioning()
    {
        m_sim.RemoveModule(2);
        m_sim.SetModule(3, 103, "TIRL");
        ASSERT_NO_FATAL_FAILURE(Commission(true));
        ASSERT_EQ(Rows("SELECT MelderBus FROM MelderS WHERE MelderSNr = '0000102'"), "0;");
        m_sim.SetModule(2, 102, "TIRL");
    }
    // Identifiers swapped between the two modules and another renamed, through the import.
    void RenameThroughTheImport()
    {
        NMldrImport::TChoices choices;
        choices.bIoName = TRUE;
        ASSERT_NO_FATAL_FAILURE(ImportEdited(
            [](std::string& text) {
                for (const auto& [from, to] :
                     std::vector<std::pair<std::string, std::string>>{{";D0000101;KA.E1;", ";D0000101;KB.E1;"},
                                                                      {";D0000102;KB.E1;", ";D0000102;KA.E1;"},
                                                                      {";D0000102;KB.A2;", ";D0000102;Abluft Süd;"}})
                {
                    const std::size_t n = text.find(from);
                    ASSERT_NE(n, std::string::npos) << from << "\n" << text;
                    text.replace(n, from.size(), to);
                }
            },
            choices));
        ASSERT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Nr = 1 AND Typ = 'E' ORDER BY MelderEAID"), "KB.E1;KA.E1;");
    }
    // The identifier import of the list the module editor exports, edited (as UTF-8) before, with
    // the choices.
    void ImportEdited(const std::function<void(std::string&)>& edit, const NMldrImport::TChoices& choices)
    {
        const std::string strList = InDir("liste.csv");
        ASSERT_TRUE(WriteEAKennungFile(strList.c_str()));
        std::string text = NPlat::Cp1252ToUtf8(FileBytes(strList));
        ASSERT_NO_FATAL_FAILURE(edit(text));
        const std::string strPath = InDir("import.csv");
        QFile f(QString::fromStdString(strPath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string bytes = NPlat::Utf8ToCp1252(text);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        NMldrImport::CImport import;
        ASSERT_TRUE(import.Start(strPath.c_str()));
        for (int n = 0; n < 1000 && import.GetPhase() == NMldrImport::ePhaseImport; ++n)
            import.Step(choices);
        ASSERT_EQ(import.GetPhase(), NMldrImport::ePhaseDone);
        import.Close();
    }

    // --- what each view publishes ---
    // A point as the project has it: the module at the bus position and its row.
    std::string PointAt(int nType, long nInst, int nBus, int nIoNr)
    {
        const char cKind = nType == CBACnetMngr::eBinaryInput ? 'E' : 'A';
        const std::string strRow =
            Rows("SELECT 'D' || s.MelderSNr || '.' || e.Typ || e.Nr || ' ' || e.Bez FROM MelderS s JOIN MelderEA e ON "
                 "e.MelderSnr = s.MelderSNr WHERE s.MelderBus = ? AND e.Typ = ? AND e.Nr = ?",
                 {COleVariant(LONG(nBus)), CString(cKind), COleVariant(LONG(nIoNr))});
        return ObjectText(nType, nInst) + " " + (strRow.empty() ? "?" : strRow.substr(0, strRow.size() - 1));
    }
    // A point as the module on the bus that has a row of the identifier has it.
    std::string PointNamed(int nType, long nInst, const std::string& strName)
    {
        const std::string strRow =
            Rows("SELECT 'D' || s.MelderSNr || '.' || e.Typ || e.Nr FROM MelderS s JOIN MelderEA e ON "
                 "e.MelderSnr = s.MelderSNr WHERE s.MelderBus > 0 AND e.Bez = ?",
                 {CString(strName.c_str())});
        return ObjectText(nType, nInst) + " " + (strRow.empty() ? "?" : strRow.substr(0, strRow.size() - 1)) + " " +
               strName;
    }
    static std::string ObjectText(int nType, long nInst)
    {
        return (nType == CBACnetMngr::eBinaryInput ? "BI_" : "BO_") + std::to_string(nInst);
    }
    // Every input and output of the modules on the bus with the instance its row carries (the
    // display channels of a display module have none), in the views' order.
    TPoints Reference()
    {
        TPoints points;
        CDaoRecordset rs(g_pDbManager->GetDatabase());
        rs.Open(dbOpenSnapshot, "SELECT e.Typ,e.BACobjectID,s.MelderSNr,e.Nr,e.Bez FROM MelderS s JOIN MelderEA e ON "
                                "e.MelderSnr = s.MelderSNr WHERE s.MelderBus > 0 AND e.Typ IN ('E','A') AND "
                                "NOT (s.MelderTyp = 'DISPQ' AND e.Typ = 'E' AND e.Nr > 2)");
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            const std::string strTyp = rs.GetFieldValue(0).ToText().Str();
            points.push_back(ObjectText(strTyp == "E" ? 3 : 4, rs.GetFieldValue(1).ToLong()) + " D" +
                             rs.GetFieldValue(2).ToText().Str() + "." + strTyp +
                             std::to_string(rs.GetFieldValue(3).ToLong()) + " " + rs.GetFieldValue(4).ToText().Str());
        }
        return Sorted(points);
    }
    static TPoints Sorted(TPoints points)
    {
        std::sort(points.begin(), points.end(), [](const std::string& a, const std::string& b) {
            const auto key = [](const std::string& s) {
                const std::size_t n = s.find(' ');
                return std::make_pair(s.substr(0, 3), std::stol(s.substr(3, n - 3)));
            };
            return key(a) != key(b) ? key(a) < key(b) : a < b;
        });
        return points;
    }
    // A table as the unit took it: 5 bytes per object, the CRC behind them.
    TPoints TablePoints(const std::string& block)
    {
        TPoints points;
        const auto b = [&](std::size_t n) { return static_cast<unsigned>(static_cast<unsigned char>(block[n])); };
        for (std::size_t r = 0; block.size() >= 2 && r + 5 <= block.size() - 2; r += 5)
            points.push_back(
                PointAt(static_cast<int>(b(r + 2) & 0x1F), static_cast<long>(((b(r) & 0x0F) << 8) | b(r + 1)),
                        static_cast<int>(((b(r + 3) & 0x03) << 8) | b(r + 4)), static_cast<int>(b(r + 3) >> 2)));
        return Sorted(points);
    }
    // The objects whose alarm bit the BACnet table the unit took last sets: "BI_4 ".
    std::string AlarmsSent()
    {
        std::string block;
        for (std::size_t i = 0; i < m_sim.Blocks().size(); ++i)
            if (m_sim.BlockKinds()[i] == "bacnet")
                block = m_sim.Blocks()[i];
        const auto b = [&](std::size_t n) { return static_cast<unsigned>(static_cast<unsigned char>(block[n])); };
        std::string text;
        for (std::size_t r = 0; block.size() >= 2 && r + 5 <= block.size() - 2; r += 5)
            if ((b(r) & 0x10) != 0)
                text +=
                    ObjectText(static_cast<int>(b(r + 2) & 0x1F), static_cast<long>(((b(r) & 0x0F) << 8) | b(r + 1))) +
                    " ";
        return text;
    }
    // The BACnet table the unit took last.
    TPoints LastTable()
    {
        std::string last = "none";
        for (std::size_t i = 0; i < m_sim.Blocks().size(); ++i)
            if (m_sim.BlockKinds()[i] == "bacnet")
                last = m_sim.Blocks()[i];
        return last == "none" ? TPoints{"no table"} : TablePoints(last);
    }
    std::size_t Blocks(const char* pszKind) const
    {
        return static_cast<std::size_t>(
            std::count(m_sim.BlockKinds().begin(), m_sim.BlockKinds().end(), std::string(pszKind)));
    }
    std::size_t BacnetTables() const
    {
        return Blocks("bacnet");
    }
    // The description table the unit took last, as "identifier:description;" for each row of
    // "MelderEA" in record order.
    std::string DescriptionsSent()
    {
        std::string block;
        for (std::size_t i = 0; i < m_sim.Blocks().size(); ++i)
            if (m_sim.BlockKinds()[i] == "description")
                block = m_sim.Blocks()[i];
        CDaoRecordset rs(g_pDbManager->GetDatabase());
        rs.Open(dbOpenSnapshot, "SELECT Bez FROM MelderEA ORDER BY MelderEAID");
        std::string text;
        for (std::size_t n = 0; !rs.IsEOF() && n < block.size(); rs.MoveNext())
        {
            const std::size_t nLen = static_cast<unsigned char>(block[n]);
            text += rs.GetFieldValue(0).ToText().Str() + ":" + NPlat::Cp1252ToUtf8(block.substr(n + 1, nLen)) + ";";
            n += 1 + nLen + 3;
        }
        return text;
    }
    // The markers' BVs in the object list dialog's grid: "BV_7 Merker B".
    static TPoints GridValues(const CGrid& grid)
    {
        TPoints values;
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            const std::string strObject = grid.GetCellTextById(r, CBACnetMngr::eColObject).Str();
            if (strObject.rfind("BV_", 0) == 0 && std::stol(strObject.substr(3)) > 5)
                values.push_back(strObject + " " + grid.GetCellTextById(r, CBACnetMngr::eColName).Str());
        }
        return Sorted(values);
    }
    // The BI and BO rows of the object list dialog's grid.
    TPoints GridPoints(const CGrid& grid)
    {
        TPoints points;
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            const std::string strObject = grid.GetCellTextById(r, CBACnetMngr::eColObject).Str();
            if (strObject.rfind("BI_", 0) != 0 && strObject.rfind("BO_", 0) != 0)
                continue;
            points.push_back(PointNamed(strObject[1] == 'I' ? 3 : 4, std::stol(strObject.substr(3)),
                                        grid.GetCellTextById(r, CBACnetMngr::eColName).Str()));
        }
        return Sorted(points);
    }
    // The EDE file's inputs, outputs and binary values as Python's csv module reads them: type,
    // instance and object name.
    struct TEdeObject
    {
        int nType;
        long nInst;
        std::string strName;
        std::string strDescr;
    };
    std::vector<TEdeObject> EdeObjects()
    {
        const QString python = QStandardPaths::findExecutable("python3");
        EXPECT_FALSE(python.isEmpty()) << "python3 reads the EDE file";
        const std::string strPath = InDir("ede.csv");
        const std::string strOut = InDir("ede.txt");
        int nLeftOut = 0;
        EXPECT_TRUE(WriteEdeFile(strPath.c_str(), nLeftOut));
        QProcess process;
        process.start(python, {"-c",
                               "import csv,sys\n"
                               "rows=csv.reader(open(sys.argv[1],encoding='cp1252',newline=''),delimiter=';')\n"
                               "out=open(sys.argv[2],'w',encoding='utf-8',newline='')\n"
                               "for r in rows:\n"
                               "  if len(r)>5 and r[3] in ('3','4','5'):\n"
                               "    out.write(r[3]+'\\t'+r[4]+'\\t'+r[2]+'\\t'+r[5]+'\\n')\n",
                               QString::fromStdString(strPath), QString::fromStdString(strOut)});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        std::vector<TEdeObject> objects;
        const std::string text = FileBytes(strOut);
        for (std::size_t n = 0, e; (e = text.find('\n', n)) != std::string::npos; n = e + 1)
        {
            const std::string line = text.substr(n, e - n);
            const std::size_t a = line.find('\t');
            const std::size_t b = line.find('\t', a + 1);
            const std::size_t c = line.find('\t', b + 1);
            objects.push_back({std::stoi(line.substr(0, a)), std::stol(line.substr(a + 1, b - a - 1)),
                               line.substr(b + 1, c - b - 1), line.substr(c + 1)});
        }
        return objects;
    }
    // Its inputs and outputs.
    TPoints EdePoints()
    {
        TPoints points;
        for (const TEdeObject& obj : EdeObjects())
            if (obj.nType != CBACnetMngr::eBinaryValue)
                points.push_back(PointNamed(obj.nType, obj.nInst, obj.strName));
        return Sorted(points);
    }
    // Its markers' BVs.
    TPoints EdeValues()
    {
        TPoints values;
        for (const TEdeObject& obj : EdeObjects())
            if (obj.nType == CBACnetMngr::eBinaryValue && obj.nInst > 5)
                values.push_back("BV_" + std::to_string(obj.nInst) + " " + obj.strName);
        return Sorted(values);
    }
    // --- the descriptions each view gives: "BI_4 KB.E1: digital input ..." per BI, BO and
    // marker BV, sorted ---
    // The object list dialog's grid.
    static TPoints GridDescriptions(const CGrid& grid)
    {
        TPoints texts;
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            const std::string strObject = grid.GetCellTextById(r, CBACnetMngr::eColObject).Str();
            const bool bIo = strObject.rfind("BI_", 0) == 0 || strObject.rfind("BO_", 0) == 0;
            if (bIo || (strObject.rfind("BV_", 0) == 0 && std::stol(strObject.substr(3)) > 5))
                texts.push_back(strObject + " " + grid.GetCellTextById(r, CBACnetMngr::eColName).Str() + ": " +
                                grid.GetCellTextById(r, CBACnetMngr::eColDescr).Str());
        }
        return Sorted(texts);
    }
    // The EDE file.
    TPoints EdeDescriptions()
    {
        TPoints texts;
        for (const TEdeObject& obj : EdeObjects())
            if (obj.nType != CBACnetMngr::eBinaryValue || obj.nInst > 5)
                texts.push_back(std::string(obj.nType == 3   ? "BI_"
                                            : obj.nType == 4 ? "BO_"
                                                             : "BV_") +
                                std::to_string(obj.nInst) + " " + obj.strName + ": " + obj.strDescr);
        return Sorted(texts);
    }
    // The description table the unit took last, each record put to the object of its row: the BI
    // or BO of the instance an input or output of a module on the bus carries, the BV of a
    // marker's place. A record of text for a row of no object is "XX_0 <identifier>: <text>".
    TPoints UnitDescriptions()
    {
        std::string block;
        for (std::size_t i = 0; i < m_sim.Blocks().size(); ++i)
            if (m_sim.BlockKinds()[i] == "description")
                block = m_sim.Blocks()[i];
        CDaoRecordset rs(g_pDbManager->GetDatabase());
        rs.Open(dbOpenSnapshot, "SELECT e.Bez,e.Typ,e.BACobjectID,s.MelderBus FROM MelderEA e LEFT JOIN MelderS s ON "
                                "s.MelderSNr = e.MelderSnr ORDER BY e.MelderEAID");
        TPoints texts;
        int nMarker = 0;
        for (std::size_t n = 0; !rs.IsEOF() && n < block.size(); rs.MoveNext())
        {
            const std::size_t nLen = static_cast<unsigned char>(block[n]);
            const std::string strText = NPlat::Cp1252ToUtf8(block.substr(n + 1, nLen));
            n += 1 + nLen + 3;
            const std::string strTyp = rs.GetFieldValue(1).ToText().Str();
            std::string strObject = "XX_0";
            if (strTyp == "M")
                strObject = "BV_" + std::to_string(5 + ++nMarker);
            else if (rs.GetFieldValue(3).ToLong() > 0 && rs.GetFieldValue(2).ToLong() > 0)
                strObject = (strTyp == "E" ? "BI_" : "BO_") + std::to_string(rs.GetFieldValue(2).ToLong());
            if (strObject != "XX_0" || !strText.empty())
                texts.push_back(strObject + " " + rs.GetFieldValue(0).ToText().Str() + ": " + strText);
        }
        return Sorted(texts);
    }
    // The dialog opened and closed with Escape (which stores the default descriptions it made),
    // then the description table sent as the module editor sends it and the EDE file written:
    // the three give every object the same description, and these.
    void ExpectDescriptionsAgree(const TPoints& expected)
    {
        TPoints shown;
        {
            NTest::CMsgBoxAnswerer boxes;
            CBACnetDlg dlg;
            NTest::RunModal(dlg, [&](QWidget* w) {
                shown = GridDescriptions(dlg.m_grid);
                NTest::PressEscape(w);
            });
            EXPECT_EQ(boxes.Count(), 0);
        }
        const std::size_t nTables = Blocks("description");
        m_editors.OnMldrUplDescription(nullptr);
        EXPECT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && Blocks("description") > nTables; }, 600))
            << m_sim.TranscriptText();
        const TPoints sorted = Sorted(expected);
        EXPECT_EQ(Joined(shown), Joined(sorted)) << "the dialog";
        EXPECT_EQ(Joined(UnitDescriptions()), Joined(sorted)) << "the unit";
        EXPECT_EQ(Joined(EdeDescriptions()), Joined(sorted)) << "the EDE file";
    }

    // The object list dialog opened: what it shows, then "Objektliste an Zentrale senden" (or,
    // with b1to1, first "Instanzen 1:1 zuordnen"); the boxes it showed. *pValues gets the
    // markers' BVs shown.
    std::string OpenListAndSend(TPoints& shown, bool b1to1 = false, TPoints* pValues = nullptr)
    {
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDYES);
        CBACnetDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            if (b1to1)
                NTest::ClickButton(w, CBACnetDlg::IDC_ASSIGN);
            shown = GridPoints(dlg.m_grid);
            if (pValues)
                *pValues = GridValues(dlg.m_grid);
            NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
            NTest::ClickButton(w, IDCANCEL);
        });
        // The unit takes the table queued.
        const std::size_t nTables = BacnetTables();
        if (m_pZntr->GetPendBacnet() != 0)
        {
            EXPECT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && BacnetTables() > nTables; }, 600))
                << m_sim.TranscriptText();
        }
        std::string text;
        for (const auto& box : boxes.Boxes())
            text += box.text.Str() + "\n";
        return text;
    }
    // Commissioning through its dialog as the unit's bus stands: a halt is confirmed with
    // "Durchführen", every box with OK; the BACnet list rebuilt 1:1 or appended to.
    void Commission(bool b1to1)
    {
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        CInbtDlg dlg;
        NTest::RunModal(dlg, [&](QWidget* w) {
            if (b1to1)
                NTest::ClickButton(w, CInbtDlg::IDC_BACNET_1TO1);
            NTest::ClickButton(w, CInbtDlg::IDC_START);
            const auto complete = [&] { return m_pInbt->GetResult() == CInbtDlg::ePhaseComplete; };
            ASSERT_TRUE(TickUntil(dlg, [&] { return complete() || m_pInbt->GetStep() == CInbtMngr::eStepWaitUser; }))
                << LogText();
            if (!complete())
            {
                NTest::ClickButton(w, CInbtDlg::IDC_EXECUTE);
                ASSERT_TRUE(TickUntil(dlg, complete)) << LogText();
            }
            m_strInbtLog = NTest::TextOf(w, CInbtDlg::IDC_LOG).toStdString();
            NTest::ClickButton(w, CInbtDlg::IDC_CLOSE);
        });
        m_strInbtBoxes.clear();
        for (const auto& box : boxes.Boxes())
            m_strInbtBoxes += box.text.Str() + "\n";
        ASSERT_NO_FATAL_FAILURE(Settle());
    }
    bool TickUntil(CInbtDlg& dlg, const std::function<bool()>& cond)
    {
        return InbtTest::TickUntil([&dlg] { dlg.Tick(); }, cond, 4000);
    }

    // After commissioning: the project gives no instance twice, and commissioning's table, the
    // EDE file, the list the dialog shows and the table it sends all publish its objects.
    void ExpectEveryViewAgrees()
    {
        const TPoints reference = Reference();
        EXPECT_EQ(Twice(reference), "") << Joined(reference);
        EXPECT_EQ(Joined(LastTable()), Joined(reference)) << "commissioning's table";
        EXPECT_EQ(Joined(EdePoints()), Joined(reference));
        TPoints shown;
        EXPECT_EQ(OpenListAndSend(shown), "");
        EXPECT_EQ(Joined(shown), Joined(reference));
        EXPECT_EQ(Joined(LastTable()), Joined(reference)) << "the dialog's table";
    }

    LONG m_nKA = 0;
    LONG m_nKB = 0;
    std::string m_strInbtLog;
    std::string m_strInbtBoxes;
    CZntrEditors m_editors;
    CGridCtlgAccess m_ctlg;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
    NTest::CPropHooksFake m_hooks;
};

} // namespace NTest
