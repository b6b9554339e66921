// The BACnet objects after the bus changes a project goes through, made through the module
// editor's store, the identifier import or commissioning, the list then built anew by
// commissioning (appending, or 1:1) or by the object list dialog's "Instanzen 1:1 zuordnen":
// the object list the dialog shows, the table it sends, the table commissioning sends (both as
// the simulated central unit takes them on a pseudo-terminal) and the EDE file as Python's csv
// module reads it agree object by object (type and instance, module, point, identifier), and
// no instance is published twice. A list that no longer fits its rows is not sent by the
// dialog, and the box says why.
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
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{

using ::testing::HasSubstr;

// One object as a view publishes it: "BI_4 D0000102.E1 KB.E1" (type and instance, the module
// and the point, the identifier); "?" for a module or point the view names no row for.
using TPoints = std::vector<std::string>;

std::string Joined(const TPoints& points)
{
    std::string text;
    for (const std::string& p : points)
        text += p + "\n";
    return text;
}

// The instances published twice: "BI_4 BI_4" for a list that has BI_4 twice.
std::string Twice(const TPoints& points)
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
        const std::string strList = InDir("liste.csv");
        ASSERT_TRUE(WriteEAKennungFile(strList.c_str()));
        std::string text = NPlat::Cp1252ToUtf8(FileBytes(strList));
        for (const auto& [from, to] :
             std::vector<std::pair<std::string, std::string>>{{";D0000101;KA.E1;", ";D0000101;KB.E1;"},
                                                              {";D0000102;KB.E1;", ";D0000102;KA.E1;"},
                                                              {";D0000102;KB.A2;", ";D0000102;Abluft Süd;"}})
        {
            const std::size_t n = text.find(from);
            ASSERT_NE(n, std::string::npos) << from << "\n" << text;
            text.replace(n, from.size(), to);
        }
        const std::string strPath = InDir("import.csv");
        QFile f(QString::fromStdString(strPath));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const std::string bytes = NPlat::Utf8ToCp1252(text);
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
        f.close();
        NMldrImport::CImport import;
        NMldrImport::TChoices choices;
        choices.bIoName = TRUE;
        ASSERT_TRUE(import.Start(strPath.c_str()));
        for (int n = 0; n < 1000 && import.GetPhase() == NMldrImport::ePhaseImport; ++n)
            import.Step(choices);
        ASSERT_EQ(import.GetPhase(), NMldrImport::ePhaseDone);
        import.Close();
        ASSERT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Nr = 1 AND Typ = 'E' ORDER BY MelderEAID"), "KB.E1;KA.E1;");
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
                               "  if len(r)>5 and r[3] in ('3','4','5'): out.write(r[3]+'|'+r[4]+'|'+r[2]+'\\n')\n",
                               QString::fromStdString(strPath), QString::fromStdString(strOut)});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        std::vector<TEdeObject> objects;
        const std::string text = FileBytes(strOut);
        for (std::size_t n = 0, e; (e = text.find('\n', n)) != std::string::npos; n = e + 1)
        {
            const std::string line = text.substr(n, e - n);
            const std::size_t a = line.find('|');
            const std::size_t b = line.find('|', a + 1);
            objects.push_back(
                {std::stoi(line.substr(0, a)), std::stol(line.substr(a + 1, b - a - 1)), line.substr(b + 1)});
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

struct SPointCase
{
    const char* pszWhat;
    void (BACnetPoints::*change)();
    // The list still fits its rows after the change: the dialog sends it.
    bool bFits;
    // The list built anew by the dialog's "Instanzen 1:1 zuordnen", else by commissioning
    // appending to it.
    bool bDialog1to1;
    // What the rebuild tells of rows given another instance ("" nothing).
    const char* pszGiven;
    // Every object afterwards.
    TPoints after;
};

void PrintTo(const SPointCase& c, std::ostream* os)
{
    *os << c.pszWhat;
}

class BACnetPointsAfter : public BACnetPoints, public ::testing::WithParamInterface<SPointCase>
{
};

TEST_P(BACnetPointsAfter, ListTablesAndEdeAgreeObjectByObject)
{
    const SPointCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE((this->*c.change)());

    // Before any rebuild: the dialog sends only a list that fits, and then sends what it shows
    // and what the EDE file names; the EDE file never names an instance twice.
    const TPoints ede = EdePoints();
    EXPECT_EQ(Twice(ede), "");
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    std::string boxes = OpenListAndSend(shown);
    if (c.bFits)
    {
        EXPECT_EQ(boxes, "");
        ASSERT_EQ(BacnetTables(), nTables + 1);
        EXPECT_EQ(Joined(shown), Joined(Reference()));
        EXPECT_EQ(Joined(LastTable()), Joined(Reference()));
        EXPECT_EQ(Joined(ede), Joined(Reference()));
    }
    else
    {
        EXPECT_THAT(boxes, HasSubstr("Die BACnet-Objektliste passt nicht mehr zu den Ein- und Ausgängen der Melder"));
        EXPECT_THAT(boxes, HasSubstr("Die Objektliste wurde nicht an die Zentrale gesendet."));
        EXPECT_EQ(BacnetTables(), nTables) << "nothing sent";
        // Every object the EDE file names is one the rows carry once.
        for (const std::string& p : ede)
            EXPECT_THAT(Reference(), ::testing::Contains(p));
    }

    // The list built anew, then every view after it.
    if (c.bDialog1to1)
    {
        boxes = OpenListAndSend(shown, true);
        EXPECT_EQ(boxes, "Möchten Sie wirklich die Standardzuordnung einstellen ?\r\n\n");
    }
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(m_strInbtBoxes.find("BACnet-Objektliste passt nicht"), std::string::npos) << m_strInbtBoxes;
    EXPECT_THAT(m_strInbtLog, HasSubstr("BACnet Objektlist erfolgreich übertragen"));
    if (*c.pszGiven)
    {
        EXPECT_THAT(m_strInbtBoxes, HasSubstr(c.pszGiven));
        EXPECT_THAT(m_strInbtLog, HasSubstr(c.pszGiven));
    }
    else
        EXPECT_EQ(m_strInbtBoxes.find("neue bekommen"), std::string::npos) << m_strInbtBoxes;

    const TPoints reference = Reference();
    EXPECT_EQ(Joined(reference), Joined(Sorted(c.after)));
    EXPECT_EQ(Twice(reference), "");
    EXPECT_EQ(Joined(LastTable()), Joined(reference)) << "commissioning's table";
    EXPECT_EQ(Joined(EdePoints()), Joined(reference));
    boxes = OpenListAndSend(shown);
    EXPECT_EQ(boxes, "");
    EXPECT_EQ(Joined(shown), Joined(reference));
    EXPECT_EQ(Joined(LastTable()), Joined(reference)) << "the dialog's table";
}

// The inputs of KA (serial 101) and KB (102) as the first rebuild numbered them.
const TPoints c_kaIn = {"BI_1 D0000101.E1 KA.E1", "BI_2 D0000101.E2 KA.E2", "BI_3 D0000101.E3 KA.E3"};
const TPoints c_kbIn = {"BI_4 D0000102.E1 KB.E1", "BI_5 D0000102.E2 KB.E2", "BI_6 D0000102.E3 KB.E3"};

TPoints Cat(std::initializer_list<TPoints> parts)
{
    TPoints all;
    for (const TPoints& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const SPointCase c_pointCases[] = {
    {"SwappedThroughTheEditor", &BACnetPoints::SwapThroughTheEditor, true, false, "",
     Cat({c_kaIn, c_kbIn, {"BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2"}})},
    {"SwappedOnTheBusFoundByCommissioning", &BACnetPoints::SwapOnTheBus, true, false, "",
     Cat({c_kaIn, c_kbIn, {"BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2"}})},
    {"MovedToAFreePosition", &BACnetPoints::MoveToAFreePosition, true, false, "",
     Cat({c_kaIn, c_kbIn, {"BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2"}})},
    {"DeletedAnotherPutInItsPlace", &BACnetPoints::DeleteAndPutAnotherInItsPlace, false, false, "",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 KC.E1", "BI_5 D0000103.E2 KC.E2", "BI_6 D0000103.E3 KC.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000103.A2 KC.A2"}})},
    {"DeletedAnotherPutInItsPlaceRebuiltInTheDialog", &BACnetPoints::DeleteAndPutAnotherInItsPlace, false, true, "",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 KC.E1", "BI_5 D0000103.E2 KC.E2", "BI_6 D0000103.E3 KC.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000103.A2 KC.A2"}})},
    {"AnotherType", &BACnetPoints::ChangeTheType, false, false, "",
     Cat({c_kaIn,
          c_kbIn,
          {"BI_7 D0000102.E4 KB.E4", "BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 KB.A2", "BO_3 D0000102.A1 KB.A1"}})},
    {"OffTheBusWhileAnotherTookItsInstances", &BACnetPoints::OffTheBusWhileAnotherTookItsInstances, false, false,
     "Eingang 01 \"KB.E1\" von Melder D0000102 auf Bus 2: BI_7 statt BI_4",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 KC.E1", "BI_5 D0000103.E2 KC.E2", "BI_6 D0000103.E3 KC.E3", "BI_7 D0000102.E1 KB.E1",
           "BI_8 D0000102.E2 KB.E2", "BI_9 D0000102.E3 KB.E3", "BO_1 D0000101.A2 KA.A2", "BO_2 D0000103.A2 KC.A2",
           "BO_3 D0000102.A2 KB.A2"}})},
    {"OffTheBusAndBackAppendsOnly", &BACnetPoints::OffTheBusAndBackAppendsOnly, false, false, "",
     Cat({c_kaIn,
          c_kbIn,
          {"BI_7 D0000103.E1 KC.E1", "BI_8 D0000103.E2 KC.E2", "BI_9 D0000103.E3 KC.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000102.A2 KB.A2", "BO_3 D0000103.A2 KC.A2"}})},
    // The project has KB off the bus until commissioning finds it back: the list fits till then.
    {"OffTheBusAndBackThroughCommissioning", &BACnetPoints::OffTheBusAndBackThroughCommissioning, true, false,
     "Ausgang 02 \"KB.A2\" von Melder D0000102 auf Bus 2: BO_3 statt BO_2",
     Cat({c_kaIn,
          {"BI_4 D0000103.E1 0000103-E1", "BI_5 D0000103.E2 0000103-E2", "BI_6 D0000103.E3 0000103-E3",
           "BI_7 D0000102.E1 KB.E1", "BI_8 D0000102.E2 KB.E2", "BI_9 D0000102.E3 KB.E3", "BO_1 D0000101.A2 KA.A2",
           "BO_2 D0000103.A2 0000103-A1", "BO_3 D0000102.A2 KB.A2"}})},
    {"IdentifiersSwappedByTheImport",
     &BACnetPoints::RenameThroughTheImport,
     true,
     false,
     "",
     {"BI_1 D0000101.E1 KB.E1", "BI_2 D0000101.E2 KA.E2", "BI_3 D0000101.E3 KA.E3", "BI_4 D0000102.E1 KA.E1",
      "BI_5 D0000102.E2 KB.E2", "BI_6 D0000102.E3 KB.E3", "BO_1 D0000101.A2 KA.A2", "BO_2 D0000102.A2 Abluft Süd"}},
};

INSTANTIATE_TEST_SUITE_P(Changes, BACnetPointsAfter, ::testing::ValuesIn(c_pointCases),
                         [](const ::testing::TestParamInfo<SPointCase>& info) { return info.param.pszWhat; });

// The markers as BVs, BV 5 + k for the k-th marker by record id, in the list the dialog shows
// and in the EDE file alike, each once: built by commissioning, after a marker is deleted
// through the marker editor's store (before the numbers are made dense), after they are made
// dense as sending the links does, with a marker added, and after commissioning again.
TEST_F(BACnetPoints, MarkerValuesFollowTheMarkers)
{
    CMrkrMngr markers;
    const auto make = [&markers](const char* pszName) {
        CMrkrCard card;
        card.m_strName = pszName;
        int nId = 0;
        EXPECT_TRUE(markers.OnMakeCard(&card, &nId));
        markers.OnCloseCard();
        return nId;
    };
    make("Merker A");
    const int nB = make("Merker B");
    make("Merker C");
    const auto agree = [this](const char* pszWhat, const std::string& values) {
        SCOPED_TRACE(pszWhat);
        TPoints shown;
        TPoints shownValues;
        EXPECT_EQ(OpenListAndSend(shown, false, &shownValues), "");
        EXPECT_EQ(Joined(shownValues), values);
        EXPECT_EQ(Joined(EdeValues()), values);
        EXPECT_EQ(Joined(shown), Joined(Reference()));
    };
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    agree("built", "BV_6 Merker A\nBV_7 Merker B\nBV_8 Merker C\n");

    ASSERT_TRUE(markers.OnTakeCard(nB));
    ASSERT_TRUE(markers.OnDeleteCard());
    markers.OnCloseCard();
    agree("B deleted", "BV_6 Merker A\nBV_7 Merker C\n");

    CMrkrMngr::RenumberMarkers();
    agree("renumbered", "BV_6 Merker A\nBV_7 Merker C\n");

    make("Merker D");
    agree("D added", "BV_6 Merker A\nBV_7 Merker C\nBV_8 Merker D\n");

    ASSERT_NO_FATAL_FAILURE(Commission(false));
    agree("commissioned", "BV_6 Merker A\nBV_7 Merker C\nBV_8 Merker D\n");
}

// The description table the module editor sends after an input was renamed in its store, before
// the object list was opened again: each row gets the description of its own object.
TEST_F(BACnetPoints, DescriptionTableAfterARenameInTheModuleEditor)
{
    Store(m_nKA, [](NMldr::CCard& card) {
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            if (io.m_strBez == "KA.E1")
                io.m_strBez = "Zuluft Nord";
    });
    const std::size_t nTables = Blocks("description");
    m_editors.OnMldrUplDescription(nullptr);
    ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && Blocks("description") > nTables; }, 600))
        << m_sim.TranscriptText();
    EXPECT_EQ(DescriptionsSent(), Rows("SELECT Bez || ':' || BACobjectDesc FROM MelderEA ORDER BY MelderEAID"));
    EXPECT_THAT(DescriptionsSent(), HasSubstr("Zuluft Nord:digital input QMB/Tirl 0000101-E1;"));
}

// The object list at 1280 x 800 after the bus positions were swapped, sorted by "Object name"
// descending with two clicks on its heading: the alarm value chosen for KB.E1 and the
// description typed for KA.E2 reach their own rows, and the table sent sets the alarm bit of
// KB.E1's instance alone.
TEST_F(BACnetPoints, SortedListAt1280x800EditsReachTheirOwnRows)
{
    ASSERT_NO_FATAL_FAILURE(SwapThroughTheEditor());
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE BACalarmVal <> 0"), "0;");
    NTest::CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDYES);
    CBACnetDlg dlg;
    QString strPicture;
    std::vector<std::string> names;
    NTest::RunModal(dlg, [&](QWidget* w) {
        w->resize(1280, 800);
        NTest::PumpFor(0);
        CGrid& grid = dlg.m_grid;
        int nNameCol = 0;
        int nAlarmCol = 0;
        int nDescrCol = 0;
        ASSERT_TRUE(grid.GetColumns().FindById(CBACnetMngr::eColName, nNameCol));
        ASSERT_TRUE(grid.GetColumns().FindById(CBACnetMngr::eColAlarm, nAlarmCol));
        ASSERT_TRUE(grid.GetColumns().FindById(CBACnetMngr::eColDescr, nDescrCol));
        for (int i = 0; i < 2; ++i)
            NTest::ClickCell(grid, 0, nNameCol);
        for (int r = 1; r < grid.GetRowCount(); ++r)
            names.push_back(grid.GetCellTextById(r, CBACnetMngr::eColName).Str());
        const int nKB = NTest::FindRow(grid, CBACnetMngr::eColName, "KB.E1");
        ASSERT_GT(nKB, 0);
        NTest::ChooseInCell(grid, nKB, nAlarmCol, "t");
        EXPECT_EQ(grid.GetCellTextById(nKB, CBACnetMngr::eColAlarm), "TRUE");
        const int nKA = NTest::FindRow(grid, CBACnetMngr::eColName, "KA.E2");
        ASSERT_GT(nKA, 0);
        NTest::TypeIntoCell(grid, nKA, nDescrCol, "Klappe Nord offen");
        grid.EnsureCellVisible(nKB, nNameCol);
        strPicture = NTest::SavePicture(w, "bacnet_sorted_1280x800");
        NTest::ClickButton(w, CBACnetDlg::IDC_SEND);
        NTest::ClickButton(w, IDCANCEL);
    });
    ASSERT_TRUE(StepUntil([&] { return m_pZntr->IsTrfAtRest() && BacnetTables() > 1; }, 600)) << m_sim.TranscriptText();
    EXPECT_FALSE(strPicture.isEmpty());
    // Descending by name: KB.E1 (BI_4) stands above KA.E1 (BI_1), which it follows in the list.
    const auto at = [&names](const char* pszName) { return std::find(names.begin(), names.end(), pszName); };
    EXPECT_LT(at("KB.E1"), at("KA.E1"));
    EXPECT_LT(at("KA.E2"), at("KA.E1"));
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE BACalarmVal <> 0 ORDER BY Bez"), "KB.E1;");
    EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE BACobjectDesc = 'Klappe Nord offen'"), "KA.E2;");
    EXPECT_EQ(AlarmsSent(), "BI_4 ");
    EXPECT_EQ(Joined(LastTable()), Joined(Reference()));
    EXPECT_EQ(boxes.Count(), 0);
}

// Three modules' bus positions turned round (KA to KB's, KB to KC's, KC to KA's) through the
// module editor's store, then the object list opened and sent: each instance goes out for the
// point its row carries, as the EDE file names it, none twice.
TEST_F(BACnetPoints, ChainOfThreeBusMovesSentFromTheDialog)
{
    const LONG nKC = Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    const TPoints before = Reference();
    ASSERT_THAT(before, ::testing::Contains("BI_7 D0000103.E1 KC.E1"));
    StoreBus(m_nKA, 0);
    StoreBus(nKC, 1);
    StoreBus(m_nKB, 3);
    StoreBus(m_nKA, 2);
    m_sim.SetModule(1, 103, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    m_sim.SetModule(3, 102, "TIRL");
    ASSERT_EQ(Joined(Reference()), Joined(before)) << "the rows keep their instances";
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    EXPECT_EQ(OpenListAndSend(shown), "");
    ASSERT_EQ(BacnetTables(), nTables + 1);
    EXPECT_EQ(Joined(shown), Joined(before));
    EXPECT_EQ(Joined(LastTable()), Joined(before));
    EXPECT_EQ(Joined(EdePoints()), Joined(before));
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(Joined(Reference()), Joined(before));
    EXPECT_EQ(Joined(LastTable()), Joined(before)) << "commissioning's table";
    EXPECT_EQ(Joined(EdePoints()), Joined(before));
}

// The module that held the highest instances deleted: the list the dialog would send names
// objects no row carries, so it is refused; a module added and appended by commissioning gets
// instances no other row holds, and every view agrees.
TEST_F(BACnetPoints, HighestInstancesDeletedThenAppended)
{
    Mngr().OnCloseCard();
    ASSERT_TRUE(Mngr().OnTakeCard(m_nKB));
    ASSERT_TRUE(Mngr().OnDeleteCard());
    Mngr().OnCloseCard();
    m_sim.RemoveModule(2);
    const TPoints onlyKA = Reference();
    EXPECT_EQ(Joined(EdePoints()), Joined(onlyKA));
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    const std::string boxes = OpenListAndSend(shown);
    EXPECT_THAT(boxes, HasSubstr("Die Objektliste wurde nicht an die Zentrale gesendet."));
    EXPECT_EQ(BacnetTables(), nTables);
    Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(Reference().size(), 8U);
    ExpectEveryViewAgrees();
}

// KB off the bus, the list rebuilt 1:1 (KB's rows keep BI 4 to 6 and BO 2, KA gets the first),
// KC added and appended: KC's instances come after KB's, KB comes back and nothing is twice.
TEST_F(BACnetPoints, AppendAfterARebuildWithAModuleOffTheBus)
{
    StoreBus(m_nKB, 0);
    m_sim.RemoveModule(2);
    ASSERT_NO_FATAL_FAILURE(Commission(true));
    Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    StoreBus(m_nKB, 2);
    m_sim.SetModule(2, 102, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_EQ(Reference().size(), 12U);
    ExpectEveryViewAgrees();
}

// A project file made before instances were given once: KB.E1 carries BI 1 as KA.E1 does. The
// dialog refuses to send and names both rows; the EDE file names neither; commissioning's append
// gives one of them a new instance, tells the user, and sends a table without twins.
TEST_F(BACnetPoints, InstanceTwiceInAnOldProjectFile)
{
    g_pDbManager->GetDatabase()->Execute("UPDATE MelderEA SET BACobjectID = 1 WHERE Bez = 'KB.E1'");
    ASSERT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE BACobjectID = 1 AND Typ = 'E'"), "2;");
    for (const std::string& p : EdePoints())
        EXPECT_EQ(p.find("E1 "), std::string::npos) << p;
    TPoints shown;
    const std::size_t nTables = BacnetTables();
    const std::string boxes = OpenListAndSend(shown);
    EXPECT_THAT(boxes, HasSubstr("Die BACnet-Objektliste passt nicht mehr zu den Ein- und Ausgängen der Melder"));
    EXPECT_THAT(boxes, HasSubstr("BI_1 tragen mehrere Ein-/Ausgänge"));
    EXPECT_THAT(boxes, HasSubstr("Die Objektliste wurde nicht an die Zentrale gesendet."));
    EXPECT_EQ(BacnetTables(), nTables) << "nothing sent";
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_THAT(m_strInbtBoxes, HasSubstr("statt BI_1")) << m_strInbtBoxes;
    ExpectEveryViewAgrees();
}

// The same turn of three modules made on the bus and found by commissioning, appending and 1:1.
TEST_F(BACnetPoints, ChainOfThreeBusMovesFoundByCommissioning)
{
    Tirl("KC", "0000103", 3);
    m_sim.SetModule(3, 103, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    const TPoints before = Reference();
    m_sim.SetModule(1, 103, "TIRL");
    m_sim.SetModule(2, 101, "TIRL");
    m_sim.SetModule(3, 102, "TIRL");
    for (bool b1to1 : {false, true})
    {
        SCOPED_TRACE(b1to1 ? "1:1" : "appended");
        ASSERT_NO_FATAL_FAILURE(Commission(b1to1));
        EXPECT_EQ(Rows("SELECT MelderSNr || '@' || MelderBus FROM MelderS ORDER BY MelderBus"),
                  "0000103@1;0000101@2;0000102@3;");
        const TPoints reference = Reference();
        if (!b1to1)
        {
            EXPECT_EQ(Joined(reference), Joined(before));
        }
        EXPECT_EQ(Reference().size(), 12U);
        ExpectEveryViewAgrees();
    }
}

// The same twin, the list naming KB.E1 for BI 1 and KB off the bus until commissioning finds it
// back: the row the list names keeps the instance, KA.E1 gets a new one and the user is told.
TEST_F(BACnetPoints, InstanceTwiceTheListNamingTheSecondRow)
{
    StoreBus(m_nKB, 0);
    m_sim.RemoveModule(2);
    g_pDbManager->GetDatabase()->Execute("UPDATE MelderEA SET BACobjectID = 1 WHERE Bez = 'KB.E1'");
    g_pDbManager->GetDatabase()->Execute(
        "UPDATE BACnet_Objekte SET bac_Name = 'KB.E1', bac_BusNr = 2 WHERE bac_Type = 3 AND bac_Inst = 1");
    m_sim.SetModule(2, 102, "TIRL");
    ASSERT_NO_FATAL_FAILURE(Commission(false));
    EXPECT_THAT(m_strInbtBoxes, HasSubstr("\"KA.E1\" von Melder D0000101 auf Bus 1: BI_")) << m_strInbtBoxes;
    const TPoints reference = Reference();
    EXPECT_THAT(reference, ::testing::Contains("BI_1 D0000102.E1 KB.E1"));
    EXPECT_EQ(Reference().size(), 8U);
    ExpectEveryViewAgrees();
}

} // namespace
