// One serial number text through every place that reads or compares a serial: typed into the
// module editor, read by the identifier import, reported in a scan line and in a change line,
// typed into a display channel, and written into the identifier table for the unit. The project
// keeps a Tirl as "0105" and another as "9999999": each place finds the same module for the same
// number, and refuses what the unit's seven places cannot carry, naming the range; a serial is
// never cut to another module's number.
#include "controls/grid_ctlg.h"
#include "editors/flap_assign.h"
#include "editors/mldr_import.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/zntr_tables.h"
#include "link/wchn_mngr.h"
#include "logic/vrkn_io_services.h"
#include "platform/base/codec.h"
#include "project/vrkn_services.h"
#include "tests/editors/mldr_import_fixture.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/editors/ui/mldr_dlg_fixture.h"
#include "tests/link/inbt_fixture.h"
#include "tests/link/wchn_fixture.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <QFile>

#include <gmock/gmock.h>

#include <ostream>
#include <string>

namespace
{

using ::testing::HasSubstr;

struct SSnrCase
{
    const char* pszText;
    // The module the text names as a number (105, 9999999), 0 for a text no module can have.
    long nModule;
    // The unit writes it so: seven digits.
    bool bUnitWrites;
};

void PrintTo(const SSnrCase& c, std::ostream* os)
{
    *os << '"' << c.pszText << '"';
}

const char c_szRange[] = "Die Seriennummer muß eine ganze Zahl im Bereich 1 - 9999999 sein (nur Ziffern).";

class SnrPaths : public NTest::InbtTest, public ::testing::WithParamInterface<SSnrCase>
{
  protected:
    void SetUp() override
    {
        InbtTest::SetUp();
        m_pPrevCtlg = NMr::SetCtlgGrid(&m_ctlg);
        m_pPrevServices = NMldr::GetVrknServices();
        NMldr::SetVrknServices(&m_links);
        SetPropHooks(&m_hooks);
        m_prop.m_wchn.m_bLogFile = FALSE;
        m_prop.m_wchn.m_bLogPrn = FALSE;
        m_prop.m_wchn.m_bBlockUnusedEAs = FALSE;
        Module("Tirl", "0105", 1, "A", "Flur Nord");
        Module("Tirl", "9999999", 2, "B", "Flur Süd");
        Module("DISPQ", "0000300", 3, "C", "Treppe");
        Module("Kabo", "0000400", 4, "D", "Keller");
    }
    void TearDown() override
    {
        SetPropHooks(nullptr);
        NMldr::SetVrknServices(m_pPrevServices);
        NMr::SetCtlgGrid(m_pPrevCtlg);
        InbtTest::TearDown();
    }

    // A module with its rows named "<tag>.E1" and so on.
    void Module(const char* pszTyp, const char* pszSnr, WORD nBus, const char* pszTag, const char* pszOrt)
    {
        NMldr::CCard card = NTest::TypedCard(pszTyp, pszSnr, nBus);
        card.m_strOrt = pszOrt;
        for (NMldr::CCard::CIo& io : card.m_arrIo)
            io.m_strBez.Format("%s.%c%d", pszTag, io.m_cTyp, io.m_nNr);
        Make(card);
    }
    // The tag of the module the case names: "A" for 105, "B" for 9999999.
    static const char* Tag(const SSnrCase& c)
    {
        return c.nModule == 105 ? "A" : "B";
    }

    CGridCtlgAccess m_ctlg;
    NMr::ICtlgGrid* m_pPrevCtlg = nullptr;
    CVrknIoServices m_links;
    NMldr::IVrknServices* m_pPrevServices = nullptr;
    NTest::CPropHooksFake m_hooks;
    NTest::CMldrDlgHost m_rights;
};

TEST_P(SnrPaths, EveryPlaceFindsTheSameModuleOrRefusesNamingTheRange)
{
    const SSnrCase& c = GetParam();
    const std::string strText = c.pszText;

    // A change line at the module's bus position: the row, location and colour of that module's
    // input 1 (normally on, so level 1 is its normal state); a serial the unit does not write
    // names no module.
    {
        NTest::CRecWchnHost host;
        CWchnMngr wchn;
        wchn.SetHost(&host);
        const std::string strLine = "SN " + strText + (c.nModule == 9999999 ? ": E002.01=1" : ": E001.01=1");
        wchn.OnLine(strLine.c_str(), 2);
        ASSERT_EQ(host.m_rows.size(), 1u);
        const CWchnRow& row = host.m_rows[0];
        if (c.bUnitWrites && c.nModule != 0)
        {
            EXPECT_EQ(row.sMeldung.Str(), std::string(Tag(c)) + ".E1");
            EXPECT_EQ(row.sOrt.Str(), c.nModule == 105 ? "Flur Nord" : "Flur Süd");
            EXPECT_EQ(row.crText, RGB(0, 0, 0));
        }
        else
        {
            EXPECT_EQ(row.sMeldung.Str(), strLine);
            EXPECT_EQ(row.sOrt.Str(), "");
        }
        EXPECT_EQ(row.sIntCode.Str(), strLine);
    }

    // The module editor: the Kabo given the serial. A number another module has is refused
    // naming that module; one no module can have, naming the range. Nothing is stored.
    {
        const std::string before = Stored();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        CMldrDlg dlg(nullptr, &m_rights);
        NTest::RunModal(dlg, [&](QWidget* w) {
            const int nRow = NTest::FindRow(dlg.m_mldrGrid, CMldrDlg::COL_SNR, "0000400");
            ASSERT_GT(nRow, 0);
            NTest::TypeIntoCell(dlg.m_mldrGrid, nRow, 1, QString::fromStdString(strText));
            if (c.nModule != 0)
            {
                NTest::ClickButton(w, CMldrDlg::IDC_SAVE);
                ASSERT_EQ(boxes.Count(), 1);
                EXPECT_THAT(boxes.Last().text.Str(),
                            HasSubstr(std::string("hat schon der Melder D") + (c.nModule == 105 ? "0105" : "9999999")));
                NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDCANCEL); });
            }
            else
            {
                ASSERT_EQ(boxes.Count(), 1);
                EXPECT_EQ(boxes.Last().text.Str(), c_szRange);
                EXPECT_EQ(dlg.m_mldrGrid.GetCellTextById(nRow, CMldrDlg::COL_SNR), "0000400") << "the cell as before";
            }
            NTest::ClickButton(w, CMldrDlg::IDC_EXIT);
        });
        EXPECT_EQ(Stored(), before);
    }

    // The identifier import: a line of the text for input 1 renames the input of that module;
    // a text no module can have is named in the report of the lines not taken.
    {
        const QString strPath = m_logDir.filePath("import.csv");
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(NPlat::Utf8ToCp1252(std::string(NTest::c_szImportHeader) + "\r\n1;D" + strText +
                                       ";Importiert;;E;01;Ja;0;0;;3;1;0;7;1;;;;Tirl;\r\n")
                       .c_str());
        file.close();
        NTest::CMsgBoxAnswerer boxes;
        boxes.AnswerAlways(IDOK);
        NMldrImport::CImport import;
        ASSERT_TRUE(import.Start(strPath.toUtf8().constData()));
        NMldrImport::TChoices choices;
        choices.bIoName = TRUE;
        while (import.GetPhase() == NMldrImport::ePhaseImport)
            import.Step(choices);
        import.Close();
        std::string texts;
        for (const auto& box : boxes.Boxes())
            texts += box.text.Str() + "\n";
        if (c.nModule != 0)
        {
            EXPECT_EQ(Rows("SELECT Bez FROM MelderEA WHERE Bez = 'Importiert' OR Bez LIKE '_.E1' ORDER BY Bez"),
                      std::string(c.nModule == 105 ? "B.E1" : "A.E1") + ";C.E1;D.E1;Importiert;")
                << texts;
            EXPECT_EQ(Rows("SELECT s.MelderSNr FROM MelderEA e JOIN MelderS s ON e.MelderSnr = s.MelderSNr WHERE "
                           "e.Bez = 'Importiert'"),
                      std::string(c.nModule == 105 ? "0105" : "9999999") + ";");
        }
        else
        {
            EXPECT_THAT(texts, HasSubstr("die Seriennummer \"D" + strText + "\" ist ungültig (1 - 9999999)"));
            EXPECT_EQ(Rows("SELECT COUNT(*) FROM MelderEA WHERE Bez = 'Importiert'"), "0;");
        }
    }

    // A display channel typed with the text: stored as the module's number at its bus position,
    // or refused.
    {
        NFlap::CFlapAssign assign("0000300", 3);
        assign.ReadChannel(0, NFlap::EntryText(strText.c_str(), "Tirl", 1));
        if (c.nModule != 0)
        {
            EXPECT_EQ(assign.FirstBadChannel(), -1);
            CString strError;
            ASSERT_TRUE(assign.Store(strError)) << strError.Str();
            EXPECT_EQ(
                Rows("SELECT MelderSnr,MelderBusNr,MelderEAID,Active FROM DISPQ_Zuordnung WHERE DISPQ_Channel = 1"),
                c.nModule == 105 ? "0000105,1,1,1;" : "9999999,2,1,1;");
        }
        else
            EXPECT_EQ(assign.FirstBadChannel(), 0);
    }

    // The identifier table: a row stored under the text (as an older file may hold it) carries
    // the module's number in its three serial bytes, or 0 for none. A row's serial holds eight
    // characters: no file holds a longer one.
    if (strText.size() <= 8)
    {
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,EABenutzt) VALUES (999,?,'E','Alt.E1',1,-1)",
             {CString(strText.c_str())});
        OnMldrUplEAKennung(nullptr);
        const std::size_t nLen = m_pZntr->GetPendIoIds();
        ASSERT_GE(nLen, 17u);
        const BYTE* pLast = m_pZntr->GetTransferBuf().data() + nLen - 17; // the last record: "Alt.E1"
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(pLast + 8), 6), "Alt.E1");
        EXPECT_EQ((long{pLast[0]} << 16) | (long{pLast[1]} << 8) | long{pLast[2]}, c.nModule);
    }

    // A scan line with the text at bus position 1: the module there, the one at 2 reported at
    // 1, or a line not taken, named in the log, and commissioning stopped.
    m_sim.ScriptAnswer("scan a", {"001: " + strText + ".    TIRL", "Es wurden 1 Module gefunden"});
    Start();
    ASSERT_TRUE(StepUntil([&] {
        return m_pInbt->GetStep() == CInbtMngr::eStepWaitUser || m_pInbt->GetStep() == 28 ||
               m_pInbt->GetResult() == CInbtMngr::eResFailed;
    })) << LogText();
    std::vector<std::string> checked;
    for (const CInbtMngr::CChkRec& chk : m_rec.m_checked)
        checked.push_back(std::to_string(chk.nBus) + " " + CInbtMngr::GetChkText(chk.nResult).Str());
    if (c.bUnitWrites && c.nModule != 0)
    {
        ASSERT_EQ(m_rec.m_found.size(), 1u);
        EXPECT_EQ(m_rec.m_found[0].sSerial.Str(), strText);
        // The Tirl kept as "9999999" stands at 2, beyond the scan: found at another position.
        EXPECT_THAT(checked, ::testing::ElementsAre(c.nModule == 105 ? "1 OK" : "1 falsche Bus-Nr."));
    }
    else
    {
        EXPECT_TRUE(m_rec.m_found.empty());
        EXPECT_EQ(m_pInbt->GetResult(), CInbtMngr::eResFailed);
        EXPECT_THAT(LogText(), HasSubstr("Ungültige Meldung der Bussuche (Seriennummer nicht 7 Ziffern im Bereich 1 - "
                                         "9999999): 001: " +
                                         strText + ".    TIRL"));
    }
}

const SSnrCase c_snrCases[] = {
    {"105", 105, false},        {"0000105", 105, true}, {"0", 0, false},
    {"9999999", 9999999, true}, {"10000000", 0, false}, {"00000000105", 105, false},
};

INSTANTIATE_TEST_SUITE_P(Texts, SnrPaths, ::testing::ValuesIn(c_snrCases),
                         [](const ::testing::TestParamInfo<SSnrCase>& info) {
                             return "S" + std::string(info.param.pszText);
                         });

} // namespace
