// The module editor in the running program: opened from the menu "&Melder" and logged while
// monitoring is off, a renamed identifier followed by the maintenance groups' links; and its
// transfer commands chosen from its
// own menu against the simulated central unit on a pseudo-terminal: the 3964R data-word map and
// the MODBUS register map as the unit receives them, the 1:1 numbering, the identifier table
// with the texts and serials typed into the editor.
#include "app/core/login.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "editors/ui/mldr_dlg.h"
#include "framework/dbmanager.h"
#include "link/wchn_mngr.h"
#include "link/zntr_mngr.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <string>
#include <vector>

using namespace NTest;

namespace
{

// Modules of the type "Tirl" at bus positions 1..n, serials "000000<n>".
void AddModules(int n)
{
    for (int nBus = 1; nBus <= n; ++nBus)
        MakeModule(nBus);
}

class TvxAppMldr : public CTvxAppTest
{
};

TEST_F(TvxAppMldr, MenuOpensTheEditorLoggedWithMonitoringOff)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PumpUntil([] { return TvxApp()->g_bWchnOn != FALSE; }, 3000));
    EXPECT_TRUE(MenuEnabled(ID_MLDR));
    QString caption;
    DriveNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        PressEscape(w);
    });
    Choose(ID_MLDR);
    PumpUntil([&] { return !caption.isEmpty(); }, 5000);
    PumpFor(50);
    EXPECT_EQ(caption, "Stammdaten der Melder");
    EXPECT_FALSE(UserInfoLog().contains("Melderstammdaten bearbeiten...")) << "not logged with monitoring on";

    Choose(ID_WCHN);
    ASSERT_FALSE(m_app->g_bWchnOn);
    caption.clear();
    DriveNextModal([&](QWidget* w) {
        caption = w->windowTitle();
        PressEscape(w);
    });
    Choose(ID_MLDR);
    PumpUntil([&] { return !caption.isEmpty(); }, 5000);
    PumpFor(50);
    EXPECT_TRUE(UserInfoLog().contains("Melderstammdaten bearbeiten..."));
}

// A damper's motor renamed in the module editor opened from the menu: the maintenance group's
// link that drives it and reads its end switch follows, as the logic links do.
TEST_F(TvxAppMldr, RenamedIdentifierIsFollowedByTheGroupLinks)
{
    CMsgBoxAnswerer first({IDOK});
    ASSERT_TRUE(Start());
    AddModules(1);
    CDaoDatabase* pDb = g_pDbManager->GetDatabase();
    pDb->Execute("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_StartDelay) VALUES (1,'Gruppe 1',0,0)");
    pDb->Execute("INSERT INTO wgvF_Vrkn (wgv_Id,wgv_Kn,wgv_Disabled,wgv_Order,wgv_Delay,wgv_MdType,wgv_MdId) VALUES "
                 "(1,'Auf',0,0,0,2,1)");
    pDb->Execute("INSERT INTO wgvoF_VrknAusg (wgvo_VkId,wgvo_OutKn,wgvo_Not) VALUES (1,'K1.A2',0)");
    pDb->Execute("INSERT INTO wgvsF_VrknStack (wgvs_VkId,wgvs_Ix,wgvs_ItTyp,wgvs_ItVal,wgvs_Not) VALUES "
                 "(1,1,5,'K1.A2',0)");
    bool bDone = false;
    DriveNextModal([&](QWidget* w) {
        auto* pDlg = dynamic_cast<CMldrDlg*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        const int nRow = FindRow(pDlg->m_ioGrid, CMldrDlg::IO_BEZ, "K1.A2");
        ASSERT_GT(nRow, 0);
        TypeIntoCell(pDlg->m_ioGrid, nRow, 1, "K1.Motor");
        ClickButton(w, CMldrDlg::IDC_SAVE);
        ClickButton(w, CMldrDlg::IDC_EXIT);
        bDone = true;
    });
    Choose(ID_MLDR);
    ASSERT_TRUE(PumpUntil([&] { return bDone; }, 30000));
    CDaoRecordset rs(pDb);
    rs.Open(dbOpenSnapshot, "SELECT wgvo_OutKn FROM wgvoF_VrknAusg UNION ALL SELECT wgvs_ItVal FROM wgvsF_VrknStack");
    std::vector<std::string> names;
    for (; !rs.IsEOF(); rs.MoveNext())
        names.push_back(rs.GetFieldValue(0).ToText().Str());
    EXPECT_EQ(names, (std::vector<std::string>{"K1.Motor", "K1.Motor"}));
}

// The program against the simulated unit: the project's protocol and two damper modules.
class TvxAppMldrUnit : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
        ASSERT_TRUE(m_sim.IsOk());
        ASSERT_TRUE(Start("ADMIN", INITIAL_PASSWORD, true));
        CTvxDoc* pDoc = View()->GetDocument();
        ASSERT_TRUE(
            PumpUntil([&] { return pDoc->m_nLinkState == CTvxDoc::eLinkUp && g_pZntrMngr->GetConnected(); }, 15000))
            << m_sim.TranscriptText();
        // Monitoring polls the modules: off, so that the unit's lines are the editor's.
        if (m_app->g_bWchnOn)
            Choose(ID_WCHN);
        AddModules(2);
    }

    // Runs the editor from the menu with the driver inside it.
    void RunEditor(const std::function<void(QWidget*)>& drive)
    {
        bool bDone = false;
        DriveNextModal([&](QWidget* w) {
            drive(w);
            bDone = true;
        });
        Choose(ID_MLDR);
        PumpUntil([&] { return bDone; }, 30000);
    }
    // The lines the unit received since the mark, those with one of the beginnings only.
    std::vector<std::string> Received(std::size_t nFrom, std::initializer_list<const char*> prefixes) const
    {
        std::vector<std::string> lines;
        const std::vector<std::string> all = m_sim.Received();
        for (std::size_t i = nFrom; i < all.size(); ++i)
            for (const char* prefix : prefixes)
                if (all[i].rfind(prefix, 0) == 0)
                    lines.push_back(all[i]);
        return lines;
    }

    CSimZntr m_sim{1};
};

TEST_F(TvxAppMldrUnit, DataWordMapGoesToTheUnit)
{
    CPropCard& prop = GetLivePropCard();
    prop.m_prot.m_nProtId = CPropCard::eProt3964R;
    prop.m_prot.m_nSpsDB = 10;
    prop.m_prot.m_nSpsExtDB = 20;
    prop.m_prot.m_nSpsErrDB = 30;
    const std::size_t nMark = m_sim.Received().size();
    const std::size_t nBlocks = m_sim.Blocks().size();
    RunEditor([&](QWidget* w) {
        EXPECT_FALSE(ChooseMenuItem(w, CMldrDlg::ID_SEND_REGNR)) << "greyed outside MODBUS";
        EXPECT_TRUE(ChooseMenuItem(w, CMldrDlg::ID_SEND_DATAWORDS));
        // The parameters go at once, the table with the transfer steps of the main view's timer.
        EXPECT_TRUE(PumpUntil([&] { return m_sim.Blocks().size() > nBlocks; }, 20000)) << m_sim.TranscriptText();
        PressEscape(w);
    });
    const std::vector<std::string> lines = Received(nMark, {"login", "upload", "3964r", "protocol"});
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "login supervisor dp") << "the connection asked first";
    EXPECT_EQ(Received(nMark, {"upload", "3964r", "protocol"}),
              (std::vector<std::string>{"3964r 10 20 30", "protocol 3964r", "upload vdw 6"}))
        << m_sim.TranscriptText();
    ASSERT_EQ(m_sim.Blocks().size(), nBlocks + 1);
    // Data word 0: the module at bus position 1, data word 1: the one at 2 (bus position - 1).
    EXPECT_EQ(m_sim.Blocks().back().substr(0, 4), std::string("\x00\x00\x00\x01", 4));
    EXPECT_TRUE(CSimZntr::BlockCrcOk(m_sim.Blocks().back()));
    EXPECT_TRUE(UserInfoLog().contains("Zuordnungstabelle für 3964R Datenworte an Zentrale senden"));
}

TEST_F(TvxAppMldrUnit, RegisterMapGoesToTheUnitAfterTheOneToOneNumbering)
{
    CPropCard& prop = GetLivePropCard();
    prop.m_prot.m_nProtId = CPropCard::eProtModbus;
    prop.m_prot.m_nModbusSA = 5;
    prop.m_prot.m_nModbusRO = 100;
    // The 1:1 numbering closes the editor.
    CMsgBoxAnswerer boxes({IDYES});
    RunEditor([&](QWidget* w) {
        EXPECT_FALSE(ChooseMenuItem(w, CMldrDlg::ID_SET_DATAWORDS_1TO1)) << "greyed outside 3964R";
        EXPECT_TRUE(ChooseMenuItem(w, CMldrDlg::ID_SET_REGNR_1TO1));
        EXPECT_TRUE(PumpUntil([&] { return !w->isVisible(); }, 3000)) << "the editor closes";
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().caption.GetString(), "MODBUS-Registerzuordnung ändern");
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, "SELECT MelderRegNr FROM MelderS ORDER BY MelderBus");
    std::vector<long> regs;
    for (; !rs.IsEOF(); rs.MoveNext())
        regs.push_back(rs.GetFieldValue(0).ToLong());
    rs.Close();
    EXPECT_EQ(regs, (std::vector<long>{1, 2})) << "register = bus position";

    const std::size_t nMark = m_sim.Received().size();
    const std::size_t nBlocks = m_sim.Blocks().size();
    RunEditor([&](QWidget* w) {
        EXPECT_TRUE(ChooseMenuItem(w, CMldrDlg::ID_SEND_REGNR));
        EXPECT_TRUE(PumpUntil([&] { return m_sim.Blocks().size() > nBlocks; }, 20000)) << m_sim.TranscriptText();
        PressEscape(w);
    });
    EXPECT_EQ(Received(nMark, {"upload", "modbus", "protocol"}),
              (std::vector<std::string>{"modbus 5 100", "protocol modbus", "upload rn 6"}))
        << m_sim.TranscriptText();
    // Register 1: bus position 1 (entry 0), register 2: bus position 2 (entry 1).
    EXPECT_EQ(m_sim.Blocks().back().substr(0, 4), std::string("\x00\x00\x00\x01", 4));
}

TEST_F(TvxAppMldrUnit, DataWordsWithoutTheLevelAreNotSent)
{
    GetLivePropCard().m_prot.m_nProtId = CPropCard::eProt3964R;
    g_login.g_curUser.m_nLevel = 2;
    const std::size_t nMark = m_sim.Received().size();
    CMsgBoxAnswerer boxes({IDOK});
    RunEditor([&](QWidget* w) {
        EXPECT_TRUE(ChooseMenuItem(w, CMldrDlg::ID_SEND_DATAWORDS));
        PumpFor(300);
        PressEscape(w);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(), "Sie haben keine Berechtigung für diese Funktion !");
    EXPECT_TRUE(Received(nMark, {"upload", "3964r", "protocol"}).empty());
}

// What the unit gets of texts and serials typed into the editor: a character code page 1252
// lacks and a serial its tables cannot carry are refused where they are typed, so that the
// identifier table the unit receives holds the text and the serial as the user meant them, never
// "?" or a cut number.
TEST_F(TvxAppMldrUnit, IdentifierTableCarriesTheTextsAndSerialsAsTyped)
{
    CMsgBoxAnswerer boxes;
    boxes.AnswerAlways(IDOK);
    CFileDlgAnswerer files;
    files.AnswerPath(Home("namen.txt").toStdString().c_str());
    const std::size_t nBlocks = m_sim.Blocks().size();
    RunEditor([&](QWidget* w) {
        auto* pDlg = dynamic_cast<CMldrDlg*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        CGrid& mldr = pDlg->m_mldrGrid;
        CGrid& io = pDlg->m_ioGrid;
        ASSERT_STREQ(mldr.GetCellTextById(1, CMldrDlg::COL_SNR).GetString(), "0000001");
        for (const char* pszTyped : {"20000000", "A1234"})
        {
            TypeIntoCell(mldr, 1, 1, pszTyped);
            EXPECT_STREQ(mldr.GetCellTextById(1, CMldrDlg::COL_SNR).GetString(), "0000001") << pszTyped;
        }
        TypeIntoCell(mldr, 1, 1, "12345");
        const int nRow = FindRow(io, CMldrDlg::IO_BEZ, "K1.E1");
        ASSERT_GT(nRow, 0);
        for (const char* pszTyped : {"Klappe Ω1", "Klappe Σ1"})
        {
            TypeIntoCell(io, nRow, 1, QString::fromUtf8(pszTyped));
            EXPECT_STREQ(io.GetCellTextById(nRow, CMldrDlg::IO_BEZ).GetString(), "K1.E1") << pszTyped;
        }
        TypeIntoCell(io, nRow, 1, "Klappe Ä1");
        ClickButton(w, CMldrDlg::IDC_SAVE);
        EXPECT_FALSE(pDlg->m_bModified);
        EXPECT_TRUE(ChooseMenuItem(w, CMldrDlg::ID_SEND_EAKENNUNG));
        EXPECT_TRUE(PumpUntil([&] { return !w->isVisible(); }, 3000)) << "the editor closes";
    });
    ASSERT_EQ(boxes.Count(), 4) << "two serials and two identifiers refused";
    EXPECT_EQ(boxes.Boxes()[0].text, NMldr::SnrRuleText());
    EXPECT_NE(boxes.Boxes()[2].text.Find("„Ω“"), -1) << boxes.Boxes()[2].text.Str();
    EXPECT_NE(boxes.Boxes()[3].text.Find("„Σ“"), -1) << boxes.Boxes()[3].text.Str();
    ASSERT_TRUE(PumpUntil(
        [&] {
            return g_pZntrMngr->GetTrfState() == 1 && !g_pZntrMngr->GetTransfer() && m_sim.Blocks().size() > nBlocks;
        },
        30000))
        << m_sim.TranscriptText();
    std::string table;
    for (std::size_t i = nBlocks; i < m_sim.Blocks().size(); ++i)
    {
        ASSERT_TRUE(CSimZntr::BlockCrcOk(m_sim.Blocks()[i]));
        table += m_sim.Blocks()[i].substr(0, m_sim.Blocks()[i].size() - 2);
    }
    // Serial 12345 (00 30 39), input 1, used and normally on (61), nine characters, number 1,
    // the text in code page 1252 (Ä is C4), the record's end.
    const std::string record("\x00\x30\x39\x01\x61\x09\x01\x00Klappe \xC4"
                             "1\x00\x0A\x05",
                             20);
    EXPECT_NE(table.find(record), std::string::npos);
    EXPECT_EQ(table.find('?'), std::string::npos) << "no character replaced";
}

// The three tables from the editor's menu: each asks for its listing, is queued, closes the
// editor and reaches the unit with its CRC checked.
TEST_F(TvxAppMldrUnit, TablesFromTheMenuAreUploadedAndTheEditorCloses)
{
    struct STable
    {
        UINT nID;
        const char* pszListing;
        const char* pszKind; // what announced the block
        const char* pszLog;
    };
    const STable tables[] = {
        {CMldrDlg::ID_SEND_EAKENNUNG, "namen.txt", "iolist1", "Tabelle der E/A Bezeichner (9) an BACnet-Zentrale"},
        {CMldrDlg::ID_SEND_DESCRIPTION, "descr.txt", "description", "Tabelle der BACnet-Descriptions (9)"},
        {CMldrDlg::ID_SEND_DISPQ, "dispq.txt", "dispq", "Tabelle der DISPQ Zuordnung an BACnet-Zentrale"},
    };
    for (const STable& t : tables)
    {
        CFileDlgAnswerer files;
        files.AnswerPath(Home(t.pszListing).toStdString().c_str());
        const std::size_t nBlocks = m_sim.Blocks().size();
        RunEditor([&](QWidget* w) {
            EXPECT_TRUE(ChooseMenuItem(w, t.nID)) << t.pszKind;
            EXPECT_TRUE(PumpUntil([&] { return !w->isVisible(); }, 3000)) << "the editor closes";
        });
        EXPECT_EQ(files.Count(), 1) << t.pszKind;
        ASSERT_TRUE(PumpUntil([&] { return m_sim.Blocks().size() > nBlocks; }, 30000)) << m_sim.TranscriptText();
        // The 512-byte route sends the table in blocks; every block was taken with its CRC.
        for (std::size_t i = nBlocks; i < m_sim.Blocks().size(); ++i)
            EXPECT_TRUE(CSimZntr::BlockCrcOk(m_sim.Blocks()[i])) << t.pszKind;
        ASSERT_TRUE(PumpUntil([&] { return g_pZntrMngr->GetTrfState() == 1 && !g_pZntrMngr->GetTransfer(); }, 30000))
            << t.pszKind;
        EXPECT_TRUE(UserInfoLog().contains(QString::fromUtf8(t.pszLog))) << t.pszKind;
    }
}

} // namespace
